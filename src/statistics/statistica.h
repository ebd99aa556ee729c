#pragma once
// The participation workbook of the main window's course.
#include <QString>

namespace quendra {

class Workspace;
class WindowServices;
struct DeskChoice;

// Builds the worksheet of the desk's course into a new workbook in the working
// folder and opens it with the desktop's spreadsheet application.
void statistica(Workspace& ws, WindowServices& ui, const DeskChoice& choice);
// The same with a given decimal separator for the percentages (the user's by default).
void statistica(Workspace& ws, WindowServices& ui, const DeskChoice& choice, const QString& decimalSeparator);

} // namespace quendra
