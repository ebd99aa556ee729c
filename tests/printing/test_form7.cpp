// The course labels window: its controls, the list of the desk's course grouped by
// association, printing all or the selected rows ten to a sheet, and the labels of a
// whole course read back by a real decoder.
#include "desk/form1.h"
#include "platform/formcombo.h"
#include "platform/pagedprinter.h"
#include "printing/badgesheet.h"
#include "printing/form7.h"
#include "printing/test_badge_decoder.h"
#include "records/scan.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

const QString kCourse = QStringLiteral("PRIMO SOCCORSO");
const QString kStart = QStringLiteral("01/03/2021");

// A course with three enrolled volunteers of two associations, plus rows that must not
// show: another course, and the same course name with another start date.
void smallCourse(TestWorld& w)
{
    // The empty third date makes the header carry a gap in the middle, not just unused days at the
    // end.
    w.addCourse(kCourse, {kStart, QStringLiteral("08/03/2021"), QString(), QStringLiteral("22/03/2021")});
    w.addCourse(QStringLiteral("ANTINCENDIO"), {QStringLiteral("02/02/2021")});
    // Enrolled out of association and code order, so the order of the listed rows comes from the
    // sort and not from the table.
    w.enroll(kCourse, kStart, QStringLiteral("0020001"), QStringLiteral("VERDI ANNA"), QStringLiteral("CROCE VERDE"));
    w.enroll(kCourse, kStart, QStringLiteral("0010002"), QStringLiteral("ROSSI MARIO"), QStringLiteral("ANPAS"));
    w.enroll(QStringLiteral("ANTINCENDIO"), QStringLiteral("02/02/2021"), QStringLiteral("0010003"),
             QStringLiteral("NERI LUCA"), QStringLiteral("ANPAS"));
    // The comma inside the name makes the queue file quote this field.
    w.enroll(kCourse, kStart, QStringLiteral("0010001"), QStringLiteral("BIANCHI, CARLA"), QStringLiteral("ANPAS"));
    w.setLastUsed(kCourse, kStart, kStart);
}

// The main window's menu entry, as the operator opens the window.
bool openForm7(Session& s)
{
    return openFromMenu(s, "mnstetic", &s.form7());
}

// Picks the codes out of a printed sheet: a label's code is the text that directly follows a drawn
// line, its last bar, while its other texts follow other texts. The loop starts at 1 because it
// looks back one item. The codes come out in printing order.
QStringList printedCodes(const PrintedDocument& d)
{
    QStringList out;
    for (qsizetype i = 1; i < d.items.size(); ++i)
        if (d.items[i].kind == PrintedItem::Kind::Text && d.items[i - 1].kind == PrintedItem::Kind::Line)
            out << d.items[i].text;
    return out;
}

// 12 + 23 characters put the first date at index 35; with an empty argument this is just the fixed
// part of the header.
QString headerFor(const QString& days)
{
    return QStringLiteral("PARTECIPANTI") + QString(23, QLatin1Char(' ')) + days;
}

} // namespace

