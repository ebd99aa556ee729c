/*
 * Rescans the course cursor only when its current row is not the wanted course.
 */
#include "deskapi/deskcourse.h"

#include "records/cursor.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"

namespace quendra {

void standOnDeskCourse(Cursor& d1, const QString& course)
{
    // The bof and eof tests come first, so readCourse runs only on a row.
    if (d1.bof() || d1.eof() || readCourse(d1).name != course) {
        d1.refresh();
        scanFor(d1, fields::CORSO, course);
    }
}

} // namespace quendra
