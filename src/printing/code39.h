#pragma once
// Code 39 for the participant codes: the digits and the start/stop character, wide
// elements twice as wide as narrow ones, each character 13 modules with its gap.
#include <QChar>
#include <array>

namespace quendra {

constexpr int kCode39Modules = 13;
constexpr int kCode39StartStop = 10;

// "1" a bar module, "0" a space module; the digits at their own index, the start/stop
// character (the asterisk) at index 10.
extern const std::array<const char*, 11> kCode39Patterns;

// Pattern index of a character of the code: its digit value; anything else is drawn
// as 0.
int code39Index(QChar c);

} // namespace quendra
