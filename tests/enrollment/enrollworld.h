#pragma once
// A small world for the enrollment tests: two associations, their volunteers, two
// courses; the enrollment window opened from the main window's menu.
#include "desk/form1.h"
#include "enrollment/form11.h"
#include "platform/formcombo.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace quendra::test {

inline const QString kFirstAid = QStringLiteral("PRIMO SOCCORSO");
inline const QString kFirstAidStart = QStringLiteral("05/03/2020");
inline const QString kFire = QStringLiteral("ANTINCENDIO");
inline const QString kFireStart = QStringLiteral("10/04/2020");
inline const QString kGreen = QStringLiteral("CROCE VERDE");
inline const QString kCivil = QStringLiteral("PROTEZIONE CIVILE");
inline const QString kRossi = QStringLiteral("ROSSI MARIO");
inline const QString kBianchi = QStringLiteral("BIANCHI ANNA");
inline const QString kVerdi = QStringLiteral("verdi luca");
inline const QString kGalli = QStringLiteral("GALLI PIA");
inline const QString kNeri = QStringLiteral("NERI LUCA");
// CROCE VERDE's names as its sorted list shows them.
inline const QStringList kGreenNames{kBianchi, kGalli, kRossi, kVerdi};

inline void fillWorld(TestWorld& w)
{
    w.addAssociation(QStringLiteral("001"), kGreen, QStringLiteral("0004"));
    w.addAssociation(QStringLiteral("002"), kCivil, QStringLiteral("0001"));
    w.addVolunteer(QStringLiteral("0010001"), kRossi);
    w.addVolunteer(QStringLiteral("0020001"), kNeri);
    w.addVolunteer(QStringLiteral("0010002"), kBianchi);
    w.addVolunteer(QStringLiteral("0010003"), kVerdi);
    w.addVolunteer(QStringLiteral("0010004"), kGalli);
    w.addCourse(kFirstAid, {kFirstAidStart, QStringLiteral("12/03/2020"), QStringLiteral("19/03/2020")});
    w.addCourse(kFire, {kFireStart, QStringLiteral("17/04/2020")});
}

// Opens the session and the enrollment window through "Partecipanti" -> "Iscrizione".
inline Form11* openForm11(TestWorld& w)
{
    Session& s = w.open();
    auto* item = s.form1().findChild<QAction*>(QStringLiteral("mniscr"));
    if (!item)
        return nullptr;
    item->trigger();
    if (!TestWorld::activate(&s.form11()))
        return nullptr;
    return &s.form11();
}

// The small world filled and the enrollment window opened on it.
inline Form11* openFilled(TestWorld& w)
{
    fillWorld(w);
    return openForm11(w);
}

// Chooses the course, then the association, as the user picks them from their lists.
inline bool choose(Form11* f, const QString& course = kFirstAid, const QString& assoc = kGreen)
{
    return pick(f->cmbcorso, course) && pick(f->cmbass, assoc);
}

// The window opened on the world as it is, PRIMO SOCCORSO and CROCE VERDE chosen.
inline Form11* openChosen(TestWorld& w)
{
    Form11* f = openForm11(w);
    return f && choose(f) ? f : nullptr;
}

inline QListWidgetItem* itemNamed(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

inline QRect checkBoxRect(QListWidget* list, QListWidgetItem* item)
{
    QStyleOptionViewItem opt;
    opt.initFrom(list->viewport());
    opt.rect = list->visualItemRect(item);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opt.checkState = item->checkState();
    opt.text = item->text();
    opt.widget = list;
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
}

enum class ClickOn { Box, Text, SpaceBar };

// The "where" column of a click test: the tick box, the text, and the space bar when asked.
inline void addClickRows(bool spaceBar)
{
    QTest::addColumn<ClickOn>("where");
    QTest::newRow("tick box") << ClickOn::Box;
    QTest::newRow("text") << ClickOn::Text;
    if (spaceBar)
        QTest::newRow("space bar") << ClickOn::SpaceBar;
}

// A click on a name: on its tick box, on its text, or the space bar on it.
inline void clickName(QListWidget* list, const QString& name, ClickOn where = ClickOn::Text)
{
    QListWidgetItem* item = itemNamed(list, name);
    QVERIFY2(item, qPrintable(name));
    list->scrollToItem(item);
    if (where == ClickOn::SpaceBar) {
        list->setCurrentItem(item);
        QTest::keyClick(list, Qt::Key_Space);
        return;
    }
    const QRect box = checkBoxRect(list, item);
    QPoint at = box.center();
    if (where == ClickOn::Text) {
        const QRect row = list->visualItemRect(item);
        at = QPoint(box.right() + (row.right() - box.right()) / 3, row.center().y());
        QVERIFY(!box.contains(at));
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

inline QStringList tickedRows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// The enrollment rows on disk, in store order, as "course|start|code|name|association".
inline QStringList enrollments(const TestWorld& w)
{
    QStringList out;
    for (const Enrollment& e : w.enrollments())
        out << QStringList{e.course, e.start, e.code, e.name, e.association}.join(QLatin1Char('|'));
    return out;
}

inline QString enrollment(const QString& course, const QString& start, const QString& code, const QString& name,
                          const QString& assoc)
{
    return QStringList{course, start, code, name, assoc}.join(QLatin1Char('|'));
}

inline QByteArray spoolLine(const QString& course, const QString& assoc, const QString& name, const QString& code)
{
    return (course + QLatin1Char(',') + assoc + QLatin1Char(',') + name + QLatin1Char(',') + code).toLatin1() + "\r\n";
}

} // namespace quendra::test
