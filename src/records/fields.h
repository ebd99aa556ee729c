/*
 * Holds the table and field names as shared string constants, in one namespace for tables and one
 * for fields. Each constant is an inline variable, so the program has a single object per name and
 * other code can keep a reference to it, as the journal's column list does. The day fields are
 * functions instead, because their names carry a number chosen at run time.
 */
#pragma once
// The names of the tables and their fields, spelled here once: the schema (files and
// server), the journal and the cursors' field reads and writes all take them from here.
#include <QString>

namespace quendra::tables {

inline const QString CORSI = QStringLiteral("CORSI");
inline const QString ASSOCIAZIONI = QStringLiteral("ASSOCIAZIONI");
inline const QString PART = QStringLiteral("PART");
inline const QString PRESENZE = QStringLiteral("PRESENZE");
inline const QString Tabella1 = QStringLiteral("Tabella1");
inline const QString LETTURE = QStringLiteral("LETTURE");

} // namespace quendra::tables

namespace quendra::fields {

// CORSI
inline const QString CORSO = QStringLiteral("CORSO");
inline const QString DATACORSO = QStringLiteral("DATACORSO");
// Day 3 gives "GIORNO3"; a day outside the range gives an empty name, not an error, so callers
// check the day first.
const QString& GIORNO(int day); // 1..10
// ASSOCIAZIONI
inline const QString CODASS = QStringLiteral("CODASS");
inline const QString ASSOC = QStringLiteral("ASSOC");
inline const QString INDASS = QStringLiteral("INDASS");
inline const QString LOCASS = QStringLiteral("LOCASS");
inline const QString TELASS = QStringLiteral("TELASS");
inline const QString MAILASS = QStringLiteral("MAILASS");
inline const QString NUMPART = QStringLiteral("NUMPART");
// PART
inline const QString CODPART = QStringLiteral("CODPART");
inline const QString NOMEPART = QStringLiteral("NOMEPART");
inline const QString INDPART = QStringLiteral("INDPART");
inline const QString LOCPART = QStringLiteral("LOCPART");
inline const QString TELPART = QStringLiteral("TELPART");
inline const QString MAILPART = QStringLiteral("MAILPART");
// PRESENZE
inline const QString PRESCORSO = QStringLiteral("PRESCORSO");
inline const QString PRESCODATA = QStringLiteral("PRESCODATA");
// Identifies an enrollment only together with PRESASS and PRESCORSO: findEnrollment matches all
// three.
inline const QString PRESCOD = QStringLiteral("PRESCOD");
inline const QString PRESNOME = QStringLiteral("PRESNOME");
inline const QString PRESASS = QStringLiteral("PRESASS");
// Numbered like GIORNO, with the same empty name outside the range.
const QString& PRESGG(int day); // 1..10
// Tabella1 (CORSO as in CORSI)
inline const QString DATAIN = QStringLiteral("DATAIN");
inline const QString DATAATT = QStringLiteral("DATAATT");
// LETTURE
inline const QString LETORA = QStringLiteral("LETORA");
inline const QString LETPOSTO = QStringLiteral("LETPOSTO");
inline const QString LETCOD = QStringLiteral("LETCOD");
inline const QString LETCORSO = QStringLiteral("LETCORSO");
// Matched together with LETCORSO to pick one edition of a course; LETDATA below is the day's date,
// not the start.
inline const QString LETCODATA = QStringLiteral("LETCODATA");
inline const QString LETDATA = QStringLiteral("LETDATA");
inline const QString LETNOME = QStringLiteral("LETNOME");
inline const QString LETASS = QStringLiteral("LETASS");
inline const QString LETESITO = QStringLiteral("LETESITO");
inline const QString LETTESTO = QStringLiteral("LETTESTO");
inline const QString LETID = QStringLiteral("LETID");

} // namespace quendra::fields
