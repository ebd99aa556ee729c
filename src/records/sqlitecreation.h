#pragma once
// The database files a first start makes. Each is written whole beside its place under a
// temporary name, synced and then renamed into place: a start cut short (killed, or with
// the disk full) leaves no file or a whole one, never an empty one.
#include "records/schema.h"

#include <QLockFile>
#include <QString>

namespace quendra {

// A file under one of our names that holds nothing: 0 bytes, or an SQLite file without
// any table (and so without rows), as a start cut short by an older version left it.
bool holdsNothing(const QString& path);

// Serialises the desks that create files in one folder for as long as it lives. Once it
// holds the lock it removes the pieces of creations cut short; the lock goes with it.
class FileCreation {
public:
    explicit FileCreation(const QString& folder);
    // A creation cut short left its pieces or its lock in folder.
    static bool leftoversIn(const QString& folder);
    // Makes def's file, or replaces the one that holds nothing. Throws StoreOpenError
    // (CannotCreate, with the cause) when it cannot be written; nothing is left behind.
    void create(const TableDef& def);

private:
    QString folder_;
    QLockFile lock_;
};

} // namespace quendra
