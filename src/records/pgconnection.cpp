/*
 * Wraps libpq for the store: PgConnection opens and reopens the session and sends SQL, and
 * PgResult owns each answer and turns it into rows, texts or a StoreStatus. Every call that sends
 * SQL first checks the connection and reconnects if allowed; each answer then passes through
 * result(), which notes whether the connection broke meanwhile. Statements run with parameters are
 * prepared once per SQL text and remembered until the session is lost. The free functions explain
 * refused connections and produce connection strings and labels with the password masked or
 * removed.
 */
#include "records/pgconnection.h"

#include <QDateTime>
#include <QDir>
#include <optional>
#include <QHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace quendra {

// Takes ownership of result, which may be null when no answer came.
PgResult::PgResult(PGresult* result, bool connectionLost) : res_(result), lost_(connectionLost) {}

PgResult::~PgResult()
{
    PQclear(res_);
}

PgResult::PgResult(PgResult&& other) noexcept : res_(other.res_), lost_(other.lost_)
{
    // Leaves the source without a result, so that only one destructor clears it; PQclear accepts
    // null.
    other.res_ = nullptr;
}

PgResult& PgResult::operator=(PgResult&& other) noexcept
{
    // Without this check, assigning a result to itself would clear the very answer it is about to
    // keep.
    if (this != &other) {
        PQclear(res_);
        res_ = other.res_;
        lost_ = other.lost_;
        other.res_ = nullptr;
    }
    return *this;
}

