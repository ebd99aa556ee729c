// The participation workbook: the cells of the .xlsx as a real reader sees them.
#include "desk/form1.h"
#include "platform/formcombo.h"
#include "records/cursor.h"
#include "statistics/statistica.h"
#include "statistics/workbook.h"
#include "support/libreoffice.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <clocale>
#include <cstdio>

using namespace quendra;
using namespace quendra::test;

namespace {

// Follows the participation statistic from enrollment rows to the finished .xlsx and checks what a
// separate reader finds in it. The first tests call the percentage, file name, width and writing
// functions directly. Later ones fill a TestWorld, open a session on the last used course and run
// statistica or its menu item; cells read back by a Python script as JSON are compared with cells
// worked out by hand. Rows and last used course are set before the session opens, and expected
// messages are registered before the action and verified after it.
const QString kCourse = QStringLiteral("PRIMO SOCCORSO");
const QStringList kDates{QStringLiteral("01/03/2024"), QStringLiteral("08/03/2024"), QStringLiteral("15/03/2024"),
                         QStringLiteral("22/03/2024")};
// Must match the query text letter for letter, since tests compare it with Data4's source. The
// order decides the blocks of the sheet: the start date comes before the association and is
// compared as text, so "01/03/2024" sorts ahead of "02/02/2024" and a change of start date can
// split an association.
const QString kStats = QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESASS, PRESNOME");

// Reads every cell of the active sheet: value and type, merged ranges, widths, selection.
const char* kReader = R"PY(
import json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        cells[c.coordinate] = {"type": c.data_type, "value": c.value}
b2 = ws["B2"].alignment
out = {
    "sheets": len(wb.worksheets),
    "title": ws.title,
    "cells": cells,
    "merged": sorted(str(r) for r in ws.merged_cells.ranges),
    "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
    "selection": ws.sheet_view.selection[0].activeCell if ws.sheet_view.selection else "A1",
    "b2": {"wrap": bool(b2.wrap_text), "shrink": bool(b2.shrink_to_fit), "rotation": b2.text_rotation or 0},
}
print(json.dumps(out))
)PY";

QString python()
{
    return QStringLiteral("/usr/bin/python3");
}

bool readerAvailable()
{
    if (!QFile::exists(python()))
        return false;
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    // waitForFinished comes first: it is false for a process that did not start or is still
    // running after 30 seconds, and exit status and code mean something only once the process has
    // ended.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Writes the script into the scratch folder, runs it on the workbook and parses what it prints. A
// failure on the way ends in an empty object, which no expected set of cells equals, so a failed
// reading shows up as a failed comparison.
QJsonObject readBack(const QString& xlsx, const QString& scratch)
{
    const QString script = QDir(scratch).filePath(QStringLiteral("read_xlsx.py"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(kReader);
    f.close();
    QProcess p;
    p.start(python(), {script, xlsx});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Builds an entry in the shape the script prints, with openpyxl's type letter "s" for strings.
// Percentages are expected in this form, as text already formatted, while counts are numbers of
// type "n".
QJsonObject text(const QString& v)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("s")}, {QStringLiteral("value"), v}};
}

QJsonObject num(int v)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("n")}, {QStringLiteral("value"), v}};
}

// The cells of the title and header rows for the four-date course.
QJsonObject headerCells(const QString& title = kCourse)
{
    // Row 1 stays empty. The title stands in B2 alone, though B2:K2 is merged: the other cells of
    // a merged range hold no value, and the script leaves out cells without one.
    QJsonObject cells{{QStringLiteral("B2"), text(title)},
                      {QStringLiteral("A3"), text(QStringLiteral("ASSOCIAZIONE"))},
                      {QStringLiteral("B3"), text(QStringLiteral("ISCRITTI"))}};
    // The date's position picks the column: k = 0 gives C3, k = 3 gives F3. Columns G to L, days 5
    // to 10, get no heading because the course has four dates.
    for (int k = 0; k < kDates.size(); ++k)
        cells.insert(QStringLiteral("%1%2").arg(QChar(u'C' + k)).arg(3), text(kDates[k]));
    return cells;
}

