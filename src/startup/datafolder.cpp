/*
 * Resolves the data folder's relative path against the program's own folder and removes the ".."
 * steps, without checking that the result exists.
 */
#include "startup/datafolder.h"

#include <QCoreApplication>
#include <QDir>

#ifndef QUENDRA_DATA_RELATIVE
#define QUENDRA_DATA_RELATIVE "../share/quendra"
#endif

namespace quendra {

QString installedDataFolder()
{
    return QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUENDRA_DATA_RELATIVE)));
}

} // namespace quendra