bool PgResult::ok() const
{
    // A result read while the connection broke counts as failed even if libpq marks it good.
    if (!res_ || lost_)
        return false;
    const ExecStatusType st = PQresultStatus(res_);
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

int PgResult::rows() const
{
    // A failed result has no rows, so a loop up to rows() needs no check of its own.
    return ok() ? PQntuples(res_) : 0;
}

QString PgResult::text(int row, int column) const
{
    // libpq gives an empty string for SQL NULL, so NULL and empty text read alike here.
    const char* v = PQgetvalue(res_, row, column);
    return QString::fromUtf8(v, PQgetlength(res_, row, column));
}

QByteArrayView PgResult::utf8(int row, int column) const
{
    // The view points into the result's own memory: it must not be used after the result is
    // destroyed or assigned over.
    return QByteArrayView(PQgetvalue(res_, row, column), PQgetlength(res_, row, column));
}

int PgResult::affected() const
{
    // PQcmdTuples gives text, empty for commands that count no rows, and that converts to 0.
    return ok() ? QByteArray(PQcmdTuples(res_)).toInt() : 0;
}

QByteArray PgResult::tag() const
{
    return res_ ? QByteArray(PQcmdStatus(res_)) : QByteArray();
}

qint64 PgResult::number(int row, int column) const
{
    // NULL or text that is not a whole number reads as 0.
    return QByteArray(PQgetvalue(res_, row, column)).toLongLong();
}

QString PgResult::sqlState() const
{
    // Empty both on success and when no answer came; status() then yields Failed, unless the
    // connection was lost.
    if (ok() || !res_)
        return {};
    return QString::fromLatin1(PQresultErrorField(res_, PG_DIAG_SQLSTATE));
}

QString PgResult::error() const
{
    if (!res_)
        return QStringLiteral("nessuna risposta dal server");
    // The primary message leaves out severity, detail and hint; errors raised by libpq itself may
    // lack it, hence the whole text as a fallback.
    const char* primary = PQresultErrorField(res_, PG_DIAG_MESSAGE_PRIMARY);
    return QString::fromUtf8(primary ? primary : PQresultErrorMessage(res_)).trimmed();
}

bool PgResult::copyReady() const
{
    // COPY_IN is neither of the states ok() accepts, so a COPY waiting for data must be tested
    // with this.
    return res_ && !lost_ && PQresultStatus(res_) == PGRES_COPY_IN;
}

StoreStatus PgResult::status() const
{
    if (ok())
        return StoreStatus::Ok;
    // Loss is judged before the SQLSTATE: whatever the server last said, the caller has to treat
    // it as gone.
    if (lost_)
        return StoreStatus::Unreachable;
    return statusOfSqlState(sqlState());
}

StoreStatus statusOfSqlState(const QString& s)
{
    // Unique violation.
    if (s == QLatin1String("23505"))
        return StoreStatus::DuplicateKey;
    // A failed check constraint, or a text too long for its column.
    if (s == QLatin1String("23514") || s == QLatin1String("22001"))
        return StoreStatus::FieldTooSmall;
    // Another desk holding the lock past our wait, or the server choosing us as the
    // victim of a deadlock: the same condition as a busy file.
    if (s == QLatin1String("55P03") || s == QLatin1String("40P01") || s == QLatin1String("40001")
        || s == QLatin1String("57014"))
        return StoreStatus::Locked;
    // Class 08 is connection exceptions; the 57P states are the server shutting down, crashing or
    // not yet accepting connections.
    if (s.startsWith(QLatin1String("08")) || s == QLatin1String("57P01") || s == QLatin1String("57P02")
        || s == QLatin1String("57P03"))
        return StoreStatus::Unreachable;
    return StoreStatus::Failed;
}

namespace {

// The options a connection string sets, by keyword; nothing when libpq cannot read it.
std::optional<QHash<QByteArray, QString>> optionsSet(const QByteArray& info)
{
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(info.constData(), &err);
    PQfreemem(err);
    if (!opts)
        return std::nullopt;
    QHash<QByteArray, QString> set;
    // The list ends at a null keyword; options the string leaves out have a null value and are
    // skipped, so a key's presence means the string set it.
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (o->val)
            set.insert(QByteArray(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(opts);
    return set;
}

// A desk must learn quickly that the server is gone; libpq's default waits forever.
QByteArray withTimeouts(const QString& conninfo)
{
    QByteArray info = conninfo.toUtf8();
    // An unreadable string counts as setting nothing; the connection attempt then reports what is
    // wrong with it.
    const QHash<QByteArray, QString> set = optionsSet(info).value_or(QHash<QByteArray, QString>());
    const bool hasTimeout = set.contains("connect_timeout");
    const bool hasKeepalives = set.contains("keepalives_idle");
    const bool isUri = info.startsWith("postgres://") || info.startsWith("postgresql://");
    // keyword=value pairs cannot be appended to a URI, so it goes as written; connectVerbose still
    // applies its own limit when connecting.
    if (isUri)
        return info;
    if (!hasTimeout)
        info += " connect_timeout=5";
    if (!hasKeepalives)
        info += " keepalives_idle=10 keepalives_interval=2 keepalives_count=3";
    // Added last because, for a repeated keyword, libpq keeps the last value.
    return info + " application_name=quendra";
}

} // namespace

namespace {

QString optionOf(PGconn* c, const char* keyword)
{
    QString value;
    // Lists the values the connection really uses, defaults included, where optionsSet() sees only
    // what the string spells out.
    PQconninfoOption* opts = PQconninfo(c);
    for (PQconninfoOption* o = opts; o && o->keyword; ++o)
        if (qstrcmp(o->keyword, keyword) == 0 && o->val)
            value = QString::fromUtf8(o->val);
    PQconninfoFree(opts);
    return value;
}

// Connects with the server's refusals carrying their SQLSTATE ("FATAL:  28P01: ..."),
// which says what went wrong in any language the server speaks.
PGconn* connectVerbose(const QByteArray& info)
{
    // The connection is started without blocking so that the verbosity can be set before the
    // server answers; PQconnectdb would return only after the refusal had been worded.
    PGconn* c = PQconnectStart(info.constData());
    if (!c || PQstatus(c) == CONNECTION_BAD)
        return c;
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    bool ok = false;
    const int seconds = optionOf(c, "connect_timeout").toInt(&ok);
    QElapsedTimer clock;
    clock.start();
    // One limit for the whole handshake, in milliseconds: connect_timeout=1 is raised to 2000, 20
    // gives 20000, and an absent, zero or negative value gives 5000.
    const qint64 limit = (ok && seconds > 0 ? qMax(seconds, 2) : 5) * 1000;
    // libpq asks that the first wait be for writing, before any call to PQconnectPoll.
    PostgresPollingStatusType st = PGRES_POLLING_WRITING;
    while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
        const qint64 left = limit - clock.elapsed();
        // The socket is asked for on each turn, since libpq may open another one while it tries
        // further addresses.
        pollfd p{PQsocket(c), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        st = PQconnectPoll(c);
    }
    // After a timeout the connection is returned unfinished; its status is not CONNECTION_OK, so
    // the constructor treats it as a failure.
    return c;
}

// Who a refusal may name.
struct Who {
    QString user;
    QString file; // the password file
    QString database;
};

// A refusal the server gives by its SQLSTATE, where one state has two causes told apart by
// a word of libpq's text, and what the user is told then.
struct StateRefusal {
    const char* state;
    // Null accepts any text. The first entry that fits wins, so an entry with a word must stand
    // before the one with the same state and none.
    const char* mentions;
    QString (*text)(const Who&);
};

// For 28000 the pg_hba.conf entry comes first; the other way round, a missing access rule would be
// reported as an unknown user.
const StateRefusal kStateRefusals[] = {
    {"28P01", nullptr,
     [](const Who& w) {
         return QStringLiteral(
                    "il server ha rifiutato la password dell'utente \"%1\". Correggerla nel file delle password "
                    "\"%2\" (e controllare il nome dell'utente, user= nel file quendra.ini).")
             .arg(w.user, w.file);
     }},
    {"28000", "pg_hba.conf",
     [](const Who& w) {
         return QStringLiteral(
                    "il server non accetta collegamenti dell'utente \"%1\" al database \"%2\" da questo computer "
                    "(regole del file pg_hba.conf del server). Chiedere a chi amministra il server di aggiungere la "
                    "regola per questa postazione.")
             .arg(w.user, w.database);
     }},
    {"28000", nullptr,
     [](const Who& w) {
         return QStringLiteral(
                    "l'utente \"%1\" non esiste sul server o non può collegarsi. Indicare nel file quendra.ini "
                    "(user=...) un utente del server che possa collegarsi.")
             .arg(w.user);
     }},
    {"3D000", nullptr,
     [](const Who& w) {
         return QStringLiteral(
                    "il database \"%1\" non esiste sul server. Controllare il nome (dbname=...) nel file "
                    "quendra.ini, oppure creare il database e prepararlo con \"quendra-archivio crea\".")
             .arg(w.database);
     }},
    {"53300", nullptr,
     [](const Who&) {
         return QStringLiteral(
             "il server ha già tutti i collegamenti che accetta. Riprovare tra qualche minuto, o chiedere a chi "
             "amministra il server di accettarne di più (max_connections).");
     }},
    {"57P03", nullptr,
     [](const Who&) { return QStringLiteral("il server si sta avviando o fermando. Riprovare tra qualche istante."); }},
};

bool shareable(const QFileInfo& file)
{
    // libpq ignores a password file that group or others have any permission on, so a single such
    // bit, as in mode 0640, is enough.
    return file.permissions()
           & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
              | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace

QString connectionRefusal(const QString& sqlState, const QString& libpqText, bool needsPassword,
                          const QString& passwordFile, const QString& user, const QString& database)
{
    const QString file = QDir::toNativeSeparators(passwordFile);
    // Decided before the SQLSTATE: the server asked for a password and libpq had none to send. The
    // three texts separate a file ignored for its permissions, a file without a matching line, and
    // no file.
    if (needsPassword) {
        const QFileInfo pass(passwordFile);
        if (pass.exists() && shareable(pass))
            return QStringLiteral(
                       "il server chiede la password, ma il file delle password \"%1\" è ignorato perché altri "
                       "utenti possono leggerlo. Renderlo privato con il comando \"chmod 0600 %1\" e riavviare il "
                       "programma.")
                .arg(file);
        if (pass.exists())
            return QStringLiteral(
                       "il server chiede la password dell'utente \"%2\" e il file delle password \"%1\" non ne ha "
                       "una per questo server. Aggiungervi la riga host:porta:database:utente:password e lasciarlo "
                       "privato (\"chmod 0600 %1\").")
                .arg(file, user);
        return QStringLiteral(
                   "il server chiede la password dell'utente \"%2\" e non ce n'è alcuna. Scriverla nel file delle "
                   "password \"%1\", una riga host:porta:database:utente:password, e renderlo privato con il "
                   "comando \"chmod 0600 %1\".")
            .arg(file, user);
    }
    // The password file is named in native form, as the user has to find and edit it.
    const Who who{user, file, database};
    for (const StateRefusal& r : kStateRefusals)
        if (sqlState == QLatin1String(r.state) && (!r.mentions || libpqText.contains(QLatin1String(r.mentions))))
            return r.text(who);
    // Empty for other states; the constructor passes it on and the error still carries libpq's own
    // text.
    return {};
}

PgConnection::PgConnection(const QString& conninfo) : conninfo_(conninfo)
{
    conn_ = connectVerbose(withTimeouts(conninfo));
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Masked before anything else uses it, because this text ends up in the exception.
        QString detail = withoutPassword(QString::fromUtf8(PQerrorMessage(conn_)).trimmed(), conninfo);
        // Where in the server's sources the refusal was raised is of no use to anyone here.
        static const QRegularExpression location(QStringLiteral("\\n[^\\n:]+:\\s+\\w+, [\\w.]+\\.c:\\d+(?=\\n|$)"));
        detail.remove(location);
        // Five letters or digits, at least one a digit: "FATAL:  " is no SQLSTATE.
        static const QRegularExpression sqlState(QStringLiteral(":\\s+((?=[A-Z]{0,4}[0-9])[0-9A-Z]{5}):\\s"));
        // From "FATAL:  28P01: ..." this captures 28P01; without a match the state stays empty and
        // fits no entry of the table.
        const QRegularExpressionMatch m = sqlState.match(detail);
        const QString why = conn_ ? connectionRefusal(m.hasMatch() ? m.captured(1) : QString(), detail,
                                                      PQconnectionNeedsPassword(conn_), optionOf(conn_, "passfile"),
                                                      QString::fromUtf8(PQuser(conn_)), QString::fromUtf8(PQdb(conn_)))
                                  : QString();
        // Closed by hand, since a constructor that throws never reaches its destructor; why was
        // built first because it reads from conn_.
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreOpenError(serverLabel(conninfo), StoreOpenError::Reason::ServerUnreachable,
                             detail.isEmpty() ? QStringLiteral("timeout expired") : detail)
            .explained(why);
    }
    // Verbose errors were needed only to read the SQLSTATE of a refusal; from here on it comes
    // from the result's own field.
    PQsetErrorVerbosity(conn_, PQERRORS_DEFAULT);
    // Every text is sent with toUtf8() and read with fromUtf8(), so the session must speak UTF-8
    // whatever the server's default.
    PQsetClientEncoding(conn_, "UTF8");
    // "already exists, skipping" and the like are for a person at psql, not for a desk.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection()
{
    PQfinish(conn_);
}

bool PgConnection::connected() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

bool PgConnection::reconnect()
{
    // Prepared statements belong to the old session; a name kept from it would be unknown to the
    // new one.
    prepared_.clear();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // After a failed try, calls within 500 ms give up at once, so a series of statements does not
    // wait out the timeout one by one: after a failure at 1000, a call at 1300 returns false and
    // one at 1500 tries again.
    if (lastTry_ && now - lastTry_ < 500)
        return false;
    PQreset(conn_);
    if (!connected()) {
        lastTry_ = now;
        return false;
    }
    lastTry_ = 0;
    // PQreset starts a new session, which has neither the encoding nor the effects of setup_ until
    // both are sent again.
    PQsetClientEncoding(conn_, "UTF8");
    if (!setup_.isEmpty())
        PQclear(PQexec(conn_, setup_.toUtf8().constData()));
    return true;
}

PgResult PgConnection::result(PGresult* res)
{
    // Read right after the call that gave res, as a later call could change the connection's
    // state.
    const bool lost = PQstatus(conn_) != CONNECTION_OK;
    if (lost)
        prepared_.clear();
    return PgResult(res, lost);
}

PgResult PgConnection::exec(const QString& sql, const QStringList& params)
{
    // Reconnecting happens only before sending. A statement during which the connection breaks is
    // not repeated, because the server may already have run it; the caller gets a lost result and
    // the next call reconnects.
    if (!connected() && (!autoReconnect_ || !reconnect()))
        return PgResult(nullptr, true);
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
        // The counter is not reset, so a name is never used twice, even across sessions.
        const QByteArray name = "q" + QByteArray::number(++counter_);
        PgResult prep = result(
            PQprepare(conn_, name.constData(), sql.toUtf8().constData(), static_cast<int>(params.size()), nullptr));
        // A statement that fails to prepare is not remembered, so the next call with the same SQL
        // prepares it again.
        if (!prep.ok())
            return prep;
        it = prepared_.insert(sql, name);
    }
    // Owns the bytes that pointers refers to, so it must live until PQexecPrepared returns.
    std::vector<QByteArray> values;
    values.reserve(static_cast<size_t>(params.size()));
    std::vector<const char*> pointers;
    for (const QString& p : params) {
        values.push_back(p.toUtf8());
        pointers.push_back(values.back().constData());
    }
    return result(PQexecPrepared(conn_, it->constData(), static_cast<int>(pointers.size()), pointers.data(), nullptr,
                                 nullptr, 0));
}

std::vector<PgResult> PgConnection::execTogether(const std::vector<std::pair<QString, QStringList>>& statements)
{
    std::vector<PgResult> out;
    if (!connected() && (!autoReconnect_ || !reconnect())) {
        // On this path, on a failed prepare or when pipeline mode is refused, the vector holds one
        // failed result, not one per statement; callers must check that before indexing by
        // statement.
        out.emplace_back(nullptr, true);
        return out;
    }
    // All statements are prepared before the pipeline opens, as libpq refuses the blocking
    // PQprepare inside it.
    std::vector<QByteArray> names;
    for (const auto& [sql, params] : statements) {
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            const QByteArray name = "q" + QByteArray::number(++counter_);
            PgResult prep = result(
                PQprepare(conn_, name.constData(), sql.toUtf8().constData(), static_cast<int>(params.size()), nullptr));
            if (!prep.ok()) {
                out.push_back(std::move(prep));
                return out;
            }
            it = prepared_.insert(sql, name);
        }
        // The name is copied, because a later insertion into prepared_ may invalidate the
        // iterator.
        names.push_back(*it);
    }
    if (PQenterPipelineMode(conn_) != 1) {
        out.push_back(result(nullptr));
        return out;
    }
    bool sent = true;
    for (size_t i = 0; i < statements.size() && sent; ++i) {
        std::vector<QByteArray> values;
        std::vector<const char*> pointers;
        values.reserve(static_cast<size_t>(statements[i].second.size()));
        for (const QString& p : statements[i].second) {
            values.push_back(p.toUtf8());
            pointers.push_back(values.back().constData());
        }
        // libpq copies the parameters into its own buffer, so the arrays may go at the end of each
        // turn.
        sent = PQsendQueryPrepared(conn_, names[i].constData(), static_cast<int>(pointers.size()), pointers.data(),
                                   nullptr, nullptr, 0)
               == 1;
    }
    // Closed by a sync whatever was sent: its result comes after every statement's.
    if (PQpipelineSync(conn_) == 1)
        for (;;) {
            PGresult* res = PQgetResult(conn_);
            // In pipeline mode a null separates one statement's results from the next, so it does
            // not end the reading as it does in runEach().
            if (!res) {
                // The end of one statement's results; on a lost connection nothing more comes.
                if (PQstatus(conn_) != CONNECTION_OK)
                    break;
                continue;
            }
            // Once a statement fails, the server skips those after it up to this sync; they arrive
            // as aborted results, for which ok() is false.
            if (PQresultStatus(res) == PGRES_PIPELINE_SYNC) {
                PQclear(res);
                break;
            }
            if (sent && out.size() < statements.size())
                out.push_back(result(res));
            else
                PQclear(res);
        }
    // Possible only once the results have been read up to the sync; otherwise libpq stays in
    // pipeline mode and refuses ordinary calls.
    PQexitPipelineMode(conn_);
    // Fills up with failed results, so that result i belongs to statement i even when the
    // connection broke halfway.
    while (out.size() < statements.size())
        out.push_back(result(nullptr));
    return out;
}

PgResult PgConnection::run(const QString& sql)
{
    if (!connected() && (!autoReconnect_ || !reconnect()))
        return PgResult(nullptr, true);
    // Sent unprepared, so sql may hold several statements; PQexec returns only the last result,
    // and runEach() is there for all of them.
    return result(PQexec(conn_, sql.toUtf8().constData()));
}

std::vector<PgResult> PgConnection::runEach(const QString& sql)
{
    std::vector<PgResult> out;
    if (!connected() && (!autoReconnect_ || !reconnect())) {
        out.emplace_back(nullptr, true);
        return out;
    }
    // PQgetResult has to be called until it gives null, or the connection would not take another
    // command.
    if (PQsendQuery(conn_, sql.toUtf8().constData()) == 1)
        while (PGresult* res = PQgetResult(conn_))
            out.push_back(result(res));
    // At least one result is returned, so callers may look at the last one without checking for an
    // empty vector.
    if (out.empty())
        out.push_back(result(nullptr));
    return out;
}

PgResult PgConnection::copyIn(const QString& sql, const std::function<QByteArray()>& nextChunk)
{
    PgResult started = run(sql);
    // Either the server refused the COPY or sql was no COPY from the client; there is nothing to
    // feed and the result says why.
    if (!started.copyReady())
        return started;
    const auto finish = [this](const char* cancel) {
        // Null ends the data normally; a text makes the server fail the COPY and discard the rows
        // sent.
        PQputCopyEnd(conn_, cancel);
        PgResult last = result(PQgetResult(conn_));
        // Read to the end so that the connection leaves the COPY and accepts the next command.
        while (PGresult* extra = PQgetResult(conn_))
            PQclear(extra);
        return last;
    };
    try {
        // An empty chunk means the end of the data, so nextChunk must not return one in between.
        for (QByteArray chunk = nextChunk(); !chunk.isEmpty(); chunk = nextChunk())
            if (PQputCopyData(conn_, chunk.constData(), static_cast<int>(chunk.size())) != 1)
                return finish("interrotto");
    } catch (...) {
        // The COPY is cancelled before the exception goes on; otherwise the connection would stay
        // waiting for data.
        finish("interrotto");
        throw;
    }
    return finish(nullptr);
}

QByteArray PgConnection::conninfoWithTimeouts() const
{
    return withTimeouts(conninfo_);
}

QString PgConnection::label() const
{
    // Without a connection the label is worked out from the string alone; with one, libpq says
    // which host and database it really uses.
    if (!conn_)
        return serverLabel(conninfo_);
    return QStringLiteral("%1/%2").arg(QString::fromUtf8(PQhost(conn_)), QString::fromUtf8(PQdb(conn_)));
}

QString serverLabel(const QString& conninfo)
{
    const std::optional<QHash<QByteArray, QString>> set = optionsSet(conninfo.toUtf8());
    // The string could not be split into options, so it is shown whole with the password masked.
    if (!set)
        return withoutPassword(conninfo, conninfo);
    QString host = set->value("host");
    if (host.isEmpty())
        host = set->value("hostaddr");
    QString db = set->value("dbname");
    const QString service = set->value("service");
    const QString user = set->value("user");
    // With only a service name, host and database come from libpq's service file, so the service
    // is all there is to show.
    if (host.isEmpty() && db.isEmpty() && !service.isEmpty())
        return QStringLiteral("servizio %1").arg(service);
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    // Follows libpq's rule that the database defaults to the user's name: "user=desk" alone gives
    // "localhost/desk".
    if (db.isEmpty())
        db = user.isEmpty() ? QString::fromLocal8Bit(qgetenv("USER")) : user;
    return QStringLiteral("%1/%2").arg(host, db);
}

QString withoutPassword(const QString& text, const QString& conninfo)
{
    QString out = text;
    // The value itself wherever it appears, as libpq may repeat a piece of the string.
    if (const auto set = optionsSet(conninfo.toUtf8())) {
        // The parsed value has its quotes and escapes resolved, which is the form a message may
        // repeat; the patterns below catch the written form.
        const QString password = set->value("password");
        if (!password.isEmpty())
            out.replace(password, QStringLiteral("***"));
    }
    // A string libpq cannot read: keyword=value, 'quoted value', a URI's user:secret@ and ?password=.
    static const QRegularExpression keyword(QStringLiteral("(\\bpassword\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|[^\\s&]+)"));
    // The keyword itself is kept: "password='a b' host=srv" becomes "password=*** host=srv". A
    // quoted value without its closing quote is masked as well.
    out.replace(keyword, QStringLiteral("\\1***"));
    static const QRegularExpression uri(QStringLiteral("(postgres(?:ql)?://[^:/@\\s]*:)[^@\\s]*@"));
    out.replace(uri, QStringLiteral("\\1***@"));
    return out;
}

QString conninfoWithoutPassword(const QString& conninfo)
{
    // Takes the blanks before the keyword too, so "host=srv password=x dbname=corsi" becomes
    // "host=srv dbname=corsi".
    static const QRegularExpression keyword(
        QStringLiteral("\\s*\\bpassword\\s*=\\s*(?:'(?:[^'\\\\]|\\\\.)*'?|[^\\s&]+)"));
    static const QRegularExpression uriUser(QStringLiteral("(postgres(?:ql)?://[^:/@\\s]*):[^@\\s]*@"));
    static const QRegularExpression uriParam(QStringLiteral("([?&])password=[^&\\s]*&?"));
    QString out = conninfo;
    if (out.startsWith(QLatin1String("postgres://")) || out.startsWith(QLatin1String("postgresql://"))) {
        out.replace(uriUser, QStringLiteral("\\1@"));
        // Takes the "&" after the value but keeps the separator before it: "?password=x&a=1"
        // becomes "?a=1", while "?a=1&password=x" leaves a final "&", cut below.
        out.replace(uriParam, QStringLiteral("\\1"));
        if (out.endsWith(QLatin1Char('?')) || out.endsWith(QLatin1Char('&')))
            out.chop(1);
        return out;
    }
    return out.replace(keyword, QString()).trimmed();
}

QString passwordLine(const QString& conninfo)
{
    // An unreadable string gives an empty set, and so a line of wildcards.
    const QHash<QByteArray, QString> set = optionsSet(conninfo.toUtf8()).value_or(QHash<QByteArray, QString>());
    const QString host = set.value("host");
    const QString port = set.value("port");
    const QString db = set.value("dbname");
    const QString user = set.value("user");
    // Writes one field as libpq's password file expects: "*" matches anything, and "a:b" becomes
    // "a\:b". Backslashes are doubled first, or those added for the colons would be doubled too.
    const auto field = [](QString v) {
        return v.isEmpty() ? QStringLiteral("*")
                           : v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                 .replace(QLatin1Char(':'), QStringLiteral("\\:"));
    };
    // Only the first host and port of a comma-separated list are used, and the password is left as
    // asterisks for the user to fill in.
    return QStringLiteral("%1:%2:%3:%4:***")
        .arg(field(host.section(QLatin1Char(','), 0, 0)), field(port.section(QLatin1Char(','), 0, 0)), field(db),
             field(user));
}

} // namespace quendra
