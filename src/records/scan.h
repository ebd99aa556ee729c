#pragma once
// The scan every lookup uses and the walk every listing uses.
#include "records/cursor.h"

#include <functional>

namespace quendra {

// From the first row, stops on the first row that matches; false (cursor on no row or
// past the last one) when none does. The caller refreshes first when it needs to.
inline bool scanFirst(Cursor& c, const std::function<bool(const Cursor&)>& matches)
{
    c.prepareWalk();
    if (c.bof())
        return false;
    c.moveFirst();
    while (!c.eof()) {
        if (matches(c))
            return true;
        c.moveNext();
    }
    return false;
}

// Scan for the first row whose fields equal the texts exactly (case and blanks
// significant), answered by the store's indexes.
inline bool scanFor(Cursor& c, const FieldMatch& match)
{
    return c.seek(match);
}

inline bool scanFor(Cursor& c, const QString& field, const QString& value)
{
    return c.seek({{field, value}});
}

// Visits every row from the first to the end. The visitor may edit/update or delete the
// current row; the walk then moves on with moveNext(), which reaches every row.
inline void walk(Cursor& c, const std::function<void(Cursor&)>& visit)
{
    c.prepareWalk();
    if (c.bof())
        return;
    c.moveFirst();
    while (!c.eof()) {
        visit(c);
        c.moveNext();
    }
}

// One field of every row, walking from the first row to the end.
inline QStringList columnOf(Cursor& c, const QString& field)
{
    QStringList out;
    const int column = c.column(field);
    walk(c, [&](Cursor& row) { out << row.field(column); });
    return out;
}

namespace detail {
using RowVisit = std::function<void(Cursor&)>;

// Reads the record source again, then acts on each row walkRows reaches, stopping at the
// first refusal of the store; a refused read wins over the acts' status.
inline StoreStatus actOnWalk(Cursor& c, const std::function<StoreStatus(const RowVisit&)>& walkRows,
                             const std::function<StoreStatus(Cursor&)>& act)
{
    StoreStatus status = c.refresh();
    if (status == StoreStatus::Ok) {
        const StoreStatus read = walkRows([&](Cursor& row) {
            if (status == StoreStatus::Ok)
                status = act(row);
        });
        if (read != StoreStatus::Ok)
            return read;
    }
    return status;
}

inline StoreStatus rewriteRow(Cursor& row, const RowVisit& change)
{
    row.edit();
    change(row);
    return row.update();
}
} // namespace detail

// Deletes every row that matches, stopping at the first refusal of the store, which it
// returns (Ok when every matching row went). It reads the record source again first: in
// a transaction, under the write lock, it then also reaches the rows another desk wrote
// since this one last read them, and acts on them as they are now.
inline StoreStatus deleteWhere(Cursor& c, const std::function<bool(const Cursor&)>& matches)
{
    StoreStatus status = c.refresh();
    if (status != StoreStatus::Ok)
        return status;
    walk(c, [&](Cursor& row) {
        if (status == StoreStatus::Ok && matches(row))
            status = row.deleteRow();
    });
    return status;
}

// The same for the rows whose fields equal the texts, reading only those.
inline StoreStatus deleteWhere(Cursor& c, const FieldMatch& match)
{
    return detail::actOnWalk(
        c, [&](const detail::RowVisit& visit) { return c.walkMatching(match, visit); },
        [](Cursor& row) { return row.deleteRow(); });
}

// The same for the rows whose fields equal the texts and whose field's leading part
// equals the text, reading only those.
inline StoreStatus deleteWhere(Cursor& c, const FieldMatch& match, const LeadingMatch& leading)
{
    return detail::actOnWalk(
        c, [&](const detail::RowVisit& visit) { return c.walkMatching(match, leading, visit); },
        [](Cursor& row) { return row.deleteRow(); });
}

// Rewrites every row that matches: change() sets its fields between edit() and update().
// Stops at the first refusal of the store, which it returns. Like deleteWhere, it reads
// the record source again first.
inline StoreStatus rewriteWhere(Cursor& c, const std::function<bool(const Cursor&)>& matches,
                                const std::function<void(Cursor&)>& change)
{
    StoreStatus status = c.refresh();
    if (status != StoreStatus::Ok)
        return status;
    walk(c, [&](Cursor& row) {
        if (status != StoreStatus::Ok || !matches(row))
            return;
        row.edit();
        change(row);
        status = row.update();
    });
    return status;
}

// The same for the rows whose fields equal the texts and whose field's leading part
// equals the text, reading only those.
inline StoreStatus rewriteWhere(Cursor& c, const FieldMatch& match, const LeadingMatch& leading,
                                const std::function<void(Cursor&)>& change)
{
    return detail::actOnWalk(
        c, [&](const detail::RowVisit& visit) { return c.walkMatching(match, leading, visit); },
        [&](Cursor& row) { return detail::rewriteRow(row, change); });
}

inline StoreStatus rewriteWhere(Cursor& c, const FieldMatch& match, const std::function<void(Cursor&)>& change)
{
    return detail::actOnWalk(
        c, [&](const detail::RowVisit& visit) { return c.walkMatching(match, visit); },
        [&](Cursor& row) { return detail::rewriteRow(row, change); });
}

} // namespace quendra
