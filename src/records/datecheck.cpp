/*
 * Tests a typed date by character position and text order, without converting it to numbers;
 * trimming is a separate step the check does not perform, so a leading blank shifts the slashes
 * and gets the date refused.
 */
#include "records/datecheck.h"

namespace quendra {

namespace {

// A piece from 1-based position from, as long as the text allows.
QString piece(const QString& text, qsizetype from, qsizetype len)
{
    return text.mid(from - 1, len);
}

// Ordinal comparison on character codes; a prefix comes first.
bool after(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive) > 0;
}

} // namespace

QString trimmedDate(const QString& date)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = date.size();
    while (begin < end && blank(date[begin]))
        ++begin;
    // Stopping at begin turns an all-blank text into an empty one, which isDateRefused accepts.
    while (end > begin && blank(date[end - 1]))
        --end;
    return date.mid(begin, end - begin);
}

bool isDateRefused(const QString& date)
{
    if (date.isEmpty())
        return false;
    // A cut-off year is refused too: "01/02/200" yields "200", and "2000" sorts after its own
    // prefix.
    return piece(date, 3, 1) != QLatin1String("/") || piece(date, 6, 1) != QLatin1String("/")
           || after(piece(date, 1, 2), QStringLiteral("31")) || after(piece(date, 4, 2), QStringLiteral("12"))
           || after(QStringLiteral("2000"), piece(date, 7, 4));
}

void controlladata(SharedState& state, const std::function<void(const QString&)>& showMessage)
{
    // Cleared first so that an earlier refusal does not outlast an accepted date.
    state.erroredata = false;
    if (isDateRefused(state.datacontrollo)) {
        state.erroredata = true;
        showMessage(QStringLiteral("Data errata."));
    }
}

} // namespace quendra
