#pragma once
// Shapes of the association and participant codes.
#include <QString>
#include <optional>

namespace quendra {

constexpr int kCodeLength = 7;      // a participant code is complete at seven characters
constexpr int kAssocCodeLength = 3; // its first three characters are the association's code
constexpr int kMaxAssociationNumber = 999;
constexpr int kMaxVolunteerNumber = 9999;

// "006" for 6; nothing when the number does not fit three digits.
std::optional<QString> associationCode(int number);
// "0060012" for association "006", number 12; nothing past 9999.
std::optional<QString> participantCode(const QString& codass, int number);
// "0012" for 12.
QString progressive(int number);
// The association part of a participant code (its first three characters).
QString associationPart(const QString& codpart);
// The numbering line: the number left-aligned and padded with blanks to three characters.
QString numberingText(int number);

// Reads the leading whole number of a text the way the numbering file and the counters
// are read: leading blanks skipped, digits up to the first other character. Nothing when
// the text holds no leading digit.
std::optional<int> leadingNumber(const QString& text);

} // namespace quendra
