/*
 * Covers the two ways a start can fail for want of a display. missingDisplay() only reads
 * environment variables, so a display that is named but dead passes it; PlatformStartGuard then
 * catches Qt's fatal message. Qt's handler is a plain function, so it reaches the guard through
 * activeGuard, which allows one guard at a time.
 */
#include "startup/displaycheck.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace quendra {

namespace {

PlatformStartGuard* activeGuard = nullptr;

bool usable(const QString& plugin)
{
    // Plugin options follow a colon and are cut off: "xcb:name=value" is judged as "xcb".
    const QString name = plugin.section(QLatin1Char(':'), 0, 0).trimmed();
    if (name == QLatin1String("xcb"))
        return qEnvironmentVariableIsSet("DISPLAY");
    if (name.startsWith(QLatin1String("wayland")))
        return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_SOCKET");
    return !name.isEmpty(); // offscreen, vnc, eglfs…: no display server needed
}

void printLine(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
}

} // namespace

QString missingDisplay(const QString& program)
{
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QStringList wanted = platforms.isEmpty() ? QStringList{QStringLiteral("wayland"), QStringLiteral("xcb")}
                                                   : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // One usable plugin is enough: "wayland;xcb" passes with DISPLAY alone set.
    for (const QString& plugin : wanted) {
        if (usable(plugin))
            return {};
    }
    return QStringLiteral(
               "%1: nessuno schermo disponibile (DISPLAY e WAYLAND_DISPLAY non sono impostati): "
               "avviare il programma da una sessione grafica.")
        .arg(program);
}

PlatformStartGuard::PlatformStartGuard(const QString& program) : program_(program)
{
    // Set before the handler is installed, because handle() drops messages when there is no guard.
    activeGuard = this;
    previous_ = qInstallMessageHandler(&PlatformStartGuard::handle);
}

PlatformStartGuard::~PlatformStartGuard()
{
    // The previous handler must be back before the replay, or the held messages would return to
    // handle() instead of being written.
    qInstallMessageHandler(previous_);
    activeGuard = nullptr;
    for (const Held& h : std::as_const(held_)) {
        const QMessageLogContext context(h.file.constData(), h.line, h.function.constData(), h.category.constData());
        qt_message_output(h.type, context, h.text);
    }
}

void PlatformStartGuard::handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!activeGuard)
        return;
    if (type == QtFatalMsg) {
        const QString display = qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
        printLine(
            QStringLiteral("%1: impossibile aprire lo schermo \"%2\": avviare il programma da una sessione grafica.")
                .arg(activeGuard->program_, display));
        // Qt aborts once the handler returns from a fatal message, so the process ends here. No
        // destructor runs, and the held messages are not replayed.
        std::_Exit(1);
    }
    // The context's strings are copied because its pointers are only borrowed for the duration of
    // the call.
    activeGuard->held_.append({type, QByteArray(context.category), QByteArray(context.file),
                               QByteArray(context.function), context.line, text});
}

} // namespace quendra
