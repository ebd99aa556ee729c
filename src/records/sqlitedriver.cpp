#include "records/sqlitedriver.h"

#include "records/alphabetical.h"
#include "records/sqlitecreation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sqlite3.h>

namespace quendra {

namespace {

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

// The engine code that says why a file could not be opened again, for the message.
int codeOfOpenError(const StoreOpenError& e)
{
    switch (e.reason()) {
    case StoreOpenError::Reason::Empty:
    case StoreOpenError::Reason::NotDatabase:
    case StoreOpenError::Reason::WrongContent:
        return SQLITE_NOTADB;
    case StoreOpenError::Reason::Damaged:
        return SQLITE_CORRUPT;
    case StoreOpenError::Reason::Locked:
        return SQLITE_BUSY;
    default:
        break;
    }
    switch (e.cause()) {
    case StoreCause::DiskFull:
        return SQLITE_FULL;
    case StoreCause::ReadOnly:
        return SQLITE_READONLY;
    case StoreCause::PermissionDenied:
        return SQLITE_PERM;
    case StoreCause::IoError:
        return SQLITE_IOERR;
    case StoreCause::Locked:
        return SQLITE_BUSY;
    case StoreCause::NotDatabase:
        return SQLITE_NOTADB;
    case StoreCause::Damaged:
        return SQLITE_CORRUPT;
    default:
        return SQLITE_CANTOPEN;
    }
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
        throw StoreOpenError(file, reason, detail, sqliteCause(rc));
    }
}

// Whether the file already has every lookup index of its table.
bool hasIndexes(sqlite3* db, const TableDef& def)
{
    for (const IndexDef& index : def.indexes) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1", -1, &st, nullptr);
        const QByteArray name = index.name.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (!found)
            return false;
    }
    return true;
}

// Reads an existing file without writing to it (beyond rolling back a commit cut short by
// a crash) and says whether it holds our table. Every page is checked where a crash left
// a journal and before indexes are added; otherwise the engine finds a damaged page
// when it reads it, and the check would cost the whole archive at every start.
void checkExisting(const QString& path, const TableDef& def, int busyTimeoutMs)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw StoreOpenError(
            def.file, StoreOpenError::Reason::Unreadable, f.errorString(),
            ::faccessat(AT_FDCWD, nativePath(path).constData(), R_OK, AT_EACCESS) != 0 && errno == EACCES
                ? StoreCause::PermissionDenied
                : StoreCause::IoError);
    const QByteArray header = f.read(16);
    f.close();
    if (header.isEmpty())
        throw StoreOpenError(def.file, StoreOpenError::Reason::Empty, {});
    if (header != QByteArray("SQLite format 3\0", 16))
        throw StoreOpenError(def.file, StoreOpenError::Reason::NotDatabase, {});

    // A journal left by a program that died during a commit can only be rolled back by a
    // connection that may write; read-only, the file would look unreadable.
    const bool crashed = QFileInfo::exists(path + QStringLiteral("-journal"));
    if (crashed) {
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
        throw StoreOpenError(def.file, StoreOpenError::Reason::Unreadable, QString::fromUtf8(sqlite3_errstr(rc)),
                             sqliteCause(rc));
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
        throw StoreOpenError(def.file, StoreOpenError::Reason::Unreadable, QString::fromUtf8(sqlite3_errstr(rc)),
                             sqliteCause(rc));
    for (const QString& field : def.fields)
        if (!columns.contains(field, Qt::CaseInsensitive) && !def.addedFields.contains(field))
            throw StoreOpenError(def.file, StoreOpenError::Reason::WrongContent,
                                 QStringLiteral("manca la tabella %1 con il campo %2").arg(def.table, field));

    if (!crashed && hasIndexes(db, def))
        return;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    QString verdict;
    if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (verdict != QLatin1String("ok"))
        throw StoreOpenError(def.file, StoreOpenError::Reason::Damaged, verdict);
}

// Texts in alphabetical order, case ignored (SQLite's NOCASE folds only A-Z and orders by
// character code, so SANTÈ would come after SANTO).
int compareIgnoringCase(void*, int lenA, const void* a, int lenB, const void* b)
{
    return compareAlphabetically(QByteArrayView(static_cast<const char*>(a), lenA),
                                 QByteArrayView(static_cast<const char*>(b), lenB));
}

