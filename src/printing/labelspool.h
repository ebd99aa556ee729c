#pragma once
// The label spool: one record a line, four values joined by commas, CR LF, one byte a
// character in Windows-1252. Every label window writes it; the sheet loop and the
// address labels read it.
#include <QList>
#include <QString>

namespace quendra {

struct LabelRecord {
    QString value1; // course (badges) or name (addresses)
    QString value2; // association or street address
    QString value3; // volunteer's name or locality
    QString value4; // participant code, or a single blank
};

// One spool line with its CR LF.
QByteArray encodeLabelRecord(const LabelRecord& record);
// Empties the spool (creates it when missing). False when it cannot be written.
bool emptySpool(const QString& path);
// Replaces the whole spool with one record.
bool rewriteSpool(const QString& path, const LabelRecord& record);
// Appends one record, creating the spool when missing.
bool appendToSpool(const QString& path, const LabelRecord& record);
// Every record in file order; a missing spool reads as empty.
QList<LabelRecord> readSpool(const QString& path);

} // namespace quendra
