#include "masters/form2.h"

#include "desk/session.h"

namespace quendra {

Form2::Form2(Session& session) : QWidget(nullptr), s_(session)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Aggiornamento corsi"));
    s_.activation.watch(this, [this] { activate(); });

}

void Form2::activate() {}

} // namespace quendra
