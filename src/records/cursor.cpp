#include "records/cursor.h"
#include "records/store.h"

#include <sqlite3.h>
#include <stdexcept>

namespace quendra {

namespace {

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindText(sqlite3_stmt* stmt, int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

Cursor::Cursor(Store* store, TableId table) : store_(store), source_(RecordSource::table(table)) {}

void Cursor::setRecordSource(const RecordSource& source)
{
    if (&source.def() != &source_.def())
        throw std::invalid_argument("record source of another table: " + source.text().toStdString());
    source_ = source;
}

void Cursor::setRecordSource(const QString& literal)
{
    const auto parsed = RecordSource::parse(literal);
    if (!parsed)
        throw std::invalid_argument("unknown record source: " + literal.toStdString());
    setRecordSource(*parsed);
}

StoreStatus Cursor::fail(int rc)
{
    const StoreStatus status = store_->statusOf(rc);
    lastError_ = describeStoreStatus(status, def().file);
    if (status == StoreStatus::Locked || status == StoreStatus::Failed)
        store_->report({status, def().file, lastError_});
    return status;
}

StoreStatus Cursor::refresh()
{
    mode_ = Mode::None;
    removedCurrent_ = false;
    pos_ = 0;
    Statement st;
    const QByteArray sql = source_.selectSql().toUtf8();
    int rc = sqlite3_prepare_v2(store_->connection(), sql.constData(), -1, &st.stmt, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    if (source_.isFilter())
        bindText(st.stmt, 1, source_.filterValue());
    std::vector<Row> rows;
    const int n = static_cast<int>(def().fields.size());
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        Row row{sqlite3_column_int64(st.stmt, 0), {}};
        row.values.reserve(n);
        for (int i = 0; i < n; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, i + 1));
            row.values << (text ? QString::fromUtf8(text, sqlite3_column_bytes(st.stmt, i + 1)) : QString());
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        return fail(rc); // keeps the rows of the last good refresh
    rows_ = std::move(rows);
    lastError_.clear();
    return StoreStatus::Ok;
}

bool Cursor::bof() const
{
    return rows_.empty();
}

bool Cursor::eof() const
{
    return rows_.empty() || pos_ >= rows_.size();
}

bool Cursor::onRow() const
{
    return !eof() && !removedCurrent_;
}

void Cursor::moveFirst()
{
    pos_ = 0;
    removedCurrent_ = false;
    mode_ = Mode::None;
}

void Cursor::moveNext()
{
    mode_ = Mode::None;
    if (removedCurrent_) {
        removedCurrent_ = false; // the row after the removed one has moved into its place
        return;
    }
    if (pos_ < rows_.size())
        ++pos_;
}

qsizetype Cursor::fieldIndex(const QString& name) const
{
    const qsizetype idx = def().fields.indexOf(name);
    if (idx < 0)
        throw std::invalid_argument("no field " + name.toStdString() + " in " + def().table.toStdString());
    return idx;
}

QString Cursor::field(const QString& name) const
{
    const qsizetype idx = fieldIndex(name);
    return onRow() ? rows_[pos_].values[idx] : QString();
}

void Cursor::addNew()
{
    mode_ = Mode::Adding;
    buffer_.clear();
    for (qsizetype i = 0; i < def().fields.size(); ++i)
        buffer_ << QString();
}

void Cursor::edit()
{
    if (!onRow())
        throw std::logic_error("edit with no current row in " + def().table.toStdString());
    mode_ = Mode::Editing;
    buffer_ = rows_[pos_].values;
}

void Cursor::setField(const QString& name, const QString& value)
{
    if (mode_ == Mode::None)
        throw std::logic_error("field write with no opened row in " + def().table.toStdString());
    buffer_[fieldIndex(name)] = value;
}

void Cursor::cancelUpdate()
{
    mode_ = Mode::None;
}

StoreStatus Cursor::update()
{
    const Mode mode = mode_;
    mode_ = Mode::None;
    if (mode == Mode::None)
        throw std::logic_error("update with no opened row in " + def().table.toStdString());
    const TableDef& d = def();
    Statement st;
    QString sql;
    if (mode == Mode::Adding) {
        QStringList marks;
        for (qsizetype i = 0; i < d.fields.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        sql = QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                  .arg(d.schemaName, d.table, d.fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (qsizetype i = 0; i < d.fields.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(d.fields[i]).arg(i + 1);
        sql = QStringLiteral("UPDATE %1.%2 SET %3 WHERE rowid = ?%4")
                  .arg(d.schemaName, d.table, sets.join(QStringLiteral(", ")))
                  .arg(d.fields.size() + 1);
    }
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(store_->connection(), utf8.constData(), -1, &st.stmt, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    for (qsizetype i = 0; i < d.fields.size(); ++i)
        bindText(st.stmt, static_cast<int>(i + 1), buffer_[i]);
    if (mode == Mode::Editing)
        sqlite3_bind_int64(st.stmt, static_cast<int>(d.fields.size() + 1), rows_[pos_].rowid);
    rc = sqlite3_step(st.stmt);
    if (rc != SQLITE_DONE)
        return fail(rc);
    if (mode == Mode::Adding) {
        rows_.push_back({sqlite3_last_insert_rowid(store_->connection()), buffer_});
    } else {
        if (sqlite3_changes(store_->connection()) == 0) {
            // Another desk removed the row since our refresh.
            lastError_ = describeStoreStatus(StoreStatus::Failed, d.file);
            store_->report({StoreStatus::Failed, d.file, lastError_});
            return StoreStatus::Failed;
        }
        rows_[pos_].values = buffer_;
    }
    lastError_.clear();
    return StoreStatus::Ok;
}

StoreStatus Cursor::deleteRow()
{
    mode_ = Mode::None;
    if (!onRow())
        throw std::logic_error("delete with no current row in " + def().table.toStdString());
    const TableDef& d = def();
    Statement st;
    const QByteArray sql = QStringLiteral("DELETE FROM %1.%2 WHERE rowid = ?1").arg(d.schemaName, d.table).toUtf8();
    int rc = sqlite3_prepare_v2(store_->connection(), sql.constData(), -1, &st.stmt, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    sqlite3_bind_int64(st.stmt, 1, rows_[pos_].rowid);
    rc = sqlite3_step(st.stmt);
    if (rc != SQLITE_DONE)
        return fail(rc);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos_));
    removedCurrent_ = true;
    lastError_.clear();
    return StoreStatus::Ok;
}

} // namespace quendra
