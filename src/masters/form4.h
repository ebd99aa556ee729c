#pragma once
// The volunteers window: codes every new volunteer from its association's counter,
// refuses a second volunteer of the same name in one association, carries a new name
// into the enrollments, deletes a volunteer with its enrollments, prints a badge.
#include "records/records.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quendra {

class Workspace;
class WindowServices;
class Navigator;
class FormCombo;

class Form4 : public QWidget {
    Q_OBJECT
public:
    Form4(Workspace& ws, WindowServices& ui, Navigator& nav);
    void activate();
    // Hides the code label and box (opening from the menu).
    void hideCode();

    FormCombo* cmbass = nullptr;
    FormCombo* cmbpart = nullptr;
    QLineEdit* indir = nullptr;
    QLineEdit* loc = nullptr;
    QLineEdit* tel = nullptr;
    QLineEdit* mail = nullptr;
    QLineEdit* codpart = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdcodbar = nullptr;
    QPushButton* cmdins = nullptr;
    QPushButton* cmdmod = nullptr;
    QPushButton* cmdann = nullptr;
    QPushButton* cmdesci = nullptr;

    // Every association name into cmbass (its text is emptied too).
    void caricaassociazioni();
    // The names of the current association's volunteers into cmbpart.
    void caricapartecipanti();
    void associationPicked();
    void volunteerPicked();
    void insert();
    void modify();
    void remove();
    void printBadge();

private:
    // Adds the names of the association codass_'s volunteers to cmbpart.
    void addAssociationVolunteers();
    // Scans the volunteers for name in the current association.
    bool findVolunteer(const QString& name);
    void showVolunteer();
    // The volunteer the form holds, under code and name (the other fields as typed).
    Volunteer entered(const QString& code, const QString& name) const;
    void clearAll();
    // Both cursors back on their whole tables, the association one on assocName.
    void wholeTables(const QString& assocName);
    Workspace& ws_;
    WindowServices& ui_;
    Navigator& nav_;
    // The volunteer the last insertion made, while the emptied form still stands for it:
    // "Stampa Etichetta" prints it and shows it again.
    struct Inserted {
        QString assoc;
        QString name;
        QString code;
    };
    std::optional<Inserted> inserted_;
    // Code of the association this window made current. Other windows walk the shared
    // association cursor to its end, where it stands on no row; the window keeps its own
    // association all the same.
    QString codass_;
};

} // namespace quendra