class Form7Test : public QObject {
    Q_OBJECT

private slots:
    void controlsWithTheirNamesCaptionsAndTips()
    {
        TestWorld w;
        Session& s = w.open();
        Form7& f = s.form7();
        QCOMPARE(f.windowTitle(), QStringLiteral("Stampa etichette"));
        QCOMPARE(f.objectName(), QStringLiteral("Form7"));
        // Looked up by object name rather than through the members, and the name is passed on as
        // the failure message so that a missing control is identified.
        for (const char* name :
             {"List1", "Label1", "sinistro", "Label2", "superiore", "cmdstampasel", "cmdstampa", "cmdesci"})
            QVERIFY2(f.findChild<QWidget*>(QString::fromLatin1(name)), name);
        QCOMPARE(f.List1->toolTip(), QStringLiteral("Cliccare per selezionare le etichette da stampare."));
        QCOMPARE(f.List1->selectionMode(), QAbstractItemView::MultiSelection);
        QCOMPARE(f.List1->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(f.List1->font().pointSizeF(), 8.25);
        // QFont gives back the family that was asked for, QFontInfo the font really in use. Where
        // Courier New is replaced by another font, that one must still be fixed pitch or the
        // columns of the list no longer line up.
        QVERIFY(QFontInfo(f.List1->font()).fixedPitch());
        QCOMPARE(f.Label1->text(), QStringLiteral("Sinistro"));
        // QLabel::buddy() returns a QWidget*, and QCOMPARE wants the same type on both sides.
        QCOMPARE(f.Label1->buddy(), static_cast<QWidget*>(f.sinistro));
        QCOMPARE(f.Label2->text(), QStringLiteral("Superiore"));
        QCOMPARE(f.Label2->buddy(), static_cast<QWidget*>(f.superiore));
        QVERIFY(f.sinistro->text().isEmpty());
        QVERIFY(f.superiore->text().isEmpty());
        QCOMPARE(f.cmdstampasel->text(), QStringLiteral("Stampa selezionati"));
        QCOMPARE(f.cmdstampasel->toolTip(), QStringLiteral("Premere per stampare le etichette selezionate."));
        QCOMPARE(f.cmdstampa->text(), QStringLiteral("Stampa tutti"));
        QCOMPARE(f.cmdstampa->toolTip(),
                 QStringLiteral("Premere per stampare tutte le etichette contenute nella lista."));
        QCOMPARE(f.cmdesci->text(), QStringLiteral("Esci"));
        QCOMPARE(f.cmdesci->toolTip(), QStringLiteral("Premere per uscire dalla stampa etichette."));

        // The list on top across the window; under it the fields on the left, captions
        // above them, and the buttons on the right in their order.
        QVERIFY(openForm7(s));
        // Maps each control into the window's own coordinates, so that controls with different
        // parents can be compared. It is used after the window has been opened, when the layout
        // has given the controls their places.
        auto geo = [&](QWidget* c) { return QRect(c->mapTo(&f, QPoint(0, 0)), c->size()); };
        // QRect::bottom() is top + height - 1, so a strict comparison means the two share no pixel
        // row; right() works the same way across.
        QVERIFY(geo(f.List1).bottom() < geo(f.sinistro).top());
        QVERIFY(geo(f.List1).width() > f.width() * 8 / 10);
        QVERIFY(geo(f.Label1).bottom() <= geo(f.sinistro).top());
        QVERIFY(geo(f.Label2).bottom() <= geo(f.superiore).top());
        QVERIFY(geo(f.sinistro).right() < geo(f.superiore).left());
        QVERIFY(geo(f.superiore).right() < geo(f.cmdstampasel).left());
        QVERIFY(geo(f.cmdstampasel).right() < geo(f.cmdstampa).left());
        QVERIFY(geo(f.cmdstampa).right() < geo(f.cmdesci).left());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void listOfTheDeskCourseGroupedByAssociation()
    {
        TestWorld w;
        smallCourse(w);
        // An enrollment with no association comes first and opens no group.
        w.enroll(kCourse, kStart, QStringLiteral("0000001"), QStringLiteral("SENZA GRUPPO"), QString());
        Session& s = w.open();
        // Leaves a row of four fields in the label queue, so that the empty file checked below
        // shows it was cleared on opening and not merely empty from the start.
        QVERIFY(appendToSpool(s.state.fileetichette,
                              {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
        QVERIFY(openForm7(s));
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray()); // emptied on coming here
        // The queue is emptied, not deleted.
        QVERIFY(QFile::exists(s.state.fileetichette));
        // Four heading rows (title, blank, dates, blank) come first, then the volunteers in
        // association and name order with an "Ass:" row where a new association begins. The empty
        // association sorts ahead of the others, so its volunteer stands at row 4 without such a
        // row. The ANTINCENDIO enrollment does not appear.
        QCOMPARE(listRows(s.form7().List1),
                 (QStringList{QStringLiteral("PRIMO SOCCORSO del 01/03/2021"), QString(),
                              headerFor(QStringLiteral("01/03  08/03         22/03") + QString(12, QLatin1Char(' '))),
                              QString(), QStringLiteral("0000001  SENZA GRUPPO"), QStringLiteral("Ass: ANPAS"),
                              QStringLiteral("0010001  BIANCHI, CARLA"), QStringLiteral("0010002  ROSSI MARIO"),
                              QStringLiteral("Ass: CROCE VERDE"), QStringLiteral("0020001  VERDI ANNA")}));
        QCOMPARE(s.Data4().recordSource().text(),
                 QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESASS, PRESNOME"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void listWithoutVolunteers_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("start");
        // Whether a click on a row asks for the course: it does when the course field is empty,
        // not when the field holds a name that matches nothing.
        QTest::addColumn<bool>("clickMessage");
        // No course chosen at the desk: the title is " del " and the start date.
        QTest::newRow("no course") << QString() << kStart << true;
        // The start date typed by hand differs from the course row's: nobody is listed.
        QTest::newRow("other start date") << kCourse << QStringLiteral("02/03/2021") << false;
        QTest::newRow("course not in the table") << QStringLiteral("CORSO CHE NON C'E") << kStart << false;
    }

    void listWithoutVolunteers()
    {
        QFETCH(QString, course);
        QFETCH(QString, start);
        QFETCH(bool, clickMessage);
        TestWorld w;
        smallCourse(w);
        // Replaces the last-used values set by smallCourse(), this time with no day.
        w.setLastUsed(kCourse, kStart, QString());
        Session& s = w.open();
        // The fields are changed after open() and before the window is shown, so the list has to
        // follow what the desk shows now, not the last-used course it started with.
        ui(s).cmbcorso->setText(course);
        ui(s).datain->setText(start);
        QVERIFY(openForm7(s));
        QListWidget* list = s.form7().List1;
        // Just the four heading rows, without an association or a volunteer.
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(0)->text(), course + QStringLiteral(" del ") + start);
        // Compares the fixed 35 characters alone, because the dates after them depend on whether a
        // course row was found.
        QVERIFY(list->item(2)->text().startsWith(headerFor(QString())));
        if (clickMessage)
            w.messages.expect(QStringLiteral("Impostare il corso"));
        clickRow(list, 0);
        QVERIFY(list->item(0)->isSelected()); // the click still toggles the row
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Follows a full print: the list rows are looked up among the enrollments, written to the
    // queue file and drawn from there. The two "Ass:" rows give neither a label nor a message, so
    // three labels come out of the five rows under the heading.
    void printAllQueuesEveryVolunteerAndPrintsTenASheet()
    {
        TestWorld w;
        smallCourse(w);
        Session& s = w.open();
        QVERIFY(openForm7(s));
        QTest::mouseClick(s.form7().cmdstampa, Qt::LeftButton);
        // One line per label: course, association, name, code, ending in CR LF. Only the field
        // with a comma is quoted; unquoted, BIANCHI, CARLA would be read back as two fields and
        // push the code out of its place.
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray("PRIMO SOCCORSO,ANPAS,\"BIANCHI, CARLA\",0010001\r\n"
                                                              "PRIMO SOCCORSO,ANPAS,ROSSI MARIO,0010002\r\n"
                                                              "PRIMO SOCCORSO,CROCE VERDE,VERDI ANNA,0020001\r\n"));
        // Three labels fit on one sheet of ten, and a sheet is one document.
        QCOMPARE(w.printer.documents().size(), 1);
        const PrintedDocument& d = w.printer.documents().at(0);
        QCOMPARE(printedCodes(d),
                 (QStringList{QStringLiteral("0010001"), QStringLiteral("0010002"), QStringLiteral("0020001")}));
        // The texts of a label are padded to 37 characters; the course is the first, the
        // association the third and the name the fourth.
        QCOMPARE(d.texts().at(0), kCourse.leftJustified(37));
        QCOMPARE(d.texts().at(2), QStringLiteral("ANPAS").leftJustified(37));
        QCOMPARE(d.texts().at(3), QStringLiteral("BIANCHI, CARLA").leftJustified(37)); // the comma kept its place
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void printAllTellsOfAnEnrollmentGoneSinceTheList()
    {
        TestWorld w;
        smallCourse(w);
        Session& s = w.open();
        QVERIFY(openForm7(s));
        // Cancelled elsewhere after the list was built.
        Cursor& d4 = s.Data4();
        // The session's own cursor is used: reread the table, move to the row with this code, then
        // delete the row the cursor stands on. The code occurs once in smallCourse(), so it is
        // enough to find ROSSI MARIO.
        d4.refresh();
        QVERIFY(scanFor(d4, fields::PRESCOD, QStringLiteral("0010002")));
        QCOMPARE(d4.deleteRow(), StoreStatus::Ok);
        // The list still shows the deleted volunteer. Printing reports that row once and goes on
        // with the others, so the label after it is not lost.
        QUENDRA_CLICK_TOLD(w, s.form7().cmdstampa, QStringLiteral("Partecipante non trovato"));
        QCOMPARE(printedCodes(w.printer.documents().at(0)),
                 (QStringList{QStringLiteral("0010001"), QStringLiteral("0020001")}));
        QVERIFY(!s.pointer.busy());
    }

    // With the enrollment table emptied since the list was built, the association rows
    // are looked up like the others.
    void printAllWithEveryEnrollmentGone()
    {
        TestWorld w;
        smallCourse(w);
        Session& s = w.open();
        QVERIFY(openForm7(s));
        QCOMPARE(s.form7().List1->count(), 9);
        Cursor& d4 = s.Data4();
        d4.refresh();
        // deleteRow() acts on the current row, so the cursor is refreshed after each deletion to
        // have one again. With no row left bof() is true and the loop ends.
        while (!d4.bof()) {
            QCOMPARE(d4.deleteRow(), StoreStatus::Ok);
            d4.refresh();
        }
        // Rows 4 to 8 are two association rows and three volunteers, so the message comes five
        // times. While the enrollments existed, the association rows passed without one.
        for (int i = 4; i < 9; ++i)
            w.messages.expect(QStringLiteral("Partecipante non trovato"));
        QTest::mouseClick(s.form7().cmdstampa, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray());
        // A document is still produced although no label was queued; it just has no items.
        QCOMPARE(w.printer.documents().size(), 1);
        QVERIFY(w.printer.documents().at(0).items.isEmpty());
        QVERIFY(!s.pointer.busy());
    }

    void printSelected_data()
    {
        // Row numbers of the smallCourse() list: 0 to 3 heading, 4 "Ass: ANPAS", 5 code 0010001, 6
        // code 0010002, 7 "Ass: CROCE VERDE", 8 code 0020001.
        QTest::addColumn<QList<int>>("clicked");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("codes");
        // An empty selection is no error: the count is told as 0 and an empty document is printed.
        QTest::newRow("nothing selected")
            << QList<int>{} << QStringList{QStringLiteral("Etichette stampate:  0")} << QStringList{};
        // Clicked as 8 then 6 but printed as 6 then 8: the labels follow the list, not the order
        // of the clicks.
        QTest::newRow("two volunteers") << QList<int>{8, 6} << QStringList{QStringLiteral("Etichette stampate:  2")}
                                        << QStringList{QStringLiteral("0010002"), QStringLiteral("0020001")};
        // Rows 4 and 7 are associations, so three selected rows give one label and the count says
        // 1.
        QTest::newRow("association rows skipped silently")
            << QList<int>{4, 7, 5} << QStringList{QStringLiteral("Etichette stampate:  1")}
            << QStringList{QStringLiteral("0010001")};
        // Row 0 is looked up like a volunteer and reported as missing; the run then goes on to row
        // 8, and the count covers only what was printed.
        QTest::newRow("a title row is not found")
            << QList<int>{0, 8}
            << QStringList{QStringLiteral("Partecipante non trovato"), QStringLiteral("Etichette stampate:  1")}
            << QStringList{QStringLiteral("0020001")};
        // In a multi-selection list a second click takes the selection back, so row 5 drops out
        // and row 6 is left.
        QTest::newRow("clicked twice is not selected")
            << QList<int>{5, 5, 6} << QStringList{QStringLiteral("Etichette stampate:  1")}
            << QStringList{QStringLiteral("0010002")};
    }

    void printSelected()
    {
        QFETCH(QList<int>, clicked);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, codes);
        TestWorld w;
        smallCourse(w);
        Session& s = w.open();
        QVERIFY(openForm7(s));
        QListWidget* list = s.form7().List1;
        QCOMPARE(list->count(), 9);
        for (int row : clicked)
            clickRow(list, row);
        // Announced before the button is pressed, because the messages come up while the click is
        // being handled.
        for (const QString& m : messages)
            w.messages.expect(m);
        QTest::mouseClick(s.form7().cmdstampasel, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.printer.documents().size(), 1);
        QCOMPARE(printedCodes(w.printer.documents().at(0)), codes);
        // The queue holds just the volunteers that were found, so its size matches the printed
        // codes and not the selected rows.
        QCOMPARE(readSpool(s.state.fileetichette).size(), codes.size());
        QVERIFY(!s.pointer.busy());
    }

    void printSelectedWithoutACourseEndsAtOnce()
    {
        TestWorld w;
        smallCourse(w);
        // Clears the course set by smallCourse(), so the desk opens without one.
        w.setLastUsed(QString(), QString(), QString());
        Session& s = w.open();
        QVERIFY(openForm7(s));
        // The row click already asks for the course, and the print button asks again, so the
        // message is expected twice in this test.
        w.messages.expect(QStringLiteral("Impostare il corso"));
        clickRow(s.form7().List1, 2);
        QUENDRA_CLICK_TOLD(w, s.form7().cmdstampasel, QStringLiteral("Impostare il corso"));
        QVERIFY(w.printer.documents().isEmpty());
        QVERIFY(!s.pointer.busy());
    }

    void printWithABadOriginPrintsNothing_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("all") << true;
        QTest::newRow("selected") << false;
    }

    // A word in the origin field stops either button before a sheet is started. The message names
    // the field and comes once, and the pointer has to be released on this early way out too.
    void printWithABadOriginPrintsNothing()
    {
        QFETCH(bool, all);
        TestWorld w;
        smallCourse(w);
        Session& s = w.open();
        QVERIFY(openForm7(s));
        QTest::keyClicks(s.form7().superiore, QStringLiteral("mezzo"));
        // Gives "Stampa selezionati" a real label to print, so that the empty printer is due to
        // the bad origin and not to an empty selection.
        clickRow(s.form7().List1, 6);
        w.messages.expect(QStringLiteral("Il valore di \"Superiore\" nella stampa etichette non è un numero."));
        QTest::mouseClick(all ? s.form7().cmdstampa : s.form7().cmdstampasel, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(w.printer.documents().isEmpty());
        QVERIFY(!s.pointer.busy());
    }

    void exitHidesAndComingBackRebuilds()
    {
        TestWorld w;
        smallCourse(w);
        Session& s = w.open();
        QVERIFY(openForm7(s));
        // The reference stays good through the whole test because leaving hides the window and
        // keeps the object; that is also why the typed origin is still there on coming back.
        Form7& f = s.form7();
        QTest::keyClicks(f.sinistro, QStringLiteral("120"));
        QTest::keyClicks(f.superiore, QStringLiteral("80"));
        clickRow(f.List1, 6);
        QTest::mouseClick(f.cmdesci, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        // The main window has to be active again so that the second opening is a real return to
        // the labels window.
        QVERIFY(TestWorld::activate(&s.form1()));
        QVERIFY(appendToSpool(s.state.fileetichette,
                              {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
        // Added while the window is hidden. In name order it follows VERDI ANNA in CROCE VERDE, so
        // the rebuilt list grows from 9 to 10 rows and ends with it.
        w.enroll(kCourse, kStart, QStringLiteral("0020002"), QStringLiteral("ZETA"), QStringLiteral("CROCE VERDE"));
        QVERIFY(openForm7(s));
        QCOMPARE(f.sinistro->text(), QStringLiteral("120"));
        QCOMPARE(f.superiore->text(), QStringLiteral("80"));
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray());
        QCOMPARE(f.List1->count(), 10);
        QCOMPARE(f.List1->item(9)->text(), QStringLiteral("0020002  ZETA"));
        // Row 6 was selected before leaving; rebuilding the list drops the selection.
        QVERIFY(f.List1->selectedItems().isEmpty());
        QTest::mouseClick(f.cmdstampa, Qt::LeftButton);
        // The origin typed before leaving places the sheet: slot 1 bars at 120 + 1250, 80 + 1500.
        const PrintedItem bar = w.printer.documents().at(0).lines().first();
        QCOMPARE(QPoint(bar.x, bar.y), QPoint(1370, 1580));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void twentyThreeVolunteersPrintTenTenAndThree()
    {
        TestWorld w;
        w.addCourse(kCourse, {kStart});
        for (int i = 1; i <= 23; ++i)
            w.enroll(kCourse, kStart,
                     QStringLiteral("%1%2").arg(i % 3 + 1, 3, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("VOLONTARIO %1").arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("ASSOCIAZIONE %1").arg(i % 3 + 1));
        w.setLastUsed(kCourse, kStart, kStart);
        Session& s = w.open();
        QVERIFY(openForm7(s));
        // Four heading rows, three associations and 23 volunteers, 30 rows in all.
        QCOMPARE(s.form7().List1->count(), 4 + 3 + 23);
        QTest::mouseClick(s.form7().cmdstampa, Qt::LeftButton);
        const QList<PrintedDocument>& docs = w.printer.documents();
        QCOMPARE(docs.size(), 3);
        QCOMPARE(printedCodes(docs[0]).size(), 10);
        QCOMPARE(printedCodes(docs[1]).size(), 10);
        QCOMPARE(printedCodes(docs[2]).size(), 3);
        // The tenth label stands in slot 10, the eleventh in slot 1 of the next sheet.
        QCOMPARE(docs[0].items.last().x, 5770 + 1600);
        QCOMPARE(docs[0].items.last().y, 12770 + 2200);
        QCOMPARE(docs[1].items.first().x, 650);
        // The queue is not emptied between sheets: after printing it still holds the rows of all
        // three.
        QCOMPARE(readSpool(s.state.fileetichette).size(), 23);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void decoderReadsEveryCodeOfTheCourseSheets()
    {
        // Without the barcode reader the test is skipped; once the reader is there, a missing
        // pdftoppm counts as a failure.
        if (!haveZbar())
            QSKIP("zbarimg is not installed");
        QVERIFY2(havePdftoppm(), "pdftoppm is missing");
        TestWorld w;
        w.addCourse(kCourse, {kStart});
        QStringList codes;
        for (int i = 1; i <= 23; ++i) {
            // Multiplying by 37 spreads the digits of the codes and still fits four places: i = 1
            // gives 0020037, i = 23 gives 0040851.
            const QString code =
                QStringLiteral("%1%2").arg(i % 4 + 1, 3, 10, QLatin1Char('0')).arg(i * 37, 4, 10, QLatin1Char('0'));
            codes << code;
            w.enroll(kCourse, kStart, code, QStringLiteral("VOLONTARIO %1").arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("ASSOCIAZIONE %1").arg(i % 4 + 1));
        }
        w.setLastUsed(kCourse, kStart, kStart);
        // Writes each document to its own file, numbered by the function given here, so that each
        // sheet can be decoded separately.
        PdfPrinter pdf([&](int n) { return w.path(QStringLiteral("corso%1.pdf").arg(n)); });
        w.usePrinter = &pdf;
        Session& s = w.open();
        QVERIFY(openForm7(s));
        // An origin other than zero, so that the codes are also proved readable on a shifted
        // sheet.
        QTest::keyClicks(s.form7().sinistro, QStringLiteral("100"));
        QTest::keyClicks(s.form7().superiore, QStringLiteral("150"));
        QTest::mouseClick(s.form7().cmdstampa, Qt::LeftButton);
        QCOMPARE(pdf.files().size(), 3);

        QStringList all;
        // The element type matches QStringList::size(), as QCOMPARE needs.
        const QList<qsizetype> perSheet{10, 10, 3};
        for (int doc = 0; doc < 3; ++doc) {
            const QImage page = renderPdfPage(pdf.files().at(doc), 1, 300, w.folder());
            QVERIFY(!page.isNull());
            const QStringList got = decodeCode39(page, w.folder(), QStringLiteral("sheet%1").arg(doc + 1));
            // Counted per sheet as well, so a failure shows which sheet lost or gained a code.
            QCOMPARE(got.size(), perSheet[doc]);
            all << got;
        }
        // The decoder need not report the codes in list order, so both sides are sorted.
        // Duplicates stay in, and a code read twice would still show.
        all.sort();
        codes.sort();
        QCOMPARE(all, codes);
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

QTEST_MAIN(Form7Test)
#include "test_form7.moc"
