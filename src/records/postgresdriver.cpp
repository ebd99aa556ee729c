/*
 * Runs the store's statements on a PostgreSQL connection and turns the answers into EngineResult
 * values. open() must come first, since it makes the connection the statements run on. Writers
 * queue on one advisory lock: begin() holds it until commit() or rollback(), while an execute()
 * outside a transaction wraps its statement in a short one of its own. The first refusal inside a
 * transaction is kept in spoiled_, and later statements are answered from it without being sent.
 * Per-table counters read under the lock feed changeStamp(), which subtracts what this driver's
 * own begin-to-commit transactions added.
 */
#include "records/postgresdriver.h"

#include "records/pgconnection.h"
#include "records/serverschema.h"

#include <QThreadPool>
#include <atomic>
#include <libpq-fe.h>

namespace quendra {

namespace {

// Shows one row of a result to a visitor. Column 0 is the row's key and field 0 is column 1, so
// every SELECT passed to query() must put a key first; those with no key to give select a literal
// 0 there.
class ResultRow : public RowView {
public:
    explicit ResultRow(const PgResult& r) : r_(r) {}
    void at(int row) { row_ = row; }
    RowKey key() const override { return r_.utf8(row_, 0).toLongLong(); }
    QByteArrayView utf8(int field) const override { return r_.utf8(row_, field + 1); }

private:
    // A reference, not a copy: the result must outlive the row view.
    const PgResult& r_;
    int row_ = 0;
};

// Finer than the StoreStatus of the same refusal: it tells why, where the SQLSTATE makes that
// plain. A state not listed here, or an empty one, gives Unknown.
StoreCause causeOfSqlState(const QString& s)
{
    if (s == QLatin1String("53100"))
        return StoreCause::DiskFull;
    if (s == QLatin1String("25006"))
        return StoreCause::ServerReadOnly;
    if (s == QLatin1String("42501"))
        return StoreCause::PermissionDenied;
    // Lock wait timed out, or the server broke a deadlock: to the caller both mean that another
    // session was in the way.
    if (s == QLatin1String("55P03") || s == QLatin1String("40P01"))
        return StoreCause::Locked;
    if (s == QLatin1String("58030"))
        return StoreCause::IoError;
    if (s == QLatin1String("XX001") || s == QLatin1String("XX002"))
        return StoreCause::Damaged;
    return StoreCause::Unknown;
}

} // namespace

PostgresDriver::PostgresDriver(QString conninfo, int lockTimeoutMs)
    : conninfo_(std::move(conninfo)),
      lockTimeoutMs_(lockTimeoutMs)
{
}

PostgresDriver::~PostgresDriver()
{
    if (conn_ && inTransaction_)
        conn_->run(QStringLiteral("ROLLBACK"));
}

// The constructor of PgConnection already connects, so the session setup is registered for later
// reconnections and also run once by hand for this first session. The schema is prepared after it,
// and so under the same lock timeout.
void PostgresDriver::open()
{
    conn_ = std::make_unique<PgConnection>(conninfo_);
    // Another desk holding the lock longer than this is reported as "locked", as a busy file.
    const QString setup = QStringLiteral("SET lock_timeout = %1").arg(lockTimeoutMs_);
    conn_->setSessionSetup(setup);
    conn_->run(setup);
    prepareServerArchive(*conn_);
}

bool PostgresDriver::reachable()
{
    if (conn_->connected())
        return true;
    // No reconnection inside a transaction: a new session would hold neither its lock nor its
    // earlier writes.
    return !inTransaction_ && conn_->reconnect();
}

bool PostgresDriver::online() const
{
    return conn_ && conn_->connected();
}

// Shared by the driver and a pool thread through a shared_ptr, so the thread can still write its
// answer after the driver has dropped its own pointer. done is set after answered, so whoever sees
// done may read answered.
struct PostgresDriver::Ping {
    std::atomic<bool> done{false};
    std::atomic<bool> answered{false};
};

// Tells whether the server can be used, leaving the wait for a silent one to a pool thread. While
// offline, the first call starts a ping and returns false; a later call finds it done and either
// reconnects or, if there was no answer, starts the next ping. One ping runs at a time.
bool PostgresDriver::answersWithoutWaiting()
{
    if (online())
        return true;
    if (inTransaction_)
        return false;
    if (ping_ && ping_->done) {
        const bool answered = ping_->answered;
        ping_.reset();
        // It answered a moment ago: connecting now takes no wait worth the name.
        if (answered)
            return conn_->reconnect();
    }
    if (!ping_) {
        ping_ = std::make_shared<Ping>();
        QThreadPool::globalInstance()->start([ping = ping_, info = conn_->conninfoWithTimeouts()] {
            ping->answered = PQping(info.constData()) == PQPING_OK;
            ping->done = true;
        });
    }
    return false;
}

// Works before open() too, by parsing the connection string.
QString PostgresDriver::location() const
{
    return conn_ ? conn_->label() : serverLabel(conninfo_);
}

// Results pass through here so that a refusal inside a transaction is remembered. The first one is
// kept: what follows it is mostly the server repeating that the transaction is aborted, which
// would hide the real cause.
EngineResult PostgresDriver::outcome(const PgResult& r)
{
    if (r.ok())
        return {};
    EngineResult refused{r.status(), causeOfSqlState(r.sqlState()), r.sqlState() + QLatin1Char(' ') + r.error()};
    if (inTransaction_ && spoiled_.ok())
        spoiled_ = refused; // the server has given the transaction up: it can only roll back
    return refused;
}

namespace {

QHash<QString, quint64> countersOf(const PgResult& r)
{
    QHash<QString, quint64> counters;
    for (int i = 0; i < r.rows(); ++i)
        counters.insert(r.text(i, 0), r.utf8(i, 1).toULongLong());
    return counters;
}

} // namespace

// Opens a transaction and waits for the write lock. The counters are read last, after the lock is
// granted; read earlier, they could miss a change committed during the wait. On failure the caller
// must send the ROLLBACK. inTransaction_ is still false here, so a refusal does not mark spoiled_.
EngineResult PostgresDriver::lockUp(bool readCounters)
{
    // The wait of this transaction, which a desk may have made shorter than the session's
    // (as SET LOCAL would). Under the lock no other desk moves the counters until this
    // transaction ends. Prepared statements, sent together: one round trip, nothing parsed.
    std::vector<std::pair<QString, QStringList>> statements{
        {QStringLiteral("BEGIN"), {}},
        {QStringLiteral("SELECT set_config('lock_timeout', $1, true)"), {QString::number(lockTimeoutMs_)}},
        {QStringLiteral("SELECT pg_advisory_xact_lock($1::bigint)"), {QString::number(kWriteLockKey)}}};
    if (readCounters)
        statements.push_back(
            {QStringLiteral("SELECT tabella, versione FROM %1").arg(QString::fromLatin1(kVersionTable)), {}});
    const std::vector<PgResult> results = conn_->execTogether(statements);
    EngineResult c;
    // The first refusal is the one reported; the results after it are statements the server
    // skipped.
    for (const PgResult& r : results)
        if (c.ok())
            c = outcome(r);
    if (c.ok() && readCounters)
        countersAtBegin_ = countersOf(results.back());
    return c;
}

EngineResult PostgresDriver::begin()
{
    if (EngineResult c = lockUp(true); !c.ok()) {
        conn_->run(QStringLiteral("ROLLBACK"));
        return c;
    }
    // Set once the lock is held, so a begin() that fails leaves the driver outside a transaction
    // and needs no rollback().
    inTransaction_ = true;
    wrote_ = false;
    spoiled_ = {};
    // Lost now, the transaction is lost whole: it must not go on in a new session.
    conn_->setAutoReconnect(false);
    return {};
}

EngineResult PostgresDriver::commit()
{
    if (!inTransaction_)
        return {StoreStatus::Failed, StoreCause::Unknown, QStringLiteral("COMMIT with no transaction")};
    // When the transaction is spoiled this stays empty, and committed() rolls back and returns the
    // first refusal.
    std::vector<PgResult> results;
    if (spoiled_.ok()) {
        // With what this transaction's own statements moved the counters to, in the same
        // round trip as the commit.
        if (wrote_)
            results = conn_->runEach(
                QStringLiteral("SELECT tabella, versione FROM %1; COMMIT").arg(QString::fromLatin1(kVersionTable)));
        else
            results.push_back(conn_->run(QStringLiteral("COMMIT")));
    }
    return committed(results);
}

// Sends the insert, the reading of the counters and the COMMIT in one round trip. Outside a
// healthy transaction it falls back to the base class. insertRefused must not be null, inserted
// may be. If the row is refused the transaction stays open and spoiled, and the caller must call
// rollback(); if a later step fails, committed() has already ended it.
EngineResult PostgresDriver::insertAndCommit(const QString& sql, const QStringList& params, RowKey* inserted,
                                             bool* insertRefused)
{
    if (!inTransaction_ || !spoiled_.ok())
        return Driver::insertAndCommit(sql, params, inserted, insertRefused);
    // Set before committed() runs, which then expects two results: counters and COMMIT.
    wrote_ = true;
    std::vector<PgResult> results = conn_->execTogether(
        {{sql + QStringLiteral(" RETURNING rowid"), params},
         {QStringLiteral("SELECT tabella, versione FROM %1").arg(QString::fromLatin1(kVersionTable)), {}},
         {QStringLiteral("COMMIT"), {}}});
    // A row refused leaves the transaction to its rollback, as a refused execute() does.
    if (EngineResult added = outcome(results.front()); !added.ok()) {
        *insertRefused = true;
        return added;
    }
    *insertRefused = false;
    if (inserted && results.front().rows() > 0)
        *inserted = results.front().utf8(0, 0).toLongLong();
    // Drops the insert's result, leaving the same list that commit() gets from its own two
    // statements.
    results.erase(results.begin());
    return committed(results);
}

// Ends the transaction whatever the outcome, and on success books this driver's own changes. If a
// counter stood at 40 at begin() and reads 43 now, 3 is added to ownChanges_, so changeStamp()
// gives 43 - 3 = 40 as before; when another desk then moves it to 44, the stamp becomes 41.
EngineResult PostgresDriver::committed(std::vector<PgResult>& results)
{
    EngineResult c = spoiled_;
    QHash<QString, quint64> after;
    if (c.ok()) {
        for (const PgResult& r : results)
            if (c.ok())
                c = outcome(r);
        if (c.ok() && wrote_)
            after = countersOf(results.front());
        // A commit of a transaction the server had given up answers "ROLLBACK".
        if (c.ok() && (results.size() != (wrote_ ? 2U : 1U) || results.back().tag() != "COMMIT"))
            c = {StoreStatus::Failed, StoreCause::Unknown,
                 QStringLiteral("COMMIT answered %1").arg(QString::fromLatin1(results.back().tag()))};
    }
    if (c.ok()) {
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const auto before = countersAtBegin_.constFind(it.key());
            if (before != countersAtBegin_.cend() && it.value() > before.value())
                ownChanges_[it.key()] += it.value() - before.value();
        }
        // Taken under the lock, they are newer than the reading's look.
        if (looks_ > 0) {
            look_ = wrote_ ? after : countersAtBegin_;
            looked_ = true;
        }
    }
    // Also sent when the server has already rolled back; PostgreSQL answers a needless ROLLBACK
    // with a mere warning.
    if (!c.ok())
        conn_->run(QStringLiteral("ROLLBACK"));
    inTransaction_ = false;
    spoiled_ = {};
    conn_->setAutoReconnect(true);
    return c;
}

