#pragma once
#include <QWidget>

namespace quendra {

class Session;

class Form11 : public QWidget {
    Q_OBJECT
public:
    explicit Form11(Session& session);
    void activate();

private:
    Session& s_;
};

} // namespace quendra
