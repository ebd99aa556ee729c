#pragma once
// The certificates window: the volunteers of the main window's course with the days they
// attended; writes the certificate data file and hands it to the merge program.
#include <QColor>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quendra {

class DeskView;

class Workspace;
class WindowServices;

class Form6 : public QWidget {
    Q_OBJECT
public:
    Form6(Workspace& ws, WindowServices& ui, DeskView& desk);
    void activate();

    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* tbnumpres = nullptr;
    // "N attestati su M iscritti con il minimo K", following the minimum as it is typed.
    QLabel* lblconteggio = nullptr;
    QPushButton* cmdstampasel = nullptr;
    QPushButton* cmdstampa = nullptr;
    QPushButton* cmdesci = nullptr;

    // The colour of the rows below the minimum (their text stays as it is).
    static QColor belowMinimumColour();

private:
    // The count line and the rows' colours for the minimum now in tbnumpres.
    void showCount();
    void stampaTutti();
    void stampaSelezionati();
    // minpresenze from tbnumpres; false, after a message, when it holds no whole number.
    bool takeMinimum();

    Workspace& ws_;
    WindowServices& ui_;
    DeskView& desk_;
};

} // namespace quendra
