/*
 * Filters a name by whole code point, not by UTF-16 unit, so format characters beyond U+FFFF are
 * recognised too.
 */
#include "records/names.h"

namespace quendra {

QString cleanName(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        if (QChar::category(code) != QChar::Other_Format) {
            out += c;
            if (pair)
                out += text.at(i + 1);
        }
        i += pair ? 1 : 0;
    }
    // Trimmed last: a blank behind a dropped zero-width space only now stands at the end.
    return out.trimmed();
}

} // namespace quendra
