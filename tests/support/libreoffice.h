#pragma once
// A workbook opened as a user's spreadsheet program opens it: LibreOffice headless
// converts it to text, with a profile of its own in a temporary folder.
#include <QString>
#include <QStringList>

namespace quendra::test {

// The cells of the workbook's first sheet, row by row, each row's cells joined by ";" as
// LibreOffice shows them (dates in the cell's format, texts without quotes); with error
// saying why when the conversion failed.
QStringList workbookAsShown(const QString& xlsx, const QString& scratchFolder, QString* error);

} // namespace quendra::test
