/*
 * Runs the store's basic statements directly through SQLite, each prepared once in the constructor
 * and reused for every reading. A caller brackets presence and journalLine with begin and commit
 * to make them one transaction; without that, each write commits by itself. Parameters are bound
 * without copying, so the caller's byte arrays must live until the call returns.
 */
#include "storefloor.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace quendra::bench {

StoreFloor::StoreFloor(const QString& folder, int day, bool withJournal)
{
    const QDir dir(folder);
    sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("PRESENZE.mdb"))).constData(), &db_);
    if (withJournal) {
        const QByteArray journal = QFile::encodeName(dir.filePath(QStringLiteral("letture.mdb")));
        sqlite3_stmt* attach = nullptr;
        // The path is bound, so quotes in a folder name need no escaping. The attach must precede
        // the INSERT's preparation, which looks up letture.LETTURE.
        sqlite3_prepare_v2(db_, "ATTACH DATABASE ?1 AS letture", -1, &attach, nullptr);
        sqlite3_bind_text(attach, 1, journal.constData(), -1, SQLITE_STATIC);
        sqlite3_step(attach);
        sqlite3_finalize(attach);
        // Both settings belong to each database separately, so the attached one needs its own.
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; "
                     "PRAGMA letture.journal_mode = DELETE; PRAGMA letture.synchronous = FULL",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "INSERT INTO letture.LETTURE (LETCOD, LETCORSO, LETDATA) VALUES (?1, ?2, ?3)", -1,
                           &line_, nullptr);
    } else {
        sqlite3_exec(db_, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    }
    sqlite3_prepare_v2(db_, "SELECT rowid FROM PRESENZE WHERE PRESCOD = ?1 AND PRESCORSO = ?2", -1, &find_, nullptr);
    // A column name cannot be a bound parameter, so the day is fixed here: day 3 writes PRESGG3.
    sqlite3_prepare_v2(db_, QStringLiteral("UPDATE PRESENZE SET PRESGG%1 = ?1 WHERE rowid = ?2").arg(day).toUtf8(), -1,
                       &update_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT * FROM PRESENZE WHERE PRESCORSO = ?1", -1, &rows_, nullptr);
}

StoreFloor::~StoreFloor()
{
    // SQLite refuses to close a connection with unfinalized statements. Without the journal line_
    // is still null, which finalize accepts.
    for (sqlite3_stmt* st : {find_, update_, line_, rows_})
        sqlite3_finalize(st);
    sqlite3_close(db_);
}

void StoreFloor::begin()
{
    // IMMEDIATE takes the write lock at the start rather than at the first UPDATE.
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
}

void StoreFloor::commit()
{
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

void StoreFloor::presence(const QByteArray& code, const QByteArray& course, const QByteArray& date)
{
    sqlite3_bind_text(find_, 1, code.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(find_, 2, course.constData(), -1, SQLITE_STATIC);
    // With no enrollment found the rowid is 0, a value SQLite does not assign by itself, so the
    // UPDATE normally matches no row.
    const sqlite3_int64 rowid = sqlite3_step(find_) == SQLITE_ROW ? sqlite3_column_int64(find_, 0) : 0;
    // The lookup stopped on its row; the reset ends that read and lets the statement be bound
    // again.
    sqlite3_reset(find_);
    sqlite3_bind_text(update_, 1, date.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(update_, 2, rowid);
    sqlite3_step(update_);
    sqlite3_reset(update_);
}

void StoreFloor::journalLine(const QByteArray& code, const QByteArray& course, const QByteArray& date)
{
    sqlite3_bind_text(line_, 1, code.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(line_, 2, course.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(line_, 3, date.constData(), -1, SQLITE_STATIC);
    sqlite3_step(line_);
    sqlite3_reset(line_);
}

// Fields are counted by their length in bytes, numbers as text and NULL as 0. The loop takes 15
// columns from each row.
qint64 StoreFloor::readRoster(const QByteArray& course)
{
    qint64 bytes = 0;
    sqlite3_bind_text(rows_, 1, course.constData(), -1, SQLITE_STATIC);
    while (sqlite3_step(rows_) == SQLITE_ROW)
        for (int c = 0; c < 15; ++c)
            bytes += sqlite3_column_bytes(rows_, c);
    sqlite3_reset(rows_);
    return bytes;
}

} // namespace quendra::bench