class StatementRow : public RowView {
public:
    explicit StatementRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    RowKey key() const override { return sqlite3_column_int64(stmt_, 0); }
    QByteArrayView utf8(int field) const override
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, field + 1));
        return text ? QByteArrayView(text, sqlite3_column_bytes(stmt_, field + 1)) : QByteArrayView();
    }

private:
    sqlite3_stmt* stmt_;
};

void bind(sqlite3_stmt* stmt, const QStringList& params)
{
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QByteArray utf8 = params[i].toUtf8();
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }
}

// Gives a cached statement back, reset, when the call that used it ends.
struct InUse {
    sqlite3_stmt* stmt;
    bool* busy;
    bool owned;
    ~InUse()
    {
        if (owned) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        *busy = false;
    }
};

} // namespace

SqliteDriver::SqliteDriver(QString folder, int busyTimeoutMs)
    : SqliteDriver(
        std::move(folder), busyTimeoutMs,
        {TableId::Corsi, TableId::Associazioni, TableId::Part, TableId::Presenze, TableId::Tabella1, TableId::Letture})
{
}

SqliteDriver::SqliteDriver(QString folder, int busyTimeoutMs, std::vector<TableId> tables)
    : folder_(std::move(folder)),
      busyTimeoutMs_(busyTimeoutMs),
      tables_(std::move(tables))
{
}

std::vector<const TableDef*> SqliteDriver::defs() const
{
    std::vector<const TableDef*> out;
    for (TableId id : tables_)
        out.push_back(&tableDef(id));
    return out;
}

SqliteDriver::~SqliteDriver()
{
    closeConnection();
}

void SqliteDriver::closeConnection()
{
    for (const auto& [sql, c] : statements_)
        sqlite3_finalize(c.stmt);
    statements_.clear();
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
}

int SqliteDriver::reopenIfNeeded()
{
    if (!reopen_)
        return SQLITE_OK;
    if (db_ && !sqlite3_get_autocommit(db_))
        return SQLITE_OK;
    for (const auto& [sql, c] : statements_)
        if (c.busy)
            return SQLITE_OK; // a read runs further up: after it
    // The files are checked again as at start: a file put in place of ours that is no
    // archive is refused for what it is, and a missing one is not made anew here.
    for (const TableDef* def : defs()) {
        const QString path = QDir(folder_).filePath(def->file);
        if (!QFileInfo::exists(path))
            return SQLITE_NOTFOUND;
        try {
            checkExisting(path, *def, busyTimeoutMs_);
        } catch (const StoreOpenError& e) {
            return codeOfOpenError(e);
        }
    }
    closeConnection();
    try {
        openConnection();
    } catch (const StoreOpenError& e) {
        closeConnection();
        return codeOfOpenError(e);
    }
    reopen_ = false;
    ++reopens_;
    return SQLITE_OK;
}

int SqliteDriver::noted(int rc)
{
    const StoreCause cause = sqliteCause(rc);
    if (cause == StoreCause::ReadOnly || cause == StoreCause::PermissionDenied || cause == StoreCause::IoError)
        reopen_ = true;
    return rc;
}

void SqliteDriver::open()
{
    // A file under our name that holds nothing is what a first start cut short left:
    // it is made again, like a missing one.
    std::vector<bool> missing;
    for (const TableDef* def : defs()) {
        const QString path = QDir(folder_).filePath(def->file);
        missing.push_back(!QFileInfo::exists(path) || holdsNothing(path));
        if (!missing.back())
            checkExisting(path, *def, busyTimeoutMs_);
    }
    if (std::find(missing.begin(), missing.end(), true) == missing.end()) {
        // Every file is whole, but a first start killed after making them may have left
        // its pieces and its lock behind.
        if (FileCreation::leftoversIn(folder_))
            FileCreation tidy(folder_);
    } else {
        FileCreation creation(folder_);
        for (size_t i = 0; i < defs().size(); ++i) {
            const TableDef& def = *defs()[i];
            const QString path = QDir(folder_).filePath(def.file);
            if (!missing[i])
                continue;
            if (QFileInfo::exists(path) && !holdsNothing(path))
                checkExisting(path, def, busyTimeoutMs_); // another desk made it meanwhile
            else
                creation.create(def);
        }
    }
    try {
        openConnection();
        addMissingFields();
        addMissingIndexes();
    } catch (...) {
        closeConnection();
        throw;
    }
}

