/*
 * Walks, searches and writes the rows of one table, taking them from the engine as needed or from
 * a block loaded into memory. refresh() fixes a horizon, the highest key then stored, and row
 * reads are bounded by it, so that rows another desk adds later stay out. Stamps from the store
 * tell whether what was read still matches the table; when it does not, seeks search the loaded
 * rows instead. A write starts with addNew() or edit(), fills a buffer and ends with update();
 * moving or seeking in between closes the open row.
 */
#include "records/cursor.h"
#include "records/store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace quendra {

namespace {

// Sources that deliver the same rows in the same order, however spelled.
bool sameSource(const RecordSource& a, const RecordSource& b)
{
    // The definitions are compared by address, so a table must have a single TableDef object;
    // filter and order are compared by value.
    return &a.def() == &b.def() && a.filterField() == b.filterField() && a.filterValue() == b.filterValue()
           && a.orderBy() == b.orderBy();
}

} // namespace

Cursor::Cursor(Store* store, TableId table)
    : store_(store),
      table_(table),
      source_(RecordSource::table(table)),
      readSource_(source_)
{
}

void Cursor::setRecordSource(const RecordSource& source)
{
    if (&source.def() != &source_.def())
        throw std::invalid_argument("record source of another table: " + source.text().toStdString());
    // The new source is just remembered. readSource_, which reads and seeks use, changes at the
    // next refresh(), so the rows and the position stay those of the old source until then.
    source_ = source;
}

void Cursor::setRecordSource(const QString& literal)
{
    const auto parsed = RecordSource::parse(literal);
    if (!parsed)
        throw std::invalid_argument("unknown record source: " + literal.toStdString());
    setRecordSource(*parsed);
}

StoreStatus Cursor::fail(const EngineResult& refusal)
{
    // The message is kept for every refusal, but the store is told of three kinds alone: locked,
    // failed and unreachable. The rest are left to the caller through the returned status.
    const StoreStatus status = refusal.status;
    const StoreFailure failure = store_->failure(refusal, def().file);
    lastError_ = failure.description;
    if (status == StoreStatus::Locked || status == StoreStatus::Failed || status == StoreStatus::Unreachable)
        store_->report(failure);
    return status;
}

// --- rows kept as one block each: the end of every field, then the fields' UTF-8 ---

Cursor::Row Cursor::pack(const RowView& view, int fields)
{
    // Precondition: at most 16 fields, the size of the array. The views of all fields are held
    // together while the total is added up, so a RowView must keep the earlier ones valid as the
    // later ones are asked for.
    constexpr int kMaxFields = 16;
    std::array<QByteArrayView, kMaxFields> values;
    qsizetype total = 0;
    for (int i = 0; i < fields; ++i)
        total += (values[static_cast<size_t>(i)] = view.utf8(i)).size();
    // Example: "AB", "" and "C" give the ends 2, 2, 3 in 12 bytes, then the text "ABC": 15 bytes
    // in one allocation. The text is copied, so the row does not depend on the view afterwards.
    Row row{view.key(), QByteArray(4 * fields + total, Qt::Uninitialized)};
    char* ends = row.packed.data();
    char* out = ends + 4 * fields;
    quint32 end = 0;
    for (int i = 0; i < fields; ++i) {
        const QByteArrayView v = values[static_cast<size_t>(i)];
        // An empty view may carry a null pointer, which memcpy must not be given even for no
        // bytes. The field still gets its end, equal to that of the field before.
        if (!v.isEmpty())
            std::memcpy(out + end, v.data(), static_cast<size_t>(v.size()));
        end += static_cast<quint32>(v.size());
        std::memcpy(ends + 4 * i, &end, 4);
    }
    return row;
}

Cursor::Row Cursor::pack(RowKey key, const QStringList& values)
{
    // Gives a list of texts the interface of a row from the engine, so that both are packed by the
    // same code. The UTF-8 copies are members because utf8() hands out views into them.
    class ValuesView : public RowView {
    public:
        ValuesView(RowKey key, const QStringList& values) : key_(key)
        {
            for (const QString& v : values)
                utf8_ << v.toUtf8();
        }
        RowKey key() const override { return key_; }
        QByteArrayView utf8(int field) const override { return utf8_[field]; }

    private:
        RowKey key_;
        QList<QByteArray> utf8_;
    };
    return pack(ValuesView(key, values), static_cast<int>(values.size()));
}

QString Cursor::unpack(const Row& row, int column, int fields)
{
    // A field starts where the one before it ends, the first at 0. With the ends 2, 2, 3, column 2
    // runs from 2 to 3 and column 1 from 2 to 2, an empty text. The count of fields must be the
    // one the row was packed with, since it tells where the text begins.
    const char* ends = row.packed.constData();
    quint32 start = 0, end = 0;
    if (column > 0)
        std::memcpy(&start, ends + 4 * (column - 1), 4);
    std::memcpy(&end, ends + 4 * column, 4);
    return QString::fromUtf8(ends + 4 * fields + start, end - start);
}

QStringList Cursor::values(const Row& row) const
{
    QStringList out;
    out.reserve(fieldCount());
    for (int i = 0; i < fieldCount(); ++i)
        out << unpack(row, i, fieldCount());
    return out;
}

// --- reading ---

bool Cursor::inSync() const
{
    // The loaded rows stand for the stored ones while no write of this cursor may have put a row
    // out of its order or filter, and the table's change stamp is still the one they were read
    // under.
    return !diverged_ && store_->changeStamp(table_) == stamp_;
}

