#include "desk/registration.h"

#include "desk/session.h"

namespace quendra {

void registration(Session&) {}
void cancellation(Session&) {}

} // namespace quendra