void SqliteDriver::openConnection()
{
    const TableDef& first = tableDefs().front();
    // Without the main file, the attached ones hang on a connection of no file.
    const bool hasMain = defs().front() == &first;
    const QByteArray mainPath = hasMain ? nativePath(QDir(folder_).filePath(first.file)) : QByteArray(":memory:");
    int rc = sqlite3_open_v2(mainPath.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        throw StoreOpenError(first.file, StoreOpenError::Reason::Unreadable, QString::fromUtf8(sqlite3_errstr(rc)),
                             sqliteCause(rc));
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_create_collation_v2(db_, "QUENDRA_NOCASE", SQLITE_UTF8, nullptr, compareIgnoringCase, nullptr);
    for (const TableDef* d : defs()) {
        const TableDef& def = *d;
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
                throw StoreOpenError(def.file, StoreOpenError::Reason::Unreadable,
                                     QString::fromUtf8(sqlite3_errmsg(db_)), sqliteCause(rc));
        }
        // A rollback journal (not WAL) keeps a commit over several files atomic; FULL
        // syncing makes every commit survive a crash of the machine.
        exec(db_, QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(def.schemaName), def.file);
        exec(db_, QStringLiteral("PRAGMA %1.synchronous = FULL").arg(def.schemaName), def.file);
        // A change of a few thousand scattered rows (a course's rename at the largest) stays
        // in memory until its commit: each spill to the file halfway costs a sync.
        exec(db_, QStringLiteral("PRAGMA %1.cache_spill = 4096").arg(def.schemaName), def.file);
    }
    // A new connection counts its versions afresh: a look starts again with it.
    looked_.clear();
    identities_.clear();
    identityPaths_.clear();
    for (const TableDef* d : defs()) {
        identityPaths_.push_back(nativePath(QDir(folder_).filePath(d->file)));
        identities_.push_back(identityOf(identityPaths_.back()));
    }
}

