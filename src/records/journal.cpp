#include "records/journal.h"

#include "records/cursor.h"

#include <algorithm>

namespace quendra {

namespace {

struct Column {
    const char* field;
    QString JournalLine::*member;
};

constexpr Column kColumns[] = {
    {"LETORA", &JournalLine::time},     {"LETPOSTO", &JournalLine::host},   {"LETCOD", &JournalLine::code},
    {"LETCORSO", &JournalLine::course}, {"LETCODATA", &JournalLine::start}, {"LETDATA", &JournalLine::day},
    {"LETNOME", &JournalLine::name},    {"LETASS", &JournalLine::assoc},    {"LETESITO", &JournalLine::outcome},
    {"LETTESTO", &JournalLine::text},   {"LETID", &JournalLine::id},
};

} // namespace

QString JournalLine::timeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

StoreStatus appendJournalLine(Cursor& letture, const JournalLine& line)
{
    letture.addNew();
    for (const Column& c : kColumns)
        letture.setField(QString::fromLatin1(c.field), line.*c.member);
    return letture.update();
}

QList<JournalLine> journalLines(Cursor& letture, const QString& course, const QString& start)
{
    QList<JournalLine> out;
    letture.refresh();
    // One query for the lines wanted: a walk would ask the engine for each line after the last.
    FieldMatch match;
    if (!course.isEmpty())
        match = {{QStringLiteral("LETCORSO"), course}, {QStringLiteral("LETCODATA"), start}};
    letture.walkMatching(match, [&](Cursor& c) {
        JournalLine line;
        for (const Column& col : kColumns)
            line.*col.member = c.field(QString::fromLatin1(col.field));
        out.prepend(line);
    });
    // Lines of several desks may come in any order: the time decides, newest first.
    std::stable_sort(out.begin(), out.end(),
                     [](const JournalLine& a, const JournalLine& b) { return a.time > b.time; });
    return out;
}

} // namespace quendra
