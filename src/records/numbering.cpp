/*
 * Keeps the numbering line either through the store's driver or in a Windows-1252 file. Each
 * function asks keepsNumbering() first, so reads and writes meet in the same place. A file takes
 * no part in a database rollback, so the transactional write registers its own undo.
 */
#include "records/numbering.h"

#include "records/sidefiles.h"
#include "records/store.h"

#include <QFile>

namespace quendra {

NumberingRead readNumbering(Store& store, const QString& filePath, QString* line)
{
    line->clear();
    Driver& d = store.driver();
    if (d.keepsNumbering()) {
        // Tells a numbering never written from a failed read, which ok() reports.
        bool present = false;
        if (!d.readNumbering(line, &present).ok())
            return NumberingRead::Unreadable;
        return present ? NumberingRead::Read : NumberingRead::Missing;
    }
    QFile f(filePath);
    if (!f.exists())
        return NumberingRead::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return NumberingRead::Unreadable;
    QByteArray bytes = f.readLine();
    // Strips any mix of line ends: "012\r\n" gives "012". An empty file counts as Read with an
    // empty line.
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    *line = fromWindows1252(bytes);
    return NumberingRead::Read;
}

bool writeNumbering(Store& store, const QString& filePath, const QString& line)
{
    Driver& d = store.driver();
    if (d.keepsNumbering())
        return d.writeNumbering(line).ok();
    return writeFileDurably(filePath, toWindows1252(line + QStringLiteral("\r\n")));
}

bool writeNumbering(Transaction& t, Store& store, const QString& filePath, const QString& line)
{
    if (store.driver().keepsNumbering())
        return writeNumbering(store, filePath, line);
    QFile before(filePath);
    // Remembered apart from the bytes, since an empty file and a missing one are undone
    // differently.
    const bool existed = before.exists();
    QByteArray bytes;
    if (existed && before.open(QIODevice::ReadOnly))
        bytes = before.readAll();
    before.close();
    if (!writeFileDurably(filePath, toWindows1252(line + QStringLiteral("\r\n"))))
        return false;
    // Registered only once the new line is written; the captures are copies because the undo runs
    // after this function has returned.
    t.onRollback([filePath, existed, bytes] {
        if (existed)
            writeFileDurably(filePath, bytes);
        else
            QFile::remove(filePath);
    });
    return true;
}

} // namespace quendra
