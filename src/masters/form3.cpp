#include "masters/form3.h"

#include "desk/session.h"

namespace quendra {

Form3::Form3(Session& session) : QWidget(nullptr), s_(session)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("QUENDRA - Associazioni"));
    s_.activation.watch(this, [this] { activate(); });

}

void Form3::activate() {}

} // namespace quendra
