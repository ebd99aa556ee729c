#pragma once
// What a window asks of the others without knowing them: the badge sheets the course
// labels window lays out.
namespace quendra {

class Navigator {
public:
    virtual ~Navigator() = default;
    // The sheet loop of the course labels window, perSheet (8 or 10) labels a sheet at
    // the origin typed there. False, with a message shown, when nothing could be printed.
    virtual bool printBadgeSheets(int perSheet) = 0;
};

} // namespace quendra
