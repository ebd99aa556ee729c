#pragma once
// Starting another program, and opening a document with its desktop application.
#include <QString>

namespace quendra {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Looks name up on the program search path and starts it with no arguments and no
    // shell, without waiting. False when it cannot be found or started.
    virtual bool startProgram(const QString& name) = 0;
    // Opens the file with the desktop's default application. False when none opens it.
    virtual bool openDocument(const QString& path) = 0;
};

class QtLauncher : public Launcher {
public:
    bool startProgram(const QString& name) override;
    bool openDocument(const QString& path) override;
};

} // namespace quendra
