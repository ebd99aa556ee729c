#pragma once
// The batch enrollment window: enrolls the ticked volunteers of an association in a
// course, cancels their enrollments, and queues and prints their badges.
#include <QWidget>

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
    Workspace& ws_;
    WindowServices& ui_;
    Navigator& nav_;
};

} // namespace quendra
