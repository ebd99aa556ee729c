// Every X of the fixed-column lists stands under its own date's "/", also after a
// course day left empty in the middle.
#include "desk/form1.h"
#include "printing/form6.h"
#include "printing/form7.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QListWidget>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

const QString kCourse = QStringLiteral("PRIMO SOCCORSO");
const QString kStart = QStringLiteral("01/03/2021");
const QString kDay2 = QStringLiteral("08/03/2021");
const QString kDay4 = QStringLiteral("22/03/2021");
// The names fill 35 characters (12 + 23), so the dates start at index 35 and follow every 7:
// slashes at 37, 44 and 58. The empty third day keeps its five blanks between two separators,
// hence nine spaces before 22/03. The six unused days at the end leave just their two-space
// separators, 12 in total.
const QString kHeader = QStringLiteral("PARTECIPANTI") + QString(23, QLatin1Char(' '))
                        + QStringLiteral("01/03  08/03         22/03") + QString(12, QLatin1Char(' '));

// Brings up the list named by the test row. The roster is already in the main window after open(),
// while the enrolled list replaces it there through the menu. A window that does not become active
// gives nullptr, which the caller checks before using the list.
QListWidget* openList(Session& s, const QString& which)
{
    if (which == QLatin1String("roster"))
        return ui(s).List1;
    if (which == QLatin1String("enrolled")) {
        triggerMenu(s.form1(), "mnvisiscr");
        return ui(s).List1;
    }
    QWidget* window =
        which == QLatin1String("certificates") ? static_cast<QWidget*>(&s.form6()) : static_cast<QWidget*>(&s.form7());
    if (!TestWorld::activate(window))
        return nullptr;
    return window->findChild<QListWidget*>(QStringLiteral("List1"));
}

} // namespace

class ColumnsTest : public QObject {
    Q_OBJECT

private slots:
    void marksUnderTheirDates_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("marks");
        QTest::newRow("roster") << QStringLiteral("roster") << true;
        QTest::newRow("enrolled list") << QStringLiteral("enrolled") << true;
        QTest::newRow("certificates") << QStringLiteral("certificates") << true;
        // The labels window has the same header, but its rows hold just code and name, so there is
        // no X to look for.
        QTest::newRow("course labels") << QStringLiteral("labels") << false;
    }

    void marksUnderTheirDates()
    {
        QFETCH(QString, which);
        QFETCH(bool, marks);
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ANPAS"));
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
        w.addCourse(kCourse, {kStart, kDay2, QString(), kDay4});
        // Present on days 2 and 4, on either side of the empty day, so a list that closed the gap
        // would put the second X seven characters too far left.
        w.enroll(kCourse, kStart, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), QStringLiteral("ANPAS"),
                 {QString(), kDay2, QString(), kDay4});
        w.setLastUsed(kCourse, kStart, kDay2);
        Session& s = w.open();
        QListWidget* list = openList(s, which);
        QVERIFY(list);
        QCOMPARE(list->item(2)->text(), kHeader);
        if (marks) {
            const auto volunteer = list->findItems(QStringLiteral("ROSSI MARIO"), Qt::MatchStartsWith);
            QCOMPARE(volunteer.size(), 1);
            const QString row = volunteer.front()->text();
            QCOMPARE(row.count(QLatin1Char('X')), 2);
            // The first "/03  " is at 37, the slash of 01/03; one 7-character day further is 44,
            // the slash of 08/03.
            QCOMPARE(row.indexOf(QLatin1Char('X')), kHeader.indexOf(QStringLiteral("/03  ")) + 7);
            QCOMPARE(row.lastIndexOf(QLatin1Char('X')), kHeader.lastIndexOf(QLatin1Char('/')));
        }
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

QTEST_MAIN(ColumnsTest)
#include "test_columns.moc"
