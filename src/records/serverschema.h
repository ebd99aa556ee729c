#pragma once
// The archive on a PostgreSQL server: the shared tables of the database files with the
// same table and field names (unquoted, so lowercase on the server), a key column
// "rowid" standing in for SQLite's, the association numbering in a one-row table.
// The last used course stays in each desk's own folder.
#include "records/schema.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace quendra {

// The tables a server archive holds, in the order an archive is copied.
std::vector<const TableDef*> serverTableDefs();

// The one-row table that takes the place of the numbering file.
inline constexpr const char* kNumberingTable = "NUMERAZIONE";
inline constexpr const char* kNumberingField = "NUMASS";

// Per table, a counter of the statements that wrote to it.
inline constexpr const char* kVersionTable = "versioni";

// Texts compared ignoring case, accented letters too: filters and unique names.
inline constexpr const char* kServerNocase = "quendra_nocase";

// Key of the transaction-level advisory lock that serialises the desks' writes.
inline constexpr long long kWriteLockKey = 0x5155454e445241; // "QUENDRA"

// Statements that make what is missing of the archive (collation, tables, indexes);
// each may run on an archive that already has it.
QStringList serverSchemaStatements();

class PgConnection;
// Checks that the tables already on the server are ours and makes what is missing, in
// one transaction under the write lock. Throws StoreOpenError (ServerRefused) naming
// the table or the server's refusal.
void prepareServerArchive(PgConnection& c);

} // namespace quendra
