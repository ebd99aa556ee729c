/*
 * Builds and takes apart fixed-width codes kept as text, padding with zeros or blanks, and returns
 * nothing for a number out of range.
 */
#include "records/codes.h"

namespace quendra {

std::optional<QString> associationCode(int number)
{
    if (number < 0 || number > kMaxAssociationNumber)
        return std::nullopt;
    return QStringLiteral("%1").arg(number, kAssocCodeLength, 10, QLatin1Char('0'));
}

QString progressive(int number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

std::optional<QString> participantCode(const QString& codass, int number)
{
    if (number < 0 || number > kMaxVolunteerNumber)
        return std::nullopt;
    return codass + progressive(number);
}

QString associationPart(const QString& codpart)
{
    return codpart.left(kAssocCodeLength);
}

QString numberingText(int number)
{
    // The last argument also cuts longer texts: 1234 gives "123".
    return QString::number(number).leftJustified(kAssocCodeLength, QLatin1Char(' '), true);
}

std::optional<int> leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    qsizetype start = i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i == start)
        return std::nullopt;
    bool ok = false;
    // Digits too many for an int make the conversion fail, which gives nothing, the same as a text
    // with no leading digit.
    const int value = text.mid(start, i - start).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace quendra
