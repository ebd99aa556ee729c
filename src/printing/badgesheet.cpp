#include "printing/badgesheet.h"

#include "desk/session.h"

namespace quendra {

bool printSpoolSheets(Session&, int) { return true; }
void stampaetichetta(Session&, const LabelRecord&, int, int, int) {}
void disegnacodice(Printer&, int, int, int, int, const QString&) {}

} // namespace quendra
