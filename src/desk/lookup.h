#pragma once
// Participant lookup on the main window: by code, association, name or list row.
namespace quendra {

class Session;

void codeChanged(Session& s);              // the 7-character trigger (Change of cmbcod)
void codeLookup(Session& s);               // Click of cmbcod
void codeLookupThroughFilters(Session& s); // LostFocus of cmbcod
void codeReturnPressed(Session& s);        // Return after a code (a reader's suffix)
void associationPicked(Session& s);        // Click of cmbass
void namePicked(Session& s);               // Click of cmbnome
void listRowClicked(Session& s, int row);  // Click of List1, by modolista
void trovaassociazione(Session& s);

} // namespace quendra
