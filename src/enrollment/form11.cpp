#include "enrollment/form11.h"

#include "desk/session.h"

namespace quendra {

Form11::Form11(Session& session) : QWidget(nullptr), s_(session)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Form11"));
    s_.activation.watch(this, [this] { activate(); });

}

void Form11::activate() {}

} // namespace quendra
