#include "desk/lookup.h"

#include "desk/session.h"

namespace quendra {

// Built with the attendance desk.
void codeChanged(Session&) {}
void codeLookup(Session&) {}
void codeLookupThroughFilters(Session&) {}
void codeReturnPressed(Session&) {}
void associationPicked(Session&) {}
void namePicked(Session&) {}
void listRowClicked(Session&, int) {}
void trovaassociazione(Session&) {}

} // namespace quendra