SqliteDriver::Identity SqliteDriver::identityOf(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {};
    return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

// A file restored from a copy while the desk runs is another file under the same name:
// the connection would go on reading, and writing, the one that was replaced.
void SqliteDriver::noticeReplacedFiles()
{
    if (!db_ || reopen_)
        return;
    for (size_t i = 0; i < identityPaths_.size() && i < identities_.size(); ++i)
        if (identityOf(identityPaths_[i]) != identities_[i]) {
            reopen_ = true;
            return;
        }
}

// A file of ours from before a field was added gets it, empty in every row, before
// anything reads it.
void SqliteDriver::addMissingFields()
{
    QStringList missing;
    QString file;
    for (const TableDef* d : defs()) {
        if (d->addedFields.isEmpty())
            continue;
        QStringList present;
        query(QStringLiteral("SELECT 0, name FROM pragma_table_info('%1', '%2')").arg(d->table, d->schemaName), {},
              [&](const RowView& row) {
                  present << row.text(0);
                  return true;
              });
        for (const QString& field : d->addedFields) {
            if (present.contains(field, Qt::CaseInsensitive))
                continue;
            missing << QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 TEXT NOT NULL DEFAULT ''")
                           .arg(d->schemaName, d->table, field);
            file = d->file;
        }
    }
    if (missing.isEmpty())
        return;
    exec(db_, QStringLiteral("BEGIN IMMEDIATE; %1; COMMIT").arg(missing.join(QStringLiteral("; "))), file);
}

// The files checked above are ours: the lookup indexes an older archive lacks are added
// in one transaction. Without the lock (another desk is writing) the archive is used as
// it is; the next start adds them.
void SqliteDriver::addMissingIndexes()
{
    QStringList missing;
    for (const TableDef* d : defs()) {
        const TableDef& def = *d;
        for (const IndexDef& index : def.indexes) {
            bool present = false;
            query(
                QStringLiteral("SELECT 0 FROM %1.sqlite_master WHERE type = 'index' AND name = ?1").arg(def.schemaName),
                {index.name}, [&](const RowView&) {
                    present = true;
                    return false;
                });
            if (present)
                continue;
            // BINARY, as the scans compare (CORSO is declared NOCASE for its uniqueness).
            QStringList columns;
            for (const QString& column : index.columns)
                columns << column + QStringLiteral(" COLLATE BINARY");
            missing << QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)")
                           .arg(def.schemaName, index.name, def.table, columns.join(QStringLiteral(", ")));
        }
    }
    if (missing.isEmpty())
        return;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    for (const QString& sql : std::as_const(missing)) {
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteDriver::setLockWait(int ms)
{
    busyTimeoutMs_ = ms;
    if (db_)
        sqlite3_busy_timeout(db_, ms);
}

EngineResult SqliteDriver::begin()
{
    noticeReplacedFiles();
    if (const int rc = reopenIfNeeded(); rc != SQLITE_OK)
        return result(rc);
    const int rc = noted(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    // Another desk may have committed since the look's stamps were taken; from now on,
    // under the write lock, none can until this transaction ends.
    if (rc == SQLITE_OK)
        looked_.clear();
    return result(rc);
}

EngineResult SqliteDriver::commit()
{
    return result(noted(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)));
}

void SqliteDriver::rollback()
{
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

StoreStatus SqliteDriver::statusOf(int rc) const
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE)
        return StoreStatus::Ok;
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return StoreStatus::DuplicateKey;
    if (rc == SQLITE_CONSTRAINT_CHECK)
        return StoreStatus::FieldTooSmall;
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return StoreStatus::Locked;
    return StoreStatus::Failed;
}

StoreCause sqliteCause(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return StoreCause::DiskFull;
    case SQLITE_READONLY:
        return StoreCause::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreCause::Locked;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return StoreCause::PermissionDenied;
    case SQLITE_CANTOPEN:
        // The journal beside the file could not be made: a folder that may not be written.
        return StoreCause::ReadOnly;
    case SQLITE_IOERR:
        return StoreCause::IoError;
    case SQLITE_NOTADB:
        return StoreCause::NotDatabase;
    case SQLITE_CORRUPT:
        return StoreCause::Damaged;
    default:
        return StoreCause::Unknown;
    }
}

EngineResult SqliteDriver::result(int rc) const
{
    const StoreStatus status = statusOf(rc);
    if (status == StoreStatus::Ok)
        return {};
    return {status, sqliteCause(rc), detailOf(rc)};
}

QString SqliteDriver::detailOf(int rc) const
{
    QString detail = QString::fromUtf8(sqlite3_errstr(rc));
    if (db_ && sqlite3_extended_errcode(db_) == rc) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        if (message != detail)
            detail += QStringLiteral(" (%1)").arg(message);
    }
    return QStringLiteral("%1 [%2]").arg(detail).arg(rc);
}

bool SqliteDriver::writable()
{
    // Writing a file there is the one sure test: permissions alone say nothing for root,
    // a read-only mount or a network share.
    QTemporaryFile probe(QDir(folder_).filePath(QStringLiteral(".quendra-prova-XXXXXX")));
    if (!probe.open())
        return false;
    for (const TableDef* def : defs())
        if (db_ && sqlite3_db_readonly(db_, def->schemaName.toUtf8().constData()) == 1)
            return false;
    return true;
}

SqliteDriver::Cached* SqliteDriver::prepared(const QString& sql, int* rc)
{
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        Cached c;
        const QByteArray utf8 = sql.toUtf8();
        *rc = sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                 &c.stmt, nullptr);
        if (*rc != SQLITE_OK) {
            sqlite3_finalize(c.stmt);
            return nullptr;
        }
        it = statements_.emplace(sql, c).first;
    }
    *rc = SQLITE_OK;
    return &it->second;
}

EngineResult SqliteDriver::query(const QString& sql, const QStringList& params,
                                 const std::function<bool(const RowView&)>& onRow)
{
    return result(step(sql, params, onRow));
}

