#pragma once
// "Azzeramento Archivi": empties the archives step by step, asking before each step.
namespace quendra {

class Workspace;
class WindowServices;
class DeskView;

void archiveReset(Workspace& ws, WindowServices& ui, DeskView& desk);

} // namespace quendra
