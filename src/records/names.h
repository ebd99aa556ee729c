#pragma once
// Names as they are stored: what a person cannot see is not part of a name.
#include <QString>

namespace quendra {

// text without invisible format characters (Unicode category Cf: soft hyphen U+00AD,
// zero-width space U+200B, byte order mark...) and without blanks at either end. The
// server's collation ignores such characters and the files do not: a name cleaned at
// input compares the same on both.
QString cleanName(const QString& text);

} // namespace quendra
