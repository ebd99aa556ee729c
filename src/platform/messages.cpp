#include "platform/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>

namespace quendra {

namespace {

// A barcode reader's suffix key (Return) typed just after a code must not close the box
// that code's lookup opened before the operator has seen it: keys reaching the box in
// its first moments are dropped.
class EarlyKeyGuard : public QObject {
public:
    static constexpr qint64 kQuietMs = 300;
    explicit EarlyKeyGuard(QWidget* box) : box_(box) { shown_.start(); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && shown_.elapsed() < kQuietMs) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && (w == box_ || box_->isAncestorOf(w)))
                return true;
        }
        return false;
    }

private:
    QWidget* box_;
    QElapsedTimer shown_;
};

// Catches a barcode reader's burst reaching the box: its characters close the box as OK
// and are kept for the caller, who reads them as the next badge.
class ReaderBurst : public QObject {
public:
    explicit ReaderBurst(QMessageBox* box) : box_(box) { clock_.start(); }
    QString burst;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!burst.isEmpty()) {
            // Closed, but its reading goes on until the box's loop ends: keys queued behind
            // the burst on a busy machine (to the box, or to the code box that has the
            // keyboard back) are the next badges, to be read after this one.
            // Their suffixes only end codes that are read at their seventh character anyway.
            if (event->type() == QEvent::KeyPress && text.size() == 1 && text.front().isPrint()
                && !text.front().isSpace())
                burst += text;
            return true;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || (w != box_ && !box_->isAncestorOf(w)))
            return false;
        // A person's Space presses the button; codes hold no blanks.
        if (text.size() != 1 || !text.front().isPrint() || text.front().isSpace()
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        if (event->type() == QEvent::KeyRelease)
            return true;
        // When the key was typed, as the window system stamped it: a busy machine that
        // handles a burst's keys late, with a pause among them, must not split it.
        const bool stamped = key->timestamp() != 0;
        const qint64 now = stamped ? qint64(key->timestamp()) : clock_.elapsed();
        if (stamped == lastStamped_ && now - last_ >= kReaderGapMs)
            typed_.clear();
        last_ = now;
        lastStamped_ = stamped;
        typed_ += text;
        if (typed_.size() >= kReaderBurstLength) {
            burst = typed_;
            box_->done(QMessageBox::Ok);
        }
        return true;
    }

private:
    QMessageBox* box_;
    QElapsedTimer clock_;
    qint64 last_ = -kReaderGapMs;
    bool lastStamped_ = false;
    QString typed_;
};

} // namespace

void typeForReader(const QString& keys, QWidget* fallback)
{
    for (const QChar c : keys) {
        // Queued one by one: a key that opens a box leaves the next ones to that box.
        QMetaObject::invokeMethod(
            qApp,
            [c, fallback = QPointer<QWidget>(fallback)] {
                QWidget* target = QApplication::activeModalWidget();
                if (target && target->focusWidget())
                    target = target->focusWidget();
                if (!target)
                    target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback.data();
                if (!target)
                    return;
                const int key = QKeySequence(QString(c))[0].key();
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
                QApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
                QApplication::sendEvent(target, &release);
            },
            Qt::QueuedConnection);
    }
}

Answer QtMessageService::show(const QString& text, Buttons buttons)
{
    return run(text, buttons, nullptr);
}

Answer QtMessageService::showInterruptible(const QString& text, QString& burst)
{
    burst.clear();
    return run(text, Buttons::Ok, &burst);
}

Answer QtMessageService::run(const QString& text, Buttons buttons, QString* burst)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("QUENDRA"), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
    case Buttons::OkCancelDefaultCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(buttons == Buttons::OkCancel ? QMessageBox::Ok : QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    // The pointer may be an hourglass while a box waits for the user.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    EarlyKeyGuard guard(&box);
    qApp->installEventFilter(&guard);
    // Installed last, so it sees a reader's keys first, also in the box's first moments.
    ReaderBurst reader(&box);
    if (burst)
        qApp->installEventFilter(&reader);
    const int r = box.exec();
    qApp->removeEventFilter(&reader);
    qApp->removeEventFilter(&guard);
    if (burst)
        *burst = reader.burst;
    QApplication::restoreOverrideCursor();
    switch (r) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

} // namespace quendra
