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

class PagedPrinter : public TwipsPrinter {
public:
    ~PagedPrinter() override;

protected:
    // A device ready for a new document in the given orientation.
    virtual QPagedPaintDevice* openDevice(QPageLayout::Orientation orientation) = 0;
    // The document is complete and the device closed; printed is false when nothing was
    // drawn (no page came out).
    virtual void deviceClosed(bool printed) { (void)printed; }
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
    void deviceClosed(bool printed) override;
    int deviceResolution() const override { return 1440; }

private:
    std::function<QString(int)> name_;
    QString pending_;
    std::unique_ptr<QPdfWriter> writer_;
    QStringList files_;
};

// The system's default printer; with no printer installed, every document becomes a PDF
// in the fallback folder and the user is told where it went.
class SystemPrinter : public PagedPrinter {
public:
    SystemPrinter(QString fallbackFolder, std::function<void(const QString&)> tellUser);
    ~SystemPrinter() override;

protected:
    QPagedPaintDevice* openDevice(QPageLayout::Orientation orientation) override;
    void deviceClosed(bool printed) override;
    int deviceResolution() const override;

private:
    QString folder_;
    std::function<void(const QString&)> tell_;
    std::unique_ptr<QPrinter> printer_;
    QString pdfFile_;
};

} // namespace quendra