void Cursor::forget() const
{
    // Drops the loaded rows and the position but keeps the horizon, the stamps and the walked
    // rows, so that what is read next is bounded as before. removedCurrent_ is not touched:
    // callers reset it themselves.
    loaded_ = false;
    rows_.clear();
    rows_.shrink_to_fit();
    dropIndexes();
    diverged_ = false;
    place_ = Place::First;
    hasNext_ = false;
}

EngineResult Cursor::matching(const FieldMatch& match, int limit, std::vector<Row>* out,
                              const LeadingMatch* leading) const
{
    // Conditions name their parameter by its place in the list, so each value is appended just
    // before its condition is built: the source's first, then the match's, the leading text, and
    // last the horizon, which boundedSql() adds. A limit of 0 reads all the rows.
    Driver& driver = store_->driver(table_);
    QStringList params = readSource_.params();
    QStringList conditions;
    for (const auto& [field, value] : match) {
        column(field); // a field of ours, or a programming error
        params << value;
        conditions << driver.exactEquals(field, static_cast<int>(params.size()));
    }
    if (leading) {
        column(leading->field);
        params << leading->text;
        conditions << driver.leadingEquals(leading->field, leading->length, static_cast<int>(params.size()));
    }
    QString sql = boundedSql(driver, &params, conditions.join(QStringLiteral(" AND ")));
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    const int n = fieldCount();
    return driver.query(sql, params, [&](const RowView& row) {
        out->push_back(pack(row, n));
        return true;
    });
}

EngineResult Cursor::loadAll() const
{
    if (loaded_)
        return {};
    // Rows read later than the refresh are still the refresh's: a commit of another desk
    // since then must make the next refresh read again.
    const quint64 stamp = refreshStamp_;
    std::vector<Row> rows;
    Driver& driver = store_->driver(table_);
    const int n = fieldCount();
    QStringList params = readSource_.params();
    const QString sql = boundedSql(driver, &params, {});
    if (EngineResult r = driver.query(sql, params,
                                      [&](const RowView& row) {
                                          rows.push_back(pack(row, n));
                                          return true;
                                      });
        !r.ok())
        return r;
    // The row the cursor stood on keeps it standing there.
    size_t pos = 0;
    if (place_ != Place::First) {
        pos = rows.size();
        // After a removal the row to keep is the one following, which deleteRow() looked up. pos
        // then names it while removedCurrent_ stays set, so moveNext() clears the flag and lands
        // on it without skipping. When the row is no longer delivered, or none follows, pos stays
        // at the end.
        const bool placed = place_ == Place::On && (!removedCurrent_ || hasNext_);
        const RowKey target = removedCurrent_ ? next_.key : row_.key;
        if (placed)
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].key == target) {
                    pos = i;
                    break;
                }
    }
    // Members change from here on, once the query has succeeded: a failure above returns with the
    // former rows, position and indexes as they were.
    rows_ = std::move(rows);
    pos_ = pos;
    stamp_ = stamp;
    diverged_ = false;
    dropIndexes();
    walkedKnown_ = false;
    walked_.clear();
    loaded_ = true;
    hasNext_ = false;
    return {};
}

EngineResult Cursor::readHorizon(RowKey* top) const
{
    // The maximum is taken over the whole table, whatever the source's filter. An empty table
    // gives 0.
    Driver& driver = store_->driver(table_);
    *top = 0;
    return driver.query(
        QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(driver.rowKey(), driver.tableName(def())), {},
        [&](const RowView& row) {
            *top = row.key();
            return false;
        });
}

QString Cursor::boundedSql(Driver& driver, QStringList* params, const QString& extra, bool ordered) const
{
    *params << QString::number(horizon_);
    // The horizon goes last and takes the number of its place in the list: after a filter value
    // and a key it is parameter 3. Callers must therefore have appended the values used in extra
    // before calling.
    QString bound = driver.keyAtMost(static_cast<int>(params->size()));
    if (!extra.isEmpty())
        bound = extra + QStringLiteral(" AND ") + bound;
    return readSource_.selectSql(driver, bound, ordered);
}

bool Cursor::rowAfter(RowKey key, Row* next) const
{
    Driver& driver = store_->driver(table_);
    QStringList params = readSource_.params();
    params << QString::number(key);
    // Each step asks by key and not by a count of rows passed, so it works even when the row with
    // that key has just been deleted. A query that fails gives false, the same as no row after.
    const QString sql =
        boundedSql(driver, &params, driver.keyAfter(static_cast<int>(params.size()))) + QStringLiteral(" LIMIT 1");
    bool found = false;
    const int n = fieldCount();
    driver.query(sql, params, [&](const RowView& row) {
        *next = pack(row, n);
        found = true;
        return false;
    });
    return found;
}

bool Cursor::sourceEmpty() const
{
    // No order is asked for, since a single row, whichever it is, settles the question. A query
    // that fails leaves the answer at empty.
    Driver& driver = store_->driver(table_);
    bool empty = true;
    QStringList params = readSource_.params();
    const QString sql = boundedSql(driver, &params, {}, false) + QStringLiteral(" LIMIT 1");
    driver.query(sql, params, [&](const RowView&) {
        empty = false;
        return false;
    });
    return empty;
}

void Cursor::placeOnFirst() const
{
    // Reads the first row when it is first needed. Without key order, or when the query for one
    // row fails, the whole source is loaded and the position becomes pos_, so a caller must look
    // at loaded_ again afterwards.
    if (loaded_ || place_ != Place::First)
        return;
    if (!readSource_.inKeyOrder()) {
        loadAll();
        return;
    }
    std::vector<Row> first;
    const FieldMatch none;
    if (!matching(none, 1, &first).ok()) {
        loadAll();
        return;
    }
    if (first.empty()) {
        place_ = Place::End;
    } else {
        place_ = Place::On;
        row_ = std::move(first.front());
    }
}

