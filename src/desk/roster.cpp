#include "desk/roster.h"

#include "desk/session.h"

namespace quendra {

void listapresenze(Session&) {}
void coursePicked(Session&) {}
void printList(Session&) {}

} // namespace quendra
