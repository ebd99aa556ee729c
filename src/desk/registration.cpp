#include "desk/registration.h"

#include "desk/form1.h"
#include "desk/lookup.h"
#include "desk/pendingreadings.h"
#include "desk/queue.h"
#include "desk/reading.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "desk/banner.h"
#include "platform/formcombo.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"

#include <QLineEdit>
#include <QListWidget>
#include <functional>

namespace quendra {

namespace {

// Failure of a lookup: nothing is written and the code box is ready for the next badge.
bool failed(Session& s, const QString& text)
{
    s.pointer.normal();
    if (refusedForLostServer(s)) {
        focusCodeBox(s);
        return false;
    }
    s.msg(text);
    focusCodeBox(s);
    return false;
}

// Course, association, volunteer and enrollment found again by the window's texts; the
// enrollment cursor is left on the volunteer's row and the course cursor on the course.
// The message that ends the operation when one is not found, shown by the caller once
// the write lock is released; empty when all were found.
QString findEnrollment(Session& s)
{
    Form1& f = s.form1();
    const QString course = f.course();
    const QString assoc = f.association();
    const QString code = f.code();
    if (!scanFor(s.Data1(), fields::CORSO, course) || !scanFor(s.Data2(), fields::ASSOC, assoc)
        || !scanFor(s.Data3(), fields::NOMEPART, f.volunteerName()))
        return QStringLiteral("Errore. Iscrizione non eseguita.");
    if (!findEnrollment(s.Data4(), assoc, code, course))
        return QStringLiteral("Errore. Iscrizione non trovata.");
    return {};
}

QString capitalized(const QString& text)
{
    return text.left(1).toUpper() + text.mid(1);
}

// What a refused write cost, said with the volunteer: the desk must know which reading to
// repeat.
QString lostPresenceText(Session& s, const StoreFailure& failure, bool cancelling)
{
    Form1& f = s.form1();
    const QString lost =
        QStringLiteral("la presenza di %1 (%2) NON è stata %3")
            .arg(f.volunteerName(), f.code(), cancelling ? QStringLiteral("annullata") : QStringLiteral("registrata"));
    if (failure.status == StoreStatus::Unreachable)
        return QStringLiteral("Server dell'archivio non raggiungibile: %1.").arg(lost);
    const QString again =
        cancelling ? QStringLiteral("premere di nuovo \"Annulla\"") : QStringLiteral("rileggere il tesserino");
    StoreCause cause = failure.cause;
    if (cause == StoreCause::Unknown && failure.status == StoreStatus::Locked)
        cause = StoreCause::Locked;
    switch (cause) {
    case StoreCause::DiskFull:
        return QStringLiteral("Disco pieno: %1. Liberare spazio e %2.").arg(lost, again);
    case StoreCause::ReadOnly:
        return QStringLiteral("Archivio in sola lettura: %1. Rendere scrivibile la cartella di lavoro e %2.")
            .arg(lost, again);
    case StoreCause::Locked:
        return QStringLiteral("Archivio bloccato da un altro programma: %1. Tra qualche secondo %2.").arg(lost, again);
    case StoreCause::Unknown:
        return QStringLiteral("Errore dell'archivio: %1. %2.").arg(lost, capitalized(again));
    default:
        break;
    }
    return QStringLiteral("%1: %2. %3.").arg(capitalized(causeWords(cause)), lost, capitalized(again));
}

// Another desk keeps the archive's write lock: a wait may still end well.
bool lockedOut(const StoreFailure& failure)
{
    return failure.cause == StoreCause::Locked
           || (failure.cause == StoreCause::Unknown && failure.status == StoreStatus::Locked);
}

// The first course day whose date is the day's date; 0 when none is.
int dayIndex(const Cursor& course, const QString& day)
{
    const CourseDays days = courseDays(course);
    for (int k = 0; k < kCourseDays; ++k)
        if (days[k] == day)
            return k + 1;
    return 0;
}

// What writing day k of the enrollment row found does, for a later undo.
PresenceChange changeAtDesk(Session& s, int k, const QString& before, const QString& value)
{
    Form1& f = s.form1();
    PresenceChange c;
    c.course = f.course();
    c.assoc = f.association();
    c.code = f.code();
    c.name = f.volunteerName();
    const DeskChoice choice = s.deskChoice();
    c.start = choice.start;
    c.date = choice.day;
    c.day = k;
    c.before = before;
    c.after = value;
    return c;
}

// Re-read, checks and rewrite of day k's presence in one transaction under the store's
// write lock: another desk's rename or deletion of the course falls before or after it,
// never between. alsoInCommit (the reading's journal line, from day k and what it held)
// goes into the same commit, as its last write, and commits it. What the desk must be told
// afterwards goes into notFound or refused.
bool writePresence(Session& s, bool cancelling, int* k, QString* before, QString* notFound, QString* refused,
                   const std::function<bool(int, const QString&, Transaction&)>& alsoInCommit)
{
    Store& store = s.store();
    const Store::Quiet quiet(store);
    const quint64 failuresBefore = store.failureCount();
    bool written = false;
    {
        Transaction t(store);
        if (t.ok()) {
            *notFound = findEnrollment(s);
            if (notFound->isEmpty()) {
                if (s.betweenReadAndWrite)
                    s.betweenReadAndWrite();
                *k = dayIndex(s.Data1(), s.form1().dayDate());
                written =
                    setPresence(s.Data4(), *k, cancelling ? QString() : s.form1().dayDate(), before) == StoreStatus::Ok
                    && alsoInCommit(*k, *before, t);
            }
        }
    }
    if (store.failureCount() != failuresBefore) {
        notFound->clear(); // a read that failed is no volunteer missing
        *refused = lostPresenceText(s, store.lastFailure(), cancelling);
        DeskReading::storeRefused(s, store.lastFailure().file);
        written = false;
        if (store.lastFailure().cause == StoreCause::ReadOnly)
            s.form1().showArchiveState(false);
    } else if (written) {
        s.form1().showArchiveState(true);
    }
    return written;
}

} // namespace

void showRosterRow(Session& s, const QString& code)
{
    Form1& f = s.form1();
    const int row = rosterRowOf(s, code);
    if (row < 0)
        return;
    f.mainList().setCurrentRow(row);
    f.mainList().scrollToItem(f.mainList().item(row));
}

bool refusedForLostServer(Session& s)
{
    if (DeskReading::refusedForLostServer(s))
        return true;
    // With a queue a lost server is never called from the window: the queue's background
    // try brings it back, and a presence read meanwhile waits in the queue.
    DeskQueue* queue = s.deskQueue();
    if (queue && queue->available()) {
        if (s.store().driver().online())
            return false;
        if (DeskReading::isRegistering(s) && queue->queueBadge())
            return true;
        if (DeskReading::isCancelling(s) && queue->queueCancellation())
            return true;
    } else if (s.store().driver().reachable()) {
        return false;
    }
    DeskReading::markRefusedForLostServer(s);
    Form1& f = s.form1();
    const QString code = f.code();
    QString name;
    if (const Volunteer found = readVolunteer(s.Data3()); found.code == code) {
        name = found.name;
    } else {
        // The lookup could not read the archive: the boxes would still show the previous
        // volunteer. The roster read before the server went away knows the course's own.
        QString association;
        for (int row = 0; row < f.mainList().count(); ++row) {
            const QListWidgetItem* item = f.mainList().item(row);
            if (item->data(kRosterCodeRole).toString() == code) {
                name = item->data(kRosterNameRole).toString();
                association = item->data(kRosterAssociationRole).toString();
                break;
            }
        }
        f.setVolunteerName(name);
        f.setAssociation(association);
        if (s.reading)
            DeskReading(s).lookedUp(!association.isEmpty(), !name.isEmpty());
    }
    const QString who = name.isEmpty() ? code : QStringLiteral("%1 (%2)").arg(name, code);
    s.pointer.normal();
    s.msg(QStringLiteral("Server dell'archivio non raggiungibile: la presenza di %1 NON è stata registrata.").arg(who));
    return true;
}

QString notCourseDayText(const QString& day, const QString& course)
{
    return QStringLiteral("La data %1 non è un giorno del corso %2").arg(day, course);
}

void checkCourseDay(Session& s)
{
    Form1& f = s.form1();
    const QString course = f.course();
    const QString day = f.dayDate();
    // The course cursor stands on the chosen course once it was picked; a name typed by
    // hand and never chosen is not known yet, and the cursor is left where it is.
    const Cursor& d1 = s.Data1();
    const bool known = !course.isEmpty() && readCourse(d1).name == course;
    const QString warning = known && !day.isEmpty() && dayIndex(d1, day) == 0
                                ? notCourseDayText(day, course) + QLatin1Char('.')
                                : QString();
    // A reading's "not a course day" that the date or course now chosen contradicts goes too.
    const bool staleReading = f.banner().kind() == BannerKind::Failure
                              && f.banner().text().startsWith(QStringLiteral("La data "))
                              && f.banner().text().contains(QStringLiteral(" non è un giorno del corso "));
    if (!warning.isEmpty())
        f.banner().say(BannerKind::Failure, warning);
    else if ((!f.courseDayWarning().isEmpty() && f.banner().text() == f.courseDayWarning()) || staleReading)
        f.banner().blank();
    f.setCourseDayWarning(warning);
}

bool registerPresence(Session& s, bool badge)
{
    DeskReading reading(s);
    Form1& f = s.form1();
    if (f.dayDate().isEmpty()) {
        s.msg(QStringLiteral("Inserire la data del giorno nel formato GG/MM/AAAA."));
        return false;
    }
    if (f.code().isEmpty()) {
        s.msg(QStringLiteral("Manca codice partecipante."));
        return false;
    }
    if (f.course().isEmpty()) {
        s.msg(QStringLiteral("Manca Corso"));
        return false;
    }
    DeskReading::registering(s);
    if (DeskQueue* queue = s.deskQueue()) {
        queue->drain(true);
        if (queue->takesReadings() && queue->queueBadge())
            return false;
    }
    s.pointer.hourglass();
    const QString day = f.dayDate();
    int k = 0;
    QString before, notFound, refused;
    BannerKind kind = BannerKind::Registered;
    QString text;
    PresenceChange change;
    // The presence and its journal line in one commit.
    const bool written =
        writePresence(s, false, &k, &before, &notFound, &refused, [&](int day_, const QString& held, Transaction& t) {
            QString outcome = QStringLiteral("Presenza registrata");
            text = QStringLiteral("Presenza registrata: ") + DeskReading::who(s);
            if (day_ == 0) {
                kind = BannerKind::Failure;
                outcome = QStringLiteral("Non è un giorno del corso");
                text = notCourseDayText(day, f.course()) + QStringLiteral(": presenza non registrata.");
            } else if (held == day) {
                kind = BannerKind::AlreadyPresent;
                outcome = QStringLiteral("Già presente");
                text = QStringLiteral("Già presente: ") + DeskReading::who(s);
            }
            change = changeAtDesk(s, day_, held, day);
            return reading.recordAndCommit(t, reading.line(outcome, text));
        });
    if (!notFound.isEmpty())
        return failed(s, notFound);
    s.pointer.normal();
    if (!written && refusedForLostServer(s))
        return false;
    if (!refused.isEmpty() && badge && !reading.hasFailures() && lockedOut(s.store().lastFailure())
        && f.pending().waitForArchive(f.code())) {
        focusCodeBox(s);
        return false;
    }
    // Another desk kept the archive locked past the wait, or the server was lost before
    // its connection said so: the reading waits in the queue instead of being refused.
    if (!written && !refused.isEmpty()
        && (lockedOut(s.store().lastFailure()) || s.store().lastFailure().status == StoreStatus::Unreachable))
        if (DeskQueue* queue = s.deskQueue(); queue && queue->queueBadge())
            return false;
    if (!refused.isEmpty())
        s.msg(refused);
    if (written) {
        reading.recorded();
        reading.conclude(kind, text + f.otherDaySuffix());
        f.rememberChange(change);
    }
    // The roster reads the enrollments again itself (the day's date is filled here), so
    // the badge path reads them no third time.
    listapresenze(s);
    showRosterRow(s, f.code());
    focusCodeBox(s);
    return written;
}

void registration(Session& s)
{
    const Store::LockWait wait(s.store(), PendingReadings::kArchiveWaitMs);
    registerPresence(s);
}

void cancellation(Session& s)
{
    const Store::LockWait wait(s.store(), PendingReadings::kArchiveWaitMs);
    DeskReading reading(s);
    Form1& f = s.form1();
    DeskReading::cancelling(s);
    // Behind the readings still waiting, or while the archive is away: into the queue too.
    if (DeskQueue* queue = s.deskQueue()) {
        queue->drain(true);
        if (queue->takesReadings() && queue->queueCancellation())
            return;
    }
    s.pointer.hourglass();
    int k = 0;
    QString before, notFound, refused;
    const QString text = QStringLiteral("Presenza annullata: ") + DeskReading::who(s);
    PresenceChange change;
    const bool written =
        writePresence(s, true, &k, &before, &notFound, &refused, [&](int day, const QString& held, Transaction& t) {
            change = changeAtDesk(s, day, held, QString());
            return reading.recordAndCommit(t, reading.line(QStringLiteral("Presenza annullata"), text));
        });
    if (!notFound.isEmpty()) {
        failed(s, notFound);
        return;
    }
    s.Data4().refresh();
    s.pointer.normal();
    if (!written && refusedForLostServer(s))
        return;
    // Another desk kept the archive locked past the wait, or the server was lost before its
    // connection said so: the cancellation waits in the queue.
    if (!written && !refused.isEmpty()
        && (lockedOut(s.store().lastFailure()) || s.store().lastFailure().status == StoreStatus::Unreachable))
        if (DeskQueue* queue = s.deskQueue(); queue && queue->queueCancellation())
            return;
    if (!refused.isEmpty())
        s.msg(refused);
    if (written) {
        reading.recorded();
        f.rememberChange(change);
        reading.conclude(BannerKind::Cancelled, text + f.otherDaySuffix());
        reading.notice(QStringLiteral("Presenza annullata."));
    }
    listapresenze(s);
    showRosterRow(s, f.code());
    focusCodeBox(s);
}

} // namespace quendra