StoreStatus Cursor::refresh()
{
    mode_ = Mode::None;
    removedCurrent_ = false;
    hasNext_ = false;
    // Rows that still match the table are kept and the cursor just goes back to the first; no row
    // is read again.
    if (loaded_ && !diverged_ && sameSource(readSource_, source_) && store_->changeStamp(table_) == stamp_) {
        pos_ = 0;
        lastError_.clear();
        return StoreStatus::Ok;
    }
    // Nothing was committed to the table since its horizon was read but by this cursor,
    // which raised it with its own rows: it still holds.
    const bool horizonHolds = !loaded_ && def().readOnDemand && horizonRead_ && sameSource(readSource_, source_)
                              && store_->writeStamp(table_) == writesSeen_
                              && store_->changeStamp(table_) == refreshStamp_;
    if (horizonHolds && store_->inTransaction()) {
        // Under the write lock nothing can change before the first row is needed: it is
        // read then.
        forget();
        lastError_.clear();
        return StoreStatus::Ok;
    }
    // Put back when a read below fails, so that the source, the horizon and the rows kept go on
    // belonging together.
    const RecordSource before = readSource_;
    const RowKey horizonBefore = horizon_;
    quint64 writes = writesSeen_;
    if (!horizonHolds) {
        // The stamps are taken before the horizon is read. A commit that falls in between leaves
        // an old stamp here, so the next refresh() reads again; in the other order it would pass
        // as already seen. horizonRead_ stays false until the end, so a refresh that fails midway
        // is not built upon.
        refreshStamp_ = store_->changeStamp(table_);
        horizonRead_ = false;
        noted_.reset();
        walkedKnown_ = false;
        walked_.clear();
        writes = store_->writeStamp(table_);
        const EngineResult status = readHorizon(&horizon_);
        if (!status.ok()) {
            horizon_ = horizonBefore;
            return fail(status);
        }
    }
    readSource_ = source_;
    if (!def().readOnDemand) {
        // Small tables are read whole, so that later scans see them as they were now.
        const bool wasLoaded = loaded_;
        // loadAll() returns at once while loaded_ is set, and it looks for the former row unless
        // the place is First.
        loaded_ = false;
        place_ = Place::First;
        const EngineResult status = loadAll();
        if (!status.ok()) {
            loaded_ = wasLoaded; // keeps the rows of the last good refresh
            readSource_ = before;
            horizon_ = horizonBefore;
            return fail(status);
        }
    } else if (source_.inKeyOrder()) {
        // The first row at once (it is cheap in key order); the others when needed.
        std::vector<Row> first;
        const EngineResult status = matching({}, 1, &first);
        if (!status.ok()) {
            readSource_ = before;
            horizon_ = horizonBefore;
            return fail(status);
        }
        forget();
        if (first.empty()) {
            place_ = Place::End;
        } else {
            place_ = Place::On;
            row_ = std::move(first.front());
        }
    } else {
        // The order is not the key's, so nothing is read yet: when the first row is asked for,
        // placeOnFirst() loads the whole source.
        forget();
    }
    horizonRead_ = true;
    writesSeen_ = writes;
    lastError_.clear();
    return StoreStatus::Ok;
}

const Cursor::Row* Cursor::current() const
{
    // After a removal pos_ already names the row that followed, so no row is shown until
    // moveNext() clears the flag.
    if (loaded_)
        return !removedCurrent_ && pos_ < rows_.size() ? &rows_[pos_] : nullptr;
    if (place_ == Place::First)
        placeOnFirst();
    // placeOnFirst() may have loaded all the rows instead of reading one. The second call then
    // returns from the first branch, so it goes no deeper.
    if (loaded_)
        return current();
    return place_ == Place::On && !removedCurrent_ ? &row_ : nullptr;
}

bool Cursor::bof() const
{
    // Tells whether the source is empty, wherever the cursor stands. Standing on a row already
    // proves it is not, which saves the query.
    if (loaded_)
        return rows_.empty();
    if (place_ == Place::On && !removedCurrent_)
        return false;
    return sourceEmpty();
}

bool Cursor::eof() const
{
    if (loaded_)
        return rows_.empty() || pos_ >= rows_.size();
    // Before the first read the engine is asked whether there is a row at all. After a removal the
    // end is reached when deleteRow() found no row to follow.
    switch (place_) {
    case Place::First:
        return sourceEmpty();
    case Place::On:
        return removedCurrent_ && !hasNext_;
    case Place::End:
        break;
    }
    return true;
}

bool Cursor::onRow() const
{
    return current() != nullptr;
}

void Cursor::moveFirst()
{
    removedCurrent_ = false;
    hasNext_ = false;
    mode_ = Mode::None;
    if (loaded_)
        pos_ = 0;
    else
        place_ = Place::First;
}

void Cursor::prepareWalk()
{
    // Reads such a table with one query, where moveNext() in key order would send one a row.
    // Skipped while a row is open for writing or has just been removed. When the load fails, the
    // walk goes on without it.
    if (def().readWholeToWalk && !loaded_ && mode_ == Mode::None && !removedCurrent_)
        loadAll();
}

void Cursor::movePastEnd()
{
    mode_ = Mode::None;
    removedCurrent_ = false;
    hasNext_ = false;
    if (loaded_)
        pos_ = rows_.size();
    else
        place_ = Place::End;
}

