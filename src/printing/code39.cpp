/*
 * Holds the bar patterns of the digits and the start/stop character, and finds a digit's pattern
 * by its value.
 */
#include "printing/code39.h"

namespace quendra {

const std::array<const char*, 11> kCode39Patterns = {
    "1010011011010", // 0
    "1101001010110", // 1
    "1011001010110", // 2
    "1101100101010", // 3
    "1010011010110", // 4
    "1101001101010", // 5
    "1011001101010", // 6
    "1010010110110", // 7
    "1101001011010", // 8
    "1011001011010", // 9
    "1001011011010", // start/stop
};

// '7' gives 7 and 'A' gives 0, so the result stays inside the table.
int code39Index(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') ? u - u'0' : 0;
}

} // namespace quendra
