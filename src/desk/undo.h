#pragma once
// Undoing the desk's last readings, one after the other back to the program's start.
#include <QString>

namespace quendra {

class Session;

// What one registration or cancellation of this desk did to an enrollment row.
struct PresenceChange {
    QString course; // the enrollment as the desk found it: PRESCORSO, PRESASS, PRESCOD
    QString assoc;
    QString code;
    QString name;
    QString start; // the course's start date and the day's date of the reading
    QString date;
    int day = 0; // 1 ... 10; 0 when the date was none of the course's days
    QString before;
    QString after;
    // The identity of the reading while it waits in the queue, empty once applied.
    QString queued;
};

// Ctrl+Z and "Annulla ultima lettura": day k of the row gets back what it held before
// the most recent change still undone, in one commit with its journal line; refused when
// the field no longer holds what this desk wrote. An undo the archive refuses stays to
// be undone by the next Ctrl+Z.
void undoLastReading(Session& s);

} // namespace quendra
