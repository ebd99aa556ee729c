#include "printing/form7.h"

#include "desk/session.h"
#include <QLineEdit>

namespace quendra {

Form7::Form7(Session& session) : QWidget(nullptr), s_(session)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Stampa etichette"));
    s_.activation.watch(this, [this] { activate(); });
    sinistro = new QLineEdit(this);
    sinistro->setObjectName(QStringLiteral("sinistro"));
    superiore = new QLineEdit(this);
    superiore->setObjectName(QStringLiteral("superiore"));
}

void Form7::activate() {}

} // namespace quendra