void Cursor::moveNext()
{
    mode_ = Mode::None;
    // Example: with A, B, C loaded and B removed, pos_ already points at C, so clearing the flag
    // is the whole move; a step on top of it would skip C. Without loaded rows, next_ takes the
    // place of the removed row.
    if (removedCurrent_) {
        removedCurrent_ = false; // the row after the removed one has moved into its place
        if (!loaded_) {
            if (hasNext_)
                row_ = std::move(next_);
            else
                place_ = Place::End;
            hasNext_ = false;
        }
        return;
    }
    if (!loaded_ && place_ == Place::First)
        placeOnFirst();
    if (!loaded_ && place_ == Place::On) {
        if (readSource_.inKeyOrder()) {
            Row next;
            if (rowAfter(row_.key, &next))
                row_ = std::move(next);
            else
                place_ = Place::End;
            return;
        }
        // loadAll() finds the row the cursor stood on, and the step at the end goes past it. If
        // that row is gone, pos_ is already at the end and stays there.
        if (!loadAll().ok()) {
            place_ = Place::End;
            return;
        }
    }
    if (loaded_ && pos_ < rows_.size())
        ++pos_;
}

int Cursor::column(const QString& name) const
{
    // The place in the table's definition, from 0, is also the place in a packed row and in
    // buffer_. Names are written into SQL text, so an unknown one throws before it gets into a
    // statement.
    const qsizetype idx = def().fields.indexOf(name);
    if (idx < 0)
        throw std::invalid_argument("no field " + name.toStdString() + " in " + def().table.toStdString());
    return static_cast<int>(idx);
}

QString Cursor::field(int column) const
{
    // Having no current row is not an error here: the text is then null.
    const Row* row = current();
    return row ? unpack(*row, column, fieldCount()) : QString();
}

QString Cursor::field(const QString& name) const
{
    return field(column(name));
}

int Cursor::rowCount() const
{
    // Loads the whole source if it is not loaded yet, keeping the position, so the first call can
    // be costly on a large table.
    loadAll();
    return static_cast<int>(rows_.size());
}

// --- keyed operations ---

bool Cursor::seek(const FieldMatch& match)
{
    // Tries the answers in memory first: the loaded rows, those of the last walk, the noted row;
    // then it sends one query. The fields are looked up before all of these, so an unknown name
    // throws whichever of them would have answered.
    beginSeek();
    std::vector<int> columns;
    for (const auto& m : match)
        columns.push_back(column(m.first));
    const auto matches = [&](const Row& row) { return holds(row, columns, match); };
    const auto scanRows = [&] { return scanLoaded(matches); };
    if (loaded_ && !def().readOnDemand) {
        // A small table's rows as read answer: the engine would give the same while nothing
        // else changed them, and the rows of the refresh are the answer otherwise.
        pos_ = firstLoaded(columns, match);
        return pos_ < rows_.size();
    }
    if (loaded_ && !inSync())
        return scanRows(); // what was read then, not what is stored now
    if (!loaded_)
        if (const std::optional<bool> found = seekInWalked(columns, match))
            return *found;
    if (!loaded_ && noted_ && match.size() == 1 && match.front() == std::pair(noted_->field, noted_->value)
        && store_->inTransaction() && store_->writeStamp(table_) == writesSeen_
        && store_->changeStamp(table_) == refreshStamp_ && noted_->row.key <= horizon_) {
        // Read since the refresh, and nobody else has committed to the table since then.
        place_ = Place::On;
        row_ = noted_->row;
        return true;
    }
    std::vector<Row> found;
    return standOnFound(matching(match, 1, &found).ok(), found, scanRows);
}

bool Cursor::seek(const FieldMatch& match, const LeadingMatch& leading)
{
    beginSeek();
    std::vector<int> columns;
    for (const auto& m : match)
        columns.push_back(column(m.first));
    const int leadingColumn = column(leading.field);
    const auto matches = [&](const Row& row) {
        return holds(row, columns, match)
               && leadingCharacters(unpack(row, leadingColumn, fieldCount()), leading.length) == leading.text;
    };
    const auto scanRows = [&] { return scanLoaded(matches); };
    // The rows as read answer where they are the source's (a small table's) or what it
    // delivered before another desk's commit.
    if (loaded_ && (!def().readOnDemand || !inSync()))
        return scanRows();
    std::vector<Row> found;
    return standOnFound(matching(match, 1, &found, &leading).ok(), found, scanRows);
}

bool Cursor::seekKey(RowKey key)
{
    beginSeek();
    const auto scanRows = [&] { return scanLoaded([key](const Row& row) { return row.key == key; }); };
    if (loaded_ && !inSync())
        return scanRows();
    // The key is asked for together with the source's own parameters and the horizon, so a row
    // stored with a key above the horizon counts as not found.
    Driver& driver = store_->driver(table_);
    QStringList params = readSource_.params();
    params << QString::number(key);
    const QString sql = boundedSql(driver, &params, driver.keyEquals(static_cast<int>(params.size())), false)
                        + QStringLiteral(" LIMIT 1");
    std::vector<Row> found;
    const int n = fieldCount();
    const bool asked = driver
                           .query(sql, params,
                                  [&](const RowView& row) {
                                      found.push_back(pack(row, n));
                                      return false;
                                  })
                           .ok();
    return standOnFound(asked, found, scanRows);
}

bool Cursor::keysMatching(const FieldMatch& match, const QString& field,
                          std::vector<std::pair<RowKey, QString>>* out) const
{
    // Refuses when the loaded rows are out of step with the table, since an answer from the engine
    // could contradict them. Nothing is added to out then, nor when the query fails. Otherwise the
    // pairs are appended to what it holds, and the cursor does not move.
    if (loaded_ && !inSync())
        return false;
    std::vector<Row> rows;
    if (!matching(match, 0, &rows).ok())
        return false;
    const int column = this->column(field);
    for (const Row& row : rows)
        out->emplace_back(row.key, unpack(row, column, fieldCount()));
    return true;
}

