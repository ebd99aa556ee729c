#pragma once
// What the other windows may see and do of the main window: the operator's choice of
// course, start date and day, and emptying the roster with its undo list.
#include <QString>

namespace quendra {

// What the operator chose at the desk: the course, its start date, the day's date, as
// the main window shows them.
struct DeskChoice {
    QString course;
    QString start;
    QString day;
};

class DeskView {
public:
    virtual ~DeskView() = default;
    // The day's date without the blanks and tabs around it.
    virtual DeskChoice deskChoice() const = 0;
    // Puts a choice back into the main window's boxes (course, start, day, in that order).
    virtual void setDeskChoice(const DeskChoice& choice) = 0;
    // Empties the main list (and the codes behind its rows).
    virtual void clearRoster() = 0;
    // Forgets the desk's changes still undone: nothing is left to undo.
    virtual void clearUndo() = 0;
};

} // namespace quendra
