#pragma once
// "Stampanti": the printer for labels (badges, course labels, address labels) and the
// printer for lists (roster, lists), picked once and kept for the next start.
#include "platform/printer.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace quendra {

class WindowServices;

class Form13 : public QWidget {
    Q_OBJECT
public:
    explicit Form13(WindowServices& ui);
    // Lists the printers installed now and shows the kept choices.
    void activate();
    // "Salva": keeps both choices and closes.
    void salva();

    QComboBox* cmbetichette = nullptr;
    QComboBox* cmbelenchi = nullptr;
    QLabel* lblpredefinita = nullptr;
    QPushButton* cmdsalva = nullptr;
    QPushButton* cmdesci = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    // The printers installed now, with these choices shown.
    void showPrinters(const QString& labels, const QString& lists);
    // The printers installed now, keeping what the boxes show.
    void refreshPrinters();
    void fill(QComboBox* box, const QString& chosen, const QStringList& printers);
    WindowServices& ui_;
};

} // namespace quendra
