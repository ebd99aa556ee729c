#pragma once
// A PostgreSQL cluster of a test's (or a benchmark's) own: made by initdb in a temporary folder, reached
// only through a Unix socket in that folder (no TCP), run as "nobody" when the test runs
// as root. A small shell keeps watch: when the test ends, or dies, it stops the server
// and removes the folder, so nothing is left behind and parallel runs never meet.
#include <QString>
#include <memory>

namespace quendra::test {

class ThrowawayServer {
public:
    // Fast skips syncing to disk (tests); Durable syncs every commit as a real server does
    // (benchmarks).
    enum class Durability { Fast, Durable };
    // With a primary: a standby of it (pg_basebackup -R), which takes reads only.
    explicit ThrowawayServer(Durability durability = Durability::Fast, const ThrowawayServer* primary = nullptr);
    ~ThrowawayServer();
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;

    // False when the cluster could not be made or started; error() says why.
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

    // A new empty database; its libpq connection string.
    QString createDatabase();
    QString conninfo(const QString& database) const;
    // The folder holding the socket (the "host" of the connection strings).
    const QString& socketFolder() const { return top_; }

    // Stops the server (fast shutdown: sessions are cut) and starts it again.
    bool stop();
    bool start();

    // Stops the server, appends settings to its postgresql.conf, replaces its pg_hba.conf
    // with access when given, and starts it again.
    bool reconfigure(const QStringList& settings, const QString& access = QString());
    // Also on TCP, on 127.0.0.1 and a port free now (the socket moves to the same port).
    bool listenOnTcp();
    // TLS on TCP with a certificate of its own for "localhost" (rootCertificate()), and
    // the access rules given (pg_hba.conf), else the ones of initdb.
    bool enableTls(const QString& access = QString());
    const QString& rootCertificate() const { return rootCertificate_; }
    int port() const { return port_; }
    // The connection string through TCP, to "localhost" at 127.0.0.1.
    QString tcpConninfo(const QString& database) const;

    // Runs statements on a database with psql's rules (no parameters); false on error.
    bool exec(const QString& conninfo, const QString& sql, QString* error = nullptr) const;

private:
    bool command(const char* what, const QByteArray& answer);
    QByteArray readLine();
    bool waitReady();
    QString top_;
    // The keeper shell: its pid, our end of its input and of its output.
    int keeper_ = -1;
    int toKeeper_ = -1;
    int fromKeeper_ = -1;
    bool ok_ = false;
    QString error_;
    int databases_ = 0;
    int port_ = 5432;
    QString rootCertificate_;
};

// One server for the whole test program, started at first use.
ThrowawayServer& sharedServer();

} // namespace quendra::test
