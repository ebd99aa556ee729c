/*
 * Puts at most one override cursor on Qt's stack, however often called; without an application
 * object only the flag changes.
 */
#include "platform/pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace quendra {

void Pointer::hourglass()
{
    if (busy_)
        return;
    busy_ = true;
    if (qGuiApp)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void Pointer::normal()
{
    if (!busy_)
        return;
    busy_ = false;
    if (qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace quendra
