#pragma once
// The course roster in the main window's list, and printing whatever the list shows.
namespace quendra {

class Session;

void listapresenze(Session& s);
void coursePicked(Session& s); // Click of cmbcorso
void printList(Session& s);    // "Stampa"

} // namespace quendra
