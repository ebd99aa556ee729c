/*
 * Adds, for one enrollment, the course days attended to those still to come and compares the sum
 * with a minimum; the constructor reads the dates once, so every further enrollment costs only
 * text comparisons.
 */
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
    return MinimumReach(courseDays, day, minimum).canStillReach(presences);
}

MinimumReach::MinimumReach(const QStringList& courseDays, const QString& day, int minimum)
    : courseDays_(courseDays),
      minimum_(minimum)
{
    const QDate today = calendarDate(day);
    dayIsDate_ = today.isValid();
    if (!dayIsDate_)
        return;
    toCome_.reserve(static_cast<size_t>(courseDays.size()));
    for (const QString& date : courseDays) {
        const QDate when = date.isEmpty() ? QDate() : calendarDate(date);
        toCome_.push_back(!when.isValid() || when >= today);
    }
}

bool MinimumReach::canStillReach(const QStringList& presences) const
{
    if (!dayIsDate_)
        return true;
    int reachable = 0;
    for (qsizetype k = 0; k < courseDays_.size(); ++k) {
        const QString& date = courseDays_[k];
        if (date.isEmpty())
            continue;
        // A day both attended and still to come counts once. With a minimum of 3, one day attended
        // and another ahead make 2, so the answer is no.
        if (presences.value(k) == date || toCome_[static_cast<size_t>(k)])
            ++reachable;
    }
    return reachable >= minimum_;
}

} // namespace quendra
