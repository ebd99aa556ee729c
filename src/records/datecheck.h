#pragma once
// The one date check: GG/MM/AAAA with slashes at 3 and 6, day not after "31", month not
// after "12", year not before "2000", all compared as text.
#include "records/sharedstate.h"

#include <QString>
#include <functional>

namespace quendra {

// The date without the blanks and tabs typed before or after it, which would make it
// match no other date.
QString trimmedDate(const QString& date);

// True when the date text is refused. An empty text is accepted.
bool isDateRefused(const QString& date);

// Reads state.datacontrollo, sets state.erroredata (true: refused), and on refusal shows
// "Data errata." through showMessage.
void controlladata(SharedState& state, const std::function<void(const QString&)>& showMessage);

} // namespace quendra
