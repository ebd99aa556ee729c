#pragma once
// Draws the twips operations with QPainter on a paged device: a real printer or a PDF.
#include "platform/printer.h"

#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QPdfWriter;

namespace quendra {
class PrinterChoice;
}

namespace quendra {

class PagedPrinter : public TwipsPrinter {
public:
    ~PagedPrinter() override;

protected:
    // A device ready for a new document in the given orientation.
    virtual QPagedPaintDevice* openDevice(QPageLayout::Orientation orientation) = 0;
    enum class Outcome { Printed, Empty, Failed };
    // The document is complete and the device closed: it printed, had nothing drawn on
    // it (no page came out), or its device would not open.
    virtual void deviceClosed(Outcome outcome) { (void)outcome; }
    virtual int deviceResolution() const = 0;

    void beginDocument() override;
    int pageHeightTwips() const override;
    void drawText(int x, int y, const QString& text) override;
    void drawLine(int x1, int y1, int x2, int y2, LineStyle style) override;
    void newPage() override;
    void finishDocument() override;
    void fontChanged() override;

private:
    bool ensurePainter();
    QFont currentFont() const;
    QPagedPaintDevice* device_ = nullptr;
    std::unique_ptr<QPainter> painter_;
};

// Writes every document with something on it as a PDF file; fileForDocument(n) names
// the n-th (from 1).
class PdfPrinter : public PagedPrinter {
public:
    explicit PdfPrinter(std::function<QString(int)> fileForDocument);
    ~PdfPrinter() override;
    const QStringList& files() const { return files_; }

protected:
    QPagedPaintDevice* openDevice(QPageLayout::Orientation orientation) override;
    void deviceClosed(Outcome outcome) override;
    int deviceResolution() const override { return 1440; }

private:
    std::function<QString(int)> name_;
    QString pending_;
    std::unique_ptr<QPdfWriter> writer_;
    QStringList files_;
};

// A system printer: for each kind of print the one the user picked, else the system's
// default. The picked "PDF file" choice, and a system with no printer at all, write each
// document as a PDF in the working folder. Every printed document is reported with the
// printer or the file it went to.
class SystemPrinter : public PagedPrinter {
public:
    // Without a choice, every kind goes to the system's default printer.
    SystemPrinter(QString workingFolder, std::function<void(const QString&)> tellUser,
                  const PrinterChoice* choice = nullptr);
    ~SystemPrinter() override;
    bool hasDestination(PrintJob job) const override;
    void reportTo(std::function<void(const QString&)> tell) override { tell_ = std::move(tell); }

protected:
    QPagedPaintDevice* openDevice(QPageLayout::Orientation orientation) override;
    void deviceClosed(Outcome outcome) override;
    int deviceResolution() const override;

private:
    QString destination() const;
    QString folder_;
    std::function<void(const QString&)> tell_;
    const PrinterChoice* choice_;
    std::unique_ptr<QPrinter> printer_;
    QString printerName_;
    QString pdfFile_;
    bool noPrinterAtAll_ = false;
};

} // namespace quendra
