#pragma once
// The five tables and the journal of readings, reached through one database engine, so that an operation touching
// several tables can commit them all or none.
#include "records/cursor.h"
#include "records/driver.h"
#include "records/storestatus.h"

#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <memory>

namespace quendra {

class Store {
public:
    // Opens (creating when missing) the five SQLite files in folder. Throws StoreOpenError
    // for a file that exists but is not one of ours, without touching it.
    explicit Store(const QString& folder, int busyTimeoutMs = 5000);
    // Opens the tables through another engine; with local, Tabella1 (this desk's own last
    // choice) through that one instead.
    explicit Store(std::unique_ptr<Driver> driver, QString folder = {}, std::unique_ptr<Driver> local = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const QString& folder() const { return folder_; }
    Driver& driver() const { return *driver_; }
    // The engine that holds the table.
    Driver& driver(TableId table) const { return local_ && table == TableId::Tabella1 ? *local_ : *driver_; }

    // The five cursors, each on its table and standing on its first row.
    Cursor Data1; // CORSI
    Cursor Data2; // ASSOCIAZIONI
    Cursor Data3; // PART
    Cursor Data4; // PRESENZE
    Cursor Data5; // Tabella1
    // The journal of the desk's readings; no window scans it but its own.
    Cursor Letture;
    Cursor& cursor(TableId id);

    // Called for conditions no window handles itself (locked, failed), so that the
    // user always learns that an operation did not happen.
    std::function<void(const StoreFailure&)> onFailure;

    // Transactions: every cursor write between begin and commit lands together or not at all.
    StoreStatus begin();
    StoreStatus commit();
    // commit() with a row added to table as the last write before it (one round trip on a
    // server). A row refused is no commit: *refused receives the engine's refusal, and the
    // transaction is left to roll back; otherwise commit()'s outcome.
    StoreStatus commitInserting(TableId table, const QString& sql, const QStringList& params, RowKey* inserted,
                                EngineResult* refused);
    void rollback();
    bool inTransaction() const { return depth_ > 0; }

    void report(const StoreFailure& failure);
    // The Italian description of an engine's refusal, with its cause; the engine's own
    // words go to standard error.
    StoreFailure failure(const EngineResult& refusal, const QString& file) const;
    // The last failure reported, even while quiet, and how many there were so far.
    const StoreFailure& lastFailure() const { return lastFailure_; }
    quint64 failureCount() const { return failures_; }
    // False when nothing can be written now (a read-only folder or files).
    bool writable() { return driver_->writable(); }

    // While a window tells the user itself what a failure cost (the desk names the
    // volunteer), failures are only remembered.
    class Quiet {
    public:
        explicit Quiet(Store& store) : store_(store) { ++store_.quiet_; }
        ~Quiet() { --store_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        Store& store_;
    };

    // Work the desk does by itself in the background (applying its queue, once a second):
    // another desk's lock is expected there and goes unsaid on standard error; any other
    // failure is said once, not at every try, until a try goes well.
    class Background {
    public:
        explicit Background(Store& store) : store_(store) { ++store_.background_; }
        ~Background() { --store_.background_; }
        Background(const Background&) = delete;
        Background& operator=(const Background&) = delete;
        void wentWell() { store_.backgroundSaid_.clear(); }

    private:
        Store& store_;
    };

    // For its lifetime, writes wait at most ms for another desk's lock (never longer than
    // the store would wait otherwise).
    class LockWait {
    public:
        LockWait(Store& store, int ms);
        ~LockWait();
        LockWait(const LockWait&) = delete;
        LockWait& operator=(const LockWait&) = delete;

    private:
        Store& store_;
        int before_;
    };

    // The archive's next change stamp asked is a new look (see Driver::beginLook).
    void lookAgain() { driver_->lookAgain(); }

    // Changes when what a cursor read of the table may no longer be what is stored:
    // another desk committed to it, or a change of ours was rolled back.
    quint64 changeStamp(TableId table);
    // Counts this desk's own row writes to the table (added, rewritten, removed), so that
    // what was drawn from it can tell whether only a known write happened since.
    quint64 writeStamp(TableId table) const { return writes_[static_cast<size_t>(table)]; }
    // The last few of those writes, the oldest first, each with the row's key and, for a
    // row added or rewritten, its fields as written (none for a row removed).
    struct Write {
        quint64 stamp = 0;
        RowKey key = 0;
        bool removed = false;
        bool added = false;
        QStringList fields;
    };
    const std::deque<Write>& lastWrites(TableId table) const { return lastWrites_[static_cast<size_t>(table)]; }
    void noteWrite(TableId table, RowKey key, bool added, bool removed, const QStringList& fields = {});
    // Writes of count rows at once, not kept one by one.
    void noteWrites(TableId table, quint64 count);
    // Of two tables of the archive's engine at one look.
    std::pair<quint64, quint64> changeStamps(TableId first, TableId second);

private:
    QString folder_;
    std::unique_ptr<Driver> driver_;
    std::unique_ptr<Driver> local_;
    int depth_ = 0;
    quint64 rollbacks_ = 0;
    int quiet_ = 0;
    int background_ = 0;
    mutable QString backgroundSaid_;
    StoreFailure lastFailure_;
    quint64 failures_ = 0;
    std::array<quint64, 6> writes_{};
    std::array<std::deque<Write>, 6> lastWrites_;
};

// All-or-nothing scope: rolls back unless commit() succeeded. It spans the archive's
// engine; with the archive on a server, the folder's last.mdb stays outside it on
// purpose: it holds only this desk's last choice, written on its own (at "Esci", at an
// archive reset), never in the same unit of work as the shared tables.
class Transaction {
public:
    explicit Transaction(Store& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return began_ == StoreStatus::Ok; }
    StoreStatus commit();
    // The same, after adding a row as Store::commitInserting does (Cursor::updateAndCommit).
    StoreStatus commitInserting(TableId table, const QString& sql, const QStringList& params, RowKey* inserted,
                                EngineResult* refused);
    // Puts back, when the transaction does not commit, what it wrote outside the engines
    // (a side file): undo runs on a rollback or a failed commit, the latest first.
    void onRollback(std::function<void()> undo);

private:
    void undoOutside();
    Store& store_;
    StoreStatus began_;
    bool done_ = false;
    std::vector<std::function<void()>> undo_;
};

} // namespace quendra
