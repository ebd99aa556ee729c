#pragma once
// The desk's readings while the archive cannot take them: kept durably in the queue
// (coda.mdb), acknowledged in amber, and applied oldest first as soon as the archive
// answers again, tried in the background at most once a second without holding up the
// window. Newer readings wait behind the queue, in order.
#include "records/cursor.h"
#include "records/readingqueue.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

class QLabel;

namespace quendra {

class Session;

// The roster as the desk last read it: what a reading is checked against while the
// archive does not answer.
struct ReadRoster {
    struct Enrolled {
        QString name;
        QString assoc;
        QStringList presences; // PRESGG1..10
    };
    QString course;
    QString start;
    QStringList days; // GIORNO1..10
    QHash<QString, Enrolled> byCode;
};

class DeskQueue : public QObject {
public:
    DeskQueue(Session& s, std::unique_ptr<ReadingQueue> queue);
    ~DeskQueue() override;

    // This desk holds coda.mdb (another desk on the same folder may hold it instead).
    bool available() const { return queue_->held(); }
    // Everything waiting, journal lines alone included; the readings among them.
    int waiting() const { return queue_->count(); }
    int readings() const { return queue_->readings(); }
    // Whether a reading goes into the queue now: readings are waiting, or the archive's
    // server is known to be away. Never waits for the server.
    bool takesReadings() const;
    // The badge the main window shows, for the desk's choice, into the queue, checked
    // against the roster as last read: refused aloud when its code is not among the
    // enrollments or the day's date is no course day. False when the queue could not
    // take it (the caller refuses it as before).
    bool queueBadge() { return queueReading(false); }
    // "Annulla" for the main window's volunteer, with the same checks: applied only if the
    // day still holds what the roster as last read says.
    bool queueCancellation() { return queueReading(true); }
    // An undo of a change this desk made, for when the archive answers again.
    bool queueUndo(int day, const QString& code, const QString& course, const QString& assoc, const QString& name,
                   const QString& seen, const QString& value, QString* id);
    // A journal line the archive refused, kept until it takes it; false when the queue
    // could not take it either.
    bool keepJournalLine(const JournalLine& line);
    // An undo of a reading still queued: it leaves the queue; false when it is gone.
    bool withdraw(const QString& id);
    // Tries at once, and then at most once a second, to apply the queue.
    void kick();
    // Applies what the archive takes now, within a short time; true when nothing waits.
    // fromReading: at the start of a reading, which the queue goes before.
    bool drain(bool fromReading = false);
    // "Esci" with readings waiting says they stay.
    void sayWhatStays();

    // listapresenze has read the enrollments: the roster keeps them, and the queue takes a
    // copy of its own only when a reading needs it.
    void rosterRead(const ReadRoster* live)
    {
        live_ = live;
        roster_.reset();
    }

private:
    bool queueReading(bool cancelling);
    enum class Outcome { Applied, AlreadyPresent, NotApplied, AlreadyInJournal, Later };
    Outcome apply(const QueuedReading& r, QString* reason, int* day, QString* held);
    void applied(const QueuedReading& r, Outcome o, const QString& reason, int day, const QString& held);
    void showWaiting();

    Session& s_;
    std::unique_ptr<ReadingQueue> queue_;
    ReadRoster& roster();
    const ReadRoster* live_ = nullptr;
    std::optional<ReadRoster> roster_;
    QTimer timer_;
    QLabel* label_ = nullptr;
    // Cursors of the queue's own, so that applying in the background moves none of the
    // windows' cursors.
    Cursor courses_;
    Cursor enrollments_;
    Cursor journal_;
    QStringList notApplied_;
};

} // namespace quendra
