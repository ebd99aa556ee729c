#pragma once
// A small desk for the attendance tests: two associations, six volunteers, two courses
// with gaps in their dates, and their enrollments; the main window opens on the first
// course and its first day.
#include "desk/form1.h"
#include "platform/formcombo.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace quendra::test {

inline const QString kFirstAid = QStringLiteral("PRIMO SOCCORSO");
inline const QString kFire = QStringLiteral("ANTINCENDIO");
inline const QString kGreen = QStringLiteral("CROCE VERDE");
inline const QString kCivil = QStringLiteral("PROTEZIONE CIVILE");
inline const QString kRossi = QStringLiteral("0010001");
inline const QString kBianchi = QStringLiteral("0010002");
inline const QString kVerdi = QStringLiteral("0010003");
inline const QString kNeri = QStringLiteral("0020001");
inline const QString kGialli = QStringLiteral("0020002");
inline const QString kDeSantis = QStringLiteral("0020003");
inline const QString kLongName = QStringLiteral("VERDI GIUSEPPE ANTONIO MARIA DE LUCA SECONDO");

// PRIMO SOCCORSO: days 1, 2, 4, 5 and 10 (4 and 5 on the same date); ANTINCENDIO: two days.
inline const QStringList kFirstAidDays{QStringLiteral("05/03/2020"),
                                       QStringLiteral("12/03/2020"),
                                       QString(),
                                       QStringLiteral("26/03/2020"),
                                       QStringLiteral("26/03/2020"),
                                       QString(),
                                       QString(),
                                       QString(),
                                       QString(),
                                       QStringLiteral("30/04/2020")};
inline const QStringList kFireDays{QStringLiteral("10/04/2020"), QStringLiteral("17/04/2020")};

inline void fillDesk(TestWorld& w, const QString& day = QStringLiteral("05/03/2020"))
{
    w.addAssociation(QStringLiteral("001"), kGreen, QStringLiteral("0003"));
    w.addAssociation(QStringLiteral("002"), kCivil, QStringLiteral("0003"));
    w.addVolunteer(kRossi, QStringLiteral("ROSSI MARIO"));
    w.addVolunteer(kBianchi, QStringLiteral("BIANCHI ANNA"));
    w.addVolunteer(kVerdi, kLongName);
    w.addVolunteer(kNeri, QStringLiteral("NERI LUCA"));
    w.addVolunteer(kGialli, QStringLiteral("GIALLI PAOLA"));
    w.addVolunteer(kDeSantis, QStringLiteral("de Santis Rita"));
    w.addCourse(kFirstAid, kFirstAidDays);
    w.addCourse(kFire, kFireDays);
    const QString start = kFirstAidDays[0];
    w.enroll(kFirstAid, start, kRossi, QStringLiteral("ROSSI MARIO"), kGreen);
    // A stored date that is not the course's date for that day shows no mark.
    w.enroll(kFirstAid, start, kBianchi, QStringLiteral("BIANCHI ANNA"), kGreen,
             {QString(), QStringLiteral("13/03/2020")});
    w.enroll(kFirstAid, start, kVerdi, kLongName, kGreen,
             {QStringLiteral("05/03/2020"), {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("30/04/2020")});
    w.enroll(kFirstAid, start, kNeri, QStringLiteral("NERI LUCA"), kCivil,
             {{}, {}, {}, {}, QStringLiteral("26/03/2020")});
    w.enroll(kFirstAid, start, kDeSantis, QStringLiteral("de Santis Rita"), kCivil);
    w.enroll(kFire, kFireDays[0], kGialli, QStringLiteral("GIALLI PAOLA"), kCivil, {kFireDays[0]});
    w.enroll(kFire, kFireDays[0], kRossi, QStringLiteral("ROSSI MARIO"), kGreen);
    w.setLastUsed(kFirstAid, start, day);
}

// The ten days of a volunteer's enrollment in a course, read from disk by a fresh store.
inline QStringList presences(const TestWorld& w, const QString& code, const QString& course = kFirstAid)
{
    for (const Enrollment& e : w.enrollments())
        if (e.code == code && e.course == course)
            return QStringList(e.day.begin(), e.day.end());
    return {};
}

// Ten presence fields with one day set.
inline QStringList onDay(int k, const QString& date, QStringList base = QStringList(10, QString()))
{
    base[k - 1] = date;
    return base;
}

enum class Suffix { None, Return, Tab };

// Types a code the way a keyboard-wedge reader does, with its suffix key.
inline void readBadge(Form1& f, const QString& code, Suffix suffix = Suffix::None)
{
    QTest::keyClicks(ui(f).cmbcod, code);
    if (suffix == Suffix::Return)
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Return);
    else if (suffix == Suffix::Tab)
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Tab);
}

// The roster row of a code, as the desk shows it.
inline QString rosterRow(Form1& f, const QString& code)
{
    for (int i = 0; i < ui(f).List2->count(); ++i)
        if (ui(f).List2->item(i)->text() == code)
            return ui(f).List1->item(i)->text();
    return {};
}

inline bool codeBoxReady(Form1& f)
{
    return QApplication::focusWidget() == ui(f).cmbcod
           && ui(f).cmbcod->lineEdit()->selectedText() == ui(f).cmbcod->text();
}

} // namespace quendra::test
