#pragma once
// An X server of its own for a test or a benchmark (Xvfb, its display number chosen by the server itself so
// that displays never clash), with a window manager when one is installed; stopped when
// the object goes.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quendra {

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return !display_.isEmpty(); }
    const QString& error() const { return error_; }
    // ":12"
    const QString& display() const { return display_; }
    // The environment of the tests with this display and Qt on xcb.
    QProcessEnvironment environment() const;
    // xdotool on this display; its output, empty when it failed.
    QString xdotool(const QStringList& args, int timeoutMs = 20000) const;
    // The id of the first visible window whose title is title, waiting for it; empty when
    // none came.
    QString waitForWindow(const QString& title, int timeoutMs = 20000) const;

private:
    QTemporaryDir dir_;
    QProcess server_;
    QProcess manager_;
    QString display_;
    QString error_;
};

} // namespace quendra
