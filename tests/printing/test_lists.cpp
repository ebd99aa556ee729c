// The course, association and enrolled lists in the main window, and clicks on their rows.
#include "desk/form1.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "platform/formcombo.h"
#include "printing/form6.h"
#include "desk/lists.h"
#include "printing/marchcourse.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

const QString kCourse = QStringLiteral("PRIMO SOCCORSO");
const QString kStart = QStringLiteral("01/03/2021");
const QString kDay = QStringLiteral("05/03/2021");                                                // day 5 of the course
const QString kLongName = QStringLiteral("ABBONDANZIERI SCARAMUCCIA MASSIMILIANO");               // 38 characters
const QString kLongCourse = QStringLiteral("CORSO DI FORMAZIONE PER OPERATORI DI CENTRALE 118B"); // 50
// A day without presence takes seven characters: the two-space separator and five blanks.
const QString kBlank7 = QString(7, QLatin1Char(' '));
// The first day has no separator before it, so its cell is five wide with the X in the middle,
// index 35 + 2 = 37 of the row.
const QString kMark1 = QStringLiteral("  X  ");
// The later days carry the separator in front: the X of day n stands at 37 + 7 * (n - 1), so 65
// for day 5 and 100 for day 10.
const QString kMark = QStringLiteral("    X  ");

// Three associations stored out of name order, their volunteers, and the enrollments of
// two courses.
void fill(TestWorld& w)
{
    w.addCourse(kCourse, tenDays());
    w.addCourse(kLongCourse, {QStringLiteral("15/09/2021")});
    w.addCourse(QStringLiteral("BLSD"), {QStringLiteral("05/04/2021"), QStringLiteral("12/04/2021"),
                                         QStringLiteral("19/04/2021"), QStringLiteral("26/04/2021")});
    // The four-digit value agrees with the volunteers added below: three for 001, none for 003 and
    // one for 002.
    w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"), QStringLiteral("0003"),
                     QStringLiteral("10100 TORINO"));
    w.addAssociation(QStringLiteral("003"), QStringLiteral("MISERICORDIA"), QStringLiteral("0000"),
                     QStringLiteral("50100 FIRENZE"));
    w.addAssociation(QStringLiteral("002"), QStringLiteral("ANPAS"), QStringLiteral("0001"),
                     QStringLiteral("00100 ROMA"));
    w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
    w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("BIANCHI LUCA"));
    w.addVolunteer(QStringLiteral("0010003"), QStringLiteral("VERDI ANNA"));
    w.addVolunteer(QStringLiteral("0020001"), kLongName);
    // Present on the first and the last day, to check both ends of the row of marks.
    w.enroll(kCourse, kStart, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), QStringLiteral("CROCE VERDE"),
             attended({1, 10}));
    // Day 5 is kDay, which makes this volunteer the only one counted as present on that day.
    w.enroll(kCourse, kStart, QStringLiteral("0020001"), kLongName, QStringLiteral("ANPAS"), attended({5}));
    w.enroll(kCourse, kStart, QStringLiteral("0010002"), QStringLiteral("BIANCHI LUCA"), QStringLiteral("CROCE VERDE"));
    // Enrolled in another course, so this volunteer must not show up in lists of PRIMO SOCCORSO.
    w.enroll(QStringLiteral("BLSD"), QStringLiteral("05/04/2021"), QStringLiteral("0010003"),
             QStringLiteral("VERDI ANNA"), QStringLiteral("CROCE VERDE"),
             {QStringLiteral("05/04/2021"), QStringLiteral("12/04/2021"), QStringLiteral("19/04/2021"),
              QStringLiteral("26/04/2021")});
}

// Ten dates seven characters apart take 68 characters after the 35 of the name column, 103 in all.
QString header10()
{
    return QStringLiteral("PARTECIPANTI") + QString(23, QLatin1Char(' '))
           + QStringLiteral("01/03  02/03  03/03  04/03  05/03  06/03  07/03  08/03  09/03  10/03");
}

} // namespace

