#pragma once
// The desk reads one badge at a time. A badge read while an earlier one cannot finish
// yet (it waits for the archive another desk keeps locked, or a box of its reading is
// open) is kept here, in order, and read once the earlier one is over: none is lost.
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>

namespace quendra {

class Session;

class PendingReadings : public QObject {
public:
    // How long a badge waits in total for the archive another desk keeps locked, and how
    // long each try waits before the desk lets the window work again.
    static constexpr int kArchiveWaitMs = 2000;
    static constexpr int kTryMs = 50;
    static constexpr int kRetryMs = 100;

    explicit PendingReadings(Session& s);

    // A badge read: read now when nothing is pending, otherwise kept behind the others.
    void add(const QString& code);
    // A code that reached the code box: true when it was kept behind the badges pending
    // (the caller does not read it now).
    bool keep(const QString& code);
    // Badges kept, the one being read or awaited included.
    int count() const { return int(badges_.size()); }
    bool waitingForArchive() const { return !badges_.empty() && badges_.front().waiting; }

    // The badge being read met the archive locked by another desk: true when it may still
    // wait (it is read again shortly and nothing is said but the banner's "In attesa
    // dell'archivio…"); false once its time is over, when it is refused aloud.
    bool waitForArchive(const QString& code);

    // Lines of the journal of readings that the archive refused while locked: tried again
    // once the desk is idle, so that every reading ends up on record.
    void journalLater();

private:
    struct Badge {
        QString code;
        QDeadlineTimer deadline;
        bool waiting = false;
    };
    void readNext();
    void scheduleNext();
    void writeJournalLines();

    Session& s_;
    std::deque<Badge> badges_;
    bool reading_ = false; // readNext is reading badges_.front()
    QTimer next_;
    QTimer journal_;
};

} // namespace quendra
