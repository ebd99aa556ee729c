#pragma once
// The participation workbook of the main window's course.
namespace quendra {

class Session;

void statistica(Session& s);

} // namespace quendra
