#pragma once
#include <QWidget>

namespace quendra {

class Session;

class Form6 : public QWidget {
    Q_OBJECT
public:
    explicit Form6(Session& session);
    void activate();

private:
    Session& s_;
};

} // namespace quendra
