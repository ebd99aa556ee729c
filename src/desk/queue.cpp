/*
 * Holds on to readings the archive cannot take and writes them once it answers. queueReading,
 * queueUndo and keepJournalLine append an entry to the durable queue and start the single-shot
 * timer; drain then takes entries from the front, apply writes each one with its journal line in
 * one transaction, and applied brings the banner and the undo list into line. An entry that apply
 * puts off with Later stays at the front, so nothing behind it overtakes it. The journal line's id
 * ties an entry to its undo and shows whether it was already written.
 */
#include "desk/queue.h"

#include "desk/banner.h"
#include "desk/follower.h"
#include "desk/form1.h"
#include "desk/lookup.h"
#include "desk/reading.h"
#include "desk/registration.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace quendra {

namespace {

// The pause after a try the archive did not take. Entries left over from a full slice go on at
// once instead.
constexpr int kRetryMs = 1000;
// A slice of applying, so that the window goes on between slices.
constexpr int kSliceMs = 40;
// How long applying waits for another desk's lock: the background must not hold the window.
constexpr int kLockWaitMs = 50;

QString whoText(const JournalLine& l)
{
    return QStringLiteral("%1 (%2)").arg(l.name, l.assoc);
}

// applied builds this text again and compares it with the banner to see whether the banner still
// speaks of that reading. There the name comes from whoText, here from DeskReading::who, so the
// two must keep the same form or the banner stays amber.
QString queuedText(const QString& who)
{
    return QStringLiteral("In attesa dell'archivio: %1 sarà registrato appena possibile.").arg(who);
}

QString queuedCancellationText(const QString& who)
{
    return QStringLiteral(
               "In attesa dell'archivio: l'annullamento della presenza di %1 sarà registrato appena "
               "possibile.")
        .arg(who);
}

// As the desk's other outcomes, the banner names a day that is not today.
QString daySuffix(const QString& day)
{
    return day.isEmpty() || day == Form1::today() ? QString() : QStringLiteral(" — ") + day;
}

// Gives the day's place counted from 1, the first match winning, or 0 when the date is no course
// day. With three days, the second date gives 2, which is index 1 in the presences.
int dayIndexOf(const QStringList& days, const QString& day)
{
    for (int k = 1; k <= days.size() && k <= 10; ++k)
        if (days[k - 1] == day)
            return k;
    return 0;
}

} // namespace

DeskQueue::DeskQueue(Session& s, std::unique_ptr<ReadingQueue> queue)
    : s_(s),
      queue_(std::move(queue)),
      courses_(&s.store(), TableId::Corsi),
      enrollments_(&s.store(), TableId::Presenze),
      journal_(&s.store(), TableId::Letture)
{
    // Single shot: drain starts it again when something must be tried later, so an empty queue
    // causes no wake-ups.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { drain(); });
    Form1& f = s_.form1();
    // The status bar is the label's parent and deletes it. It must exist before showWaiting runs
    // below.
    label_ = new QLabel(f.statusBar());
    label_->setObjectName(QStringLiteral("lblcoda"));
    label_->hide();
    f.statusBar()->addPermanentWidget(label_);
    showWaiting();
    // What a former run left is applied first.
    if (waiting() > 0)
        kick();
}

DeskQueue::~DeskQueue() = default;

// Counts readings only, so the label can be hidden while journal lines alone still wait.
void DeskQueue::showWaiting()
{
    const int n = queue_->readings();
    if (n > 0) {
        label_->setText(QStringLiteral("Letture in attesa: %1").arg(n));
        label_->show();
    } else {
        label_->hide();
    }
}

// Copies the live roster at the first need and keeps that copy until rosterRead drops it.
// queueReading writes its own changes into the copy, so later readings are checked against what
// the queue will have done. With no roster read yet it is empty and no code is found.
ReadRoster& DeskQueue::roster()
{
    if (!roster_)
        roster_ = live_ ? *live_ : ReadRoster{};
    return *roster_;
}

bool DeskQueue::takesReadings() const
{
    if (!available())
        return false;
    // While one reading waits, newer ones join it even if the server is back; written directly,
    // they would overtake it.
    return queue_->readings() > 0 || !s_.store().driver().online();
}

