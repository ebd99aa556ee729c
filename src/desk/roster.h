#pragma once
// The course roster in the main window's list, and printing whatever the list shows.
#include <QString>
#include <Qt>
#include <functional>

class QListWidget;
class QListWidgetItem;

namespace quendra {

class Session;
class Form1;

void listapresenze(Session& s);
void coursePicked(Session& s); // Click of cmbcorso
void printList(Session& s);    // "Stampa"

// Puts the course cursor on the main window's course, as the activation does, when it
// stands on no row or on another course (a course list or another window moved it).
void standOnDeskCourse(Session& s);

// The day the enrolled lists (the roster and "Lista iscritti") are drawn for, with the
// list mode set; empty, and told, when the main window has no day.
QString enrolledListDay(Session& s);
// The heading rows of a course's enrolled list: course and start, a blank row, the day
// header. Returns the first.
QListWidgetItem* addCourseHeading(Session& s);
// The enrolled list's two counters, kept and shown.
void showEnrolledCounts(Session& s, int enrolled, int present);

// Every row the roster puts into List1 carries its participant code (empty for the
// heading rows) under this role, so that a row of another list is told apart.
constexpr int kRosterCodeRole = Qt::UserRole + 1;
// The enrollment's volunteer and association names, whole, for the volunteer's rows: what
// the desk can still say of a badge when its archive cannot be read.
constexpr int kRosterNameRole = Qt::UserRole + 2;
constexpr int kRosterAssociationRole = Qt::UserRole + 3;
// True on a volunteer's row whose days attended and course days still to come stay
// below the certificates' minimum; the row is shown in belowMinimumColour().
constexpr int kRosterGivenUpRole = Qt::UserRole + 4;
void markGivenUp(QListWidgetItem* item, int minimum);
bool isRosterRow(const QListWidgetItem* item);
// The first row of the main window's list that carries code beside it; -1 when none does.
int rosterRowOf(Session& s, const QString& code);

// Appends a row to the main window's list with its participant code beside it (in List2
// and on the row itself), empty for heading rows.
void addCodedRow(Form1& f, const QString& text, const QString& code, const QString& name = {},
                 const QString& association = {});

// Called for each volunteer row of the roster in list when it is drawn, or drawn again
// after a reading, with the row's code: where a row is given a colour of its own. A row
// drawn again keeps what was set on it; a roster built anew calls it for every row.
using RosterRowDecorator = std::function<void(QListWidgetItem* item, const QString& code)>;
void setRosterRowDecorator(QListWidget* list, RosterRowDecorator decorate);

} // namespace quendra
