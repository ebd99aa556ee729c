/*
 * Builds the fixed description of the archive's tables, from which files are created and sources
 * are resolved. The table texts are assembled from shared helpers: a column list with optional
 * constraints goes into a CREATE TABLE statement, and the same field list is kept beside it so
 * that the two agree. The list is built once, on first use, and is then read by position or by
 * name. The helpers for leading parts give the SQL expression and its counterpart on a text in
 * memory, which have to cut at the same place.
 */
#include "records/schema.h"

#include "records/codes.h"
#include "records/fields.h"

namespace quendra {

namespace {

// Joins the column definitions in field order. Up to two columns get an extra constraint: the
// first by position, another by name. The empty default lets an INSERT name only some of the
// fields without breaking NOT NULL.
QString columns(const QStringList& fields, const QString& firstConstraint = {}, const QString& secondField = {},
                const QString& secondConstraint = {})
{
    QStringList parts;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QString col = fields[i] + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
        if (i == 0 && !firstConstraint.isEmpty())
            col += QLatin1Char(' ') + firstConstraint;
        // With the default arguments the empty constraint keeps this from applying.
        if (fields[i] == secondField && !secondConstraint.isEmpty())
            col += QLatin1Char(' ') + secondConstraint;
        parts << col;
    }
    return parts.join(QStringLiteral(", "));
}

// Calls name with 1 to 10, so a table using it has ten numbered columns, in that order.
QStringList numbered(const QString& (*name)(int))
{
    QStringList out;
    for (int k = 1; k <= 10; ++k)
        out << name(k);
    return out;
}

QString createSql(const QString& table, const QString& columns)
{
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns);
}

// Unique whatever the case, at most 50 characters.
QString uniqueName(const QString& field)
{
    // NOCASE on the column makes its UNIQUE index ignore case, for ASCII letters only in SQLite.
    // The 50 repeats kAssociationNameLength and must change with it.
    return QStringLiteral("COLLATE NOCASE UNIQUE CHECK (length(%1) <= 50)").arg(field);
}

