#include "housekeeping/archivereset.h"

#include "desk/session.h"

namespace quendra {

void archiveReset(Session&) {}

} // namespace quendra
