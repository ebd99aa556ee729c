// QUENDRA: the attendance desk and training records of the volunteer associations.
#include "desk/form1.h"
#include "desk/session.h"
#include "housekeeping/helpwindow.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/pagedprinter.h"
#include "platform/printerchoice.h"
#include "startup/commandline.h"
#include "startup/datafolder.h"
#include "startup/displaycheck.h"
#include "startup/qttranslations.h"
#include "platform/tones.h"

#include <clocale>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

const quendra::ProgramUsage kCommandLine{
    QStringLiteral("quendra"),
    QStringLiteral("Apre lo sportello presenze di QUENDRA: corsi, associazioni, volontari, iscrizioni, tesserini "
                   "e registrazione delle presenze."),
    QStringLiteral("la cartella di lavoro con gli archivi (predefinita: la cartella corrente); creata se manca"),
};

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The icon of the installed package, found from the program's place as the help is.
QIcon programIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("quendra"));
    const QDir icons(QDir(quendra::installedDataFolder()).filePath(QStringLiteral("../icons/hicolor")));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString png = icons.filePath(QStringLiteral("%1x%1/apps/quendra.png").arg(size));
        if (QFileInfo::exists(png))
            icon.addFile(png, QSize(size, size));
    }
    return icon;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The options are answered before anything opens a window or a file.
    const quendra::CommandLine line = quendra::parseCommandLine(kCommandLine, arguments);
    switch (line.action) {
    case quendra::CommandLine::Action::Error:
        print(stderr, line.error + QLatin1Char('\n'));
        return quendra::kUsageExitStatus;
    case quendra::CommandLine::Action::Version:
        print(stdout, quendra::versionText(kCommandLine));
        return 0;
    case quendra::CommandLine::Action::Help: {
        QCoreApplication core(argc, argv); // for the program's own folder
        const QStringList folders = quendra::HelpWindow::defaultSearchFolders(QDir::currentPath());
        const QString help = quendra::HelpWindow::findHelpFile(folders);
        print(stdout, quendra::helpText(kCommandLine)
                          + (help.isEmpty() ? QStringLiteral("\nGuida: non trovata (cercata in %1)\n")
                                                  .arg(folders.join(QStringLiteral(", ")))
                                            : QStringLiteral("\nGuida: %1\n").arg(help)));
        return 0;
    }
    case quendra::CommandLine::Action::Run:
        break;
    }
    if (const QString missing = quendra::missingDisplay(kCommandLine.program); !missing.isEmpty()) {
        print(stderr, missing + QLatin1Char('\n'));
        return 1;
    }

    std::optional<quendra::PlatformStartGuard> guard(std::in_place, kCommandLine.program);
    QApplication app(argc, argv);
    guard.reset();
    // Qt set the user's locale for the C library too; numbers that C code writes into
    // files (the workbooks' library) must keep the dot. Qt formats through QLocale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("QUENDRA"));
    QApplication::setDesktopFileName(QStringLiteral("quendra"));
    QApplication::setWindowIcon(programIcon());
    quendra::installQtTranslations();

    // The working folder is the folder given, else the folder current at start.
    if (!line.folder.isEmpty()) {
        if (!QDir().mkpath(line.folder) || !QDir::setCurrent(line.folder)) {
            print(
                stderr,
                QStringLiteral("%1: impossibile aprire la cartella \"%2\".\n").arg(kCommandLine.program, line.folder));
            return 1;
        }
    }
    const QString folder = QDir::currentPath();
    quendra::QtMessageService messages;
    quendra::QtLauncher launcher;
    quendra::PrinterChoice printerChoice;
    quendra::QtToneService tones;
    // The session shows where each print went in the main window's status bar.
    quendra::SystemPrinter printer(folder, {}, &printerChoice);

    std::unique_ptr<quendra::Session> owner;
    try {
        owner = std::make_unique<quendra::Session>(
            folder, quendra::Services{&messages, &printer, &launcher, &printerChoice, &tones, {}});
    } catch (const quendra::StoreOpenError& e) {
        // The engine's own words, in English, for whoever reads the output; the box says it in Italian.
        if (!e.detail().isEmpty())
            print(stderr, QStringLiteral("%1: %2: %3\n").arg(kCommandLine.program, e.file(), e.detail()));
        QMessageBox::critical(nullptr, QStringLiteral("QUENDRA"), e.message());
        return 1;
    }
    owner->onEnd = [] { QCoreApplication::quit(); };
    owner->form1().showMaximized();
    const int rc = QApplication::exec();
    owner.reset();
    return rc;
}
