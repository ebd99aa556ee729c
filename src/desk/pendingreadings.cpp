#include "desk/pendingreadings.h"

#include "desk/banner.h"
#include "desk/form1.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "records/journal.h"

namespace quendra {

PendingReadings::PendingReadings(Session& s) : s_(s)
{
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, [this] { readNext(); });
    journal_.setInterval(1000);
    connect(&journal_, &QTimer::timeout, this, [this] { writeJournalLines(); });
}

void PendingReadings::add(const QString& code)
{
    badges_.push_back({code, QDeadlineTimer(kArchiveWaitMs)});
    if (badges_.size() == 1 && !reading_)
        readNext();
}

bool PendingReadings::keep(const QString& code)
{
    if (reading_ || badges_.empty())
        return false;
    badges_.push_back({code, QDeadlineTimer(kArchiveWaitMs)});
    return true;
}

bool PendingReadings::waitForArchive(const QString& code)
{
    if (!reading_) // read straight from the code box: it waits from now
        badges_.push_front({code, QDeadlineTimer(kArchiveWaitMs)});
    Badge& b = badges_.front();
    if (b.deadline.hasExpired()) {
        if (!reading_)
            badges_.pop_front();
        return false;
    }
    b.waiting = true;
    s_.form1().lblesito->say(BannerKind::Waiting, QStringLiteral("In attesa dell'archivio…"));
    next_.start(kRetryMs);
    return true;
}

void PendingReadings::readNext()
{
    // A reading under way (a box of it is open) reads the next badge once it is over.
    if (reading_ || badges_.empty() || s_.reading) {
        if (!badges_.empty() && !reading_)
            next_.start(kRetryMs);
        return;
    }
    reading_ = true;
    badges_.front().waiting = false;
    const QString code = badges_.front().code;
    FormCombo* box = s_.form1().cmbcod;
    // The same code as the box shows must still change its text to be read.
    if (box->text() == code)
        box->setText(QString());
    box->setText(code);
    reading_ = false;
    if (!badges_.empty() && !badges_.front().waiting)
        badges_.pop_front();
    scheduleNext();
}

void PendingReadings::scheduleNext()
{
    if (!badges_.empty() && !badges_.front().waiting && !next_.isActive())
        next_.start(0);
}

void PendingReadings::journalLater()
{
    if (!journal_.isActive())
        journal_.start();
}

void PendingReadings::writeJournalLines()
{
    if (s_.unjournaled.isEmpty()) {
        journal_.stop();
        return;
    }
    if (s_.reading || reading_ || !badges_.empty() || s_.store().inTransaction())
        return;
    const Store::Quiet quiet(s_.store());
    const Store::LockWait wait(s_.store(), kTryMs);
    while (!s_.unjournaled.isEmpty()
           && appendJournalLine(s_.store().Letture, s_.unjournaled.front()) == StoreStatus::Ok)
        s_.unjournaled.removeFirst();
}

} // namespace quendra
