#include "records/pgconnection.h"

#include <QDateTime>
#include <QDir>
#include <libpq-fe.h>
#include <vector>

namespace quendra {

PgResult::PgResult(PGresult* result, bool connectionLost) : res_(result), lost_(connectionLost) {}

PgResult::~PgResult()
{
    PQclear(res_);
}

PgResult::PgResult(PgResult&& other) noexcept : res_(other.res_), lost_(other.lost_)
{
    other.res_ = nullptr;
}

PgResult& PgResult::operator=(PgResult&& other) noexcept
{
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
    if (!res_ || lost_)
        return false;
    const ExecStatusType st = PQresultStatus(res_);
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

int PgResult::rows() const
{
    return ok() ? PQntuples(res_) : 0;
}

QString PgResult::text(int row, int column) const
{
    const char* v = PQgetvalue(res_, row, column);
    return QString::fromUtf8(v, PQgetlength(res_, row, column));
}

QByteArrayView PgResult::utf8(int row, int column) const
{
    return QByteArrayView(PQgetvalue(res_, row, column), PQgetlength(res_, row, column));
}

int PgResult::affected() const
{
    return ok() ? QByteArray(PQcmdTuples(res_)).toInt() : 0;
}

QByteArray PgResult::tag() const
{
    return res_ ? QByteArray(PQcmdStatus(res_)) : QByteArray();
}

qint64 PgResult::number(int row, int column) const
{
    return QByteArray(PQgetvalue(res_, row, column)).toLongLong();
}

QString PgResult::sqlState() const
{
    if (ok() || !res_)
        return {};
    return QString::fromLatin1(PQresultErrorField(res_, PG_DIAG_SQLSTATE));
}

QString PgResult::error() const
{
    if (!res_)
        return QStringLiteral("nessuna risposta dal server");
    const char* primary = PQresultErrorField(res_, PG_DIAG_MESSAGE_PRIMARY);
    return QString::fromUtf8(primary ? primary : PQresultErrorMessage(res_)).trimmed();
}

bool PgResult::copyReady() const
{
    return res_ && !lost_ && PQresultStatus(res_) == PGRES_COPY_IN;
}

StoreStatus PgResult::status() const
{
    if (ok())
        return StoreStatus::Ok;
    if (lost_)
        return StoreStatus::Unreachable;
    return statusOfSqlState(sqlState());
}

StoreStatus statusOfSqlState(const QString& s)
{
    if (s == QLatin1String("23505"))
        return StoreStatus::DuplicateKey;
    if (s == QLatin1String("23514") || s == QLatin1String("22001"))
        return StoreStatus::FieldTooSmall;
    // Another desk holding the lock past our wait, or the server choosing us as the
    // victim of a deadlock: the same condition as a busy file.
    if (s == QLatin1String("55P03") || s == QLatin1String("40P01") || s == QLatin1String("40001")
        || s == QLatin1String("57014"))
        return StoreStatus::Locked;
    if (s.startsWith(QLatin1String("08")) || s == QLatin1String("57P01") || s == QLatin1String("57P02")
        || s == QLatin1String("57P03"))
        return StoreStatus::Unreachable;
    return StoreStatus::Failed;
}

namespace {

// A desk must learn quickly that the server is gone; libpq's default waits forever.
QByteArray withTimeouts(const QString& conninfo)
{
    QByteArray info = conninfo.toUtf8();
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(info.constData(), &err);
    PQfreemem(err);
    bool hasTimeout = false;
    bool hasKeepalives = false;
    for (PQconninfoOption* o = opts; o && o->keyword; ++o) {
        if (!o->val)
            continue;
        hasTimeout |= qstrcmp(o->keyword, "connect_timeout") == 0;
        hasKeepalives |= qstrcmp(o->keyword, "keepalives_idle") == 0;
    }
    PQconninfoFree(opts);
    const bool isUri = info.startsWith("postgres://") || info.startsWith("postgresql://");
    if (isUri)
        return info;
    if (!hasTimeout)
        info += " connect_timeout=5";
    if (!hasKeepalives)
        info += " keepalives_idle=10 keepalives_interval=2 keepalives_count=3";
    return info + " application_name=quendra";
}

} // namespace

PgConnection::PgConnection(const QString& conninfo) : conninfo_(conninfo)
{
    conn_ = PQconnectdb(withTimeouts(conninfo).constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString detail = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreOpenError(serverLabel(conninfo), StoreOpenError::Reason::ServerUnreachable, detail);
    }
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
    prepared_.clear();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (lastTry_ && now - lastTry_ < 500)
        return false;
    PQreset(conn_);
    if (!connected()) {
        lastTry_ = now;
        return false;
    }
    lastTry_ = 0;
    PQsetClientEncoding(conn_, "UTF8");
    if (!setup_.isEmpty())
        PQclear(PQexec(conn_, setup_.toUtf8().constData()));
    return true;
}

PgResult PgConnection::result(PGresult* res)
{
    const bool lost = PQstatus(conn_) != CONNECTION_OK;
    if (lost)
        prepared_.clear();
    return PgResult(res, lost);
}

PgResult PgConnection::exec(const QString& sql, const QStringList& params)
{
    if (!connected() && (!autoReconnect_ || !reconnect()))
        return PgResult(nullptr, true);
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
        const QByteArray name = "q" + QByteArray::number(++counter_);
        PgResult prep = result(
            PQprepare(conn_, name.constData(), sql.toUtf8().constData(), static_cast<int>(params.size()), nullptr));
        if (!prep.ok())
            return prep;
        it = prepared_.insert(sql, name);
    }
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

PgResult PgConnection::run(const QString& sql)
{
    if (!connected() && (!autoReconnect_ || !reconnect()))
        return PgResult(nullptr, true);
    return result(PQexec(conn_, sql.toUtf8().constData()));
}

PgResult PgConnection::copyIn(const QString& sql, const std::function<QByteArray()>& nextChunk)
{
    PgResult started = run(sql);
    if (!started.copyReady())
        return started;
    const auto finish = [this](const char* cancel) {
        PQputCopyEnd(conn_, cancel);
        PgResult last = result(PQgetResult(conn_));
        while (PGresult* extra = PQgetResult(conn_))
            PQclear(extra);
        return last;
    };
    try {
        for (QByteArray chunk = nextChunk(); !chunk.isEmpty(); chunk = nextChunk())
            if (PQputCopyData(conn_, chunk.constData(), static_cast<int>(chunk.size())) != 1)
                return finish("interrotto");
    } catch (...) {
        finish("interrotto");
        throw;
    }
    return finish(nullptr);
}

QString PgConnection::label() const
{
    if (!conn_)
        return serverLabel(conninfo_);
    return QStringLiteral("%1/%2").arg(QString::fromUtf8(PQhost(conn_)), QString::fromUtf8(PQdb(conn_)));
}

QString serverLabel(const QString& conninfo)
{
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    PQfreemem(err);
    if (!opts)
        return conninfo;
    QString host;
    QString db;
    QString service;
    QString user;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString v = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "host") == 0)
            host = v;
        else if (qstrcmp(o->keyword, "hostaddr") == 0 && host.isEmpty())
            host = v;
        else if (qstrcmp(o->keyword, "dbname") == 0)
            db = v;
        else if (qstrcmp(o->keyword, "service") == 0)
            service = v;
        else if (qstrcmp(o->keyword, "user") == 0)
            user = v;
    }
    PQconninfoFree(opts);
    if (host.isEmpty() && db.isEmpty() && !service.isEmpty())
        return QStringLiteral("servizio %1").arg(service);
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    if (db.isEmpty())
        db = user.isEmpty() ? QString::fromLocal8Bit(qgetenv("USER")) : user;
    return QStringLiteral("%1/%2").arg(host, db);
}

} // namespace quendra
