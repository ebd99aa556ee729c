#pragma once
// Whether a volunteer can still earn a certificate: the days attended and the course days
// still to come, counted from the day's date.
#include <QString>
#include <QStringList>
#include <vector>

namespace quendra {

// courseDays: GIORNO1 … GIORNO10 of the course (empty for no day); presences: PRESGG1 …
// PRESGG10 of the enrollment; day: the desk's day's date. False only when the days
// attended plus the days not attended that fall on the day's date or later stay below
// minimum. A course date that is no calendar date counts as still to come, and with a
// day's date that is none nobody is given up.
bool canStillReachMinimum(const QStringList& courseDays, const QStringList& presences, const QString& day, int minimum);

// The same answer for every enrollment of one course on one day's date, the dates read once
// (a roster of thousands asks it once a row).
class MinimumReach {
public:
    MinimumReach(const QStringList& courseDays, const QString& day, int minimum);
    bool canStillReach(const QStringList& presences) const;

private:
    QStringList courseDays_;
    std::vector<bool> toCome_; // per course day: on the day's date or later, or no calendar date
    bool dayIsDate_ = false;
    int minimum_ = 0;
};

} // namespace quendra
