/*
 * Stores one printer for each kind of print in the user settings and works out where a document
 * goes. Each lookup asks the system for its printers again, so a picked printer that disappears is
 * passed over while its setting stays, and is used again once it returns.
 */
#include "platform/printerchoice.h"

#include "platform/usersettings.h"

#include <QPrinterInfo>
#include <QSettings>

namespace quendra {

namespace {

QString key(PrintJob job)
{
    return job == PrintJob::Labels ? QStringLiteral("stampanti/etichette") : QStringLiteral("stampanti/elenchi");
}

} // namespace

PrinterChoice::PrinterChoice(const QString& settingsFile) : settings_(userSettings(settingsFile)) {}

PrinterChoice::~PrinterChoice() = default;

QString PrinterChoice::pdf()
{
    return QStringLiteral("#pdf");
}

QString PrinterChoice::chosen(PrintJob job) const
{
    return settings_->value(key(job)).toString();
}

void PrinterChoice::choose(PrintJob job, const QString& printer)
{
    // An empty name forgets the pick, which puts this kind back on the system's default.
    if (printer.isEmpty())
        settings_->remove(key(job));
    else
        settings_->setValue(key(job), printer);
    settings_->sync();
}

QStringList PrinterChoice::systemPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

QString PrinterChoice::systemDefault()
{
    return QPrinterInfo::defaultPrinterName();
}

QString PrinterChoice::destination(PrintJob job) const
{
    const QString picked = chosen(job);
    if (picked == pdf())
        return picked;
    const QStringList printers = systemPrinters();
    if (!picked.isEmpty() && printers.contains(picked))
        return picked;
    // Printers without a default give an empty result, which SystemPrinter::hasDestination turns
    // into false.
    const QString fallback = systemDefault();
    if (!fallback.isEmpty())
        return fallback;
    // With no printer at all the document can only become a PDF.
    return printers.isEmpty() ? pdf() : QString();
}

} // namespace quendra
