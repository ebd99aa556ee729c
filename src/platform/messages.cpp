#include "platform/messages.h"

#include "platform/readerkeys.h"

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

// The window a box belongs to, which the window manager keeps it above: the active one,
// else the one the box before belonged to (between two boxes the window system may not
// have given it the keyboard back yet). A box of no window goes behind the main window
// when a badge brings that forward.
QWidget* ownerOfBox()
{
    static QPointer<QWidget> last;
    QWidget* active = QApplication::activeWindow();
    if (active && !qobject_cast<QMessageBox*>(active))
        last = active;
    if (active)
        return active;
    return last && last->isVisible() ? last.data() : nullptr;
}

} // namespace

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
    QMessageBox box(QMessageBox::Information, QStringLiteral("QUENDRA"), text, QMessageBox::NoButton, ownerOfBox());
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
    case Buttons::YesNoDefaultNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::No);
        break;
    }
    // The pointer may be an hourglass while a box waits for the user.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    EarlyKeyGuard guard(&box);
    qApp->installEventFilter(&guard);
    // A reader's keys are told from a person's before the guard sees them, also in the
    // box's first moments; a burst answers no question.
    ReaderKeys::putFirst();
    if (burst)
        ReaderKeys::closeOnBurst(&box, burst);
    const int r = box.exec();
    if (burst)
        ReaderKeys::closeOnBurst(nullptr, nullptr);
    qApp->removeEventFilter(&guard);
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
