// The badge sheet: the Code 39 symbol module by module, the label layout in its slot,
// the sheet loop and its documents, the origin fields, and a real decoder reading the
// printed codes back.
#include "printing/badgesheet.h"
#include "printing/code39.h"
#include "printing/form7.h"
#include "printing/test_badge_decoder.h"
#include "platform/pagedprinter.h"
#include "records/scan.h"
#include "support/testworld.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

// The standard Code 39 widths of the nine elements (bar first), N narrow, W wide.
const char* standardWidths(int index)
{
    // Rows 0 to 9 are the digits and row 10 is the start/stop character; each row has three wide
    // elements out of nine. The index is not checked, so callers must stay within 0 to 10.
    static const char* table[11] = {"NNNWWNWNN", "WNNWNNNNW", "NNWWNNNNW", "WNWWNNNNN", "NNNWWNNNW", "WNNWWNNNN",
                                    "NNWWWNNNN", "NNNWNNWNW", "WNNWNNWNN", "NNWWNNWNN", "NWNNWNWNN"};
    return table[index];
}

// 13 modules at 2:1 with the gap module, built from the widths.
QString modulesOf(int index)
{
    // Even elements are bars and odd ones spaces; a wide element gives two equal modules. Row 0,
    // NNNWWNWNN, becomes 1 0 1 00 11 0 11 0 1, which is 12 modules, and the closing gap makes 13:
    // 1010011011010.
    QString out;
    const char* w = standardWidths(index);
    for (int e = 0; e < 9; ++e)
        out += QString(w[e] == 'W' ? 2 : 1, e % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0'));
    return out + QLatin1Char('0');
}

// Builds the expected modules from the widths alone, without the production pattern table, so that
// an error in that table shows up as a difference. The start/stop character stands at both ends,
// so seven characters give 9 x 13 = 117 modules. A character that is not a digit counts as 0.
QString expectedSymbol(const QString& code)
{
    QString out = modulesOf(10);
    for (QChar c : code)
        out += modulesOf(c.isDigit() ? c.digitValue() : 0);
    return out + modulesOf(10);
}

// Back from the rectangles to the modules: module i spans [x + 20i + (i > 0), x + 20(i + 1)].
QString modulesFromRectangles(const QList<PrintedItem>& bars, int x, int y, int modules, QString* problem)
{
    // Every module starts as blank and a rectangle turns its own module dark, so the order of the
    // rectangles does not matter. Two rectangles on one module would still give a single 1; the
    // caller catches that by comparing the number of bars with the number of ones.
    QString bits(modules, QLatin1Char('0'));
    for (const PrintedItem& r : bars) {
        if (r.style != LineStyle::FilledBox || r.y != y || r.y2 != y + kBadgeBarHeight) {
            *problem = QStringLiteral("not a filled bar at (%1,%2)").arg(r.x).arg(r.y);
            return {};
        }
        // The module number comes from the right edge, which has no special case for the first
        // module. With x at 1250, a right edge of 1310 gives 60 / 20 - 1 = module 2, whose left
        // edge must then be 1250 + 40 + 1 = 1291. The division drops remainders, so a right edge
        // of 1315 also gives module 2 and is refused by the exact comparison below.
        const int i = (r.x2 - x) / kBadgeModuleWidth - 1;
        const int left = x + kBadgeModuleWidth * i + (i > 0 ? 1 : 0);
        if (i < 0 || i >= modules || r.x != left || r.x2 != x + kBadgeModuleWidth * (i + 1)) {
            *problem = QStringLiteral("bar from %1 to %2 is off the module grid").arg(r.x).arg(r.x2);
            return {};
        }
        bits[i] = QLatin1Char('1');
    }
    // On success problem is left untouched, so callers pass an empty string and test that it is
    // still empty.
    return bits;
}

// The four values fill the record by position and are all strings, so two swapped arguments would
// still compile. The order is course, association, name, code.
LabelRecord badge(const QString& course, const QString& assoc, const QString& name, const QString& code)
{
    return {course, assoc, name, code};
}

// Empties the spool and then appends records numbered from 1, so the code tells a label's place in
// the file: the ninth has code 0010009. A count of 0 leaves an emptied spool. It returns void
// because QVERIFY leaves a function with a plain return.
void spoolOf(Session& s, int count)
{
    QVERIFY(emptySpool(s.state.fileetichette));
    for (int i = 1; i <= count; ++i)
        QVERIFY(appendToSpool(s.state.fileetichette,
                              badge(fields::CORSO, QStringLiteral("ASS"), QStringLiteral("NOME %1").arg(i),
                                    QStringLiteral("001%1").arg(i, 4, 10, QLatin1Char('0')))));
}

// The readable codes of a document: the texts printed after each symbol.
QStringList readableCodes(const PrintedDocument& d)
{
    // A label is four texts, then its bars, then the code, so the code is the one text that
    // directly follows a line. The first text of the next label follows a code, which is a text,
    // and is not taken.
    QStringList out;
    for (qsizetype i = 1; i < d.items.size(); ++i)
        if (d.items[i].kind == PrintedItem::Kind::Text && d.items[i - 1].kind == PrintedItem::Kind::Line)
            out << d.items[i].text;
    return out;
}

// The item at from is itself looked at. The pointer refers into the document's own list, so it
// must not outlive the document; it is null when no line follows.
const PrintedItem* firstLineAfter(const PrintedDocument& d, int from)
{
    for (qsizetype i = from; i < d.items.size(); ++i)
        if (d.items[i].kind == PrintedItem::Kind::Line)
            return &d.items[i];
    return nullptr;
}

} // namespace

