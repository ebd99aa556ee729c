#pragma once
// What the store needs of a database engine. Everything that differs between engines
// (opening and checking the files, locking, error codes, row identity, how SQL spells a
// parameter or a case-blind comparison) lives in one class per engine behind this one.
#include "records/schema.h"
#include "records/storestatus.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

namespace quendra {

// The engine's identity of a row: stable while the row lives, growing with insertion.
using RowKey = qint64;

// One result row while a query runs. Column 0 of every select is the row key; fields
// are numbered from 0 after it.
class RowView {
public:
    virtual ~RowView() = default;
    virtual RowKey key() const = 0;
    virtual QByteArrayView utf8(int field) const = 0;
    QString text(int field) const { return QString::fromUtf8(utf8(field)); }
};

// An engine's answer to one call, carried with it to whoever reports it: success, or what
// the refusal means to the store, why, and the engine's own words (for standard error,
// never for the message).
struct EngineResult {
    StoreStatus status = StoreStatus::Ok;
    StoreCause cause = StoreCause::Unknown;
    QString detail;
    bool ok() const { return status == StoreStatus::Ok; }
};

class Driver {
public:
    virtual ~Driver() = default;

    // Checks every existing file holds our table (throwing StoreOpenError and touching
    // nothing that is not ours), creates what is missing and adds the lookup indexes an
    // archive of ours lacks.
    virtual void open() = 0;

    // begin() takes the write lock shared by every desk on the archive.
    virtual EngineResult begin() = 0;
    virtual EngineResult commit() = 0;
    virtual void rollback() = 0;
    // False when nothing can be written (a read-only folder or files).
    virtual bool writable() { return true; }
    // How long begin() and the writes after it wait for another desk's lock, in ms.
    virtual int lockWait() const { return 0; }
    virtual void setLockWait(int ms) { Q_UNUSED(ms); }

    // Runs a select; onRow returns false to stop early. Parameters are texts bound by
    // position, from 1.
    virtual EngineResult query(const QString& sql, const QStringList& params,
                               const std::function<bool(const RowView&)>& onRow) = 0;
    // Runs an insert, update or delete. inserted is given for an insert alone and receives
    // the new row's key: the caller says what the statement is, no driver reads its text.
    virtual EngineResult execute(const QString& sql, const QStringList& params, int* changed = nullptr,
                                 RowKey* inserted = nullptr) = 0;

    // Adds a row as the open transaction's last write and commits it, as execute() and
    // commit() in turn do (an engine may do both in one go). *insertRefused tells that the
    // row was refused: nothing is committed then, and the transaction waits for rollback().
    virtual EngineResult insertAndCommit(const QString& sql, const QStringList& params, RowKey* inserted,
                                         bool* insertRefused)
    {
        const EngineResult added = execute(sql, params, nullptr, inserted);
        *insertRefused = !added.ok();
        return added.ok() ? commit() : added;
    }

    // Changes whenever another desk has committed to the table since the last look.
    virtual quint64 changeStamp(TableId table) = 0;
    // The same for two tables at one look (a server answers both in one question).
    virtual std::pair<quint64, quint64> changeStamps(TableId first, TableId second)
    {
        return {changeStamp(first), changeStamp(second)};
    }

    // Between beginLook() and endLook() (nested) the change stamps are those of one look
    // at the archive, taken when the first is asked, or newer ones this desk learnt under
    // its write lock: a reading asks a server once for them all instead of once per table.
    // lookAgain() makes the next stamp asked a new look (after a box, time has passed).
    virtual void beginLook() {}
    virtual void endLook() {}
    virtual void lookAgain() {}

    // How the engine spells things in SQL.
    virtual QString tableName(const TableDef& def) const = 0;
    virtual QString rowKey() const = 0;
    virtual QString param(int n) const = 0;
    // The row whose key is the parameter; the rows whose key is greater; not greater.
    virtual QString keyEquals(int param) const = 0;
    virtual QString keyAfter(int param) const = 0;
    virtual QString keyAtMost(int param) const = 0;
    // Equal character by character, case and blanks significant.
    virtual QString exactEquals(const QString& field, int param) const = 0;
    // The field's first length characters equal the parameter, spelled as the index on
    // that leading part is (leadingPart()), so that the engine answers it by the index.
    virtual QString leadingEquals(const QString& field, int length, int param) const = 0;
    // Equal ignoring case (accented letters too), as the filters compare.
    virtual QString foldedEquals(const QString& field, int param) const = 0;
    // An ordering key of an ordered source, ignoring case as foldedEquals does.
    virtual QString foldedOrder(const QString& field) const = 0;

    // Where the engine keeps the archive, as the user knows it ("host/database" of a
    // server); empty for the working folder's files.
    virtual QString location() const { return {}; }

    // Whether the archive answers now; an engine that lost its server tries to get it
    // back here, so that a desk goes on by itself once the server is back.
    virtual bool reachable() { return true; }
    // Whether the archive's connection is up as far as is known, without trying to get a
    // lost one back (which may wait for a server that is gone).
    virtual bool online() const { return true; }
    // Whether the archive answers now, without waiting for a server that is gone: a lost
    // server is tried in the background, and a later call learns the answer.
    virtual bool answersWithoutWaiting() { return true; }

    // The association numbering, where the engine keeps it itself (desks on a server
    // share no folder); otherwise it is the working folder's numbering file.
    virtual bool keepsNumbering() const { return false; }
    // The numbering's line, or *present false when it was never written.
    virtual EngineResult readNumbering(QString* line, bool* present)
    {
        *present = false;
        line->clear();
        return {};
    }
    virtual EngineResult writeNumbering(const QString& line)
    {
        Q_UNUSED(line);
        return {};
    }
};

} // namespace quendra
