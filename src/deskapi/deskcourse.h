#pragma once
// The desk's course on the course cursor.
#include <QString>

namespace quendra {

class Cursor;

// Puts the course cursor on the course, as the main window's activation does, when it
// stands on no row or on another course (a course list or another window moved it).
void standOnDeskCourse(Cursor& courses, const QString& course);

} // namespace quendra
