#pragma once
// The journal of readings ("Giornale delle letture"): every reading with its time, newest
// first, by default only those of the desk's course, following new readings while it is
// open; "Esporta" writes it as a workbook.
#include "records/journal.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTableWidget;
class QTimer;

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
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Reads the lines again; with the hourglass when the operator asked.
    void fill(bool busy);
    // Every column in the window's width: the fixed ones whole, the names and outcomes
    // shrunk to wrap when they must, the message in what is left.
    void fitColumns();
    void esporta();
    Session& s_;
    QList<JournalLine> lines_;
    quint64 stamp_ = 0;
    QTimer* follow_ = nullptr;
};

} // namespace quendra
