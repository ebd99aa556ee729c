#pragma once
// The main window: the attendance desk and the menus that open every other window.
#include "desk/undo.h"
#include "deskapi/deskview.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QAction;
class QHBoxLayout;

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

    // The course and its start date as their boxes show them.
    QString course() const;
    QString courseStart() const;
    void setCourseStart(const QString& start);
    void setCourse(const QString& course, const QString& start);
    // The day's date as it is compared with the course dates: blanks and tabs around it
    // are no part of it.
    QString dayDate() const;
    // The day's date box as typed, blanks included.
    QString dayText() const;
    // Today's date as the day's date is written, GG/MM/AAAA.
    static QString today();
    // " — DATA" after the banner of a registration on a day's date that is not today's.
    QString otherDaySuffix() const;
    // A day's date restored at start that is not today's stays marked until it is changed
    // or confirmed with Return.
    bool dayToConfirm() const { return !startWarning_.isEmpty(); }
    // The banner's warning that the day's date is none of the course's, while it stands.
    const QString& courseDayWarning() const { return courseDayWarning_; }
    void setCourseDayWarning(const QString& warning) { courseDayWarning_ = warning; }

    // The volunteer of the reading: the code box, the association and the name beside it.
    QString code() const;
    void setCode(const QString& code);
    QString association() const;
    void setAssociation(const QString& association);
    QString volunteerName() const;
    void setVolunteerName(const QString& name);
    // What the three pickers offer: courses and associations listed now, volunteers' names
    // and codes read when a list is first opened.
    void offerCourses(QStringList courses);
    void offerAssociations(QStringList associations);
    void offerVolunteers(std::function<QStringList()> names, std::function<QStringList()> codes);
    // The enrolled and present counters.
    void showCounts(const QString& enrolled, const QString& present);

    // The code box, where every badge is read: the reader's keys and the focus work on it.
    FormCombo& codeBox() const { return *cmbcod; }
    // The main list (the roster or a course or association list) and, hidden beside it,
    // the participant code of each of its rows at the same position: the roster and the
    // lists fill them row by row.
    QListWidget& mainList() const { return *List1; }
    QListWidget& mainListCodes() const { return *List2; }
    // How the last reading ended.
    Banner& banner() const { return *lblesito; }

    // The desk's changes still undone, the latest last; "Annulla ultima lettura" is
    // enabled while there is one.
    const std::vector<PresenceChange>& changes() const { return changes_; }
    void rememberChange(const PresenceChange& change);
    void forgetLastChange();
    // The change of a reading still queued under id, or nullptr.
    PresenceChange* queuedChange(const QString& id);
    void forgetChange(const PresenceChange* change);

    // Badges read while an earlier reading is not over yet.
    PendingReadings& pending() const { return *pending_; }
    // Follows the other desks' presences on the roster.
    RosterFollower* follower() const { return follower_; }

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
    // The controls, under their design names: their object names, by which the
    // tests find them.
    FormCombo* cmbcod = nullptr;
    FormCombo* cmbass = nullptr;
    FormCombo* cmbnome = nullptr;
    FormCombo* cmbcorso = nullptr;
    QLineEdit* dataatt = nullptr;
    QLineEdit* datain = nullptr;
    QLineEdit* textiscr = nullptr;
    QLineEdit* textpres = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr; // hidden
    QPushButton* cmdregistra = nullptr;
    QPushButton* cmdann = nullptr;
    QPushButton* cmdstampa = nullptr;
    QPushButton* cmdexit = nullptr;
    Banner* lblesito = nullptr;
    QPushButton* cmdannultima = nullptr;
    QLabel* lblsolalettura = nullptr;
    std::vector<PresenceChange> changes_;
    PendingReadings* pending_ = nullptr;
    RosterFollower* follower_ = nullptr;
    QString courseDayWarning_;

    // The main window's controls, a row of the design at a time, and what they do.
    void buildControls();
    QHBoxLayout* buildCodeRow(QWidget* central);
    QHBoxLayout* buildPersonRow(QWidget* central);
    QHBoxLayout* buildCourseRow(QWidget* central);
    QHBoxLayout* buildBannerRow(QWidget* central);
    QHBoxLayout* buildListRow(QWidget* central);
    QHBoxLayout* buildButtonRow(QWidget* central);
    void connectControls();
    void buildStatusBar();
    void buildMenus();
    void warnOfAnotherDay();
    void confirmDay();
    QString startWarning_;
    QAction* addItem(class QMenu* menu, const QString& name, const QString& caption, std::function<void()> fn);
    Session& s_;
};

} // namespace quendra
