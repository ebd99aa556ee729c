#pragma once
// Numbers typed into boxes that take whole numbers only.
#include <QString>
#include <optional>

namespace quendra {

// The number in text ("12", " -3 ", "100.5", "2,5"), rounded to a whole number, a half to
// the even neighbour; blanks around it allowed. Nothing for text that is no such number or
// whose whole part has more than maxDigits digits (leading zeros not counted).
std::optional<int> roundedWholeNumber(const QString& text, int maxDigits);

} // namespace quendra
