/*
 * Builds the numbered names of each day series on first use and hands out references to those
 * static strings, which callers may keep.
 */
#include "records/fields.h"

#include <array>

namespace quendra::fields {

namespace {

// Made once: the roster asks for them ten times a row.
const QString& numbered(const std::array<QString, 10>& names, int day)
{
    // Static because a reference to it is returned: day 0 or 11 gets this empty name.
    static const QString none;
    return day >= 1 && day <= 10 ? names[static_cast<size_t>(day - 1)] : none;
}

std::array<QString, 10> names(const QString& prefix)
{
    // Shifted by one: day 1 sits at index 0, which numbered() undoes.
    std::array<QString, 10> out;
    for (int k = 1; k <= 10; ++k)
        out[static_cast<size_t>(k - 1)] = prefix + QString::number(k);
    return out;
}

} // namespace

const QString& GIORNO(int day)
{
    static const std::array<QString, 10> giorno = names(QStringLiteral("GIORNO"));
    return numbered(giorno, day);
}

const QString& PRESGG(int day)
{
    static const std::array<QString, 10> presgg = names(QStringLiteral("PRESGG"));
    return numbered(presgg, day);
}

} // namespace quendra::fields
