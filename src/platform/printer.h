#pragma once
// The printer in twips (1440 to the inch) from the top left corner of the printable
// area. Documents start at the first operation and end with endDoc().
#include <QString>
#include <functional>

namespace quendra {

enum class LineStyle { Line, Box, FilledBox };

// The two kinds of print an office sends to different printers: badges and labels on
// label stock, rosters and lists on plain paper.
enum class PrintJob { Labels, Lists };

class Printer {
public:
    virtual ~Printer() = default;
    virtual void setFontName(const QString& name) = 0;
    virtual void setFontSize(double points) = 0;
    // 1 portrait, 2 landscape; takes effect from the next page.
    virtual void setOrientation(int orientation) = 0;
    virtual int orientation() const = 0;
    virtual void setCurrentX(int twips) = 0;
    virtual void setCurrentY(int twips) = 0;
    virtual int currentX() const = 0;
    virtual int currentY() const = 0;
    // Prints text at the current position, then moves to the left edge of the next line;
    // text that no longer fits on the page goes to the top of a new page.
    virtual void print(const QString& text) = 0;
    // A line or rectangle between two absolute corners; the current position ends on
    // the second corner.
    virtual void line(int x1, int y1, int x2, int y2, LineStyle style = LineStyle::Line) = 0;
    virtual void endDoc() = 0;

    // Starts a print job: the kind of the documents that follow, until the next call, and
    // the job's own page set-up (see pageSetup), whatever the job before left.
    virtual void setJob(PrintJob job) = 0;
    virtual PrintJob job() const = 0;
    // False when a document of that kind would have nowhere to go until the user picks
    // a printer.
    virtual bool hasDestination(PrintJob job) const
    {
        (void)job;
        return true;
    }
    // Receives a line saying where each printed document went.
    virtual void reportTo(std::function<void(const QString&)> tell) { (void)tell; }
};

// What a job starts from: lists landscape in Courier New 10 points, badges and labels
// portrait in the printer's plain sans font, as after a start.
struct PageSetup {
    int orientation = 1;
    QString fontName;
    double fontSize = 10;
};
PageSetup pageSetup(PrintJob job);

// Position and page-break bookkeeping shared by every printer.
class TwipsPrinter : public Printer {
public:
    void setFontName(const QString& name) override;
    void setFontSize(double points) override;
    void setOrientation(int orientation) override;
    int orientation() const override { return orientation_; }
    void setCurrentX(int twips) override { x_ = twips; }
    void setCurrentY(int twips) override { y_ = twips; }
    int currentX() const override { return x_; }
    int currentY() const override { return y_; }
    void print(const QString& text) override;
    void line(int x1, int y1, int x2, int y2, LineStyle style = LineStyle::Line) override;
    void endDoc() override;
    void setJob(PrintJob job) override;
    PrintJob job() const override { return job_; }

    const QString& fontName() const { return fontName_; }
    double fontSize() const { return fontSize_; }
    // One printed line: 1.2 times the font size (points are 20 twips).
    int lineHeight() const;

protected:
    virtual void beginDocument() = 0;
    virtual int pageHeightTwips() const = 0;
    virtual void drawText(int x, int y, const QString& text) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2, LineStyle style) = 0;
    virtual void newPage() = 0;
    virtual void finishDocument() = 0;
    virtual void fontChanged() {}
    virtual void orientationChanged() {}
    bool inDocument() const { return started_; }

private:
    void ensureStarted();
    QString fontName_ = QStringLiteral("Arial");
    double fontSize_ = 10;
    int orientation_ = 1;
    int x_ = 0;
    int y_ = 0;
    bool started_ = false;
    PrintJob job_ = PrintJob::Lists;
};

} // namespace quendra