bool Cursor::holds(const Row& row, const std::vector<int>& columns, const FieldMatch& match) const
{
    // columns[i] belongs to match[i], so both must be built in the same order. The comparison is
    // exact, and an empty match holds for any row.
    for (size_t i = 0; i < columns.size(); ++i)
        if (unpack(row, columns[i], fieldCount()) != match[static_cast<qsizetype>(i)].second)
            return false;
    return true;
}

void Cursor::beginSeek()
{
    mode_ = Mode::None;
    removedCurrent_ = false;
    hasNext_ = false;
}

bool Cursor::scanLoaded(const std::function<bool(const Row&)>& matches)
{
    // pos_ itself is the counter: it stays on the row that matches, or ends at rows_.size(), which
    // eof() reports as the end.
    for (pos_ = 0; pos_ < rows_.size(); ++pos_)
        if (matches(rows_[pos_]))
            return true;
    return false;
}

bool Cursor::standOnFound(bool asked, std::vector<Row>& found, const std::function<bool()>& scanRows)
{
    if (!asked) {
        // The engine could not answer: the rows as read, when there are, or nothing.
        if (loaded_)
            return scanRows();
        place_ = Place::End;
        return false;
    }
    if (!loaded_) {
        place_ = found.empty() ? Place::End : Place::On;
        if (!found.empty())
            row_ = std::move(found.front());
        return !found.empty();
    }
    if (found.empty()) {
        pos_ = rows_.size();
        return false;
    }
    // Built at the first seek after rows were added, removed or reloaded; later seeks then need
    // one lookup. Only the key of the engine's row is used: what the cursor shows is the loaded
    // copy.
    if (index_.isEmpty())
        for (size_t i = 0; i < rows_.size(); ++i)
            index_.insert(rows_[i].key, i);
    const auto it = index_.constFind(found.front().key);
    // The engine may deliver a row that the loaded ones lack, committed after the stamps were
    // compared. The rows as read are then searched instead.
    if (it == index_.constEnd())
        return scanRows();
    pos_ = it.value();
    return true;
}

void Cursor::dropIndexes() const
{
    index_.clear();
    valueIndex_.clear();
}

namespace {

// The texts of a row's columns (or a match's) as one lookup key.
QString valuesKey(const QStringList& values)
{
    // The lengths keep neighbouring texts apart: "a", "bc" gives "1:a2:bc" and "ab", "c" gives
    // "2:ab1:c", where plain joining would make both "abc". A single text needs no length, since
    // one index holds the keys of one list of columns.
    if (values.size() == 1)
        return values.front();
    QString key;
    for (const QString& v : values)
        key += QString::number(v.size()) + QLatin1Char(':') + v;
    return key;
}

} // namespace

size_t Cursor::firstLoaded(const std::vector<int>& columns, const FieldMatch& match) const
{
    // There is one index for each list of columns searched, under a signature such as "0,3,",
    // built at its first use. A write by this cursor or a reload drops them all.
    QString signature;
    for (int c : columns)
        signature += QString::number(c) + QLatin1Char(',');
    QHash<QString, size_t>& index = valueIndex_[signature];
    if (index.isEmpty()) {
        QStringList values;
        for (size_t i = 0; i < rows_.size(); ++i) {
            values.clear();
            for (int c : columns)
                values << unpack(rows_[i], c, fieldCount());
            const QString key = valuesKey(values);
            // The first row with a key is kept, so among duplicates the seek lands where a scan
            // from the start would.
            if (!index.contains(key))
                index.insert(key, i);
        }
    }
    QStringList wanted;
    for (const auto& m : match)
        wanted << m.second;
    const auto it = index.constFind(valuesKey(wanted));
    return it == index.constEnd() ? rows_.size() : it.value();
}

std::optional<bool> Cursor::seekInWalked(const std::vector<int>& columns, const FieldMatch& match)
{
    // Under the write lock alone the change stamps are those of now: nothing another desk
    // commits later can have been missed.
    if (!walkedKnown_ || !store_->inTransaction() || store_->writeStamp(table_) != writesSeen_)
        return std::nullopt;
    // Each condition of the walk must be among those of the seek, or rows may be lacking. Rows
    // walked on one field can answer for that field together with a second one, but not for the
    // second alone. An empty result means the walked rows cannot tell; false means there is no
    // such row.
    for (const auto& w : walkedMatch_)
        if (!match.contains(w))
            return std::nullopt;
    if (store_->changeStamp(table_) != refreshStamp_)
        return std::nullopt;
    // Walked rows are in key order, so the first that holds is the one a query would have
    // delivered first.
    for (const Row& row : walked_) {
        if (row.key <= horizon_ && holds(row, columns, match)) {
            place_ = Place::On;
            row_ = row;
            return true;
        }
    }
    place_ = Place::End;
    return false;
}

