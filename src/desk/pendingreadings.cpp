#include "desk/pendingreadings.h"

#include "desk/banner.h"
#include "desk/form1.h"
#include "desk/session.h"
#include "desk/lookup.h"
#include "desk/reading.h"
#include "platform/formcombo.h"
#include "platform/readerkeys.h"
#include "records/codes.h"
#include "records/journal.h"

#include <QApplication>
#include <QMenuBar>
#include <algorithm>

namespace quendra {

namespace {

// Seven characters and no blank: what a badge's code can be.
bool isReadableCode(const QString& text)
{
    return text.size() == kCodeLength && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

PendingReadings::PendingReadings(Session& s) : s_(s)
{
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, [this] { readNext(); });
    journal_.setInterval(1000);
    connect(&journal_, &QTimer::timeout, this, [this] { writeJournalLines(); });
}

bool PendingReadings::takeBurst(const ReaderBurst& burst, QWidget* focus)
{
    Q_UNUSED(focus);
    Form1& f = s_.form1();
    // A menu or a list left open would keep the keyboard from the code box.
    if (f.menuBar()->activeAction())
        f.menuBar()->setActiveAction(nullptr);
    bool closed = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
        closed = true;
    }
    // Closing a menu gives the keyboard back to where it was before: to the code box instead.
    if (closed)
        QTimer::singleShot(0, &f, [this, &f] {
            if (QApplication::activeWindow() && !QApplication::activeWindow()->isVisible())
                QApplication::setActiveWindow(&f);
            if (!s_.reading)
                focusCodeBox(s_);
        });
    // In front, so that the operator sees the banner; another window keeps its own texts.
    if (!f.isActiveWindow())
        f.raise();
    add(burst.text, true);
    return true;
}

void PendingReadings::add(const QString& text, bool burst)
{
    Badge b{text, QDeadlineTimer(kArchiveWaitMs)};
    b.burst = burst;
    badges_.push_back(b);
    if (badges_.size() == 1 && !reading_)
        readNext();
}

bool PendingReadings::keep(const QString& code)
{
    if (reading_ || badges_.empty())
        return false;
    add(code, false);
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
    s_.form1().banner().say(BannerKind::Waiting, QStringLiteral("In attesa dell'archivio…"));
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
    Badge& b = badges_.front();
    Form1& f = s_.form1();
    // The keyboard back to the code box for the next badge, also where no window manager
    // gives it back after a box; a question of another window keeps it.
    if (b.burst && !f.isActiveWindow() && !QApplication::activeModalWidget()) {
        s_.activation.lendKeyboard(&f);
        f.raise();
        f.activateWindow();
        // A window system that leaves the keyboard with a menu just closed.
        if (QApplication::activeWindow() && !QApplication::activeWindow()->isVisible())
            QApplication::setActiveWindow(&f);
    }
    b.waiting = false;
    const QString code = b.code;
    FormCombo* box = &s_.form1().codeBox();
    if (b.burst && s_.form1().course().isEmpty()) {
        refuseWithoutCourse();
    } else if (b.burst && !isReadableCode(code)) {
        refuseRead(code);
    } else {
        // The same code as the box shows must still change its text to be read.
        if (box->text() == code)
            box->setText(QString());
        box->setText(code);
    }
    reading_ = false;
    if (!badges_.empty() && !badges_.front().waiting)
        badges_.pop_front();
    scheduleNext();
}

void PendingReadings::refuseRead(const QString& text)
{
    DeskReading reading(s_);
    const QString shown = QStringLiteral("Lettura non valida: «%1»").arg(text);
    JournalLine line = reading.line(QStringLiteral("Lettura non valida"), shown);
    // What was read, not the boxes' volunteer.
    line.code = text;
    line.name.clear();
    line.assoc.clear();
    {
        const Store::Quiet quiet(s_.store());
        const Store::LockWait wait(s_.store(), kTryMs);
        if (!reading.commit([] { return true; }, line)) {
            s_.unjournaled << line;
            journalLater();
        }
    }
    reading.conclude(BannerKind::Failure, shown);
    focusCodeBox(s_);
}

void PendingReadings::refuseWithoutCourse()
{
    s_.form1().banner().say(BannerKind::Failure, QStringLiteral("Scegliere il corso prima di leggere i tesserini."));
    s_.playTone(Tone::Failure);
    focusCodeBox(s_);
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
