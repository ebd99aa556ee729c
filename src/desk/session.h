#pragma once
// One run of the program, and the place that wires it: the workspace (store, cursors,
// shared variables), the window services, and the windows, each handed the interfaces it
// uses. main() makes one; every test fixture makes its own.
#include "deskapi/deskview.h"
#include "deskapi/navigator.h"
#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "records/journal.h"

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
class DeskQueue;
struct ReadingState;

class Session : public Workspace, public WindowServices, public Navigator {
public:
    // Opens the store in workingFolder and creates the main window (not shown yet).
    // Throws StoreOpenError when a database file is not ours or the archive's server
    // does not answer. busyTimeoutMs: how long a write waits for another desk's lock.
    Session(const QString& workingFolder, Services services, int busyTimeoutMs = 5000);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Printer* printerFor(PrintJob job) override;
    Answer msg(const QString& text, Buttons buttons = Buttons::Ok) override;
    bool printBadgeSheets(int perSheet) override;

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
    // The parts the windows are handed.
    Workspace& workspace() { return *this; }
    WindowServices& services() { return *this; }
    Navigator& navigator() { return *this; }
    // The main window as the other windows see it.
    DeskView& deskView();
    // The desk's queue of readings the archive could not take yet (coda.mdb).
    DeskQueue* deskQueue() { return queue_.get(); }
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

    // Ends the program: every window closes and nothing further runs.
    void endProgram();
    std::function<void()> onEnd;
    bool ended() const { return ended_; }

private:
    std::vector<QWidget*> windows() const;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<DeskQueue> queue_;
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
