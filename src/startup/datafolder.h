#pragma once
#include <QString>

namespace quendra {

// The folder of the installed data files (the help), found from the program's own
// place (bin/../share/quendra), so that an install moved elsewhere still finds them.
// Needs the application object.
QString installedDataFolder();

} // namespace quendra
