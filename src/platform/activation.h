#pragma once
// A window's activation runs when the user comes to it from another window of the
// program; coming back from a message box or from another program is no activation.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QWidget;
class QWindow;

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
    // desk takes the keyboard for a badge read while another watched window was in
    // front: coming back to that window is no coming to it (its activation would empty
    // what the operator had chosen or typed there), unless someone works at desk meanwhile.
    void lendKeyboard(QWidget* desk);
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
    // The window whose keyboard desk took for a badge, and desk's window handle.
    QPointer<QWidget> lentFrom_;
    QPointer<QWindow> lentTo_;
    bool stopped_ = false;
};

} // namespace quendra
