#pragma once
// The course, association and enrolled lists shown in the main window's list.
namespace quendra {

class Session;

void courseList(Session& s);      // "Corso" -> "Visualizza"
void associationList(Session& s); // "Associazioni" -> "Visualizza"
void listaiscritti(Session& s);   // "Partecipanti" -> "Visualizza iscritti"

} // namespace quendra
