/*
 * Builds a PostgreSQL cluster in a temporary folder, then hands the server process to a child
 * shell, the keeper, and talks to it over two pipes. The constructor goes in a fixed order:
 * folder, data, configuration, keeper, first answered ping. From then on a stop or a start is one
 * word written to the keeper and one line read back. Connection strings are built from top_ and
 * port_ at the moment of the call, so those taken before listenOnTcp() name the old port.
 */
#include "throwawayserver.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <libpq-fe.h>
#include <csignal>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quendra::test {

namespace {

// The newest server installed the Debian way, unless QUENDRA_PG_BIN names another.
QString serverBin()
{
    // A value given here is used as it stands, with no look for initdb in it.
    if (const QByteArray own = qgetenv("QUENDRA_PG_BIN"); !own.isEmpty())
        return QString::fromLocal8Bit(own);
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    const QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QString best = QStringLiteral("/usr/lib/postgresql/15/bin");
    int newest = 0;
    // Folder names are compared as numbers, since by name "9" would sort after "15". A name that
    // is no whole number, such as "9.6", converts to 0 and is passed over. With no match the path
    // set above is returned, and a missing program shows up later as the constructor's initdb
    // failure.
    for (const QString& v : found)
        if (v.toInt() > newest && QFileInfo::exists(versions.filePath(v + QStringLiteral("/bin/initdb")))) {
            newest = v.toInt();
            best = versions.filePath(v + QStringLiteral("/bin"));
        }
    return best;
}

// Commands: "stop", "start"; end of input stops the server and removes everything.
const char* const kKeeper = R"(
top="$1"; bin="$2"; mode="$3"; shift 3
fast=""; [ "$mode" = fast ] && fast="-c fsync=off -c full_page_writes=off"
run() { "$@" "$bin/postgres" -D "$top/data" -k "$top" $fast \
          -c unix_socket_permissions=0777 -c max_connections=60 \
          -c shared_buffers=16MB -c log_min_messages=warning >>"$top/server.log" 2>&1 &
        pid=$!; }
run "$@"; echo started
while read -r cmd; do
  case "$cmd" in
    stop) kill -INT "$pid"; wait "$pid"; echo stopped ;;
    start) run "$@"; echo started ;;
  esac
done
kill -INT "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
rm -rf "$top"
)";

// The prefix that runs a server program as an unprivileged user when we are root.
QStringList asServerUser()
{
    // PostgreSQL's server refuses to run as root. The empty list leaves the command lines built
    // from it unchanged.
    if (geteuid() != 0)
        return {};
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
            QStringLiteral("--clear-groups")};
}

// A folder everyone can reach: nobody must walk down to the socket and the data.
QString reachableTemp()
{
    QString base = QDir::tempPath();
    // Each folder from the temporary one up to the root, the root itself excepted, must let others
    // pass. For /home/u/tmp that tests tmp, u and home; one closed folder is enough to fall back
    // to /tmp.
    for (QFileInfo fi(base); !fi.isRoot(); fi = QFileInfo(fi.absolutePath()))
        if (!(fi.permissions() & QFileDevice::ExeOther))
            return QStringLiteral("/tmp");
    return base;
}

} // namespace

