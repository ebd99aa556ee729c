#pragma once
// A small world for one window test: the store world of storeworld.h, the test doubles
// of the platform services, and a session on them.
#include "desk/session.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/printerchoice.h"
#include "platform/recordingprinter.h"
#include "platform/tones.h"
#include "support/formcontrols.h"
#include "support/storeworld.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace quendra::test {

// Answers message boxes from a script. A message nobody expected, or a different text
// from the one expected next, is a failure that problems() reports.
class ScriptedMessages : public MessageService {
public:
    void expect(const QString& text, Answer answer = Answer::Ok);
    Answer show(const QString& text, Buttons buttons = Buttons::Ok) override;
    // Every text shown, in order, with the buttons it had.
    QStringList shown;
    QList<Buttons> buttons;
    // Runs while a box is "open", e.g. to look at the pointer or the files then.
    std::function<void(const QString&)> whileShown;
    // Unexpected, mismatched and never-shown messages; empty when the script held.
    QStringList problems() const;
    void reset();

private:
    QList<std::pair<QString, Answer>> script_;
    QStringList problems_;
};

class RecordingLauncher : public Launcher {
public:
    bool onSearchPath(const QString& name) override { return !missing.contains(name); }
    bool startProgram(const QString& name) override;
    bool startCompanion(const QString& name, const QStringList& arguments, const QString& folder) override;
    bool openDocument(const QString& path) override;
    // Programs not on the search path; every other one is.
    QStringList missing;
    QStringList started;
    // The arguments and folder of each program started, in the order of started.
    QList<QStringList> arguments;
    QStringList folders;
    QStringList opened;
    bool startSucceeds = true;
    bool openSucceeds = true;
    std::function<void(const QString&)> onStart;
};

// Remembers the tones the desk asked for.
class RecordingTones : public ToneService {
public:
    void play(Tone tone) override { played << tone; }
    QList<Tone> played;
};

// A second desk on a world's folder, with services of its own.
struct OtherDesk {
    ScriptedMessages messages;
    RecordingPrinter printer;
    RecordingLauncher launcher;
    std::unique_ptr<PrinterChoice> printerChoice;
    std::unique_ptr<Session> session;
};

// Opens a desk on folder whose writes wait busyTimeoutMs for another desk's lock; its
// main window is not shown.
std::unique_ptr<OtherDesk> openOtherDesk(const QString& folder, int busyTimeoutMs);

// The world of a window test: the store world, the test doubles of the platform
// services, and a session on them.
class TestWorld : public StoreWorld {
public:
    TestWorld();
    ~TestWorld();

    // Opens the session and shows the main window active, as the program starts.
    Session& open();
    // Opens the session and leaves the main window as no window manager would ever make
    // it: never active (a kiosk desk).
    Session& start();
    // Closes the session (as the close box does: nothing stored) and opens a new one.
    Session& reopen();
    void close();
    Session& session() { return *session_; }

    // Shows a window and waits until it is active, so that its activation has run.
    static bool activate(QWidget* w);

    ScriptedMessages messages;
    RecordingPrinter printer;
    RecordingLauncher launcher;
    // The printers picked in "Stampanti", kept in a settings file of this world's own.
    QString printerSettingsFile() const;
    PrinterChoice& printerChoice() { return *printerChoice_; }
    RecordingTones tones;
    // The desk's settings, in a settings folder of this world's own (the working folder's
    // quendra.ini names the archive's server).
    QString settingsFile() const;
    // Set before open() to show real message boxes (through a recorder of them) instead.
    MessageService* useMessages = nullptr;
    // Set before open() to give the session another printer or launcher (a PDF printer,
    // the real launcher).
    Printer* usePrinter = nullptr;
    Launcher* useLauncher = nullptr;

private:
    QTemporaryDir settingsDir_;
    std::unique_ptr<PrinterChoice> printerChoice_;
    std::unique_ptr<Session> session_;
};

// Waits until w's window has the keyboard. QWindow::isActive (and qWaitForWindowActive)
// also says so of a window kept above the main window while the main window has it.
bool waitForKeyboard(QWidget* w, int timeoutMs = 5000);

} // namespace quendra::test

// Fails the current test when the message script did not hold.
#define QUENDRA_VERIFY_MESSAGES(world)                                                               \
    do {                                                                                             \
        const QStringList quendraProblems = (world).messages.problems();                             \
        QVERIFY2(quendraProblems.isEmpty(), qPrintable(quendraProblems.join(QStringLiteral("\n")))); \
    } while (0)

// Clicks button expecting a message (its text, and the answer when not OK), then checks
// that what was shown is what was expected.
#define QUENDRA_CLICK_TOLD(world, button, ...)       \
    do {                                             \
        (world).messages.expect(__VA_ARGS__);        \
        QTest::mouseClick((button), Qt::LeftButton); \
        QUENDRA_VERIFY_MESSAGES(world);              \
    } while (0)
