/*
 * Copies rows between cursors and plain structs. The positions of a table's fields are looked up
 * once, on first use, and shared by its readers and writers, so loops over many rows do no name
 * lookups. For the four shared tables over() first checks that the cursor belongs to the expected
 * table, because a position means nothing in another one. Tabella1 goes by field name instead. The
 * writers only set fields; storing the row is left to the caller.
 */
#include "records/records.h"

#include "records/cursor.h"
#include "records/fields.h"
#include "records/schema.h"

#include <stdexcept>

namespace quendra {

namespace {

// The columns of a table's fields, looked up once: every cursor over a table reads its
// rows in the table's stored order.
int col(TableId table, const QString& name)
{
    // The match is case-sensitive, and a name the table lacks gives -1, so the names in fields
    // must be spelt as in the schema.
    return static_cast<int>(tableDef(table).fields.indexOf(name));
}

using DayColumns = std::array<int, kCourseDays>;

// The name functions count days from 1 and the arrays from 0: k = 0 asks for name(1), and its
// position goes into out[0].
DayColumns dayColumns(TableId table, const QString& (*name)(int))
{
    DayColumns out;
    for (int k = 0; k < kCourseDays; ++k)
        out[k] = col(table, name(k + 1));
    return out;
}

CourseDays days(const Cursor& c, const DayColumns& columns)
{
    CourseDays out;
    for (int k = 0; k < kCourseDays; ++k)
        out[k] = c.field(columns[k]);
    return out;
}

// Writes all ten days, empty ones included, so a day cleared in values is cleared in the row.
void setDays(Cursor& c, const DayColumns& columns, const CourseDays& values)
{
    for (int k = 0; k < kCourseDays; ++k)
        c.setField(columns[k], values[k]);
}

// The initialisers do the lookups when the object is built. A new field needs a line here and one
// in both the reader and the writer.
struct CourseColumns {
    int name = col(TableId::Corsi, fields::CORSO);
    int start = col(TableId::Corsi, fields::DATACORSO);
    DayColumns day = dayColumns(TableId::Corsi, fields::GIORNO);
};

struct AssociationColumns {
    int code = col(TableId::Associazioni, fields::CODASS);
    int name = col(TableId::Associazioni, fields::ASSOC);
    int address = col(TableId::Associazioni, fields::INDASS);
    int locality = col(TableId::Associazioni, fields::LOCASS);
    int phone = col(TableId::Associazioni, fields::TELASS);
    int mail = col(TableId::Associazioni, fields::MAILASS);
    int volunteers = col(TableId::Associazioni, fields::NUMPART);
};

struct VolunteerColumns {
    int code = col(TableId::Part, fields::CODPART);
    int name = col(TableId::Part, fields::NOMEPART);
    int address = col(TableId::Part, fields::INDPART);
    int locality = col(TableId::Part, fields::LOCPART);
    int phone = col(TableId::Part, fields::TELPART);
    int mail = col(TableId::Part, fields::MAILPART);
};

// The days have positions of their own, since PRESGG fields belong to another table than the
// GIORNO fields of a course.
struct EnrollmentColumns {
    int course = col(TableId::Presenze, fields::PRESCORSO);
    int start = col(TableId::Presenze, fields::PRESCODATA);
    int code = col(TableId::Presenze, fields::PRESCOD);
    int name = col(TableId::Presenze, fields::PRESNOME);
    int association = col(TableId::Presenze, fields::PRESASS);
    DayColumns day = dayColumns(TableId::Presenze, fields::PRESGG);
};

// Built on the first call, and once even if threads race for it. A global object instead would
// depend on the schema's own globals being initialised first.
const CourseColumns& courseColumns()
{
    static const CourseColumns c;
    return c;
}

const AssociationColumns& associationColumns()
{
    static const AssociationColumns c;
    return c;
}

const VolunteerColumns& volunteerColumns()
{
    static const VolunteerColumns c;
    return c;
}

const EnrollmentColumns& enrollmentColumns()
{
    static const EnrollmentColumns c;
    return c;
}

// A typed read of another table's row is a programming error, as a field it lacks is.
const Cursor& over(const Cursor& c, TableId table)
{
    // Compares addresses, not contents: a cursor over a copy of the definition would be refused,
    // so definitions must be passed on by reference.
    if (&c.def() != &tableDef(table))
        throw std::invalid_argument("a row of " + tableDef(table).table.toStdString() + " read from "
                                    + c.def().table.toStdString());
    return c;
}

} // namespace

CourseDays courseDays(const Cursor& courses)
{
    return days(over(courses, TableId::Corsi), courseColumns().day);
}

CourseDays enrollmentDays(const Cursor& enrollments)
{
    return days(over(enrollments, TableId::Presenze), enrollmentColumns().day);
}

// at() throws std::out_of_range for k outside 0 to 9; a negative k becomes a huge index and is
// caught the same way.
QString enrollmentDay(const Cursor& enrollments, int k)
{
    return over(enrollments, TableId::Presenze).field(enrollmentColumns().day.at(static_cast<size_t>(k)));
}

Course readCourse(const Cursor& c)
{
    over(c, TableId::Corsi);
    const CourseColumns& k = courseColumns();
    // The values fill the struct by position. Nearly all members are QString, so a swapped pair
    // would compile and put data in the wrong member; the same holds for the readers below.
    return {c.field(k.name), c.field(k.start), days(c, k.day)};
}

Association readAssociation(const Cursor& c)
{
    over(c, TableId::Associazioni);
    const AssociationColumns& k = associationColumns();
    return {c.field(k.code),  c.field(k.name), c.field(k.address),   c.field(k.locality),
            c.field(k.phone), c.field(k.mail), c.field(k.volunteers)};
}

Volunteer readVolunteer(const Cursor& c)
{
    over(c, TableId::Part);
    const VolunteerColumns& k = volunteerColumns();
    return {c.field(k.code),     c.field(k.name),  c.field(k.address),
            c.field(k.locality), c.field(k.phone), c.field(k.mail)};
}

Enrollment readEnrollment(const Cursor& c)
{
    over(c, TableId::Presenze);
    const EnrollmentColumns& k = enrollmentColumns();
    return {c.field(k.course), c.field(k.start),       c.field(k.code),
            c.field(k.name),   c.field(k.association), days(c, k.day)};
}

// Takes a plain list instead of a cursor, so there is no table to check: the list must be in the
// stored order of Presenze.
Enrollment enrollmentOf(const QStringList& values)
{
    const EnrollmentColumns& k = enrollmentColumns();
    // value() gives an empty string past the end of the list, so an empty list yields an
    // enrollment with every member empty.
    Enrollment e{values.value(k.course), values.value(k.start),       values.value(k.code),
                 values.value(k.name),   values.value(k.association), {}};
    for (int d = 0; d < kCourseDays; ++d)
        e.day[static_cast<size_t>(d)] = values.value(k.day[static_cast<size_t>(d)]);
    return e;
}

// Passes names rather than cached positions, and does not check the cursor's table.
LastChoice readLastChoice(const Cursor& c)
{
    return {c.field(fields::CORSO), c.field(fields::DATAIN), c.field(fields::DATAATT)};
}

// The check comes before the first setField(), so a cursor over the wrong table throws with
// nothing changed.
void writeCourse(Cursor& c, const Course& course)
{
    over(c, TableId::Corsi);
    const CourseColumns& k = courseColumns();
    c.setField(k.name, course.name);
    c.setField(k.start, course.start);
    setDays(c, k.day, course.day);
}

// Every field is overwritten, the volunteer number too: an Association read earlier puts back the
// number it was read with, even if the row has moved on since.
void writeAssociation(Cursor& c, const Association& a)
{
    over(c, TableId::Associazioni);
    const AssociationColumns& k = associationColumns();
    c.setField(k.code, a.code);
    c.setField(k.name, a.name);
    c.setField(k.address, a.address);
    c.setField(k.locality, a.locality);
    c.setField(k.phone, a.phone);
    c.setField(k.mail, a.mail);
    c.setField(k.volunteers, a.volunteers);
}

// To change one field, read the volunteer first and alter that value; a fresh struct would blank
// the other fields.
void writeVolunteer(Cursor& c, const Volunteer& v)
{
    over(c, TableId::Part);
    const VolunteerColumns& k = volunteerColumns();
    c.setField(k.code, v.code);
    c.setField(k.name, v.name);
    c.setField(k.address, v.address);
    c.setField(k.locality, v.locality);
    c.setField(k.phone, v.phone);
    c.setField(k.mail, v.mail);
}

// Course and start are written together with the volunteer's code, as the row carries its own
// copies of them.
void writeEnrollment(Cursor& c, const Enrollment& e)
{
    over(c, TableId::Presenze);
    const EnrollmentColumns& k = enrollmentColumns();
    c.setField(k.course, e.course);
    c.setField(k.start, e.start);
    c.setField(k.code, e.code);
    c.setField(k.name, e.name);
    c.setField(k.association, e.association);
    setDays(c, k.day, e.day);
}

// The two dates are easily swapped: DATAIN takes the start of the course, DATAATT the chosen day.
void writeLastChoice(Cursor& c, const LastChoice& choice)
{
    c.setField(fields::CORSO, choice.course);
    c.setField(fields::DATAIN, choice.start);
    c.setField(fields::DATAATT, choice.day);
}

} // namespace quendra
