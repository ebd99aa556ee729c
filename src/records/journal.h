#pragma once
// The journal of the desk's readings (table LETTURE): one line per reading, with its time
// to the millisecond, the desk, the code read, the desk's choice and the outcome.
#include "records/storestatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quendra {

class Cursor;
class Transaction;

struct JournalLine {
    QString time; // AAAA-MM-GG HH:MM:SS.mmm, local time
    QString host; // the desk's host name
    QString code;
    QString course;
    QString start; // the course's start date
    QString day;   // the day's date
    QString name;
    QString assoc;
    QString outcome; // "Presenza registrata", "Messaggio", ...
    QString text;    // what the banner said
    // The reading's identity (desk, time, sequence) for a reading that went through the
    // desk's queue: a reading whose identity is in the journal is never applied again.
    QString id;

    static QString timeText(const QDateTime& t);
};

// The line the journal's cursor stands on (empty values on no row).
JournalLine readJournalLine(const Cursor& letture);
// Sets every field of the new or edited line (update() stores it).
void writeJournalLine(Cursor& letture, const JournalLine& line);

// Appends a line through the journal's cursor; inside the caller's transaction, if any.
StoreStatus appendJournalLine(Cursor& letture, const JournalLine& line);
// The same as the last write of t, committed with it (one round trip on a server): the
// line's refusal (t then rolls back), or the commit's outcome.
StoreStatus appendJournalLine(Cursor& letture, const JournalLine& line, Transaction& t);

// Every line, newest first; only those of one course edition when course is given.
QList<JournalLine> journalLines(Cursor& letture, const QString& course = {}, const QString& start = {});

} // namespace quendra
