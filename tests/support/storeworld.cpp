/*
 * Builds a small archive for a test and reads back what ended up in it, on SQLite files in a
 * temporary folder or in a PostgreSQL database. The constructor picks the backend, and from then
 * on an empty or filled server_ decides which way the numbering, the refusing triggers and the raw
 * SQL go. Typed and untyped rows take another path: each call opens a store of its own, works
 * through a cursor and drops the store on return, so nothing is kept in memory between a write and
 * the next read.
 */
#include "support/storeworld.h"

#include "records/archivelocation.h"
#include "records/pgconnection.h"
#include "records/serverschema.h"
#include "records/sidefiles.h"
#include "throwawayserver.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace quendra::test {

bool testsOnServer()
{
    // The match is exact: an unset variable or any other value means the folder's files.
    return qgetenv("QUENDRA_TEST_BACKEND") == "server";
}

StoreWorld::StoreWorld()
{
    Q_ASSERT(dir_.isValid());
    if (!testsOnServer())
        return;
    if (!sharedServer().ok())
        qFatal("no throwaway PostgreSQL server: %s", qPrintable(sharedServer().error()));
    useServer(sharedServer().createDatabase());
}

void StoreWorld::useServer(const QString& conninfo)
{
    server_ = conninfo;
    QFile ini(path(QString::fromLatin1(kArchiveIni)));
    // Opening for writing empties the ini first, so a second call replaces the earlier server line
    // instead of adding another.
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[archivio]\nserver=" + server_.toUtf8() + '\n') <= 0)
        qFatal("cannot write quendra.ini");
}

std::unique_ptr<Store> StoreWorld::openStore(int busyTimeoutMs) const
{
    // The location is worked out at each call, so a store opened after useServer() follows the new
    // ini.
    return openArchive(archiveLocation(dir_.path()), busyTimeoutMs);
}

QByteArray StoreWorld::numbering() const
{
    if (server_.isEmpty())
        return fileBytes(path(QStringLiteral("numass.txt")));
    PgConnection c(server_);
    const PgResult r = c.run(QStringLiteral("SELECT numass FROM numerazione"));
    if (r.rows() == 0 || r.text(0, 0).isEmpty())
        return {};
    // The row holds the line without its end: a stored "3  " comes back as "3  \r\n", the form the
    // file has.
    return toWindows1252(r.text(0, 0)) + "\r\n";
}

bool StoreWorld::setNumbering(const QByteArray& bytes) const
{
    if (server_.isEmpty()) {
        QFile f(path(QStringLiteral("numass.txt")));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // Keeps what precedes the first line feed, or everything when there is none: "3  \r\n" becomes
    // "3  \r" here, then "3  " once the carriage return is chopped.
    QByteArray line = bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    PgConnection c(server_);
    prepareServerArchive(c); // before the first desk makes it
    // The old row goes first because numbering() reads row 0 alone; if the delete fails, nothing
    // is inserted.
    return c.run(QStringLiteral("DELETE FROM numerazione")).ok()
           && c.exec(QStringLiteral("INSERT INTO numerazione (numass) VALUES ($1)"), {fromWindows1252(line)}).ok();
}

// Plants a trigger named refuse that raises an error before each affected row, so a statement that
// touches no row still succeeds. SQLite keeps trigger names per database file, so planting a
// second one in the same file fails until acceptWrites() drops the first. PostgreSQL keeps them
// per table, and the tables share one function, hence OR REPLACE.
bool StoreWorld::refuseWrites(TableId table, const QString& operation) const
{
    const TableDef& def = tableDef(table);
    if (server_.isEmpty())
        return execOn(path(def.file), QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                                     "'no'); END")
                                          .arg(operation, def.table));
    return otherDesk(def.file,
                     QStringLiteral("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                    "$$ BEGIN RAISE EXCEPTION 'no'; END $$; "
                                    "CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION refuse()")
                         .arg(operation, def.table));
}

bool StoreWorld::acceptWrites(TableId table) const
{
    const TableDef& def = tableDef(table);
    if (server_.isEmpty())
        return execOn(path(def.file), QStringLiteral("DROP TRIGGER refuse"));
    // PostgreSQL needs the table's name to find the trigger. The function stays behind, and the
    // next refuseWrites() replaces it. With no trigger planted the drop fails and the result is
    // false.
    return otherDesk(def.file, QStringLiteral("DROP TRIGGER refuse ON %1").arg(def.table));
}

// On a server the file name plays no part, since all tables are in the one database.
bool StoreWorld::otherDesk(const QString& file, const QString& sql) const
{
    if (server_.isEmpty())
        return execOn(path(file), sql);
    QString why;
    const bool done = sharedServer().exec(server_, sql, &why);
    if (!done)
        qWarning("%s: %s", qPrintable(sql), qPrintable(why));
    return done;
}

bool execOn(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    // No busy timeout is set, so a lock held by another connection makes this return false at once
    // instead of waiting. Opening creates a file that does not exist, so a mistyped name shows up
    // only when the SQL fails on the empty database.
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // SQLite usually hands out a handle even when opening fails, so it is closed in both cases;
    // closing a null one does nothing.
    sqlite3_close(db);
    return ok;
}

