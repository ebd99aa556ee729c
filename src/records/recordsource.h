#pragma once
// What a cursor delivers: a bare table, an ordered "select * from" source, or a filter
// on one field. Filter values are bound as query parameters, never spliced into SQL.
#include "records/driver.h"
#include "records/fields.h"
#include "records/schema.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace quendra {

// The sources the windows put back after a filter: every association, every volunteer.
inline const QString kAllAssociations = QStringLiteral("select * from %1 ").arg(tables::ASSOCIAZIONI);
inline const QString kAllVolunteers = QStringLiteral("select * from %1 ").arg(tables::PART);

class RecordSource {
public:
    static RecordSource table(TableId id);
    // Rows whose field equals value, compared without regard to case.
    static RecordSource filter(TableId id, const QString& field, const QString& value);
    // Accepts a bare table name or "select * from TABLE [order by F1, F2...]" (any case,
    // trailing blanks kept in text()). Returns nothing for any other text.
    static std::optional<RecordSource> parse(const QString& text);

    const TableDef& def() const { return *def_; }
    // The source as it was given, e.g. "select * from PART ".
    const QString& text() const { return text_; }
    bool isFilter() const { return !filterField_.isEmpty(); }
    const QString& filterField() const { return filterField_; }
    const QString& filterValue() const { return filterValue_; }
    const QStringList& orderBy() const { return orderBy_; }

    // Whether rows come in the store's own order (bare table, filter).
    bool inKeyOrder() const { return orderBy_.isEmpty(); }

    // The statement the store runs: the row key, then every field, of the rows that also
    // match extra (conditions on parameters numbered after params()), in source order.
    // Unordered, when only whether there are rows matters.
    QString selectSql(const Driver& driver, const QString& extra = {}, bool ordered = true) const;
    // The parameters of selectSql: the filter's value, if any.
    QStringList params() const;

private:
    const TableDef* def_ = nullptr;
    QString text_;
    QString filterField_;
    QString filterValue_;
    QStringList orderBy_;
};

} // namespace quendra
