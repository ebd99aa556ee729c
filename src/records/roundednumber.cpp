/*
 * Reads the text by hand in one pass from left to right, collecting the whole and fraction digits
 * as strings, then rounds on those digits and applies the sign last, so "-2,5" gives -2 just as
 * "2,5" gives 2.
 */
#include "records/roundednumber.h"

namespace quendra {

std::optional<int> roundedWholeNumber(const QString& text, int maxDigits)
{
    const QString t = text.trimmed();
    auto digit = [&](qsizetype i) { return i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); };
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    QString whole;
    while (digit(i))
        whole += t[i++];
    QString fraction;
    if (i < t.size() && (t[i] == QLatin1Char(',') || t[i] == QLatin1Char('.'))) {
        ++i;
        while (digit(i))
            fraction += t[i++];
    }
    // Leftover characters, such as a second separator or an inner blank, refuse the text. "5." and
    // ".5" pass; a lone sign or separator does not.
    if (i != t.size() || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    // Counted before rounding: with maxDigits 2, "99.5" is accepted and gives 100.
    if (whole.size() > maxDigits)
        return std::nullopt;
    // Decimal digits, not a double: 0.5 and 2.5 are exact halves however they are typed.
    int value = whole.isEmpty() ? 0 : whole.toInt();
    if (!fraction.isEmpty()) {
        const QChar first = fraction.front();
        bool beyondHalf = false;
        for (qsizetype k = 1; k < fraction.size(); ++k)
            beyondHalf = beyondHalf || fraction[k] != QLatin1Char('0');
        // 2.5 stays 2, 3.5 becomes 4, and 2.501 becomes 3 because a later digit puts it past the
        // half.
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && (beyondHalf || value % 2 == 1)))
            ++value;
    }
    return negative ? -value : value;
}

} // namespace quendra
