#pragma once
// The course the printing tests list and certify: ten days in March 2021, and the day
// fields of a volunteer who attended some of them.
#include <QList>
#include <QString>
#include <QStringList>

namespace quendra::test {

inline QStringList tenDays()
{
    QStringList d;
    for (int k = 1; k <= 10; ++k)
        d << QStringLiteral("%1/03/2021").arg(k, 2, 10, QLatin1Char('0'));
    return d;
}

// The ten day fields of an enrollment that attended days (1-based): the course's own dates.
inline QStringList attended(const QList<int>& days)
{
    QStringList p(10);
    for (int k : days)
        p[k - 1] = tenDays()[k - 1];
    return p;
}

} // namespace quendra::test
