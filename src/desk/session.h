#pragma once
// One run of the program: the five cursors, the shared variables, the services and the
// windows. main() makes one; every test fixture makes its own.
#include "platform/activation.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/pointer.h"
#include "platform/printer.h"
#include "platform/printerchoice.h"
#include "records/archivelocation.h"
#include "records/journal.h"
#include "platform/tones.h"
#include "records/sharedstate.h"
#include "records/store.h"

#include <QSettings>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace quendra {

class Form1;
class Form2;
class Form3;
class Form4;
class Form6;
class Form7;
class Form8;
class Form9;
class Form11;
class Form13;
class Form12;
class HelpWindow;
struct ReadingState;

struct Services {
    MessageService* messages = nullptr;
    Printer* printer = nullptr;
    Launcher* launcher = nullptr;
    PrinterChoice* printerChoice = nullptr;
    ToneService* tones = nullptr; // none: the desk is silent
    // The desk's settings kept between starts; empty: the user's own QSettings.
    QString settingsFile;
};

// What the operator chose at the desk: the course, its start date, the day's date, as
// the main window shows them.
struct DeskChoice {
    QString course;
    QString start;
    QString day;
};

class Session {
public:
    // Opens the store in workingFolder and creates the main window (not shown yet).
    // Throws StoreOpenError when a database file is not ours or the archive's server
    // does not answer. busyTimeoutMs: how long a write waits for another desk's lock.
    Session(const QString& workingFolder, Services services, int busyTimeoutMs = 5000);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const QString& workingFolder() const { return folder_; }
    // Where the archive is: the folder's files or a server ("quendra.ini").
    const ArchiveLocation& archive() const { return archive_; }
    Store& store() { return *store_; }
    Cursor& Data1() { return store_->Data1; }
    Cursor& Data2() { return store_->Data2; }
    Cursor& Data3() { return store_->Data3; }
    Cursor& Data4() { return store_->Data4; }
    Cursor& Data5() { return store_->Data5; }

    SharedState state;
    Pointer pointer;
    ActivationTracker activation;

    MessageService& messages() { return *services_.messages; }
    Printer& printer() { return *services_.printer; }
    // The printer for a kind of print, or nullptr when there is none to print on: then
    // the user has been told and offered the "Stampanti" window.
    Printer* printerFor(PrintJob job);
    PrinterChoice& printerChoice() { return *services_.printerChoice; }
    Launcher& launcher() { return *services_.launcher; }
    // The user's settings of this desk ("Impostazioni"), kept for the next start.
    QSettings& settings() { return *settings_; }
    bool soundsOn() const;
    void setSoundsOn(bool on);
    // A tone, unless the sounds are switched off.
    void playTone(Tone tone);
    // A modal message; OK alone unless buttons say otherwise. During a desk reading it
    // goes to the banner too.
    Answer msg(const QString& text, Buttons buttons = Buttons::Ok);
    // The desk reading under way, if any (see DeskReading).
    ReadingState* reading = nullptr;
    // Journal lines of readings the journal refused (a full disk, a read-only folder):
    // written before the next line it takes.
    QList<JournalLine> unjournaled;
    // Runs inside a registration's transaction, between reading the enrollment and
    // rewriting it: where tests let another desk act.
    std::function<void()> betweenReadAndWrite;

    // The windows; each but the main one is created at its first use and kept.
    Form1& form1() { return *form1_; }
    // The desk's choice, for the windows and procedures that work on it.
    DeskChoice deskChoice() const;
    // Puts a choice back into the main window's boxes (course, start, day, in that order).
    void setDeskChoice(const DeskChoice& choice);
    Form2& form2();
    Form3& form3();
    Form4& form4();
    Form6& form6();
    Form7& form7();
    Form8& form8();
    Form9& form9();
    Form11& form11();
    Form13& form13();
    Form12& form12();
    HelpWindow& helpWindow();
    bool hasForm7() const { return form7_ != nullptr; }
    bool hasForm4() const { return form4_ != nullptr; }

    // Shows a window modeless and active, so that its activation runs.
    void showWindow(QWidget* w) { ActivationTracker::showWindow(w); }

    // Ends the program: every window closes and nothing further runs.
    void endProgram();
    std::function<void()> onEnd;
    bool ended() const { return ended_; }

private:
    std::vector<QWidget*> windows() const;
    QString folder_;
    ArchiveLocation archive_;
    Services services_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<Form3> form3_;
    std::unique_ptr<Form4> form4_;
    std::unique_ptr<Form6> form6_;
    std::unique_ptr<Form7> form7_;
    std::unique_ptr<Form8> form8_;
    std::unique_ptr<Form9> form9_;
    std::unique_ptr<Form11> form11_;
    std::unique_ptr<Form13> form13_;
    std::unique_ptr<Form12> form12_;
    std::unique_ptr<HelpWindow> help_;
    bool ended_ = false;
};

} // namespace quendra
