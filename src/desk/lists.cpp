/*
 * Fills the main window's list with courses, associations or a course's enrolled volunteers, and
 * handles clicks on the first two. A row's text doubles as its key: the name is padded to a fixed
 * width, and the click handlers cut the text at the same positions to find the record again. The
 * format of a row and the cutting in its handler must therefore change together.
 */
#include "desk/lists.h"

#include "deskapi/rostertext.h"

#include "desk/form1.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "masters/form3.h"
#include "platform/formcombo.h"
#include "records/enrollments.h"
#include "records/records.h"
#include "records/scan.h"

#include <QLineEdit>
#include <QListWidget>
#include <functional>

namespace quendra {

namespace {

constexpr int kColumn = 50; // course and association names in their lists

// Gives exactly width characters: shorter texts are filled with blanks, and a 60-character name at
// width 50 loses its last 10.
QString padded(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// The main window's list in place of the roster: a row for each row of the cursor's
// source as read now, in its order.
void showTableList(Session& s, Cursor& rows, ListMode mode, const std::function<QString(const Cursor&)>& text)
{
    Form1& f = s.form1();
    s.pointer.hourglass();
    rows.refresh();
    f.clearRoster();
    walk(rows, [&](Cursor& c) { f.mainList().addItem(text(c)); });
    // listRowClicked() picks the click handler by this mode, so it must agree with the rows just
    // added.
    s.state.modolista = mode;
    s.pointer.normal();
}

} // namespace

void courseList(Session& s)
{
    showTableList(s, s.Data1(), ListMode::Courses, [](const Cursor& c) {
        const Course course = readCourse(c);
        return padded(course.name, kColumn) + QLatin1Char(' ') + course.start;
    });
}

void associationList(Session& s)
{
    Cursor& d2 = s.Data2();
    d2.setRecordSource(QStringLiteral("select * from ASSOCIAZIONI order by ASSOC"));
    showTableList(s, d2, ListMode::Associations, [](const Cursor& c) {
        const Association association = readAssociation(c);
        return padded(association.name, kColumn) + QLatin1Char(' ') + association.locality;
    });
}

// Without a day it returns before touching the list, which keeps its rows.
void listaiscritti(Session& s)
{
    Form1& f = s.form1();
    const QString day = enrolledListDay(s);
    if (day.isEmpty())
        return;
    int enrolled = 0;
    int present = 0;
    f.clearRoster();
    // Places Data1 on the desk's course, which is read from it just below.
    standOnDeskCourse(s);

    addCourseHeading(s);
    const Course course = readCourse(s.Data1());

    Cursor& d4 = s.Data4();
    d4.setRecordSource(kEnrollmentsByAssociation);
    const QString name = f.course();
    // The walk goes by course name, which several editions may share; when the start dates differ,
    // no volunteer is listed and both counts stay zero.
    const bool sameEdition = course.start == f.courseStart();
    QString previous;
    walkCourseEnrollments(d4, name, [&](Cursor& c) {
        if (!sameEdition)
            return;
        const Enrollment e = readEnrollment(c);
        // A blank row and a heading at each change of association, which relies on the rows of one
        // association coming together.
        if (e.association != previous) {
            addCodedRow(f, QStringLiteral(" "), QString());
            addCodedRow(f, e.association, QString());
            previous = e.association;
        }
        ++enrolled;
        for (const QString& attended : e.day)
            if (attended == day)
                ++present;
        // The code goes beside the volunteer's row, while headings carry an empty one; a click
        // needs it to find the person.
        addCodedRow(f, volunteerRosterRow(course.day, e), e.code);
    });

    showEnrolledCounts(s, enrolled, present);
}

void courseListRowClicked(Session& s, int row)
{
    Form1& f = s.form1();
    const QListWidgetItem* item = f.mainList().item(row);
    if (!item)
        return;
    // Copied now, because the list is cleared before the end.
    const QString text = item->text();
    s.pointer.hourglass();
    Cursor& d1 = s.Data1();
    d1.refresh();
    const bool found = scanFirst(d1, [&](const Cursor& c) {
        const Course course = readCourse(c);
        // The name fills positions 0 to 49, a blank sits at 50 and the start date takes 51 to 60.
        // The record's name is padded too, so names beyond 50 characters match on what the list
        // shows.
        return padded(course.name, kColumn) == text.left(kColumn) && course.start == text.mid(kColumn + 1, 10);
    });
    if (found) {
        const Course course = readCourse(d1);
        f.setCourse(course.name, course.start);
        f.clearRoster();
        listapresenze(s);
    }
    s.pointer.normal();
}

void associationListRowClicked(Session& s, int row)
{
    const QListWidgetItem* item = s.form1().mainList().item(row);
    if (!item)
        return;
    // The name keeps its padding blanks here, and both values are set before the window opens.
    s.state.assocsel = item->text().left(kColumn);
    s.state.modoassociazioni = AssociationsOpening::FromList;
    s.showWindow(&s.form3());
}

} // namespace quendra
