#include "desk/lookup.h"

#include "desk/fillers.h"
#include "desk/pendingreadings.h"
#include "desk/form1.h"
#include "desk/queue.h"
#include "desk/reading.h"
#include "desk/registration.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "desk/lists.h"
#include "records/codes.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>

namespace quendra {

namespace {

// Swallows one Tab that arrives right after a badge read in the code box; any other key,
// or the box losing the focus to another control, ends that state.
class BadgeReaderKeys : public QObject {
public:
    explicit BadgeReaderKeys(FormCombo* box) : QObject(box), box_(box) {}
    void arm() { armed_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != box_)
            return false;
        if (event->type() == QEvent::FocusOut) {
            // A box of the reading takes the keyboard for a while: the Tab still follows.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                armed_ = false;
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool plainTab = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier;
            if (plainTab && armed_) {
                armed_ = false;
                box_->focusAndSelect();
                return true;
            }
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
                armed_ = false;
        }
        return false;
    }

private:
    FormCombo* box_;
    bool armed_ = false;
};

BadgeReaderKeys* readerKeys(Form1& f)
{
    for (QObject* child : f.codeBox().children())
        if (auto* keys = dynamic_cast<BadgeReaderKeys*>(child))
            return keys;
    return nullptr;
}

// Set while cmbcod's focus-out is handled: the line edit clears its selection and hides
// its cursor after the handler, so giving the focus back must wait until then.
int leavingCodeBox = 0;

struct LeavingCodeBox {
    LeavingCodeBox() { ++leavingCodeBox; }
    ~LeavingCodeBox() { --leavingCodeBox; }
    LeavingCodeBox(const LeavingCodeBox&) = delete;
    LeavingCodeBox& operator=(const LeavingCodeBox&) = delete;
};

// Set while a roster click brings its volunteer up on the filtered cursors.
int inRosterClick = 0;

void restoreWholeTables(Session& s)
{
    s.Data2().setRecordSource(kAllAssociations);
    s.Data2().refresh();
    s.Data3().setRecordSource(kAllVolunteers);
    s.Data3().refresh();
}

} // namespace

void installBadgeReaderKeys(FormCombo* cmbcod)
{
    cmbcod->installEventFilter(new BadgeReaderKeys(cmbcod));
}

void focusCodeBox(Session& s)
{
    FormCombo* box = &s.form1().codeBox();
    if (leavingCodeBox > 0)
        QTimer::singleShot(0, box, [box] { box->focusAndSelect(); });
    else
        box->focusAndSelect();
}

void codeChanged(Session& s)
{
    Form1& f = s.form1();
    if (f.code().size() < kCodeLength)
        return;
    if (f.pending().keep(f.code()))
        return;
    // Whatever the outcome, the code box is ready for the next badge.
    struct Ready {
        Session& s;
        ~Ready() { focusCodeBox(s); }
    } ready{s};
    // A badge waits for a locked archive a little at a time, the window working between.
    const Store::LockWait wait(s.store(), PendingReadings::kTryMs);
    // Only a badge read into the focused box is followed by a reader's suffix. The window's
    // own focus: just after a box the window may not have the keyboard back yet.
    const bool typed = f.focusWidget() == &f.codeBox();
    const DeskReading reading(s);
    DeskReading::registering(s);
    // Readings wait behind the queue, or the archive is away: the roster as last read
    // tells whose badge it is.
    if (DeskQueue* queue = s.deskQueue()) {
        queue->drain(true);
        if (queue->takesReadings() && queue->queueBadge())
            return;
    }
    if (refusedForLostServer(s))
        return;
    codeLookup(s);
    if (refusedForLostServer(s))
        return;
    registerPresence(s, true);
    // Whatever the outcome: the reader's Tab must not take the next badge elsewhere.
    if (typed && f.code().size() == kCodeLength)
        if (BadgeReaderKeys* keys = readerKeys(f))
            keys->arm();
}

void codeLookup(Session& s)
{
    DeskReading reading(s);
    Form1& f = s.form1();
    const QString code = f.code();
    s.pointer.hourglass();
    // A roster click leaves both cursors on its one volunteer; the next badge read must
    // still find every other volunteer.
    if (inRosterClick == 0 && (s.Data2().recordSource().isFilter() || s.Data3().recordSource().isFilter()))
        restoreWholeTables(s);
    if (!scanFor(s.Data2(), fields::CODASS, associationPart(code))) {
        reading.lookedUp(false, false);
        // Not the previous volunteer's texts beside a code that is nobody's.
        f.setAssociation(QString());
        f.setVolunteerName(QString());
        s.pointer.normal();
        if (!refusedForLostServer(s))
            s.msg(QStringLiteral("Associazione non trovata."));
        return;
    }
    f.setAssociation(readAssociation(s.Data2()).name);
    // The registration finds the volunteer again by name: that row comes in the same question.
    const bool found = s.Data3().seekNoting({{fields::CODPART, code}}, fields::NOMEPART);
    reading.lookedUp(true, found);
    if (found) {
        f.setVolunteerName(readVolunteer(s.Data3()).name);
        s.pointer.normal();
    } else {
        f.setVolunteerName(QString());
        s.pointer.normal();
        if (!refusedForLostServer(s))
            s.msg(QStringLiteral("Partecipante non trovato."));
    }
}