// True means the reading was dealt with, refusals included. False means the queue is not held or
// could not store it, and the caller must refuse it.
bool DeskQueue::queueReading(bool cancelling)
{
    if (!available())
        return false;
    DeskReading reading(s_);
    Form1& f = s_.form1();
    const DeskChoice choice = s_.deskChoice();
    if (choice.day.isEmpty()) {
        s_.msg(QStringLiteral("Inserire la data del giorno nel formato GG/MM/AAAA."));
        return true;
    }
    if (choice.course.isEmpty()) {
        s_.msg(QStringLiteral("Manca Corso"));
        return true;
    }
    const QString code = f.code();
    if (code.isEmpty()) {
        s_.msg(QStringLiteral("Manca codice partecipante."));
        return true;
    }
    const QString notStored =
        cancelling ? QStringLiteral("presenza non annullata.") : QStringLiteral("presenza non registrata.");
    DeskReading::awayFromArchive(s_);
    ReadRoster& known = roster();
    // The roster belongs to one course with one start date. If the desk's choice differs in
    // either, no code counts as found.
    const bool sameCourse = known.course == choice.course && known.start == choice.start;
    const auto it = sameCourse ? known.byCode.find(code) : known.byCode.end();
    if (it == known.byCode.end()) {
        reading.lookedUp(false, false);
        f.setVolunteerName(QString());
        f.setAssociation(QString());
        s_.msg(
            QStringLiteral("%1: non trovato tra gli iscritti letti prima dell'interruzione: %2").arg(code, notStored));
        focusCodeBox(s_);
        return true;
    }
    f.setVolunteerName(it->name);
    f.setAssociation(it->assoc);
    reading.lookedUp(true, true);
    const int k = dayIndexOf(known.days, choice.day);
    if (k == 0) {
        const QString text = notCourseDayText(choice.day, choice.course) + QStringLiteral(": ") + notStored;
        // The refusal goes on record too: through the queue, or in the session's memory when the
        // queue cannot take the line.
        JournalLine line = reading.line(QStringLiteral("Non è un giorno del corso"), text);
        if (!keepJournalLine(line))
            s_.unjournaled << line;
        DeskReading::queued(s_);
        reading.conclude(BannerKind::Failure, text);
        focusCodeBox(s_);
        return true;
    }
    const QString who = DeskReading::who(s_);
    const QString text = cancelling ? queuedCancellationText(who) : queuedText(who);
    QueuedReading q;
    q.kind = cancelling ? QueuedReading::Kind::Cancellation : QueuedReading::Kind::Presence;
    q.day = k;
    // What the day holds as far as the desk knows, empty when the list is shorter. apply carries
    // out a cancellation only if the archive still holds this value.
    q.seen = it->presences.value(k - 1);
    q.line = reading.line(QStringLiteral("In attesa dell'archivio"), text);
    // Stored before anything is acknowledged: the amber banner must not promise a reading that was
    // not kept.
    if (!queue_->append(q))
        return false;
    DeskReading::queued(s_);
    // The undo entry carries the queued line's id, by which applied finds it later and replaces
    // the provisional day and previous value.
    PresenceChange change;
    change.course = choice.course;
    change.assoc = it->assoc;
    change.code = code;
    change.name = it->name;
    change.start = choice.start;
    change.date = choice.day;
    change.day = k;
    change.before = q.seen;
    change.after = cancelling ? QString() : choice.day;
    change.queued = q.line.id;
    f.rememberChange(change);
    // Without this, cancelling a presence still in the queue would record an empty day as seen.
    // apply would then find the date written by the earlier entry and refuse the cancellation as
    // modified meanwhile.
    if (it->presences.size() >= k)
        it->presences[k - 1] = change.after;
    reading.conclude(BannerKind::Queued, text + daySuffix(choice.day));
    showWaiting();
    kick();
    focusCodeBox(s_);
    return true;
}

// seen is what the day must still hold for the undo to go ahead, value is what it puts back. id is
// set only when the entry was stored.
bool DeskQueue::queueUndo(int day, const QString& code, const QString& course, const QString& assoc,
                          const QString& name, const QString& seen, const QString& value, QString* id)
{
    if (!available())
        return false;
    DeskReading reading(s_);
    QueuedReading q;
    q.kind = QueuedReading::Kind::Undo;
    q.day = day;
    q.seen = seen;
    q.value = value;
    q.line = reading.line(QStringLiteral("Lettura annullata"), QString());
    // The line is made from the window's boxes, which may show another volunteer by now; these
    // fields name the one whose change is undone.
    q.line.code = code;
    q.line.course = course;
    q.line.assoc = assoc;
    q.line.name = name;
    if (!queue_->append(q))
        return false;
    DeskReading::queued(s_);
    *id = q.line.id;
    showWaiting();
    kick();
    return true;
}

bool DeskQueue::keepJournalLine(const JournalLine& line)
{
    if (!available())
        return false;
    QueuedReading q;
    q.kind = QueuedReading::Kind::JournalOnly;
    q.line = line;
    if (!queue_->append(q))
        return false;
    showWaiting();
    kick();
    return true;
}

