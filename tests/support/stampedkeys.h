#pragma once
// Keys as the window system hands them over: to the window that has the keyboard (a
// box when one is open), each stamped with the time it was typed, as xcb stamps them.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace quendra::test {

class StampedKeys {
public:
    // fallback: the window that gets the keys when none has the keyboard (as the window
    // system sends them to the window under the pointer, or its last focus).
    explicit StampedKeys(QWidget* fallback = nullptr) : fallback_(fallback) { clock_.start(); }

    // One key typed now (its stamp: the time since this keyboard started).
    void key(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(key, text, modifiers, stampNow());
    }
    void character(QChar c) { key(keyOf(c), QString(c)); }

    // A reader's burst: its characters 2 ms apart on their stamps, handed over at once as a
    // busy window system does, then the suffix ('\r' Return, '\t' Tab, 0 none); then,
    // unless told not to, waits past the gap so that the next key starts anew.
    void burst(const QString& code, char suffix = '\r', bool wait = true) { burstFrom(stampNow(), code, suffix, wait); }

    // A burst whose first key is stamped gapMs after the last key sent, as a reader that
    // starts a moment after a person's key; no wait after it.
    void burstAfterLast(const QString& code, char suffix, int gapMs)
    {
        burstFrom(last_ + ulong(gapMs) - 2, code, suffix, false);
    }
    // A person's key stamped gapMs after the last key sent.
    void characterAfterLast(QChar c, int gapMs) { send(keyOf(c), QString(c), Qt::NoModifier, last_ + ulong(gapMs)); }

    // Qt's xcb calls a key repeated when its release and the next press of the same key
    // carry the same millisecond: with this set, a burst's doubled characters come so.
    bool markRepeats = false;

private:
    void burstFrom(ulong at, const QString& code, char suffix, bool wait)
    {
        QChar previous;
        for (const QChar c : code) {
            send(keyOf(c), QString(c), Qt::NoModifier, at += 2, markRepeats && c == previous);
            previous = c;
        }
        if (suffix == '\r')
            send(Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, at += 2);
        else if (suffix == '\t')
            send(Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier, at += 2);
        if (wait)
            QTest::qWait(150);
    }

public:
    // A person holding a key down: its press, then after the keyboard's delay its
    // repeats, 40 ms apart, marked as repeats.
    void hold(QChar c, int repeats)
    {
        character(c);
        QTest::qWait(500);
        for (int i = 0; i < repeats; ++i) {
            send(keyOf(c), QString(c), Qt::NoModifier, stampNow(), true);
            QTest::qWait(40);
        }
    }

    // A reader's burst that a busy machine stalls for stallMs after its first `after` keys
    // (the suffix counted as the last): on their stamps and in when they come.
    void stalledBurst(const QString& code, int after, int stallMs, char suffix = '\r')
    {
        QString keys = code;
        if (suffix)
            keys += QLatin1Char(suffix);
        ulong at = stampNow();
        for (int i = 0; i < keys.size(); ++i) {
            if (i == after) {
                QTest::qWait(stallMs);
                at += ulong(stallMs);
            }
            const QChar c = keys[i];
            if (c == QLatin1Char('\r'))
                send(Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, at += 2);
            else if (c == QLatin1Char('\t'))
                send(Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier, at += 2);
            else
                send(keyOf(c), QString(c), Qt::NoModifier, at += 2);
        }
        QTest::qWait(400);
    }

    // A person typing: gapMs between the keys, in real time as on their stamps.
    void type(const QString& text, int gapMs = 60)
    {
        for (const QChar c : text) {
            character(c);
            QTest::qWait(gapMs);
        }
    }

private:
    static int keyOf(QChar c)
    {
        if (c == QLatin1Char(' '))
            return Qt::Key_Space;
        return QKeySequence(QString(c.toUpper()))[0].key();
    }
    ulong stampNow() const { return kBase + ulong(clock_.elapsed()); }
    QObject* target() const
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->windowHandle();
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal->windowHandle();
        if (QWindow* w = QGuiApplication::focusWindow())
            return w;
        if (QApplication::activeWindow())
            return QApplication::activeWindow()->windowHandle();
        return fallback_ ? fallback_->windowHandle() : nullptr;
    }
    void send(int key, const QString& text, Qt::KeyboardModifiers modifiers, ulong stamp, bool repeated = false)
    {
        const QPointer<QObject> to(target());
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            if (!to)
                return;
            QKeyEvent event(type, key, modifiers, text, repeated);
            event.setTimestamp(stamp);
            last_ = stamp;
            QApplication::sendEvent(to, &event);
        }
    }
    static constexpr ulong kBase = 5000000;
    QElapsedTimer clock_;
    ulong last_ = 0;
    QPointer<QWidget> fallback_;
};

} // namespace quendra::test
