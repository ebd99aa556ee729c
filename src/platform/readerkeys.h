#pragma once
// A barcode reader types like a keyboard, only faster: its characters come less than
// 50 ms apart by the key events' own time stamps, a person's do not. Watching every key
// of the application before any widget sees it, ReaderKeys hands each such burst over
// whole (its characters and its Return or Tab suffix reach no widget) and lets a person's
// keys go on to their widgets unchanged and in order, holding back only the first key of
// what could be a burst, for at most 50 ms.
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace quendra {

// A box whose content is a volunteer's code sets this property true: a burst read into
// it is typed there, as its user expects.
inline constexpr char kTakesBadgesAsText[] = "quendraTakesBadgesAsText";

struct ReaderBurst {
    enum class Suffix { None, Return, Tab };
    QString text; // the characters read, the suffix left out
    Suffix suffix = Suffix::None;
};

class ReaderKeys : public QObject {
public:
    // Fewer characters than this, quick as they come, are a person's (two keys pressed
    // together); this many or more are a reader's.
    static constexpr int kShortestBurst = 4;
    static constexpr qint64 kGapMs = 50;
    // A busy machine can stall a reader's keys this long inside one burst.
    static constexpr qint64 kStallMs = 250;
    // A reader keeps its pace within a millisecond or two: a key twice as far from a reading
    // as the reader's keys are from one another, and this much further, is a person's
    // pressed beside the badge.
    static constexpr qint64 kReaderJitterMs = 3;

    // Watches the application's keys from now on, ahead of every other filter.
    ReaderKeys();
    ~ReaderKeys() override;

    // Receives each burst with the widget that had the keyboard; returns false to have the
    // burst typed into that widget instead, key by key.
    std::function<bool(const ReaderBurst&, QWidget* focus)> onBurst;
    // Whether this watcher reads the keys now (a desk whose window is shown); when not, the
    // keys pass on to the next watcher or to their widgets.
    std::function<bool()> active;
    // The length of every reading, when they all have one: a shorter burst that a stall cut
    // in two is put together again, and its suffix may come after a stall too.
    int readingLength = 0;

    // The watcher of the application's keys, if one is installed.
    static ReaderKeys* instance();
    // Puts the watcher ahead of event filters installed after it (a message box's).
    static void putFirst();
    // While box is open, a burst closes it as its default answer would; the burst's text
    // goes to *burst.
    static void closeOnBurst(QDialog* box, QString* burst);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key to deliver, or a burst with its keys (typed as they came when nobody takes it).
    struct Out {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> key;
        std::vector<Out> keys;
        ReaderBurst burst;
    };
    static Out keyOut(QObject* receiver, const QKeyEvent& key);
    bool handlePress(QObject* watched, QKeyEvent* key);
    // The key comes less than the gap after the last key held.
    bool quickAfterHeld(const QKeyEvent& key) const;
    // Whether handlePress would keep this key from its widget.
    bool takesPress(const QKeyEvent& key) const;
    void hold(QObject* watched, QKeyEvent* key);
    // The keys held are a burst or a person's: handed over or let go, in order.
    void endRun(ReaderBurst::Suffix suffix, QObject* suffixReceiver = nullptr, QKeyEvent* suffixKey = nullptr);
    std::size_t personsKeyBeside(const std::vector<Out>& keys, ReaderBurst::Suffix suffix) const;
    void settle(std::vector<Out> keys, ReaderBurst::Suffix suffix, QObject* suffixReceiver, QKeyEvent* suffixKey);
    bool mayBridge() const;
    bool tentative() const { return bridge_ != 0 && run_.size() == bridge_ + 1; }
    void letGoBeforeClick();
    void timeUp();
    void schedule();
    void deliverNext();
    static void replay(QObject* receiver, const QKeyEvent& key);

    std::vector<Out> run_; // the keys held, less than kGapMs apart
    ulong lastStamp_ = 0;
    ulong lastBurstStamp_ = 0; // the last character of the last burst
    bool afterBurst_ = false;  // its suffix may still come
    QTimer timer_;
    QElapsedTimer armed_;
    bool extended_ = false;
    QElapsedTimer sinceKey_; // the last key held
    // Where the run went on after a stall (0: it did not); the key there is the reader's
    // once another follows it quickly.
    std::size_t bridge_ = 0;
    // A single key let go as a person's: the first of a burst when the stall came right
    // after it.
    bool lone_ = false;
    QString loneText_;
    ulong loneStamp_ = 0;
    qint64 lateMs_ = 0;   // how long the loop kept the timer waiting past its time
    std::deque<Out> out_; // delivered one by one, in order
    bool scheduled_ = false;
    QList<int> swallowedDown_; // keys whose press no widget got: nor does their release
    QPointer<QDialog> box_;
    QString* boxBurst_ = nullptr;
};

} // namespace quendra
