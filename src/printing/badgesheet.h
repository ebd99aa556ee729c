#pragma once
// Badge sheets: every spool record in its slot, eight or ten labels a sheet, each with
// the participant code as a Code 39 barcode.
#include "printing/labelspool.h"

namespace quendra {

class Session;
class Printer;

// The sheet loop: prints every record of the spool, perSheet (8 or 10) to a sheet, at
// the origin typed in the course labels window. False, with a message shown, when the
// origin is not a whole number (nothing is printed then).
bool printSpoolSheets(Session& s, int perSheet);

// One label in slot (1..10) from the sheet origin (left, top), in twips.
void stampaetichetta(Session& s, const LabelRecord& record, int slot, int left, int top);

// Code 39 symbol of text with its top left corner at (x, y), in twips.
void disegnacodice(Printer& printer, int x, int y, int barHeight, int moduleWidth, const QString& text);

} // namespace quendra
