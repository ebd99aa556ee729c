#pragma once
// The label spool: one record a line, four values joined by commas, CR LF, one byte a
// character in Windows-1252. Every label window writes it; the sheet loop and the
// address labels read it.
//
// A value holding a comma or a double quote, or beginning or ending with a blank, is
// written between double quotes with its inner quotes doubled, so that it cannot shift
// the values after it nor lose its blanks; every other value is written as it is (a
// value of blanks only, as " ", reads back as empty). A line break inside a value is written as a blank: a record is
// one line.
#include <QByteArray>
#include <QList>
#include <QString>

namespace quendra {

struct LabelRecord {
    QString value1; // course (badges) or name (addresses)
    QString value2; // association or street address
    QString value3; // volunteer's name or locality
    QString value4; // participant code, or a single blank

    bool operator==(const LabelRecord&) const = default;
};

// One spool line with its CR LF.
QByteArray encodeLabelRecord(const LabelRecord& record);
// The four values of one line (without its line end). Leading blanks of a value are
// skipped, a value of blanks only reads as empty; missing values read as empty.
LabelRecord decodeLabelRecord(const QByteArray& line);
// Empties the spool (creates it when missing). False when it cannot be written.
bool emptySpool(const QString& path);
// Replaces the whole spool with one record.
bool rewriteSpool(const QString& path, const LabelRecord& record);
// Appends one record, creating the spool when missing.
bool appendToSpool(const QString& path, const LabelRecord& record);
// Every record in file order; a missing spool reads as empty. Empty lines are no records.
QList<LabelRecord> readSpool(const QString& path);

// Shown when the spool cannot be written.
QString spoolNotWritableText();

} // namespace quendra
