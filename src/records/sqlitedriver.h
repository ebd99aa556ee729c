#pragma once
// The embedded engine: the five tables and the journal of readings, each in an SQLite file
// of the working folder, attached to one connection so that a change over several files
// commits all or none.
#include "records/driver.h"

#include <map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quendra {

// Why SQLite refused, from its result code.
StoreCause sqliteCause(int rc);

class SqliteDriver : public Driver {
public:
    SqliteDriver(QString folder, int busyTimeoutMs);
    // Only the files of these tables (a desk on a server keeps just Tabella1 here).
    SqliteDriver(QString folder, int busyTimeoutMs, std::vector<TableId> tables);
    ~SqliteDriver() override;
    SqliteDriver(const SqliteDriver&) = delete;
    SqliteDriver& operator=(const SqliteDriver&) = delete;

    void open() override;
    EngineResult begin() override;
    EngineResult commit() override;
    void rollback() override;
    bool writable() override;
    EngineResult query(const QString& sql, const QStringList& params,
                       const std::function<bool(const RowView&)>& onRow) override;
    EngineResult execute(const QString& sql, const QStringList& params, int* changed, RowKey* inserted) override;
    quint64 changeStamp(TableId table) override;
    void beginLook() override;
    void endLook() override;
    void lookAgain() override;

    QString tableName(const TableDef& def) const override;
    QString rowKey() const override;
    QString param(int n) const override;
    QString keyEquals(int param) const override;
    QString keyAfter(int param) const override;
    QString keyAtMost(int param) const override;
    QString exactEquals(const QString& field, int param) const override;
    QString leadingEquals(const QString& field, int length, int param) const override;
    QString foldedEquals(const QString& field, int param) const override;
    QString foldedOrder(const QString& field) const override;
    int lockWait() const override { return busyTimeoutMs_; }
    void setLockWait(int ms) override;

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    std::vector<const TableDef*> defs() const;
    void openConnection();
    void closeConnection();
    // A write refused because the folder or a file could not be written leaves the
    // connection as it opened the files (read-only ones stay so): the next write opens
    // them again, so that the desk recovers once the folder is writable.
    int reopenIfNeeded();
    int noted(int rc);
    // What SQLite's code means to the store, with its words as they are now.
    StoreStatus statusOf(int rc) const;
    QString detailOf(int rc) const;
    EngineResult result(int rc) const;
    int step(const QString& sql, const QStringList& params, const std::function<bool(const RowView&)>& onRow);
    int write(const QString& sql, const QStringList& params, int* changed, RowKey* inserted);
    // The file's place on disk (device, inode); zero when it is not there.
    using Identity = std::pair<quint64, quint64>;
    static Identity identityOf(const QByteArray& path); // path as the system takes it
    // Marks the connection for reopening when a file is no longer the one it opened.
    void noticeReplacedFiles();
    void addMissingIndexes();
    void addMissingFields();
    // A prepared statement for sql, kept for the next call; nullptr with *rc set on failure.
    Cached* prepared(const QString& sql, int* rc);

    QString folder_;
    int busyTimeoutMs_;
    std::vector<TableId> tables_;
    sqlite3* db_ = nullptr;
    std::map<QString, Cached> statements_; // nodes stay put while a nested call adds one
    bool reopen_ = false;
    std::vector<Identity> identities_; // per file of defs(), as opened
    // Their paths as the system takes them, made once per opening: looked at often.
    std::vector<QByteArray> identityPaths_;
    std::map<TableId, QString> versionQueries_; // PRAGMA data_version of each table's file
    quint64 reopens_ = 0;
    // The stamps of the look under way (see Driver::beginLook), per table asked.
    int looks_ = 0;
    std::map<TableId, quint64> looked_;
};

} // namespace quendra
