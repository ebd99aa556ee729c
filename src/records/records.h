#pragma once
// The rows of the four shared tables as values: what a window or a tool reads from the
// row a cursor stands on, and writes back into it. Not a second store: the cursor rules
// stay the cursors' own, these only name the fields once.
#include <QString>
#include <QStringList>
#include <array>

namespace quendra {

class Cursor;

inline constexpr int kCourseDays = 10;
using CourseDays = std::array<QString, kCourseDays>; // day[0] is the first day

struct Course {
    QString name;   // CORSO
    QString start;  // DATACORSO
    CourseDays day; // GIORNO1..10
};

struct Association {
    QString code; // CODASS
    QString name; // ASSOC
    QString address;
    QString locality;
    QString phone;
    QString mail;
    QString volunteers; // NUMPART: the last volunteer number given
};

struct Volunteer {
    QString code; // CODPART
    QString name; // NOMEPART
    QString address;
    QString locality;
    QString phone;
    QString mail;
};

struct Enrollment {
    QString course;      // PRESCORSO
    QString start;       // PRESCODATA
    QString code;        // PRESCOD
    QString name;        // PRESNOME
    QString association; // PRESASS
    CourseDays day;      // PRESGG1..10: the date of each day attended, empty where absent
};

// Tabella1: the desk's last choice, kept from one start to the next.
struct LastChoice {
    QString course; // CORSO
    QString start;  // DATAIN: the course's start date
    QString day;    // DATAATT: the day's date
};

// The row the cursor stands on (empty values on no row).
Course readCourse(const Cursor& courses);
Association readAssociation(const Cursor& associations);
Volunteer readVolunteer(const Cursor& volunteers);
Enrollment readEnrollment(const Cursor& enrollments);
LastChoice readLastChoice(const Cursor& last);
// Only the ten day fields, where a loop over many rows needs no more.
CourseDays courseDays(const Cursor& courses);
CourseDays enrollmentDays(const Cursor& enrollments);
// One day of the current enrollment row (k = 0 ... 9: day[k]), where a check needs no more.
QString enrollmentDay(const Cursor& enrollments, int k);

// An enrollment row given as its values in the table's order, as the store keeps the
// rows it last wrote (empty values where there are none).
Enrollment enrollmentOf(const QStringList& values);

// Sets every field of the edited or new row (update() stores it, as for any field).
void writeCourse(Cursor& courses, const Course& course);
void writeAssociation(Cursor& associations, const Association& association);
void writeVolunteer(Cursor& volunteers, const Volunteer& volunteer);
void writeEnrollment(Cursor& enrollments, const Enrollment& enrollment);
void writeLastChoice(Cursor& last, const LastChoice& choice);

} // namespace quendra
