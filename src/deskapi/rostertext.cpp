/*
 * Builds fixed-width text lines in which the dates of a header stand over the X marks of the rows
 * below. Both row forms cut or fill the name to the header's width and take their marks from one
 * template, so column widths changed there must change in the header too.
 */
#include "deskapi/rostertext.h"

#include "records/cursor.h"
#include "records/records.h"

#include <QStringList>

namespace quendra {

QString dayHeaderRow(const Cursor& course)
{
    return dayHeaderRow(courseDays(course));
}

QString dayHeaderRow(const CourseDays& course)
{
    QStringList pieces;
    for (const QString& day : course)
        pieces << day.left(5);
    // An empty day before a dated one keeps its five characters, so that every later
    // date stands over its own mark column; empty days at the end add only their blanks.
    qsizetype lastDated = pieces.size() - 1;
    // With no dated day lastDated ends at -1 and nothing is padded.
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
        // Without the isEmpty test, a day empty in both course and row would compare equal and
        // count as attended.
        const bool present = !day.isEmpty() && presenceOf(k) == day;
        count += present ? 1 : 0;
        // For k = 2 the seven characters start at offset 12 after the name, so the X falls at 16,
        // the middle of the date at 14 to 18.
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

QString presenceMarks(const CourseDays& course, const CourseDays& enrollment, int* attended)
{
    return marksOf([&](int k) { return course[static_cast<size_t>(k)]; },
                   [&](int k) { return enrollment[static_cast<size_t>(k)]; }, attended);
}

QString volunteerRosterRow(const QStringList& courseDays, const QString& name, const QStringList& presences)
{
    // The final true cuts longer names, which would otherwise push the marks out of their columns;
    // value(k) yields an empty day past a short list's end.
    return name.leftJustified(kRosterNameWidth, QLatin1Char(' '), true)
           + marksOf([&](int k) { return courseDays.value(k); }, [&](int k) { return presences.value(k); }, nullptr);
}

QString volunteerRosterRow(const CourseDays& course, const Enrollment& enrollment)
{
    return enrollment.name.leftJustified(kRosterNameWidth, QLatin1Char(' '), true)
           + presenceMarks(course, enrollment.day);
}

} // namespace quendra
