#include "records/alphabetical.h"

#include <QCollator>
#include <QLocale>

namespace quendra {

namespace {

const QCollator& italian()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Italian, QLocale::Italy));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Letters, digits and blanks of ASCII alone: the collation orders them as their codes do
// with case folded, at a fraction of its cost. Most names are so.
unsigned code(QChar c)
{
    return c.unicode();
}

unsigned code(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename Text>
bool plain(const Text& text)
{
    for (const auto c : text) {
        const unsigned u = code(c);
        const bool letter = (u | 0x20) >= 'a' && (u | 0x20) <= 'z';
        if (!letter && !(u >= '0' && u <= '9') && u != ' ')
            return false;
    }
    return true;
}

} // namespace

int compareAlphabetically(QStringView a, QStringView b)
{
    if (plain(a) && plain(b))
        return a.compare(b, Qt::CaseInsensitive);
    return italian().compare(a, b);
}

int compareAlphabetically(QByteArrayView a, QByteArrayView b)
{
    if (plain(a) && plain(b))
        return QLatin1StringView(a).compare(QLatin1StringView(b), Qt::CaseInsensitive);
    return italian().compare(QString::fromUtf8(a), QString::fromUtf8(b));
}

} // namespace quendra
