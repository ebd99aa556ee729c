#pragma once
// "Azzeramento Archivi": empties the archives step by step, asking before each step.
namespace quendra {

class Session;

void archiveReset(Session& s);

} // namespace quendra
