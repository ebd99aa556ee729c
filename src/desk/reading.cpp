#include "desk/reading.h"

#include "desk/form1.h"
#include "desk/pendingreadings.h"
#include "desk/queue.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "records/store.h"

#include <QLineEdit>
#include <optional>
#include <QRandomGenerator>
#include <QSysInfo>

namespace quendra {

namespace {

// This run of the desk, as a reading's identity names it: host and a number of its own.
const QString& deskTag()
{
    static const QString tag = QStringLiteral("%1/%2")
                                   .arg(QSysInfo::machineHostName())
                                   .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return tag;
}

QString newIdentity(const QDateTime& t)
{
    static quint64 sequence = 0;
    return QStringLiteral("%1 %2 #%3").arg(deskTag(), JournalLine::timeText(t)).arg(++sequence);
}

} // namespace

struct ReadingState {
    QDateTime started = QDateTime::currentDateTime();
    // The reading's identity in the journal: a reading whose commit was lost with its
    // server and that then went into the queue is not applied twice.
    QString id = newIdentity(started);
    QStringList failures; // banner texts of the messages shown, in order
    bool journaled = false;
    bool storeRefused = false;
    bool journalRefused = false; // the journal's own file refused: no second try
    bool failureTone = false;
    // A reader's burst closed a box, or badges wait behind this one: the rest of the
    // reading shows no box (the badges after it are read once it is over).
    bool interrupted = false;
    bool lostServer = false; // the archive's server did not answer: refused once, aloud
    // The reading this one is about, when not the boxes' (an undo of an earlier one).
    std::optional<JournalLine> subject;
    bool registering = false;
    bool cancelling = false;
    // The association or name box still shows an earlier volunteer's text.
    bool staleAssociation = false;
    bool staleName = false;
};

namespace {

void forgetStale(const ReadingState& st, JournalLine& l)
{
    if (st.staleAssociation)
        l.assoc.clear();
    if (st.staleName)
        l.name.clear();
}

// A message box of the reading: none once a reader's burst closed one; a burst that
// closes this one is the next badge.
Answer showInterruptible(Session& s, ReadingState& st, const QString& text)
{
    if (st.interrupted)
        return Answer::Ok;
    QString burst;
    const Answer answer = s.messages().showInterruptible(text, burst);
    // The operator may have read the box for a while: what follows looks at the archive anew.
    s.store().lookAgain();
    if (!burst.isEmpty())
        st.interrupted = true;
    return answer;
}

} // namespace

DeskReading::DeskReading(Session& s) : s_(s), state_(s.reading), owner_(state_ == nullptr)
{
    if (owner_) {
        // The whole reading asks the archive's change stamps once.
        s_.store().driver().beginLook();
        state_ = new ReadingState;
        state_->interrupted = s_.form1().pending().moreBehind();
        // A badge that waited behind others or for the archive is on record with the
        // time it was read: the journal keeps the volunteers' arrival times.
        if (const QDateTime read = s_.form1().pending().readAt(); read.isValid()) {
            state_->started = read;
            state_->id = newIdentity(read);
        }
        s_.reading = state_;
    }
}

DeskReading::~DeskReading()
{
    if (owner_) {
        finish();
        s_.store().driver().endLook();
    }
}

void DeskReading::finish()
{
    s_.reading = nullptr;
    const ReadingState st = *state_;
    delete state_;
    state_ = nullptr;
    if (!st.journaled && !st.failures.isEmpty()) {
        // Failures store nothing else: their line goes alone. After a refusal of the store
        // the operator has been told already; a journal that refuses too says nothing more,
        // and the line waits for the next one the journal takes.
        std::optional<Store::Quiet> quiet;
        std::optional<Store::LockWait> wait;
        if (st.storeRefused) {
            quiet.emplace(s_.store());
            // The archive locked has been waited for already: the line is kept for later.
            wait.emplace(s_.store(), PendingReadings::kTryMs);
        }
        JournalLine l = line(st.storeRefused ? QStringLiteral("Rifiuto dell'archivio") : QStringLiteral("Messaggio"),
                             st.failures.join(QStringLiteral(" | ")));
        forgetStale(st, l);
        l.time = JournalLine::timeText(st.started);
        // While the archive is away, or when it refused the journal, the line waits in the
        // queue, which keeps it across a restart; in memory only where there is no queue.
        DeskQueue* queue = s_.deskQueue();
        const bool away = !s_.store().driver().online() || st.journalRefused;
        if (queue && queue->available() && (away || queue->waiting() > 0) && queue->keepJournalLine(l))
            return finishBadge();
        s_.unjournaled << l;
        if (!st.journalRefused) {
            while (!s_.unjournaled.isEmpty()
                   && appendJournalLine(s_.store().Letture, s_.unjournaled.front()) == StoreStatus::Ok)
                s_.unjournaled.removeFirst();
            if (!s_.unjournaled.isEmpty() && queue && queue->available()) {
                // The journal refused it: kept where it survives the program.
                while (!s_.unjournaled.isEmpty() && queue->keepJournalLine(s_.unjournaled.front()))
                    s_.unjournaled.removeFirst();
            }
        }
        if (!s_.unjournaled.isEmpty())
            s_.form1().pending().journalLater();
    }
    finishBadge();
}

void DeskReading::finishBadge()
{
    // Before the next badge of the queue is read: the journal window shows this one.
    emit s_.form1().readingFinished();
    // Badges read while it ran are read now, one by one.
    s_.form1().pending().scheduleNext();
}

QString DeskReading::who(Session& s)
{
    Form1& f = s.form1();
    return QStringLiteral("%1 (%2)").arg(f.volunteerName(), f.association());
}

Answer DeskReading::failure(Session& s, const QString& text, Buttons buttons)
{
    ReadingState& st = *s.reading;
    const QString code = st.subject ? st.subject->code : s.form1().code();
    // A text that names the code itself is not given it twice.
    const QString shown =
        code.isEmpty() || text.startsWith(code + QStringLiteral(": ")) ? text : code + QStringLiteral(": ") + text;
    st.failures << shown;
    // On the banner before the box opens: the operator sees it behind the box. The first
    // message tells what went wrong; those after it follow from it.
    if (st.failures.size() == 1)
        s.form1().banner().say(BannerKind::Failure, shown);
    if (!st.failureTone) {
        st.failureTone = true;
        s.playTone(Tone::Failure);
    }
    if (st.interrupted)
        return Answer::Ok;
    if (buttons != Buttons::Ok) {
        const Answer answer = s.messages().show(text, buttons);
        s.store().lookAgain();
        return answer;
    }
    return showInterruptible(s, st, text);
}

void DeskReading::storeRefused(Session& s, const QString& file)
{
    s.reading->storeRefused = true;
    if (file == tableDef(TableId::Letture).file)
        s.reading->journalRefused = true;
}

bool DeskReading::refusedForLostServer(Session& s)
{
    return s.reading && s.reading->lostServer;
}

void DeskReading::awayFromArchive(Session& s)
{
    if (!s.reading)
        return;
    s.reading->lostServer = true;
    s.reading->storeRefused = false;
}

void DeskReading::queued(Session& s)
{
    if (s.reading)
        s.reading->journaled = true;
}

void DeskReading::registering(Session& s)
{
    if (s.reading)
        s.reading->registering = true;
}

bool DeskReading::isRegistering(Session& s)
{
    return s.reading && s.reading->registering;
}

void DeskReading::cancelling(Session& s)
{
    if (s.reading)
        s.reading->cancelling = true;
}

bool DeskReading::isCancelling(Session& s)
{
    return s.reading && s.reading->cancelling;
}

void DeskReading::markRefusedForLostServer(Session& s)
{
    if (!s.reading)
        return;
    s.reading->lostServer = true;
    // Its journal line, when the server is back in time, says the archive refused it;
    // while it is away, trying says nothing more.
    s.reading->storeRefused = true;
}

Answer DeskReading::notice(const QString& text)
{
    return showInterruptible(s_, *state_, text);
}

JournalLine DeskReading::line(const QString& outcome, const QString& text) const
{
    Form1& f = s_.form1();
    JournalLine l;
    l.time = JournalLine::timeText(state_ ? state_->started : QDateTime::currentDateTime());
    l.host = QSysInfo::machineHostName();
    l.code = f.code();
    const DeskChoice choice = s_.deskChoice();
    l.course = choice.course;
    l.start = choice.start;
    l.day = choice.day;
    l.name = f.volunteerName();
    l.assoc = f.association();
    l.outcome = outcome;
    l.text = text;
    if (state_) {
        l.id = state_->id;
        forgetStale(*state_, l);
    }
    if (state_ && state_->subject) {
        const JournalLine& about = *state_->subject;
        l.code = about.code;
        l.course = about.course;
        l.start = about.start;
        l.day = about.day;
        l.name = about.name;
        l.assoc = about.assoc;
    }
    return l;
}

void DeskReading::lookedUp(bool associationFound, bool volunteerFound)
{
    state_->staleAssociation = !associationFound;
    state_->staleName = !volunteerFound;
}

bool DeskReading::appendUnjournaled()
{
    for (const JournalLine& l : std::as_const(s_.unjournaled))
        if (appendJournalLine(s_.store().Letture, l) != StoreStatus::Ok)
            return false;
    return true;
}

bool DeskReading::record(const JournalLine& line)
{
    return appendUnjournaled() && appendJournalLine(s_.store().Letture, line) == StoreStatus::Ok;
}

bool DeskReading::recordAndCommit(Transaction& t, const JournalLine& line)
{
    return appendUnjournaled() && appendJournalLine(s_.store().Letture, line, t) == StoreStatus::Ok;
}

void DeskReading::recorded()
{
    state_->journaled = true;
    s_.unjournaled.clear();
}

bool DeskReading::commit(const std::function<bool()>& write, const JournalLine& line)
{
    Transaction t(s_.store());
    if (!t.ok() || !write() || !recordAndCommit(t, line))
        return false;
    recorded();
    return true;
}

void DeskReading::about(const JournalLine& reading)
{
    state_->subject = reading;
}

bool DeskReading::hasFailures() const
{
    return !state_->failures.isEmpty();
}

void DeskReading::conclude(BannerKind kind, const QString& text)
{
    s_.form1().banner().say(kind, text);
    if (kind == BannerKind::Registered)
        s_.playTone(Tone::Registered);
    else if (kind == BannerKind::Queued)
        s_.playTone(Tone::Queued);
    else if (kind == BannerKind::Failure && !state_->failureTone) {
        state_->failureTone = true;
        s_.playTone(Tone::Failure);
    }
}

} // namespace quendra
