#include "statistics/statistica.h"

#include "desk/session.h"

namespace quendra {

void statistica(Session&) {}

} // namespace quendra
