#include "printing/form8.h"

#include "desk/session.h"

namespace quendra {

Form8::Form8(Session& session) : QWidget(nullptr), s_(session)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Stampa etichette indirizzi"));
    s_.activation.watch(this, [this] { activate(); });

}

void Form8::activate() {}

} // namespace quendra