// Does nothing outside a transaction, so it may follow a failed commit(). ownChanges_ is left
// alone, because the counters' moves are undone with the rest.
void PostgresDriver::rollback()
{
    if (!inTransaction_)
        return;
    if (conn_->connected())
        conn_->run(QStringLiteral("ROLLBACK"));
    inTransaction_ = false;
    spoiled_ = {};
    conn_->setAutoReconnect(true);
}

// Hands the rows to onRow until it returns false; stopping early still counts as success.
EngineResult PostgresDriver::query(const QString& sql, const QStringList& params,
                                   const std::function<bool(const RowView&)>& onRow)
{
    if (!spoiled_.ok())
        return spoiled_;
    // The whole answer comes at once: a nested query of the visitor is no trouble.
    const PgResult r = conn_->exec(sql, params);
    if (EngineResult c = outcome(r); !c.ok())
        return c;
    ResultRow row(r);
    for (int i = 0; i < r.rows(); ++i) {
        row.at(i);
        if (!onRow(row))
            break;
    }
    return {};
}

// Sends one write without opening a transaction; execute() sees to that. A non-null inserted marks
// the statement as an INSERT and appends RETURNING to it, so sql must not end in a semicolon or a
// RETURNING of its own.
EngineResult PostgresDriver::write(const QString& sql, const QStringList& params, int* changed, RowKey* inserted)
{
    // Noted before the answer is known, and only inside begin() and commit(): a lone execute()
    // does not book its changes in ownChanges_.
    wrote_ = wrote_ || inTransaction_;
    const bool insert = inserted != nullptr;
    const PgResult r = conn_->exec(insert ? sql + QStringLiteral(" RETURNING rowid") : sql, params);
    if (EngineResult c = outcome(r); !c.ok())
        return c;
    if (changed)
        *changed = r.affected();
    if (insert && r.rows() > 0)
        *inserted = r.utf8(0, 0).toLongLong();
    return {};
}

