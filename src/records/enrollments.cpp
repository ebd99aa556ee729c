/*
 * Works on enrollment rows through a cursor the caller passes in. The two lookups refresh it
 * before matching by key. setPresence and the function changeEnrollment returns act on the row the
 * cursor already stands on, so a lookup or a walk has to come first.
 */
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/records.h"

namespace quendra {

StoreStatus walkCourseEnrollments(Cursor& enrollments, const QString& course, const std::function<void(Cursor&)>& visit)
{
    const StoreStatus status = enrollments.refresh();
    if (status != StoreStatus::Ok)
        return status;
    return enrollments.walkMatching({{fields::PRESCORSO, course}}, visit);
}

bool findEnrollment(Cursor& enrollments, const QString& assoc, const QString& code, const QString& course)
{
    enrollments.refresh();
    return enrollments.seek({{fields::PRESASS, assoc}, {fields::PRESCOD, code}, {fields::PRESCORSO, course}});
}

std::function<void(Cursor&)> changeEnrollment(const std::function<void(Enrollment&)>& change)
{
    // Captures change by value, since the returned function may run after the caller's argument is
    // gone.
    return [change](Cursor& row) {
        Enrollment e = readEnrollment(row);
        change(e);
        writeEnrollment(row, e);
    };
}

StoreStatus setPresence(Cursor& enrollments, int day, const QString& value, QString* replaced)
{
    // Taken before edit(): with day 3, kept[2] goes to replaced and every other day is written
    // back from here.
    const CourseDays kept = enrollmentDays(enrollments);
    if (replaced)
        *replaced = day >= 1 && day <= kCourseDays ? kept[day - 1] : QString();
    enrollments.edit();
    for (int k = 1; k <= kCourseDays; ++k)
        enrollments.setField(fields::PRESGG(k), k == day ? value : kept[k - 1]);
    return enrollments.update();
}

} // namespace quendra
