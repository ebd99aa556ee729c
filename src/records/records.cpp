#include "records/records.h"

#include "records/cursor.h"
#include "records/fields.h"

namespace quendra {

namespace {

CourseDays days(const Cursor& c, const QString& (*name)(int))
{
    CourseDays out;
    for (int k = 0; k < kCourseDays; ++k)
        out[k] = c.field(name(k + 1));
    return out;
}

void setDays(Cursor& c, const QString& (*name)(int), const CourseDays& values)
{
    for (int k = 0; k < kCourseDays; ++k)
        c.setField(name(k + 1), values[k]);
}

} // namespace

CourseDays courseDays(const Cursor& courses)
{
    return days(courses, fields::GIORNO);
}

CourseDays enrollmentDays(const Cursor& enrollments)
{
    return days(enrollments, fields::PRESGG);
}

Course readCourse(const Cursor& c)
{
    return {c.field(fields::CORSO), c.field(fields::DATACORSO), courseDays(c)};
}

Association readAssociation(const Cursor& c)
{
    return {c.field(fields::CODASS), c.field(fields::ASSOC),   c.field(fields::INDASS), c.field(fields::LOCASS),
            c.field(fields::TELASS), c.field(fields::MAILASS), c.field(fields::NUMPART)};
}

Volunteer readVolunteer(const Cursor& c)
{
    return {c.field(fields::CODPART), c.field(fields::NOMEPART), c.field(fields::INDPART),
            c.field(fields::LOCPART), c.field(fields::TELPART),  c.field(fields::MAILPART)};
}

Enrollment readEnrollment(const Cursor& c)
{
    return {c.field(fields::PRESCORSO), c.field(fields::PRESCODATA), c.field(fields::PRESCOD),
            c.field(fields::PRESNOME),  c.field(fields::PRESASS),    enrollmentDays(c)};
}

LastChoice readLastChoice(const Cursor& c)
{
    return {c.field(fields::CORSO), c.field(fields::DATAIN), c.field(fields::DATAATT)};
}

void writeCourse(Cursor& c, const Course& course)
{
    c.setField(fields::CORSO, course.name);
    c.setField(fields::DATACORSO, course.start);
    setDays(c, fields::GIORNO, course.day);
}

void writeAssociation(Cursor& c, const Association& a)
{
    c.setField(fields::CODASS, a.code);
    c.setField(fields::ASSOC, a.name);
    c.setField(fields::INDASS, a.address);
    c.setField(fields::LOCASS, a.locality);
    c.setField(fields::TELASS, a.phone);
    c.setField(fields::MAILASS, a.mail);
    c.setField(fields::NUMPART, a.volunteers);
}

void writeVolunteer(Cursor& c, const Volunteer& v)
{
    c.setField(fields::CODPART, v.code);
    c.setField(fields::NOMEPART, v.name);
    c.setField(fields::INDPART, v.address);
    c.setField(fields::LOCPART, v.locality);
    c.setField(fields::TELPART, v.phone);
    c.setField(fields::MAILPART, v.mail);
}

void writeEnrollment(Cursor& c, const Enrollment& e)
{
    c.setField(fields::PRESCORSO, e.course);
    c.setField(fields::PRESCODATA, e.start);
    c.setField(fields::PRESCOD, e.code);
    c.setField(fields::PRESNOME, e.name);
    c.setField(fields::PRESASS, e.association);
    setDays(c, fields::PRESGG, e.day);
}

void writeLastChoice(Cursor& c, const LastChoice& choice)
{
    c.setField(fields::CORSO, choice.course);
    c.setField(fields::DATAIN, choice.start);
    c.setField(fields::DATAATT, choice.day);
}

} // namespace quendra
