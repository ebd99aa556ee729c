/*
 * Defines the list functions and their row clicks with empty bodies, leaving the session
 * unchanged.
 */
#include "printing/lists.h"

#include "desk/session.h"

namespace quendra {

void courseList(Session&) {}
void associationList(Session&) {}
void listaiscritti(Session&) {}
void courseListRowClicked(Session&, int) {}
void associationListRowClicked(Session&, int) {}

} // namespace quendra