void codeLookupThroughFilters(Session& s)
{
    Form1& f = s.form1();
    if (f.code().isEmpty())
        return;
    DeskReading reading(s);
    const LeavingCodeBox leaving;
    // Cutting a longer text runs the trigger through changed().
    f.setCode(f.code().left(kCodeLength));
    if (!s.store().driver().online())
        return;
    const QString code = f.code();
    const QString codass = associationPart(code);
    s.pointer.hourglass();
    QString message;
    Cursor& d2 = s.Data2();
    d2.setRecordSource(RecordSource::filter(TableId::Associazioni, fields::CODASS, codass));
    d2.refresh();
    if (!scanFor(d2, fields::CODASS, codass)) {
        reading.lookedUp(false, false);
        f.setAssociation(QString());
        f.setVolunteerName(QString());
        message = QStringLiteral("Associazione non trovata.");
    } else {
        f.setAssociation(readAssociation(d2).name);
        Cursor& d3 = s.Data3();
        d3.setRecordSource(RecordSource::filter(TableId::Part, fields::CODPART, code));
        d3.refresh();
        const bool found = scanFor(d3, fields::CODPART, code.left(kCodeLength));
        reading.lookedUp(true, found);
        if (!found) {
            f.setVolunteerName(QString());
            message = QStringLiteral("Partecipante non trovato.");
        } else
            f.setVolunteerName(readVolunteer(d3).name);
    }
    restoreWholeTables(s);
    s.pointer.normal();
    // The archive's server is away: nothing was found because nothing could be read. The
    // button that took the focus goes on with the roster as last read.
    if (!s.store().driver().online())
        return;
    if (!message.isEmpty())
        s.msg(message);
}

void codeReturnPressed(Session& s)
{
    focusCodeBox(s);
}

void associationPicked(Session& s)
{
    Form1& f = s.form1();
    s.pointer.hourglass();
    // A roster click that registered nothing leaves both cursors on its one volunteer.
    if (s.Data2().recordSource().isFilter() || s.Data3().recordSource().isFilter())
        restoreWholeTables(s);
    if (scanFor(s.Data2(), fields::ASSOC, f.association())) {
        caricapartecipanti(s);
        s.pointer.normal();
    } else {
        s.pointer.normal();
        s.msg(QStringLiteral("Associazione non trovata."));
    }
}

void namePicked(Session& s)
{
    Form1& f = s.form1();
    if (f.association().isEmpty()) {
        s.msg(QStringLiteral("Scegli l'associazione."));
        return;
    }
    s.pointer.hourglass();
    Cursor& d3 = s.Data3();
    if (scanFor(d3, fields::NOMEPART, f.volunteerName())) {
        f.setCode(readVolunteer(d3).code);
        s.pointer.normal();
    } else {
        s.pointer.normal();
        s.msg(QStringLiteral("Partecipante non trovato."));
    }
}

void listRowClicked(Session& s, int row)
{
    const ListMode mode = s.state.modolista;
    if (mode == ListMode::Courses) {
        courseListRowClicked(s, row);
        return;
    }
    if (mode == ListMode::Associations) {
        associationListRowClicked(s, row);
        return;
    }
    if (mode != ListMode::Enrolled)
        return;
    Form1& f = s.form1();
    // Only rows listed with their participant code beside them bring a volunteer up.
    if (!isRosterRow(f.mainList().item(row)) || row < 0 || row >= f.mainListCodes().count())
        return;
    s.pointer.hourglass();
    // An earlier click may have left the association cursor on its volunteer's association
    // (the focus never went back to the code box): this row's must be found too.
    if (s.Data2().recordSource().isFilter()) {
        s.Data2().setRecordSource(kAllAssociations);
        s.Data2().refresh();
    }
    Cursor& d3 = s.Data3();
    d3.setRecordSource(RecordSource::filter(TableId::Part, fields::CODPART, f.mainListCodes().item(row)->text()));
    d3.refresh();
    if (d3.bof()) {
        s.pointer.normal();
        s.msg(QStringLiteral("Partecipante non trovato."));
        return;
    }
    ++inRosterClick;
    f.setCode(readVolunteer(d3).code);
    --inRosterClick;
    trovaassociazione(s);
    f.setAssociation(readAssociation(s.Data2()).name);
}

void trovaassociazione(Session& s)
{
    s.pointer.hourglass();
    Cursor& d2 = s.Data2();
    d2.setRecordSource(
        RecordSource::filter(TableId::Associazioni, fields::CODASS, associationPart(readVolunteer(s.Data3()).code)));
    d2.refresh();
    if (!d2.bof())
        d2.moveFirst();
    s.pointer.normal();
}

} // namespace quendra
