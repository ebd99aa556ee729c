#pragma once
// Keeps every printer operation with its coordinates, grouped by document and page.
#include "platform/printer.h"

#include <QList>

namespace quendra {

struct PrintedItem {
    enum class Kind { Text, Line } kind = Kind::Text;
    int page = 0;
    int x = 0, y = 0, x2 = 0, y2 = 0;
    LineStyle style = LineStyle::Line;
    QString text;
    QString fontName;
    double fontSize = 0;
};

struct PrintedDocument {
    int orientation = 1; // of the first page
    int pages = 1;
    QList<PrintedItem> items;
    QStringList texts() const;
    QList<PrintedItem> lines() const;
};

class RecordingPrinter : public TwipsPrinter {
public:
    // A4 printable area in twips, portrait (quarter-inch margins).
    explicit RecordingPrinter(int pageWidth = 11186, int pageHeight = 16118);
    const QList<PrintedDocument>& documents() const { return documents_; }
    void clear() { documents_.clear(); }

protected:
    void beginDocument() override;
    int pageHeightTwips() const override;
    void drawText(int x, int y, const QString& text) override;
    void drawLine(int x1, int y1, int x2, int y2, LineStyle style) override;
    void newPage() override;
    void finishDocument() override;

private:
    int width_, height_;
    int pageOrientation_ = 1;
    PrintedDocument current_;
    QList<PrintedDocument> documents_;
};

} // namespace quendra