void put(QJsonObject& cells, const QString& address, const QJsonObject& entry)
{
    cells.insert(address, entry);
}

// Lists the cells that differ, taking the keys of both sides so that missing and surplus cells
// show up alike. The values are wrapped in an array because a JSON document holds an array or an
// object; a missing cell prints as [null].
QString describeDifference(const QJsonObject& got, const QJsonObject& want)
{
    QStringList lines;
    QStringList keys = got.keys() + want.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString& k : keys)
        if (got.value(k) != want.value(k))
            lines << QStringLiteral("%1: got %2, want %3")
                         .arg(k,
                              QString::fromUtf8(QJsonDocument(QJsonArray{got.value(k)}).toJson(QJsonDocument::Compact)),
                              QString::fromUtf8(
                                  QJsonDocument(QJsonArray{want.value(k)}).toJson(QJsonDocument::Compact)));
    return lines.join(QLatin1Char('\n'));
}

QStringList workbooks(const TestWorld& w)
{
    return QDir(w.folder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
}

// Three associations; presences chosen for 100 %, 2/3, an empty day 2, 1/8 and day 10.
void threeAssociations(TestWorld& w)
{
    // Both courses go in before the enrollments that name them. The second shares the tables
    // without belonging to the statistic, so a missing course filter would change the counts.
    w.addCourse(kCourse, kDates);
    w.addCourse(QStringLiteral("ALTRO CORSO"), {QStringLiteral("02/02/2024")});
    const QString d1 = kDates[0], d2 = kDates[1], d3 = kDates[2], d4 = kDates[3];
    const QString start = kDates[0];
    // The position in the list is the day: the empty third entry is an absence on day 3, and days
    // left off the end are absences too. The three rows of CROCE ROSSA give 3, 2, 0 and 1
    // presences on days 1 to 4.
    w.enroll(kCourse, start, QStringLiteral("0020001"), QStringLiteral("ROSSI ANNA"), QStringLiteral("CROCE ROSSA"),
             {d1, d2, QString(), d4});
    w.enroll(kCourse, start, QStringLiteral("0020002"), QStringLiteral("BIANCHI LUCA"), QStringLiteral("CROCE ROSSA"),
             {d1, d2});
    w.enroll(kCourse, start, QStringLiteral("0020003"), QStringLiteral("VERDI ELSA"), QStringLiteral("CROCE ROSSA"),
             {d1});
    // Entered after CROCE ROSSA but expected first in the sheet, which shows that the query's
    // order counts and not the order of entry. Day 1 has one presence of two, day 3 two of two.
    w.enroll(kCourse, start, QStringLiteral("0010001"), QStringLiteral("NERI PAOLO"), QStringLiteral("ALPINI"),
             {d1, QString(), d3});
    w.enroll(kCourse, start, QStringLiteral("0010002"), QStringLiteral("GIALLI RITA"), QStringLiteral("ALPINI"),
             {QString(), QString(), d3});
    // One presence among eight people gives 1/8, so 12,5 % with one decimal. The tenth entry of
    // the list is day 10, which lands in column L.
    for (int i = 1; i <= 8; ++i) {
        QStringList days;
        if (i == 1)
            days = {d1,        QString(),
                    QString(), QString(),
                    QString(), QString(),
                    QString(), QString(),
                    QString(), QStringLiteral("29/03/2024")}; // a day the course has no date for
        w.enroll(kCourse, start, QStringLiteral("003000%1").arg(i), QStringLiteral("VOLONTARIO %1").arg(i),
                 QStringLiteral("VOLONTARI SOCCORSO"), days);
    }
    // Rows of another course take no part.
    w.enroll(QStringLiteral("ALTRO CORSO"), QStringLiteral("02/02/2024"), QStringLiteral("0010001"),
             QStringLiteral("NERI PAOLO"), QStringLiteral("ALPINI"), {QStringLiteral("02/02/2024")});
    w.setLastUsed(kCourse, start, QString());
}

// Expected cells for threeAssociations. An association takes two rows, counts above percentages,
// in the order of the query; the totals follow in rows 10 and 11. The separator is a parameter
// because the menu takes it from the system's locale; the texts below are written with a comma and
// changed by pct.
QJsonObject threeAssociationsCells(const QString& sep)
{
    auto pct = [&](const QString& v) { return text(QString(v).replace(QLatin1Char(','), sep)); };
    QJsonObject c = headerCells();
    put(c, QStringLiteral("A4"), text(QStringLiteral("ALPINI")));
    put(c, QStringLiteral("B4"), num(2));
    // Column C is day 1. There is no D4 because nobody from ALPINI came on day 2: a zero is shown
    // as an empty cell, with no percentage below it.
    put(c, QStringLiteral("C4"), num(1));
    put(c, QStringLiteral("E4"), num(2));
    put(c, QStringLiteral("C5"), pct(QStringLiteral("50,")));
    put(c, QStringLiteral("E5"), pct(QStringLiteral("100,")));
    put(c, QStringLiteral("A6"), text(QStringLiteral("CROCE ROSSA")));
    put(c, QStringLiteral("B6"), num(3));
    put(c, QStringLiteral("C6"), num(3));
    put(c, QStringLiteral("D6"), num(2));
    put(c, QStringLiteral("F6"), num(1));
    put(c, QStringLiteral("C7"), pct(QStringLiteral("100,")));
    put(c, QStringLiteral("D7"), pct(QStringLiteral("66,67")));
    put(c, QStringLiteral("F7"), pct(QStringLiteral("33,33")));
    put(c, QStringLiteral("A8"), text(QStringLiteral("VOLONTARI SOCCORSO")));
    put(c, QStringLiteral("B8"), num(8));
    put(c, QStringLiteral("C8"), num(1));
    put(c, QStringLiteral("L8"), num(1));
    put(c, QStringLiteral("C9"), pct(QStringLiteral("12,5")));
    put(c, QStringLiteral("L9"), pct(QStringLiteral("12,5")));
    put(c, QStringLiteral("A10"), text(QStringLiteral("TOTALI")));
    put(c, QStringLiteral("B10"), num(13));
    put(c, QStringLiteral("C10"), num(5));
    put(c, QStringLiteral("D10"), num(2));
    put(c, QStringLiteral("E10"), num(2));
    put(c, QStringLiteral("F10"), num(1));
    put(c, QStringLiteral("L10"), num(1));
    put(c, QStringLiteral("A11"), text(QStringLiteral("PARTECIPAZIONE")));
    put(c, QStringLiteral("B11"), text(QStringLiteral("%")));
    // Taken over the 13 enrolled, not averaged from the associations' percentages: 5/13 is 38,46,
    // 2/13 is 15,38 and 1/13 is 7,69.
    put(c, QStringLiteral("C11"), pct(QStringLiteral("38,46")));
    put(c, QStringLiteral("D11"), pct(QStringLiteral("15,38")));
    put(c, QStringLiteral("E11"), pct(QStringLiteral("15,38")));
    put(c, QStringLiteral("F11"), pct(QStringLiteral("7,69")));
    put(c, QStringLiteral("L11"), pct(QStringLiteral("7,69")));
    return c;
}

} // namespace

