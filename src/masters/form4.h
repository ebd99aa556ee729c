#pragma once
#include <QWidget>

namespace quendra {

class Session;

class Form4 : public QWidget {
    Q_OBJECT
public:
    explicit Form4(Session& session);
    void activate();
    // Hides the code label and box (opening from the menu).
    void hideCode();
private:
    Session& s_;
};

} // namespace quendra
