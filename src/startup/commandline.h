#pragma once
// The command line of the programs: a folder and the two options every Linux program
// answers (--help, --version). Parsed before any window or file is touched.
#include <QString>
#include <QStringList>

namespace quendra {

struct ProgramUsage {
    QString program;    // "quendra"
    QString summary;    // one Italian sentence on what the program does
    QString folderHelp; // what CARTELLA is
    bool folderRequired = false;
};

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString folder; // empty: the current folder
    QString error;  // Italian, one line, for Action::Error
};

// arguments: the whole argv, program name first.
CommandLine parseCommandLine(const ProgramUsage& usage, const QStringList& arguments);
QString helpText(const ProgramUsage& usage);
QString versionText(const ProgramUsage& usage);

// The exit status of a command line that cannot be understood.
constexpr int kUsageExitStatus = 2;

} // namespace quendra