EngineResult PostgresDriver::execute(const QString& sql, const QStringList& params, int* changed, RowKey* inserted)
{
    if (!spoiled_.ok())
        return spoiled_;
    if (inTransaction_)
        return write(sql, params, changed, inserted);
    // A write of its own still waits for a desk in the middle of a change, as on the files.
    if (EngineResult c = lockUp(); !c.ok()) {
        conn_->run(QStringLiteral("ROLLBACK"));
        return c;
    }
    EngineResult c = write(sql, params, changed, inserted);
    if (c.ok())
        c = outcome(conn_->run(QStringLiteral("COMMIT")));
    if (!c.ok())
        conn_->run(QStringLiteral("ROLLBACK"));
    return c;
}

// Between beginLook() and endLook() the counters are fetched once, at the first stamp asked for,
// and reused. Looks may nest: the outermost pair starts and drops the copy.
void PostgresDriver::beginLook()
{
    if (looks_++ == 0)
        looked_ = false;
}

void PostgresDriver::endLook()
{
    if (looks_ > 0 && --looks_ == 0) {
        looked_ = false;
        look_.clear();
    }
}

// The running number makes each of these stamps differ from the one before, so two failed readings
// in a row do not compare as equal and pass for unchanged.
quint64 PostgresDriver::unknownStamp()
{
    // Unknown: what was read must be read again.
    return (quint64(1) << 39) | ++unknownStamps_;
}

