#pragma once
// The course labels window: the enrolled volunteers of the desk's course, grouped by
// association, printed ten labels a sheet. Its two origin fields place every badge
// sheet the program prints, so they keep their text for the whole run.
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quendra {

class DeskView;

class Workspace;
class WindowServices;

class Form7 : public QWidget {
    Q_OBJECT
public:
    Form7(Workspace& ws, WindowServices& ui, DeskView& desk);
    // Empties the spool and lists the course again; runs each time the user comes here.
    void activate();
    // Fills List1 from the desk's course, start date and course row.
    void listaetichette();
    // The click on a list row (its selection has already toggled).
    void listClicked();
    // "Stampa tutti" and "Stampa selezionati".
    void stampaTutti();
    void stampaSelezionati();

    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* sinistro = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* superiore = nullptr;
    QPushButton* cmdstampasel = nullptr;
    QPushButton* cmdstampa = nullptr;
    QPushButton* cmdesci = nullptr;

private:
    // Makes the enrollment of a list row current; false when there is none.
    bool findEnrollment(const QString& row);
    // The origin asked and the spool emptied, both told when refused; noEnrollments says
    // whether the table, read again, holds no enrollment.
    bool startSheet(bool& noEnrollments);
    enum class Queued { Badge, Skipped, SpoolRefused };
    // The badge of one list row into the spool: association rows are passed over (unless
    // the table holds no enrollment), a row with no enrollment is told and skipped.
    Queued queueRow(const QString& row, bool noEnrollments);
    Workspace& ws_;
    WindowServices& ui_;
    DeskView& desk_;
};

// Course label rows.
QString courseAssociationRow(const QString& presass);
QString courseVolunteerRow(const QString& prescod, const QString& presnome);

// Appends the current enrollment row to the label spool; false when it cannot be written.
bool accodacorso(Workspace& ws, WindowServices& ui);

} // namespace quendra
