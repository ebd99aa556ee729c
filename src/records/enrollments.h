#pragma once
// What the windows ask of the enrollment cursor, answered by key: the rows of a course,
// the enrollment of a code, a presence set or cleared.
#include "records/cursor.h"
#include "records/records.h"

#include <functional>

namespace quendra {

// The ordered sources the listings leave on the enrollment cursor.
inline const QString kEnrollmentsByAssociation =
    QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESASS, PRESNOME");
inline const QString kEnrollmentsByName =
    QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESNOME");

// Reads the cursor's source again and walks, in cursor order, the rows whose PRESCORSO is
// course: the walk over every row that visits only those. Ends past the last row.
StoreStatus walkCourseEnrollments(Cursor& enrollments, const QString& course,
                                  const std::function<void(Cursor&)>& visit);

// Reads the cursor's source again (the row is rewritten whole: it must be read as it is
// now, with what another desk wrote) and stands on the first enrollment of code in course
// under the association's name.
bool findEnrollment(Cursor& enrollments, const QString& assoc, const QString& code, const QString& course);

// The change of an enrollment row that rewriteWhere makes, said on its struct: the row
// as read, changed, written back whole (the fields the change leaves keep their values).
std::function<void(Cursor&)> changeEnrollment(const std::function<void(Enrollment&)>& change);

// Day k (1..10) of the current enrollment row gets value in one commit, the other days
// keeping theirs; replaced receives the value it had. Day 0 (no course day is the day's
// date) rewrites the row unchanged.
StoreStatus setPresence(Cursor& enrollments, int day, const QString& value, QString* replaced = nullptr);

} // namespace quendra