bool Cursor::seekNoting(const FieldMatch& match, const QString& field)
{
    // Finds the row matching all the fields and, with the same query, the first row that shares
    // its value in the given field. That one is noted, so that a later seek() on this field alone,
    // inside a transaction, needs no query. With loaded rows, a filter, another order or an empty
    // match, it is a plain seek and nothing is noted.
    noted_.reset();
    if (loaded_ || !readSource_.inKeyOrder() || readSource_.isFilter() || match.isEmpty())
        return seek(match);
    beginSeek();
    Driver& driver = store_->driver(table_);
    QStringList params;
    QStringList conditions;
    std::vector<int> columns;
    for (const auto& [name, value] : match) {
        columns.push_back(column(name));
        params << value;
        conditions << driver.exactEquals(name, static_cast<int>(params.size()));
    }
    const int noted = column(field);
    params << QString::number(horizon_);
    const QString bound = driver.keyAtMost(static_cast<int>(params.size()));
    const QString where = conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" AND ") + bound;
    // Both selects name the same numbered parameters, so each value is bound once.
    const QString found = readSource_.selectSql(driver, where) + QStringLiteral(" LIMIT 1");
    // Field names come from our own schema only.
    const QString firstOfField =
        readSource_.selectSql(driver, QStringLiteral("%1 = (SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1) AND %5")
                                          .arg(field, driver.tableName(def()), where, driver.rowKey(), bound))
        + QStringLiteral(" LIMIT 1");
    // At most two rows come back. UNION ALL delivers both even when they are one and the same row,
    // and the noting below counts on two. Their order is not relied on.
    std::vector<Row> rows;
    const int n = fieldCount();
    const EngineResult r = driver.query(
        QStringLiteral("SELECT * FROM (%1) AS a UNION ALL SELECT * FROM (%2) AS b").arg(found, firstOfField), params,
        [&](const RowView& row) {
            rows.push_back(pack(row, n));
            return true;
        });
    if (!r.ok()) {
        place_ = Place::End;
        return false;
    }
    // The row found is the one matching (the other, when they differ, comes before it in
    // key order and so cannot match).
    const auto matches = [&](const Row& row) { return holds(row, columns, match); };
    const auto it = std::find_if(rows.begin(), rows.end(), matches);
    if (it == rows.end()) {
        place_ = Place::End;
        return false;
    }
    place_ = Place::On;
    row_ = *it;
    const QString value = unpack(row_, noted, n);
    // Example: keys 5 and 9 share the value and only 9 meets the whole match. The cursor stands on
    // 9, and 5 is noted, being where a seek on that field alone would land.
    if (rows.size() == 2) {
        const Row& other = rows[it == rows.begin() ? 1 : 0];
        // Compared as the column's collation compares: noted only when that is exactly.
        if (other.key == row_.key || unpack(other, noted, n) == value)
            noted_ = Noted{field, value, other};
    }
    return true;
}

void Cursor::wrote(RowKey key, bool removed)
{
    // Keeps the walked rows in step with this cursor's own writes. The store must have been told
    // of the write first: a write stamp exactly one above the last seen shows that nothing else
    // was written in between. Otherwise writesSeen_ is left behind, and the shortcuts that compare
    // it no longer apply.
    valueIndex_.clear();
    noted_.reset();
    const quint64 now = store_->writeStamp(table_);
    // Another cursor's write since: the next refresh reads the horizon again.
    if (writesSeen_ + 1 != now || !readSource_.inKeyOrder()) {
        walkedKnown_ = false;
        walked_.clear();
        return;
    }
    writesSeen_ = now;
    if (!walkedKnown_)
        return;
    const auto at =
        std::lower_bound(walked_.begin(), walked_.end(), key, [](const Row& row, RowKey k) { return row.key < k; });
    const bool held = at != walked_.end() && at->key == key;
    if (removed) {
        if (held)
            walked_.erase(at);
        return;
    }
    // New values can bring a row into the walked set or take it out: held and no longer matching,
    // it is erased; held and matching, replaced; not held but matching, inserted at its key's
    // place, which keeps the list sorted for the search above. buffer_ must still hold the row as
    // written.
    bool matches = true;
    for (const auto& [field, value] : walkedMatch_)
        matches = matches && buffer_[column(field)] == value;
    if (held && !matches)
        walked_.erase(at);
    else if (held)
        at->packed = pack(key, buffer_).packed;
    else if (matches)
        walked_.insert(at, pack(key, buffer_));
}

StoreStatus Cursor::walkMatching(const FieldMatch& match, const std::function<void(Cursor&)>& visit)
{
    std::vector<int> columns;
    for (const auto& m : match)
        columns.push_back(column(m.first));
    // This test serves when loaded rows are scanned; rows fresh from the engine were chosen by the
    // same match and are not tested again.
    return walkMatched(
        match, nullptr,
        [&](const Cursor& c) {
            for (size_t i = 0; i < columns.size(); ++i)
                if (c.field(columns[i]) != match[static_cast<qsizetype>(i)].second)
                    return false;
            return true;
        },
        visit);
}

StoreStatus Cursor::walkMatching(const LeadingMatch& leading, const std::function<void(Cursor&)>& visit)
{
    return walkMatching({}, leading, visit);
}

StoreStatus Cursor::walkMatching(const FieldMatch& match, const LeadingMatch& leading,
                                 const std::function<void(Cursor&)>& visit)
{
    std::vector<int> columns;
    for (const auto& m : match)
        columns.push_back(column(m.first));
    const int leadingColumn = column(leading.field);
    return walkMatched(
        match, &leading,
        [&](const Cursor& c) {
            for (size_t i = 0; i < columns.size(); ++i)
                if (c.field(columns[i]) != match[static_cast<qsizetype>(i)].second)
                    return false;
            return leadingCharacters(c.field(leadingColumn), leading.length) == leading.text;
        },
        visit);
}

