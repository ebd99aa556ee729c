#pragma once
// Runs one of the programs as a user does from a shell, and what it left behind.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace quendra::test {

struct ProgramRun {
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

// The environment of the tests without any display, the Qt platform chosen by env.
QProcessEnvironment environmentWithoutDisplay();

// Runs program with arguments in folder and waits for it to end.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& folder,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// Starts the desk offscreen in folder with arguments, waits until the working folder's
// five database files, its journal and its queue exist (the last two a while after the
// five, a long while under load) and the program still runs a moment later, then stops it.
// Returns false when that never came.
// whileRunning, when given, looks at the running process (by its id) before it is stopped;
// environment adds NAME=value settings.
bool startsOnFolder(const QString& program, const QStringList& arguments, const QString& folder,
                    const QString& workingFolder, const std::function<void(qint64)>& whileRunning = {},
                    const QStringList& environment = {});

// The names in a folder, sorted; empty when it does not exist.
QStringList entries(const QString& folder);

} // namespace quendra::test