std::vector<TableDef> makeDefs()
{
    using namespace fields;
    // The order of the push_backs must follow the values of TableId, because tableDef() uses them
    // as positions.
    std::vector<TableDef> defs;
    {
        // The initialisers are positional: the two false flags and the empty addedFields are there
        // to reach uniqueNames, the last member.
        QStringList f{CORSO, DATACORSO};
        f << numbered(GIORNO);
        // CORSO identifies a course.
        defs.push_back({tables::CORSI,
                        QStringLiteral("corsi.mdb"),
                        QStringLiteral("main"),
                        f,
                        createSql(tables::CORSI, columns(f, uniqueName(CORSO))),
                        {{QStringLiteral("corsi_corso"), {CORSO}}},
                        false,
                        false,
                        {},
                        {CORSO}});
    }
    {
        QStringList f{CODASS, ASSOC, INDASS, LOCASS, TELASS, MAILASS, NUMPART};
        // The name is the association's unique key; codes may repeat after a numbering reset.
        defs.push_back({tables::ASSOCIAZIONI,
                        QStringLiteral("ASSOCIAZIONI.mdb"),
                        QStringLiteral("assoc"),
                        f,
                        createSql(tables::ASSOCIAZIONI, columns(f, {}, ASSOC, uniqueName(ASSOC))),
                        {{QStringLiteral("associazioni_codass"), {CODASS}}},
                        false,
                        false,
                        {},
                        {ASSOC}});
    }
    {
        QStringList f{CODPART, NOMEPART, INDPART, LOCPART, TELPART, MAILPART};
        // No constraint beyond NOT NULL, so the table itself accepts repeated codes and names.
        defs.push_back({tables::PART,
                        QStringLiteral("part.mdb"),
                        QStringLiteral("part"),
                        f,
                        createSql(tables::PART, columns(f)),
                        {{QStringLiteral("part_codpart"), {CODPART}},
                         {QStringLiteral("part_nomepart"), {NOMEPART}},
                         // An association's volunteers, by the association part of their codes.
                         {QStringLiteral("part_codass"),
                          {QLatin1Char('(') + leadingPart(CODPART, kAssocCodeLength) + QLatin1Char(')')}}},
                        true,   // two hundred thousand at the largest: read when asked,
                        true}); // and whole for a walk
    }
    {
        QStringList f{PRESCORSO, PRESCODATA, PRESCOD, PRESNOME, PRESASS};
        f << numbered(PRESGG);
        // The three-column index serves lookups that fix its leading fields, by course or by
        // course and date. A search by PRESCOD alone cannot use it and has its own index.
        defs.push_back({tables::PRESENZE,
                        QStringLiteral("PRESENZE.mdb"),
                        QStringLiteral("presenze"),
                        f,
                        createSql(tables::PRESENZE, columns(f)),
                        {{QStringLiteral("presenze_edizione"), {PRESCORSO, PRESCODATA, PRESCOD}},
                         {QStringLiteral("presenze_prescod"), {PRESCOD}},
                         // An association's enrollments, for its rename and removal: its whole
                         // name, spelled as an expression that only they ask for, so that the
                         // engine (with no statistics to choose by) keeps the indexes it takes
                         // now for the desk's lookups.
                         {QStringLiteral("presenze_presass"),
                          {QLatin1Char('(') + leadingPart(PRESASS, kAssociationNameLength) + QLatin1Char(')')}}},
                        true});
    }
    {
        QStringList f{CORSO, DATAIN, DATAATT};
        // Creating the SQLite file also inserts one row here, naming CORSO alone; the column
        // defaults fill the two dates.
        defs.push_back({tables::Tabella1,
                        QStringLiteral("last.mdb"),
                        QStringLiteral("last"),
                        f,
                        createSql(tables::Tabella1, columns(f)),
                        {}});
    }
    {
        QStringList f{LETORA,  LETPOSTO, LETCOD,   LETCORSO, LETCODATA, LETDATA,
                      LETNOME, LETASS,   LETESITO, LETTESTO, LETID};
        // LETID is both in the field list, for new files, and in addedFields, for older ones. Its
        // index can only be made once the column exists.
        defs.push_back({tables::LETTURE,
                        QStringLiteral("letture.mdb"),
                        QStringLiteral("letture"),
                        f,
                        createSql(tables::LETTURE, columns(f)),
                        {{QStringLiteral("letture_letid"), {LETID}}},
                        true, // a line per reading: it grows all day
                        false,
                        {LETID}});
    }
    return defs;
}

} // namespace

QString leadingPart(const QString& field, int length)
{
    // SQL counts characters from 1: for a field F and length 3 this gives "substr(F, 1, 3)".
    // Indexes add the outer parentheses themselves.
    return QStringLiteral("substr(%1, 1, %2)").arg(field).arg(length);
}

QString leadingCharacters(const QString& text, int length)
{
    qsizetype end = 0;
    // A surrogate pair advances two units but counts as one character; an unpaired surrogate
    // counts as one too. For an emoji followed by "ab" and length 2, end goes to 2, then 3,
    // keeping the emoji and "a". A shorter text comes back whole.
    for (int n = 0; n < length && end < text.size(); ++n)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

const std::vector<TableDef>& tableDefs()
{
    // Built at the first call and never changed afterwards, so references and pointers to its
    // elements stay valid for the rest of the run.
    static const std::vector<TableDef> defs = makeDefs();
    return defs;
}

const TableDef& tableDef(TableId id)
{
    // No bounds check: a new TableId needs its definition at the same position in makeDefs().
    return tableDefs()[static_cast<size_t>(id)];
}

const TableDef* findTableDef(const QString& table)
{
    for (const auto& d : tableDefs())
        if (d.table.compare(table, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

} // namespace quendra
