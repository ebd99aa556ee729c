#pragma once
#include <QWidget>

namespace quendra {

class Session;

class Form3 : public QWidget {
    Q_OBJECT
public:
    explicit Form3(Session& session);
    void activate();

private:
    Session& s_;
};

} // namespace quendra
