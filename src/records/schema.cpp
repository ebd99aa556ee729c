#include "records/schema.h"

namespace quendra {

namespace {

QString columns(const QStringList& fields, const QString& firstConstraint = {}, const QString& secondField = {},
                const QString& secondConstraint = {})
{
    QStringList parts;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QString col = fields[i] + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
        if (i == 0 && !firstConstraint.isEmpty())
            col += QLatin1Char(' ') + firstConstraint;
        if (fields[i] == secondField && !secondConstraint.isEmpty())
            col += QLatin1Char(' ') + secondConstraint;
        parts << col;
    }
    return parts.join(QStringLiteral(", "));
}

QStringList numbered(const QString& prefix)
{
    QStringList out;
    for (int k = 1; k <= 10; ++k)
        out << prefix + QString::number(k);
    return out;
}

std::vector<TableDef> makeDefs()
{
    std::vector<TableDef> defs;
    {
        QStringList f{QStringLiteral("CORSO"), QStringLiteral("DATACORSO")};
        f << numbered(QStringLiteral("GIORNO"));
        // CORSO identifies a course: unique whatever the case, at most 50 characters.
        defs.push_back({QStringLiteral("CORSI"),
                        QStringLiteral("corsi.mdb"),
                        QStringLiteral("main"),
                        f,
                        QStringLiteral("CREATE TABLE CORSI (%1)")
                            .arg(columns(f, QStringLiteral("COLLATE NOCASE UNIQUE CHECK (length(CORSO) <= 50)"))),
                        {{QStringLiteral("corsi_corso"), {QStringLiteral("CORSO")}}}});
    }
    {
        QStringList f{QStringLiteral("CODASS"), QStringLiteral("ASSOC"),  QStringLiteral("INDASS"),
                      QStringLiteral("LOCASS"), QStringLiteral("TELASS"), QStringLiteral("MAILASS"),
                      QStringLiteral("NUMPART")};
        // The name is the association's unique key; codes may repeat after a numbering reset.
        defs.push_back({QStringLiteral("ASSOCIAZIONI"),
                        QStringLiteral("ASSOCIAZIONI.mdb"),
                        QStringLiteral("assoc"),
                        f,
                        QStringLiteral("CREATE TABLE ASSOCIAZIONI (%1)")
                            .arg(columns(f, {}, QStringLiteral("ASSOC"),
                                         QStringLiteral("COLLATE NOCASE UNIQUE CHECK (length(ASSOC) <= 50)"))),
                        {{QStringLiteral("associazioni_codass"), {QStringLiteral("CODASS")}}}});
    }
    {
        QStringList f{QStringLiteral("CODPART"), QStringLiteral("NOMEPART"), QStringLiteral("INDPART"),
                      QStringLiteral("LOCPART"), QStringLiteral("TELPART"),  QStringLiteral("MAILPART")};
        defs.push_back({QStringLiteral("PART"),
                        QStringLiteral("part.mdb"),
                        QStringLiteral("part"),
                        f,
                        QStringLiteral("CREATE TABLE PART (%1)").arg(columns(f)),
                        {{QStringLiteral("part_codpart"), {QStringLiteral("CODPART")}},
                         {QStringLiteral("part_nomepart"), {QStringLiteral("NOMEPART")}}},
                        true,   // two hundred thousand at the largest: read when asked,
                        true}); // and whole for a walk
    }
    {
        QStringList f{QStringLiteral("PRESCORSO"), QStringLiteral("PRESCODATA"), QStringLiteral("PRESCOD"),
                      QStringLiteral("PRESNOME"), QStringLiteral("PRESASS")};
        f << numbered(QStringLiteral("PRESGG"));
        defs.push_back({QStringLiteral("PRESENZE"),
                        QStringLiteral("PRESENZE.mdb"),
                        QStringLiteral("presenze"),
                        f,
                        QStringLiteral("CREATE TABLE PRESENZE (%1)").arg(columns(f)),
                        {{QStringLiteral("presenze_edizione"),
                          {QStringLiteral("PRESCORSO"), QStringLiteral("PRESCODATA"), QStringLiteral("PRESCOD")}},
                         {QStringLiteral("presenze_prescod"), {QStringLiteral("PRESCOD")}}},
                        true});
    }
    {
        QStringList f{QStringLiteral("CORSO"), QStringLiteral("DATAIN"), QStringLiteral("DATAATT")};
        defs.push_back({QStringLiteral("Tabella1"),
                        QStringLiteral("last.mdb"),
                        QStringLiteral("last"),
                        f,
                        QStringLiteral("CREATE TABLE Tabella1 (%1)").arg(columns(f)),
                        {}});
    }
    {
        QStringList f{QStringLiteral("LETORA"),   QStringLiteral("LETPOSTO"),  QStringLiteral("LETCOD"),
                      QStringLiteral("LETCORSO"), QStringLiteral("LETCODATA"), QStringLiteral("LETDATA"),
                      QStringLiteral("LETNOME"),  QStringLiteral("LETASS"),    QStringLiteral("LETESITO"),
                      QStringLiteral("LETTESTO"), QStringLiteral("LETID")};
        defs.push_back({QStringLiteral("LETTURE"),
                        QStringLiteral("letture.mdb"),
                        QStringLiteral("letture"),
                        f,
                        QStringLiteral("CREATE TABLE LETTURE (%1)").arg(columns(f)),
                        {{QStringLiteral("letture_letid"), {QStringLiteral("LETID")}}},
                        true, // a line per reading: it grows all day
                        false,
                        {QStringLiteral("LETID")}});
    }
    return defs;
}

} // namespace

const std::vector<TableDef>& tableDefs()
{
    static const std::vector<TableDef> defs = makeDefs();
    return defs;
}

const TableDef& tableDef(TableId id)
{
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
