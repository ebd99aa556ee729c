/*
 * Starts programs as separate processes and reports how they fared. runProgram() lets one run to
 * its end and collects its output, while startsOnFolder() waits for a program to bring up its data
 * files, lets the caller act on it and then stops it. Neither leaves its process running on
 * return.
 */
#include "support/programrun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace quendra::test {

QProcessEnvironment environmentWithoutDisplay()
{
    // With these names gone, a program inherits neither a display nor a choice of Qt platform from
    // the test's own session.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& folder,
                      const QProcessEnvironment& env)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(env);
    p.start();
    ProgramRun run;
    // False after 60 seconds without an end, after a crash, and when the program could not be
    // started. The exit code means something only when this is true.
    run.finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        p.kill();
        p.waitForFinished();
    }
    run.exitCode = p.exitCode();
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

bool startsOnFolder(const QString& program, const QStringList& arguments, const QString& folder,
                    const QString& workingFolder, const std::function<void(qint64)>& whileRunning,
                    const QStringList& environment)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = environmentWithoutDisplay();
    // Set before the caller's settings, so that one of those can replace it. Each is cut at its
    // first "=" only: "A=b=c" sets A to "b=c".
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start();
    const QStringList files{QStringLiteral("corsi.mdb"), QStringLiteral("ASSOCIAZIONI.mdb"),
                            QStringLiteral("part.mdb"),  QStringLiteral("PRESENZE.mdb"),
                            QStringLiteral("last.mdb"),  QStringLiteral("letture.mdb"),
                            QStringLiteral("coda.mdb")};
    // Only the presence of the seven files counts, so files left in the folder by an earlier run
    // satisfy it at once.
    auto allThere = [&] {
        for (const QString& f : files) {
            if (!QFileInfo::exists(QDir(workingFolder).filePath(f)))
                return false;
        }
        return true;
    };
    bool up = false;
    const QDeadlineTimer deadline(60000);
    // The assignment within the condition ends the wait as soon as the files are there and keeps
    // the answer for the steps below.
    while (!deadline.hasExpired() && p.state() != QProcess::NotRunning && !(up = allThere()))
        QThread::msleep(50);
    // Still running a moment later: the window came up on them.
    up = up && !p.waitForFinished(500);
    // The callback runs to its end before the program is told to stop, so the process id stays
    // valid for it; an empty function is skipped.
    if (up && whileRunning)
        whileRunning(p.processId());
    // How the program ends has no bearing on the result, which was settled above.
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return up;
}

QStringList entries(const QString& folder)
{
    // Hidden files are listed too, so stray ones show up, and the order by name lets a test
    // compare the list with a fixed one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace quendra::test
