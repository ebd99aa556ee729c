#pragma once
#include <QWidget>

namespace quendra {

class Session;

class Form8 : public QWidget {
    Q_OBJECT
public:
    explicit Form8(Session& session);
    void activate();

private:
    Session& s_;
};

} // namespace quendra
