#pragma once
// The desk reads one badge at a time. A badge read while an earlier one cannot finish
// yet (it waits for the archive another desk keeps locked, or a box of its reading is
// open) is kept here, in order, and read once the earlier one is over: none is lost.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>

class QWidget;

namespace quendra {

class Session;
struct ReaderBurst;

class PendingReadings : public QObject {
public:
    // How long a badge waits in total for the archive another desk keeps locked, and how
    // long each try waits before the desk lets the window work again.
    static constexpr int kArchiveWaitMs = 2000;
    static constexpr int kTryMs = 50;
    static constexpr int kRetryMs = 100;

    explicit PendingReadings(Session& s);

    // A reader's burst, wherever the keyboard was (focus): read at the desk, now when
    // nothing is pending, otherwise behind the others.
    bool takeBurst(const ReaderBurst& burst, QWidget* focus);
    // A code that reached the code box: true when it was kept behind the badges pending
    // (the caller does not read it now).
    bool keep(const QString& code);
    // Badges kept, the one being read or awaited included.
    int count() const { return int(badges_.size()); }
    // The badge being read has others waiting behind it.
    bool moreBehind() const { return reading_ && badges_.size() > 1; }
    // Reads the next badge once the event under way is over.
    void scheduleNext();
    bool waitingForArchive() const { return !badges_.empty() && badges_.front().waiting; }
    // When the badge being read now was read, however long it then waited; invalid when
    // no kept badge is being read.
    QDateTime readAt() const { return reading_ && !badges_.empty() ? badges_.front().read : QDateTime(); }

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
        QDateTime read = QDateTime::currentDateTime();
        bool burst = false; // read by the reader (not typed into the code box)
        bool waiting = false;
    };
    void add(const QString& text, bool burst);
    void readNext();
    // A burst that is no participant code, or a burst with no course to read it for.
    void refuseRead(const QString& text);
    void refuseWithoutCourse();
    void writeJournalLines();

    Session& s_;
    std::deque<Badge> badges_;
    bool reading_ = false; // readNext is reading badges_.front()
    QTimer next_;
    QTimer journal_;
};

} // namespace quendra
