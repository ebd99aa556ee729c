#pragma once
// The courses window: insert, modify and delete a course with its ten dates, carrying a
// new name or start date into the enrollments and deleting them with the course.
#include <QWidget>
#include <array>

class QLineEdit;
class QPushButton;

namespace quendra {

class Workspace;
class WindowServices;
class FormCombo;

class Form2 : public QWidget {
    Q_OBJECT
public:
    Form2(Workspace& ws, WindowServices& ui);
    void activate();

    FormCombo* Combo1 = nullptr;
    std::array<QLineEdit*, 10> dat{}; // dat1 ... dat10
    QPushButton* cmdins = nullptr;
    QPushButton* cmdmod = nullptr;
    QPushButton* cmdann = nullptr;
    QPushButton* cmdesci = nullptr;

    // Every course name into Combo1 (its text is emptied too).
    void caricacorsi();
    void pick();
    void insert();
    void modify();
    void remove();

private:
    // Checks dat1..dat10 in order; false at the first refused one (already told).
    bool datesAccepted();
    void fillNewCourse(const QString& name);
    void clearDates();
    void trimDates();
    Workspace& ws_;
    WindowServices& ui_;
};

} // namespace quendra
