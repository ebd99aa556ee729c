// The course roster in the main list, its counters, and "Stampa".
#include "desk/deskworld.h"

#include "platform/formwidgets.h"
#include "printing/form6.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <functional>
#include <vector>

#include "desk/registration.h"
#include "desk/roster.h"

using namespace quendra;
using namespace quendra::test;

namespace {

// Checks the course roster that the desk builds in List1, the codes kept beside it in List2, the
// counters, and the printed copy. A volunteer's row is fixed-width text, a name of 35 characters
// and then the marks, so expected rows are put together with row and kNoMarks and compared whole.
// A roster can be built anew by listapresenze or brought up to date by a badge, a click or leaving
// a box, and the tests hold these ways to the same result. enrollLongCourse supplies the lists
// long enough to scroll.
const QString kFirstAidHeader = QStringLiteral(
    "PARTECIPANTI                       05/03  12/03         26/03  26/03                              30/04");
// Day 1 takes 5 characters and each of days 2 to 10 takes 7, so the marks are 5 + 9 * 7 = 68 long
// and a whole row 35 + 68 = 103.
const QString kNoMarks = QString(68, QLatin1Char(' '));

// Pads a short name to 35 characters and, through the last argument of leftJustified, cuts a
// longer one there, so that the marks start at the same place in each row.
QString row(const QString& name, const QString& marks = kNoMarks)
{
    return name.leftJustified(35, QLatin1Char(' '), true) + marks;
}

// A course of `count` volunteers of CROCE VERDE (codes 0010001 on, names nameOf(1) on), all
// enrolled on its first day, chosen at the desk; their codes in table order.
QStringList enrollLongCourse(TestWorld& w, const QString& course, const QString& day, int count,
                             const std::function<QString(int)>& nameOf)
{
    w.addCourse(course, {day, QStringLiteral("08/02/2021")});
    w.addAssociation(QStringLiteral("001"), kGreen);
    QStringList codes;
    for (int i = 1; i <= count; ++i) {
        // The number is padded to four digits: i = 7 gives 0010007, which is codes[6] in the
        // returned list.
        const QString code = QStringLiteral("001%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString name = nameOf(i);
        w.addVolunteer(code, name);
        w.enroll(course, day, code, name, kGreen);
        codes << code;
    }
    // Makes this the course chosen when the session opens, so the helper has to run before open().
    w.setLastUsed(course, day, day);
    return codes;
}

} // namespace

class RosterTest : public QObject {
    Q_OBJECT

private slots:
    // The decorator is called with a row's item and its code when the roster writes the row. A
    // badge rewrites ROSSI's row, which must come out with its new X and still yellow.
    void aRowKeepsItsColourWhenABadgeRedrawsIt()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QStringList decorated;
        setRosterRowDecorator(ui(f).List1, [&](QListWidgetItem* item, const QString& code) {
            decorated << code;
            if (code == kRossi)
                item->setBackground(Qt::yellow);
        });
        // The first roster was built before the decorator was set, so the list is cleared and
        // built once more. Five calls for five volunteers: the heading rows are not decorated.
        ui(f).List1->clear();
        listapresenze(s);
        QCOMPARE(decorated.size(), 5);
        // Emptied so that what is found afterwards comes from the badge alone.
        decorated.clear();
        readBadge(f, kRossi);
        // Its row alone on the files; on a server the desk's own commit moves the change
        // counters and the roster is built anew.
        QVERIFY(decorated.contains(kRossi));
        const int row = ui(f).List1->currentRow();
        QCOMPARE(ui(f).List2->item(row)->text(), kRossi);
        QCOMPARE(ui(f).List1->item(row)->background().color(), QColor(Qt::yellow));
        QVERIFY(ui(f).List1->item(row)->text().contains(QLatin1Char('X')));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Holds a reading's result against the same list cleared and built from the tables. If a
    // reading put a row in the wrong place, lost a code in List2 or miscounted, the two states
    // would differ.
    void aReadingLeavesTheRosterAsANewBuildWould()
    {
        // Enough rows to scroll, and two names alike in their first 35 characters whose
        // order follows their marks.
        TestWorld w;
        const QString course = QStringLiteral("CORSO LUNGO"), day = QStringLiteral("01/02/2021");
        // Volunteers 40 and 41 have the names that look alike once cut. The returned list counts
        // from 0, so their codes are codes[39] and codes[40].
        const QStringList codes = enrollLongCourse(w, course, day, 80, [](int i) {
            return i == 40   ? kLongName
                   : i == 41 ? kLongName.left(36) + QStringLiteral("PRIMO")
                             : QStringLiteral("VOLONTARIO %1").arg(i, 3, 10, QLatin1Char('0'));
        });
        Session& s = w.open();
        Form1& f = s.form1();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // All that a reading may change on screen, as text: both lists, both counters, the current
        // row and the number of selected rows. Comparing one list of strings shows at once which
        // part differs.
        const auto state = [&] {
            // Lets pending events run first, so that work put off by a reading is included in the
            // state.
            QApplication::processEvents();
            return QStringList{listRows(ui(f).List1).join(u'|'),
                               listRows(ui(f).List2).join(u'|'),
                               ui(f).textiscr->text(),
                               ui(f).textpres->text(),
                               QString::number(ui(f).List1->currentRow()),
                               QString::number(ui(f).List1->selectedItems().size())};
        };
        // A cleared list has no current row, so showRosterRow is called to choose the one that the
        // reading would have left.
        const auto rebuilt = [&](const QString& code) {
            ui(f).List1->clear();
            listapresenze(s);
            showRosterRow(s, code);
            return state();
        };
        // Both look-alike names are read, and codes[39] once more after the other has been marked,
        // so their order is tried with neither, one and both of them present. Seven readings mark
        // six volunteers.
        const QStringList badges{codes[70], codes[39], codes[2], codes[40], codes[39], codes[75], codes[10]};
        // Each reading's state first, then the same list built anew.
        for (const QString& code : badges) {
            readBadge(f, code);
            const QStringList read = state();
            QCOMPARE(read, rebuilt(code));
        }
        // Cancellation takes the code from the box, so it is put there without a reading.
        ui(f).cmbcod->setText(codes[40]);
        w.messages.expect(QStringLiteral("Presenza annullata."));
        ui(f).cmdann->click();
        const QStringList cancelled = state();
        QCOMPARE(cancelled, rebuilt(codes[40]));
        // The last operation was the cancellation, so undoing it brings the presence back.
        f.findChild<QPushButton*>(QStringLiteral("cmdannultima"))->click();
        const QStringList undone = state();
        QCOMPARE(undone, rebuilt(codes[40]));
        // Six volunteers were marked, the cancellation left five and the undo made it six again.
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("6"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A reading must make its row current, selected and visible from any scroll position, also
    // when the volunteer was already marked and the row's text does not change.
    void aBadgeShowsItsRowWhereverTheRosterIsScrolled()
    {
        TestWorld w;
        const QString course = QStringLiteral("CORSO LUNGO"), day = QStringLiteral("01/02/2021");
        // Table order is not the roster's: the names run backwards.
        const QStringList codes = enrollLongCourse(w, course, day, 90, [](int i) {
            // Volunteer 1 is named 099 and volunteer 90 is named 010. So codes[89] stands in the
            // first volunteer row, row 4, and codes[0] in the last, row 93. A row worked out from
            // the table order would be wrong.
            return QStringLiteral("VOLONTARIO %1").arg(100 - i, 3, 10, QLatin1Char('0'));
        });
        Session& s = w.open();
        Form1& f = s.form1();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QListWidget* list = ui(f).List1;
        QScrollBar* bar = list->verticalScrollBar();
        // Without anything to scroll the cases below would prove nothing.
        QVERIFY(bar->maximum() > 0);
        struct Case {
            int scrollTo; // the bar's value before the badge: 0 top, -1 bottom
            int volunteer;
        };
        // Rows far below, far above, the same row again, and the next one.
        const std::vector<Case> cases{{0, 1}, {-1, 89}, {0, 45}, {-1, 45}, {-1, 44}, {0, 2}};
        // The count expected in the box. Volunteer 45 comes twice, so the six cases end at 5.
        int present = 0;
        for (const Case& c : cases) {
            bar->setValue(c.scrollTo < 0 ? bar->maximum() : c.scrollTo);
            const QString code = codes[c.volunteer];
            // A second reading must not raise the expected count. No name or heading of this
            // course contains an X, so the letter can only be a mark.
            const bool already = listRows(ui(f).List1).join(u'|').contains(QStringLiteral("X"))
                                 && list->item(rosterRowOf(s, code))->text().contains(QLatin1Char('X'));
            if (!already)
                ++present;
            readBadge(f, code);
            QApplication::processEvents();
            const int row = list->currentRow();
            QCOMPARE(ui(f).List2->item(row)->text(), code);
            QCOMPARE(rosterRowOf(s, code), row);
            QVERIFY(list->item(row)->isSelected());
            QVERIFY(list->item(row)->text().contains(QLatin1Char('X')));
            // On screen (the list scrolls by whole rows: the last may show a pixel short).
            const QRect shown = list->visualItemRect(list->item(row));
            QVERIFY(shown.top() >= 0 && shown.center().y() < list->viewport()->height());
            QCOMPARE(ui(f).textpres->text(), QString::number(present));
        }
        // A code that is not enrolled has no row. The empty code has none either, although the
        // four heading rows have empty texts in List2; a plain search there would return row 0.
        QCOMPARE(rosterRowOf(s, QStringLiteral("0019999")), -1);
        QCOMPARE(rosterRowOf(s, QString()), -1);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void theRosterRowByRow()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // NERI's X is on day 5: 5 + 7 * 3 = 26 blanks stand for days 1 to 4, then the mark, then 7
        // * 5 blanks for days 6 to 10. VERDI has the five characters of day 1, 56 blanks for the
        // eight days between, and day 10.
        const QStringList expected{
            QStringLiteral("PRIMO SOCCORSO del 05/03/2020"),
            QString(),
            kFirstAidHeader,
            QString(),
            row(QStringLiteral("BIANCHI ANNA")),   // 13/03 on day 2 is not the course's date
            row(QStringLiteral("de Santis Rita")), // sorted ignoring case
            row(QStringLiteral("NERI LUCA"),
                QString(7 * 3 + 5, QLatin1Char(' ')) + QStringLiteral("    X  ") + QString(7 * 5, QLatin1Char(' '))),
            row(QStringLiteral("ROSSI MARIO")),
            row(kLongName, QStringLiteral("  X  ") + QString(56, QLatin1Char(' ')) + QStringLiteral("    X  ")),
        };
        QCOMPARE(listRows(ui(f).List1), expected);
        // The blanks at the end are kept, so a row without a mark is as long as one with day 10
        // marked.
        for (int i = 4; i < expected.size(); ++i)
            QCOMPARE(ui(f).List1->item(i)->text().size(), 103);
        // The heading rows have an empty code each, which keeps the two lists in step: the same
        // index is the same volunteer in both.
        QCOMPARE(listRows(ui(f).List2),
                 (QStringList{QString(), QString(), QString(), QString(), kBianchi, kDeSantis, kNeri, kRossi, kVerdi}));
        // Every X stands under its own date's "/", also after the empty days 3 and 6 - 9;
        // day 10's X is in characters 97 - 103.
        const QString verdi = ui(f).List1->item(8)->text();
        QCOMPARE(verdi.indexOf(QLatin1Char('X')), kFirstAidHeader.indexOf(QLatin1Char('/')));
        QCOMPARE(verdi.lastIndexOf(QLatin1Char('X')), kFirstAidHeader.lastIndexOf(QLatin1Char('/')));
        // The text searched for begins at day 4's slash, character 58. Seven further is day 5's
        // slash at 65, and NERI's X stands there: 35 + 26 + 4.
        QCOMPARE(ui(f).List1->item(6)->text().indexOf(QLatin1Char('X')),
                 kFirstAidHeader.indexOf(QStringLiteral("/03  26")) + 7);
        QCOMPARE(verdi.mid(96, 7), QStringLiteral("    X  "));
        QCOMPARE(s.state.modolista, ListMode::Enrolled);
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("5"));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("1"));
        QCOMPARE(s.state.numiscritti, QStringLiteral("5"));
        // Building the roster runs through the enrollments to the end and leaves the course cursor
        // on the chosen course.
        QVERIFY(s.Data4().eof());
        QCOMPARE(readCourse(s.Data1()).name, kFirstAid);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void alphabeticalOrderIsTheItalianOneIgnoringCase()
    {
        // By character code SANTÈ would follow SANTO and ÖZIL follow ZANE. Names equal but
        // for their case keep the order of the table.
        TestWorld w;
        const QString course = fields::CORSO, day = QStringLiteral("01/02/2021");
        w.addCourse(course, {day});
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ZANE SOCCORSO"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("ÖSTERREICH HILFE"));
        const QStringList stored{QStringLiteral("ZANE ANNA"), QStringLiteral("santo luca"),
                                 QStringLiteral("SANTO LUCA"), QStringLiteral("SANTÈ MARIA"),
                                 QStringLiteral("ÖZIL MESUT")};
        for (int i = 0; i < stored.size(); ++i) {
            // Codes are numbered in table order. "santo luca" gets 2 and "SANTO LUCA" gets 3, and
            // as they differ only in case the small one must stay first.
            const QString code = QStringLiteral("001000%1").arg(i + 1);
            w.addVolunteer(code, stored[i]);
            w.enroll(course, day, code, stored[i], QStringLiteral("ZANE SOCCORSO"));
        }
        w.setLastUsed(course, day, day);
        Session& s = w.open();
        Form1& f = s.form1();
        const QStringList sorted{QStringLiteral("ÖZIL MESUT"), QStringLiteral("SANTÈ MARIA"),
                                 QStringLiteral("santo luca"), QStringLiteral("SANTO LUCA"),
                                 QStringLiteral("ZANE ANNA")};
        QStringList roster;
        // Volunteers start at row 4. Nobody is marked here, so trimming the row leaves just the
        // name.
        for (int i = 4; i < ui(f).List1->count(); ++i)
            roster << ui(f).List1->item(i)->text().trimmed();
        QCOMPARE(roster, sorted);
        // The name and association boxes must be sorted by the same rule as the roster, so Ö comes
        // before S and Z in them too.
        QCOMPARE(ui(f).cmbnome->entries(), sorted);
        QCOMPARE(ui(f).cmbass->entries(),
                 (QStringList{QStringLiteral("ÖSTERREICH HILFE"), QStringLiteral("ZANE SOCCORSO")}));
        // This menu command puts the associations into the same list, from row 0 on, with no
        // headings above them.
        triggerMenu(f, "mnassv");
        QCOMPARE(ui(f).List1->item(0)->text().left(16), QStringLiteral("ÖSTERREICH HILFE"));
        QCOMPARE(ui(f).List1->item(1)->text().left(13), QStringLiteral("ZANE SOCCORSO"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Two rows that start with the same 35 characters must still lead to two different volunteers,
    // both in List2 and when one of them is clicked.
    void namesAlikeInTheirFirst35CharactersKeepTheirOwnCodes()
    {
        TestWorld w;
        fillDesk(w);
        // Enrolled after VERDI, but its row sorts before his: the codes must follow the rows.
        const QString primo = QStringLiteral("VERDI GIUSEPPE ANTONIO MARIA DE LUCA PRIMO");
        const QString primoCode = QStringLiteral("0010004");
        w.addVolunteer(primoCode, primo);
        w.enroll(kFirstAid, kFirstAidDays[0], primoCode, primo, kGreen);
        Session& s = w.open();
        Form1& f = s.form1();
        QCOMPARE(ui(f).List1->count(), 10);
        // The names look the same once cut, so the marks decide: the blanks of the new volunteer
        // come before the X that VERDI has on day 1.
        QCOMPARE(ui(f).List1->item(8)->text(), row(primo));
        QCOMPARE(ui(f).List1->item(9)->text().left(35), kLongName.left(35));
        QCOMPARE(ui(f).List2->item(8)->text(), primoCode);
        QCOMPARE(ui(f).List2->item(9)->text(), kVerdi);

        // A click on a roster row fills the boxes with its volunteer and registers the presence.
        // With the codes of the two rows exchanged the mark would go to VERDI, who already has it,
        // and the new volunteer would stay without.
        clickRow(ui(f).List1, 8);
        QCOMPARE(ui(f).cmbcod->text(), primoCode);
        QCOMPARE(ui(f).cmbnome->text(), primo);
        QCOMPARE(presences(w, primoCode), onDay(1, QStringLiteral("05/03/2020")));
        QCOMPARE(presences(w, kVerdi), onDay(1, QStringLiteral("05/03/2020"), onDay(10, QStringLiteral("30/04/2020"))));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Picking a course brings its start date and builds its roster, with the headings made from
    // its own two days. The day's date stays 05/03/2020, so GIALLI's mark on 10/04 is shown but
    // not counted as present.
    void pickingACourse()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(pick(ui(f).cmbcorso, kFire));
        QCOMPARE(ui(f).datain->text(), QStringLiteral("10/04/2020"));
        QCOMPARE(
            listRows(ui(f).List1),
            (QStringList{
                QStringLiteral("ANTINCENDIO del 10/04/2020"), QString(),
                QStringLiteral("PARTECIPANTI                       10/04  17/04") + QString(16, QLatin1Char(' ')),
                QString(), row(QStringLiteral("GIALLI PAOLA"), QStringLiteral("  X  ") + QString(63, QLatin1Char(' '))),
                row(QStringLiteral("ROSSI MARIO"))}));
        // The day's date is no day of this course.
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("2"));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("0"));
        QVERIFY(!s.pointer.busy());

        w.messages.expect(QStringLiteral("Corso non trovato"));
        // This name is not among the entries and cannot be picked, so the text is set and the
        // signal sent by hand.
        ui(f).cmbcorso->setText(QStringLiteral("NESSUNO"));
        emit ui(f).cmbcorso->clicked();
        QUENDRA_VERIFY_MESSAGES(w);
        // A course that is not found leaves the start date and the roster of the one before: 4
        // headings and 2 volunteers.
        QCOMPARE(ui(f).datain->text(), QStringLiteral("10/04/2020"));
        QCOMPARE(ui(f).List1->count(), 6);
        QVERIFY(!s.pointer.busy());
    }

    // A course without volunteers still gets its four heading rows, both counters say 0, and no
    // message opens.
    void aCourseWithNoEnrollment()
    {
        TestWorld w;
        fillDesk(w);
        w.addCourse(QStringLiteral("CORSO VUOTO"), {QStringLiteral("01/06/2020")});
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(pick(ui(f).cmbcorso, QStringLiteral("CORSO VUOTO")));
        QCOMPARE(ui(f).List1->count(), 4);
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("0"));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("0"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The roster is rebuilt when the focus leaves the day's box, so each step changes a box and
    // then moves the focus to the code box. The three steps share one session, and each starts
    // from the list the one before left.
    void leavingTheDayRebuildsTheRoster()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        ui(f).dataatt->setFocus();
        ui(f).dataatt->setText(QStringLiteral("26/03/2020"));
        ui(f).cmbcod->setFocus();
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("1")); // NERI's day 5
        QCOMPARE(ui(f).List1->count(), 9);

        // A start date typed by hand that is not the course cursor's: no volunteer rows.
        ui(f).datain->setText(QStringLiteral("01/01/2021"));
        // Setting the start date did not rebuild anything by itself; the focus has to pass through
        // the day's box for that.
        ui(f).dataatt->setFocus();
        ui(f).cmbcod->setFocus();
        QCOMPARE(ui(f).List1->count(), 4);
        QCOMPARE(ui(f).List1->item(0)->text(), QStringLiteral("PRIMO SOCCORSO del 01/01/2021"));
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("0"));

        // Without a day's date nothing changes.
        ui(f).datain->setText(QStringLiteral("05/03/2020"));
        ui(f).dataatt->setFocus();
        ui(f).dataatt->setText(QString());
        w.messages.expect(QStringLiteral("Inserire la data del giorno."));
        // Moving the focus is what opens the message, so it had to be announced before this line.
        ui(f).cmbcod->setFocus();
        QUENDRA_VERIFY_MESSAGES(w);
        // The start date is the right one again, yet the list still has the four headings from
        // 01/01/2021, because without a day's date it is not rebuilt.
        QCOMPARE(ui(f).List1->count(), 4);
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("0"));
    }

