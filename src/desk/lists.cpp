#include "desk/lists.h"

#include "deskapi/rostertext.h"

#include "desk/form1.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "masters/form3.h"
#include "platform/formcombo.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"

#include <QLineEdit>
#include <QListWidget>

namespace quendra {

namespace {

constexpr int kColumn = 50; // course and association names in their lists

QString padded(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

} // namespace

void courseList(Session& s)
{
    Form1& f = s.form1();
    s.pointer.hourglass();
    Cursor& d1 = s.Data1();
    d1.refresh();
    f.clearRoster();
    walk(d1, [&](Cursor& c) {
        f.mainList().addItem(padded(c.field(fields::CORSO), kColumn) + QLatin1Char(' ') + c.field(fields::DATACORSO));
    });
    s.state.modolista = ListMode::Courses;
    s.pointer.normal();
}

void associationList(Session& s)
{
    Form1& f = s.form1();
    s.pointer.hourglass();
    Cursor& d2 = s.Data2();
    d2.setRecordSource(QStringLiteral("select * from ASSOCIAZIONI order by ASSOC"));
    d2.refresh();
    f.clearRoster();
    walk(d2, [&](Cursor& c) {
        f.mainList().addItem(padded(c.field(fields::ASSOC), kColumn) + QLatin1Char(' ') + c.field(fields::LOCASS));
    });
    s.state.modolista = ListMode::Associations;
    s.pointer.normal();
}

void listaiscritti(Session& s)
{
    Form1& f = s.form1();
    const QString day = enrolledListDay(s);
    if (day.isEmpty())
        return;
    int enrolled = 0;
    int present = 0;
    f.clearRoster();
    standOnDeskCourse(s);

    const Cursor& course = s.Data1();
    addCourseHeading(s);

    Cursor& d4 = s.Data4();
    d4.setRecordSource(kEnrollmentsByAssociation);
    const QString name = f.course();
    const bool sameEdition = course.field(fields::DATACORSO) == f.courseStart();
    QString previous;
    walkCourseEnrollments(d4, name, [&](Cursor& c) {
        if (!sameEdition)
            return;
        const QString assoc = c.field(fields::PRESASS);
        if (assoc != previous) {
            addCodedRow(f, QStringLiteral(" "), QString());
            addCodedRow(f, assoc, QString());
            previous = assoc;
        }
        ++enrolled;
        for (const QString& attended : enrollmentDays(c))
            if (attended == day)
                ++present;
        addCodedRow(f, volunteerRosterRow(course, c), c.field(fields::PRESCOD));
    });

    showEnrolledCounts(s, enrolled, present);
}

void courseListRowClicked(Session& s, int row)
{
    Form1& f = s.form1();
    const QListWidgetItem* item = f.mainList().item(row);
    if (!item)
        return;
    const QString text = item->text();
    s.pointer.hourglass();
    Cursor& d1 = s.Data1();
    d1.refresh();
    const bool found = scanFirst(d1, [&](const Cursor& c) {
        return padded(c.field(fields::CORSO), kColumn) == text.left(kColumn)
               && c.field(fields::DATACORSO) == text.mid(kColumn + 1, 10);
    });
    if (found) {
        f.setCourse(d1.field(fields::CORSO), d1.field(fields::DATACORSO));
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
    s.state.assocsel = item->text().left(kColumn);
    s.state.modoassociazioni = AssociationsOpening::FromList;
    s.showWindow(&s.form3());
}

} // namespace quendra
