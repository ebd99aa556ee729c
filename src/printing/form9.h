#pragma once
#include <QWidget>

namespace quendra {

class Session;

class Form9 : public QWidget {
    Q_OBJECT
public:
    explicit Form9(Session& session);
    void activate();

private:
    Session& s_;
};

} // namespace quendra
