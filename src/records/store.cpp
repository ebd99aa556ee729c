#include "records/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace quendra {

namespace {

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

void exec(sqlite3* db, const QString& sql, const QString& file)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString detail = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        const auto reason = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED
                                ? StoreOpenError::Reason::Locked
                                : StoreOpenError::Reason::Unreadable;
        throw StoreOpenError(file, reason, detail);
    }
}

// Reads an existing file without writing to it (beyond rolling back a commit cut short by
// a crash) and says whether it holds our table.
void checkExisting(const QString& path, const TableDef& def, int busyTimeoutMs)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw StoreOpenError(def.file, StoreOpenError::Reason::Unreadable, f.errorString());
    const QByteArray header = f.read(16);
    f.close();
    if (header.isEmpty())
        throw StoreOpenError(def.file, StoreOpenError::Reason::Empty, {});
    if (header != QByteArray("SQLite format 3\0", 16))
        throw StoreOpenError(def.file, StoreOpenError::Reason::NotDatabase, {});

    // A journal left by a program that died during a commit can only be rolled back by a
    // connection that may write; read-only, the file would look unreadable.
    if (QFileInfo::exists(path + QStringLiteral("-journal"))) {
        sqlite3* recover = nullptr;
        if (sqlite3_open_v2(nativePath(path).constData(), &recover, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(recover, busyTimeoutMs);
            sqlite3_exec(recover, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        }
        sqlite3_close(recover);
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(nativePath(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    if (rc != SQLITE_OK)
        throw StoreOpenError(def.file, StoreOpenError::Reason::Unreadable, QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db, busyTimeoutMs);

    QStringList columns;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, QStringLiteral("PRAGMA table_info(%1)").arg(def.table).toUtf8().constData(), -1, &st,
                            nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw StoreOpenError(def.file, StoreOpenError::Reason::Locked, {});
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        throw StoreOpenError(def.file, StoreOpenError::Reason::Damaged, QString::fromUtf8(sqlite3_errstr(rc)));
    if (primary != SQLITE_DONE && primary != SQLITE_OK)
        throw StoreOpenError(def.file, StoreOpenError::Reason::Unreadable, QString::fromUtf8(sqlite3_errstr(rc)));
    for (const QString& field : def.fields)
        if (!columns.contains(field, Qt::CaseInsensitive))
            throw StoreOpenError(def.file, StoreOpenError::Reason::WrongContent,
                                 QStringLiteral("manca la tabella %1 con il campo %2").arg(def.table, field));

    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    QString verdict;
    if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (verdict != QLatin1String("ok"))
        throw StoreOpenError(def.file, StoreOpenError::Reason::Damaged, verdict);
}

// Texts compared ignoring case, accented letters too (SQLite's NOCASE folds only A-Z).
int compareIgnoringCase(void*, int lenA, const void* a, int lenB, const void* b)
{
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), lenA);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lenB);
    return QString::compare(sa, sb, Qt::CaseInsensitive);
}

} // namespace