// Finds a counter without a query of its own where it can. Yes means *counter is set, Ask that the
// caller must query, Unknown that the server refused just now and asking again is pointless. A
// spoiled transaction gives Ask, and the caller's query() then returns the stored refusal.
PostgresDriver::Known PostgresDriver::knownCounter(const QString& table, quint64* counter)
{
    if (inTransaction_ && spoiled_.ok()) {
        // Under the write lock no other desk moves them, and this desk's own writes are
        // no change of its stamps.
        const auto it = countersAtBegin_.constFind(table);
        if (it != countersAtBegin_.cend()) {
            *counter = it.value();
            return Known::Yes;
        }
    }
    if (looks_ == 0 || !spoiled_.ok())
        return Known::Ask;
    if (!looked_) {
        const PgResult r =
            conn_->exec(QStringLiteral("SELECT tabella, versione FROM %1").arg(QString::fromLatin1(kVersionTable)));
        if (!outcome(r).ok())
            return Known::Unknown;
        look_ = countersOf(r);
        looked_ = true;
    }
    const auto it = look_.constFind(table);
    if (it == look_.cend())
        return Known::Ask;
    *counter = it.value();
    return Known::Yes;
}

// Equal stamps mean that no change was seen in between. A table with no counter row reads as 0.
quint64 PostgresDriver::changeStamp(TableId table)
{
    quint64 stamp = 0;
    const QString name = tableDef(table).table.toLower();
    switch (knownCounter(name, &stamp)) {
    case Known::Yes:
        return stamp - ownChanges_.value(name);
    case Known::Unknown:
        return unknownStamp();
    case Known::Ask:
        break;
    }
    const EngineResult c =
        query(QStringLiteral("SELECT 0, versione FROM versioni WHERE tabella = $1"), {name}, [&](const RowView& row) {
            stamp = row.utf8(0).toULongLong();
            return false;
        });
    if (!c.ok())
        return unknownStamp();
    return stamp - ownChanges_.value(name);
}

