#pragma once
// What a run of quendra-attestati produced, in a window of its own: how many certificates
// in how many files and where, the names that got none, and buttons that open the folder
// and the first file through the desktop.
#include "certificatepack.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QPlainTextEdit;

namespace quendra {
class Launcher;
}

namespace quendra::attestati {

// "3 attestati in 2 file nella cartella /…/Attestati."
QString summaryLine(const Result& result);
// The summary as the terminal gets it: that line, the files, the names given none.
QString summaryText(const Result& result);

class SummaryWindow : public QDialog {
    Q_OBJECT
public:
    SummaryWindow(const Result& result, Launcher& launcher);

    QLabel* lblesito = nullptr;
    QPlainTextEdit* txtdettagli = nullptr;
    QPushButton* cmdcartella = nullptr;
    QPushButton* cmdprimo = nullptr;
    QPushButton* cmdchiudi = nullptr;

private:
    void open(const QString& path, const QString& what);

    Result result_;
    Launcher& launcher_;
};

} // namespace quendra::attestati
