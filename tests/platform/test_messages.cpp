// The program's message boxes belong to the window the operator works in: the window
// manager keeps a box above its window (its transient), and above the main window the
// reader brings forward at a badge. Between two boxes the window system may not have
// given the keyboard back to that window yet.
#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

using namespace quendra;

namespace {

struct Seen {
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
};

// Shows a box through the service and answers it once it is up; what it belonged to.
Seen showAndAnswer(const QString& text, Buttons buttons)
{
    Seen seen;
    QTimer::singleShot(100, [&seen] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        seen.parent = box->parentWidget();
        seen.transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        static_cast<QMessageBox*>(box)->done(QMessageBox::Ok);
    });
    QtMessageService service;
    service.show(text, buttons);
    return seen;
}

} // namespace

class MessagesTest : public QObject {
    Q_OBJECT

private slots:
    // "Etichette stampate:  2", then "Monta modulo…" while no window has the keyboard.
    void aBoxRightAfterAnotherBelongsToTheWindowOfTheFirst()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Stampa etichette indirizzi - Elenco Associazioni"));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const Seen count = showAndAnswer(QStringLiteral("Etichette stampate:  2"), Buttons::Ok);
        QCOMPARE(count.parent, &window);
        QApplication::setActiveWindow(nullptr);
        QCOMPARE(QApplication::activeWindow(), nullptr);
        const Seen question = showAndAnswer(QStringLiteral("Monta modulo e premi OK o Annulla."), Buttons::OkCancel);
        QCOMPARE(question.parent, &window);
        QCOMPARE(question.transientParent, window.windowHandle());
    }
};

QTEST_MAIN(MessagesTest)
#include "test_messages.moc"