ThrowawayServer::ThrowawayServer(Durability durability, const ThrowawayServer* primary)
{
    signal(SIGPIPE, SIG_IGN); // a keeper gone must fail a command, not end the test
    QByteArray pattern = QDir(reachableTemp()).filePath(QStringLiteral("quendra-pg-XXXXXX")).toLocal8Bit();
    // mkdtemp replaces the six X in the buffer itself, so pattern holds the real path afterwards.
    // The folder is created for its owner alone, which is why it changes hands below when we are
    // root.
    if (!mkdtemp(pattern.data())) {
        error_ = QStringLiteral("mkdtemp failed");
        return;
    }
    top_ = QString::fromLocal8Bit(pattern);
    const QStringList runas = asServerUser();
    if (!runas.isEmpty()) {
        const passwd* pw = getpwnam("nobody");
        if (!pw || chown(pattern.constData(), pw->pw_uid, pw->pw_gid) != 0) {
            error_ = QStringLiteral("cannot give %1 to nobody").arg(top_);
            // No keeper runs yet to remove the folder, so the constructor does it.
            QDir(top_).removeRecursively();
            return;
        }
    }
    const QString bin = serverBin();
    QProcess initdb;
    QStringList args = runas;
    if (primary) {
        // A standby: the primary's data as they are now, then following it, read-only.
        args << bin + QStringLiteral("/pg_basebackup") << QStringLiteral("-D") << top_ + QStringLiteral("/data")
             << QStringLiteral("-R") << QStringLiteral("-h") << primary->top_ << QStringLiteral("-p")
             << QString::number(primary->port_) << QStringLiteral("-U") << QStringLiteral("quendra")
             << QStringLiteral("--checkpoint=fast") << QStringLiteral("--no-sync");
        // The same port number does not clash: each server's socket lies in its own folder.
        port_ = primary->port_;
    } else {
        args << bin + QStringLiteral("/initdb") << QStringLiteral("-D") << top_ + QStringLiteral("/data")
             << QStringLiteral("-A") << QStringLiteral("trust") << QStringLiteral("-U") << QStringLiteral("quendra")
             << QStringLiteral("-E") << QStringLiteral("UTF8") << QStringLiteral("--locale=C.UTF-8")
             << QStringLiteral("--no-sync") << QStringLiteral("--no-instructions");
    }
    // The test's own current folder may be closed to the user these programs run as; this one is
    // not.
    initdb.setWorkingDirectory(top_);
    // The first word is the program: setpriv as root, else the PostgreSQL tool. start() takes the
    // list by reference and so sees it without that word, whichever argument is evaluated first.
    initdb.start(args.takeFirst(), args);
    if (!initdb.waitForFinished(60000) || initdb.exitCode() != 0) {
        error_ =
            QStringLiteral("initdb or pg_basebackup failed: ") + QString::fromLocal8Bit(initdb.readAllStandardError());
        QDir(top_).removeRecursively();
        return;
    }
    // No TCP unless a test asks for it (listenOnTcp): parallel runs must never meet.
    {
        // PostgreSQL keeps the last value of a repeated setting, so appending overrides what
        // initdb wrote or what a standby copied from its primary. The block closes the file, and
        // thereby flushes it, before the server is started.
        QFile conf(top_ + QStringLiteral("/data/postgresql.conf"));
        if (!conf.open(QIODevice::Append)
            || conf.write(QStringLiteral("listen_addresses = ''\nport = %1\n").arg(port_).toUtf8()) <= 0) {
            error_ = QStringLiteral("cannot write postgresql.conf");
            QDir(top_).removeRecursively();
            return;
        }
    }
    // Our ends of the pipes close on exec: a desk the test starts must not keep the
    // keeper's input open, or the keeper would never see the test end.
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        error_ = QStringLiteral("pipe failed");
        return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The copies made by dup2 do not inherit close-on-exec, so the shell keeps descriptors 0 and 1
    // while the original ends close.
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // With sh -c the word after the script becomes $0, here "keeper". Folder, program folder and
    // mode are then $1 to $3; the script shifts them away, and what remains in "$@" is the setpriv
    // prefix, possibly empty.
    std::vector<QByteArray> argv{"sh",
                                 "-c",
                                 kKeeper,
                                 "keeper",
                                 top_.toLocal8Bit(),
                                 bin.toLocal8Bit(),
                                 durability == Durability::Fast ? "fast" : "durable"};
    for (const QString& a : runas)
        argv.push_back(a.toLocal8Bit());
    // posix_spawn wants writable pointers ended by a null. They point into argv, which must be
    // complete by now and stay alive until the call returns.
    std::vector<char*> ptrs;
    for (QByteArray& a : argv)
        ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/bin/sh", &fa, nullptr, ptrs.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The keeper's ends must not stay open here: with out[1] still held, readLine() would see no
    // end of file when the keeper dies and would sit out its timeout.
    close(in[0]);
    close(out[1]);
    toKeeper_ = in[1];
    fromKeeper_ = out[0];
    if (rc != 0) {
        error_ = QStringLiteral("cannot start the keeper shell");
        QDir(top_).removeRecursively();
        return;
    }
    // Set before the server is known to work, so that the destructor also ends a keeper whose
    // server failed.
    keeper_ = pid;
    // The keeper says "started" as soon as it has launched the process, before the server accepts
    // connections; waitReady() covers the rest and leaves its own error text.
    ok_ = readLine() == "started" && waitReady();
    if (!ok_ && error_.isEmpty())
        error_ = QStringLiteral("the server did not start in %1").arg(top_);
}

