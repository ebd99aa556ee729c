/*
 * Lays out participation counts as a grid of cells and writes that grid, or a plain table of
 * texts, as an .xlsx file. participationGrid decides the cells in memory;
 * writeParticipationWorkbook measures the columns from that same grid and copies it to the
 * library. Both writers follow one path: note whether the file existed, switch the thread to C
 * number formatting, create the book, fill it while no call has failed, and end in closeWorkbook.
 * The naming functions at the end only work out a file name and create nothing.
 */
#include "statistics/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

#include <clocale>
#include <locale.h>

#include <algorithm>
#include <cmath>

namespace quendra {

namespace {

constexpr int kTitleRow = 1;       // row 2
constexpr int kHeaderRow = 2;      // row 3
// The days fill the columns from here on, so kFirstDayColumn + kCourseDays must stay within the
// grid's twelve columns.
constexpr int kFirstDayColumn = 2; // C
// The journal's times as they are stored.
const QString kTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

SheetEntry text(const QString& t)
{
    SheetEntry e;
    e.kind = SheetEntry::Kind::Text;
    e.text = t;
    return e;
}

SheetEntry number(int n)
{
    SheetEntry e;
    e.kind = SheetEntry::Kind::Number;
    e.number = n;
    return e;
}

QString shownText(const SheetEntry& e)
{
    switch (e.kind) {
    case SheetEntry::Kind::Text:
        return e.text;
    case SheetEntry::Kind::Number:
        return QString::number(e.number, 'g', 15);
    case SheetEntry::Kind::Empty:
        break;
    }
    return {};
}

QByteArray pathForLibrary(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8(); // the library converts UTF-8 to wide names
#else
    return QFile::encodeName(path);
#endif
}

// The library writes the file format's own numbers (margins, widths, numeric cells) with
// the C library's formatting, which follows LC_NUMERIC: under an Italian locale it wrote
// "0,7" and a workbook no reader accepts. While one lives, this thread formats as "C".
class CNumbers {
public:
    // newlocale changes only LC_NUMERIC in the copy of the global locale and takes the copy over,
    // so c_ is all there is to free.
    CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE)))
    {
        if (c_)
            before_ = uselocale(c_);
    }
    ~CNumbers()
    {
        if (!c_)
            return;
        // The former locale goes back first: a locale object must not be freed while the thread
        // still uses it.
        uselocale(before_);
        freelocale(c_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t c_;
    locale_t before_ = LC_GLOBAL_LOCALE;
};

// Closes the workbook, which frees it whatever happens; a file that was not there before
// is not left behind when writing or closing failed.
bool closeWorkbook(lxw_workbook* book, bool written, const QString& path, bool existed)
{
    // The library puts the file together only here, so a full or unwritable disk shows up in this
    // result rather than in the earlier cell calls.
    const lxw_error closed = workbook_close(book);
    if (!written || closed != LXW_NO_ERROR) {
        if (!existed)
            QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

QString formatPercent(double value, const QString& decimalSeparator)
{
    // Rounding to whole hundredths before splitting lets a carry reach the integer part: 99.999
    // gives 10000, shown as "100,". It also drops the sign of -0.001, which rounds to 0.
    const long long hundredths = std::llround(value * 100.0);
    const bool negative = hundredths < 0;
    const long long magnitude = negative ? -hundredths : hundredths;
    const long long whole = magnitude / 100;
    const long long fraction = magnitude % 100;
    QString out = negative ? QStringLiteral("-") : QString();
    if (whole != 0)
        out += QString::number(whole);
    out += decimalSeparator;
    // A last zero is cut, a leading one is kept: 12.5 has fraction 50 and ends in "5", 0.05 has
    // fraction 5 and becomes ",05", while 0 is the separator alone.
    if (fraction % 10 == 0) {
        if (fraction != 0)
            out += QString::number(fraction / 10);
    } else {
        out += QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    }
    return out;
}

SheetGrid participationGrid(const ParticipationTable& table, const QString& decimalSeparator)
{
    // Three rows down to the header, two for each association, two of totals. Two associations
    // make 9 rows: pairs at 3-4 and 5-6, TOTALI at 7, PARTECIPAZIONE at 8.
    SheetGrid grid(3 + 2 * table.blocks.size() + 2);
    if (!table.title.isEmpty())
        grid[kTitleRow][1] = text(table.title);
    grid[kHeaderRow][0] = text(QStringLiteral("ASSOCIAZIONE"));
    grid[kHeaderRow][1] = text(QStringLiteral("ISCRITTI"));
    for (int k = 0; k < kCourseDays; ++k)
        if (!table.dates[k].isEmpty())
            grid[kHeaderRow][kFirstDayColumn + k] = text(table.dates[k]);

    int totalEnrolled = 0;
    std::array<int, kCourseDays> totalPresent{};
    size_t row = kHeaderRow;
    for (const AssociationBlock& b : table.blocks) {
        ++row;
        grid[row][0] = text(b.name);
        grid[row][1] = number(b.enrolled);
        for (int k = 0; k < kCourseDays; ++k)
            if (b.present[k] > 0)
                grid[row][kFirstDayColumn + k] = number(b.present[k]);
        ++row;
        // 100.0 comes first so that the division is not done in integers: 1 of 3 gives 33.33,
        // where 1 / 3 would give 0.
        for (int k = 0; k < kCourseDays; ++k)
            if (b.present[k] > 0)
                grid[row][kFirstDayColumn + k] =
                    text(formatPercent(100.0 * b.present[k] / b.enrolled, decimalSeparator));
        totalEnrolled += b.enrolled;
        for (int k = 0; k < kCourseDays; ++k)
            totalPresent[k] += b.present[k];
    }

    ++row;
    grid[row][0] = text(QStringLiteral("TOTALI"));
    grid[row][1] = number(totalEnrolled);
    for (int k = 0; k < kCourseDays; ++k)
        if (totalPresent[k] > 0)
            grid[row][kFirstDayColumn + k] = number(totalPresent[k]);
    ++row;
    grid[row][0] = text(QStringLiteral("PARTECIPAZIONE"));
    grid[row][1] = text(QStringLiteral("%"));
    // Taken from the sums, not averaged over associations: 1 of 2 and 3 of 3 make 4 of 5, "80,",
    // where the mean would be 75.
    for (int k = 0; k < kCourseDays; ++k)
        if (totalPresent[k] > 0)
            grid[row][kFirstDayColumn + k] =
                text(formatPercent(100.0 * totalPresent[k] / totalEnrolled, decimalSeparator));
    return grid;
}

std::array<double, 12> fittedWidths(const SheetGrid& grid)
{
    std::array<double, 12> widths{};
    for (size_t r = 0; r < grid.size(); ++r) {
        for (int c = 0; c < 12; ++c) {
            if (r == kTitleRow && c >= 1 && c <= 10)
                continue; // a merged cell does not size its columns
            const QString shown = shownText(grid[r][c]);
            if (shown.isEmpty())
                continue;
            // Upper-case names are wider than the digit the unit is measured in.
            const double w = shown.size() * 1.2 + 1.0;
            // "ISCRITTI" has 8 characters and asks for 8 * 1.2 + 1 = 10.6; the widest entry of the
            // column wins.
            widths[c] = std::max(widths[c], w);
        }
    }
    return widths;
}

bool writeParticipationWorkbook(const QString& path, const ParticipationTable& table, const QString& decimalSeparator)
{
    const SheetGrid grid = participationGrid(table, decimalSeparator);
    const QByteArray name = pathForLibrary(path);
    // Asked before the library can create the file, since closeWorkbook removes only what was
    // absent now.
    const bool existed = QFileInfo::exists(path);
    // Must outlive the closeWorkbook call in the return, where the numbers are formatted into the
    // file.
    const CNumbers numbers;
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Statistica");
    bool ok = sheet != nullptr;

    if (ok) {
        // Plain merged title: no wrapping, no rotation, no shrinking.
        lxw_format* merged = workbook_add_format(book);
        format_set_rotation(merged, 0);
        const QByteArray title = table.title.toUtf8();
        // Merging also writes the title into B2, so the loop below passes over B2 to K2: writing
        // B2 again would take the merged format away.
        ok = worksheet_merge_range(sheet, kTitleRow, 1, kTitleRow, 10, title.constData(), merged) == LXW_NO_ERROR;
    }
    for (size_t r = 0; ok && r < grid.size(); ++r) {
        for (int c = 0; c < 12 && ok; ++c) {
            if (r == kTitleRow && c >= 1 && c <= 10)
                continue;
            const SheetEntry& e = grid[r][c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            if (e.kind == SheetEntry::Kind::Text) {
                const QByteArray bytes = e.text.toUtf8();
                ok = worksheet_write_string(sheet, row, col, bytes.constData(), nullptr) == LXW_NO_ERROR;
            } else if (e.kind == SheetEntry::Kind::Number) {
                ok = worksheet_write_number(sheet, row, col, e.number, nullptr) == LXW_NO_ERROR;
            }
        }
    }
    if (ok) {
        const std::array<double, 12> widths = fittedWidths(grid);
        for (int c = 0; c < 12; ++c)
            if (widths[c] > 0)
                worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
        worksheet_set_selection(sheet, 0, 0, 0, 0);
    }
    return closeWorkbook(book, ok, path, existed);
}

bool writeTextWorkbook(const QString& path, const QString& sheetName, const std::vector<QStringList>& rows,
                       int timeColumn)
{
    const QByteArray name = pathForLibrary(path);
    const bool existed = QFileInfo::exists(path);
    const CNumbers numbers;
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        return false;
    const QByteArray sheetBytes = sheetName.toUtf8();
    // An empty name lets the library choose its default; a name it refuses gives no sheet, and the
    // book is closed as failed.
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetBytes.isEmpty() ? nullptr : sheetBytes.constData());
    bool ok = sheet != nullptr;
    lxw_format* bold = ok ? workbook_add_format(book) : nullptr;
    if (bold)
        format_set_bold(bold);
    lxw_format* dateTime = ok ? workbook_add_format(book) : nullptr;
    if (dateTime)
        format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    std::vector<qsizetype> widths;
    for (size_t r = 0; ok && r < rows.size(); ++r) {
        for (qsizetype c = 0; ok && c < rows[r].size(); ++c) {
            const QByteArray bytes = rows[r][c].toUtf8();
            if (widths.size() <= size_t(c))
                widths.resize(size_t(c) + 1, 0);
            // Counted in UTF-16 units of the text, not in UTF-8 bytes, so an accented letter such
            // as "à" counts once.
            widths[size_t(c)] = std::max(widths[size_t(c)], rows[r][c].size());
            if (bytes.isEmpty())
                continue;
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            // The header row is left out, and -1 matches no column. A text that does not parse
            // gives an invalid time and is written as plain text, so nothing is lost.
            const QDateTime t = r > 0 && c == timeColumn ? QDateTime::fromString(rows[r][c], kTimeText) : QDateTime();
            if (t.isValid()) {
                const QDate d = t.date();
                const QTime h = t.time();
                // Seconds carry the milliseconds as a fraction: 07.250 becomes 7.25, kept in the
                // cell though the format shows whole seconds.
                lxw_datetime cell{d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second() + h.msec() / 1000.0};
                ok = worksheet_write_datetime(sheet, row, col, &cell, dateTime) == LXW_NO_ERROR;
            } else {
                ok =
                    worksheet_write_string(sheet, row, col, bytes.constData(), r == 0 ? bold : nullptr) == LXW_NO_ERROR;
            }
        }
    }
    for (size_t c = 0; ok && c < widths.size(); ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), double(widths[c]) + 2,
                             nullptr);
    return closeWorkbook(book, ok, path, existed);
}

QString fileNameSafe(const QString& text)
{
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
        out += (ch.unicode() < 0x20 || ch.unicode() == 0x7f || refused.contains(ch)) ? QLatin1Char('_') : ch;
    out = out.trimmed();
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    // The cut may fall just after a space, hence the second trim.
    if (out.size() > 60)
        out = out.left(60).trimmed();
    // A name of dots or spaces alone ends up empty here.
    if (out.isEmpty())
        out = QStringLiteral("corso");
    return out;
}

QString newWorkbookPath(const QString& folder, const QString& course, const QDateTime& when, const QString& kind)
{
    // The time is written with dots because a colon cannot stand in a Windows file name.
    const QString stem = QStringLiteral("%1 %2 %3")
                             .arg(kind, fileNameSafe(course), when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
    const QDir dir(folder);
    QString candidate = dir.filePath(stem + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
    return candidate;
}

} // namespace quendra
