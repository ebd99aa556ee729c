#pragma once
// A small world for one test of the store: a temporary working folder with real database
// files (or a database of a throwaway PostgreSQL server), the rows written and read
// straight, and the faults a test plants in the engine. No window, no session.
#include "records/fields.h"
#include "records/journal.h"
#include "records/records.h"
#include "records/schema.h"
#include "records/store.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace quendra::test {

using Row = QHash<QString, QString>;

// Where the tests' archives live: the folder's files, or (QUENDRA_TEST_BACKEND=server)
// a database of a throwaway PostgreSQL server named by the folder's quendra.ini.
bool testsOnServer();

class StoreWorld {
public:
    StoreWorld();
    StoreWorld(const StoreWorld&) = delete;
    StoreWorld& operator=(const StoreWorld&) = delete;

    QString folder() const { return dir_.path(); }
    QString path(const QString& file) const;
    // The archive's server, empty on the files.
    const QString& server() const { return server_; }
    // From now on the archive is that server's database (the folder's quendra.ini says so).
    void useServer(const QString& conninfo);
    // A store on the world's archive, opened as a desk opens it.
    std::unique_ptr<Store> openStore(int busyTimeoutMs = 5000) const;
    // The association numbering as its file holds it ("3  \r\n"); on a server, its line
    // with the line end the program writes. Empty when there is none.
    QByteArray numbering() const;
    // Sets the numbering: the file's bytes, or on a server its first line.
    bool setNumbering(const QByteArray& bytes) const;
    // From now on the engine refuses every operation (INSERT, UPDATE or DELETE) on the
    // table, as a full disk or a damaged file would.
    bool refuseWrites(TableId table, const QString& operation) const;
    // And from now on it accepts them again.
    bool acceptWrites(TableId table) const;
    // What another desk writes meanwhile: sql run on the table's file (or on the server)
    // with a connection of its own.
    bool otherDesk(const QString& file, const QString& sql) const;

    // Rows written straight to the files before (or between) sessions.
    void addCourse(const QString& name, const QStringList& dates);
    void addAssociation(const QString& code, const QString& name, const QString& numpart = QStringLiteral("0000"),
                        const QString& locality = {}, const QString& address = {});
    void addVolunteer(const QString& code, const QString& name, const QString& address = {},
                      const QString& locality = {});
    // presences: PRESGG1..10 values (missing ones empty).
    void enroll(const QString& course, const QString& startDate, const QString& code, const QString& name,
                const QString& assoc, const QStringList& presences = {});
    void setLastUsed(const QString& course, const QString& start, const QString& day);
    void addRow(TableId table, const Row& values);

    // Every row of a table as it is on disk now, read by a fresh store.
    QList<Row> rows(TableId table) const;
    // The same, as the typed rows of each table.
    QList<Course> courses() const;
    QList<Association> associations() const;
    QList<Volunteer> volunteers() const;
    QList<Enrollment> enrollments() const;
    // Tabella1's rows (the desk's last choice; one row).
    QList<LastChoice> lastChoices() const;
    // The journal's lines in the table's order (oldest first, as written).
    QList<JournalLine> journal() const;
    // A line written straight to the journal, as another desk's reading.
    void addJournalLine(const JournalLine& line);

private:
    QTemporaryDir dir_;
    QString server_;
};

// Runs sql on one database file with a connection of its own (e.g. a trigger that
// makes the store refuse a step, as a full disk or a damaged file would).
bool execOn(const QString& file, const QString& sql);

// The bytes of a file, or an empty array when it does not exist.
QByteArray fileBytes(const QString& path);

} // namespace quendra::test
