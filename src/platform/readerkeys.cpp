#include "platform/readerkeys.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace quendra {

namespace {

// A key this watcher lets go after holding it back: it passes on to its widget.
class ReplayedKey : public QKeyEvent {
public:
    using QKeyEvent::QKeyEvent;
};

std::vector<ReaderKeys*>& instances()
{
    static std::vector<ReaderKeys*> all;
    return all;
}

// A held key's repeats are no reader's, unless they follow a reader's character within the
// gap: Qt calls a key repeated when its release and the next press of the same key carry
// the same millisecond, as a reader's "00" often does. A held key repeats only after the
// keyboard's delay (hundreds of ms), so its first repeat never follows that quickly.
bool isReaderCharacter(const QKeyEvent& k, bool afterReaderCharacter = false)
{
    const QString text = k.text();
    return text.size() == 1 && text.front().isPrint() && (!k.isAutoRepeat() || afterReaderCharacter)
           && !(k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

ReaderBurst::Suffix suffixOf(const QKeyEvent& k)
{
    if (k.isAutoRepeat() || (k.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return ReaderBurst::Suffix::None;
    if (k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter)
        return ReaderBurst::Suffix::Return;
    if (k.key() == Qt::Key_Tab)
        return ReaderBurst::Suffix::Tab;
    return ReaderBurst::Suffix::None;
}

std::unique_ptr<QKeyEvent> copyOf(const QKeyEvent& k, QEvent::Type type)
{
    auto copy = std::make_unique<ReplayedKey>(type, k.key(), k.modifiers(), k.nativeScanCode(), k.nativeVirtualKey(),
                                              k.nativeModifiers(), k.text(), k.isAutoRepeat(), k.count());
    copy->setTimestamp(k.timestamp());
    return copy;
}

// Where the keyboard is now: an open popup or modal box first, as the window system
// would send the keys there.
QWidget* keyboardWidget()
{
    QWidget* top = QApplication::activePopupWidget();
    if (!top)
        top = QApplication::activeModalWidget();
    if (top)
        return top->focusWidget() ? top->focusWidget() : top;
    return QApplication::focusWidget();
}

} // namespace

ReaderKeys::Out ReaderKeys::keyOut(QObject* receiver, const QKeyEvent& key)
{
    Out out;
    out.receiver = receiver;
    out.key = copyOf(key, QEvent::KeyPress);
    return out;
}

ReaderKeys::ReaderKeys()
{
    instances().push_back(this);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { timeUp(); });
    qApp->installEventFilter(this);
}

ReaderKeys::~ReaderKeys()
{
    auto& all = instances();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (qApp)
        qApp->removeEventFilter(this);
}

ReaderKeys* ReaderKeys::instance()
{
    return instances().empty() ? nullptr : instances().back();
}

void ReaderKeys::putFirst()
{
    // Installing a filter again puts it ahead of the others; the oldest goes first so
    // that the newest stays ahead of all.
    for (ReaderKeys* keys : instances())
        qApp->installEventFilter(keys);
}

void ReaderKeys::closeOnBurst(QDialog* box, QString* burst)
{
    if (ReaderKeys* keys = instance()) {
        keys->box_ = box;
        keys->boxBurst_ = box ? burst : nullptr;
    }
}

bool ReaderKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        letGoBeforeClick();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A program's own keys carry no time of the window system: no burst can be told.
    if (dynamic_cast<ReplayedKey*>(key) || key->timestamp() == 0 || !onBurst || (active && !active()))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // A key held back must not trigger a shortcut first. One that goes straight on
        // keeps its shortcut check: an open drop-down list takes its Return there.
        if (takesPress(*key)) {
            event->accept();
            return true;
        }
        return false;
    }
    if (type == QEvent::KeyRelease)
        return swallowedDown_.removeOne(key->key());
    return handlePress(watched, key);
}

bool ReaderKeys::handlePress(QObject* watched, QKeyEvent* key)
{
    const ulong stamp = key->timestamp();
    const bool quick = quickAfterHeld(*key);
    // Keys of one burst that a busy machine held back for a while.
    const bool stalled =
        !run_.empty() && !quick && stamp >= lastStamp_ && stamp - lastStamp_ < ulong(kStallMs) && readingLength > 0;
    if (isReaderCharacter(*key, quick)) {
        if (!run_.empty() && !quick) {
            if (stalled && mayBridge()) {
                bridge_ = run_.size();
                hold(watched, key);
                return true;
            }
            endRun(ReaderBurst::Suffix::None);
        }
        hold(watched, key);
        return true;
    }
    const ReaderBurst::Suffix suffix = suffixOf(*key);
    if (suffix != ReaderBurst::Suffix::None
        && (quick || (stalled && bridge_ == 0 && int(run_.size()) >= kShortestBurst))) {
        swallowedDown_ << key->key();
        endRun(suffix, watched, key);
        return true;
    }
    if (!run_.empty())
        endRun(ReaderBurst::Suffix::None);
    // The suffix of a burst whose time ran out before it came.
    const qint64 suffixWait = readingLength > 0 ? kStallMs : kGapMs;
    if (suffix != ReaderBurst::Suffix::None && afterBurst_ && stamp >= lastBurstStamp_
        && stamp - lastBurstStamp_ < ulong(suffixWait)) {
        afterBurst_ = false;
        swallowedDown_ << key->key();
        return true;
    }
    afterBurst_ = false;
    lone_ = false;
    if (!out_.empty()) {
        // Behind keys still to be delivered: it keeps its place.
        swallowedDown_ << key->key();
        out_.push_back(keyOut(watched, *key));
        return true;
    }
    return false;
}

bool ReaderKeys::quickAfterHeld(const QKeyEvent& key) const
{
    const ulong stamp = key.timestamp();
    return !run_.empty() && stamp >= lastStamp_ && stamp - lastStamp_ < ulong(kGapMs);
}

bool ReaderKeys::mayBridge() const
{
    return readingLength > 0 && bridge_ == 0 && int(run_.size()) < readingLength;
}

bool ReaderKeys::takesPress(const QKeyEvent& key) const
{
    if (isReaderCharacter(key, quickAfterHeld(key)))
        return true;
    if (suffixOf(key) == ReaderBurst::Suffix::None)
        return false;
    // The suffix of a run, or a key behind the run's keys.
    if (!run_.empty() || !out_.empty())
        return true;
    const ulong stamp = key.timestamp();
    const qint64 suffixWait = readingLength > 0 ? kStallMs : kGapMs;
    return afterBurst_ && stamp >= lastBurstStamp_ && stamp - lastBurstStamp_ < ulong(suffixWait);
}

void ReaderKeys::hold(QObject* watched, QKeyEvent* key)
{
    swallowedDown_ << key->key();
    if (swallowedDown_.size() > 64) // a release the window system never sent
        swallowedDown_.removeFirst();
    run_.push_back(keyOut(watched, *key));
    lastStamp_ = key->timestamp();
    // The first key of what may be a burst waits at most the gap; the keys after it are
    // a reader's already, or two keys a person pressed together.
    // So does the key after a stall, until another follows it quickly.
    timer_.start(run_.size() == 1 || tentative() ? int(kGapMs) : int(2 * kGapMs));
    armed_.start();
    sinceKey_.start();
    extended_ = false;
    lateMs_ = 0;
}

void ReaderKeys::letGoBeforeClick()
{
    // A person's keys held back reach their widgets before the click that follows them
    // (a name typed and "Inserimento" clicked at once); a burst keeps its queued turn.
    if (run_.empty() && out_.empty())
        return;
    if (!run_.empty())
        endRun(ReaderBurst::Suffix::None);
    while (!out_.empty() && out_.front().keys.empty()) {
        Out item = std::move(out_.front());
        out_.pop_front();
        replay(item.receiver, *item.key);
    }
}

void ReaderKeys::timeUp()
{
    // The event loop was busy past the timer (a window settling at start, a roster being
    // built): keys of the burst may still wait in the window system's queue, behind it.
    // Waited for as long as the loop stays busy, up to a second.
    const qint64 waited = armed_.elapsed();
    if (waited > timer_.interval() + 10 && lateMs_ < 1000) {
        lateMs_ += waited;
        armed_.start();
        timer_.start(20);
        return;
    }
    // Two or three quick keys are no person's typing either: a busy desk may have split a
    // burst there.
    if (!tentative() && !extended_ && run_.size() >= 2 && int(run_.size()) < kShortestBurst) {
        extended_ = true;
        armed_.start();
        timer_.start(int(kGapMs));
        return;
    }
    // A reading not whole yet: the rest may come after a stall.
    if (!tentative() && readingLength > 0 && bridge_ == 0 && run_.size() >= 2 && int(run_.size()) < readingLength
        && sinceKey_.elapsed() < kStallMs) {
        armed_.start();
        timer_.start(int(kStallMs - sinceKey_.elapsed()));
        return;
    }
    endRun(ReaderBurst::Suffix::None);
}

void ReaderKeys::endRun(ReaderBurst::Suffix suffix, QObject* suffixReceiver, QKeyEvent* suffixKey)
{
    timer_.stop();
    std::vector<Out> keys = std::move(run_);
    run_.clear();
    const std::size_t bridge = std::exchange(bridge_, 0);
    const std::size_t persons = bridge == 0 ? personsKeyBeside(keys, suffix) : 0;
    if (bridge != 0 && int(keys.size()) != readingLength) {
        // No reading cut by a stall: the keys on either side are what they would have been.
        std::vector<Out> rest(std::make_move_iterator(keys.begin() + std::ptrdiff_t(bridge)),
                              std::make_move_iterator(keys.end()));
        keys.resize(bridge);
        settle(std::move(keys), ReaderBurst::Suffix::None, nullptr, nullptr);
        settle(std::move(rest), suffix, suffixReceiver, suffixKey);
    } else if (persons != 0) {
        // A person's key just before the reading, or just after it: it goes to the person's
        // box first, before the reading takes the keyboard to the desk.
        const auto at = keys.begin() + std::ptrdiff_t(persons == 1 ? 0 : persons);
        std::vector<Out> person;
        person.push_back(std::move(*at));
        keys.erase(at);
        settle(std::move(person), ReaderBurst::Suffix::None, nullptr, nullptr);
        settle(std::move(keys), suffix, suffixReceiver, suffixKey);
    } else {
        settle(std::move(keys), suffix, suffixReceiver, suffixKey);
    }
    schedule();
}

std::size_t ReaderKeys::personsKeyBeside(const std::vector<Out>& keys, ReaderBurst::Suffix suffix) const
{
    // One key more than a reading, the gap on one side of it clearly longer than any of
    // the reader's: a person pressed it a moment before the badge, or after it (a suffix would
    // have closed the reading first). Where it is, 0 when there is none.
    if (readingLength <= 0 || int(keys.size()) != readingLength + 1)
        return 0;
    std::vector<ulong> gaps;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const ulong a = keys[i - 1].key->timestamp();
        const ulong b = keys[i].key->timestamp();
        gaps.push_back(b >= a ? b - a : 0);
    }
    const auto standsOut = [&gaps](std::size_t at) {
        ulong readers = 0;
        for (std::size_t i = 0; i < gaps.size(); ++i)
            if (i != at)
                readers = std::max(readers, gaps[i]);
        return gaps[at] >= 2 * readers && gaps[at] >= readers + ulong(kReaderJitterMs);
    };
    if (standsOut(0))
        return 1;
    if (suffix == ReaderBurst::Suffix::None && standsOut(gaps.size() - 1))
        return keys.size() - 1;
    return 0;
}

