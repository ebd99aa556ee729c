#pragma once
// One reading at the desk: a code read into the code box (by a reader or by hand),
// "Registra", "Annulla" or an undo. Every message shown while it runs also goes to the
// banner, after the code read; the reading ends on one outcome, one line in the journal
// of readings and, when it was a presence or a failure, a tone.
#include "desk/banner.h"
#include "platform/messages.h"
#include "records/journal.h"

#include <QString>
#include <functional>

namespace quendra {

class Session;
struct ReadingState;

class DeskReading {
public:
    // Opens a reading, or joins the one under way (a lookup inside the trigger, the
    // trigger inside a roster click): the outermost scope ends it.
    explicit DeskReading(Session& s);
    ~DeskReading();
    DeskReading(const DeskReading&) = delete;
    DeskReading& operator=(const DeskReading&) = delete;

    // Session::msg while a reading runs: a failure, on the banner in red. A reader's
    // burst that reaches the box closes it and every further box of this reading; the
    // burst is read as the next badge once this reading is over.
    static Answer failure(Session& s, const QString& text, Buttons buttons);
    // The store refused a write of this reading to file (its message follows through
    // failure).
    static void storeRefused(Session& s, const QString& file);
    // A message of the reading that reports no failure ("Presenza annullata.").
    Answer notice(const QString& text);

    // What the code lookup found: the boxes keep the previous volunteer's texts where it
    // found nothing, and this reading's line must not name that volunteer.
    void lookedUp(bool associationFound, bool volunteerFound);
    // This reading's journal line, from the main window's boxes.
    JournalLine line(const QString& outcome, const QString& text) const;
    // Appends line to the journal inside the caller's transaction, after the lines the
    // journal refused earlier; false when refused.
    bool record(const JournalLine& line);
    // The same as t's last write, and t committed with it.
    bool recordAndCommit(Transaction& t, const JournalLine& line);
    // The transaction holding this reading's line has committed.
    void recorded();
    // Runs write (cursor writes that return false when refused) and appends line to the
    // journal in one commit: both are stored or neither is.
    bool commit(const std::function<bool()>& write, const JournalLine& line);
    // This reading is about an earlier one (an undo): its messages and its journal line
    // name that one's code, volunteer, course and day, not the boxes'.
    void about(const JournalLine& reading);
    // A message of this reading was shown already.
    bool hasFailures() const;
    // The reading's outcome, on the banner, with its tone.
    void conclude(BannerKind kind, const QString& text);

    // The reading under way was refused because the archive's server was lost: said
    // once, however many steps of the reading find it lost.
    static bool refusedForLostServer(Session& s);
    static void markRefusedForLostServer(Session& s);
    // The archive does not answer and the reading is taken by the queue: it is refused
    // aloud or queued, never refused for the archive.
    static void awayFromArchive(Session& s);
    // The reading went into the queue, its journal line with it.
    static void queued(Session& s);
    // The reading registers a presence (the trigger, "Registra"): the queue may take it.
    static void registering(Session& s);
    static bool isRegistering(Session& s);
    // The reading cancels a presence ("Annulla"): the queue may take it too.
    static void cancelling(Session& s);
    static bool isCancelling(Session& s);

    // "NOME (ASSOCIAZIONE)" of the volunteer the main window shows.
    static QString who(Session& s);

private:
    void finish();
    // The burst that closed a box of the reading goes on as the next badge.
    void finishBadge();
    // Appends the lines the journal refused earlier, oldest first; false when refused.
    bool appendUnjournaled();
    Session& s_;
    ReadingState* state_;
    bool owner_;
};

} // namespace quendra