StoreStatus Cursor::walkMatched(const FieldMatch& match, const LeadingMatch* leading,
                                const std::function<bool(const Cursor&)>& rowMatches,
                                const std::function<void(Cursor&)>& visit)
{
    mode_ = Mode::None;
    removedCurrent_ = false;
    hasNext_ = false;
    if (loaded_ && !inSync()) {
        if (rows_.empty())
            return StoreStatus::Ok;
        // moveNext() is used and not ++pos_ because a visit may delete the row it is given: the
        // following row has then moved into its place and must not be skipped.
        for (pos_ = 0; pos_ < rows_.size(); moveNext())
            if (rowMatches(*this))
                visit(*this);
        return StoreStatus::Ok;
    }
    // All the rows are collected before the first visit, so a visit may write to the table without
    // changing which rows are walked.
    std::vector<Row> rows;
    // With a leading part the engine is asked for that alone: beside an equality on the
    // same field it would put the text in the expression's place and miss its index. The
    // other fields are compared here.
    if (const EngineResult status = matching(leading ? FieldMatch{} : match, 0, &rows, leading); !status.ok())
        return fail(status);
    // What was read is what is stored: nothing is lost by reading it again later.
    forget();
    // Kept for the seeks of a transaction that follows while the table does not change (a
    // badge's enrollment among the course's rows); not a large walk's rows.
    constexpr size_t kKeptWalk = 4096;
    walkedKnown_ = !leading && !match.isEmpty() && readSource_.inKeyOrder() && rows.size() <= kKeptWalk && horizonRead_
                   && store_->writeStamp(table_) == writesSeen_;
    walked_.clear();
    if (walkedKnown_) {
        walkedMatch_ = match;
        // Copied before the loop below moves the rows out one at a time. QByteArray shares its
        // data, so the texts are not duplicated.
        walked_ = rows;
    }
    // Tells deleteRow() not to look for the row that follows, as the walk brings its own. The
    // place, the row and the mode are set anew before each visit, whatever the one before did to
    // them.
    inWalk_ = true;
    for (Row& row : rows) {
        place_ = Place::On;
        row_ = std::move(row);
        removedCurrent_ = false;
        mode_ = Mode::None;
        if (!leading || rowMatches(*this))
            visit(*this);
    }
    inWalk_ = false;
    place_ = Place::End;
    removedCurrent_ = false;
    hasNext_ = false;
    mode_ = Mode::None;
    return StoreStatus::Ok;
}

// --- writing ---

