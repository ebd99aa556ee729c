#include "housekeeping/helpwindow.h"

#include "desk/session.h"

namespace quendra {

HelpWindow::HelpWindow(Session& session) : QWidget(nullptr), s_(session)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Guida di QUENDRA"));
    s_.activation.watch(this, [this] { activate(); });

}

void HelpWindow::activate() {}

void HelpWindow::openHelp() {}

} // namespace quendra
