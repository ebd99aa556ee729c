/*
 * Stores readings as text rows of one SQLite table and hands them back in rowid order, the order
 * of appending. The constructor makes the file if needed, checks its header and columns and takes
 * a lasting exclusive lock; db_ is set only once all of that has worked, and while it is null the
 * public operations answer false or nothing. A reading goes in through append(), is looked at with
 * first() and stays until remove() or removeId() takes it out. Both counts are cached: append()
 * raises them after its commit, the removals count the table again.
 */
#include "records/readingqueue.h"

#include "records/schema.h"
#include "records/sqlitecreation.h"
#include "records/sqlitedriver.h"
#include "records/storestatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <sqlite3.h>

namespace quendra {

namespace {

// Both the CREATE TABLE and the constructor's check of an existing file use this list. The INSERT
// and SELECT below name their columns themselves, so a new field has to be added there too.
const QStringList kFields{QStringLiteral("CODID"),     QStringLiteral("CODTIPO"),   QStringLiteral("CODGIORNO"),
                          QStringLiteral("CODVISTO"),  QStringLiteral("CODVALORE"), QStringLiteral("CODORA"),
                          QStringLiteral("CODPOSTO"),  QStringLiteral("CODCOD"),    QStringLiteral("CODCORSO"),
                          QStringLiteral("CODCODATA"), QStringLiteral("CODDATA"),   QStringLiteral("CODNOME"),
                          QStringLiteral("CODASS"),    QStringLiteral("CODESITO"),  QStringLiteral("CODTESTO")};

TableDef queueDef()
{
    QStringList cols;
    // The empty default lets append() insert a row without CODID and fill it in afterwards.
    for (const QString& f : kFields)
        cols << f + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    return {QStringLiteral("CODA"),
            QString::fromLatin1(ReadingQueue::kFile),
            QStringLiteral("main"),
            kFields,
            QStringLiteral("CREATE TABLE CODA (%1)").arg(cols.join(QStringLiteral(", "))),
            {},
            false,
            false};
}

// These letters are stored in the file, so changing one would misread rows already queued.
// countRows() also tests for 'G' in its SQL.
QString kindText(QueuedReading::Kind k)
{
    switch (k) {
    case QueuedReading::Kind::Presence:
        return QStringLiteral("P");
    case QueuedReading::Kind::Cancellation:
        return QStringLiteral("A");
    case QueuedReading::Kind::Undo:
        return QStringLiteral("U");
    case QueuedReading::Kind::JournalOnly:
        break;
    }
    return QStringLiteral("G");
}

// The inverse of kindText(); any other text reads as JournalOnly.
QueuedReading::Kind kindOf(const QString& t)
{
    if (t == QLatin1String("P"))
        return QueuedReading::Kind::Presence;
    if (t == QLatin1String("A"))
        return QueuedReading::Kind::Cancellation;
    if (t == QLatin1String("U"))
        return QueuedReading::Kind::Undo;
    return QueuedReading::Kind::JournalOnly;
}

QString column(sqlite3_stmt* st, int i)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    // The text is copied here because SQLite's buffer lasts only until the statement steps again
    // or is finalized. SQL NULL gives a null QString.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, i)) : QString();
}

void bindText(sqlite3_stmt* st, int i, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 is gone when this function
    // returns. The length is in bytes, not characters.
    sqlite3_bind_text(st, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

[[noreturn]] void refuse(StoreOpenError::Reason reason, const QString& detail, int rc = SQLITE_OK)
{
    throw StoreOpenError(QString::fromLatin1(ReadingQueue::kFile), reason, detail, sqliteCause(rc));
}

bool run(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

ReadingQueue::ReadingQueue(const QString& folder)
    : tag_(QStringLiteral("%1/%2")
               .arg(QSysInfo::machineHostName())
               .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')))
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFile));
    const TableDef def = queueDef();
    if (!QFileInfo::exists(path) || holdsNothing(path)) {
        // A folder that may not be written has no queue: the desk refuses aloud as before.
        try {
            FileCreation creation(folder);
            // Tested again once the FileCreation exists, so a file made by another desk in the
            // meantime is left as it is.
            if (!QFileInfo::exists(path) || holdsNothing(path))
                creation.create(def);
        } catch (const StoreOpenError& e) {
            if (e.reason() != StoreOpenError::Reason::CannotCreate)
                throw;
            return;
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        refuse(StoreOpenError::Reason::Unreadable, f.errorString(), SQLITE_CANTOPEN);
    // The header is 15 characters and a closing zero byte, hence the explicit length of 16. A
    // shorter file reads fewer bytes, compares unequal and is refused too.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        refuse(StoreOpenError::Reason::NotDatabase, {});
    // Closed before SQLite opens the file: on POSIX systems closing a second descriptor later
    // would drop the locks SQLite holds on it.
    f.close();

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle to free. The message comes from rc, so it
        // can be read after the close.
        sqlite3_close(db);
        refuse(StoreOpenError::Reason::Unreadable, QString::fromUtf8(sqlite3_errstr(rc)), rc);
    }
    // Results now carry detail in their upper bits, so the tests below mask with 0xff: 261, a kind
    // of busy, gives 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 1);
    // The desk that holds the queue keeps it locked while it runs; another one finds it
    // held at once and goes without.
    run(db, "PRAGMA journal_mode = DELETE");
    // A commit waits until the data is synced to disk, which append() relies on for its promise.
    run(db, "PRAGMA synchronous = FULL");
    // In this mode the locks are kept after COMMIT instead of being released with the transaction.
    run(db, "PRAGMA locking_mode = EXCLUSIVE");
    // No busy timeout is set, so a file held elsewhere answers at once.
    rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        sqlite3_close(db);
        return;
    }
    QStringList columns;
    sqlite3_stmt* st = nullptr;
    int step = sqlite3_prepare_v2(db, "PRAGMA table_info(CODA)", -1, &st, nullptr);
    // Column 1 of table_info is the field's name. If the prepare failed, the loop is skipped and
    // rc still holds the result of BEGIN EXCLUSIVE.
    while (step == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        columns << column(st, 1);
    sqlite3_finalize(st);
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
        // Closed by hand before each throw, because the destructor does not run for an object
        // whose constructor throws.
        sqlite3_close(db);
        refuse(StoreOpenError::Reason::Damaged, QString::fromUtf8(sqlite3_errstr(rc)), rc);
    }
    for (const QString& field : kFields) {
        // A missing table gives no columns at all and is refused on the first field, CODID. Extra
        // columns are accepted.
        if (!columns.contains(field, Qt::CaseInsensitive)) {
            sqlite3_close(db);
            refuse(StoreOpenError::Reason::WrongContent,
                   QStringLiteral("manca la tabella CODA con il campo %1").arg(field));
        }
    }
    // A write takes the exclusive lock for good.
    if (!run(db, "UPDATE CODA SET CODID = CODID WHERE 0") || !run(db, "COMMIT")) {
        sqlite3_close(db);
        return;
    }
    // Set last, so the early returns above leave held() false.
    db_ = db;
    countRows();
}

// Closing releases the file's lock; with a null db_ it does nothing.
ReadingQueue::~ReadingQueue()
{
    sqlite3_close(db_);
}

// Rows of kinds P, G and U give count_ 3 and readings_ 2. If the query fails both stay 0.
void ReadingQueue::countRows()
{
    sqlite3_stmt* st = nullptr;
    count_ = readings_ = 0;
    if (sqlite3_prepare_v2(db_, "SELECT count(*), count(*) FILTER (WHERE CODTIPO <> 'G') FROM CODA", -1, &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW) {
        count_ = sqlite3_column_int(st, 0);
        readings_ = sqlite3_column_int(st, 1);
    }
    sqlite3_finalize(st);
}

// Insert and identity share one transaction, because the identity may contain the rowid, known
// only after the insert. No row without its identity can remain.
bool ReadingQueue::append(QueuedReading& r)
{
    if (!db_)
        return false;
    if (!run(db_, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_,
                                 "INSERT INTO CODA (CODTIPO, CODGIORNO, CODVISTO, CODVALORE, CODORA, CODPOSTO, CODCOD, "
                                 "CODCORSO, CODCODATA, CODDATA, CODNOME, CODASS, CODESITO, CODTESTO) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                                 -1, &st, nullptr)
              == SQLITE_OK;
    if (ok) {
        const JournalLine& l = r.line;
        // The order must match ?1 to ?14 above. r.day is the day's number, for CODGIORNO; l.day is
        // the journal line's own text, for CODDATA.
        const QStringList values{kindText(r.kind), QString::number(r.day),
                                 r.seen,           r.value,
                                 l.time,           l.host,
                                 l.code,           l.course,
                                 l.start,          l.day,
                                 l.name,           l.assoc,
                                 l.outcome,        l.text};
        for (qsizetype i = 0; i < values.size(); ++i)
            bindText(st, static_cast<int>(i + 1), values[i]);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    // With tag "PC1/0000002a", time "09:15" and key 7 the new identity is "PC1/0000002a 09:15 #7".
    const qint64 key = sqlite3_last_insert_rowid(db_);
    // The identity: this run's desk, the reading's own time, its place in the queue. A
    // journal line that already has one keeps it.
    const QString id = r.line.id.isEmpty() ? QStringLiteral("%1 %2 #%3").arg(tag_, r.line.time).arg(key) : r.line.id;
    if (ok) {
        ok = sqlite3_prepare_v2(db_, "UPDATE CODA SET CODID = ?1 WHERE rowid = ?2", -1, &st, nullptr) == SQLITE_OK;
        if (ok) {
            bindText(st, 1, id);
            sqlite3_bind_int64(st, 2, key);
            ok = sqlite3_step(st) == SQLITE_DONE;
        }
        sqlite3_finalize(st);
    }
    // A refused COMMIT is rolled back as well, so the next append() can begin a transaction.
    if (!ok || !run(db_, "COMMIT")) {
        run(db_, "ROLLBACK");
        return false;
    }
    // The caller's reading and the counts change only after the commit; on failure they are as
    // they were.
    r.key = key;
    r.line.id = id;
    ++count_;
    if (r.kind != QueuedReading::Kind::JournalOnly)
        ++readings_;
    return true;
}

// Only looks: the row stays queued until it is removed by its key or identity, so a stop in
// between loses nothing.
std::optional<QueuedReading> ReadingQueue::first() const
{
    if (!db_)
        return std::nullopt;
    sqlite3_stmt* st = nullptr;
    std::optional<QueuedReading> out;
    if (sqlite3_prepare_v2(db_,
                           "SELECT rowid, CODID, CODTIPO, CODGIORNO, CODVISTO, CODVALORE, CODORA, CODPOSTO, CODCOD, "
                           "CODCORSO, CODCODATA, CODDATA, CODNOME, CODASS, CODESITO, CODTESTO FROM CODA "
                           "ORDER BY rowid LIMIT 1",
                           -1, &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW) {
        QueuedReading r;
        // Result columns count from 0 in the order of the SELECT, while bound parameters count
        // from 1.
        r.key = sqlite3_column_int64(st, 0);
        r.line.id = column(st, 1);
        r.kind = kindOf(column(st, 2));
        r.day = column(st, 3).toInt();
        r.seen = column(st, 4);
        r.value = column(st, 5);
        JournalLine& l = r.line;
        l.time = column(st, 6);
        l.host = column(st, 7);
        l.code = column(st, 8);
        l.course = column(st, 9);
        l.start = column(st, 10);
        l.day = column(st, 11);
        l.name = column(st, 12);
        l.assoc = column(st, 13);
        l.outcome = column(st, 14);
        l.text = column(st, 15);
        out = r;
    }
    sqlite3_finalize(st);
    return out;
}

// False also when the query itself fails.
bool ReadingQueue::contains(const QString& id) const
{
    if (!db_)
        return false;
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM CODA WHERE CODID = ?1", -1, &st, nullptr) == SQLITE_OK) {
        bindText(st, 1, id);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

// True means the statement ran, even if no row had that key; removeId() also requires a deleted
// row.
bool ReadingQueue::remove(qint64 key)
{
    if (!db_)
        return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "DELETE FROM CODA WHERE rowid = ?1", -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_int64(st, 1, key);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    // Counted anew, since the key alone does not tell whether the row was a reading or a journal
    // line.
    countRows();
    return ok;
}

bool ReadingQueue::removeId(const QString& id)
{
    if (!db_)
        return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "DELETE FROM CODA WHERE CODID = ?1", -1, &st, nullptr) == SQLITE_OK;
    int changed = 0;
    if (ok) {
        bindText(st, 1, id);
        ok = sqlite3_step(st) == SQLITE_DONE;
        changed = sqlite3_changes(db_);
    }
    sqlite3_finalize(st);
    countRows();
    return ok && changed > 0;
}

} // namespace quendra
