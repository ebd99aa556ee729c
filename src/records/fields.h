#pragma once
// The field names of the five tables, for the cursors' field reads and writes.
#include <QString>

namespace quendra::fields {

// CORSI
inline const QString CORSO = QStringLiteral("CORSO");
inline const QString DATACORSO = QStringLiteral("DATACORSO");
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
inline const QString PRESCOD = QStringLiteral("PRESCOD");
inline const QString PRESNOME = QStringLiteral("PRESNOME");
inline const QString PRESASS = QStringLiteral("PRESASS");
const QString& PRESGG(int day); // 1..10
// Tabella1 (CORSO as in CORSI)
inline const QString DATAIN = QStringLiteral("DATAIN");
inline const QString DATAATT = QStringLiteral("DATAATT");

} // namespace quendra::fields