QString StoreWorld::path(const QString& file) const
{
    return QDir(dir_.path()).filePath(file);
}

void StoreWorld::addRow(TableId table, const Row& values)
{
    const auto store = openStore();
    Cursor& c = store->cursor(table);
    c.addNew();
    // Fields are set by name; those absent from values stay as addNew() left them.
    for (auto it = values.begin(); it != values.end(); ++it)
        c.setField(it.key(), it.value());
    if (c.update() != StoreStatus::Ok)
        qFatal("fixture row refused: %s", qPrintable(c.lastError()));
    // A session already open sees the row at its next refresh.
}

namespace {

// A new row of the table, written whole from its typed value.
template <typename Value>
void addTyped(const StoreWorld& w, TableId table, const Value& value, void (*write)(Cursor&, const Value&))
{
    const auto store = w.openStore();
    Cursor& c = store->cursor(table);
    c.addNew();
    write(c, value);
    // A refused fixture row ends the whole test program, so no test goes on with a world that
    // lacks it.
    if (c.update() != StoreStatus::Ok)
        qFatal("fixture row refused: %s", qPrintable(c.lastError()));
}

// Lays a list out over the fixed days. value() gives an empty string past the end, so three dates
// fill days 0 to 2 and leave the rest empty; entries beyond kCourseDays are dropped.
CourseDays tenDays(const QStringList& dates)
{
    CourseDays days;
    for (int k = 0; k < kCourseDays; ++k)
        days[k] = dates.value(k);
    return days;
}

template <typename Value>
QList<Value> readAll(const StoreWorld& w, TableId table, Value (*read)(const Cursor&))
{
    const auto store = w.openStore();
    Cursor& c = store->cursor(table);
    c.refresh();
    QList<Value> out;
    // An empty table leaves the cursor at its beginning after the refresh, so there is no first
    // row to move to.
    if (c.bof())
        return out;
    for (c.moveFirst(); !c.eof(); c.moveNext())
        out << read(c);
    return out;
}

} // namespace

void StoreWorld::addCourse(const QString& name, const QStringList& dates)
{
    // The first date is written twice, as the course's start and as its first day; an empty list
    // leaves both empty.
    addTyped(*this, TableId::Corsi, Course{name, dates.value(0), tenDays(dates)}, writeCourse);
}

void StoreWorld::addAssociation(const QString& code, const QString& name, const QString& numpart,
                                const QString& locality, const QString& address)
{
    // The record takes address before locality, the reverse of this method's parameters; swapping
    // them would still compile, as both are strings.
    addTyped(*this, TableId::Associazioni, Association{code, name, address, locality, {}, {}, numpart},
             writeAssociation);
}

void StoreWorld::addVolunteer(const QString& code, const QString& name, const QString& address, const QString& locality)
{
    addTyped(*this, TableId::Part, Volunteer{code, name, address, locality, {}, {}}, writeVolunteer);
}

// Writes the enrollment row alone: the course, volunteer and association it names are not added
// here.
void StoreWorld::enroll(const QString& course, const QString& startDate, const QString& code, const QString& name,
                        const QString& assoc, const QStringList& presences)
{
    addTyped(*this, TableId::Presenze, Enrollment{course, startDate, code, name, assoc, tenDays(presences)},
             writeEnrollment);
}

void StoreWorld::setLastUsed(const QString& course, const QString& start, const QString& day)
{
    const auto store = openStore();
    Cursor& c = store->Data5;
    c.refresh();
    c.moveFirst();
    // Changes the first row in place instead of adding one, so the table must already have its
    // row.
    c.edit();
    writeLastChoice(c, {course, start, day});
    c.update();
}

QList<Course> StoreWorld::courses() const
{
    return readAll(*this, TableId::Corsi, readCourse);
}

QList<LastChoice> StoreWorld::lastChoices() const
{
    return readAll(*this, TableId::Tabella1, readLastChoice);
}

QList<JournalLine> StoreWorld::journal() const
{
    return readAll(*this, TableId::Letture, readJournalLine);
}

void StoreWorld::addJournalLine(const JournalLine& line)
{
    addTyped(*this, TableId::Letture, line, writeJournalLine);
}

QList<Association> StoreWorld::associations() const
{
    return readAll(*this, TableId::Associazioni, readAssociation);
}

QList<Volunteer> StoreWorld::volunteers() const
{
    return readAll(*this, TableId::Part, readVolunteer);
}

QList<Enrollment> StoreWorld::enrollments() const
{
    return readAll(*this, TableId::Presenze, readEnrollment);
}

QList<Row> StoreWorld::rows(TableId table) const
{
    const auto store = openStore();
    Cursor& c = store->cursor(table);
    c.refresh();
    QList<Row> out;
    if (c.bof())
        return out;
    for (c.moveFirst(); !c.eof(); c.moveNext()) {
        Row r;
        // The field names come from the table's definition, so each Row has a key for every
        // defined field, even an empty one.
        for (const QString& f : c.def().fields)
            r[f] = c.field(f);
        out << r;
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A missing file and an empty one both give an empty array, so callers cannot tell them apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace quendra::test
