/*
 * Runs a CUPS scheduler in a temporary folder and prints to PDF through it. start() checks what
 * the machine offers, writes the configuration and waits until the scheduler answers on its
 * socket; only then can queues be added, since run() sends the CUPS tools to that socket. Jobs
 * come out as files in a folder per queue, which waitForPdfs() polls. Failing steps leave their
 * reason in error_. The destructor stops the scheduler and removes the files that lie outside the
 * temporary folder.
 */
#include "support/privatecups.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendra::test {

namespace {

const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

bool writeFile(const QString& name, const QString& text)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

PrivateCups::PrivateCups() : root_(QDir::temp().filePath(QStringLiteral("quendra-cups-XXXXXX"))) {}

// The scheduler is stopped here, before the members go, because root_ deletes the folder it works
// in. The queue files in /etc/cups are outside that folder and have to be removed by name.
PrivateCups::~PrivateCups()
{
    if (cupsd_.state() != QProcess::NotRunning) {
        // A polite request first, with ten seconds to comply, then a kill; the second wait
        // collects the ended process.
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000))
            cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }
    for (const QString& c : configs_)
        QFile::remove(c);
}

QString PrivateCups::path(const QString& name) const
{
    return QDir(root_.path()).filePath(name);
}

// This path serves as the Listen address in cupsd.conf and as CUPS_SERVER for the tools. CUPS
// takes a value that begins with a slash as a local socket, not as a host name.
QString PrivateCups::server() const
{
    return path(QStringLiteral("cups.sock"));
}