ThrowawayServer::~ThrowawayServer()
{
    if (keeper_ < 0)
        return;
    // End of input makes the keeper leave its loop, stop the server and delete the folder. It must
    // come before waitpid, or each side would wait for the other. Once waitpid returns, the folder
    // has been dealt with.
    close(toKeeper_);
    int status = 0;
    waitpid(keeper_, &status, 0);
    close(fromKeeper_);
}

bool ThrowawayServer::waitReady()
{
    const QByteArray info = conninfo(QStringLiteral("postgres")).toUtf8();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        // PQping needs no successful login and reports OK only when the server accepts
        // connections, so a server still starting or recovering is asked again.
        if (PQping(info.constData()) == PQPING_OK)
            return true;
        QThread::msleep(20);
    }
    error_ = QStringLiteral("the server does not answer in %1").arg(top_);
    return false;
}

QByteArray ThrowawayServer::readLine()
{
    QByteArray line;
    char c = 0;
    while (true) {
        // One byte at a time, so nothing after the newline is taken from the next answer. The 30
        // seconds count for each byte; on timeout, end of file or error the partial line is
        // returned, and it fails the caller's comparison.
        pollfd p{fromKeeper_, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0 || read(fromKeeper_, &c, 1) != 1)
            return line;
        if (c == '\n')
            return line;
        line += c;
    }
}

bool ThrowawayServer::command(const char* what, const QByteArray& answer)
{
    const QByteArray line = QByteArray(what) + '\n';
    // With SIGPIPE ignored, writing to a dead keeper returns -1 and ends here as false.
    if (write(toKeeper_, line.constData(), static_cast<size_t>(line.size())) != line.size())
        return false;
    return readLine() == answer;
}

bool ThrowawayServer::stop()
{
    // The keeper answers only after waiting for the server process, so its files can be edited
    // once this returns true.
    return ok_ && command("stop", "stopped");
}

bool ThrowawayServer::start()
{
    return ok_ && command("start", "started") && waitReady();
}

QString ThrowawayServer::conninfo(const QString& database) const
{
    // libpq takes a host that begins with a slash as a socket folder. The port still matters,
    // being part of the socket's file name.
    return QStringLiteral("host=%1 port=%2 user=quendra dbname=%3").arg(top_).arg(port_).arg(database);
}

QString ThrowawayServer::tcpConninfo(const QString& database) const
{
    // hostaddr fixes the address without a lookup, while host stays the name a certificate is
    // checked against.
    return QStringLiteral("host=localhost hostaddr=127.0.0.1 port=%1 user=quendra dbname=%2").arg(port_).arg(database);
}

