#pragma once
// Starting another program, and opening a document with its desktop application.
#include <QString>
#include <QStringList>

namespace quendra {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Whether name is found on the program search path.
    virtual bool onSearchPath(const QString& name) = 0;
    // Looks name up on the program search path and starts it with no arguments and no
    // shell, without waiting. False when it cannot be found or started.
    virtual bool startProgram(const QString& name) = 0;
    // Starts one of QUENDRA's own programs with arguments in folder, no shell, without
    // waiting: looked for beside this program first (where the package puts them), then
    // on the search path. False when it cannot be found or started.
    virtual bool startCompanion(const QString& name, const QStringList& arguments, const QString& folder) = 0;
    // Opens the file (or folder) with the desktop's default application. False when none
    // opens it.
    virtual bool openDocument(const QString& path) = 0;
};

class QtLauncher : public Launcher {
public:
    bool onSearchPath(const QString& name) override;
    bool startProgram(const QString& name) override;
    bool startCompanion(const QString& name, const QStringList& arguments, const QString& folder) override;
    bool openDocument(const QString& path) override;
};

} // namespace quendra