void ReaderKeys::settle(std::vector<Out> keys, ReaderBurst::Suffix suffix, QObject* suffixReceiver,
                        QKeyEvent* suffixKey)
{
    QString text;
    for (const Out& k : keys)
        text += k.key->text();
    const bool lone = std::exchange(lone_, false);
    if (text.size() >= kShortestBurst) {
        // Its first key went on alone before a stall: a person does not type one key and
        // then a reading less that key.
        const ulong first = keys.front().key->timestamp();
        if (lone && readingLength > 0 && text.size() == readingLength - 1 && first >= loneStamp_
            && first - loneStamp_ < ulong(kStallMs))
            text.prepend(loneText_);
        lastBurstStamp_ = keys.back().key->timestamp();
        afterBurst_ = suffix == ReaderBurst::Suffix::None;
        Out burst;
        burst.burst = {text, suffix};
        burst.keys = std::move(keys);
        if (suffixKey)
            burst.keys.push_back(keyOut(suffixReceiver, *suffixKey));
        out_.push_back(std::move(burst));
        return;
    }
    if (keys.size() == 1 && !suffixKey) {
        lone_ = true;
        loneText_ = text;
        loneStamp_ = keys.front().key->timestamp();
    }
    for (Out& k : keys)
        out_.push_back(std::move(k));
    if (suffixKey)
        out_.push_back(keyOut(suffixReceiver, *suffixKey));
}

