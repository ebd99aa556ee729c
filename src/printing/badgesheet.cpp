/*
 * Lays the spool records out on sheets in two columns of label slots and draws each label's text
 * and Code 39 bars. printSpoolSheets validates the origin, gets the printer, then takes the
 * records in spool order and passes each to stampaetichetta with its slot number. Positions add up
 * in twips: sheet origin, slot offset, then the offset inside the label. The origin check covers
 * the far edge of the label, so a change to the text or bar offsets has to be matched in the reach
 * constants.
 */
#include "printing/badgesheet.h"

#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "platform/printer.h"
#include "printing/code39.h"
#include "printing/form7.h"
#include "records/roundednumber.h"

#include <QLineEdit>
#include <algorithm>
#include <array>
#include <limits>

namespace quendra {

namespace {

constexpr int kTextColumns = 37;
constexpr int kTextLeft = 150;
constexpr int kTextTop = 300;
constexpr int kBarsLeft = 750;
constexpr int kBarsTop = 1300;
constexpr int kCodeLeft = 1600;
// How far a label reaches right of and below its slot origin: the end of the bars of a
// seven-digit code, and their bottom edge.
constexpr int kLabelReachX = kBarsLeft + 9 * kCode39Modules * kBadgeModuleWidth;
// A label reaches 750 + 9 * 13 * 20 = 3090 twips to the right and 1300 + 900 = 2200 down; the 9 is
// seven digits plus the start and stop characters.
constexpr int kLabelReachY = kBarsTop + kBadgeBarHeight;

// Left and right slot of a row, then the next row down. The order matters: a sheet of eight uses
// the first eight entries, and fits() checks just the entries in use.
constexpr std::array<QPoint, 10> kSlots = {{{500, 200},
                                            {5770, 200},
                                            {500, 3320},
                                            {5770, 3320},
                                            {500, 6400},
                                            {5770, 6400},
                                            {500, 9520},
                                            {5770, 9520},
                                            {500, 12770},
                                            {5770, 12770}}};

constexpr int kMin16 = std::numeric_limits<std::int16_t>::min();
constexpr int kMax16 = std::numeric_limits<std::int16_t>::max();

// Cuts or pads to exactly 37 characters, so every text row of a label has the same length.
QString column(const QString& value)
{
    return value.left(kTextColumns).leftJustified(kTextColumns, QLatin1Char(' '));
}

// Every position of every slot of a sheet of perSheet fits a 16-bit twip value.
bool fits(int origin, int perSheet, bool horizontal)
{
    int lo = std::numeric_limits<int>::max();
    int hi = std::numeric_limits<int>::min();
    for (int i = 0; i < perSheet; ++i) {
        // For ten labels the lowest slot ends at 12770 + 2200 = 14970, so a top origin up to 17797
        // still fits; for eight it ends at 9520 + 2200 = 11720 and the limit is 21047.
        const int off = horizontal ? kSlots[i].x() : kSlots[i].y();
        lo = std::min(lo, origin + off);
        hi = std::max(hi, origin + off + (horizontal ? kLabelReachX : kLabelReachY));
    }
    return lo >= kMin16 && hi <= kMax16;
}

// Reads one field and checks it along one axis. With tell false a bad value gives nothing
// silently, which lets the sheet loop read the fields again without a message for each label.
std::optional<int> readOrigin(WindowServices& ui, const QLineEdit* field, const QString& caption, int perSheet,
                              bool horizontal, bool tell)
{
    const std::optional<int> twips = originFieldValue(field->text());
    if (!twips || !fits(*twips, perSheet, horizontal)) {
        if (tell) {
            ui.pointer.normal();
            ui.msg(twips ? QStringLiteral(
                               "Il valore di \"%1\" nella stampa etichette porta le etichette fuori dal foglio.")
                               .arg(caption)
                         : QStringLiteral("Il valore di \"%1\" nella stampa etichette non è un numero.").arg(caption));
        }
        return std::nullopt;
    }
    return twips;
}

// Sinistro is settled before Superiore is read, so two bad fields give one message, not two.
std::optional<QPoint> origin(WindowServices& ui, const Form7& f, int perSheet, bool tell)
{
    const auto left = readOrigin(ui, f.sinistro, QStringLiteral("Sinistro"), perSheet, true, tell);
    if (!left)
        return std::nullopt;
    const auto top = readOrigin(ui, f.superiore, QStringLiteral("Superiore"), perSheet, false, tell);
    if (!top)
        return std::nullopt;
    return QPoint(*left, *top);
}

} // namespace

std::optional<int> originFieldValue(const QString& text)
{
    // A field of blanks counts as empty too.
    if (text.trimmed().isEmpty())
        return 0;
    // Six digits are far outside any sheet; fits() tells the user so.
    return roundedWholeNumber(text, 6);
}

std::optional<QPoint> sheetOrigin(WindowServices& ui, const Form7& f, int perSheet)
{
    // The clamp keeps fits() inside the ten entries of kSlots.
    return origin(ui, f, std::clamp(perSheet, 1, 10), true);
}

QPoint slotOffset(int slot)
{
    return kSlots[static_cast<size_t>(std::clamp(slot, 1, 10) - 1)];
}

bool printSpoolSheets(Workspace& ws, WindowServices& ui, const Form7& f, int perSheet)
{
    perSheet = std::clamp(perSheet, 1, 10);
    // The origin is settled before a printer is asked for, so a bad field stops the job before
    // anything is drawn. It is also the fallback when a field turns invalid during the run.
    const std::optional<QPoint> first = sheetOrigin(ui, f, perSheet);
    if (!first)
        return false;
    Printer* printer = ui.printerFor(PrintJob::Labels);
    if (!printer)
        return false;
    Printer& p = *printer;
    int numetichetta = 0;
    for (const LabelRecord& record : readSpool(ws.state.fileetichette)) {
        ++numetichetta;
        // The sheet is closed when the next record needs a slot, not when the last slot is filled.
        // With eight a sheet, 17 records give sheets of 8, 8 and 1.
        if (numetichetta > perSheet) {
            p.endDoc();
            numetichetta = 1;
        }
        // Read afresh for every label, as the fields are the operator's to change.
        const QPoint o = origin(ui, f, perSheet, false).value_or(*first);
        stampaetichetta(ui, record, numetichetta, o.x(), o.y());
    }
    // Closes the last sheet, full or partial, which the loop leaves open.
    p.endDoc();
    ui.pointer.normal();
    return true;
}

void stampaetichetta(WindowServices& ui, const LabelRecord& record, int slot, int left, int top)
{
    Printer& p = ui.printer();
    const QPoint off = slotOffset(slot);
    const int x = left + off.x();
    const int y = top + off.y();

    p.setCurrentX(x + kTextLeft);
    p.setCurrentY(y + kTextTop);
    p.print(column(record.value1));
    p.print(QString(kTextColumns, QLatin1Char(' ')));
    // X is set again before each row, while Y is set once at the top and then follows from the
    // printing.
    p.setCurrentX(x + kTextLeft);
    p.print(column(record.value2));
    p.setCurrentX(x + kTextLeft);
    p.print(column(record.value3));

    disegnacodice(p, x + kBarsLeft, y + kBarsTop, kBadgeBarHeight, kBadgeModuleWidth, record.value4);

    // The bars leave the position on their bottom edge, where the readable code goes.
    p.setCurrentX(x + kCodeLeft);
    p.print(record.value4);
}

void disegnacodice(Printer& printer, int x, int y, int barHeight, int moduleWidth, const QString& text)
{
    std::vector<int> drawn;
    drawn.reserve(static_cast<size_t>(text.size()) + 2);
    // The start/stop character frames the code at both ends, hence the two extra places reserved.
    drawn.push_back(kCode39StartStop);
    for (QChar c : text)
        drawn.push_back(code39Index(c));
    drawn.push_back(kCode39StartStop);

    // The first module spans moduleWidth and the later ones start one twip after the previous
    // edge, so they do not overlap: from x = 1000 with width 20 they are 1000-1020, 1021-1040,
    // 1041-1060.
    int l = x;
    int r = x + moduleWidth;
    for (int index : drawn) {
        const char* pattern = kCode39Patterns[static_cast<size_t>(index)];
        for (int m = 0; m < kCode39Modules; ++m) {
            if (pattern[m] == '1')
                printer.line(l, y, r, y + barHeight, LineStyle::FilledBox);
            // The position moves on for space modules as well; that is what leaves the gaps
            // between the bars.
            l = r + 1;
            r = l + moduleWidth - 1;
        }
    }
}

} // namespace quendra
