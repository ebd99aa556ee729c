#pragma once
// A disk that fills up on demand: an SQLite file system wrapped around the real one, the
// default while it lives, whose writes fail with "disk full" while full is true. Only
// connections opened after it was made go through it.
#include <atomic>

namespace quendra::test {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    static std::atomic<bool> full;
};

} // namespace quendra::test
