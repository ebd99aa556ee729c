#pragma once
#include <QWidget>

namespace quendra {

class Session;

class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(Session& session);
    void activate();

private:
    Session& s_;
};

} // namespace quendra
