#pragma once
// What the windows read and write: the store with its five cursors, the variables they
// share for the whole run, and where the archive is.
#include "records/archivelocation.h"
#include "records/sharedstate.h"
#include "records/store.h"

#include <QString>
#include <memory>

namespace quendra {

class Workspace {
public:
    // Opens the store in workingFolder. Throws StoreOpenError when a database file is not
    // ours or the archive's server does not answer. busyTimeoutMs: how long a write waits
    // for another desk's lock.
    Workspace(const QString& workingFolder, int busyTimeoutMs);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const QString& workingFolder() const { return folder_; }
    // Where the archive is: the folder's files or a server ("quendra.ini").
    const ArchiveLocation& archive() const { return archive_; }
    Store& store() { return *store_; }
    Cursor& Data1() { return store_->Data1; }
    Cursor& Data2() { return store_->Data2; }
    Cursor& Data3() { return store_->Data3; }
    Cursor& Data4() { return store_->Data4; }
    Cursor& Data5() { return store_->Data5; }

    SharedState state;

private:
    QString folder_;
    ArchiveLocation archive_;
    std::unique_ptr<Store> store_;
};

} // namespace quendra
