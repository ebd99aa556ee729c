#pragma once
// The desk's readings the archive could not take when they were read (its server away,
// its lock held by another desk), kept in the working folder's "coda.mdb" until they are
// applied: each is appended durably before the desk acknowledges it, and they leave
// oldest first. One running desk holds the file; another desk on the same folder has
// no queue.
#include "records/journal.h"

#include <QList>
#include <QString>
#include <optional>

struct sqlite3;

namespace quendra {

struct QueuedReading {
    enum class Kind { Presence, Cancellation, Undo, JournalOnly };
    qint64 key = 0; // place in the queue
    Kind kind = Kind::Presence;
    // Cancellation and undo: the day, what it held as this desk saw it and, for an
    // undo, what it gets back.
    int day = 0;
    QString seen;
    QString value;
    // The reading as it was read (its own time, desk, code, choice, names); line.id is
    // its identity, also in the journal once applied. A journal line alone is kept whole.
    JournalLine line;
};

class ReadingQueue {
public:
    static constexpr const char* kFile = "coda.mdb";

    // Opens coda.mdb in folder, making it when missing. Throws StoreOpenError for a file
    // under that name that is not ours. held() is false while another desk holds it.
    explicit ReadingQueue(const QString& folder);
    ~ReadingQueue();
    ReadingQueue(const ReadingQueue&) = delete;
    ReadingQueue& operator=(const ReadingQueue&) = delete;

    bool held() const { return db_ != nullptr; }
    // Appends r durably (synced to disk) and gives it its key and identity; false when
    // the file refused it (a full disk).
    bool append(QueuedReading& r);
    std::optional<QueuedReading> first() const;
    bool contains(const QString& id) const;
    bool remove(qint64 key);
    bool removeId(const QString& id);
    int count() const { return count_; }
    // Readings among them (journal lines alone aside): newer readings wait behind these.
    int readings() const { return readings_; }

private:
    void countRows();
    sqlite3* db_ = nullptr;
    QString tag_; // this run's desk: host name and a number of its own
    int count_ = 0;
    int readings_ = 0;
};

} // namespace quendra
