/*
 * Keeps the archive's tables behind cursors and folds nested begin and commit calls into one
 * engine transaction. depth_ counts the open levels: the outermost begin and commit reach the main
 * driver, while a rollback at any depth ends them all. Transaction ties one level to a scope and
 * runs its registered undo steps when that level fails. Refused begins and commits go through
 * failure and then report, and write numbers and a rollback count mark that rows have changed.
 */
#include "records/store.h"

#include "records/sqlitedriver.h"

#include <algorithm>
#include <cstdio>

namespace quendra {

Store::Store(const QString& folder, int busyTimeoutMs)
    : Store(std::make_unique<SqliteDriver>(folder, busyTimeoutMs), folder)
{
}

Store::Store(std::unique_ptr<Driver> driver, QString folder, std::unique_ptr<Driver> local)
    : Data1(this, TableId::Corsi),
      Data2(this, TableId::Associazioni),
      Data3(this, TableId::Part),
      Data4(this, TableId::Presenze),
      Data5(this, TableId::Tabella1),
      Letture(this, TableId::Letture),
      folder_(std::move(folder)),
      driver_(std::move(driver)),
      local_(std::move(local))
{
    // Both engines are opened before the first refresh. An exception from open leaves the
    // constructor, so no half-built Store exists and ~Store does not run.
    driver_->open();
    if (local_)
        local_->open();
    for (TableId id : {TableId::Corsi, TableId::Associazioni, TableId::Part, TableId::Presenze, TableId::Tabella1})
        cursor(id).refresh();
}

Store::~Store()
{
    if (depth_ > 0)
        driver_->rollback();
}

Cursor& Store::cursor(TableId id)
{
    switch (id) {
    case TableId::Corsi:
        return Data1;
    case TableId::Associazioni:
        return Data2;
    case TableId::Part:
        return Data3;
    case TableId::Presenze:
        return Data4;
    case TableId::Letture:
        return Letture;
    case TableId::Tabella1:
        break;
    }
    return Data5;
}

StoreFailure Store::failure(const EngineResult& refusal, const QString& file) const
{
    const StoreStatus status = refusal.status;
    StoreCause cause = StoreCause::Unknown;
    // Other refusals, such as a duplicate key, keep the cause Unknown and print nothing.
    if (status == StoreStatus::Failed || status == StoreStatus::Locked) {
        cause = refusal.cause;
        // The engine's words are English: for whoever reads the program's output, not
        // for the message.
        const QString said =
            QStringLiteral("QUENDRA: %1: %2\n").arg(file.isEmpty() ? QStringLiteral("archivi") : file, refusal.detail);
        // In background work a lock refusal stays silent and a line equal to the last one printed
        // is dropped, so a retry that keeps failing does not fill the output.
        const bool locked = cause == StoreCause::Locked || status == StoreStatus::Locked;
        if (background_ == 0)
            std::fputs(qUtf8Printable(said), stderr);
        else if (!locked && said != backgroundSaid_) {
            backgroundSaid_ = said;
            std::fputs(qUtf8Printable(said), stderr);
        }
    }
    return {status, file, describeStoreStatus(status, file, cause), cause};
}

// SQLite's data_version does not move for this connection's own changes, so the rollback count is
// what makes the stamp differ after one. With one rollback and an engine stamp of 5 the result is
// 2^40 + 5.
quint64 Store::changeStamp(TableId table)
{
    // Rollbacks in the high bits, the engine's count below.
    return (rollbacks_ << 40) ^ driver(table).changeStamp(table);
}

Store::LockWait::LockWait(Store& store, int ms) : store_(store), before_(store.driver().lockWait())
{
    // The wait can only get shorter: with 5000 in force, asking for 200 gives 200 and asking for
    // 9000 leaves 5000.
    store_.driver().setLockWait(std::min(ms, before_));
}

Store::LockWait::~LockWait()
{
    store_.driver().setLockWait(before_);
}

void Store::noteWrite(TableId table, RowKey key, bool added, bool removed, const QStringList& fields)
{
    const auto t = static_cast<size_t>(table);
    std::deque<Write>& last = lastWrites_[t];
    // Numbers run on without gaps, so after 20 single writes the queue holds 5 to 20.
    last.push_back({++writes_[t], key, removed, added, fields});
    // Enough for the rows one operation of the desk writes; more means "read it again".
    while (last.size() > 16)
        last.pop_front();
}

void Store::noteWrites(TableId table, quint64 count)
{
    const auto t = static_cast<size_t>(table);
    writes_[t] += count;
    // None of them is among the last writes: a reader of those reads the table again.
    lastWrites_[t].clear();
}

std::pair<quint64, quint64> Store::changeStamps(TableId first, TableId second)
{
    const auto [a, b] = driver_->changeStamps(first, second);
    return {(rollbacks_ << 40) ^ a, (rollbacks_ << 40) ^ b};
}

void Store::report(const StoreFailure& failure)
{
    // Quiet mode holds back only the callback; the failure is still kept and counted.
    lastFailure_ = failure;
    ++failures_;
    if (quiet_ == 0 && onFailure)
        onFailure(failure);
}

StoreStatus Store::begin()
{
    // Two nested begins take depth_ to 2, and only the second commit, bringing it back to 0,
    // reaches the engine.
    if (depth_++ > 0)
        return StoreStatus::Ok;
    if (const EngineResult r = driver_->begin(); !r.ok()) {
        depth_ = 0;
        report(failure(r, QString()));
        return r.status;
    }
    return StoreStatus::Ok;
}

StoreStatus Store::commit()
{
    if (depth_ == 0)
        return StoreStatus::Failed;
    if (--depth_ > 0)
        return StoreStatus::Ok;
    if (const EngineResult r = driver_->commit(); !r.ok()) {
        driver_->rollback();
        ++rollbacks_;
        report(failure(r, QString()));
        return r.status;
    }
    return StoreStatus::Ok;
}

// A refused row comes back in *refused, unreported and with the transaction still open, so the
// caller must roll back. A refused commit leaves *refused ok and is already rolled back and
// reported.
StoreStatus Store::commitInserting(TableId table, const QString& sql, const QStringList& params, RowKey* inserted,
                                   EngineResult* refused)
{
    *refused = {};
    // Inside another transaction, or outside the archive's engine: the row, then the commit.
    if (depth_ != 1 || &driver(table) != driver_.get()) {
        const EngineResult added = driver(table).execute(sql, params, nullptr, inserted);
        if (!added.ok()) {
            *refused = added;
            return added.status;
        }
        return commit();
    }
    bool insertRefused = false;
    const EngineResult r = driver_->insertAndCommit(sql, params, inserted, &insertRefused);
    if (insertRefused) {
        *refused = r;
        return r.status;
    }
    // The row was accepted, so r now speaks of the commit alone, and the level is closed whichever
    // way that went.
    depth_ = 0;
    if (!r.ok()) {
        driver_->rollback();
        ++rollbacks_;
        report(failure(r, QString()));
        return r.status;
    }
    return StoreStatus::Ok;
}

void Store::rollback()
{
    if (depth_ == 0)
        return;
    // Enclosing levels end too: their later commit finds depth_ at 0 and returns Failed.
    depth_ = 0;
    driver_->rollback();
    ++rollbacks_;
}

Transaction::Transaction(Store& store) : store_(store), began_(store.begin()) {}

Transaction::~Transaction()
{
    if (!done_ && began_ == StoreStatus::Ok) {
        store_.rollback();
        undoOutside();
    }
}

StoreStatus Transaction::commit()
{
    if (began_ != StoreStatus::Ok)
        return began_;
    // Set even for an inner level, whose destructor would otherwise roll back the outer
    // transaction still open.
    done_ = true;
    const StoreStatus st = store_.commit();
    if (st != StoreStatus::Ok)
        undoOutside();
    return st;
}

StoreStatus Transaction::commitInserting(TableId table, const QString& sql, const QStringList& params, RowKey* inserted,
                                         EngineResult* refused)
{
    if (began_ != StoreStatus::Ok) {
        *refused = {};
        return began_;
    }
    const StoreStatus st = store_.commitInserting(table, sql, params, inserted, refused);
    if (!refused->ok())
        return st; // rolled back when this scope ends
    done_ = true;
    if (st != StoreStatus::Ok)
        undoOutside();
    return st;
}

void Transaction::onRollback(std::function<void()> undo)
{
    undo_.push_back(std::move(undo));
}

void Transaction::undoOutside()
{
    // Newest first, since a later step may build on an earlier one; clearing the list keeps a step
    // from running twice.
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        (*it)();
    undo_.clear();
}

} // namespace quendra
