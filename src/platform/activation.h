#pragma once
// A window's activation runs when the user comes to it from another window of the
// program; coming back from a message box or from another program is no activation.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QWidget;

namespace quendra {

class ActivationTracker : public QObject {
public:
    // Calls onActivate each time w becomes the active window after another watched one
    // (or none) was.
    void watch(QWidget* w, std::function<void()> onActivate);
    // Runs w's activation now, as if it had just become the active window: the first
    // activation of the main window cannot wait for a window manager that may never come.
    void activateNow(QWidget* w);
    // Shows w modeless, raised and active.
    static void showWindow(QWidget* w);
    // Under a window manager, w stays above mainWindow (as its transient), whichever of
    // the two has the keyboard. Before w is first shown.
    static void keepAbove(QWidget* w, QWidget* mainWindow);
    QWidget* lastActive() const { return last_; }
    // No activation runs any more (the program is ending).
    void stop() { stopped_ = true; }
    // Runs before every activation, whichever window it is.
    std::function<void()> beforeActivation;
    // Runs when a watched window is hidden (its "Esci").
    std::function<void(QWidget*)> afterHiding;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(QWidget* w, const std::function<void()>& fn);
    std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> watched_;
    QPointer<QWidget> last_;
    bool stopped_ = false;
};

} // namespace quendra
