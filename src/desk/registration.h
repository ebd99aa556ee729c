#pragma once
// Registering and cancelling a presence for the main window's course, day and volunteer.
namespace quendra {

class Session;

void registration(Session& s);
void cancellation(Session& s);

} // namespace quendra
