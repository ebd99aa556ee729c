/*
 * Turns twips operations into painting on a paged Qt device that derived classes supply in
 * openDevice and release in deviceClosed. Beginning a document only opens the device; the painter
 * is made at the first mark, and from its presence and state finishDocument tells Printed, Empty
 * and Failed apart. The PDF class lists a file only once it is printed, while the system class
 * picks a queue or a PDF file and tells the user the result. The base class merely borrows the
 * device, so the painter must end before the derived class destroys it.
 */
#include "platform/pagedprinter.h"

#include "platform/printerchoice.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cups/cups.h>

namespace quendra {

PagedPrinter::~PagedPrinter() = default;

// A pixel size is used because the painter's scale already converts twips to device dots: 10
// points become 200 units. The lower bound of 1 is there because Qt rejects a pixel size of zero.
QFont PagedPrinter::currentFont() const
{
    QFont f(fontName());
    f.setStyleHint(fontName().contains(QLatin1String("courier"), Qt::CaseInsensitive) ? QFont::TypeWriter
                                                                                      : QFont::SansSerif);
    // Sizes in twips, the painter's unit.
    f.setPixelSize(qMax(1, qRound(fontSize() * 20)));
    return f;
}

void PagedPrinter::beginDocument()
{
    // The page starts at the first mark on it: a document with nothing drawn wastes no
    // sheet of labels.
    device_ = openDevice(orientation() == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// A painter that exists but is inactive records a failed begin(). It is kept, so later marks are
// dropped without another attempt and finishDocument reports Failed.
bool PagedPrinter::ensurePainter()
{
    if (painter_)
        return painter_->isActive();
    if (!device_)
        return false;
    // The orientation may have changed since beginDocument, and the first page must have it before
    // painting begins.
    device_->setPageOrientation(orientation() == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(device_))
        return false;
    // At 1200 dots per inch the scale is 0.833, so 1440 twips cover 1200 dots, one inch.
    const double scale = deviceResolution() / 1440.0;
    painter_->scale(scale, scale);
    painter_->setFont(currentFont());
    return true;
}

int PagedPrinter::pageHeightTwips() const
{
    if (!device_)
        return 16000;
    // The paint rectangle excludes the margins. Portrait A4 with 18 point margins is 842 - 36 =
    // 806 points high, or 16120 twips.
    return qRound(device_->pageLayout().paintRect(QPageLayout::Point).height() * 20);
}

void PagedPrinter::fontChanged()
{
    if (painter_)
        painter_->setFont(currentFont());
}

void PagedPrinter::drawText(int x, int y, const QString& text)
{
    if (!ensurePainter())
        return;
    const QFontMetricsF fm(painter_->font());
    painter_->setPen(Qt::black); // a filled box before may have left no pen
    // The caller's y is the top of the line, while QPainter places text by its baseline.
    painter_->drawText(QPointF(x, y + fm.ascent()), text);
}

void PagedPrinter::drawLine(int x1, int y1, int x2, int y2, LineStyle style)
{
    if (!ensurePainter())
        return;
    painter_->setPen(QPen(Qt::black, 15)); // a fine line, 1/96 inch
    switch (style) {
    case LineStyle::Line:
        painter_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
        break;
    case LineStyle::Box:
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
        break;
    case LineStyle::FilledBox: {
        // Both corners belong to the box, so that boxes on adjacent twips join with no gap
        // (the bars of a barcode).
        painter_->setPen(Qt::NoPen);
        // Corners may come in either order. A box from x 100 to 110 fills up to 111, where the
        // next one can start; equal corners still give a bar one twip wide.
        const QRectF r = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
        painter_->fillRect(r.adjusted(0, 0, 1, 1), Qt::black);
        break;
    }
    }
}

void PagedPrinter::newPage()
{
    if (!device_)
        return;
    // Set before the break so that the new page takes it. With nothing drawn yet there is no page
    // to leave, and only the orientation changes.
    device_->setPageOrientation(orientation() == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (painter_ && painter_->isActive())
        device_->newPage();
}

void PagedPrinter::finishDocument()
{
    Outcome outcome = Outcome::Empty;
    if (painter_)
        outcome = painter_->isActive() && painter_->end() ? Outcome::Printed : Outcome::Failed;
    // The painter goes before deviceClosed, which destroys the device it was painting on.
    painter_.reset();
    if (device_)
        deviceClosed(outcome);
    device_ = nullptr;
}

PdfPrinter::PdfPrinter(std::function<QString(int)> fileForDocument) : name_(std::move(fileForDocument)) {}

PdfPrinter::~PdfPrinter() = default;

QPagedPaintDevice* PdfPrinter::openDevice(QPageLayout::Orientation orientation)
{
    // Only printed files are counted, so an empty or failed document gives its number back: after
    // two files the next is 3, and stays 3 until one is printed.
    const QString file = name_(static_cast<int>(files_.size()) + 1);
    writer_ = std::make_unique<QPdfWriter>(file);
    // Must equal deviceResolution(), which makes one twip exactly one dot.
    writer_->setResolution(1440);
    writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(18, 18, 18, 18)));
    writer_->setCreator(QStringLiteral("QUENDRA"));
    pending_ = file;
    return writer_.get();
}

void PdfPrinter::deviceClosed(Outcome outcome)
{
    writer_.reset();
    if (outcome == Outcome::Printed)
        files_ << pending_;
}

SystemPrinter::SystemPrinter(QString workingFolder, std::function<void(const QString&)> tellUser,
                             const PrinterChoice* choice)
    : folder_(std::move(workingFolder)),
      tell_(std::move(tellUser)),
      choice_(choice)
{
}

SystemPrinter::~SystemPrinter() = default;

QString SystemPrinter::destination() const
{
    // This can be empty when printers exist but none is picked or default.
    if (choice_)
        return choice_->destination(job());
    const QString fallback = PrinterChoice::systemDefault();
    return fallback.isEmpty() ? PrinterChoice::pdf() : fallback;
}

bool SystemPrinter::hasDestination(PrintJob kind) const
{
    // Without a choice object destination() falls back to a PDF, so there is somewhere to print.
    return !choice_ || !choice_->destination(kind).isEmpty();
}

QPagedPaintDevice* SystemPrinter::openDevice(QPageLayout::Orientation orientation)
{
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdfFile_.clear();
    printerName_ = destination();
    noPrinterAtAll_ = PrinterChoice::systemPrinters().isEmpty();
    if (printerName_.isEmpty() || printerName_ == PrinterChoice::pdf()) {
        // From here on an empty name means "went to a PDF"; deviceClosed relies on it to choose
        // its check and its message.
        printerName_.clear();
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        pdfFile_ = QDir(folder_).filePath(QStringLiteral("stampa-%1.pdf").arg(stamp));
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdfFile_);
    } else {
        printer_->setPrinterName(printerName_);
    }
    printer_->setPageOrientation(orientation);
    // The name the job has in the printer's queue.
    printer_->setDocName(job() == PrintJob::Labels ? QStringLiteral("QUENDRA etichette")
                                                   : QStringLiteral("QUENDRA lista"));
    return printer_.get();
}

int SystemPrinter::deviceResolution() const
{
    return printer_ ? printer_->resolution() : 1200;
}

void SystemPrinter::deviceClosed(Outcome outcome)
{
    // Qt hands the finished job to CUPS and drops its answer: a queue that refuses jobs
    // takes nothing. libcups keeps the scheduler's last answer for this thread.
    if (outcome == Outcome::Printed && !printerName_.isEmpty() && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        outcome = Outcome::Failed;
    printer_.reset();
    // A document with nothing drawn is not reported, since no page came out.
    if (outcome == Outcome::Empty || !tell_)
        return;
    const QString file = QDir::toNativeSeparators(QFileInfo(pdfFile_).absoluteFilePath());
    if (outcome == Outcome::Failed) {
        tell_(printerName_.isEmpty() ? QStringLiteral("Stampa non riuscita: impossibile scrivere %1").arg(file)
                                     : QStringLiteral("Stampa non riuscita sulla stampante %1").arg(printerName_));
        return;
    }
    if (!printerName_.isEmpty())
        tell_(QStringLiteral("Stampa inviata alla stampante %1").arg(printerName_));
    else
        tell_(noPrinterAtAll_ ? QStringLiteral("Nessuna stampante installata: stampa salvata in %1").arg(file)
                              : QStringLiteral("Stampa salvata in %1").arg(file));
}

} // namespace quendra
