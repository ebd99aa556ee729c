#include "printing/form9.h"

#include "desk/session.h"

namespace quendra {

Form9::Form9(Session& session) : QWidget(nullptr), s_(session)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Setup indirizzi"));
    s_.activation.watch(this, [this] { activate(); });

}

void Form9::activate() {}

} // namespace quendra