void ReaderKeys::schedule()
{
    if (scheduled_ || out_.empty())
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { deliverNext(); }, Qt::QueuedConnection);
}

void ReaderKeys::deliverNext()
{
    scheduled_ = false;
    if (out_.empty())
        return;
    Out item = std::move(out_.front());
    out_.pop_front();
    // The next ones go on even while this one opens a box: keys typed after it reach the box.
    schedule();
    if (item.keys.empty()) {
        replay(item.receiver, *item.key);
        return;
    }
    QWidget* focus = keyboardWidget();
    if (focus && focus->property(kTakesBadgesAsText).toBool()) {
        for (const Out& k : item.keys)
            replay(k.receiver, *k.key);
        return;
    }
    if (box_ && boxBurst_) {
        *boxBurst_ = item.burst.text;
        QDialog* box = box_;
        box_ = nullptr;
        boxBurst_ = nullptr;
        box->done(QMessageBox::Ok);
    }
    if (!onBurst(item.burst, focus))
        for (const Out& k : item.keys)
            replay(k.receiver, *k.key);
}

void ReaderKeys::replay(QObject* receiver, const QKeyEvent& key)
{
    QObject* target = receiver;
    QWidget* modal = QApplication::activeModalWidget();
    if (qobject_cast<QWindow*>(receiver) || !receiver) {
        // As the window system routes keys: to the window with the keyboard.
        target = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : receiver;
        if (modal && modal->windowHandle() && target != modal->windowHandle())
            target = modal->windowHandle();
    } else if (auto* w = qobject_cast<QWidget*>(receiver); w && modal && !modal->isAncestorOf(w) && w != modal) {
        target = keyboardWidget();
    }
    if (!target)
        return;
    const QPointer<QObject> alive(target);
    std::unique_ptr<QKeyEvent> press = copyOf(key, QEvent::KeyPress);
    QApplication::sendEvent(target, press.get());
    if (!alive)
        return;
    std::unique_ptr<QKeyEvent> release = copyOf(key, QEvent::KeyRelease);
    QApplication::sendEvent(target, release.get());
}

} // namespace quendra
