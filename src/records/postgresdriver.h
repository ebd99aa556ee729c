#pragma once
// The archive on a PostgreSQL server, for desks on several PCs: the shared tables and
// the association numbering in the server's database (Tabella1 stays in each desk's
// folder, through the embedded engine). Writes of every desk are serialised by one
// transaction-level advisory lock, as BEGIN IMMEDIATE serialises them on the files.
#include "records/driver.h"

#include <QHash>
#include <memory>

namespace quendra {

class PgConnection;

class PostgresDriver : public Driver {
public:
    explicit PostgresDriver(QString conninfo, int lockTimeoutMs = 5000);
    ~PostgresDriver() override;
    PostgresDriver(const PostgresDriver&) = delete;
    PostgresDriver& operator=(const PostgresDriver&) = delete;

    // Connects (StoreOpenError ServerUnreachable naming the server when it does not
    // answer) and makes what is missing of the archive.
    void open() override;
    EngineResult begin() override;
    EngineResult commit() override;
    // The row, the counters and the commit in one round trip.
    EngineResult insertAndCommit(const QString& sql, const QStringList& params, RowKey* inserted,
                                 bool* insertRefused) override;
    void rollback() override;
    EngineResult query(const QString& sql, const QStringList& params,
                       const std::function<bool(const RowView&)>& onRow) override;
    EngineResult execute(const QString& sql, const QStringList& params, int* changed, RowKey* inserted) override;
    quint64 changeStamp(TableId table) override;
    std::pair<quint64, quint64> changeStamps(TableId first, TableId second) override;
    void beginLook() override;
    void endLook() override;
    void lookAgain() override { looked_ = false; }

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

    bool reachable() override;
    bool online() const override;
    int lockWait() const override { return lockTimeoutMs_; }
    // 0 would be no limit at all on the server.
    void setLockWait(int ms) override { lockTimeoutMs_ = ms > 0 ? ms : 1; }
    bool answersWithoutWaiting() override;
    bool keepsNumbering() const override { return true; }
    EngineResult readNumbering(QString* line, bool* present) override;
    EngineResult writeNumbering(const QString& line) override;

    // "host/database" of the live connection (a service's own host and database too).
    QString location() const override;

private:
    // A statement's outcome, with the server's words; a refusal inside a transaction spoils it.
    EngineResult outcome(const class PgResult& r);
    EngineResult lockUp(bool readCounters = false);
    EngineResult write(const QString& sql, const QStringList& params, int* changed, RowKey* inserted);
    // The end of commit(): results holds the counters' (after a write) and the COMMIT's.
    EngineResult committed(std::vector<class PgResult>& results);
    // A table's counter as this desk already knows it, without asking the server.
    enum class Known { Yes, Ask, Unknown };
    Known knownCounter(const QString& table, quint64* counter);
    quint64 unknownStamp();

    QString conninfo_;
    int lockTimeoutMs_;
    std::unique_ptr<PgConnection> conn_;
    bool inTransaction_ = false;
    EngineResult spoiled_; // the refusal that spoiled the transaction, success while it is sound
    quint64 unknownStamps_ = 0;
    // The change counters as this desk's transaction found them once it held the write
    // lock, and what the desk's own commits have added to them since it connected: a
    // stamp moves only for what another desk committed, as on the files.
    QHash<QString, quint64> countersAtBegin_;
    QHash<QString, quint64> ownChanges_;
    bool wrote_ = false;
    // The counters of the look a desk's reading takes (see beginLook), while one is open.
    int looks_ = 0;
    bool looked_ = false;
    QHash<QString, quint64> look_;
    // The background try of a lost server: done and its answer.
    struct Ping;
    std::shared_ptr<Ping> ping_;
};

} // namespace quendra
