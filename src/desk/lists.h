#pragma once
// The course, association and enrolled lists shown in the main window's list.
namespace quendra {

class Session;

void courseList(Session& s);      // "Corso" -> "Visualizza"
void associationList(Session& s); // "Associazioni" -> "Visualizza"
void listaiscritti(Session& s);   // "Partecipanti" -> "Visualizza iscritti"

// Clicks on a row of the main list while it shows the course list ("C") or the
// association list ("A").
void courseListRowClicked(Session& s, int row);
void associationListRowClicked(Session& s, int row);

} // namespace quendra
