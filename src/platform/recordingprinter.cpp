/*
 * Writes down each text and line it is asked to draw instead of putting it on paper. Items gather
 * in one current document, stamped with its page (counted from 0) and, for text, the font then
 * set. Finishing moves that document to the list of finished ones and leaves a blank one.
 */
#include "platform/recordingprinter.h"

namespace quendra {

QStringList PrintedDocument::texts() const
{
    QStringList out;
    for (const auto& i : items)
        if (i.kind == PrintedItem::Kind::Text)
            out << i.text;
    return out;
}

QList<PrintedItem> PrintedDocument::lines() const
{
    QList<PrintedItem> out;
    for (const auto& i : items)
        if (i.kind == PrintedItem::Kind::Line)
            out << i;
    return out;
}

RecordingPrinter::RecordingPrinter(int pageWidth, int pageHeight) : width_(pageWidth), height_(pageHeight) {}

void RecordingPrinter::beginDocument()
{
    current_ = PrintedDocument{};
    current_.orientation = orientation();
    pageOrientation_ = orientation();
}

int RecordingPrinter::pageHeightTwips() const
{
    // Orientation 2 turns the sheet, so its height is the portrait width: 11186 with the default
    // size.
    return pageOrientation_ == 2 ? width_ : height_;
}

void RecordingPrinter::drawText(int x, int y, const QString& text)
{
    PrintedItem i;
    i.kind = PrintedItem::Kind::Text;
    i.page = current_.pages - 1;
    i.x = x;
    i.y = y;
    i.text = text;
    i.fontName = fontName();
    i.fontSize = fontSize();
    current_.items << i;
}

void RecordingPrinter::drawLine(int x1, int y1, int x2, int y2, LineStyle style)
{
    PrintedItem i;
    i.kind = PrintedItem::Kind::Line;
    i.page = current_.pages - 1;
    i.x = x1;
    i.y = y1;
    i.x2 = x2;
    i.y2 = y2;
    i.style = style;
    current_.items << i;
}

void RecordingPrinter::newPage()
{
    // Read only here and at the document's start, so a page keeps its height while it is drawn.
    pageOrientation_ = orientation();
    ++current_.pages;
}

void RecordingPrinter::finishDocument()
{
    documents_ << current_;
    current_ = PrintedDocument{};
}

} // namespace quendra
