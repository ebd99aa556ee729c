#pragma once
// Participant lookup on the main window: by code, association, name or list row.
namespace quendra {

class Session;
class FormCombo;

void codeChanged(Session& s);              // the 7-character trigger (Change of cmbcod)
void codeLookup(Session& s);               // Click of cmbcod
void codeLookupThroughFilters(Session& s); // LostFocus of cmbcod
void codeReturnPressed(Session& s);        // Return after a code (a reader's suffix)
void associationPicked(Session& s);        // Click of cmbass
void namePicked(Session& s);               // Click of cmbnome
void listRowClicked(Session& s, int row);  // Click of List1, by modolista
void trovaassociazione(Session& s);

// Focus to cmbcod with its whole text selected, so that the next badge replaces the code.
// While cmbcod itself is losing the focus this happens once that event is over.
void focusCodeBox(Session& s);

// Keeps a barcode reader's Tab suffix from carrying the focus out of the code box right
// after a badge was registered, so that the next badge goes into the code box too.
void installBadgeReaderKeys(FormCombo* cmbcod);

} // namespace quendra
