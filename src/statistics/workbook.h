#pragma once
// The participation worksheet as an .xlsx file: what goes in which cell, and the file.
#include "records/records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace quendra {

struct AssociationBlock {
    QString name;
    int enrolled = 0;
    std::array<int, kCourseDays> present{};
};

struct ParticipationTable {
    QString title;                          // the course name, over B2:K2
    std::array<QString, kCourseDays> dates; // day k's date, empty when the course has no day k
    std::vector<AssociationBlock> blocks;   // in the order the enrollments came
};

// One cell's entry: counts are numbers, everything else is text.
struct SheetEntry {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
};

// The cells of the worksheet, rows and columns from 0 (row 0 is row 1, column 0 is A),
// twelve columns A to L. B2 carries the title; C2 to K2 belong to its merged cell.
using SheetGrid = std::vector<std::array<SheetEntry, 12>>;
SheetGrid participationGrid(const ParticipationTable& table, const QString& decimalSeparator);

// "###.##": integer digits without leading zeros, the separator always, at most two
// rounded decimals without trailing zeros (100 -> "100,", 0.5 -> ",5").
QString formatPercent(double value, const QString& decimalSeparator);

// Widths of columns A to L in character units, fitted to the longest entry of each;
// 0 for a column with no entry. The merged title does not widen column B.
std::array<double, 12> fittedWidths(const SheetGrid& grid);

// Writes the workbook, its sheet named "Statistica"; false when the file cannot be
// written (no partial file is left).
bool writeParticipationWorkbook(const QString& path, const ParticipationTable& table, const QString& decimalSeparator);

// A course name made fit for a file name on every desktop: no path separators, no
// characters Windows refuses, no control characters.
QString fileNameSafe(const QString& text);
// "Statistica <course> <yyyy-MM-dd HH.mm.ss>.xlsx" in folder (another kind instead of
// "Statistica" when given), with " (2)", " (3)" ... added when such a file exists
// already, so that no earlier workbook is overwritten.
QString newWorkbookPath(const QString& folder, const QString& course, const QDateTime& when,
                        const QString& kind = QStringLiteral("Statistica"));

// A table of texts as a workbook of one sheet named sheetName, the first row as its
// header, columns fitted to their longest text; the texts of timeColumn (from 0, -1 for
// none) that are times as the journal stores them ("AAAA-MM-GG HH:MM:SS.mmm") become
// date-time cells shown "gg/mm/aaaa hh:mm:ss". False when the file cannot be written
// (none is left).
bool writeTextWorkbook(const QString& path, const QString& sheetName, const std::vector<QStringList>& rows,
                       int timeColumn = -1);

} // namespace quendra
