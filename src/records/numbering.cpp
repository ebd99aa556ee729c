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
        bool present = false;
        if (d.readNumbering(line, &present) != 0)
            return NumberingRead::Unreadable;
        return present ? NumberingRead::Read : NumberingRead::Missing;
    }
    QFile f(filePath);
    if (!f.exists())
        return NumberingRead::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return NumberingRead::Unreadable;
    QByteArray bytes = f.readLine();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    *line = fromWindows1252(bytes);
    return NumberingRead::Read;
}

bool writeNumbering(Store& store, const QString& filePath, const QString& line)
{
    Driver& d = store.driver();
    if (d.keepsNumbering())
        return d.writeNumbering(line) == 0;
    return writeFileDurably(filePath, toWindows1252(line + QStringLiteral("\r\n")));
}

} // namespace quendra
