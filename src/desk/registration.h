#pragma once
// Registering and cancelling a presence for the main window's course, day and volunteer.
namespace quendra {

class Session;

void registration(Session& s);
void cancellation(Session& s);

// The registration, telling whether a presence row was written to disk.
bool registerPresence(Session& s);

} // namespace quendra
