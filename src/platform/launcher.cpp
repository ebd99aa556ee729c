/*
 * Resolves a program to its full path before starting it, so a missing one gives false without any
 * process being created. Started programs are detached and outlive this one; true says that the
 * start succeeded, nothing about how the program ends.
 */
#include "platform/launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace quendra {

bool QtLauncher::onSearchPath(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

bool QtLauncher::startProgram(const QString& name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, {});
}

bool QtLauncher::startCompanion(const QString& name, const QStringList& arguments, const QString& folder)
{
    // The explicit folder list keeps this lookup off the search path.
    QString path = QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()});
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, arguments, folder);
}

bool QtLauncher::openDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quendra
