/*
 * Runs a desk session inside a test, with doubles in place of message boxes, printer, launcher and
 * tones. The session gets plain pointers to these services, so they have to outlive it, and
 * closing comes before any new start. The doubles record what the desk asks for and give back
 * answers the test set beforehand; focus helpers wait until a window really has the keyboard.
 */
#include "support/testworld.h"

#include "desk/form1.h"
#include "records/archivelocation.h"
#include "records/pgconnection.h"
#include "records/serverschema.h"
#include "records/sidefiles.h"
#include "records/store.h"
#include "throwawayserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWindow>
#include <sqlite3.h>

namespace quendra::test {

void ScriptedMessages::expect(const QString& text, Answer answer)
{
    script_.append({text, answer});
}

Answer ScriptedMessages::show(const QString& text, Buttons b)
{
    shown << text;
    buttons << b;
    // Runs before the script is consulted, so the callback can still call expect() for this very
    // message.
    if (whileShown)
        whileShown(text);
    if (script_.isEmpty()) {
        problems_ << QStringLiteral("unexpected message: \"%1\"").arg(text);
        // Without a script the box gets its declining answer, No or Cancel, or Ok where that is
        // the only button.
        return b == Buttons::YesNo || b == Buttons::YesNoDefaultNo ? Answer::No
                                                                   : (b == Buttons::Ok ? Answer::Ok : Answer::Cancel);
    }
    // A mismatch uses up the entry too: with A and B expected, showing only B reports the wrong
    // text and then B as never shown.
    const auto [want, answer] = script_.takeFirst();
    if (want != text)
        problems_ << QStringLiteral("message \"%1\" shown where \"%2\" was expected").arg(text, want);
    return answer;
}

QStringList ScriptedMessages::problems() const
{
    QStringList out = problems_;
    for (const auto& [text, answer] : script_)
        out << QStringLiteral("expected message never shown: \"%1\"").arg(text);
    return out;
}

void ScriptedMessages::reset()
{
    script_.clear();
    problems_.clear();
    shown.clear();
    buttons.clear();
}

bool RecordingLauncher::startProgram(const QString& name)
{
    // Going through startCompanion() keeps started, arguments and folders the same length.
    return startCompanion(name, {}, {});
}

bool RecordingLauncher::startCompanion(const QString& name, const QStringList& args, const QString& folder)
{
    started << name;
    arguments << args;
    folders << folder;
    if (onStart)
        onStart(name);
    // Read after onStart, so the callback can still decide the outcome; a failed start is recorded
    // as well.
    return startSucceeds;
}

bool RecordingLauncher::openDocument(const QString& path)
{
    opened << path;
    return openSucceeds;
}

// settingsDir_ is declared before printerChoice_, so the folder exists when the path is built.
TestWorld::TestWorld() : printerChoice_(std::make_unique<PrinterChoice>(printerSettingsFile())) {}

QString TestWorld::settingsFile() const
{
    return QDir(settingsDir_.path()).filePath(QStringLiteral("quendra-desk.ini"));
}

QString TestWorld::printerSettingsFile() const
{
    return QDir(settingsDir_.path()).filePath(QStringLiteral("QUENDRA.conf"));
}

TestWorld::~TestWorld()
{
    close();
}

Session& TestWorld::start()
{
    // The old session must be gone before the new one is built; assigning over session_ alone
    // would have both alive for a moment.
    close();
    session_ = std::make_unique<Session>(
        folder(), Services{useMessages ? useMessages : &messages, usePrinter ? usePrinter : &printer,
                           useLauncher ? useLauncher : &launcher, printerChoice_.get(), &tones, settingsFile()});
    return *session_;
}

Session& TestWorld::open()
{
    start();
    Form1& f = session_->form1();
    f.show();
    activate(&f);
    return *session_;
}

Session& TestWorld::reopen()
{
    return open();
}

void TestWorld::close()
{
    session_.reset();
    // Handles events still queued once the windows are gone, while the doubles exist.
    QApplication::processEvents();
}

bool TestWorld::activate(QWidget* w)
{
    ActivationTracker::showWindow(w);
    if (!waitForKeyboard(w, 2000))
        return false;
    QApplication::processEvents();
    return true;
}

bool waitForKeyboard(QWidget* w, int timeoutMs)
{
    QWidget* window = w->window();
    // The handle is checked first because a window not yet created has none, and null would equal
    // the null focus window.
    return QTest::qWaitFor(
        [window] { return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle(); },
        timeoutMs);
}

std::unique_ptr<OtherDesk> openOtherDesk(const QString& folder, int busyTimeoutMs)
{
    // The desk lives on the heap, so the service addresses given to the session stay valid when
    // the pointer is moved.
    auto desk = std::make_unique<OtherDesk>();
    desk->printerChoice = std::make_unique<PrinterChoice>(QDir(folder).filePath(QStringLiteral(".altro-banco.conf")));
    desk->session =
        std::make_unique<Session>(folder,
                                  Services{&desk->messages, &desk->printer, &desk->launcher, desk->printerChoice.get(),
                                           nullptr, QDir(folder).filePath(QStringLiteral(".altro-banco.ini"))},
                                  busyTimeoutMs);
    return desk;
}

} // namespace quendra::test
