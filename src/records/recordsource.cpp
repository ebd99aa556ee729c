/*
 * Describes which rows of a table to read, and in what order, and turns that into a SELECT for a
 * given driver. A source is a whole table, a table filtered on one field, or a parsed text with an
 * optional order. The filter's value never enters the SQL: selectSql() leaves a parameter for it
 * and params() supplies it, so the two are used together.
 */
#include "records/recordsource.h"

#include <QRegularExpression>
#include <stdexcept>

namespace quendra {

RecordSource RecordSource::table(TableId id)
{
    RecordSource s;
    s.def_ = &tableDef(id);
    s.text_ = s.def_->table;
    return s;
}

RecordSource RecordSource::filter(TableId id, const QString& field, const QString& value)
{
    RecordSource s = table(id);
    // The name goes into the SQL as it stands, so it must match a schema field exactly, case
    // included.
    if (!s.def_->fields.contains(field))
        throw std::invalid_argument("filter on unknown field " + field.toStdString());
    s.filterField_ = field;
    s.filterValue_ = value;
    s.text_ = QStringLiteral("select * from %1 where %2 = ?").arg(s.def_->table, field);
    return s;
}

std::optional<RecordSource> RecordSource::parse(const QString& text)
{
    // A bare table name, spaces around it allowed.
    if (const TableDef* d = findTableDef(text.trimmed()); d && !text.trimmed().contains(QLatin1Char(' '))) {
        RecordSource s;
        s.def_ = d;
        s.text_ = text;
        return s;
    }
    // Accepts no WHERE and no DESC. "select * from Corsi order by datacorso, corso" captures
    // "Corsi" and "datacorso, corso".
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+(\w+)(?:\s+order\s+by\s+(\w+(?:\s*,\s*\w+)*))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const TableDef* d = findTableDef(m.captured(1));
    if (!d)
        return std::nullopt;
    RecordSource s;
    s.def_ = d;
    s.text_ = text;
    if (m.hasCaptured(2)) {
        for (const QString& f : m.captured(2).split(QLatin1Char(','))) {
            const QString name = f.trimmed();
            qsizetype idx = -1;
            for (qsizetype i = 0; i < d->fields.size(); ++i)
                if (d->fields[i].compare(name, Qt::CaseInsensitive) == 0)
                    idx = i;
            // One unknown field rejects the whole text.
            if (idx < 0)
                return std::nullopt;
            // Keeps the schema's spelling, not the one typed.
            s.orderBy_ << d->fields[idx];
        }
    }
    return s;
}

QString RecordSource::selectSql(const Driver& driver, const QString& extra, bool ordered) const
{
    // Field and table names come from our own schema only.
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3")
                      .arg(driver.rowKey(), def_->fields.join(QStringLiteral(", ")), driver.tableName(*def_));
    QStringList where;
    // The filter takes parameter 1, so an extra condition with parameters must number them from 2
    // on a filtered source.
    if (isFilter())
        where << driver.foldedEquals(filterField_, 1);
    if (!extra.isEmpty())
        where << extra;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!ordered)
        return sql;
    QStringList keys;
    for (const QString& f : orderBy_)
        keys << driver.foldedOrder(f);
    // Equal keys keep the store's own order.
    keys << driver.rowKey();
    sql += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    return sql;
}

QStringList RecordSource::params() const
{
    return isFilter() ? QStringList{filterValue_} : QStringList{};
}

} // namespace quendra
