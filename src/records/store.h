#pragma once
// The five database files, opened through one SQLite connection so that an operation
// touching several tables can commit them all or none.
#include "records/cursor.h"
#include "records/storestatus.h"

#include <QString>
#include <functional>
#include <memory>

struct sqlite3;

namespace quendra {

class Store {
public:
    // Opens (creating when missing) the five files in folder. Throws StoreOpenError for a
    // file that exists but is not one of ours, without touching it.
    explicit Store(const QString& folder, int busyTimeoutMs = 5000);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const QString& folder() const { return folder_; }
    sqlite3* connection() const { return db_; }

    // The five cursors, each on its table and standing on its first row.
    Cursor Data1; // CORSI
    Cursor Data2; // ASSOCIAZIONI
    Cursor Data3; // PART
    Cursor Data4; // PRESENZE
    Cursor Data5; // Tabella1
    Cursor& cursor(TableId id);

    // Called for conditions no window handles itself (locked, failed), so that the
    // user always learns that an operation did not happen.
    std::function<void(const StoreFailure&)> onFailure;

    // Transactions: every cursor write between begin and commit lands together or not at all.
    StoreStatus begin();
    StoreStatus commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }

    void report(const StoreFailure& failure) const;
    StoreStatus statusOf(int rc) const;

private:
    void openConnection();
    void createMissing(const std::vector<bool>& missing);
    QString folder_;
    sqlite3* db_ = nullptr;
    int busyTimeoutMs_;
    int depth_ = 0;
};

// All-or-nothing scope: rolls back unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Store& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return began_ == StoreStatus::Ok; }
    StoreStatus commit();

private:
    Store& store_;
    StoreStatus began_;
    bool done_ = false;
};

} // namespace quendra
