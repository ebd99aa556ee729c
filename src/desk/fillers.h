#pragma once
// The main window's list fillers: one member per combo box.
namespace quendra {

class Session;

// Codes into cmbcod and names into cmbnome: every volunteer when cmbass is empty,
// otherwise those of the association the association cursor stands on.
void caricapartecipanti(Session& s);
// Every association name into cmbass (its text is emptied too).
void caricaassociazioni(Session& s);
// Every course name into cmbcorso, keeping the box's text.
void caricacorsi(Session& s);

} // namespace quendra