bool PrivateCups::run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), server());
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // A program that cannot be started, takes longer than 30 seconds, crashes or exits with
    // another code than 0 counts as failed. When it never started, there is no error output and
    // the message ends after the colon.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = QStringLiteral("%1 %2: %3")
                     .arg(program, arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

bool PrivateCups::start()
{
    // The comma expression stores the message and yields false, so each failing check is a single
    // return.
    if (!root_.isValid())
        return (error_ = QStringLiteral("no temporary folder")), false;
    if (geteuid() != 0)
        return (error_ = QStringLiteral("the cups-pdf backend runs only under a scheduler started as root")), false;
    for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/lib/cups/backend/cups-pdf", kPdfDriver})
        if (!QFileInfo::exists(QString::fromLatin1(tool)))
            return (error_ = QStringLiteral("%1 is missing (tools/packages.sh test)").arg(QString::fromLatin1(tool))),
                   false;
    // The filters run as the scheduler's unprivileged user: they read the spool and
    // write temporary files here.
    const group* lp = getgrnam("lp");
    ::chmod(QFile::encodeName(root_.path()).constData(), 0755);
    // These folders must exist under the names that cups-files.conf gets below; pdfspool is for
    // the backend and is named in each queue's own file.
    for (const char* dir : {"conf", "spool", "tmp", "cache", "state", "log", "pdfspool"})
        QDir(root_.path()).mkdir(QString::fromLatin1(dir));
    ::chmod(QFile::encodeName(path(QStringLiteral("tmp"))).constData(), 01777);
    // Mode 0710 lets the group lp pass through the spool folder to a file whose name it knows,
    // without listing it. Without that group, or when the change of owner fails, the folder keeps
    // the mode it was made with.
    if (lp && ::chown(QFile::encodeName(path(QStringLiteral("spool"))).constData(), 0, lp->gr_gid) == 0)
        ::chmod(QFile::encodeName(path(QStringLiteral("spool"))).constData(), 0710);

    const QString conf = path(QStringLiteral("conf/cupsd.conf"));
    const QString files = path(QStringLiteral("conf/cups-files.conf"));
    // No authentication and an open policy let lpadmin and the other tools work without a password
    // prompt, which nobody would answer in a test. In the second file %6 stands three times, and
    // arg() fills in each of them.
    if (!writeFile(conf, QStringLiteral("Listen %1\n"
                                        "LogLevel warn\n"
                                        "Browsing Off\n"
                                        "WebInterface No\n"
                                        "DefaultAuthType None\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        "</Policy>\n")
                             .arg(server()))
        || !writeFile(
            files, QStringLiteral("ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\nStateDir %5\n"
                                  "ErrorLog %6/error_log\nAccessLog %6/access_log\nPageLog %6/page_log\n"
                                  "Printcap %7\n")
                       .arg(path(QStringLiteral("conf")), path(QStringLiteral("spool")), path(QStringLiteral("tmp")),
                            path(QStringLiteral("cache")), path(QStringLiteral("state")), path(QStringLiteral("log")),
                            path(QStringLiteral("printcap")))))
        return (error_ = QStringLiteral("cannot write the scheduler's configuration")), false;

    // The scheduler ends with the test, even when the test dies.
    cupsd_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    cupsd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -f the scheduler stays in the foreground, so cupsd_ holds the scheduler's own process
    // and the destructor can end it.
    cupsd_.start(QStringLiteral("/usr/sbin/cupsd"),
                 {QStringLiteral("-f"), QStringLiteral("-c"), conf, QStringLiteral("-s"), files});
    if (!cupsd_.waitForStarted(10000))
        return (error_ = QStringLiteral("cupsd did not start")), false;
    const QDeadlineTimer deadline(15000);
    // The socket is looked for first, so lpstat runs only once there is something to connect to. A
    // failed probe writes to error_ even if a later one succeeds, so the result of start()
    // decides, not an empty error().
    while (!deadline.hasExpired()) {
        if (cupsd_.state() == QProcess::NotRunning)
            return (error_ = QStringLiteral("cupsd ended: see %1").arg(path(QStringLiteral("log/error_log")))), false;
        if (QFileInfo::exists(server()) && run(QStringLiteral("lpstat"), {QStringLiteral("-r")}))
            return true;
        QThread::msleep(100);
    }
    return (error_ = QStringLiteral("cupsd did not answer")), false;
}

QString PrivateCups::addPdfQueue(const QString& suffix)
{
    // The process id keeps queues of parallel tests apart, also in the shared /etc/cups: process
    // 4321 with suffix "a" gets quendra4321_a and the file cups-pdf-quendra4321_a.conf.
    const QString queue = QStringLiteral("quendra%1_%2").arg(QCoreApplication::applicationPid()).arg(suffix);
    QDir(root_.path()).mkdir(queue);
    const QString config = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(queue);
    // Noted before the file is written, so that the destructor also removes one that was written
    // only in part.
    configs_ << config;
    // Out and AnonDirName are the same folder, so a job lands there whether or not its user has an
    // account.
    if (!writeFile(config,
                   QStringLiteral("Out %1\nSpool %2\nLog %3\nAnonDirName %1\n")
                       .arg(outputFolder(queue), path(QStringLiteral("pdfspool")), path(QStringLiteral("log"))))) {
        error_ = QStringLiteral("cannot write %1").arg(config);
        return {};
    }
    // The backend picks its settings file by the name after "cups-pdf:/", which must therefore
    // match the file written above. After -p, the -E enables the queue and lets it accept jobs;
    // before it, it would ask for encryption.
    if (!run(QStringLiteral("/usr/sbin/lpadmin"),
             {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
              QStringLiteral("cups-pdf:/%1").arg(queue), QStringLiteral("-P"), QString::fromLatin1(kPdfDriver)}))
        return {};
    return queue;
}

bool PrivateCups::acceptJobs(const QString& queue, bool accept)
{
    return accept ? run(QStringLiteral("/usr/sbin/cupsaccept"), {queue})
                  : run(QStringLiteral("/usr/sbin/cupsreject"),
                        {QStringLiteral("-r"), QStringLiteral("carta finita"), queue});
}

QString PrivateCups::outputFolder(const QString& queue) const
{
    return path(queue);
}

QStringList PrivateCups::waitForPdfs(const QString& queue, int count, int timeoutMs) const
{
    const QDir out(outputFolder(queue));
    const QDeadlineTimer deadline(timeoutMs);
    QStringList found;
    // The folder is looked at once even with a timeout of 0. The list is rebuilt on each pass, so
    // no file counts twice, and pending events are handled so that the test's own windows and
    // timers keep going. After a timeout the list is shorter than count, which the caller has to
    // check.
    do {
        QCoreApplication::processEvents();
        found.clear();
        // A file is done when its trailer is written.
        for (const QString& f : out.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
            // The trailer is sought in the last 16 bytes, which leaves room for line ends after
            // it: a file of 1000 bytes is read from 984. Shorter files are passed over, as the
            // seek would go before their start.
            QFile pdf(out.filePath(f));
            if (pdf.open(QIODevice::ReadOnly) && pdf.size() > 16 && pdf.seek(pdf.size() - 16)
                && pdf.read(16).contains("%%EOF"))
                found << out.filePath(f);
        }
        if (found.size() >= count)
            break;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return found;
}

} // namespace quendra::test