bool DeskQueue::withdraw(const QString& id)
{
    const bool removed = queue_->removeId(id);
    showWaiting();
    return removed;
}

void DeskQueue::kick()
{
    // Runs drain from the event loop, not inside the caller, and cuts short a retry pause already
    // running.
    if (available() && waiting() > 0)
        timer_.start(0);
}

void DeskQueue::sayWhatStays()
{
    if (readings() == 0)
        return;
    s_.messages().show(QStringLiteral("%1 letture in attesa: restano salvate e saranno registrate al prossimo avvio.")
                           .arg(readings()));
}

// reason must come in empty, as any text in it means NotApplied. Later means the archive failed or
// was busy and the entry must be tried again; the other outcomes let drain remove it.
DeskQueue::Outcome DeskQueue::apply(const QueuedReading& r, QString* reason, int* day, QString* held)
{
    Store& store = s_.store();
    // A failed read looks like a record not found. Comparing the failure count tells them apart,
    // so that a lost connection does not discard a reading.
    const quint64 failuresBefore = store.failureCount();
    const auto lost = [&] { return store.failureCount() != failuresBefore; };
    Transaction t(store);
    if (!t.ok())
        return Outcome::Later;
    journal_.refresh();
    // The line is there when an earlier run wrote the entry but ended before removing it from the
    // queue. It is not written twice.
    if (journal_.seek({{fields::LETID, r.line.id}}))
        return Outcome::AlreadyInJournal;
    if (lost())
        return Outcome::Later;
    JournalLine line = r.line;
    Outcome outcome = Outcome::Applied;
    bool written = true;
    if (r.kind != QueuedReading::Kind::JournalOnly) {
        const QString who = whoText(line);
        courses_.refresh();
        const bool scanned = scanFor(courses_, {{fields::CORSO, line.course}});
        const Course found = readCourse(courses_);
        // A course of the same name with another start date counts as gone.
        const bool course = scanned && found.start == line.start;
        const bool enrolled = course && findEnrollment(enrollments_, line.assoc, line.code, line.course);
        if (lost())
            return Outcome::Later;
        int k = 0;
        if (!course)
            *reason = QStringLiteral("il corso %1 del %2 non c'è più con questo nome").arg(line.course, line.start);
        else if (!enrolled)
            *reason = QStringLiteral("non è più iscritto al corso %1").arg(line.course);
        else if (r.kind == QueuedReading::Kind::Presence) {
            // A presence goes by its date, not by the day number stored with it: if the date was
            // day 2 when queued and is day 3 now, it is written to day 3.
            for (int i = 0; i < kCourseDays && k == 0; ++i)
                if (found.day[static_cast<size_t>(i)] == line.day)
                    k = i + 1;
            if (k == 0)
                *reason = QStringLiteral("la data %1 non è più un giorno del corso").arg(line.day);
        } else {
            // Cancellations and undos keep their stored day and require its value unchanged, so
            // they never erase what another desk wrote meanwhile.
            k = r.day;
            if (enrollmentDay(enrollments_, k - 1) != r.seen)
                *reason = QStringLiteral("la presenza è stata modificata nel frattempo");
        }
        if (!reason->isEmpty()) {
            outcome = Outcome::NotApplied;
            line.outcome = QStringLiteral("Non registrata dalla coda");
            line.text = QStringLiteral("%1 (%2): %3").arg(line.name, line.code, *reason);
        } else if (r.kind == QueuedReading::Kind::Presence && enrollmentDay(enrollments_, k - 1) == line.day) {
            outcome = Outcome::AlreadyPresent;
            *held = line.day;
            line.outcome = QStringLiteral("Già presente");
            line.text = QStringLiteral("Già presente (dalla coda): ") + who;
        } else {
            // queueReading sets no value for a cancellation, so writing r.value empties the day.
            const QString value = r.kind == QueuedReading::Kind::Presence ? line.day : r.value;
            written = setPresence(enrollments_, k, value, held) == StoreStatus::Ok;
            if (r.kind == QueuedReading::Kind::Presence) {
                line.outcome = QStringLiteral("Presenza registrata");
                line.text = QStringLiteral("Presenza registrata dalla coda: ") + who;
            } else if (r.kind == QueuedReading::Kind::Cancellation) {
                line.outcome = QStringLiteral("Presenza annullata");
                line.text = QStringLiteral("Presenza annullata dalla coda: ") + who;
            } else {
                line.outcome = QStringLiteral("Lettura annullata");
                line.text = QStringLiteral("Lettura annullata dalla coda: ") + who;
            }
        }
        *day = k;
    }
    // Any failure up to here leaves the entry queued for another try. The refusal is listed only
    // afterwards, so that retries do not list it twice.
    if (!written || appendJournalLine(journal_, line, t) != StoreStatus::Ok || lost())
        return Outcome::Later;
    if (outcome == Outcome::NotApplied)
        notApplied_ << line.text;
    return outcome;
}

