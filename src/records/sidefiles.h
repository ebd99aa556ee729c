#pragma once
// Names and encoding of the plain-text side files in the working folder.
#include <QByteArray>
#include <QString>

namespace quendra {

struct SideFileNames {
    QString fileetichette;
    QString fileattestati;
    QString filenumass;
};

// The three side-file names for a working folder (native separators).
SideFileNames sideFileNames(const QString& workingFolder);

// Windows-1252, one byte a character; a character it cannot hold becomes '?'.
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

// Writes bytes to path replacing it whole, flushed to disk; false on any failure.
bool writeFileDurably(const QString& path, const QByteArray& bytes, bool append = false);

} // namespace quendra
