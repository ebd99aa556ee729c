#include "masters/form4.h"

#include "desk/session.h"

namespace quendra {

Form4::Form4(Session& session) : QWidget(nullptr), s_(session)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("QUENDRA - Partecipanti"));
    s_.activation.watch(this, [this] { activate(); });

}

void Form4::activate() {}

void Form4::hideCode() {}

} // namespace quendra
