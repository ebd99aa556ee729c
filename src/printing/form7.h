#pragma once
#include <QWidget>

class QLineEdit;

namespace quendra {

class Session;

class Form7 : public QWidget {
    Q_OBJECT
public:
    explicit Form7(Session& session);
    void activate();
    QLineEdit* sinistro = nullptr;
    QLineEdit* superiore = nullptr;
private:
    Session& s_;
};

} // namespace quendra
