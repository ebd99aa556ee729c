#include "desk/registration.h"

#include "desk/form1.h"
#include "desk/lookup.h"
#include "desk/reading.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "desk/banner.h"
#include "platform/formcombo.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/scan.h"

#include <QLineEdit>
#include <QListWidget>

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
bool findEnrollment(Session& s)
{
    Form1& f = s.form1();
    const QString course = f.cmbcorso->text();
    const QString assoc = f.cmbass->text();
    const QString code = f.cmbcod->text();
    if (!scanFor(s.Data1(), fields::CORSO, course))
        return failed(s, QStringLiteral("Errore. Iscrizione non eseguita."));
    if (!scanFor(s.Data2(), fields::ASSOC, assoc))
        return failed(s, QStringLiteral("Errore. Iscrizione non eseguita."));
    if (!scanFor(s.Data3(), fields::NOMEPART, f.cmbnome->text()))
        return failed(s, QStringLiteral("Errore. Iscrizione non eseguita."));
    if (!findEnrollment(s.Data4(), assoc, code, course))
        return failed(s, QStringLiteral("Errore. Iscrizione non trovata."));
    return true;
}

// The first course day whose date is the day's date; 0 when none is.
int dayIndex(const Cursor& course, const QString& day)
{
    for (int k = 1; k <= 10; ++k)
        if (course.field(fields::GIORNO(k)) == day)
            return k;
    return 0;
}

// Rewrites the whole enrollment row in one commit: day k gets value, the other days keep
// theirs. A refused commit has already been reported by the store. before receives what
// day k held.
bool rewritePresences(Session& s, int k, const QString& value, QString* before = nullptr)
{
    return setPresence(s.Data4(), k, value, before) == StoreStatus::Ok;
}

// Makes the registered volunteer's roster row current and visible; no click.
void showRosterRow(Session& s, const QString& code)
{
    Form1& f = s.form1();
    for (int row = 0; row < f.List2->count() && row < f.List1->count(); ++row) {
        if (!code.isEmpty() && f.List2->item(row)->text() == code) {
            f.List1->setCurrentRow(row);
            f.List1->scrollToItem(f.List1->item(row));
            return;
        }
    }
}

} // namespace

bool refusedForLostServer(Session& s)
{
    if (DeskReading::refusedForLostServer(s))
        return true;
    if (s.store().driver().reachable())
        return false;
    DeskReading::markRefusedForLostServer(s);
    Form1& f = s.form1();
    const QString code = f.cmbcod->text();
    // The name shown may still be the previous volunteer's when the lookup found nothing.
    const Cursor& volunteers = s.Data3();
    const QString who = volunteers.field(fields::CODPART) == code
                            ? QStringLiteral("%1 (%2)").arg(volunteers.field(fields::NOMEPART), code)
                            : code;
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
    const QString course = f.cmbcorso->text();
    const QString day = f.dayDate();
    // The course cursor stands on the chosen course once it was picked; a name typed by
    // hand and never chosen is not known yet, and the cursor is left where it is.
    const Cursor& d1 = s.Data1();
    const bool known = !course.isEmpty() && d1.field(QStringLiteral("CORSO")) == course;
    const QString warning = known && !day.isEmpty() && dayIndex(d1, day) == 0
                                ? notCourseDayText(day, course) + QLatin1Char('.')
                                : QString();
    if (!warning.isEmpty())
        f.lblesito->say(BannerKind::Failure, warning);
    else if (!f.dayWarning.isEmpty() && f.lblesito->text() == f.dayWarning)
        f.lblesito->blank();
    f.dayWarning = warning;
}

bool registerPresence(Session& s)
{
    DeskReading reading(s);
    Form1& f = s.form1();
    if (f.dayDate().isEmpty()) {
        s.msg(QStringLiteral("Inserire la data del giorno nel formato GG/MM/AAAA."));
        return false;
    }
    if (f.cmbcod->text().isEmpty()) {
        s.msg(QStringLiteral("Manca codice partecipante."));
        return false;
    }
    if (f.cmbcorso->text().isEmpty()) {
        s.msg(QStringLiteral("Manca Corso"));
        return false;
    }
    s.pointer.hourglass();
    if (!findEnrollment(s))
        return false;
    const QString day = f.dayDate();
    const int k = dayIndex(s.Data1(), day);
    QString before;
    const bool written = rewritePresences(s, k, day, &before);
    s.pointer.normal();
    if (!written && refusedForLostServer(s))
        return false;
    if (written) {
        if (k == 0)
            reading.conclude(BannerKind::Failure,
                             notCourseDayText(day, f.cmbcorso->text()) + QStringLiteral(": presenza non registrata."));
        else if (before == day)
            reading.conclude(BannerKind::AlreadyPresent, QStringLiteral("Già presente: ") + DeskReading::who(s));
        else
            reading.conclude(BannerKind::Registered, QStringLiteral("Presenza registrata: ") + DeskReading::who(s));
    }
    // The roster reads the enrollments again itself (the day's date is filled here), so
    // the badge path reads them no third time.
    listapresenze(s);
    showRosterRow(s, f.cmbcod->text());
    focusCodeBox(s);
    return written;
}

void registration(Session& s)
{
    registerPresence(s);
}

void cancellation(Session& s)
{
    DeskReading reading(s);
    Form1& f = s.form1();
    s.pointer.hourglass();
    if (!findEnrollment(s))
        return;
    const bool written = rewritePresences(s, dayIndex(s.Data1(), f.dayDate()), QString());
    s.Data4().refresh();
    s.pointer.normal();
    // A refused commit was reported by the store: do not announce it as done.
    if (written) {
        reading.conclude(BannerKind::Cancelled, QStringLiteral("Presenza annullata: ") + DeskReading::who(s));
        reading.notice(QStringLiteral("Presenza annullata."));
    }
    listapresenze(s);
    showRosterRow(s, f.cmbcod->text());
    focusCodeBox(s);
}

} // namespace quendra