// Qt Test runs the private slots as tests, once per row where a _data slot fills a table. State
// lives in local worlds and folders, so the tests do not depend on one another; the C locale
// belongs to the whole process, and the test that changes it puts it back.
class StatisticaTest : public QObject {
    Q_OBJECT

private slots:
    // The expected pattern has at most two decimals, drops zeros at the end and the zero before
    // the separator, and keeps the separator even when nothing follows: 100 gives "100,", 10.1
    // gives "10,1" and 0.5 gives ",5".
    void percentPattern_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("shown");
        QTest::newRow("100") << 100.0 << ","
                             << "100,";
        QTest::newRow("2 of 3") << 200.0 / 3 << ","
                                << "66,67";
        QTest::newRow("1 of 3") << 100.0 / 3 << ","
                                << "33,33";
        QTest::newRow("12.5") << 12.5 << ","
                              << "12,5";
        QTest::newRow("0.5") << 0.5 << ","
                             << ",5";
        QTest::newRow("7.6923") << 100.0 / 13 << ","
                                << "7,69";
        QTest::newRow("10.1") << 10.1 << ","
                              << "10,1";
        // Rounding comes before the zeros are dropped: 99.999 becomes 100,00 and then "100,". In
        // the next row 0.004 becomes 0,00 and just the separator is left.
        QTest::newRow("rounds up to whole") << 99.999 << ","
                                            << "100,";
        QTest::newRow("rounds to nothing") << 0.004 << ","
                                           << ",";
        QTest::newRow("0.05") << 0.05 << ","
                              << ",05";
        QTest::newRow("point") << 12.5 << "."
                               << "12.5";
    }
    void percentPattern()
    {
        QFETCH(double, value);
        QFETCH(QString, separator);
        QFETCH(QString, shown);
        QCOMPARE(formatPercent(value, separator), shown);
    }

    void courseNameMadeSafeForAFileName_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "BLS-D 2024"
                               << "BLS-D 2024";
        QTest::newRow("separators and refused") << "A/B\\C:D*E?F\"G<H>I|J"
                                                << "A_B_C_D_E_F_G_H_I_J";
        QTest::newRow("control") << QStringLiteral("A\tB\nC") << "A_B_C";
        QTest::newRow("trailing dot") << "CORSO N."
                                      << "CORSO N";
        QTest::newRow("accents kept") << QStringLiteral("ÀNCORA PIÙ") << QStringLiteral("ÀNCORA PIÙ");
        // When nothing usable is left, as with blanks or dots alone, the name falls back to
        // "corso", so that the file name still has a course part.
        QTest::newRow("blank") << "   "
                               << "corso";
        QTest::newRow("dots only") << ".."
                                   << "corso";
    }
    void courseNameMadeSafeForAFileName()
    {
        QFETCH(QString, course);
        QFETCH(QString, safe);
        QCOMPARE(fileNameSafe(course), safe);
    }

    void fileNameSaysCourseDateAndTimeAndNeverOverwrites()
    {
        QTemporaryDir dir;
        // A fixed moment makes the name predictable: month and day are padded, and the time has
        // dots, since a colon is among the characters replaced in course names.
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 7));
        const QString first = newWorkbookPath(dir.path(), QStringLiteral("BLS/D"), when);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Statistica BLS_D 2024-03-05 14.30.07.xlsx"));
        QCOMPARE(QFileInfo(first).absolutePath(), QDir(dir.path()).absolutePath());
        // An empty file under the first name is enough to take it. The same course and second then
        // give a name ending in " (2)" rather than the path of the existing file.
        QFile f(first);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(QFileInfo(newWorkbookPath(dir.path(), QStringLiteral("BLS/D"), when)).fileName(),
                 QStringLiteral("Statistica BLS_D 2024-03-05 14.30.07 (2).xlsx"));
    }

    void columnWidthsFollowTheLongestEntry()
    {
        ParticipationTable t;
        t.title = QStringLiteral("UN TITOLO MOLTO PIÙ LUNGO DI OGNI ALTRA CELLA DELLA COLONNA B");
        t.dates[0] = QStringLiteral("01/03/2024");
        t.blocks.push_back(AssociationBlock{QStringLiteral("ASSOCIAZIONE DAL NOME LUNGO"), 123, {7}});
        // Twelve widths stand for columns A to L, measured against character counts. Column C gets
        // its width from the date, ten characters, not from the count 7 below it. From D on
        // nothing is written, and 0 means that the column is left as it is.
        const std::array<double, 12> w = fittedWidths(participationGrid(t, QStringLiteral(",")));
        QVERIFY(w[0] > QStringLiteral("ASSOCIAZIONE DAL NOME LUNGO").size());
        QVERIFY(w[1] >= QStringLiteral("ISCRITTI").size());
        QVERIFY(w[1] < t.title.size()); // the merged title does not widen B
        QVERIFY(w[2] >= QStringLiteral("01/03/2024").size());
        for (int c = 3; c < 12; ++c)
            QCOMPARE(w[c], 0.0); // nothing there: the column keeps its width
    }

    void workbookThatCannotBeWrittenLeavesNothing()
    {
        QTemporaryDir dir;
        ParticipationTable t;
        t.blocks.push_back(AssociationBlock{QStringLiteral("A"), 1, {1}});
        const QString path = QDir(dir.path()).filePath(QStringLiteral("manca/cartella.xlsx"));
        QVERIFY(!writeParticipationWorkbook(path, t, QStringLiteral(",")));
        QVERIFY(!QFileInfo::exists(path));
    }

    void threeAssociationsFourDates()
    {
        if (!readerAvailable())
            QSKIP("/usr/bin/python3 with openpyxl is needed to read the workbook back");
        TestWorld w;
        threeAssociations(w);
        Session& s = w.open();
        QCOMPARE(ui(s).cmbcorso->text(), kCourse);
        QCOMPARE(readCourse(s.Data1()).name, kCourse);
        w.messages.expect(QStringLiteral("OK"));
        statistica(s, s, s.deskChoice(), QStringLiteral(","));
        QUENDRA_VERIFY_MESSAGES(w);

        const QStringList files = workbooks(w);
        QCOMPARE(files.size(), 1);
        QVERIFY2(files[0].startsWith(QStringLiteral("Statistica PRIMO SOCCORSO ")), qPrintable(files[0]));
        QCOMPARE(w.launcher.opened, QStringList{w.path(files[0])});

        const QJsonObject got = readBack(w.path(files[0]), w.folder());
        QVERIFY(!got.isEmpty());
        QCOMPARE(got.value(QStringLiteral("sheets")).toInt(), 1);
        QCOMPARE(got.value(QStringLiteral("title")).toString(), QStringLiteral("Statistica"));
        const QJsonObject cells = got.value(QStringLiteral("cells")).toObject();
        const QJsonObject want = threeAssociationsCells(QStringLiteral(","));
        QVERIFY2(cells == want, qPrintable(describeDifference(cells, want)));
        QCOMPARE(got.value(QStringLiteral("merged")).toArray(), QJsonArray{QStringLiteral("B2:K2")});
        QCOMPARE(got.value(QStringLiteral("selection")).toString(), QStringLiteral("A1"));
        const QJsonObject b2 = got.value(QStringLiteral("b2")).toObject();
        QCOMPARE(b2.value(QStringLiteral("wrap")).toBool(), false);
        QCOMPARE(b2.value(QStringLiteral("shrink")).toBool(), false);
        QCOMPARE(b2.value(QStringLiteral("rotation")).toInt(), 0);
        // Fitted columns: A wide enough for its longest name; G to K had nothing to fit.
        const QJsonObject widths = got.value(QStringLiteral("widths")).toObject();
        QVERIFY(widths.value(QStringLiteral("A")).toDouble() >= QStringLiteral("VOLONTARI SOCCORSO").size());
        QVERIFY(widths.contains(QStringLiteral("L")));
        for (const char* col : {"G", "H", "I", "J", "K"})
            QVERIFY2(!widths.contains(QLatin1String(col)), col);

        // The enrollment cursor keeps the ordered source, past its last row; Data1 has not moved.
        QCOMPARE(s.Data4().recordSource().text(), kStats);
        QVERIFY(s.Data4().eof());
        QCOMPARE(readCourse(s.Data1()).name, kCourse);
        QCOMPARE(w.rows(TableId::Presenze).size(), 14);
    }

    // Under an Italian locale the C library writes "0,7": the file format's own numbers
    // (margins, widths) came out so, and no reader opened the workbook.
    void anItalianDeskWritesAWorkbookEveryReaderOpens()
    {
        // Copied, because a later setlocale call may overwrite the string that the pointer refers
        // to. The copy is what puts the locale back.
        const QByteArray before = std::setlocale(LC_ALL, nullptr);
        QVERIFY2(std::setlocale(LC_ALL, "it_IT.UTF-8"),
                 "the it_IT.UTF-8 locale is missing: tools/packages.sh test generates it");
        // Runs on early returns too: QVERIFY leaves the function when it fails, and the following
        // tests would otherwise inherit the Italian locale.
        const auto restore = qScopeGuard([&] { std::setlocale(LC_ALL, before.constData()); });
        char shown[16];
        // Proves that the locale is in force for C number formatting. Otherwise the rest could
        // pass without having met a decimal comma.
        std::snprintf(shown, sizeof shown, "%g", 0.7);
        QCOMPARE(QByteArray(shown), QByteArray("0,7"));

        TestWorld w;
        threeAssociations(w);
        Session& s = w.open();
        w.messages.expect(QStringLiteral("OK"));
        statistica(s, s, s.deskChoice(), QStringLiteral(","));
        QUENDRA_VERIFY_MESSAGES(w);
        const QStringList files = workbooks(w);
        QCOMPARE(files.size(), 1);
        const QJsonObject got = readBack(w.path(files[0]), w.folder());
        QVERIFY2(!got.isEmpty(), "openpyxl refused the workbook");
        QCOMPARE(got.value(QStringLiteral("title")).toString(), QStringLiteral("Statistica"));
        const QJsonObject cells = got.value(QStringLiteral("cells")).toObject();
        const QJsonObject want = threeAssociationsCells(QStringLiteral(","));
        QVERIFY2(cells == want, qPrintable(describeDifference(cells, want)));
        QVERIFY(got.value(QStringLiteral("widths")).toObject().value(QStringLiteral("A")).toDouble() > 18);

        QString error;
        const QStringList shownRows = workbookAsShown(w.path(files[0]), w.folder(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(shownRows.size(), 11);
        // Index 0 is row 1, so index 2 is the header row, and the 11 rows end with the percentages
        // of the totals. Twelve columns give eleven semicolons, with blanks for G to L.
        QCOMPARE(shownRows[2],
                 QStringLiteral("ASSOCIAZIONE;ISCRITTI;01/03/2024;08/03/2024;15/03/2024;22/03/2024;;;;;;"));
        QCOMPARE(shownRows[5], QStringLiteral("CROCE ROSSA;3;3;2;;1;;;;;;"));
        QCOMPARE(shownRows[6], QStringLiteral(";;100,;66,67;;33,33;;;;;;"));
        QCOMPARE(shownRows[9].section(QLatin1Char(';'), 0, 2), QStringLiteral("TOTALI;13;5"));
    }

    void theMenuUsesTheUsersDecimalSeparatorAndEachRunIsANewFile()
    {
        if (!readerAvailable())
            QSKIP("/usr/bin/python3 with openpyxl is needed to read the workbook back");
        TestWorld w;
        threeAssociations(w);
        Session& s = w.open();
        w.messages.expect(QStringLiteral("OK"));
        w.messages.expect(QStringLiteral("OK"));
        QAction* item = s.form1().findChild<QAction*>(QStringLiteral("mnstat1"));
        QVERIFY(item);
        // The two runs may fall in the same second and so ask for the same file name; the numbered
        // suffix then keeps them apart.
        item->trigger();
        item->trigger();
        QUENDRA_VERIFY_MESSAGES(w);
        const QStringList files = workbooks(w);
        QCOMPARE(files.size(), 2); // the earlier workbook is kept
        QCOMPARE(w.launcher.opened.size(), 2);
        QVERIFY(w.launcher.opened[0] != w.launcher.opened[1]);
        // The menu is given no separator here, so the expected texts use the decimal point of the
        // system's locale.
        const QString sep = QLocale::system().decimalPoint();
        for (const QString& f : files) {
            const QJsonObject cells = readBack(w.path(f), w.folder()).value(QStringLiteral("cells")).toObject();
            const QJsonObject want = threeAssociationsCells(sep);
            QVERIFY2(cells == want, qPrintable(describeDifference(cells, want)));
        }
    }

    void typedCourseGivesItsFiguresUnderTheCurrentRowsTitle()
    {
        if (!readerAvailable())
            QSKIP("/usr/bin/python3 with openpyxl is needed to read the workbook back");
        TestWorld w;
        threeAssociations(w);
        // ALTRO CORSO's row carries the current course's start date, so it takes part.
        w.enroll(QStringLiteral("ALTRO CORSO"), kDates[0], QStringLiteral("0020001"), QStringLiteral("ROSSI ANNA"),
                 QStringLiteral("CROCE ROSSA"), {QString(), kDates[1]});
        Session& s = w.open();
        // Changes the text of the box without moving Data1. The figures and the file name
        // therefore come from ALTRO CORSO, while title and dates come from the row Data1 stands
        // on, PRIMO SOCCORSO.
        ui(s).cmbcorso->setText(QStringLiteral("ALTRO CORSO")); // typed, not chosen
        w.messages.expect(QStringLiteral("OK"));
        statistica(s, s, s.deskChoice(), QStringLiteral(","));
        QUENDRA_VERIFY_MESSAGES(w);
        const QStringList files = workbooks(w);
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].startsWith(QStringLiteral("Statistica ALTRO CORSO ")));
        // The start-date test is on the course row, not on the enrollment rows: every
        // ALTRO CORSO row counts, whatever its own start date.
        QJsonObject want = headerCells(kCourse);
        // Ordered by start-date text before association: "01/03/2024" comes first.
        put(want, QStringLiteral("A4"), text(QStringLiteral("CROCE ROSSA")));
        put(want, QStringLiteral("B4"), num(1));
        put(want, QStringLiteral("D4"), num(1));
        put(want, QStringLiteral("D5"), text(QStringLiteral("100,")));
        put(want, QStringLiteral("A6"), text(QStringLiteral("ALPINI")));
        put(want, QStringLiteral("B6"), num(1));
        // The presence of 02/02/2024 is day 1 of its row and lands in column C, although C3 shows
        // 01/03/2024: the position counts, not the date.
        put(want, QStringLiteral("C6"), num(1));
        put(want, QStringLiteral("C7"), text(QStringLiteral("100,")));
        put(want, QStringLiteral("A8"), text(QStringLiteral("TOTALI")));
        put(want, QStringLiteral("B8"), num(2));
        put(want, QStringLiteral("C8"), num(1));
        put(want, QStringLiteral("D8"), num(1));
        put(want, QStringLiteral("A9"), text(QStringLiteral("PARTECIPAZIONE")));
        put(want, QStringLiteral("B9"), text(QStringLiteral("%")));
        put(want, QStringLiteral("C9"), text(QStringLiteral("50,")));
        put(want, QStringLiteral("D9"), text(QStringLiteral("50,")));
        const QJsonObject cells = readBack(w.path(files[0]), w.folder()).value(QStringLiteral("cells")).toObject();
        QVERIFY2(cells == want, qPrintable(describeDifference(cells, want)));
    }

    void twoEditionsOfOneNameRepeatAnAssociation()
    {
        if (!readerAvailable())
            QSKIP("/usr/bin/python3 with openpyxl is needed to read the workbook back");
        TestWorld w;
        // One course row, but enrollments with two start dates. A block ends where the association
        // changes from one row to the next, so the query order CROCE ROSSA 2023, ALPINI 2024,
        // CROCE ROSSA 2024 gives three blocks and one name appears twice.
        w.addCourse(kCourse, kDates);
        w.enroll(kCourse, kDates[0], QStringLiteral("0010001"), QStringLiteral("NERI PAOLO"), QStringLiteral("ALPINI"),
                 {kDates[0]});
        w.enroll(kCourse, kDates[0], QStringLiteral("0020001"), QStringLiteral("ROSSI ANNA"),
                 QStringLiteral("CROCE ROSSA"), {kDates[0]});
        // An earlier edition's row: ordered by start date before association.
        w.enroll(kCourse, QStringLiteral("01/01/2023"), QStringLiteral("0020002"), QStringLiteral("BIANCHI LUCA"),
                 QStringLiteral("CROCE ROSSA"), {QString(), kDates[1]});
        w.setLastUsed(kCourse, kDates[0], QString());
        Session& s = w.open();
        w.messages.expect(QStringLiteral("OK"));
        statistica(s, s, s.deskChoice(), QStringLiteral(","));
        QUENDRA_VERIFY_MESSAGES(w);
        const QStringList files = workbooks(w);
        QCOMPARE(files.size(), 1);
        const QJsonObject cells = readBack(w.path(files[0]), w.folder()).value(QStringLiteral("cells")).toObject();
        QCOMPARE(cells.value(QStringLiteral("A4")).toObject(), text(QStringLiteral("CROCE ROSSA")));
        QCOMPARE(cells.value(QStringLiteral("D4")).toObject(), num(1));
        QCOMPARE(cells.value(QStringLiteral("A6")).toObject(), text(QStringLiteral("ALPINI")));
        QCOMPARE(cells.value(QStringLiteral("A8")).toObject(), text(QStringLiteral("CROCE ROSSA")));
        QCOMPARE(cells.value(QStringLiteral("C8")).toObject(), num(1));
        QCOMPARE(cells.value(QStringLiteral("A10")).toObject(), text(QStringLiteral("TOTALI")));
        QCOMPARE(cells.value(QStringLiteral("B10")).toObject(), num(3));
        QCOMPARE(cells.value(QStringLiteral("C11")).toObject(), text(QStringLiteral("66,67")));
        QCOMPARE(cells.value(QStringLiteral("D11")).toObject(), text(QStringLiteral("33,33")));
    }

    void emptyCourseBox()
    {
        TestWorld w;
        threeAssociations(w);
        w.setLastUsed(QString(), kDates[0], QString());
        Session& s = w.open();
        // Kept to show that the missing course is noticed before Data4 gets the statistic's query.
        const QString before = s.Data4().recordSource().text();
        w.messages.expect(QStringLiteral("Scegli il corso"));
        triggerMenu(s.form1(), "mnstat1");
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(workbooks(w).isEmpty());
        QVERIFY(w.launcher.opened.isEmpty());
        QCOMPARE(s.Data4().recordSource().text(), before);
    }

    void noEnrollmentTakesPart_data()
    {
        QTest::addColumn<bool>("enrollments");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("start");
        QTest::newRow("no enrollments at all") << false << kCourse << kDates[0];
        QTest::newRow("a course without enrollments") << true << "CORSO VUOTO"
                                                      << "10/10/2024";
        // The course has enrollments, but its own row starts on 01/03/2024, so the start date test
        // leaves none.
        QTest::newRow("a start date that is not the course's") << true << kCourse << "02/03/2024";
    }
    void noEnrollmentTakesPart()
    {
        QFETCH(bool, enrollments);
        QFETCH(QString, course);
        QFETCH(QString, start);
        TestWorld w;
        if (enrollments)
            threeAssociations(w);
        else
            w.addCourse(kCourse, kDates);
        w.addCourse(QStringLiteral("CORSO VUOTO"), {QStringLiteral("10/10/2024")});
        w.setLastUsed(course, start, QString());
        Session& s = w.open();
        w.messages.expect(
            QStringLiteral("Nessun iscritto al corso con questa data di inizio: la statistica non è stata creata."));
        statistica(s, s, s.deskChoice(), QStringLiteral(","));
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(workbooks(w).isEmpty());
        QVERIFY(w.launcher.opened.isEmpty());
        // Unlike with an empty course box, the query has already been put on Data4 by the time no
        // rows are found.
        QCOMPARE(s.Data4().recordSource().text(), kStats);
    }

    void noApplicationOpensTheWorkbook()
    {
        TestWorld w;
        threeAssociations(w);
        // The workbook is written first and opened afterwards, so a launcher that fails costs the
        // opening and not the file.
        w.launcher.openSucceeds = false;
        Session& s = w.open();
        statistica(s, s, s.deskChoice(), QStringLiteral(","));
        const QStringList files = workbooks(w);
        QCOMPARE(files.size(), 1); // kept, so that it can be opened by hand
        // No message is registered beforehand; what was shown is read afterwards, because the text
        // holds a file name with the time of the run.
        QCOMPARE(w.messages.shown.size(), 1);
        QVERIFY2(w.messages.shown[0].contains(QDir::toNativeSeparators(w.path(files[0]))),
                 qPrintable(w.messages.shown[0]));
        QVERIFY(w.messages.shown[0].contains(QStringLiteral("nessun programma")));
        QCOMPARE(w.rows(TableId::Presenze).size(), 14);
    }
};

// The tests open real forms, so they need a GUI application rather than the guiless main. That
// takes a Qt platform to start on, be it a display or offscreen.
QTEST_MAIN(StatisticaTest)
#include "test_statistica.moc"