class ListsTest : public QObject {
    Q_OBJECT

private slots:
    void courseListPadsTheNameTo50()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        triggerMenu(s.form1(), "mncorsov");
        // The courses keep the order in which they were stored; unlike the associations they are
        // not sorted by name.
        const QStringList expected{
            QStringLiteral("PRIMO SOCCORSO") + QString(36, QLatin1Char(' ')) + QStringLiteral(" 01/03/2021"),
            QStringLiteral("CORSO DI FORMAZIONE PER OPERATORI DI CENTRALE 118B 15/09/2021"),
            QStringLiteral("BLSD") + QString(46, QLatin1Char(' ')) + QStringLiteral(" 05/04/2021"),
        };
        // A name that fills the column gets no padding, just the one space before the date.
        QCOMPARE(kLongCourse.size(), 50);
        QCOMPARE(listRows(ui(s).List1), expected);
        for (const QString& row : expected)
            QCOMPARE(row.mid(51), row.right(10)); // the date always at the 52nd character
        QCOMPARE(s.state.modolista, ListMode::Courses);
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void associationListIsInNameOrderAndStaysSo()
    {
        TestWorld w;
        fill(w);
        const QString longAssoc = QStringLiteral("ASSOCIAZIONE VOLONTARI DEL SOCCORSO DI VALLE SCURA"); // 50
        // Stored last but listed second, and its 50-character name leaves room for just the
        // separating space.
        w.addAssociation(QStringLiteral("004"), longAssoc, QStringLiteral("0000"), QStringLiteral("38100 TRENTO"));
        Session& s = w.open();
        triggerMenu(s.form1(), "mnassv");
        // Name order, although the table holds CROCE VERDE, MISERICORDIA, ANPAS and then the long
        // name.
        const QStringList expected{
            QStringLiteral("ANPAS") + QString(45, QLatin1Char(' ')) + QStringLiteral(" 00100 ROMA"),
            QStringLiteral("ASSOCIAZIONE VOLONTARI DEL SOCCORSO DI VALLE SCURA 38100 TRENTO"),
            QStringLiteral("CROCE VERDE") + QString(39, QLatin1Char(' ')) + QStringLiteral(" 10100 TORINO"),
            QStringLiteral("MISERICORDIA") + QString(38, QLatin1Char(' ')) + QStringLiteral(" 50100 FIRENZE"),
        };
        QCOMPARE(listRows(ui(s).List1), expected);
        QCOMPARE(s.state.modolista, ListMode::Associations);
        // The cursor itself keeps the sorted source after the list is built, so later reads
        // through it follow the same order.
        QCOMPARE(s.Data2().recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI order by ASSOC"));
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void enrolledListGroupsByAssociation()
    {
        TestWorld w;
        fill(w);
        w.setLastUsed(kCourse, kStart, kDay);
        Session& s = w.open();
        Form1& f = s.form1();
        triggerMenu(s.form1(), "mnvisiscr");
        // The first day's cell when there is no presence: five blanks, without the separator.
        const QString none = QString(5, QLatin1Char(' '));
        // Each association is preceded by a row with a single space, unlike the truly empty second
        // row. The 38-character name is cut to 35 so that it cannot push the marks aside: 35 + 5 +
        // 3 * 7 + 7 + 5 * 7 = 103. Within CROCE VERDE, BIANCHI comes before ROSSI although
        // enrolled later.
        const QStringList expected{
            QStringLiteral("PRIMO SOCCORSO del 01/03/2021"),
            QString(),
            header10(),
            QStringLiteral(" "),
            QStringLiteral("ANPAS"),
            QStringLiteral("ABBONDANZIERI SCARAMUCCIA MASSIMILI") + none + kBlank7.repeated(3) + kMark
                + kBlank7.repeated(5),
            QStringLiteral(" "),
            QStringLiteral("CROCE VERDE"),
            QStringLiteral("BIANCHI LUCA") + QString(23, QLatin1Char(' ')) + none + kBlank7.repeated(9),
            QStringLiteral("ROSSI MARIO") + QString(24, QLatin1Char(' ')) + kMark1 + kBlank7.repeated(8) + kMark,
        };
        QCOMPARE(listRows(ui(f).List1), expected);
        QCOMPARE(expected[2].size(), 103);
        for (int i : {5, 8, 9})
            QCOMPARE(expected[i].size(), 103);
        // Each X under the slash of its date.
        QCOMPARE(expected[9][37], QLatin1Char('X'));
        QCOMPARE(expected[2][37], QLatin1Char('/'));
        QCOMPARE(expected[9][100], QLatin1Char('X'));
        QCOMPARE(expected[2][100], QLatin1Char('/'));
        // Each row's code beside it; the headings have none.
        const QStringList codes{QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QStringLiteral("0020001"),
                                QString(),
                                QString(),
                                QStringLiteral("0010002"),
                                QStringLiteral("0010001")};
        QCOMPARE(listRows(ui(f).List2), codes);
        QCOMPARE(s.state.modolista, ListMode::Enrolled);
        // Three enrolled in this course and one of them present on day 5. The counts are kept both
        // in the session state and in the two fields.
        QCOMPARE(s.state.numiscritti, QStringLiteral("3"));
        QCOMPARE(s.state.numpresenti, QStringLiteral("1"));
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("3"));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("1"));
        QCOMPARE(s.Data4().recordSource().text(),
                 QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESASS, PRESNOME"));
        QVERIFY(!s.pointer.busy());

        // "Stampa" prints the rows as they are, landscape.
        w.printer.clear();
        QTest::mouseClick(ui(f).cmdstampa, Qt::LeftButton);
        QCOMPARE(w.printer.documents().size(), 1);
        QStringList printed = expected;
        // Takes out just the empty second row; the rows holding a single space are drawn and stay
        // in the expected texts.
        printed.removeAll(QString()); // an empty row moves down a line and draws nothing
        QCOMPARE(w.printer.documents()[0].texts(), printed);
        QCOMPARE(w.printer.documents()[0].orientation, 2);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void enrolledListAfterTheCursorWasMoved_data()
    {
        QTest::addColumn<QString>("before"); // what moved the course cursor
        QTest::newRow("course list") << QStringLiteral("mncorsov");
        QTest::newRow("another course picked in the courses window") << QStringLiteral("mncorsoagg");
    }

    void enrolledListAfterTheCursorWasMoved()
    {
        // The course list leaves the course cursor past its end, a pick in the courses
        // window on another course: the enrolled list and the certificates first put it
        // back on the desk's course.
        QFETCH(QString, before);
        TestWorld w;
        fill(w);
        w.setLastUsed(kCourse, kStart, kDay);
        Session& s = w.open();
        Form1& f = s.form1();
        // Puts the course cursor in the wrong place in the way the data row names, and checks that
        // it really got there. Without that check the test could pass with a cursor that had never
        // moved.
        auto moveCursor = [&] {
            // The temporary byte array lives until the end of the whole expression, so the pointer
            // is good for the duration of the call.
            triggerMenu(s.form1(), before.toLatin1().constData());
            if (before == QLatin1String("mncorsoagg")) {
                QVERIFY(waitForKeyboard(&s.form2(), 2000));
                FormCombo* names = s.form2().findChild<FormCombo*>(QStringLiteral("Combo1"));
                const int i = names->findText(QStringLiteral("BLSD"));
                names->setCurrentIndex(i);
                // Setting the index from code does not count as a choice by the user, so the
                // signal for that is emitted by hand.
                emit names->activated(i);
                QCOMPARE(readCourse(s.Data1()).name, QStringLiteral("BLSD"));
            } else {
                QVERIFY(s.Data1().eof());
            }
        };
        moveCursor();
        triggerMenu(s.form1(), "mnvisiscr");
        const QStringList listed = listRows(ui(f).List1);
        // The header shows which course row was read: from BLSD it would hold four dates, not ten.
        // value() gives an empty string for a missing row, so a short list fails the comparison
        // instead of stopping the program.
        QCOMPARE(listed.value(2), header10());
        QCOMPARE(listed.size(), 10);
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("3"));

        // The same for the certificates, opened before the main window is active again.
        moveCursor();
        triggerMenu(s.form1(), "mnattsvol");
        QVERIFY(waitForKeyboard(&s.form6(), 2000));
        // Lets the pending events run, so that what the window does on becoming active is finished
        // before its list is read.
        QApplication::processEvents();
        const QStringList certificates = listRows(s.form6().List1);
        QCOMPARE(certificates.value(2), header10());
        // Four heading rows and three volunteers; this list has no association rows, where the
        // enrolled list needs ten rows for the same people.
        QCOMPARE(certificates.size(), 4 + 3);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void enrolledListOfACourseWithFourDates()
    {
        TestWorld w;
        fill(w);
        w.setLastUsed(QStringLiteral("BLSD"), QStringLiteral("05/04/2021"), QStringLiteral("12/04/2021"));
        Session& s = w.open();
        triggerMenu(s.form1(), "mnvisiscr");
        // The header ends in 12 blanks, the separators of the six unused days, while the
        // volunteer's row gives each of those days its full seven. The header is therefore 73
        // characters long and the row 103.
        const QStringList expected{
            QStringLiteral("BLSD del 05/04/2021"),
            QString(),
            QStringLiteral("PARTECIPANTI") + QString(23, QLatin1Char(' '))
                + QStringLiteral("05/04  12/04  19/04  26/04") + QString(12, QLatin1Char(' ')),
            QStringLiteral(" "),
            QStringLiteral("CROCE VERDE"),
            QStringLiteral("VERDI ANNA") + QString(25, QLatin1Char(' ')) + kMark1 + kMark.repeated(3)
                + kBlank7.repeated(6),
        };
        QCOMPARE(listRows(ui(s).List1), expected);
        QCOMPARE(ui(s).textiscr->text(), QStringLiteral("1"));
        // Present on all four days, so counted for the 12/04 set at the desk.
        QCOMPARE(ui(s).textpres->text(), QStringLiteral("1"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void enrolledListWithoutDayDate()
    {
        TestWorld w;
        fill(w);
        w.setLastUsed(kCourse, kStart, QString());
        Session& s = w.open();
        Form1& f = s.form1();
        // A value that no listing of this data would give, so that finding 7 again shows the
        // refused listing left the counts alone.
        ui(f).textiscr->setText(QStringLiteral("7"));
        s.state.numiscritti = QStringLiteral("7");
        // Fills the list first; the empty list checked below then shows that the old rows are
        // cleared even though the new listing is refused.
        triggerMenu(s.form1(), "mncorsov");
        w.messages.expect(QStringLiteral("Inserire la data del giorno."));
        triggerMenu(s.form1(), "mnvisiscr");
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).List1->count(), 0);
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("7"));
        QCOMPARE(s.state.numiscritti, QStringLiteral("7"));
        QVERIFY(!s.pointer.busy());
    }

    void emptyTablesGiveEmptyListings()
    {
        TestWorld w;
        // The desk remembers a course that no table holds, with a day set, so the enrolled list is
        // not stopped by a missing day.
        w.setLastUsed(kCourse, kStart, kDay);
        Session& s = w.open();
        Form1& f = s.form1();
        triggerMenu(s.form1(), "mncorsov");
        QCOMPARE(ui(f).List1->count(), 0);
        QCOMPARE(s.state.modolista, ListMode::Courses);
        triggerMenu(s.form1(), "mnassv");
        QCOMPARE(ui(f).List1->count(), 0);
        QCOMPARE(s.state.modolista, ListMode::Associations);
        // Nonzero beforehand, so the zeros below show that an empty listing resets the counts,
        // unlike one refused for want of a day.
        ui(f).textiscr->setText(QStringLiteral("7"));
        ui(f).textpres->setText(QStringLiteral("7"));
        triggerMenu(s.form1(), "mnvisiscr");
        // Title, blank and header only: with no enrollment there is no association and no spacing
        // row. Ten empty dates leave nine two-space separators, the 18 added to the 23.
        QCOMPARE(listRows(ui(f).List1),
                 (QStringList{QStringLiteral("PRIMO SOCCORSO del 01/03/2021"), QString(),
                              QStringLiteral("PARTECIPANTI") + QString(23 + 18, QLatin1Char(' '))}));
        QCOMPARE(s.state.modolista, ListMode::Enrolled);
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("0"));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("0"));
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void courseRowClickPicksTheCourse()
    {
        TestWorld w;
        fill(w);
        // Just the day is set, so the course and the start date have to come from the clicked row.
        w.setLastUsed(QString(), QString(), kDay);
        Session& s = w.open();
        Form1& f = s.form1();
        triggerMenu(s.form1(), "mncorsov");
        clickRow(ui(f).List1, 0);
        QCOMPARE(ui(f).cmbcorso->text(), kCourse);
        QCOMPARE(ui(f).datain->text(), kStart);
        // The click also replaces the course list with the roster, and the mode must change with
        // it or the next click would be taken for one on a course.
        QCOMPARE(s.state.modolista, ListMode::Enrolled);
        QCOMPARE(ui(f).List1->count(), 4 + 3); // the roster of that course
        QCOMPARE(ui(f).List1->item(0)->text(), QStringLiteral("PRIMO SOCCORSO del 01/03/2021"));
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("3"));

        // A name of the full 50 characters is found as well.
        triggerMenu(s.form1(), "mncorsov");
        // Row 1 is the course whose name fills the 50 characters, leaving no padding to cut off
        // before it is looked up.
        clickRow(ui(f).List1, 1);
        QCOMPARE(ui(f).cmbcorso->text(), kLongCourse);
        QCOMPARE(ui(f).datain->text(), QStringLiteral("15/09/2021"));
        // Nobody is enrolled in this course, so just the four heading rows remain.
        QCOMPARE(ui(f).List1->count(), 4);
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void courseRowClickWithoutDayDate()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        Form1& f = s.form1();
        triggerMenu(s.form1(), "mncorsov");
        // The course is taken from the row before the missing day is noticed: both fields are
        // filled in, then the message comes and the list stays empty.
        w.messages.expect(QStringLiteral("Inserire la data del giorno."));
        clickRow(ui(f).List1, 2);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).cmbcorso->text(), QStringLiteral("BLSD"));
        QCOMPARE(ui(f).datain->text(), QStringLiteral("05/04/2021"));
        QCOMPARE(ui(f).List1->count(), 0);
        QVERIFY(!s.pointer.busy());
    }

    void associationRowClickOpensTheAssociationWindow()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        triggerMenu(s.form1(), "mnassv");
        clickRow(ui(s).List1, 1); // CROCE VERDE
        QVERIFY(waitForKeyboard(&s.form3(), 2000));
        // Lets the window finish what it does on activation before the session state is read.
        QApplication::processEvents();
        QCOMPARE(s.state.modoassociazioni, AssociationsOpening::FromList);
        // The padded name as the row holds it, or the stored one once the window found it.
        const QString padded = QStringLiteral("CROCE VERDE").leftJustified(50, QLatin1Char(' '));
        QVERIFY2(s.state.assocsel == padded || s.state.assocsel == QStringLiteral("CROCE VERDE"),
                 qPrintable(s.state.assocsel));
        QVERIFY(TestWorld::activate(&s.form1())); // back at the desk
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void associationRowClickSetsThePaddedName()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        triggerMenu(s.form1(), "mnassv");
        // Straight through the entry point, before the window's activation can run.
        s.state.modoassociazioni = AssociationsOpening::FromMenu;
        associationListRowClicked(s, 0);
        // The name is handed over as cut from the row, blanks up to 50 included; for ANPAS that is
        // 45 of them.
        QCOMPARE(s.state.assocsel, QStringLiteral("ANPAS").leftJustified(50, QLatin1Char(' ')));
        QCOMPARE(s.state.modoassociazioni, AssociationsOpening::FromList);
        QVERIFY(s.form3().isVisible());
        associationListRowClicked(s, 99); // no such row: nothing
        QVERIFY(TestWorld::activate(&s.form3()));
        QVERIFY(TestWorld::activate(&s.form1())); // back at the desk
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void enrolledRowClickBringsUpThatVolunteer()
    {
        TestWorld w;
        fill(w);
        w.setLastUsed(kCourse, kStart, kDay);
        Session& s = w.open();
        Form1& f = s.form1();
        // The roster shown at start keeps BIANCHI at position 5; the enrolled list has
        // the long name there.
        QCOMPARE(ui(f).List2->item(5)->text(), QStringLiteral("0010002"));
        triggerMenu(s.form1(), "mnvisiscr");
        // Row 5 had another volunteer's code in the roster, so the right answer needs List2 to
        // have been refilled along with List1.
        clickRow(ui(f).List1, 5);
        QCOMPARE(ui(f).cmbcod->text(), QStringLiteral("0020001"));
        QCOMPARE(ui(f).cmbass->text(), QStringLiteral("ANPAS"));
        QCOMPARE(ui(f).cmbnome->text(), kLongName);
        // The presence goes to that volunteer and to nobody else.
        int marked = 0;
        for (const Enrollment& e : w.enrollments()) {
            // The days are counted from 0, so day[4] is the fifth, 05/03/2021.
            if (e.day[4] == kDay) {
                ++marked;
                QCOMPARE(e.code, QStringLiteral("0020001"));
            }
        }
        // The long name already had day 5 from fill(), so the count stays at 1. A click that used
        // the roster's old code would have marked 0010002 as well and made it 2.
        QCOMPARE(marked, 1);

        // A heading row of the enrolled list has no volunteer, as in the roster.
        triggerMenu(s.form1(), "mnvisiscr");
        w.messages.expect(QStringLiteral("Partecipante non trovato."));
        // Row 7 is the CROCE VERDE heading, whose entry in List2 is empty. The click is answered
        // with a message and the desk keeps the volunteer it had.
        clickRow(ui(f).List1, 7);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).cmbcod->text(), QStringLiteral("0020001"));
    }
};

QTEST_MAIN(ListsTest)
#include "test_lists.moc"