// A test with a matching _data function runs once for each row of it. The tests that print through
// a Session each build their own TestWorld, so spool, fields and printed documents do not carry
// over, and they end by verifying the messages.
class BadgeSheetTest : public QObject {
    Q_OBJECT

private slots:
    void patternTableIsStandardCode39()
    {
        for (int i = 0; i <= 10; ++i)
            QCOMPARE(QString::fromLatin1(kCode39Patterns[static_cast<size_t>(i)]), modulesOf(i));
        // Two patterns are also written out in full, so a mistake shared by the table and
        // modulesOf could not pass unseen.
        QCOMPARE(QString::fromLatin1(kCode39Patterns[0]), QStringLiteral("1010011011010"));
        QCOMPARE(QString::fromLatin1(kCode39Patterns[10]), QStringLiteral("1001011011010"));
    }

    void symbolRectanglesFollowThePatternTable_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("drawnAs");
        QTest::newRow("seven digits") << QStringLiteral("0010001") << QStringLiteral("0010001");
        QTest::newRow("every digit") << QStringLiteral("1234567") << QStringLiteral("1234567");
        QTest::newRow("more digits") << QStringLiteral("8901234") << QStringLiteral("8901234");
        // The letter, the hyphen and the blank are each drawn as a 0 and keep their places: 00A-0
        // 1 becomes 0000001, still seven characters.
        QTest::newRow("not a digit is 0") << QStringLiteral("00A-0 1") << QStringLiteral("0000001");
    }

    void symbolRectanglesFollowThePatternTable()
    {
        QFETCH(QString, code);
        QFETCH(QString, drawnAs);
        RecordingPrinter p;
        disegnacodice(p, 1250, 1500, kBadgeBarHeight, kBadgeModuleWidth, code);
        p.endDoc();
        const QList<PrintedItem> bars = p.documents().at(0).lines();
        QString problem;
        // 117 is nine characters of 13 modules: the seven of the code and the start/stop character
        // at both ends. The test rows must therefore keep to seven characters.
        const QString bits = modulesFromRectangles(bars, 1250, 1500, 117, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(bits, expectedSymbol(drawnAs));
        QCOMPARE(bits.size(), 117);
        // One rectangle for each dark module: a wide bar is two rectangles side by side, and none
        // is drawn twice.
        QCOMPARE(bars.size(), static_cast<qsizetype>(bits.count(QLatin1Char('1'))));
        // 117 modules of 20 twips: 2340 twips; the closing gap module is blank.
        QCOMPARE(bars.first().x, 1250);
        // Module 115 is the last dark one, so its right edge is 1250 + 116 x 20 = 3570, one module
        // short of the full width.
        QCOMPARE(bars.last().x2, 1250 + 2340 - kBadgeModuleWidth);
        QCOMPARE(1250 + 117 * kBadgeModuleWidth, 1250 + 2340);
    }

    // The printer's position after the symbol is part of what is checked: y is 200 + 900 = 1100
    // and x is 100 + 2320 = 2420. Text printed next without a position of its own would start from
    // there.
    void positionEndsOnTheBarsBottomEdge()
    {
        RecordingPrinter p;
        disegnacodice(p, 100, 200, 900, 20, QStringLiteral("0010001"));
        QCOMPARE(p.currentY(), 1100);
        QCOMPARE(p.currentX(), 100 + 20 * 116); // the right edge of the last bar module
    }

    void slotsFromTheOrigin_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // Slots run across and then down, two to a row: slot 8 has column 7 % 2 = 1 and row 7 / 2
        // = 3, so it starts at (5770, 9520). The rows are not evenly spaced, with steps of 3120,
        // 3080, 3120 and 3250, so the positions are listed and not computed from a pitch.
        const int xs[] = {500, 5770};
        const int ys[] = {200, 3320, 6400, 9520, 12770};
        for (int slot = 1; slot <= 10; ++slot)
            QTest::addRow("slot %d", slot) << slot << xs[(slot - 1) % 2] << ys[(slot - 1) / 2];
    }

    void slotsFromTheOrigin()
    {
        QFETCH(int, slot);
        QFETCH(int, x);
        QFETCH(int, y);
        TestWorld w;
        Session& s = w.open();
        // Printing exactly as many labels as the slot's number puts the last label in that slot.
        // With ten to a sheet they all stay in document 0.
        spoolOf(s, slot);
        QVERIFY(s.printBadgeSheets(10));
        const PrintedDocument& d = w.printer.documents().at(0);
        const int lh = w.printer.lineHeight();
        // The label of that slot is the last one printed.
        const int first = static_cast<int>(d.items.size()) - (4 + static_cast<int>(d.lines().size()) / slot + 1);
        // Digits and the start/stop character have seven dark modules each, so a label with a
        // seven-digit code has 9 x 7 = 63 rectangles and 4 + 63 + 1 = 68 items. For slot 10 the
        // document has 680 items and the last label starts at item 612. The division by slot
        // relies on all labels having equally many bars.
        const PrintedItem& line1 = d.items.at(first);
        QCOMPARE(QPoint(line1.x, line1.y), QPoint(x + 150, y + 300));
        // The second line is printed at x 0 and not at the slot's left edge. It holds nothing but
        // blanks, as textBlockOfALabel checks, so this does not show on paper; its effect is to
        // move the next line down.
        QCOMPARE(QPoint(d.items.at(first + 1).x, d.items.at(first + 1).y), QPoint(0, y + 300 + lh));
        QCOMPARE(QPoint(d.items.at(first + 2).x, d.items.at(first + 2).y), QPoint(x + 150, y + 300 + 2 * lh));
        QCOMPARE(QPoint(d.items.at(first + 3).x, d.items.at(first + 3).y), QPoint(x + 150, y + 300 + 3 * lh));
        const PrintedItem* bar = firstLineAfter(d, first);
        QVERIFY(bar);
        QCOMPARE(QPoint(bar->x, bar->y), QPoint(x + 750, y + 1300));
        const PrintedItem& code = d.items.last();
        QCOMPARE(code.text, QStringLiteral("001%1").arg(slot, 4, 10, QLatin1Char('0')));
        QCOMPARE(QPoint(code.x, code.y), QPoint(x + 1600, y + 2200));
        // The first and last slots are also checked against plain numbers, apart from the sums
        // above: the bars of slot 1 start at 500 + 750 = 1250 and 200 + 1300 = 1500.
        if (slot == 1) {
            QCOMPARE(QPoint(line1.x, line1.y), QPoint(650, 500));
            QCOMPARE(QPoint(bar->x, bar->y), QPoint(1250, 1500));
            QCOMPARE(QPoint(code.x, code.y), QPoint(2100, 2400));
        }
        if (slot == 10)
            QCOMPARE(QPoint(bar->x, bar->y), QPoint(6520, 14070));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void textBlockOfALabel()
    {
        TestWorld w;
        Session& s = w.open();
        // At 47 characters the name is longer than the 37 of a text line, so it is cut after
        // "GRAND". The shorter association name is padded with blanks to 37 instead.
        const QString longName = QStringLiteral("ROSSI MARIA ANTONIETTA DETTA LA GRANDE DI SOTTO");
        QVERIFY(rewriteSpool(s.state.fileetichette, badge(QStringLiteral(" "), QStringLiteral("CROCE VERDE"), longName,
                                                          QStringLiteral("001000123456"))));
        QVERIFY(s.printBadgeSheets(8));
        const PrintedDocument& d = w.printer.documents().at(0);
        const QStringList texts = d.texts();
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts.at(0), QString(37, QLatin1Char(' '))); // the volunteers window's blank course
        QCOMPARE(texts.at(1), QString(37, QLatin1Char(' ')));
        QCOMPARE(texts.at(2), QStringLiteral("CROCE VERDE").leftJustified(37));
        QCOMPARE(texts.at(3), longName.left(37));
        QCOMPARE(texts.at(4), QStringLiteral("001000123456")); // never cut
        QCOMPARE(d.items.last().x, 2100);
        QCOMPARE(d.items.last().y, 2400);
        // Every character of the code has its symbol character: 14 of 13 modules, the last
        // one a blank gap.
        QCOMPARE(d.lines().last().x2, 1250 + (14 * 13 - 1) * 20);
        // The cut is made on paper only: the spool keeps the whole name. A record is one line of
        // comma-separated values without quotes, ended by CR LF.
        QCOMPARE(fileBytes(s.state.fileetichette),
                 QByteArray(" ,CROCE VERDE,ROSSI MARIA ANTONIETTA DETTA LA GRANDE DI SOTTO,001000123456\r\n"));
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void sheetLoopDocuments_data()
    {
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("perSheet");
        // Each number in the list is the count of labels in one document. A full last sheet brings
        // no extra empty document: 8 labels at 8 to a sheet give {8}, while 9 give {8, 1}.
        QTest::addColumn<QList<int>>("documents");
        QTest::newRow("empty spool, one empty document") << 0 << 8 << QList<int>{0};
        QTest::newRow("one badge") << 1 << 8 << QList<int>{1};
        QTest::newRow("eight badges") << 8 << 8 << QList<int>{8};
        QTest::newRow("nine badges") << 9 << 8 << QList<int>{8, 1};
        QTest::newRow("seventeen badges") << 17 << 8 << QList<int>{8, 8, 1};
        QTest::newRow("ten course labels") << 10 << 10 << QList<int>{10};
        QTest::newRow("eleven course labels") << 11 << 10 << QList<int>{10, 1};
        QTest::newRow("twenty-three course labels") << 23 << 10 << QList<int>{10, 10, 3};
    }

    void sheetLoopDocuments()
    {
        QFETCH(int, labels);
        QFETCH(int, perSheet);
        QFETCH(QList<int>, documents);
        TestWorld w;
        Session& s = w.open();
        spoolOf(s, labels);
        const QByteArray before = fileBytes(s.state.fileetichette);
        // The pointer is made busy first, so the check after printing proves that printBadgeSheets
        // itself sets it back.
        s.pointer.hourglass();
        QVERIFY(s.printBadgeSheets(perSheet));
        QVERIFY(!s.pointer.busy());
        QCOMPARE(fileBytes(s.state.fileetichette), before); // the spool stays as it was
        const QList<PrintedDocument>& docs = w.printer.documents();
        QCOMPARE(docs.size(), documents.size());
        // The counter runs on across the documents and is not reset: with 9 labels the second
        // document must begin with 0010009. A label lost or repeated at a sheet break would shift
        // every later code.
        int n = 0;
        for (qsizetype i = 0; i < docs.size(); ++i) {
            const QStringList codes = readableCodes(docs[i]);
            QCOMPARE(codes.size(), documents[i]);
            for (const QString& c : codes)
                QCOMPARE(c, QStringLiteral("001%1").arg(++n, 4, 10, QLatin1Char('0'))); // file order
            if (!codes.isEmpty()) // every document starts at slot 1
                QCOMPARE(docs[i].items.first().x, 650);
        }
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A spool file that does not exist is treated like an empty one: printing succeeds, without a
    // message, and still gives one document.
    void missingSpoolPrintsAnEmptyDocument()
    {
        TestWorld w;
        Session& s = w.open();
        QVERIFY(!QFile::exists(s.state.fileetichette));
        QVERIFY(s.printBadgeSheets(8));
        QCOMPARE(w.printer.documents().size(), 1);
        QVERIFY(w.printer.documents().at(0).items.isEmpty());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void originFields_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        // The expected point is where the first bar starts: (1250, 1500) moved by the two fields.
        // Rows that expect a message leave it empty, because nothing is printed then.
        QTest::addColumn<QPoint>("bars"); // slot 1
        QTest::addColumn<QString>("message");
        const QString notLeft = QStringLiteral("Il valore di \"Sinistro\" nella stampa etichette non è un numero.");
        const QString notTop = QStringLiteral("Il valore di \"Superiore\" nella stampa etichette non è un numero.");
        const QString offLeft =
            QStringLiteral("Il valore di \"Sinistro\" nella stampa etichette porta le etichette fuori dal foglio.");
        const QString offTop =
            QStringLiteral("Il valore di \"Superiore\" nella stampa etichette porta le etichette fuori dal foglio.");
        QTest::newRow("both empty") << QString() << QString() << QPoint(1250, 1500) << QString();
        QTest::newRow("numbers") << QStringLiteral("100") << QStringLiteral("200") << QPoint(1350, 1700) << QString();
        QTest::newRow("blanks around, a sign")
            << QStringLiteral(" 100 ") << QStringLiteral("-50") << QPoint(1350, 1450) << QString();
        // A field with nothing but blanks counts as 0, like an empty one, and a leading plus sign
        // is accepted: 1500 + 7 = 1507.
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("+7") << QPoint(1250, 1507)
                                     << QString();
        // A fraction is rounded to a whole twip, a half to the even neighbour.
        QTest::newRow("half down to even")
            << QStringLiteral("100.5") << QStringLiteral("0.5") << QPoint(1350, 1500) << QString();
        QTest::newRow("half up to even") << QStringLiteral("101.5") << QStringLiteral("-2.5") << QPoint(1352, 1498)
                                         << QString();
        // A comma is read as the decimal sign just as a point is: 3,51 rounds to 4, giving 1504.
        QTest::newRow("decimal comma") << QStringLiteral("2") << QStringLiteral("3,51") << QPoint(1252, 1504)
                                       << QString();
        QTest::newRow("just past a half")
            << QStringLiteral("0.5001") << QStringLiteral(",4") << QPoint(1251, 1500) << QString();
        // Only an empty or blank field stands for 0; a decimal sign without digits is refused.
        QTest::newRow("a point alone") << QStringLiteral(".") << QString() << QPoint() << notLeft;
        QTest::newRow("left not a number") << QStringLiteral("abc") << QStringLiteral("0") << QPoint() << notLeft;
        QTest::newRow("top not a number") << QStringLiteral("10") << QStringLiteral("12a") << QPoint() << notTop;
        QTest::newRow("exponent") << QStringLiteral("1e3") << QString() << QPoint() << notLeft;
        QTest::newRow("two numbers") << QStringLiteral("10 20") << QString() << QPoint() << notLeft;
        QTest::newRow("left too large") << QStringLiteral("30000") << QString() << QPoint() << offLeft;
        QTest::newRow("top too large") << QString() << QStringLiteral("20000") << QPoint() << offTop;
        QTest::newRow("left far too small") << QStringLiteral("-40000") << QString() << QPoint() << offLeft;
        // These two rows fix the limit to the twip. With 23907, a seven-digit symbol in the right
        // column ends at 5770 + 23907 + 750 + 2340 = 32767, the largest signed 16-bit number; one
        // twip more would pass it.
        QTest::newRow("largest left that fits")
            << QStringLiteral("23907") << QString() << QPoint(25157, 1500) << QString();
        QTest::newRow("one more") << QStringLiteral("23908") << QString() << QPoint() << offLeft;
    }

    void originFields()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QPoint, bars);
        QFETCH(QString, message);
        TestWorld w;
        Session& s = w.open();
        // The course labels window need not have been shown: its fields are read hidden.
        s.form7().sinistro->setText(left);
        s.form7().superiore->setText(top);
        QVERIFY(!s.form7().isVisible());
        spoolOf(s, 2);
        // The message is announced before printing, since it comes up during printBadgeSheets. In
        // the rows without one, the final check of the messages shows that none appeared.
        if (!message.isEmpty())
            w.messages.expect(message);
        s.pointer.hourglass();
        // The result is false exactly in the rows with a message, and the pointer must be set back
        // on that path too.
        QCOMPARE(s.printBadgeSheets(10), message.isEmpty());
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
        if (!message.isEmpty()) {
            QVERIFY(w.printer.documents().isEmpty()); // nothing at all
            return;
        }
        const PrintedDocument& d = w.printer.documents().at(0);
        QCOMPARE(QPoint(d.lines().first().x, d.lines().first().y), bars);
        // The first text moves together with the bars: it stays 750 - 150 = 600 to their left and
        // 1300 - 300 = 1000 above them, whatever the fields hold.
        QCOMPARE(QPoint(d.items.first().x, d.items.first().y), bars - QPoint(600, 1000));
        QCOMPARE(s.form7().sinistro->text(), left); // kept as typed
    }

    // Here the values are typed into a visible window that is then closed with its own button.
    // They must outlast the hiding and apply to both sheets: 1250 + 300 = 1550 and 1500 + 400 =
    // 1900.
    void fieldsOfAShownThenHiddenWindowStillCount()
    {
        TestWorld w;
        Session& s = w.open();
        QVERIFY(TestWorld::activate(&s.form7()));
        QTest::keyClicks(s.form7().sinistro, QStringLiteral("300"));
        QTest::keyClicks(s.form7().superiore, QStringLiteral("400"));
        QTest::mouseClick(s.form7().cmdesci, Qt::LeftButton);
        QVERIFY(!s.form7().isVisible());
        spoolOf(s, 9);
        QVERIFY(s.printBadgeSheets(8));
        QCOMPARE(w.printer.documents().size(), 2);
        for (const PrintedDocument& d : w.printer.documents())
            QCOMPARE(QPoint(d.lines().first().x, d.lines().first().y), QPoint(1550, 1900));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void decoderReadsTheBadgesOfRealVolunteers()
    {
        // Without zbarimg the test is skipped, but once it is there a missing pdftoppm is a
        // failure, because the page could not be rendered for it.
        if (!haveZbar())
            QSKIP("zbarimg is not installed");
        QVERIFY2(havePdftoppm(), "pdftoppm is missing");
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"), QStringLiteral("0004"));
        w.addAssociation(QStringLiteral("017"), QStringLiteral("PUBBLICA ASSISTENZA"), QStringLiteral("0004"));
        // The codes are listed in ascending order because the decoded list is sorted before the
        // comparison. The first three digits are the association's code, which the loop below uses
        // to choose its name.
        const QStringList codes{QStringLiteral("0010001"), QStringLiteral("0010002"), QStringLiteral("0010003"),
                                QStringLiteral("0010004"), QStringLiteral("0170001"), QStringLiteral("0170002"),
                                QStringLiteral("0170003"), QStringLiteral("0179876")};
        for (int i = 0; i < codes.size(); ++i)
            w.addVolunteer(codes[i], QStringLiteral("VOLONTARIO NUMERO %1").arg(i + 1));
        PdfPrinter pdf([&](int n) { return w.path(QStringLiteral("badges%1.pdf").arg(n)); });
        w.usePrinter = &pdf;
        Session& s = w.open();

        // One badge a volunteer, as the volunteers window writes it, from the rows on disk.
        QVERIFY(emptySpool(s.state.fileetichette));
        Cursor& d3 = s.Data3();
        d3.refresh();
        for (const QString& code : codes) {
            // scanFor leaves the cursor on the volunteer's row and readVolunteer reads from there,
            // so the two calls must stay in this order.
            QVERIFY(scanFor(d3, fields::CODPART, code));
            const QString assoc = code.startsWith(QLatin1String("001")) ? QStringLiteral("CROCE VERDE")
                                                                        : QStringLiteral("PUBBLICA ASSISTENZA");
            const Volunteer v = readVolunteer(d3);
            QVERIFY(appendToSpool(s.state.fileetichette, badge(QStringLiteral(" "), assoc, v.name, v.code)));
        }
        QVERIFY(s.printBadgeSheets(8));
        QCOMPARE(pdf.files().size(), 1);

        // At 300 dpi a module of 20 twips is 20 x 300 / 1440, about 4.2 pixels wide. A much lower
        // resolution would leave the decoder too little to tell narrow bars from wide ones.
        const int dpi = 300;
        const QImage page = renderPdfPage(pdf.files().at(0), 1, dpi, w.folder());
        QVERIFY(!page.isNull());
        QStringList all = decodeCode39(page, w.folder(), QStringLiteral("sheet"));
        // zbar reports symbols in its own order, so they are sorted first. The comparison then
        // also shows that no symbol is missing, extra or read twice.
        all.sort();
        QCOMPARE(all, codes);

        // Slot by slot: what stands in slot 1 and slot 8 is their own volunteer's code.
        for (int slot : {1, 8}) {
            const QPoint o = slotOffset(slot);
            // The cut is smaller than the distance between slots, so it holds one label: slot 1
            // ends at 500 + 5000 = 5500, before the right column at 5770, and at 200 + 2900 =
            // 3100, before the next row at 3320. The margin is added because slot offsets count
            // from the printable area and the image shows the whole page.
            const QImage label = cropTwips(page, QRect(o, QSize(5000, 2900)), dpi, kPdfMarginTwips);
            QCOMPARE(decodeCode39(label, w.folder(), QStringLiteral("slot%1").arg(slot)),
                     QStringList{codes.at(slot - 1)});
        }
        // The readable code under the bars is printed too, in black.
        const QImage code =
            cropTwips(page, QRect(slotOffset(1) + QPoint(1600, 2200), QSize(1200, 300)), dpi, kPdfMarginTwips);
        // The decoder reads bars and not text, so the readable code is checked by counting dark
        // pixels. The area is about 250 by 62 pixels, and more than 200 of them must be darker
        // than grey level 100.
        int dark = 0;
        for (int y = 0; y < code.height(); ++y)
            for (int x = 0; x < code.width(); ++x)
                dark += qGray(code.pixel(x, y)) < 100 ? 1 : 0;
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(BadgeSheetTest)
#include "test_badgesheet.moc"
