#include "records/alphabetical.h"

#include <QCollator>
#include <algorithm>
#include <optional>
#include <vector>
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

void sortAlphabetically(QStringList& texts)
{
    if (std::is_sorted(texts.begin(), texts.end(), alphabeticallyBefore))
        return;
    struct Entry {
        qsizetype index;
        bool plain;
        mutable std::optional<QCollatorSortKey> key;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        entries.push_back({i, plain(texts[i]), std::nullopt});
    const auto key = [&](const Entry& e) -> const QCollatorSortKey& {
        if (!e.key)
            e.key = italian().sortKey(texts[e.index]);
        return *e.key;
    };
    // The same answers as compareAlphabetically: a sort key compares as its collator does.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.plain && b.plain)
            return QStringView(texts[a.index]).compare(texts[b.index], Qt::CaseInsensitive) < 0;
        return key(a).compare(key(b)) < 0;
    });
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const Entry& e : entries)
        sorted << texts[e.index];
    texts = sorted;
}

} // namespace quendra
