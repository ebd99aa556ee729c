#include "platform/activation.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quendra {

void ActivationTracker::watch(QWidget* w, std::function<void()> onActivate)
{
    watched_.emplace_back(w, std::move(onActivate));
    w->installEventFilter(this);
}

void ActivationTracker::activateNow(QWidget* w)
{
    if (stopped_)
        return;
    for (auto& [watched, fn] : watched_) {
        if (watched == w) {
            run(w, fn);
            return;
        }
    }
}

void ActivationTracker::run(QWidget* w, const std::function<void()>& fn)
{
    last_ = w;
    if (beforeActivation)
        beforeActivation();
    fn();
}

void ActivationTracker::showWindow(QWidget* w)
{
    // A window opens whole on a small screen (a laptop at twice the scale), with room
    // for its frame and title bar; it keeps whatever size it has on a larger one.
    constexpr int kFrame = 8;
    constexpr int kTitleBar = 32;
    if (const QScreen* screen = w->screen(); screen && !w->isVisible()) {
        const QSize wanted = w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint();
        const QSize room = screen->availableGeometry().size() - QSize(kFrame, kFrame + kTitleBar);
        if (wanted.width() > room.width() || wanted.height() > room.height())
            w->resize(wanted.boundedTo(room).expandedTo(w->minimumSizeHint()));
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void ActivationTracker::keepAbove(QWidget* w, QWidget* mainWindow)
{
    // The window system hears of a transient only for a dialog (WM_TRANSIENT_FOR); the
    // window keeps the buttons of a normal window.
    w->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                      | Qt::WindowCloseButtonHint);
    w->winId();
    mainWindow->winId();
    w->windowHandle()->setTransientParent(mainWindow->windowHandle());
}

void ActivationTracker::lendKeyboard(QWidget* desk)
{
    if (!last_ || last_ == desk || !desk->windowHandle())
        return;
    lentFrom_ = last_;
    if (lentTo_ != desk->windowHandle()) {
        if (lentTo_)
            lentTo_->removeEventFilter(this);
        lentTo_ = desk->windowHandle();
        lentTo_->installEventFilter(this);
    }
}

bool ActivationTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (stopped_)
        return false;
    if (watched == lentTo_ && watched != nullptr) {
        // A click or a person's key at the desk: the operator came to it.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            lentFrom_ = nullptr;
        return false;
    }
    if (event->type() == QEvent::WindowActivate) {
        for (auto& [w, fn] : watched_) {
            if (w == watched) {
                if (lentFrom_ == w) {
                    // Back from a badge read at the desk.
                    lentFrom_ = nullptr;
                    last_ = w;
                    break;
                }
                // An activation told only after the window was hidden (Esci clicked before
                // the focus came back) is no coming to it.
                if (last_ != w && w->isVisible()) {
                    if (lentTo_ != w->windowHandle())
                        lentFrom_ = nullptr;
                    run(w, fn);
                }
                break;
            }
        }
    } else if (event->type() == QEvent::Hide) {
        if (lentFrom_ == watched)
            lentFrom_ = nullptr;
        // A window hidden and shown again is activated anew.
        if (last_ == watched)
            last_ = nullptr;
        if (afterHiding)
            afterHiding(static_cast<QWidget*>(watched));
    }
    return false;
}

} // namespace quendra