// Two stamps from at most one query of its own. If either counter is unknown both stamps are, and
// if just one is at hand both are queried together.
std::pair<quint64, quint64> PostgresDriver::changeStamps(TableId first, TableId second)
{
    const QString a = tableDef(first).table.toLower();
    const QString b = tableDef(second).table.toLower();
    std::pair<quint64, quint64> stamps{0, 0};
    const Known knownA = knownCounter(a, &stamps.first);
    const Known knownB = knownA == Known::Unknown ? Known::Unknown : knownCounter(b, &stamps.second);
    if (knownA == Known::Yes && knownB == Known::Yes)
        return {stamps.first - ownChanges_.value(a), stamps.second - ownChanges_.value(b)};
    if (knownA == Known::Unknown || knownB == Known::Unknown) {
        const quint64 first = unknownStamp();
        return {first, unknownStamp()};
    }
    const EngineResult c = query(QStringLiteral("SELECT 0, tabella, versione FROM versioni WHERE tabella IN ($1, $2)"),
                                 {a, b}, [&](const RowView& row) {
                                     (row.text(0) == a ? stamps.first : stamps.second) = row.utf8(1).toULongLong();
                                     return true;
                                 });
    if (!c.ok()) {
        const quint64 first = unknownStamp();
        return {first, unknownStamp()};
    }
    return {stamps.first - ownChanges_.value(a), stamps.second - ownChanges_.value(b)};
}

QString PostgresDriver::tableName(const TableDef& def) const
{
    return def.table;
}

QString PostgresDriver::rowKey() const
{
    return QStringLiteral("rowid");
}

QString PostgresDriver::param(int n) const
{
    return QStringLiteral("$%1").arg(n);
}

// Parameters are bound as text; the cast makes the comparison numeric, so that 10 comes after 9.
QString PostgresDriver::keyEquals(int param) const
{
    return QStringLiteral("rowid = $%1::bigint").arg(param);
}

QString PostgresDriver::keyAfter(int param) const
{
    return QStringLiteral("rowid > $%1::bigint").arg(param);
}

QString PostgresDriver::keyAtMost(int param) const
{
    return QStringLiteral("rowid <= $%1::bigint").arg(param);
}

QString PostgresDriver::exactEquals(const QString& field, int param) const
{
    // The fields' own collation is "C": byte for byte.
    return QStringLiteral("%1 = $%2::text").arg(field).arg(param);
}

// The parameter is compared as bound: only the field goes through leadingPart().
QString PostgresDriver::leadingEquals(const QString& field, int length, int param) const
{
    return QStringLiteral("%1 = $%2::text").arg(leadingPart(field, length)).arg(param);
}

// The explicit COLLATE on the parameter governs the whole comparison, overriding the field's own
// collation. foldedOrder() uses the same one, so matching and sorting agree.
QString PostgresDriver::foldedEquals(const QString& field, int param) const
{
    return QStringLiteral("%1 = $%2::text COLLATE %3").arg(field).arg(param).arg(QString::fromLatin1(kServerNocase));
}

QString PostgresDriver::foldedOrder(const QString& field) const
{
    return QStringLiteral("%1 COLLATE %2").arg(field, QString::fromLatin1(kServerNocase));
}

// With no row, or on a refusal, *present stays false and *line empty; the result tells the two
// apart.
EngineResult PostgresDriver::readNumbering(QString* line, bool* present)
{
    *present = false;
    line->clear();
    return query(QStringLiteral("SELECT 0, %1 FROM %2")
                     .arg(QString::fromLatin1(kNumberingField), QString::fromLatin1(kNumberingTable)),
                 {}, [&](const RowView& row) {
                     *present = true;
                     *line = row.text(0);
                     return false;
                 });
}

// Inserts the line or replaces the one there. The conflict target is the constant true, which
// needs a unique index on that expression; as every row has the same value, the table holds at
// most one.
EngineResult PostgresDriver::writeNumbering(const QString& line)
{
    return execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ($1) ON CONFLICT ((true)) DO UPDATE SET %2 = $1")
                       .arg(QString::fromLatin1(kNumberingTable), QString::fromLatin1(kNumberingField)),
                   {line}, nullptr, nullptr);
}

} // namespace quendra
