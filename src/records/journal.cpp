/*
 * Moves journal lines to and from cursor rows through one list of field and member pairs, so
 * reading and writing cover the same fields. Appending opens a new row, fills it and stores it,
 * either alone or as the write that also commits a transaction. Listing reads the rows again,
 * narrows them to a course edition if asked, and orders them by time.
 */
#include "records/journal.h"

#include "records/cursor.h"
#include "records/fields.h"

#include <algorithm>

namespace quendra {

namespace {

struct Column {
    // Refers to the shared name constant, so an entry copies no string; member says which
    // JournalLine text goes with it.
    const QString& field;
    QString JournalLine::*member;
};

const Column kColumns[] = {
    {fields::LETORA, &JournalLine::time},      {fields::LETPOSTO, &JournalLine::host},
    {fields::LETCOD, &JournalLine::code},      {fields::LETCORSO, &JournalLine::course},
    {fields::LETCODATA, &JournalLine::start},  {fields::LETDATA, &JournalLine::day},
    {fields::LETNOME, &JournalLine::name},     {fields::LETASS, &JournalLine::assoc},
    {fields::LETESITO, &JournalLine::outcome}, {fields::LETTESTO, &JournalLine::text},
    {fields::LETID, &JournalLine::id},
};

} // namespace

QString JournalLine::timeText(const QDateTime& t)
{
    // Largest unit first and fixed width, so comparing texts compares times, as journalLines does:
    // "09:59:59.999" sorts before "10:00:00.000".
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

JournalLine readJournalLine(const Cursor& letture)
{
    JournalLine line;
    for (const Column& col : kColumns)
        line.*col.member = letture.field(col.field);
    return line;
}

void writeJournalLine(Cursor& letture, const JournalLine& line)
{
    for (const Column& c : kColumns)
        letture.setField(c.field, line.*c.member);
}

StoreStatus appendJournalLine(Cursor& letture, const JournalLine& line)
{
    letture.addNew();
    writeJournalLine(letture, line);
    return letture.update();
}

StoreStatus appendJournalLine(Cursor& letture, const JournalLine& line, Transaction& t)
{
    letture.addNew();
    writeJournalLine(letture, line);
    return letture.updateAndCommit(t);
}

QList<JournalLine> journalLines(Cursor& letture, const QString& course, const QString& start)
{
    QList<JournalLine> out;
    letture.refresh();
    // One query for the lines wanted: a walk would ask the engine for each line after the last.
    FieldMatch match;
    // Without a course the match stays empty, which takes every row, and start is ignored.
    if (!course.isEmpty())
        match = {{fields::LETCORSO, course}, {fields::LETCODATA, start}};
    // Prepending reverses the cursor's order; the stable sort then leaves lines of equal time with
    // the last one read first.
    letture.walkMatching(match, [&](Cursor& c) { out.prepend(readJournalLine(c)); });
    // Lines of several desks may come in any order: the time decides, newest first.
    std::stable_sort(out.begin(), out.end(),
                     [](const JournalLine& a, const JournalLine& b) { return a.time > b.time; });
    return out;
}

} // namespace quendra
