#pragma once
// The five tables, their files and fields (named in records/fields.h). Every field holds text.
#include <QString>
#include <QStringList>
#include <vector>

namespace quendra {

// A lookup index of ours; columns compare exactly, as the scans do. A column may be an
// expression in parentheses (leadingPart()).
struct IndexDef {
    QString name;
    QStringList columns;
};

// The first length characters of a field, as an index column and as the comparisons
// that index answers spell it: both engines match an expression index by its text.
QString leadingPart(const QString& field, int length);
// The first length characters of a text, counted as the engines count them (code points).
QString leadingCharacters(const QString& text, int length);

// An association's name is at most this long, in the association's table.
constexpr int kAssociationNameLength = 50;

struct TableDef {
    QString table;      // CORSI
    QString file;       // corsi.mdb
    QString schemaName; // the name the table's database is attached under
    QStringList fields; // in stored order
    QString createSql;  // CREATE TABLE statement, unqualified
    std::vector<IndexDef> indexes;
    // Rows read when needed rather than whole at each refresh (the large table).
    bool readOnDemand = false;
    // Read whole when a walk visits every row, rather than one row at a time: a table
    // too large to read at every refresh but small enough to hold (the volunteers).
    bool readWholeToWalk = false;
    // Fields a later version added: a file (or server table) of ours without them gets
    // them at the next start.
    QStringList addedFields = {};
    // Fields holding a unique name of at most 50 characters (CORSO, ASSOC).
    QStringList uniqueNames = {};
};

// Letture is the journal of the desk's readings, beside the five tables of the archive.
enum class TableId { Corsi = 0, Associazioni = 1, Part = 2, Presenze = 3, Tabella1 = 4, Letture = 5 };

const std::vector<TableDef>& tableDefs();
const TableDef& tableDef(TableId id);
// Looks a table up by name, ignoring case; nullptr when the name is no table of ours.
const TableDef* findTableDef(const QString& table);

} // namespace quendra
