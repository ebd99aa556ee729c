#include "records/archivelocation.h"

#include "records/pgconnection.h"
#include "records/postgresdriver.h"
#include "records/sqlitedriver.h"
#include "records/store.h"
#include "records/storestatus.h"

#include <QDir>
#include <QFile>

namespace quendra {

QString ArchiveLocation::description() const
{
    if (onServer())
        return QStringLiteral("server %1").arg(serverLabel(server));
    return QStringLiteral("cartella %1").arg(QDir::toNativeSeparators(folder));
}

ArchiveLocation archiveLocation(const QString& folder)
{
    ArchiveLocation where{folder, {}};
    QFile ini(QDir(folder).filePath(QString::fromLatin1(kArchiveIni)));
    if (!ini.exists())
        return where;
    if (!ini.open(QIODevice::ReadOnly))
        throw StoreOpenError(QString::fromLatin1(kArchiveIni), StoreOpenError::Reason::Unreadable, ini.errorString());
    // Read by hand: QSettings would split a connection string at its commas and eat
    // the backslashes of a quoted value.
    bool inSection = false;
    bool sawSection = false;
    while (!ini.atEnd()) {
        const QString line = QString::fromUtf8(ini.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection =
                line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("archivio"), Qt::CaseInsensitive) == 0;
            sawSection |= inSection;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(QLatin1String("server"), Qt::CaseInsensitive) == 0) {
            where.server = line.mid(eq + 1).trimmed();
            // As a settings editor may have written it.
            if (where.server.size() >= 2 && where.server.startsWith(QLatin1Char('"'))
                && where.server.endsWith(QLatin1Char('"')))
                where.server = where.server.mid(1, where.server.size() - 2);
        }
    }
    if (sawSection && where.server.isEmpty())
        throw StoreOpenError(QString::fromLatin1(kArchiveIni), StoreOpenError::Reason::BadSettings,
                             QStringLiteral("la sezione [archivio] non indica il server (server=...)."));
    return where;
}

} // namespace quendra

namespace quendra {

std::unique_ptr<Store> openArchive(const ArchiveLocation& where, int busyTimeoutMs)
{
    if (!where.onServer())
        return std::make_unique<Store>(where.folder, busyTimeoutMs);
    return std::make_unique<Store>(
        std::make_unique<PostgresDriver>(where.server, busyTimeoutMs), where.folder,
        std::make_unique<SqliteDriver>(where.folder, busyTimeoutMs, std::vector<TableId>{TableId::Tabella1}));
}

} // namespace quendra
