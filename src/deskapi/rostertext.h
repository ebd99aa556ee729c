#pragma once
// The text shapes the roster shares with the enrolled list, the course labels and the
// certificates: the day header and the presence marks, in fixed columns.
#include "records/records.h"

#include <QString>
#include <QStringList>

namespace quendra {

class Cursor;

constexpr int kRosterNameWidth = 35;

// "PARTECIPANTI" filled to 35 characters, then the GG/MM of each course day, the ten
// pieces two blanks apart. An empty day followed by a dated one takes five blanks; empty
// days at the end take none.
QString dayHeaderRow(const Cursor& course);
QString dayHeaderRow(const CourseDays& course);

// The ten presence marks of an enrollment row: "  X  " or five blanks for day 1, "    X  "
// or seven blanks for days 2 to 10. A day counts when the course has a date for it and
// the row holds that date. attended, when given, receives the number of days marked.
QString presenceMarks(const CourseDays& course, const CourseDays& enrollment, int* attended = nullptr);

// A volunteer's row: the name cut or filled to 35 characters, then the presence marks.
QString volunteerRosterRow(const CourseDays& course, const Enrollment& enrollment);
// The same from the course's ten dates, the volunteer's name and the ten days.
QString volunteerRosterRow(const QStringList& courseDays, const QString& name, const QStringList& presences);

} // namespace quendra
