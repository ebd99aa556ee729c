// The label lists with the keyboard alone: Space ticks a row and counts as its click.
#include "desk/form1.h"
#include "desk/session.h"
#include "printing/form7.h"
#include "printing/form8.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QListWidget>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

} // namespace

class ListKeysTest : public QObject {
    Q_OBJECT

private slots:
    void spaceOnAnAssociationRowListsItsVolunteers()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"), QStringLiteral("0001"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("ANPAS"), QStringLiteral("0001"));
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
        w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("VERDI ANNA"));
        Session& s = w.open();
        // Opening the window asks for an association, so the message is announced before the menu
        // entry is used.
        w.messages.expect(QStringLiteral("Scegli l'associazione."));
        QVERIFY(openFromMenu(s, "mnstetinvol", &s.form8()));
        QUENDRA_VERIFY_MESSAGES(w);
        Form8& f = s.form8();
        QCOMPARE(f.List1->count(), 2);
        f.List1->setFocus();
        // NoUpdate moves the current row without selecting it, so that the selection changes only
        // through the Space key under test.
        f.List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        // Moving to CROCE VERDE chooses nothing yet.
        QTest::keyClick(f.List1, Qt::Key_Down);
        QCOMPARE(f.List1->count(), 2);
        QCOMPARE(s.state.elencovolontari, false);
        QTest::keyClick(f.List1, Qt::Key_Space);
        // Space on CROCE VERDE, number 001, replaces the two associations with its one volunteer;
        // VERDI ANNA belongs to 002 and is left out. The name is padded to 50, then two spaces and
        // the code.
        QCOMPARE(listRows(f.List1),
                 QStringList{QStringLiteral("ROSSI MARIO").leftJustified(50) + QStringLiteral("  0010001")});
        // The flag tells which of the two lists is showing: false for associations, true for
        // volunteers. The same key therefore opens a row at first and later only ticks it.
        QCOMPARE(s.state.elencovolontari, true);

        // Then Space only ticks and unticks the volunteers.
        f.List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        QTest::keyClick(f.List1, Qt::Key_Space);
        QVERIFY(f.List1->item(0)->isSelected());
        QTest::keyClick(f.List1, Qt::Key_Space);
        QVERIFY(!f.List1->item(0)->isSelected());
        QTest::keyClick(f.List1, Qt::Key_Space);
        QVERIFY(f.List1->item(0)->isSelected());
        // Ticking must not rebuild the list as choosing an association did.
        QCOMPARE(f.List1->count(), 1);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void spaceOnACourseLabelRowWithNoCourseSaysSo()
    {
        TestWorld w;
        w.setLastUsed(QString(), QString(), QString());
        Session& s = w.open();
        QVERIFY(openFromMenu(s, "mnstetic", &s.form7()));
        Form7& f = s.form7();
        // Even without a course the list has heading rows, so there is a row to press Space on.
        QVERIFY(f.List1->count() > 0);
        f.List1->setFocus();
        f.List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        // Expected for the one Space press; the arrow keys afterwards have no message announced,
        // so one coming from them would fail the last check.
        w.messages.expect(QStringLiteral("Impostare il corso"));
        QTest::keyClick(f.List1, Qt::Key_Space);
        QUENDRA_VERIFY_MESSAGES(w);
        // Moving with the arrows says nothing.
        QTest::keyClick(f.List1, Qt::Key_Down);
        QTest::keyClick(f.List1, Qt::Key_Down);
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

QTEST_MAIN(ListKeysTest)
#include "test_listkeys.moc"
