#pragma once
// The participation workbook of the main window's course.
#include <QString>

namespace quendra {

class Session;

// Builds the worksheet of the course in cmbcorso into a new workbook in the working
// folder and opens it with the desktop's spreadsheet application.
void statistica(Session& s);
// The same with a given decimal separator for the percentages (the user's by default).
void statistica(Session& s, const QString& decimalSeparator);

} // namespace quendra