    // Prints what the list shows and checks each line's text, place and font. The document must be
    // a single page.
    void stampaPrintsTheRoster()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QTest::mouseClick(ui(f).cmdstampa, Qt::LeftButton);
        QCOMPARE(w.printer.documents().size(), 1);
        const PrintedDocument& doc = w.printer.documents().first();
        QCOMPARE(doc.orientation, 2);
        QCOMPARE(doc.pages, 1);
        // One printed line per row, the empty rows included (they leave a blank line).
        const QStringList rows = listRows(ui(f).List1);
        QList<int> lines;
        QStringList nonEmpty;
        for (int i = 0; i < rows.size(); ++i) {
            if (!rows[i].isEmpty()) {
                nonEmpty << rows[i];
                // The row's index in the list. Rows 1 and 3 are empty, so this becomes 0, 2, 4, 5
                // and so on, and the gaps are the blank lines expected on paper.
                lines << i;
            }
        }
        QCOMPARE(doc.texts(), nonEmpty);
        QCOMPARE(doc.items.size(), lines.size());
        const int lineHeight = 240; // 10 points
        for (int j = 0; j < doc.items.size(); ++j) {
            const PrintedItem& item = doc.items[j];
            // Measured from the first line, so the top margin does not matter. The headings with
            // the dates are in row 2 and must stand 2 * 240 = 480 below the title.
            QCOMPARE(item.y - doc.items[0].y, lines[j] * lineHeight);
            QCOMPARE(item.x, 0);
            QCOMPARE(item.fontName, QStringLiteral("courier new"));
            QCOMPARE(item.fontSize, 10.0);
        }
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Printing takes the rows from the list, not from the tables, so the list can be filled by
    // hand with more rows than a page holds.
    void stampaOfALongListContinuesOnNewPages()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        ui(f).List1->clear();
        for (int i = 0; i < 120; ++i)
            ui(f).List1->addItem(QStringLiteral("RIGA %1").arg(i));
        ui(f).cmdstampa->click();
        QCOMPARE(w.printer.documents().size(), 1);
        const PrintedDocument& doc = w.printer.documents().first();
        QVERIFY(doc.pages > 1);
        // No row may be lost or printed twice where a page ends, and the last one must still be
        // the last.
        QCOMPARE(doc.texts().size(), 120);
        QCOMPARE(doc.items.last().text, QStringLiteral("RIGA 119"));
    }

    // An empty list still makes a document, one without any text, and the busy pointer is put back
    // as after a normal print.
    void stampaOfAnEmptyList()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        ui(f).List1->clear();
        ui(f).cmdstampa->click();
        QCOMPARE(w.printer.documents().size(), 1);
        QVERIFY(w.printer.documents().first().items.isEmpty());
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A volunteer who can no longer reach the certificates' minimum (the days attended and
    // the course days from the day's date on) is shown in another colour, the row's text as
    // it was; the minimum is the one the certificates window shows, 1 until it is opened.
    void aVolunteerWhoCanNoLongerReachTheMinimum_data()
    {
        // ROSSI attended two days, NERI one and BIANCHI none. On 03/03/2021 two course days are
        // left, that day and 10/03, so they can still reach 4, 3 and 2. A minimum of 3 gives up
        // BIANCHI, and a minimum of 4 gives up NERI as well.
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("minimum"); // typed in the certificates window; empty: not opened
        QTest::addColumn<QStringList>("givenUp");
        QTest::newRow("first day, 1") << QStringLiteral("01/03/2021") << QString() << QStringList{};
        QTest::newRow("after the course, 1")
            << QStringLiteral("11/03/2021") << QString() << QStringList{QStringLiteral("BIANCHI ANNA")};
        QTest::newRow("third day, 3") << QStringLiteral("03/03/2021") << QStringLiteral("3")
                                      << QStringList{QStringLiteral("BIANCHI ANNA")};
        QTest::newRow("third day, 4") << QStringLiteral("03/03/2021") << QStringLiteral("4")
                                      << QStringList{QStringLiteral("BIANCHI ANNA"), QStringLiteral("NERI LUCA")};
        QTest::newRow("last day, 2") << QStringLiteral("10/03/2021") << QStringLiteral("2")
                                     << QStringList{QStringLiteral("BIANCHI ANNA")};
        // Nobody can fall short of 0, even with no day attended and none left.
        QTest::newRow("no day, 0") << QStringLiteral("11/03/2021") << QStringLiteral("0") << QStringList{};
        // The days still to come cannot be counted from a text that is no date, so nobody is given
        // up, whatever the minimum.
        QTest::newRow("a day's date that is no date") << QStringLiteral("oggi") << QStringLiteral("4") << QStringList{};
    }

    void aVolunteerWhoCanNoLongerReachTheMinimum()
    {
        QFETCH(QString, day);
        QFETCH(QString, minimum);
        QFETCH(QStringList, givenUp);
        const QString course = QStringLiteral("CORSO BASE");
        const QStringList days{QStringLiteral("01/03/2021"), QStringLiteral("02/03/2021"), QStringLiteral("03/03/2021"),
                               QStringLiteral("10/03/2021")};
        TestWorld w;
        w.addCourse(course, days);
        w.enroll(course, days[0], QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"),
                 QStringLiteral("CROCE VERDE"), {days[0], days[1]});
        w.enroll(course, days[0], QStringLiteral("0010002"), QStringLiteral("BIANCHI ANNA"),
                 QStringLiteral("CROCE VERDE"));
        w.enroll(course, days[0], QStringLiteral("0010003"), QStringLiteral("NERI LUCA"), QStringLiteral("CROCE VERDE"),
                 {days[0]});
        w.setLastUsed(course, days[0], day);
        Session& s = w.open();
        Form1& f = s.form1();
        // Kept from before the minimum is changed, to show that the change touches the colours and
        // not the rows' text.
        const QStringList texts = listRows(ui(f).List1);
        if (!minimum.isEmpty()) {
            triggerMenu(f, "mnattsvol");
            QVERIFY(waitForKeyboard(&s.form6(), 2000));
            auto* box = s.form6().findChild<QLineEdit*>(QStringLiteral("tbnumpres"));
            // The box already shows a minimum, so its text is selected for the typed one to
            // replace it instead of being added to it.
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, minimum);
            // The desk is made the active window again, as an operator would do, before its roster
            // is looked at.
            QVERIFY(TestWorld::activate(&f));
        }
        QCOMPARE(listRows(ui(f).List1), texts);
        QCOMPARE(ui(f).List1->count(), 7);
        for (int i = 4; i < ui(f).List1->count(); ++i) {
            const QListWidgetItem* item = ui(f).List1->item(i);
            const QString name = item->text().left(35).trimmed();
            if (givenUp.contains(name)) {
                QCOMPARE(item->foreground().color(), belowMinimumColour());
                QVERIFY2(item->toolTip().startsWith(QStringLiteral("Non può più raggiungere il minimo di ")),
                         qPrintable(name));
            } else {
                // The item's data is asked directly, because foreground() returns a default brush
                // when none is set. The row must have no colour of its own, rather than one that
                // looks normal.
                QVERIFY2(!item->data(Qt::ForegroundRole).isValid(), qPrintable(name));
            }
        }
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

QTEST_MAIN(RosterTest)
#include "test_roster.moc"
