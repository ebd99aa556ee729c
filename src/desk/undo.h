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
    int day = 0; // 1 ... 10
    QString before;
    QString after;
};

// Ctrl+Z and "Annulla ultima lettura": day k of the row gets back what it held before
// the most recent change still undone, in one commit with its journal line; refused when
// the field no longer holds what this desk wrote.
void undoLastReading(Session& s);

} // namespace quendra