int SqliteDriver::step(const QString& sql, const QStringList& params, const std::function<bool(const RowView&)>& onRow)
{
    if (!db_ && reopenIfNeeded() != SQLITE_OK)
        return SQLITE_CANTOPEN;
    int rc = SQLITE_OK;
    Cached* cached = prepared(sql, &rc);
    if (!cached)
        return rc;
    sqlite3_stmt* stmt = cached->stmt;
    const bool owned = cached->busy; // the same statement is running further up: use a copy
    if (owned) {
        const QByteArray utf8 = sql.toUtf8();
        rc = sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return rc;
        }
    }
    cached->busy = true;
    InUse guard{stmt, &cached->busy, owned};
    bind(stmt, params);
    const StatementRow row(stmt);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (!onRow(row))
            return SQLITE_OK;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

EngineResult SqliteDriver::execute(const QString& sql, const QStringList& params, int* changed, RowKey* inserted)
{
    return result(write(sql, params, changed, inserted));
}

int SqliteDriver::write(const QString& sql, const QStringList& params, int* changed, RowKey* inserted)
{
    if (db_ && sqlite3_get_autocommit(db_))
        noticeReplacedFiles();
    int rc = reopenIfNeeded();
    if (rc != SQLITE_OK)
        return rc;
    Cached* cached = prepared(sql, &rc);
    if (!cached)
        return rc;
    if (cached->busy)
        return SQLITE_MISUSE;
    cached->busy = true;
    InUse guard{cached->stmt, &cached->busy, false};
    bind(cached->stmt, params);
    rc = sqlite3_step(cached->stmt);
    if (rc != SQLITE_DONE)
        return noted(rc);
    if (changed)
        *changed = sqlite3_changes(db_);
    if (inserted)
        *inserted = sqlite3_last_insert_rowid(db_);
    return SQLITE_OK;
}

void SqliteDriver::beginLook()
{
    if (looks_++ == 0)
        looked_.clear();
}

void SqliteDriver::endLook()
{
    if (looks_ > 0 && --looks_ == 0)
        looked_.clear();
}

void SqliteDriver::lookAgain()
{
    looked_.clear();
}

quint64 SqliteDriver::changeStamp(TableId table)
{
    if (looks_ > 0 && !reopen_)
        if (const auto it = looked_.find(table); it != looked_.end())
            return it->second;
    noticeReplacedFiles();
    if (reopen_)
        reopenIfNeeded();
    // A new connection counts its versions afresh.
    quint64 version = reopens_ << 32;
    QString& sql = versionQueries_[table];
    if (sql.isEmpty())
        sql = QStringLiteral("PRAGMA %1.data_version").arg(tableDef(table).schemaName);
    const EngineResult asked = query(sql, {}, [&](const RowView& row) {
        version += static_cast<quint64>(row.key());
        return false;
    });
    if (looks_ > 0 && asked.ok())
        looked_[table] = version;
    return version;
}

QString SqliteDriver::tableName(const TableDef& def) const
{
    return def.schemaName + QLatin1Char('.') + def.table;
}

QString SqliteDriver::rowKey() const
{
    return QStringLiteral("rowid");
}

QString SqliteDriver::param(int n) const
{
    return QStringLiteral("?%1").arg(n);
}

QString SqliteDriver::keyEquals(int param) const
{
    return QStringLiteral("rowid = CAST(?%1 AS INTEGER)").arg(param);
}

QString SqliteDriver::keyAfter(int param) const
{
    return QStringLiteral("rowid > CAST(?%1 AS INTEGER)").arg(param);
}

QString SqliteDriver::keyAtMost(int param) const
{
    return QStringLiteral("rowid <= CAST(?%1 AS INTEGER)").arg(param);
}

QString SqliteDriver::exactEquals(const QString& field, int param) const
{
    // BINARY overrides the NOCASE that CORSO and ASSOC carry for their uniqueness.
    return QStringLiteral("%1 = ?%2 COLLATE BINARY").arg(field).arg(param);
}

QString SqliteDriver::leadingEquals(const QString& field, int length, int param) const
{
    return QStringLiteral("%1 = ?%2 COLLATE BINARY").arg(leadingPart(field, length)).arg(param);
}

QString SqliteDriver::foldedEquals(const QString& field, int param) const
{
    return QStringLiteral("%1 = ?%2 COLLATE QUENDRA_NOCASE").arg(field).arg(param);
}

QString SqliteDriver::foldedOrder(const QString& field) const
{
    return field + QStringLiteral(" COLLATE QUENDRA_NOCASE");
}

} // namespace quendra
