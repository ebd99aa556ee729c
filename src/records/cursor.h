#pragma once
// A table cursor: delivers the rows of its record source and stands on at most one of
// them. Writes go to disk at once (or with the enclosing transaction) and are durable
// when update() or deleteRow() returns.
//
// The rows are those the source delivered at refresh(): a row another desk inserts
// later is not among them (the cursor reads no row above the highest key the table held
// at refresh(), besides the rows it inserts itself). Where the rows are read as they are
// needed (the enrollments, the journal), a row among them that another desk changed is
// read with its values of now and one it deleted is no longer delivered. They
// are read when first needed and kept while the table has not changed, so that a
// refresh with nothing new costs nothing; the keyed operations (seek, walkMatching) ask
// the engine for just the rows they need, in cursor order, and give the same rows a
// walk over the source would.
#include "records/driver.h"
#include "records/recordsource.h"
#include "records/storestatus.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quendra {

class Store;
class Transaction;

// Fields that must equal given texts exactly (case and blanks significant).
using FieldMatch = QList<std::pair<QString, QString>>;

// A field whose first length characters (code points) must equal a text exactly (the
// association part of the volunteers' codes), answered by the table's index on that part.
struct LeadingMatch {
    QString field;
    int length = 0;
    QString text;
};

class Cursor {
public:
    Cursor(Store* store, TableId table);

    const TableDef& def() const { return source_.def(); }
    const RecordSource& recordSource() const { return source_; }
    // Takes effect at the next refresh(). A literal must be a table name or
    // "select * from T [order by ...]"; anything else is a programming error.
    void setRecordSource(const RecordSource& source);
    void setRecordSource(const QString& literal);

    // Runs the record source again and stands on its first row.
    StoreStatus refresh();
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveNext();
    // Before a walk over every row: reads them all at once where the table asks for it,
    // keeping the current row current.
    void prepareWalk();
    // Stands past the last row, where a walk ends, without reading the rows.
    void movePastEnd();
    // The current row's field as text; empty when the cursor stands on no row.
    QString field(const QString& name) const;
    QString field(int column) const;
    // The column of a field of this table, for field(int).
    int column(const QString& name) const;
    int rowCount() const;
    // The store's key of the current row; 0 on no row.
    RowKey key() const;

    // The scan: from the first row, stands on the first row whose fields equal the
    // texts; false, standing past the last row (or on no row), when none does.
    bool seek(const FieldMatch& match);
    // The same scan for the first row whose fields equal the texts and whose field's
    // leading part equals the text, answered by the engine in one question.
    bool seek(const FieldMatch& match, const LeadingMatch& leading);
    // Stands on the row with that key, as seek() stands on a row it found; false, standing
    // past the last row (or on no row), when the source holds none.
    bool seekKey(RowKey key);
    // The keys of the rows whose fields equal the texts, in cursor order, each with the
    // text of field, read at once without moving the cursor; false, reading nothing, when
    // they cannot be read or the cursor holds rows read before another desk's commit.
    bool keysMatching(const FieldMatch& match, const QString& field,
                      std::vector<std::pair<RowKey, QString>>* out) const;
    // The same seek; where the rows are read as needed, its one question to the engine also
    // reads the first row whose field holds what the row found holds, which answers the
    // seek by that field of a transaction that follows while nobody else changes the
    // table (the desk finds a volunteer by code, then by name under the write lock).
    bool seekNoting(const FieldMatch& match, const QString& field);
    // The walk from the first row to the end, visiting only the rows whose fields equal
    // the texts. The visitor may edit/update or delete its row. Ends past the last row.
    // Fails (visiting nothing) only when the rows cannot be read.
    StoreStatus walkMatching(const FieldMatch& match, const std::function<void(Cursor&)>& visit);
    // The same walk over the rows whose field's leading part equals the text (and whose
    // fields equal the texts of match).
    StoreStatus walkMatching(const LeadingMatch& leading, const std::function<void(Cursor&)>& visit);
    StoreStatus walkMatching(const FieldMatch& match, const LeadingMatch& leading,
                             const std::function<void(Cursor&)>& visit);

    // Gives the fields of values their texts in every row of the source whose fields
    // equal the texts of match, in one statement: the rows a walkMatching would visit after
    // a refresh, which it runs first (under the write lock it reaches another desk's rows
    // too). Ends past the last row, having read none; fails changing nothing.
    StoreStatus setMatching(const FieldMatch& match, const FieldMatch& values);

    void addNew();
    void edit();
    void setField(const QString& name, const QString& value);
    // The same by column (column(name)), for the typed writes that look it up once.
    void setField(int column, const QString& value);
    // Commits the opened row. An edited row stays current. A refused row is not stored
    // and the table is unchanged.
    StoreStatus update();
    // update() and then t.commit(), for a new row the transaction's last write: a server
    // takes the row and the commit in one round trip.
    StoreStatus updateAndCommit(Transaction& t);
    void cancelUpdate();
    // Removes the current row; the next moveNext() stands on the row after it. Gone,
    // changing nothing, when another desk removed the row since it was read.
    StoreStatus deleteRow();
    // Removes the current row and runs the source again, as deleteRow() and refresh()
    // would, without first finding the row after it (in an ordered source, every row).
    StoreStatus deleteAndRefresh();

