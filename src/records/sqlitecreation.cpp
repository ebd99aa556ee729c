#include "records/sqlitecreation.h"

#include "records/sqlitedriver.h"
#include "records/storestatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace quendra {

namespace {

constexpr const char* kTempMark = ".nuovo-";
const QString kLockName = QStringLiteral(".quendra-creazione.lock");

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

StoreCause causeOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return StoreCause::DiskFull;
    case EROFS:
        return StoreCause::ReadOnly;
    case EACCES:
    case EPERM:
        return StoreCause::PermissionDenied;
    default:
        return StoreCause::IoError;
    }
}

bool syncPath(const QString& path, bool directory)
{
    const int fd = ::open(nativePath(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDWR);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The table and, for the last used data, its one row, in a new file at path.
int writeNewFile(const QString& path, const TableDef& def)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(nativePath(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
    QString sql = QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; BEGIN; ") + def.createSql
                  + QLatin1Char(';');
    if (def.table == QLatin1String("Tabella1"))
        sql += QStringLiteral(" INSERT INTO Tabella1 (CORSO) VALUES ('');");
    sql += QStringLiteral(" COMMIT;");
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    const int closed = sqlite3_close(db);
    return rc != SQLITE_OK ? rc : closed;
}

} // namespace

bool holdsNothing(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.size() == 0)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
        return false;
    f.close();
    sqlite3* db = nullptr;
    bool empty = false;
    if (sqlite3_open_v2(nativePath(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            empty = sqlite3_column_int64(st, 0) == 0;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return empty;
}

FileCreation::FileCreation(const QString& folder) : folder_(folder), lock_(QDir(folder).filePath(kLockName))
{
    // A folder where the lock cannot be made cannot take the files either: creating them
    // says why.
    if (!lock_.tryLock(30000))
        return;
    // What a creation cut short left, ours or another desk's: none is creating while the
    // lock is held. A piece may be a second link to a file in use: only the name goes.
    const QDir dir(folder_);
    for (const TableDef& def : tableDefs())
        for (const QString& old :
             dir.entryList({def.file + QLatin1String(kTempMark) + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(old));
}

bool FileCreation::leftoversIn(const QString& folder)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(kLockName)))
        return true;
    for (const TableDef& def : tableDefs())
        if (!dir.entryList({def.file + QLatin1String(kTempMark) + QLatin1Char('*')}, QDir::Files | QDir::Hidden)
                 .isEmpty())
            return true;
    return false;
}

void FileCreation::create(const TableDef& def)
{
    const QDir dir(folder_);
    const QString path = dir.filePath(def.file);
    const QString temp = path + QLatin1String(kTempMark) + QString::number(QRandomGenerator::global()->generate(), 16);
    auto refuse = [&](StoreCause cause, const QString& detail) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw StoreOpenError(def.file, StoreOpenError::Reason::CannotCreate, detail, cause);
    };
    const int rc = writeNewFile(temp, def);
    if (rc != SQLITE_OK)
        refuse(sqliteCause(rc), QString::fromUtf8(sqlite3_errstr(rc)));
    if (!syncPath(temp, false))
        refuse(causeOfErrno(errno), QString::fromLocal8Bit(strerror(errno)));

    if (QFileInfo::exists(path)) {
        // One that holds nothing: replaced in one step, with any journal of its own.
        QFile::remove(path + QStringLiteral("-journal"));
        if (::rename(nativePath(temp).constData(), nativePath(path).constData()) != 0)
            refuse(causeOfErrno(errno), QString::fromLocal8Bit(strerror(errno)));
    } else if (::link(nativePath(temp).constData(), nativePath(path).constData()) == 0) {
        // A link never replaces a file another program made meanwhile.
        QFile::remove(temp);
    } else if (errno == EEXIST) {
        QFile::remove(temp);
    } else if (::rename(nativePath(temp).constData(), nativePath(path).constData()) != 0) {
        // A file system without links: renamed.
        refuse(causeOfErrno(errno), QString::fromLocal8Bit(strerror(errno)));
    }
    syncPath(folder_, true);
}

} // namespace quendra