bool ThrowawayServer::reconfigure(const QStringList& settings, const QString& access)
{
    if (!ok_ || !stop())
        return false;
    QFile conf(top_ + QStringLiteral("/data/postgresql.conf"));
    if (!conf.open(QIODevice::Append)
        || conf.write((settings.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) <= 0)
        return false;
    // Flushes the settings to disk before start() has them read.
    conf.close();
    // A null access keeps the present rules; an empty string that is not null replaces them with
    // an empty file.
    if (!access.isNull()) {
        // Rewritten in place, so that the file stays the server user's.
        QFile hba(top_ + QStringLiteral("/data/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || hba.write(access.toUtf8()) < 0)
            return false;
    }
    return start();
}

bool ThrowawayServer::listenOnTcp()
{
    // A port no one holds now; the server takes it at once.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port is left at 0, which lets the kernel choose; getsockname then tells which one it
    // took.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    const bool found = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
                       && getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    // The probe has to let go of the port before the server can bind it.
    if (probe >= 0)
        close(probe);
    if (!found)
        return false;
    // Changed before the restart, because waitReady() pings through conninfo(), and the socket's
    // name follows the new port.
    port_ = ntohs(addr.sin_port);
    return reconfigure({QStringLiteral("listen_addresses = '127.0.0.1'"), QStringLiteral("port = %1").arg(port_)});
}

bool ThrowawayServer::enableTls(const QString& access)
{
    const QString tls = top_ + QStringLiteral("/tls");
    if (!QDir().mkpath(tls))
        return false;
    // A certificate of its own, for the name the desks use: verify-full checks both.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost"), QStringLiteral("-keyout"),
                   tls + QStringLiteral("/server.key"), QStringLiteral("-out"), tls + QStringLiteral("/server.crt")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        error_ = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    const QByteArray key = (tls + QStringLiteral("/server.key")).toLocal8Bit();
    // The server reads its key only when it is its own user's and no one else's.
    struct stat owner {};
    // The folder already belongs to the server's user, so its owner is copied to the key. Without
    // root the key is ours from the start.
    if (stat(top_.toLocal8Bit().constData(), &owner) != 0 || chmod(key.constData(), 0600) != 0
        || (geteuid() == 0 && chown(key.constData(), owner.st_uid, owner.st_gid) != 0))
        return false;
    // The certificate is self-signed, so it is also the root a client verifies it with.
    rootCertificate_ = tls + QStringLiteral("/server.crt");
    // A port still at 5432 is taken to mean that TCP was not asked for yet, since listenOnTcp()
    // stores the one it found.
    if (port_ == 5432 && !listenOnTcp())
        return false;
    return reconfigure({QStringLiteral("ssl = on"), QStringLiteral("ssl_cert_file = '%1/server.crt'").arg(tls),
                        QStringLiteral("ssl_key_file = '%1'").arg(QString::fromLocal8Bit(key))},
                       access);
}

QString ThrowawayServer::createDatabase()
{
    // Counts from prova1 upwards, so calls on one server do not reuse a name.
    const QString name = QStringLiteral("prova%1").arg(++databases_);
    QString why;
    // qFatal ends the program without running destructors; the keeper then finds its input closed
    // and cleans up.
    if (!exec(conninfo(QStringLiteral("postgres")), QStringLiteral("CREATE DATABASE %1").arg(name), &why))
        qFatal("CREATE DATABASE %s: %s", qPrintable(name), qPrintable(why));
    return conninfo(name);
}

bool ThrowawayServer::exec(const QString& info, const QString& sql, QString* error) const
{
    PGconn* c = PQconnectdb(info.toUtf8().constData());
    bool done = false;
    if (PQstatus(c) == CONNECTION_OK) {
        // PQexec accepts several statements at once and returns the last result, or that of the
        // first failure.
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        done = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        PQclear(r);
    }
    // The message belongs to the connection, so it is copied before PQfinish, which is due even
    // after a failed connection. On success error is left untouched.
    if (!done && error)
        *error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    PQfinish(c);
    return done;
}

ThrowawayServer& sharedServer()
{
    // Built by the first call and destroyed at normal program exit. A failed start is not reported
    // here: callers look at ok().
    static ThrowawayServer server;
    return server;
}

} // namespace quendra::test
