/*
 * Stands in front of SQLite's default file system so that writes can be made to fail at will. The
 * constructor registers a copy of the default VFS whose open wraps each real file in a ShimFile,
 * and the shim functions pass every call on to that real file. Only the write looks at the shared
 * flag first. The destructor makes the former default the default again. The two VFS pointers and
 * the flag are shared by the whole process, so one FullDisk may live at a time.
 */
#include "support/fulldisk.h"

#include <sqlite3.h>

namespace quendra::test {

std::atomic<bool> FullDisk::full{false};

namespace {

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs shimVfs;

// SQLite sees only a sqlite3_file*, so base must stay the first member for the cast in real() to
// hold.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

int shimClose(sqlite3_file* f)
{
    return real(f)->pMethods->xClose(real(f));
}
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off)
{
    return real(f)->pMethods->xRead(real(f), buf, n, off);
}
// The flag is tested before anything is passed on, so a refused write leaves the real file as it
// was. Reads, truncation, syncs and locks go on working while the disk is full.
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
{
    if (FullDisk::full)
        return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int shimLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int shimUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int shimDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

// Version 1: no shared memory (the store keeps rollback journals) and no memory mapping,
// so that every write goes through shimWrite.
const sqlite3_io_methods shimMethods = {1,
                                        shimClose,
                                        shimRead,
                                        shimWrite,
                                        shimTruncate,
                                        shimSync,
                                        shimFileSize,
                                        shimLock,
                                        shimUnlock,
                                        shimCheckReservedLock,
                                        shimFileControl,
                                        shimSectorSize,
                                        shimDeviceCharacteristics,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // The real file's own structure lies right behind the ShimFile in the same block, which SQLite
    // allocates with szOsFile bytes. With 8-byte pointers it begins at byte 16.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    const int rc = realVfs->xOpen(realVfs, name, shim->real, flags, outFlags);
    // A null method table tells SQLite that there is no open file to close, so ours is set only
    // when there is a real one to forward to.
    shim->base.pMethods = rc == SQLITE_OK && shim->real->pMethods ? &shimMethods : nullptr;
    return rc;
}

} // namespace

FullDisk::FullDisk()
{
    full = false;
    // This must come before the registration below, after which the default would be the shim
    // itself and shimOpen would call itself.
    realVfs = sqlite3_vfs_find(nullptr);
    shimVfs = *realVfs;
    shimVfs.iVersion = 1; // no system-call overrides of the real one
    shimVfs.zName = "quendra-disco-pieno";
    // Room for both structures; with the real size alone, the real VFS would write past the end of
    // the block.
    shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
    shimVfs.xOpen = shimOpen;
    shimVfs.pNext = nullptr;
    sqlite3_vfs_register(&shimVfs, 1);
}

FullDisk::~FullDisk()
{
    full = false;
    sqlite3_vfs_unregister(&shimVfs);
    // Registering a VFS again is allowed, and the 1 makes it the default.
    sqlite3_vfs_register(realVfs, 1);
}

} // namespace quendra::test
