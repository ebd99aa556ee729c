#pragma once
// Alphabetical order as an Italian reader expects it: an accented letter beside its plain
// one, case ignored. Texts that differ only in case compare equal, so a stable sort keeps
// them in the order they came.
#include <QString>
#include <QStringList>
#include <QByteArrayView>
#include <QStringView>
#include <vector>

namespace quendra {

// Negative, zero or positive as a comes before, with or after b.
int compareAlphabetically(QStringView a, QStringView b);
// The same for texts in UTF-8, as the store holds them.
int compareAlphabetically(QByteArrayView a, QByteArrayView b);

inline bool alphabeticallyBefore(const QString& a, const QString& b)
{
    return compareAlphabetically(a, b) < 0;
}

// The positions of texts in the order of a stable sort by alphabeticallyBefore, finding
// once per text what each comparison would find again (thousands of names at every
// refill of a box, hundreds of roster rows at every badge).
std::vector<qsizetype> alphabeticalOrder(const QStringList& texts);
void sortAlphabetically(QStringList& texts);

} // namespace quendra
