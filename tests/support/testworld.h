#pragma once
// A small world for one test: a temporary working folder with real database files, the
// test doubles of the platform services, and a session on them.
#include "desk/session.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/printerchoice.h"
#include "platform/recordingprinter.h"
#include "platform/tones.h"
#include "records/fields.h"
#include "records/journal.h"
#include "records/records.h"
#include "records/schema.h"
#include "support/formcontrols.h"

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

using Row = QHash<QString, QString>;

// Where the tests' archives live: the folder's files, or (QUENDRA_TEST_BACKEND=server)
// a database of a throwaway PostgreSQL server named by the folder's quendra.ini.
bool testsOnServer();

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

class TestWorld {
public:
    TestWorld();
    ~TestWorld();

    QString folder() const { return dir_.path(); }
    QString path(const QString& file) const;
    // The archive's server, empty on the files.
    const QString& server() const { return server_; }
    // From now on the archive is that server's database (the folder's quendra.ini says so).
    void useServer(const QString& conninfo);
    // A store on the world's archive, opened as a desk opens it.
    std::unique_ptr<Store> openStore(int busyTimeoutMs = 5000) const;
    // The association numbering as its file holds it ("3  \r\n"); on a server, its line
    // with the line end the program writes. Empty when there is none.
    QByteArray numbering() const;
    // Sets the numbering: the file's bytes, or on a server its first line.
    bool setNumbering(const QByteArray& bytes) const;
    // From now on the engine refuses every operation (INSERT, UPDATE or DELETE) on the
    // table, as a full disk or a damaged file would.
    bool refuseWrites(TableId table, const QString& operation) const;
    // And from now on it accepts them again.
    bool acceptWrites(TableId table) const;
    // What another desk writes meanwhile: sql run on the table's file (or on the server)
    // with a connection of its own.
    bool otherDesk(const QString& file, const QString& sql) const;

    // Rows written straight to the files before (or between) sessions.
    void addCourse(const QString& name, const QStringList& dates);
    void addAssociation(const QString& code, const QString& name, const QString& numpart = QStringLiteral("0000"),
                        const QString& locality = {}, const QString& address = {});
    void addVolunteer(const QString& code, const QString& name, const QString& address = {},
                      const QString& locality = {});
    // presences: PRESGG1..10 values (missing ones empty).
    void enroll(const QString& course, const QString& startDate, const QString& code, const QString& name,
                const QString& assoc, const QStringList& presences = {});
    void setLastUsed(const QString& course, const QString& start, const QString& day);
    void addRow(TableId table, const Row& values);

    // Every row of a table as it is on disk now, read by a fresh store.
    QList<Row> rows(TableId table) const;
    // The same, as the typed rows of each table.
    QList<Course> courses() const;
    QList<Association> associations() const;
    QList<Volunteer> volunteers() const;
    QList<Enrollment> enrollments() const;
    // Tabella1's rows (the desk's last choice; one row).
    QList<LastChoice> lastChoices() const;
    // The journal's lines in the table's order (oldest first, as written).
    QList<JournalLine> journal() const;
    // A line written straight to the journal, as another desk's reading.
    void addJournalLine(const JournalLine& line);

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
    QTemporaryDir dir_;
    QString server_;
    QTemporaryDir settingsDir_;
    std::unique_ptr<PrinterChoice> printerChoice_;
    std::unique_ptr<Session> session_;
};

// Waits until w's window has the keyboard. QWindow::isActive (and qWaitForWindowActive)
// also says so of a window kept above the main window while the main window has it.
bool waitForKeyboard(QWidget* w, int timeoutMs = 5000);

// Runs sql on one database file with a connection of its own (e.g. a trigger that
// makes the store refuse a step, as a full disk or a damaged file would).
bool execOn(const QString& file, const QString& sql);

// The bytes of a file, or an empty array when it does not exist.
QByteArray fileBytes(const QString& path);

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