StoreStatus Cursor::setMatching(const FieldMatch& match, const FieldMatch& values)
{
    // Sets the same values on all matching rows of the source with one UPDATE. The refresh comes
    // first, so that the source and the horizon are current; rows above the horizon are left
    // alone. At least one value must be given, or the SET part would be empty.
    if (const StoreStatus read = refresh(); read != StoreStatus::Ok)
        return read;
    Driver& driver = store_->driver(table_);
    QStringList params;
    QStringList sets;
    for (const auto& [field, value] : values) {
        column(field); // a field of ours, or a programming error
        params << value;
        sets << QStringLiteral("%1 = %2").arg(field, driver.param(static_cast<int>(params.size())));
    }
    QStringList where;
    // The filter is compared folded, the match exactly. Parameters are added in the order of the
    // statement: new values, filter value, match values, horizon.
    if (readSource_.isFilter()) {
        params << readSource_.filterValue();
        where << driver.foldedEquals(readSource_.filterField(), static_cast<int>(params.size()));
    }
    for (const auto& [field, value] : match) {
        column(field);
        params << value;
        where << driver.exactEquals(field, static_cast<int>(params.size()));
    }
    params << QString::number(horizon_);
    where << driver.keyAtMost(static_cast<int>(params.size()));
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(driver.tableName(def()), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    int changed = 0;
    if (const EngineResult r = driver.execute(sql, params, &changed, nullptr); !r.ok())
        return fail(r);
    // Rows rewritten that this desk does not know one by one: whatever was drawn from the
    // table is read again.
    if (changed > 0)
        store_->noteWrites(table_, static_cast<quint64>(changed));
    // The rows in memory may hold the old values, so they are dropped. The cursor is left at the
    // end and must be moved or refreshed before a row can be read.
    forget();
    walkedKnown_ = false;
    walked_.clear();
    place_ = Place::End;
    mode_ = Mode::None;
    removedCurrent_ = false;
    lastError_.clear();
    return StoreStatus::Ok;
}

void Cursor::addNew()
{
    // Opens a row with one null text for each field. Nothing is taken over from the current row,
    // and the engine is not asked for anything yet.
    mode_ = Mode::Adding;
    buffer_.clear();
    for (int i = 0; i < fieldCount(); ++i)
        buffer_ << QString();
}

void Cursor::edit()
{
    const Row* row = current();
    if (!row)
        throw std::logic_error("edit with no current row in " + def().table.toStdString());
    // The buffer is a copy: field() goes on showing the row as read until update() has succeeded.
    mode_ = Mode::Editing;
    buffer_ = values(*row);
}

void Cursor::setField(const QString& name, const QString& value)
{
    setField(column(name), value);
}

void Cursor::setField(int column, const QString& value)
{
    if (mode_ == Mode::None)
        throw std::logic_error("field write with no opened row in " + def().table.toStdString());
    // The number is not checked here; callers with a name get it from column(), which throws for
    // an unknown one.
    buffer_[column] = value;
}

void Cursor::cancelUpdate()
{
    mode_ = Mode::None;
}

RowKey Cursor::key() const
{
    // 0 stands for no current row.
    const Row* row = onRow() ? current() : nullptr;
    return row ? row->key : 0;
}

StoreStatus Cursor::update()
{
    // The open row is closed before anything can fail, so after a refusal the caller has to start
    // again with edit() or addNew().
    const Mode mode = mode_;
    mode_ = Mode::None;
    if (mode == Mode::None)
        throw std::logic_error("update with no opened row in " + def().table.toStdString());
    const TableDef& d = def();
    Driver& driver = store_->driver(table_);
    QStringList params = buffer_;
    // In a filtered or otherwise ordered source a new value may move the row or take it out, while
    // the loaded rows keep it where it was. diverged_ records this below, so that the next
    // refresh() does not reuse them.
    const bool keyOrderOnly = readSource_.inKeyOrder() && !readSource_.isFilter();
    if (mode == Mode::Adding) {
        RowKey key = 0;
        if (const EngineResult r = driver.execute(insertSql(), params, nullptr, &key); !r.ok())
            return fail(r);
        added(key);
        return StoreStatus::Ok;
    }
    const Row* row = current();
    if (!row)
        throw std::logic_error("update with no current row in " + def().table.toStdString());
    // Only the fields given new values are written: an unchanged indexed field costs no
    // index update. With none changed, the last field (never indexed) is written as it is,
    // so that a row another desk removed is still found missing.
    QStringList sets;
    params.clear();
    for (int i = 0; i < fieldCount(); ++i) {
        if (buffer_[i] == unpack(*row, i, fieldCount()))
            continue;
        params << buffer_[i];
        sets << QStringLiteral("%1 = %2").arg(d.fields[i], driver.param(static_cast<int>(params.size())));
    }
    if (sets.isEmpty())
        sets << QStringLiteral("%1 = %1").arg(d.fields.last());
    // The key comes after the changed values: with two fields changed, these are parameters 1 and
    // 2 and the key is 3.
    params << QString::number(row->key);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(driver.tableName(d), sets.join(QStringLiteral(", ")),
                                 driver.keyEquals(static_cast<int>(params.size())));
    int changed = 0;
    if (const EngineResult r = driver.execute(sql, params, &changed, nullptr); !r.ok())
        return fail(r);
    if (changed == 0) {
        // Another desk removed the row since it was read.
        lastError_ = describeStoreStatus(StoreStatus::Failed, d.file);
        store_->report({StoreStatus::Failed, d.file, lastError_});
        return StoreStatus::Failed;
    }
    store_->noteWrite(table_, row->key, false, false, buffer_);
    // row points into rows_ or at row_, both held by this cursor, so the copy is brought up to
    // date in place and field() shows the new values at once.
    const_cast<Row*>(row)->packed = pack(row->key, buffer_).packed;
    if (loaded_)
        diverged_ = diverged_ || !keyOrderOnly;
    wrote(row->key, false);
    lastError_.clear();
    return StoreStatus::Ok;
}

QString Cursor::insertSql() const
{
    const TableDef& d = def();
    const Driver& driver = store_->driver(table_);
    // Field i takes parameter i + 1, so the values must come as buffer_ holds them: one for every
    // field, in the order of the definition.
    QStringList marks;
    for (int i = 0; i < fieldCount(); ++i)
        marks << driver.param(i + 1);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(driver.tableName(d), d.fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void Cursor::added(RowKey key)
{
    // Seeks are bounded by the horizon: were it left at 40 when the new row gets key 41, the row
    // just added would not be found.
    horizon_ = std::max(horizon_, key); // what this desk adds is among its rows
    store_->noteWrite(table_, key, true, false, buffer_);
    if (loaded_) {
        rows_.push_back(pack(key, buffer_));
        index_.clear();
        // A new row comes last here; an ordered or filtered source would place it elsewhere.
        diverged_ = diverged_ || !(readSource_.inKeyOrder() && !readSource_.isFilter());
    }
    wrote(key, false);
    lastError_.clear();
}

StoreStatus Cursor::updateAndCommit(Transaction& t)
{
    // A new row goes to the engine together with the commit. An edit, or a transaction that is not
    // ok, takes the two steps one after the other, and when the write is refused no commit is
    // tried.
    if (mode_ != Mode::Adding || !t.ok()) {
        const StoreStatus written = update();
        return written == StoreStatus::Ok ? t.commit() : written;
    }
    mode_ = Mode::None;
    RowKey key = 0;
    // Keeps a refusal of the insert apart from the outcome of the commit: after the first, the row
    // does not count as added.
    EngineResult refused;
    const StoreStatus committed = t.commitInserting(table_, insertSql(), buffer_, &key, &refused);
    if (!refused.ok())
        return fail(refused);
    // Added whether or not the commit held: a commit refused rolled it back, which moves
    // the table's change stamp as after any rollback.
    added(key);
    return committed;
}

StoreStatus Cursor::deleteAndRefresh()
{
    // As inside a walk, the row after is not looked for: the source is read again at once.
    const bool wasInWalk = inWalk_;
    inWalk_ = true;
    const StoreStatus deleted = deleteRow();
    // Put back to what it was and not simply cleared, since the call may come from a visit inside
    // a walk.
    inWalk_ = wasInWalk;
    refresh();
    return deleted;
}

StoreStatus Cursor::deleteRow()
{
    mode_ = Mode::None;
    if (!onRow())
        throw std::logic_error("delete with no current row in " + def().table.toStdString());
    // Outside a walk, the row after this one must be known in an ordered source.
    if (!loaded_ && !inWalk_ && !readSource_.inKeyOrder()) {
        loadAll();
        if (!onRow())
            return StoreStatus::Gone; // another desk removed it meanwhile
    }
    const TableDef& d = def();
    Driver& driver = store_->driver(table_);
    // Taken by value, because the row it is read from may be erased below while the key is still
    // needed.
    const RowKey key = current()->key;
    int changed = 0;
    if (const EngineResult r =
            driver.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(driver.tableName(d), driver.keyEquals(1)),
                           {QString::number(key)}, &changed, nullptr);
        !r.ok())
        return fail(r);
    store_->noteWrite(table_, key, false, true);
    wrote(key, true);
    if (loaded_) {
        // Later rows shift down by one, so pos_ now names the row that followed, and the positions
        // kept in index_ no longer hold.
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos_));
        index_.clear();
    } else {
        // Looked up now so that eof() can answer before the next move. Inside a walk the query
        // would be wasted.
        hasNext_ = !inWalk_ && rowAfter(key, &next_);
    }
    removedCurrent_ = true;
    lastError_.clear();
    // Another desk removed it first: nothing was removed here, as if it had not been found.
    return changed == 0 ? StoreStatus::Gone : StoreStatus::Ok;
}

} // namespace quendra
