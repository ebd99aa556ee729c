#include "printing/form6.h"

#include "desk/session.h"

namespace quendra {

Form6::Form6(Session& session) : QWidget(nullptr), s_(session)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Stampa Attestati"));
    s_.activation.watch(this, [this] { activate(); });

}

void Form6::activate() {}

} // namespace quendra
