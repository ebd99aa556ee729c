/*
 * Starts Xvfb through a shell, waits until it has written its display number to a file, then
 * starts openbox on that display if it is found. A non-empty display_ is what marks success, and
 * environment() passes it to the programs that must draw there. Window searches go through
 * xdotool, run afresh for each question.
 */
#include "xserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace quendra {

XServer::XServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        error_ = QStringLiteral("Xvfb is not installed (tools/packages.sh test)");
        return;
    }
    // Xvfb writes the display it took on descriptor 3, here a file.
    const QString number = dir_.filePath(QStringLiteral("display"));
    // In sh -c the words after the script are $0 and $1, here Xvfb's path and the file. exec puts
    // Xvfb in the shell's place, so terminating server_ reaches Xvfb itself.
    server_.setProgram(QStringLiteral("/bin/sh"));
    server_.setArguments({QStringLiteral("-c"),
                          QStringLiteral("exec \"$0\" -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>\"$1\""),
                          xvfb, number});
    // It tells of every display it found taken on its way to a free one.
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start();
    server_.waitForStarted();
    const QDeadlineTimer deadline(20000);
    // An Xvfb that exits early ends the wait before the deadline.
    while (!deadline.hasExpired() && server_.state() == QProcess::Running) {
        QFile f(number);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            // The newline shows the number is complete: a file read halfway through "12" could say
            // "1". "12" with its newline becomes ":12".
            if (text.endsWith('\n')) {
                display_ = QLatin1Char(':') + QString::fromLatin1(text.trimmed());
                break;
            }
        }
        QThread::msleep(20);
    }
    if (display_.isEmpty()) {
        error_ = QStringLiteral("Xvfb did not start");
        return;
    }
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (!openbox.isEmpty()) {
        // Needs display_, so it can only follow the loop above.
        manager_.setProcessEnvironment(environment());
        manager_.setStandardOutputFile(QProcess::nullDevice());
        manager_.setStandardErrorFile(QProcess::nullDevice());
        manager_.start(openbox, {});
        manager_.waitForStarted();
        QThread::msleep(300); // it takes the screen before the first window maps
    }
}

XServer::~XServer()
{
    // The window manager goes first, as it is a client of the server. Each gets five seconds to
    // end by itself before it is killed.
    for (QProcess* p : {&manager_, &server_}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished();
        }
    }
}

QProcessEnvironment XServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Leaves programs no way to the desktop's Wayland session.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

QString XServer::xdotool(const QStringList& args, int timeoutMs) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("xdotool"), args);
    // False also when xdotool could not be started, so a missing program gives an empty answer
    // too.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

QString XServer::waitForWindow(const QString& title, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The title is placed in a regular expression: the anchors keep "Log" from matching
        // "Login", and special characters in it act as pattern characters. One search may take up
        // to five seconds, so the whole wait can run past timeoutMs.
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)},
                                      5000);
        // xdotool prints one id per line, and the first is taken.
        if (!found.trimmed().isEmpty())
            return found.split(QLatin1Char('\n')).first().trimmed();
        QThread::msleep(50);
    }
    return {};
}

} // namespace quendra
