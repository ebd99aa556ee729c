#pragma once
#include <QWidget>

namespace quendra {

class Session;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(Session& session);
    void activate();
    // Opens the help file at its keyword search.
    void openHelp();
private:
    Session& s_;
};

} // namespace quendra
