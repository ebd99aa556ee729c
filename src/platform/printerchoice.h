#pragma once
// The printer the user picked for each kind of print, kept per user from one start to
// the next; until one is picked the system's default printer prints.
#include "platform/printer.h"

#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace quendra {

class PrinterChoice {
public:
    // The user's own settings; a settings file of its own when one is named (tests).
    explicit PrinterChoice(const QString& settingsFile = {});
    ~PrinterChoice();
    PrinterChoice(const PrinterChoice&) = delete;
    PrinterChoice& operator=(const PrinterChoice&) = delete;

    // The choice of a PDF file in the working folder; no system printer can bear this
    // name, as queue names have no '#'.
    static QString pdf();

    // A printer name, pdf(), or empty when none was picked.
    QString chosen(PrintJob job) const;
    // An empty name goes back to the system's default printer.
    void choose(PrintJob job, const QString& printer);

    // The system's printers as they are now; the default one, empty when there is none.
    static QStringList systemPrinters();
    static QString systemDefault();

    // Where the next document of that kind goes: a printer name or pdf(); empty when
    // printers exist but none is the default and none still installed was picked.
    QString destination(PrintJob job) const;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace quendra
