#pragma once
// A table cursor: delivers the rows of its record source and stands on at most one of
// them. The rows are read at refresh(); writes go to disk at once (or with the
// enclosing transaction) and are durable when update() or deleteRow() returns.
#include "records/recordsource.h"
#include "records/storestatus.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace quendra {

class Store;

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
    // The current row's field as text; empty when the cursor stands on no row.
    QString field(const QString& name) const;
    int rowCount() const { return static_cast<int>(rows_.size()); }

    void addNew();
    void edit();
    void setField(const QString& name, const QString& value);
    // Commits the opened row. An edited row stays current. A refused row is not stored
    // and the table is unchanged.
    StoreStatus update();
    void cancelUpdate();
    // Removes the current row; the next moveNext() stands on the row after it.
    StoreStatus deleteRow();

    // Description of the last refused operation, for messages.
    const QString& lastError() const { return lastError_; }

private:
    enum class Mode { None, Adding, Editing };
    struct Row {
        qint64 rowid;
        QStringList values;
    };
    qsizetype fieldIndex(const QString& name) const;
    bool onRow() const;
    StoreStatus fail(int rc);

    Store* store_;
    RecordSource source_;
    std::vector<Row> rows_;
    size_t pos_ = 0;
    bool removedCurrent_ = false;
    Mode mode_ = Mode::None;
    QStringList buffer_;
    QString lastError_;
};

} // namespace quendra
