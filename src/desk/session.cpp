/*
 * Builds one run of the program and takes it down again. The constructor opens the workspace,
 * hooks store failures, window activation and printer reports to the desk, then makes the main
 * window and its queue; the remaining windows are made by their accessors through lazy() and kept
 * until the destructor. Messages pass through msg(), so that one raised during a desk reading goes
 * to that reading. Ending the program only silences and hides the windows; destroying them, in a
 * fixed order, is left to the destructor.
 */
#include "desk/session.h"

#include "desk/form1.h"
#include "desk/form12.h"
#include "desk/queue.h"
#include "desk/reading.h"
#include "enrollment/form11.h"
#include "housekeeping/helpwindow.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "masters/form4.h"
#include "printing/form6.h"
#include "printing/form7.h"
#include "printing/form8.h"
#include "printing/form9.h"
#include "printing/badgesheet.h"
#include "printing/form13.h"

#include "platform/formcombo.h"
#include "platform/usersettings.h"
#include "records/fields.h"
#include "records/recordsource.h"
#include "records/scan.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace quendra {

Session::Session(const QString& workingFolder, Services services, int busyTimeoutMs)
    : Workspace(workingFolder, busyTimeoutMs),
      WindowServices(services)
{
    // Set before the main window is made, so that a failure while Form1 is being built already has
    // its handler.
    store().onFailure = [this](const StoreFailure& f) {
        pointer.normal();
        // A reading that loses the server says itself whose presence was not stored.
        if (reading && f.status == StoreStatus::Unreachable)
            return;
        // The reading gets the file here and the description through msg() below, which looks at
        // reading as well.
        if (reading)
            DeskReading::storeRefused(*this, f.file);
        msg(f.description);
    };
    // A roster click leaves the association and volunteer cursors on its one volunteer
    // for the desk's own use. Another window, or the main window's refill on coming back,
    // would otherwise list or look up that one row only.
    activation.beforeActivation = [this] {
        struct Whole {
            Cursor* cursor;
            const QString& source;
            const QString& key;
        };
        for (const Whole& w :
             {Whole{&Data2(), kAllAssociations, fields::CODASS}, Whole{&Data3(), kAllVolunteers, fields::CODPART}}) {
            // A cursor whose source is no filter is left alone: no second read, and its row does
            // not move.
            if (!w.cursor->recordSource().isFilter())
                continue;
            // Still on the same row afterwards: the refill reads the current association.
            const QString current = w.cursor->field(w.key);
            w.cursor->setRecordSource(w.source);
            w.cursor->refresh();
            // An empty code gives nothing to search for, so the cursor stays where the refresh
            // left it.
            if (!current.isEmpty())
                scanFor(*w.cursor, w.key, current);
        }
    };
    // form1_ is null until this assignment is done, so nothing the Form1 constructor runs may go
    // through form1().
    form1_ = std::make_unique<Form1>(*this);
    queue_ = std::make_unique<DeskQueue>(*this, std::make_unique<ReadingQueue>(workingFolder));
    // The printer may outlive this session.
    services_.printer->reportTo([window = QPointer<Form1>(form1_.get())](const QString& where) {
        // The QPointer turns null once Form1 is destroyed, and a later report is dropped.
        if (window)
            window->showStatus(where);
    });
    // The first activation follows the start-up at once, whatever the window manager does.
    activation.activateNow(form1_.get());
    if (!store().writable())
        form1_->showArchiveState(false);
}

Session::~Session()
{
    // Windows first: they may still refer to the cursors. While they go, focus and
    // activation move between them: none of their handlers may run any more.
    activation.stop();
    for (QWidget* w : windows())
        silenceWindow(w);
    // The main window goes last: Form6 and Form7 hold what deskView() gave them, which is *form1_.
    // The store and cursors belong to the Workspace base, destroyed only after this body, so they
    // outlast every window.
    help_.reset();
    form13_.reset();
    form12_.reset();
    form11_.reset();
    form9_.reset();
    form8_.reset();
    form7_.reset();
    form6_.reset();
    form4_.reset();
    form3_.reset();
    form2_.reset();
    queue_.reset();
    form1_.reset();
}

