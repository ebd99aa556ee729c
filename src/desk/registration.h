#pragma once
// Registering and cancelling a presence for the main window's course, day and volunteer.
#include <QString>

namespace quendra {

class Session;

void registration(Session& s);
void cancellation(Session& s);

// Makes the roster row of a code current and visible, as no click does.
void showRosterRow(Session& s, const QString& code);

// The registration, telling whether a presence row was written to disk. A badge's
// (badge true) that meets the archive locked by another desk waits for it, read again
// shortly, instead of being refused at once.
bool registerPresence(Session& s, bool badge = false);

// When the archive's server does not answer: the reading under way is refused with a
// message saying whose presence was not stored, and true is returned.
bool refusedForLostServer(Session& s);

// "La data DATA non è un giorno del corso CORSO", the banner's start for a day's date
// that is none of the course's dates.
QString notCourseDayText(const QString& day, const QString& course);

// On leaving the day's date or the course: the banner warns when both are filled and
// the date is none of the chosen course's dates.
void checkCourseDay(Session& s);

} // namespace quendra
