#pragma once
// One connection to the archive's PostgreSQL server. Statements are prepared once per
// connection and run with their values bound as parameters, never spliced into the text.
#include "records/storestatus.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace quendra {

// What a statement gave back: rows of text, or the server's refusal.
class PgResult {
public:
    PgResult() = default;
    PgResult(PGresult* result, bool connectionLost);
    ~PgResult();
    PgResult(PgResult&& other) noexcept;
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    bool ok() const;
    int rows() const;
    QString text(int row, int column) const;
    QByteArrayView utf8(int row, int column) const;
    // Rows an INSERT, UPDATE or DELETE touched.
    int affected() const;
    // The command's tag: "COMMIT", or "ROLLBACK" for a commit of a failed transaction.
    QByteArray tag() const;
    qint64 number(int row, int column) const;
    // The five-character SQLSTATE of a refusal, empty on success.
    QString sqlState() const;
    QString error() const;
    // The refusal as the store reports it.
    StoreStatus status() const;
    bool connectionLost() const { return lost_; }
    // The server waits for the rows of a COPY FROM STDIN.
    bool copyReady() const;

private:
    PGresult* res_ = nullptr;
    bool lost_ = false;
};

// The store condition a SQLSTATE stands for.
StoreStatus statusOfSqlState(const QString& sqlState);

class PgConnection {
public:
    // Connects at once. Throws StoreOpenError (ServerUnreachable) naming the server when
    // it does not answer or refuses us, explained in Italian where the cause is known.
    explicit PgConnection(const QString& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // One statement with $1..$n bound to params as text.
    PgResult exec(const QString& sql, const QStringList& params = {});
    // Statements with no parameters, several separated by semicolons allowed.
    PgResult run(const QString& sql);
    // The same, with the result of each statement, in order, in one round trip; a refusal
    // ends the list.
    std::vector<PgResult> runEach(const QString& sql);
    // Statements with their parameters, each prepared as exec() prepares it, sent together
    // and answered in one round trip: a result per statement, in order. After a refusal the
    // server skips the rest (their results are no success); a lost connection ends the list.
    std::vector<PgResult> execTogether(const std::vector<std::pair<QString, QStringList>>& statements);

    // COPY ... FROM STDIN fed by chunks of rows in COPY's text format; an empty chunk ends.
    // An exception from nextChunk cancels the COPY and goes on to the caller.
    PgResult copyIn(const QString& sql, const std::function<QByteArray()>& nextChunk);

    bool connected() const;
    // After a lost server: a new session on the same connection string. Statements
    // prepared before are prepared again when next used. At most one try in half a
    // second: a desk must not wait for a server that is gone at every statement.
    bool reconnect();
    // While off, a lost connection stays lost (a transaction must not go on in another).
    void setAutoReconnect(bool on) { autoReconnect_ = on; }
    // Statements run at every (re)connection, such as session settings.
    void setSessionSetup(const QString& sql) { setup_ = sql; }

    // "host/database", as the user knows the server.
    QString label() const;
    const QString& conninfo() const { return conninfo_; }
    // The connection string as connections are made with it (timeouts added).
    QByteArray conninfoWithTimeouts() const;
    PGconn* handle() const { return conn_; }

private:
    PgResult result(PGresult* res);
    PGconn* conn_ = nullptr;
    QString conninfo_;
    QHash<QString, QByteArray> prepared_;
    int counter_ = 0;
    bool autoReconnect_ = true;
    QString setup_;
    qint64 lastTry_ = 0; // ms since epoch of the last failed reconnection
};

// "host/database" for a connection string, without connecting; the string itself (its
// password hidden) when it cannot be parsed.
QString serverLabel(const QString& conninfo);

// text with the password of conninfo, and any password=... or URI secret, shown as "***".
QString withoutPassword(const QString& text, const QString& conninfo);
// The connection string with no password in it, for quendra.ini: the password goes in
// the password file.
QString conninfoWithoutPassword(const QString& conninfo);
// The password file's line for conninfo: "host:port:database:user:***".
QString passwordLine(const QString& conninfo);

// Why the server refused a connection, and the way out, in one Italian sentence; empty
// when nothing more than "cannot connect" is known.
QString connectionRefusal(const QString& sqlState, const QString& libpqText, bool needsPassword,
                          const QString& passwordFile, const QString& user, const QString& database);

} // namespace quendra
