/*
 * Names the side files, converts their text to and from Windows-1252, and writes their bytes
 * either by replacing the file or by appending to it.
 */
#include "records/sidefiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <unistd.h>

namespace quendra {

SideFileNames sideFileNames(const QString& workingFolder)
{
    const QDir dir(workingFolder);
    // The first two are paths inside the folder. The third is a bare name, which the caller must
    // join to the folder before opening it.
    return {QDir::toNativeSeparators(dir.filePath(QStringLiteral("etic.txt"))),
            QDir::toNativeSeparators(dir.filePath(QStringLiteral("volcert02.txt"))), QStringLiteral("numass.txt")};
}

QByteArray toWindows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // Encode one character (or surrogate pair) at a time so that only the one that has no
    // byte becomes '?'. A fresh encoder each time: resetState() does not clear the error.
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString piece = text.mid(i, len);
        i += len - 1;
        QStringEncoder enc("windows-1252");
        QByteArray b = enc.encode(piece);
        // A pair outside the code page counts as one character and so gives a single '?'.
        if (enc.hasError() || b.size() != 1) {
            out += '?';
        } else {
            out += b;
        }
    }
    return out;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QStringDecoder dec("windows-1252");
    return dec.decode(bytes);
}

bool writeFileDurably(const QString& path, const QByteArray& bytes, bool append)
{
    if (!append) {
        // QSaveFile writes to a temporary file that takes the place of path at commit(). Returning
        // before that leaves the previous contents untouched.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        if (f.write(bytes) != bytes.size())
            return false;
        return f.commit();
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Appending works on the file itself, so a write that fails partway can leave some of the
    // bytes at its end.
    if (f.write(bytes) != bytes.size())
        return false;
    // Hands Qt's buffer to the system first; fsync() would not see bytes still held there.
    if (!f.flush())
        return false;
    ::fsync(f.handle());
    return true;
}

} // namespace quendra