// Makes the window in slot at the first call and places it above desk; later calls return the same
// window and ignore parts. The parts are passed on as references, so they must live as long as the
// window does.
template <typename W, typename... Parts>
static W& lazy(QWidget* desk, std::unique_ptr<W>& slot, Parts&... parts)
{
    if (!slot) {
        slot = std::make_unique<W>(parts...);
        ActivationTracker::keepAbove(slot.get(), desk);
    }
    return *slot;
}

Form2& Session::form2()
{
    return lazy(form1_.get(), form2_, workspace(), services());
}
Form3& Session::form3()
{
    // Tested here as well as in lazy(), so that the signal is connected once. A connection made at
    // each call would reload form4_'s list several times for one change.
    if (!form3_) {
        lazy(form1_.get(), form3_, workspace(), services());
        QObject::connect(form3_.get(), &Form3::volunteersChanged, [this] {
            // Looks at the pointer rather than calling form4(), which would create the window just
            // to refill it. The destructor resets form4_ before form3_, so a late signal finds
            // null.
            if (form4_)
                form4_->caricapartecipanti();
        });
    }
    return *form3_;
}
Form4& Session::form4()
{
    return lazy(form1_.get(), form4_, workspace(), services(), navigator());
}
Form6& Session::form6()
{
    return lazy(form1_.get(), form6_, workspace(), services(), deskView());
}
Form7& Session::form7()
{
    return lazy(form1_.get(), form7_, workspace(), services(), deskView());
}
Form8& Session::form8()
{
    return lazy(form1_.get(), form8_, workspace(), services());
}
Form9& Session::form9()
{
    return lazy(form1_.get(), form9_, workspace(), services());
}
Form11& Session::form11()
{
    return lazy(form1_.get(), form11_, workspace(), services(), navigator());
}
Form13& Session::form13()
{
    return lazy(form1_.get(), form13_, services());
}
Form12& Session::form12()
{
    return lazy(form1_.get(), form12_, *this);
}
HelpWindow& Session::helpWindow()
{
    return lazy(form1_.get(), help_, workspace(), services());
}

// The windows that exist now, main window first. It reads the pointers and not the accessors, so
// closing down never creates a window.
std::vector<QWidget*> Session::windows() const
{
    std::vector<QWidget*> out;
    for (QWidget* w : std::initializer_list<QWidget*>{form1_.get(), form2_.get(), form3_.get(), form4_.get(),
                                                      form6_.get(), form7_.get(), form8_.get(), form9_.get(),
                                                      form11_.get(), form12_.get(), form13_.get(), help_.get()})
        if (w)
            out.push_back(w);
    return out;
}

Answer Session::msg(const QString& text, Buttons buttons)
{
    if (reading)
        return DeskReading::failure(*this, text, buttons);
    return messages().show(text, buttons);
}

Printer* Session::printerFor(PrintJob job)
{
    Printer& p = printer();
    if (!p.hasDestination(job)) {
        pointer.normal();
        if (msg(QStringLiteral("Nessuna stampante predefinita nel sistema e nessuna stampante scelta per questa "
                               "stampa. Aprire la finestra Stampanti per sceglierla?"),
                Buttons::YesNo)
            == Answer::Yes)
            showWindow(&form13());
        // Null after either answer, Yes included: the caller gives up this job, as printList()
        // does, and printing has to be started again once a printer is chosen.
        return nullptr;
    }
    p.setJob(job);
    return &p;
}

void Session::endProgram()
{
    if (ended_)
        return;
    // Set before anything else, so that a second call, even one made while the windows are being
    // hidden, returns at once.
    ended_ = true;
    pointer.normal();
    activation.stop();
    for (QWidget* w : windows()) {
        silenceWindow(w);
        w->hide();
    }
    if (onEnd)
        onEnd();
}

DeskView& Session::deskView()
{
    return *form1_;
}

DeskChoice Session::deskChoice() const
{
    return form1_->deskChoice();
}

void Session::setDeskChoice(const DeskChoice& choice)
{
    form1_->setDeskChoice(choice);
}

bool Session::printBadgeSheets(int perSheet)
{
    // form7() makes that window if it was not opened before.
    return printSpoolSheets(*this, *this, form7(), perSheet);
}

} // namespace quendra
