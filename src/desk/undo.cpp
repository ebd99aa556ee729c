/*
 * Takes back the desk's latest reading, the last entry of the main window's changes, by the first
 * of three ways that works: withdrawing it from the queue, queueing an undo behind the waiting
 * readings, or rewriting the day in the archive. The archive is rewritten only if the day still
 * holds what the reading left there. The entry is forgotten once undone or found changed by
 * someone else, and kept when the store fails.
 */
#include "desk/undo.h"

#include "desk/form1.h"
#include "desk/lookup.h"
#include "desk/pendingreadings.h"
#include "desk/queue.h"
#include "desk/reading.h"
#include "desk/registration.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "records/enrollments.h"
#include "records/records.h"

#include <QLineEdit>
#include <QPushButton>

namespace quendra {

namespace {

// Why the archive refused, in the words of the desk's other refusals.
QString refusalCause(const StoreFailure& failure)
{
    if (failure.status == StoreStatus::Unreachable)
        return QStringLiteral("server dell'archivio non raggiungibile");
    StoreCause cause = failure.cause;
    // A lock can be known from the status alone; without this it would be told as a general
    // archive error.
    if (cause == StoreCause::Unknown && failure.status == StoreStatus::Locked)
        cause = StoreCause::Locked;
    const QString words = causeWords(cause);
    return words.isEmpty() ? QStringLiteral("errore dell'archivio") : words;
}

} // namespace

void undoLastReading(Session& s)
{
    Form1& f = s.form1();
    if (f.changes().empty())
        return;
    // A copy, because forgetLastChange() drops the entry while its code and names are still needed
    // below.
    const PresenceChange c = f.changes().back();
    const Store::LockWait wait(s.store(), PendingReadings::kArchiveWaitMs);
    DeskReading reading(s);
    s.pointer.hourglass();
    const QString who = QStringLiteral("%1 (%2)").arg(c.name, c.assoc);
    DeskQueue* queue = s.deskQueue();
    // Still in the queue: it leaves it, and the archive never hears of it.
    if (!c.queued.isEmpty() && queue && queue->withdraw(c.queued)) {
        s.pointer.normal();
        DeskReading::queued(s);
        f.forgetLastChange();
        reading.conclude(BannerKind::Cancelled, QStringLiteral("Lettura annullata: ") + who);
        focusCodeBox(s);
        return;
    }
    // The archive away, or readings before it still waiting: the undo waits behind them.
    if (queue && queue->takesReadings()) {
        QString id;
        // After comes first and before second: the undo is itself a change, from what the reading
        // wrote back to what stood there. If it cannot be queued, the archive is tried directly.
        if (queue->queueUndo(c.day, c.code, c.course, c.assoc, c.name, c.after, c.before, &id)) {
            s.pointer.normal();
            f.forgetLastChange();
            reading.conclude(BannerKind::Cancelled,
                             QStringLiteral("Lettura annullata: %1 (in attesa dell'archivio)").arg(who));
            focusCodeBox(s);
            return;
        }
    }
    // Day 0 stands for no day at all, so there is nothing to put back.
    const bool unchanged = c.day == 0 || c.before == c.after;
    // With before empty and after D, the presence is cancelled and the text names D; with before B
    // and after D, B is put back and the text names B.
    const QString date = c.before.isEmpty() ? c.after : c.before;
    const QString text = unchanged            ? QStringLiteral("Lettura annullata (nessuna modifica): ") + who
                         : c.before.isEmpty() ? QStringLiteral("Annullata la presenza di %1 del %2").arg(who, date)
                                              : QStringLiteral("Ripristinata la presenza di %1 del %2").arg(who, date);
    JournalLine undone;
    undone.code = c.code;
    undone.course = c.course;
    undone.start = c.start;
    undone.day = c.date;
    undone.name = c.name;
    undone.assoc = c.assoc;
    reading.about(undone);
    const JournalLine line = reading.line(QStringLiteral("Lettura annullata"), text);
    // Tells apart the two ways the commit can fail: a day altered by someone else, or a refusal by
    // the store.
    bool changedMeanwhile = false;
    bool written = false;
    {
        // The refusal is said here, naming the reading undone.
        const Store::Quiet quiet(s.store());
        written = reading.commit(
            [&] {
                // Nothing to rewrite, but the commit still goes through with its journal line.
                if (unchanged)
                    return true;
                // Read under the write lock: what another desk wrote since counts.
                Cursor& d4 = s.Data4();
                // c.day counts from 1 and enrollmentDay() from 0: day 3 is read at index 2 but
                // written below as 3. A missing enrollment counts as changed too.
                if (!findEnrollment(d4, c.assoc, c.code, c.course) || enrollmentDay(d4, c.day - 1) != c.after) {
                    changedMeanwhile = true;
                    return false;
                }
                return setPresence(d4, c.day, c.before) == StoreStatus::Ok;
            },
            line);
    }
    s.pointer.normal();
    if (written) {
        f.forgetLastChange();
        reading.conclude(BannerKind::Cancelled, text);
    } else if (changedMeanwhile) {
        // Dropped although not undone; otherwise each further undo would meet this same entry and
        // not reach the one before it.
        f.forgetLastChange();
        const QString refusedText =
            QStringLiteral("Impossibile annullare: la presenza di %1 è stata modificata nel frattempo.").arg(c.name);
        JournalLine refused = line;
        refused.outcome = QStringLiteral("Annullamento rifiutato");
        refused.text = refusedText;
        // The work does nothing and succeeds: this commit is made only for the refusal's line.
        reading.commit([] { return true; }, refused);
        reading.conclude(BannerKind::Failure, refusedText);
    } else {
        // Kept: the next Ctrl+Z tries the same reading again.
        const StoreFailure failure = s.store().lastFailure();
        DeskReading::storeRefused(s, failure.file);
        s.msg(QStringLiteral("Impossibile annullare la lettura di %1: %2.").arg(c.name, refusalCause(failure)));
    }
    // Without a day, listapresenze() would draw nothing and ask for the date. It runs after a
    // refusal too, before showRosterRow(), so that the row is looked for in the list as redrawn.
    if (!f.dayText().isEmpty())
        listapresenze(s);
    showRosterRow(s, c.code);
    focusCodeBox(s);
}

} // namespace quendra