    // Description of the last refused operation, for messages.
    const QString& lastError() const { return lastError_; }

private:
    enum class Mode { None, Adding, Editing };
    // Where the cursor stands while its rows are not all read.
    enum class Place { First, On, End };
    struct Row {
        RowKey key = 0;
        QByteArray packed; // field ends, then the fields' UTF-8
    };
    static Row pack(const RowView& view, int fields);
    static Row pack(RowKey key, const QStringList& values);
    static QString unpack(const Row& row, int column, int fields);
    QStringList values(const Row& row) const;

    int fieldCount() const { return static_cast<int>(def().fields.size()); }
    const Row* current() const;
    bool onRow() const;
    // Reports the engine's refusal as met, and returns what it means to the store.
    StoreStatus fail(const EngineResult& refusal);
    // Whether what was read is still what the source would deliver.
    bool inSync() const;
    // Reads every row of the source, keeping the current row current.
    EngineResult loadAll() const;
    // The highest key the table holds now: the bound of what a refresh takes in.
    EngineResult readHorizon(RowKey* top) const;
    // The source's select, limited to the rows of the last refresh.
    QString boundedSql(Driver& driver, QStringList* params, const QString& extra, bool ordered = true) const;
    // Stands on the first row without reading the others, where the order allows.
    void placeOnFirst() const;
    // The row after key in key order, or none.
    bool rowAfter(RowKey key, Row* next) const;
    bool sourceEmpty() const;
    // Rows of the source matching, in cursor order.
    EngineResult matching(const FieldMatch& match, int limit, std::vector<Row>* out,
                          const LeadingMatch* leading = nullptr) const;
    // walkMatching's walk: rowMatches decides over rows read before another desk's commit and
    // over those a leading part delivers.
    StoreStatus walkMatched(const FieldMatch& match, const LeadingMatch* leading,
                            const std::function<bool(const Cursor&)>& rowMatches,
                            const std::function<void(Cursor&)>& visit);
    void forget() const;
    // Whether the row holds match's texts in those columns (match's fields, in its order).
    bool holds(const Row& row, const std::vector<int>& columns, const FieldMatch& match) const;
    // Every seek's start: no walk under way, no row just removed.
    void beginSeek();
    // The first of rows_ that matches, where pos_ is left; false past the last.
    bool scanLoaded(const std::function<bool(const Row&)>& matches);
    // seek()'s end: stands on the row found (at most one), through the rows read when all are;
    // asked is false when the engine gave no answer.
    bool standOnFound(bool asked, std::vector<Row>& found, const std::function<bool()>& scanRows);
    // The first of rows_ whose columns hold the texts, by an index of those columns built
    // when first asked; rows_.size() when none does.
    size_t firstLoaded(const std::vector<int>& columns, const FieldMatch& match) const;
    // The seek answered by the rows the last walk read, when they are known to hold every
    // row it can find; nullopt otherwise.
    std::optional<bool> seekInWalked(const std::vector<int>& columns, const FieldMatch& match);
    // Keeps the walked rows (and the lookups of rows_) true to a row this cursor wrote.
    void wrote(RowKey key, bool removed);
    // The INSERT of the opened new row, its fields bound in order; what a row added changes here.
    QString insertSql() const;
    void added(RowKey key);
    void dropIndexes() const;

    Store* store_;
    TableId table_;
    RecordSource source_;

    // All the rows, when read (mutable: reading them is no change of the cursor).
    mutable bool loaded_ = false;
    mutable std::vector<Row> rows_;
    mutable QHash<RowKey, size_t> index_; // key -> position, built for seek
    // Per set of columns (their numbers, in the match's order): their texts -> the first
    // position holding them.
    mutable QHash<QString, QHash<QString, size_t>> valueIndex_;
    mutable size_t pos_ = 0;
    mutable quint64 stamp_ = 0;
    // The table's highest key at refresh(), raised by our own inserts; no bound before
    // the first refresh.
    RowKey horizon_ = std::numeric_limits<RowKey>::max();
    quint64 refreshStamp_ = 0; // the table's change stamp when refresh() read it
    // The store's write count of the table, raised with this cursor's own writes, as of
    // the last refresh that read the horizon; whether that refresh went well.
    quint64 writesSeen_ = 0;
    bool horizonRead_ = false;
    // The rows of the last walk of matching rows while not all read, in cursor order:
    // every row of the source the match delivers, while nothing else wrote the table.
    FieldMatch walkedMatch_;
    mutable std::vector<Row> walked_;
    mutable bool walkedKnown_ = false;
    // The first row holding a field's value, read by seekNoting.
    struct Noted {
        QString field;
        QString value;
        Row row;
    };
    std::optional<Noted> noted_;
    mutable bool diverged_ = false; // our own writes made rows_ differ from the source
    RecordSource readSource_;       // the source rows_ were read from

    // Otherwise where the cursor stands, and its row.
    mutable Place place_ = Place::First;
    mutable Row row_;
    mutable bool hasNext_ = false; // after a removal while not all read
    mutable Row next_;
    bool inWalk_ = false;

    bool removedCurrent_ = false;
    Mode mode_ = Mode::None;
    QStringList buffer_;
    QString lastError_;
};

} // namespace quendra
