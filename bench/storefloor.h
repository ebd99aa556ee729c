#pragma once
// The floors' store work done minimally, on a connection of their own to an archive's
// PRESENZE.mdb, durable in DELETE mode as the store is: the enrollment found by code and
// course, its day written, the reading's line in the journal (letture.mdb attached), the
// course's rows read back.
#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace quendra::bench {

class StoreFloor {
public:
    // day is the 1-based course day whose PRESGG field the presence writes.
    StoreFloor(const QString& folder, int day, bool withJournal);
    ~StoreFloor();
    StoreFloor(const StoreFloor&) = delete;
    StoreFloor& operator=(const StoreFloor&) = delete;

    void begin();
    void commit();
    // The enrollment looked up by code and course, and the UPDATE of its day.
    void presence(const QByteArray& code, const QByteArray& course, const QByteArray& date);
    // The reading's line in the journal; only with the journal attached.
    void journalLine(const QByteArray& code, const QByteArray& course, const QByteArray& date);
    // Every field of the course's rows; returns the bytes read.
    qint64 readRoster(const QByteArray& course);

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* find_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* line_ = nullptr;
    sqlite3_stmt* rows_ = nullptr;
};

} // namespace quendra::bench