Store::Store(const QString& folder, int busyTimeoutMs)
    : Data1(this, TableId::Corsi), Data2(this, TableId::Associazioni), Data3(this, TableId::Part),
      Data4(this, TableId::Presenze), Data5(this, TableId::Tabella1), folder_(folder), busyTimeoutMs_(busyTimeoutMs)
{
    std::vector<bool> missing;
    for (const TableDef& def : tableDefs()) {
        const QString path = QDir(folder_).filePath(def.file);
        const bool exists = QFileInfo::exists(path);
        missing.push_back(!exists);
        if (exists)
            checkExisting(path, def, busyTimeoutMs_);
    }
    try {
        openConnection();
        createMissing(missing);
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
    for (TableId id : {TableId::Corsi, TableId::Associazioni, TableId::Part, TableId::Presenze, TableId::Tabella1})
        cursor(id).refresh();
}

Store::~Store()
{
    if (depth_ > 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

void Store::openConnection()
{
    const TableDef& first = tableDefs().front();
    const QString mainPath = QDir(folder_).filePath(first.file);
    int rc = sqlite3_open_v2(nativePath(mainPath).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK)
        throw StoreOpenError(first.file, StoreOpenError::Reason::Unreadable, QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_create_collation_v2(db_, "QUENDRA_NOCASE", SQLITE_UTF8, nullptr, compareIgnoringCase, nullptr);
    for (const TableDef& def : tableDefs()) {
        if (def.schemaName != QLatin1String("main")) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db_, "ATTACH DATABASE ?1 AS ?2", -1, &st, nullptr);
            const QByteArray path = nativePath(QDir(folder_).filePath(def.file));
            const QByteArray schema = def.schemaName.toUtf8();
            sqlite3_bind_text(st, 1, path.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, schema.constData(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                throw StoreOpenError(def.file, StoreOpenError::Reason::Unreadable, QString::fromUtf8(sqlite3_errmsg(db_)));
        }
        // A rollback journal (not WAL) keeps a commit over several files atomic; FULL
        // syncing makes every commit survive a crash of the machine.
        exec(db_, QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(def.schemaName), def.file);
        exec(db_, QStringLiteral("PRAGMA %1.synchronous = FULL").arg(def.schemaName), def.file);
    }
}

void Store::createMissing(const std::vector<bool>& missing)
{
    for (size_t i = 0; i < tableDefs().size(); ++i) {
        if (!missing[i])
            continue;
        const TableDef& def = tableDefs()[i];
        // Two desks starting on an empty folder may race here: IMMEDIATE serialises them.
        exec(db_, QStringLiteral("BEGIN IMMEDIATE"), def.file);
        try {
            QString create = def.createSql;
            create.replace(QStringLiteral("CREATE TABLE %1").arg(def.table),
                           QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2").arg(def.schemaName, def.table));
            exec(db_, create, def.file);
            if (def.table == QLatin1String("Tabella1"))
                exec(db_, QStringLiteral("INSERT INTO last.Tabella1 (CORSO) SELECT '' WHERE NOT EXISTS "
                                         "(SELECT 1 FROM last.Tabella1)"),
                     def.file);
            exec(db_, QStringLiteral("COMMIT"), def.file);
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

Cursor& Store::cursor(TableId id)
{
    switch (id) {
    case TableId::Corsi:
        return Data1;
    case TableId::Associazioni:
        return Data2;
    case TableId::Part:
        return Data3;
    case TableId::Presenze:
        return Data4;
    case TableId::Tabella1:
        break;
    }
    return Data5;
}

StoreStatus Store::statusOf(int rc) const
{
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return StoreStatus::DuplicateKey;
    if (rc == SQLITE_CONSTRAINT_CHECK)
        return StoreStatus::FieldTooSmall;
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return StoreStatus::Locked;
    return StoreStatus::Failed;
}

void Store::report(const StoreFailure& failure) const
{
    if (onFailure)
        onFailure(failure);
}

StoreStatus Store::begin()
{
    if (depth_++ > 0)
        return StoreStatus::Ok;
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        depth_ = 0;
        const StoreStatus status = statusOf(rc);
        report({status, QString(), describeStoreStatus(status, QString())});
        return status;
    }
    return StoreStatus::Ok;
}

StoreStatus Store::commit()
{
    if (depth_ == 0)
        return StoreStatus::Failed;
    if (--depth_ > 0)
        return StoreStatus::Ok;
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        const StoreStatus status = statusOf(rc);
        report({status, QString(), describeStoreStatus(status, QString())});
        return status;
    }
    return StoreStatus::Ok;
}

void Store::rollback()
{
    if (depth_ == 0)
        return;
    depth_ = 0;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Transaction::Transaction(Store& store) : store_(store), began_(store.begin()) {}

Transaction::~Transaction()
{
    if (!done_ && began_ == StoreStatus::Ok)
        store_.rollback();
}

StoreStatus Transaction::commit()
{
    if (began_ != StoreStatus::Ok)
        return began_;
    done_ = true;
    return store_.commit();
}

} // namespace quendra
