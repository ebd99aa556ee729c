#include "deskapi/rostertext.h"

#include "records/cursor.h"
#include "records/fields.h"
#include "records/records.h"

#include <QStringList>

namespace quendra {

QString dayHeaderRow(const Cursor& course)
{
    QStringList pieces;
    for (const QString& day : courseDays(course))
        pieces << day.left(5);
    // An empty day before a dated one keeps its five characters, so that every later
    // date stands over its own mark column; empty days at the end add only their blanks.
    qsizetype lastDated = pieces.size() - 1;
    while (lastDated >= 0 && pieces[lastDated].isEmpty())
        --lastDated;
    for (qsizetype i = 0; i < lastDated; ++i)
        pieces[i] = pieces[i].leftJustified(5, QLatin1Char(' '));
    return QStringLiteral("PARTECIPANTI").leftJustified(kRosterNameWidth, QLatin1Char(' '))
           + pieces.join(QStringLiteral("  "));
}

namespace {

template <typename DayOf, typename PresenceOf>
QString marksOf(const DayOf& dayOf, const PresenceOf& presenceOf, int* attended)
{
    QString marks;
    int count = 0;
    for (int k = 0; k < kCourseDays; ++k) {
        const QString day = dayOf(k);
        const bool present = !day.isEmpty() && presenceOf(k) == day;
        count += present ? 1 : 0;
        if (k == 0)
            marks += present ? QStringLiteral("  X  ") : QStringLiteral("     ");
        else
            marks += present ? QStringLiteral("    X  ") : QStringLiteral("       ");
    }
    if (attended)
        *attended = count;
    return marks;
}

} // namespace

QString presenceMarks(const Cursor& course, const Cursor& enrollment, int* attended)
{
    const CourseDays days = courseDays(course);
    const CourseDays attendedOn = enrollmentDays(enrollment);
    return marksOf([&](int k) { return days[static_cast<size_t>(k)]; },
                   [&](int k) { return attendedOn[static_cast<size_t>(k)]; }, attended);
}

QString volunteerRosterRow(const QStringList& courseDays, const QString& name, const QStringList& presences)
{
    return name.leftJustified(kRosterNameWidth, QLatin1Char(' '), true)
           + marksOf([&](int k) { return courseDays.value(k); }, [&](int k) { return presences.value(k); }, nullptr);
}

QString volunteerRosterRow(const Cursor& course, const Cursor& enrollment)
{
    return enrollment.field(fields::PRESNOME).leftJustified(kRosterNameWidth, QLatin1Char(' '), true)
           + presenceMarks(course, enrollment);
}

} // namespace quendra
