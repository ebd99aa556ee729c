// QUENDRA: the attendance desk and training records of the volunteer associations.
#include "desk/form1.h"
#include "desk/session.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/pagedprinter.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QUENDRA"));

    // The working folder is the folder current at start.
    const QString folder = QDir::currentPath();
    quendra::QtMessageService messages;
    quendra::QtLauncher launcher;
    quendra::Session* session = nullptr;
    quendra::SystemPrinter printer(folder, [&session](const QString& where) {
        if (session)
            session->form1().showStatus(where);
    });

    std::unique_ptr<quendra::Session> owner;
    try {
        owner = std::make_unique<quendra::Session>(folder, quendra::Services{&messages, &printer, &launcher});
    } catch (const quendra::StoreOpenError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("QUENDRA"), e.message());
        return 1;
    }
    session = owner.get();
    session->onEnd = [] { QCoreApplication::quit(); };
    session->form1().showMaximized();
    const int rc = QApplication::exec();
    session = nullptr;
    owner.reset();
    return rc;
}
