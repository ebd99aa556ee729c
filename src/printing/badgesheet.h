#pragma once
// Badge sheets: every spool record in its slot, eight or ten labels a sheet, each with
// the participant code as a Code 39 barcode.
#include "records/labelspool.h"

#include <QPoint>
#include <optional>

namespace quendra {

class Workspace;
class WindowServices;
class Form7;
class Printer;

// The sheet loop: prints every record of the spool, perSheet (8 or 10) to a sheet, at
// the origin typed in the course labels window. False, with a message shown, when the
// origin is not a number or there is no printer for labels (nothing is printed then).
bool printSpoolSheets(Workspace& ws, WindowServices& ui, const Form7& f, int perSheet);

// The sheet origin (left, top) in whole twips from the course labels window's fields
// "Sinistro" and "Superiore": empty counts as 0, a fraction is rounded half to even.
// Nothing, with a message shown, when a field holds no number or puts a label of a
// sheet of perSheet beyond the 16-bit twip positions.
std::optional<QPoint> sheetOrigin(WindowServices& ui, const Form7& f, int perSheet);
// One origin field's text in whole twips (empty reads 0, a fraction is rounded, a half to
// the even neighbour); nothing when it is not a number.
std::optional<int> originFieldValue(const QString& text);

// Offset of a slot (1..10) from the sheet origin.
QPoint slotOffset(int slot);

// One label in slot (1..10) from the sheet origin (left, top), in twips.
void stampaetichetta(WindowServices& ui, const LabelRecord& record, int slot, int left, int top);

// Code 39 symbol of text with its top left corner at (x, y), in twips.
void disegnacodice(Printer& printer, int x, int y, int barHeight, int moduleWidth, const QString& text);

constexpr int kBadgeBarHeight = 900;
constexpr int kBadgeModuleWidth = 20;

} // namespace quendra
