/*
 * Keeps the text position and breaks pages, leaving the drawing to hooks that derived classes
 * implement. The first print, line or endDoc starts a document; endDoc resets the position, while
 * font, orientation and job carry over to the next one.
 */
#include "platform/printer.h"

#include <cmath>

namespace quendra {

PageSetup pageSetup(PrintJob job)
{
    if (job == PrintJob::Lists)
        return {2, QStringLiteral("courier new"), 10};
    return {1, QStringLiteral("Arial"), 10};
}

void TwipsPrinter::setJob(PrintJob job)
{
    job_ = job;
    // Orientation and font are the printer's state: without this a badge sheet after a
    // list came out landscape and in Courier, off its pre-cut labels.
    const PageSetup setup = pageSetup(job);
    setOrientation(setup.orientation);
    fontName_ = setup.fontName;
    fontSize_ = setup.fontSize;
    fontChanged();
}

void TwipsPrinter::setFontName(const QString& name)
{
    fontName_ = name;
    fontChanged();
}

void TwipsPrinter::setFontSize(double points)
{
    fontSize_ = points;
    fontChanged();
}

void TwipsPrinter::setOrientation(int orientation)
{
    orientation_ = orientation == 2 ? 2 : 1;
    orientationChanged();
}

int TwipsPrinter::lineHeight() const
{
    // 10 points give 10 * 20 * 1.2 = 240 twips.
    return static_cast<int>(std::lround(fontSize_ * 20 * 1.2));
}

void TwipsPrinter::ensureStarted()
{
    if (!started_) {
        started_ = true;
        beginDocument();
    }
}

void TwipsPrinter::print(const QString& text)
{
    ensureStarted();
    // On a page of 16120 twips, 67 lines of 240 fit and the next one breaks. At the very top no
    // break is made, so a line taller than the page leaves no blank sheet.
    if (y_ + lineHeight() > pageHeightTwips() && y_ > 0) {
        newPage();
        y_ = 0;
    }
    if (!text.isEmpty())
        drawText(x_, y_, text);
    x_ = 0;
    y_ += lineHeight();
}

void TwipsPrinter::line(int x1, int y1, int x2, int y2, LineStyle style)
{
    ensureStarted();
    drawLine(x1, y1, x2, y2, style);
    x_ = x2;
    y_ = y2;
}

void TwipsPrinter::endDoc()
{
    ensureStarted();
    finishDocument();
    started_ = false;
    x_ = 0;
    y_ = 0;
}

} // namespace quendra
