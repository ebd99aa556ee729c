#pragma once
// The journal of readings ("Giornale delle letture"): every reading with its time, newest
// first, by default only those of the desk's course; "Esporta" writes it as a workbook.
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace quendra {

class Session;

class Form12 : public QWidget {
    Q_OBJECT
public:
    explicit Form12(Session& session);
    // Fills the table again; runs each time the window becomes active.
    void activate();

    QCheckBox* chkcorso = nullptr;
    QTableWidget* List1 = nullptr;
    QPushButton* cmdesporta = nullptr;
    QPushButton* cmdesci = nullptr;

private:
    void esporta();
    Session& s_;
};

} // namespace quendra
