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

std::vector<qsizetype> alphabeticalOrder(const QStringList& texts)
{
    const auto n = static_cast<size_t>(texts.size());
    std::vector<qsizetype> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<qsizetype>(i);
    if (std::is_sorted(texts.begin(), texts.end(), alphabeticallyBefore))
        return order;
    // A plain text's case folding is its ASCII in lower case: compared byte by byte, it
    // orders as the case-blind comparison does.
    std::vector<bool> plainText(n);
    std::vector<QByteArray> folded(n);
    for (size_t i = 0; i < n; ++i) {
        const QString& text = texts[static_cast<qsizetype>(i)];
        plainText[i] = plain(text);
        if (plainText[i])
            folded[i] = text.toLatin1().toLower();
    }
    std::vector<std::optional<QCollatorSortKey>> keys(n);
    const auto key = [&](size_t i) -> const QCollatorSortKey& {
        if (!keys[i])
            keys[i] = italian().sortKey(texts[static_cast<qsizetype>(i)]);
        return *keys[i];
    };
    // The same answers as compareAlphabetically: a sort key compares as its collator does.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype ia, qsizetype ib) {
        const auto a = static_cast<size_t>(ia), b = static_cast<size_t>(ib);
        if (plainText[a] && plainText[b])
            return folded[a] < folded[b];
        return key(a).compare(key(b)) < 0;
    });
    return order;
}

void sortAlphabetically(QStringList& texts)
{
    const std::vector<qsizetype> order = alphabeticalOrder(texts);
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const qsizetype i : order)
        sorted << texts[i];
    texts = sorted;
}

} // namespace quendra