void DeskQueue::applied(const QueuedReading& r, Outcome o, const QString& reason, int day, const QString& held)
{
    // The desk's undo list follows what its queued readings became.
    Form1& f = s_.form1();
    // The banner still saying this reading waits says what became of it, without a tone.
    if (r.kind == QueuedReading::Kind::Presence && f.banner().kind() == BannerKind::Queued
        && f.banner().text() == queuedText(whoText(r.line)) + daySuffix(r.line.day)) {
        const QString suffix = daySuffix(r.line.day);
        if (o == Outcome::Applied)
            f.banner().say(BannerKind::Registered, QStringLiteral("Presenza registrata: ") + whoText(r.line) + suffix);
        else if (o == Outcome::AlreadyPresent)
            f.banner().say(BannerKind::AlreadyPresent, QStringLiteral("Già presente: ") + whoText(r.line) + suffix);
        else if (o == Outcome::NotApplied)
            f.banner().say(
                BannerKind::Failure,
                QStringLiteral("%1 (%2): presenza non registrata, %3.").arg(r.line.name, r.line.code, reason));
    } else if (r.kind == QueuedReading::Kind::Cancellation && f.banner().kind() == BannerKind::Queued
               && f.banner().text() == queuedCancellationText(whoText(r.line)) + daySuffix(r.line.day)) {
        if (o == Outcome::Applied)
            f.banner().say(BannerKind::Cancelled,
                           QStringLiteral("Presenza annullata: ") + whoText(r.line) + daySuffix(r.line.day));
        else if (o == Outcome::NotApplied)
            f.banner().say(
                BannerKind::Failure,
                QStringLiteral("%1 (%2): presenza non annullata, %3.").arg(r.line.name, r.line.code, reason));
    }
    if (PresenceChange* c = f.queuedChange(r.line.id)) {
        // Nothing was written, so there is nothing left to undo.
        if (o == Outcome::NotApplied) {
            f.forgetChange(c);
        } else {
            c->queued.clear();
            // The day follows the place where apply found the date; 0 means it settled none, and
            // the stored day stays.
            c->day = day > 0 ? day : c->day;
            // When the date was already there, before becomes equal to after: undoing this reading
            // must not erase a presence it did not write.
            c->before = o == Outcome::AlreadyPresent ? c->after : held;
        }
    }
}

// True when nothing waits or this desk cannot apply the queue; false while entries remain.
bool DeskQueue::drain(bool fromReading)
{
    if (!available() || s_.ended())
        return true;
    if (waiting() == 0)
        return true;
    // Between the desk's own steps only, or first thing in a reading.
    if (s_.store().inTransaction() || (s_.reading && !fromReading)) {
        timer_.start(50);
        return false;
    }
    Driver& driver = s_.store().driver();
    // Asked first because a call to a server that is away could hold up the window.
    if (!driver.answersWithoutWaiting()) {
        timer_.start(kRetryMs);
        return false;
    }
    bool any = false;
    {
        // These guards last only for this block, so the reading again and the notice below run
        // without them.
        const Store::Quiet quiet(s_.store());
        Store::Background background(s_.store());
        const Store::LockWait shortWait(s_.store(), kLockWaitMs);
        QElapsedTimer slice;
        slice.start();
        while (std::optional<QueuedReading> r = queue_->first()) {
            QString reason, held;
            int day = 0;
            const Outcome o = apply(*r, &reason, &day, &held);
            if (o == Outcome::Later) {
                timer_.start(kRetryMs);
                break;
            }
            background.wentWell();
            // Removed only after apply has written it. In the opposite order, a stop between the
            // two steps would lose the reading.
            queue_->remove(r->key);
            applied(*r, o, reason, day, held);
            any = true;
            // Checked after each entry, so even a slow archive gets one entry done per slice.
            if (queue_->count() > 0 && slice.elapsed() >= kSliceMs) {
                timer_.start(0);
                break;
            }
        }
    }
    showWaiting();
    Form1& f = s_.form1();
    if (any && f.follower())
        f.follower()->readAgain(true);
    if (waiting() > 0)
        return false;
    // Refusals gather over the slices and are told together once the queue is empty, not one box
    // at a time.
    if (!notApplied_.isEmpty()) {
        const QString text =
            QStringLiteral("Letture della coda non registrate:\n") + notApplied_.join(QLatin1Char('\n'));
        notApplied_.clear();
        DeskReading reading(s_);
        reading.notice(text);
        focusCodeBox(s_);
    }
    return true;
}

} // namespace quendra
