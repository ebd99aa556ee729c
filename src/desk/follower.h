#pragma once
// Another desk's presences on this desk's roster within a second: a cheap look at the
// archive's change counters on a timer, and the roster read again only when they moved,
// leaving the operator's focus, selection, current row and scroll where they were.
#include <QObject>
#include <QTimer>

namespace quendra {

class Session;

class RosterFollower : public QObject {
public:
    explicit RosterFollower(Session& s, QObject* parent);

    // The counters as the roster is read now: listapresenze calls it before reading.
    void rosterRead();
    // One look: reads the roster again when another desk changed it; true when it did.
    bool check();
    // Reads the roster again now, as after another desk's change (the queue applied).
    // The desk's own readings are drawn with another window of the program open too, as
    // a reading registered straight away is.
    void readAgain(bool ownReadings = false);

    static constexpr int kIntervalMs = 250;

private:
    struct Stamps {
        quint64 enrollments = 0;
        quint64 courses = 0;
        bool operator==(const Stamps&) const = default;
    };
    Stamps now() const;
    // Whether the desk is between readings with the roster on show (and, unless told
    // otherwise, no other window of the program works on the cursors).
    bool idle(bool besideOtherWindows = false) const;
    void reread(bool coursesChanged);

    Session& s_;
    QTimer timer_;
    Stamps read_;
    bool known_ = false;
};

} // namespace quendra
