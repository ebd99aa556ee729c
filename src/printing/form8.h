#pragma once
// The address label window: lists associations or the volunteers of one association,
// queues the chosen addresses in the label spool and prints one label per page.
#include <QWidget>

class QListWidget;
class QPushButton;

namespace quendra {

class Workspace;
class WindowServices;

class Form8 : public QWidget {
    Q_OBJECT
public:
    Form8(Workspace& ws, WindowServices& ui);
    // Empties the spool and lists the associations; runs each time the user comes here.
    void activate();

    // The click on a list row (its selection has already toggled).
    void listClicked(int row);
    // "Stampa selezionati" and "Stampa tutti".
    void stampaSelezionati();
    void stampaTutti();

    QListWidget* List1 = nullptr;
    QPushButton* cmdstampasel = nullptr;
    QPushButton* cmdstampa = nullptr;
    QPushButton* cmdesci = nullptr;

private:
    Workspace& ws_;
    WindowServices& ui_;
};

} // namespace quendra
