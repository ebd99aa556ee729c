#pragma once
// The batch enrollment window: enrolls the ticked volunteers of an association in a
// course, cancels their enrollments, and queues and prints their badges.
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quendra {

class Navigator;

class Workspace;
class WindowServices;
class FormCombo;

class Form11 : public QWidget {
    Q_OBJECT
public:
    Form11(Workspace& ws, WindowServices& ui, Navigator& nav);
    // Refills both combo boxes and empties the list; runs each time the user comes here.
    void activate();

    QLabel* Label1 = nullptr;
    FormCombo* cmbcorso = nullptr;
    QLabel* Label2 = nullptr;
    FormCombo* cmbass = nullptr;
    // Names of the association's volunteers, sorted, each with a tick box.
    QListWidget* List1 = nullptr;
    QPushButton* cmdcodbar = nullptr;
    QPushButton* cmdiscr = nullptr;
    QPushButton* cmdann = nullptr;
    QPushButton* cmdesci = nullptr;

    // The handlers, also reachable from tests.
    void associationPicked();
    // A name ticked or unticked by the user: queues its badge.
    void nameClicked(QListWidgetItem* item);
    void enroll();
    void cancel();
    void printBadges();

private:
    void buildControls();
    void caricacorsi();
    void caricaassociazioni();
    // Appends the badge of the current association and volunteer rows to the spool.
    void accodaiscritto();
    // Runs step on each ticked name of the chosen course and association, all in one
    // transaction. A step returns nothing to count its name, or the stop of the click with
    // the message to show (empty when the store has told the user already), shown once
    // the names done before it are committed. Without a stop, done with the count is shown.
    void eachTicked(const std::function<std::optional<QString>(const QString& course, const QString& assoc,
                                                               const QString& name)>& step,
                    const QString& done);
    Workspace& ws_;
    WindowServices& ui_;
    Navigator& nav_;
};

} // namespace quendra
