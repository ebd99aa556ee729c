#pragma once
// The main window: the attendance desk and the menus that open every other window.
#include "desk/undo.h"
#include "deskapi/deskview.h"

#include <QMainWindow>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QAction;

namespace quendra {

class Session;
class FormCombo;
class Banner;
class RosterFollower;
class PendingReadings;

class Form1 : public QMainWindow, public DeskView {
    Q_OBJECT
public:
    explicit Form1(Session& session);
    ~Form1() override;

    // Controls the desk's procedures and the other windows read and write.
    FormCombo* cmbcod = nullptr;
    FormCombo* cmbass = nullptr;
    FormCombo* cmbnome = nullptr;
    FormCombo* cmbcorso = nullptr;
    QLineEdit* dataatt = nullptr;
    QLineEdit* datain = nullptr;
    QLineEdit* textiscr = nullptr;
    QLineEdit* textpres = nullptr;
    QListWidget* List1 = nullptr;
    // Hidden: the participant code of each List1 row, at the same position.
    QListWidget* List2 = nullptr;
    QPushButton* cmdregistra = nullptr;
    QPushButton* cmdann = nullptr;
    QPushButton* cmdstampa = nullptr;
    QPushButton* cmdexit = nullptr;
    // How the last reading ended.
    Banner* lblesito = nullptr;
    QPushButton* cmdannultima = nullptr;
    // The desk's changes still undone, the latest last.
    std::vector<PresenceChange> changes;
    void rememberChange(const PresenceChange& change);
    // Badges read while an earlier reading is not over yet.
    PendingReadings* pending = nullptr;
    // The banner's warning about the day's date, while it stands.
    QString dayWarning;

    // Start-up: restores course, start date and day's date from the last used data.
    void load();
    // Refill and reselect; runs each time the user comes back to this window.
    void activate();
    // "Esci": stores the three texts and ends the program.
    void exitStoring();

    void showStatus(const QString& text);
    // Says in the status bar and the banner, until the archive can be written again, that
    // nothing can be recorded.
    void showArchiveState(bool writable);
    QLabel* lblsolalettura = nullptr;
    // Follows the other desks' presences on the roster.
    RosterFollower* follower = nullptr;

    // The day's date as it is compared with the course dates: blanks and tabs around it
    // are no part of it.
    QString dayDate() const;
    // Today's date as the day's date is written, GG/MM/AAAA.
    static QString today();
    // " — DATA" after the banner of a registration on a day's date that is not today's.
    QString otherDaySuffix() const;
    // A day's date restored at start that is not today's stays marked until it is changed
    // or confirmed with Return.
    bool dayToConfirm() const { return !startWarning_.isEmpty(); }

    DeskChoice deskChoice() const override;
    void setDeskChoice(const DeskChoice& choice) override;
    void clearRoster() override;
    void clearUndo() override;

protected:
    void closeEvent(QCloseEvent* event) override;

signals:
    // A reading at this desk has ended (its journal line, if any, is written).
    void readingFinished();

private:
    void buildControls();
    void buildMenus();
    void warnOfAnotherDay();
    void confirmDay();
    QString startWarning_;
    QAction* addItem(class QMenu* menu, const QString& name, const QString& caption, std::function<void()> fn);
    Session& s_;
};

} // namespace quendra
