#include "records/attendance.h"

#include <QDate>

namespace quendra {

namespace {

QDate calendarDate(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
}

} // namespace

bool canStillReachMinimum(const QStringList& courseDays, const QStringList& presences, const QString& day, int minimum)
{
    const QDate today = calendarDate(day);
    if (!today.isValid())
        return true;
    int reachable = 0;
    for (qsizetype k = 0; k < courseDays.size(); ++k) {
        const QString& date = courseDays[k];
        if (date.isEmpty())
            continue;
        if (presences.value(k) == date) {
            ++reachable;
            continue;
        }
        const QDate when = calendarDate(date);
        if (!when.isValid() || when >= today)
            ++reachable;
    }
    return reachable >= minimum;
}

} // namespace quendra
