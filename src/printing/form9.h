#pragma once
// Position setup of the address labels: where the label's top left corner lies on the
// page, for as long as the program runs.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quendra {

class Workspace;
class WindowServices;

class Form9 : public QWidget {
    Q_OBJECT
public:
    Form9(Workspace& ws, WindowServices& ui);
    // The boxes are left as they are: they show only what the user typed or "Originali".
    void activate();

    // "Modifica": both boxes must hold a whole number that fits a 16-bit position.
    void modifica();
    // "Originali": back to the start-up position.
    void originali();

    QLineEdit* alt = nullptr;
    QLineEdit* lat = nullptr;
    QPushButton* cmdorig = nullptr;
    QPushButton* cmdmodifica = nullptr;
    QPushButton* cmdesci = nullptr;

private:
    Workspace& ws_;
    WindowServices& ui_;
};

} // namespace quendra
