// Opening the five files: created when missing, never touched when not ours; two desks
// on one folder; a database locked by another program.
#include "records/numbering.h"
#include "records/records.h"
#include "records/sqlitecreation.h"
#include "records/store.h"
#include "support/fulldisk.h"
#include "support/storeworld.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

using namespace quendra;
using namespace quendra::test;

namespace {

// Opens with plain WriteOnly, so an existing file is cut to zero first and the bytes land without
// line-ending translation. The QVERIFY returns from this helper only; the calling test carries on
// after a failed open.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Qt Test runs the private slots one by one and feeds a slot from its twin ending in _data, one
// run per row. Tests build their own StoreWorld, so no files pass from one to the next. Checks on
// files come after the Store or the raw SQLite connection has been closed, unless the open state
// is itself what is tested.
class StoreTest : public QObject {
    Q_OBJECT

private slots:
    // On the files the numbering is a file beside the tables: a transaction that does not
    // commit puts it back as it was, or removes it when there was none.
    void theNumberingFileGoesBackWithARollback()
    {
        StoreWorld w;
        const QString path = w.path(QStringLiteral("numass.txt"));
        std::unique_ptr<Store> store = w.openStore();
        {
            // The blocks in this test matter: a Transaction that reaches its closing brace without
            // commit() rolls back there, so the file has to be checked after the brace.
            Transaction t(*store);
            QVERIFY(t.ok());
            QVERIFY(writeNumbering(t, *store, path, QStringLiteral("  1")));
            // The new text is on disk before any commit, which is why a rollback has to undo it.
            // The three characters given become five bytes, as writeNumbering adds CR LF.
            QCOMPARE(fileBytes(path), QByteArray("  1\r\n"));
        }
        QVERIFY(!QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("  7\r\n");
        file.close();
        {
            // Now there is a previous file to put back: "  8" replaces "  7" inside the block, and
            // leaving without commit() must return the old bytes, not just delete the new ones.
            Transaction t(*store);
            QVERIFY(writeNumbering(t, *store, path, QStringLiteral("  8")));
        }
        QCOMPARE(fileBytes(path), QByteArray("  7\r\n"));
        {
            // The same write with commit(): the destructor that follows must leave the committed "
            // 8" alone.
            Transaction t(*store);
            QVERIFY(writeNumbering(t, *store, path, QStringLiteral("  8")));
            QCOMPARE(t.commit(), StoreStatus::Ok);
        }
        QCOMPARE(fileBytes(path), QByteArray("  8\r\n"));
    }

    void missingFilesAreCreatedWithTheirTables()
    {
        StoreWorld w;
        {
            // The store lives only for this block, so the checks below see what stays on disk
            // after closing.
            Store store(w.folder());
        }
        for (const char* f : {"corsi.mdb", "ASSOCIAZIONI.mdb", "part.mdb", "PRESENZE.mdb", "last.mdb", "letture.mdb"})
            QVERIFY2(QFile::exists(w.path(QString::fromLatin1(f))), f);
        // A new archive already holds one row of last choices, with an empty course. QString()
        // compares equal to any empty string, so null and empty both pass here.
        const QList<LastChoice> last = w.lastChoices();
        QCOMPARE(last.size(), 1);
        QCOMPARE(last.at(0).course, QString());
        // A second opening adds no second row.
        Store again(w.folder());
        QCOMPARE(w.rows(TableId::Tabella1).size(), 1);
    }

    void aFileThatIsNotOursIsLeftUntouched_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        // The reason is kept as an int, a type the data table already knows; the catch block casts
        // e.reason() the same way before comparing.
        QTest::addColumn<int>("reason");
        QByteArray jet(2048, '\0');
        // Fifteen bytes are replaced by fifteen, so the file keeps its 2048 bytes and the
        // signature sits at offset 4, behind four zero bytes.
        jet.replace(4, 15, "Standard Jet DB");
        QTest::newRow("access database") << QStringLiteral("corsi.mdb") << jet
                                         << int(StoreOpenError::Reason::NotDatabase);
        QTest::newRow("text file") << QStringLiteral("PRESENZE.mdb") << QByteArray("PRESCORSO;PRESCOD\r\n")
                                   << int(StoreOpenError::Reason::NotDatabase);
        QByteArray damaged("SQLite format 3");
        // The SQLite signature is 16 bytes, the 15 letters and a closing zero. A QByteArray built
        // from a literal stops before that zero, so it is appended by hand; with the 4080 bytes of
        // filler the file is 4096 bytes long. The signature is right and the rest is not, which is
        // why the expected reason is Damaged and not NotDatabase.
        damaged.append('\0');
        damaged.append(QByteArray(4080, '\x5a'));
        QTest::newRow("damaged database")
            << QStringLiteral("last.mdb") << damaged << int(StoreOpenError::Reason::Damaged);
        QTest::newRow("journal of readings") << QStringLiteral("letture.mdb") << QByteArray("ORA;CODICE\r\n")
                                             << int(StoreOpenError::Reason::NotDatabase);
    }
    void aFileThatIsNotOursIsLeftUntouched()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(int, reason);
        StoreWorld w;
        writeFile(w.path(file), bytes);
        try {
            // The constructor reports a failed opening by throwing. Reaching the next line means
            // that the file was accepted, so the test fails there.
            Store store(w.folder());
            QFAIL("the store opened a file that is not ours");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.file(), file);
            QCOMPARE(int(e.reason()), reason);
            QVERIFY(e.message().contains(file));
            QVERIFY(e.message().startsWith(QStringLiteral("Impossibile aprire l'archivio")));
        }
        QCOMPARE(fileBytes(w.path(file)), bytes);
        // The refused file must be alone in the folder, wherever it comes in the order of opening:
        // with a bad letture.mdb, corsi.mdb must not be left behind either.
        QCOMPARE(QDir(w.folder()).entryList(QDir::Files), QStringList{file}); // no journal, nothing created
    }

    void aFileThatHoldsNothingIsMadeAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("0 bytes") << QStringLiteral("empty");
        QTest::newRow("an SQLite file without tables") << QStringLiteral("tableless");
        QTest::newRow("one of each, and pieces of a creation cut short") << QStringLiteral("mixed");
    }
    void aFileThatHoldsNothingIsMadeAgain()
    {
        // What a first start killed or stopped by a full disk left under our names: each
        // later start refused it, even as a file the program had made itself.
        QFETCH(QString, kind);
        StoreWorld w;
        int i = 0;
        for (const TableDef& def : tableDefs()) {
            // In the mixed case the files alternate: i = 0 gives a 0-byte file, i = 1 one without
            // tables, i = 2 a 0-byte file again. The short circuit moves i on only in that case.
            const bool tableless = kind == QLatin1String("tableless") || (kind == QLatin1String("mixed") && i++ % 2);
            if (!tableless) {
                writeFile(w.path(def.file), QByteArray());
                continue;
            }
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(w.path(def.file)).constData(), &db);
            // Opening alone would leave the file at 0 bytes, as SQLite writes nothing until the
            // first change. Creating and dropping a table forces the header onto the disk and
            // leaves no table, and the size check below proves that the case differs from the
            // empty one.
            sqlite3_exec(db, "CREATE TABLE x (a); DROP TABLE x;", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            QVERIFY(QFileInfo(w.path(def.file)).size() > 0);
        }
        // The name is that of a table file with ".nuovo-" and a suffix, the form of an unfinished
        // piece. The start has to remove it, since the final list allows only the names in
        // tableDefs().
        if (kind == QLatin1String("mixed"))
            writeFile(w.path(QStringLiteral("corsi.mdb.nuovo-1a2b")), QByteArray("SQLite format 3"));
        {
            Store store(w.folder());
            QCOMPARE(store.Data1.rowCount(), 0);
        }
        QCOMPARE(w.rows(TableId::Tabella1).size(), 1);
        QStringList expected;
        for (const TableDef& def : tableDefs()) {
            expected << def.file;
            // A file that merely exists is not enough: holdsNothing() must now be false for files
            // that were all empty or without tables before the start.
            QVERIFY2(!holdsNothing(w.path(def.file)), qPrintable(def.file));
        }
        expected.sort();
        // Hidden is needed to see a lock file whose name starts with a dot. Both lists go through
        // the same case-sensitive sort, because entryList() has an order of its own: here
        // "PRESENZE.mdb" comes before "corsi.mdb".
        QStringList files = QDir(w.folder()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files, expected); // no temporary file, no lock, no journal left
    }

    void theLeftoversOfAFirstStartKilledAfterItsFilesAreCleared()
    {
        // Killed between the link into place and the removal of the temporary name: the
        // files are whole, a second name of the live archive and the lock stay behind.
        StoreWorld w;
        {
            Store store(w.folder());
            QCOMPARE(store.Data5.rowCount(), 1);
        }
        const QString piece = w.path(QStringLiteral("PRESENZE.mdb.nuovo-1a2b3c"));
        // A hard link gives the same file a second name, so the piece and the live archive share
        // their content. Clearing the leftover must remove the name only; writing to it or
        // emptying it would damage PRESENZE.mdb.
        QCOMPARE(::link(QFile::encodeName(w.path(QStringLiteral("PRESENZE.mdb"))).constData(),
                        QFile::encodeName(piece).constData()),
                 0);
        // A piece can have a journal of its own, so the clearing must also catch names with
        // something after the suffix.
        writeFile(w.path(QStringLiteral("corsi.mdb.nuovo-77-journal")), QByteArray("x"));
        // The lock of a program long gone.
        const QString lock = w.path(QStringLiteral(".quendra-creazione.lock"));
        writeFile(lock, QByteArray("999999999\nquendra\naltrapostazione\n"));
        {
            QFile f(lock);
            // ReadWrite keeps the three lines just written, where WriteOnly would empty the file.
            // It has to be open for setFileTime() to work.
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The lock is dated back by 3600 seconds, so it looks an hour old and not like that of
            // a start in progress.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        // A real row goes in before the restart, so that the checks can tell an archive that was
        // kept from one made again: a new one would have no course.
        w.addCourse(fields::CORSO, {QStringLiteral("05/03/2020")});
        {
            Store store(w.folder());
            QCOMPARE(store.Data1.rowCount(), 1);
        }
        QStringList expected;
        for (const TableDef& def : tableDefs())
            expected << def.file;
        expected.sort();
        QStringList files = QDir(w.folder()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files, expected);
        // The archive itself lost nothing with its second name.
        QCOMPARE(w.rows(TableId::Tabella1).size(), 1);
        QCOMPARE(w.rows(TableId::Corsi).size(), 1);
    }

    void aFirstStartOnAFullDiskLeavesNothingHalfMade()
    {
        StoreWorld w;
        {
            // The inner block ends the FullDisk object before the second start below, which needs
            // to write. The flag is a static member, so it acts on the store without being passed
            // to it.
            FullDisk disk;
            FullDisk::full = true;
            try {
                Store store(w.folder());
                QFAIL("an archive was made on a full disk");
            } catch (const StoreOpenError& e) {
                QCOMPARE(e.reason(), StoreOpenError::Reason::CannotCreate);
                // The whole text is compared, since it makes a promise to the user: no file was
                // left half made. The check of the folder that follows holds the program to it.
                QCOMPARE(e.message(),
                         QStringLiteral("Impossibile creare l'archivio \"corsi.mdb\" (disco pieno). Nessun file "
                                        "è stato lasciato a metà: il programma non può partire."));
            }
            // Hidden files count too, so neither a temporary piece nor a lock may survive the
            // failure. Otherwise the next start would find remains of this one.
            QCOMPARE(QDir(w.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        Store store(w.folder()); // with room again
        QCOMPARE(store.Data5.rowCount(), 1);
    }

    void aDatabaseOfAnotherProgramIsLeftUntouched()
    {
        StoreWorld w;
        const QString path = w.path(QStringLiteral("ASSOCIAZIONI.mdb"));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // This is a valid SQLite file with a table and a row that are not ours. It must be refused
        // as WrongContent, while a file without any table is made again: the content decides, not
        // the format.
        sqlite3_exec(db, "CREATE TABLE clienti (nome TEXT); INSERT INTO clienti VALUES ('x');", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
        // The bytes are taken after sqlite3_close(), when the other program's change is complete
        // on disk, so a later difference can come only from the store.
        const QByteArray before = fileBytes(path);
        try {
            Store store(w.folder());
            QFAIL("the store opened another program's database");
        } catch (const StoreOpenError& e) {
            QCOMPARE(int(e.reason()), int(StoreOpenError::Reason::WrongContent));
            QVERIFY(e.message().contains(QStringLiteral("ASSOCIAZIONI.mdb")));
        }
        QCOMPARE(fileBytes(path), before);
    }

    // The typed rows name every field once: what is written is the row on disk, field by
    // field, and reads back the same.
    void typedRowsGoThroughTheCursors()
    {
        StoreWorld w;
        {
            Store store(w.folder());
            Course course{QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("01/03/2020"), {}};
            // The day array counts from 0 and the field names from 1: day[0] is GIORNO(1) and
            // day[9] is GIORNO(10). Filling both ends shows a shift by one at either of them.
            course.day[0] = QStringLiteral("01/03/2020");
            course.day[9] = QStringLiteral("10/03/2020");
            // The order is addNew(), then the typed write, then update(). The write fills only the
            // new row of the cursor; update() stores it and gives the status.
            store.Data1.addNew();
            writeCourse(store.Data1, course);
            QCOMPARE(store.Data1.update(), StoreStatus::Ok);
            Enrollment e{QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("01/03/2020"),  QStringLiteral("0010001"),
                         QStringLiteral("ROSSI MARIO"),    QStringLiteral("CROCE VERDE"), {}};
            e.day[9] = QStringLiteral("10/03/2020");
            store.Data4.addNew();
            writeEnrollment(store.Data4, e);
            QCOMPARE(store.Data4.update(), StoreStatus::Ok);
            // The values are given by position, so their order must follow the members of
            // Association. Distinct values make two swapped fields show up in the comparisons.
            const Association a{QStringLiteral("001"),        QStringLiteral("CROCE VERDE"),
                                QStringLiteral("VIA ROMA 1"), QStringLiteral("SONDRIO"),
                                QStringLiteral("0342"),       QStringLiteral("cv@example.org"),
                                QStringLiteral("0001")};
            store.Data2.addNew();
            writeAssociation(store.Data2, a);
            QCOMPARE(store.Data2.update(), StoreStatus::Ok);
            const Volunteer v{QStringLiteral("0010001"),  QStringLiteral("ROSSI MARIO"),
                              QStringLiteral("VIA PO 2"), QStringLiteral("TIRANO"),
                              QStringLiteral("0343"),     QStringLiteral("mr@example.org")};
            store.Data3.addNew();
            writeVolunteer(store.Data3, v);
            QCOMPARE(store.Data3.update(), StoreStatus::Ok);
        }
        // The rows are read outside the cursors, so an error made alike in writing and reading
        // cannot hide. value(0) returns an empty row when the table has none, which fails the
        // comparison instead of stopping the program.
        const Row course = w.rows(TableId::Corsi).value(0);
        QCOMPARE(course[fields::CORSO], QStringLiteral("PRIMO SOCCORSO"));
        QCOMPARE(course[fields::GIORNO(1)], QStringLiteral("01/03/2020"));
        // A day that was never set reads back as empty and does not take a neighbour's date.
        QCOMPARE(course[fields::GIORNO(2)], QString());
        QCOMPARE(course[fields::GIORNO(10)], QStringLiteral("10/03/2020"));
        const Row enrollment = w.rows(TableId::Presenze).value(0);
        QCOMPARE(enrollment[fields::PRESCOD], QStringLiteral("0010001"));
        QCOMPARE(enrollment[fields::PRESASS], QStringLiteral("CROCE VERDE"));
        QCOMPARE(enrollment[fields::PRESGG(1)], QString());
        QCOMPARE(enrollment[fields::PRESGG(10)], QStringLiteral("10/03/2020"));
        QCOMPARE(w.rows(TableId::Associazioni).value(0)[fields::MAILASS], QStringLiteral("cv@example.org"));
        QCOMPARE(w.rows(TableId::Part).value(0)[fields::LOCPART], QStringLiteral("TIRANO"));

        Store again(w.folder());
        again.Data1.refresh();
        const Course read = readCourse(again.Data1);
        QCOMPARE(read.name, QStringLiteral("PRIMO SOCCORSO"));
        QCOMPARE(read.day[9], QStringLiteral("10/03/2020"));
        again.Data4.refresh();
        const Enrollment e = readEnrollment(again.Data4);
        QCOMPARE(e.name, QStringLiteral("ROSSI MARIO"));
        // enrollmentDays() reads the days alone and readEnrollment() the whole row; both must give
        // the same list from the same current row.
        QCOMPARE(e.day, enrollmentDays(again.Data4));
        QCOMPARE(e.day[9], QStringLiteral("10/03/2020"));
        again.Data2.refresh();
        QCOMPARE(readAssociation(again.Data2).volunteers, QStringLiteral("0001"));
        again.Data3.refresh();
        QCOMPARE(readVolunteer(again.Data3).phone, QStringLiteral("0343"));
    }

    void twoDesksSeeEachOthersCommitsAtRefresh()
    {
        StoreWorld w;
        // Both stores are opened while the table is empty, so what the second one knows of the row
        // can come only from its own refresh().
        Store first(w.folder());
        Store second(w.folder());
        first.Data3.addNew();
        first.Data3.setField(fields::CODPART, QStringLiteral("0010001"));
        QCOMPARE(first.Data3.update(), StoreStatus::Ok);
        // The first desk has committed, but the second cursor still stands on its old, empty view:
        // commits of others do not move it until refresh().
        QVERIFY(second.Data3.bof());
        second.Data3.refresh();
        QCOMPARE(second.Data3.field(fields::CODPART), QStringLiteral("0010001"));
        // The second desk deletes the row; the first one's stale edit fails instead of
        // writing a row that no longer exists.
        second.Data3.edit();
        QCOMPARE(second.Data3.deleteRow(), StoreStatus::Ok);
        QList<StoreFailure> failures;
        first.onFailure = [&](const StoreFailure& f) { failures << f; };
        first.Data3.refresh();
        QVERIFY(first.Data3.bof());
    }

    void aLockHeldTooLongIsReportedAndLosesNothing()
    {
        StoreWorld w;
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI"));
        Store store(w.folder(), 200);
        QList<StoreFailure> failures;
        store.onFailure = [&](const StoreFailure& f) { failures << f; };
        // The row has to be loaded before the lock is taken, because an exclusive lock in SQLite's
        // rollback-journal mode stops readers as well as writers.
        store.Data3.refresh();

        sqlite3* other = nullptr;
        sqlite3_open(QFile::encodeName(w.path(QStringLiteral("part.mdb"))).constData(), &other);
        // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first
        // statement and leave the file free for the store.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

        store.Data3.edit();
        store.Data3.setField(fields::NOMEPART, QStringLiteral("VERDI"));
        QCOMPARE(store.Data3.update(), StoreStatus::Locked);
        // One failed update() gives exactly one report, besides the status it returns.
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.at(0).file, QStringLiteral("part.mdb"));
        QVERIFY(failures.at(0).description.contains(QStringLiteral("bloccato")));

        // A change over several files cannot start either, and says so.
        {
            // The locked part.mdb alone is enough to refuse the whole transaction. Callers must
            // ask ok() before writing; after the refusal the store must not count itself as inside
            // a transaction.
            Transaction t(store);
            QVERIFY(!t.ok());
        }
        QCOMPARE(failures.size(), 2);
        QVERIFY(failures.at(1).description.startsWith(QStringLiteral("Gli archivi sono bloccati")));
        QVERIFY(!store.inTransaction());

        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // This reads part.mdb, so it has to wait until the other connection has let go. The old
        // name shows that the refused update wrote nothing.
        QCOMPARE(w.rows(TableId::Part).at(0).value(fields::NOMEPART), QStringLiteral("ROSSI"));
        // Once the other program lets go, the same change goes through.
        store.Data3.refresh();
        store.Data3.edit();
        store.Data3.setField(fields::NOMEPART, QStringLiteral("VERDI"));
        QCOMPARE(store.Data3.update(), StoreStatus::Ok);
        QCOMPARE(w.rows(TableId::Part).at(0).value(fields::NOMEPART), QStringLiteral("VERDI"));
    }
    // A desk that died in the middle of a commit leaves a journal beside the file: the
    // next start rolls it back and opens the archive as it was before that change.
    // An archive of ours from before the volunteers and enrollments were indexed by
    // association gets the indexes at its next start, and an association's volunteers are
    // then read through it.
    void anOlderArchiveGetsTheAssociationIndexAtStart()
    {
        StoreWorld w;
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI"));
        w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("BIANCHI"));
        w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("VERDI"));
        // The two short codes test the edges of a match on three characters: "001" is exactly the
        // prefix and belongs to the association, "01" is too short and does not.
        w.addVolunteer(QStringLiteral("001"), QStringLiteral("CORTO"));
        w.addVolunteer(QStringLiteral("01"), QStringLiteral("CORTISSIMO"));
        const QString part = w.path(QStringLiteral("part.mdb"));
        // A separate connection is opened and closed around each use, so none stays on part.mdb
        // while the store starts. A failed check inside returns from the lambda only.
        const auto withPart = [&](const std::function<void(sqlite3*)>& use) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(part).constData(), &db), SQLITE_OK);
            use(db);
            sqlite3_close(db);
        };
        const auto planOf = [](sqlite3* db, const char* sql) {
            QString plan;
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            sqlite3_finalize(st);
            return plan;
        };
        // SQLite uses an index on an expression only when the query has the same expression, so
        // substr(CODPART, 1, 3) must stay as the index has it.
        const char* byAssociation =
            "EXPLAIN QUERY PLAN SELECT rowid FROM PART WHERE substr(CODPART, 1, 3) = '001' COLLATE BINARY";
        withPart([&](sqlite3* db) {
            QVERIFY(planOf(db, byAssociation).contains(QStringLiteral("part_codass")));
            // Dropping the index turns a current archive into an older one. The plans before and
            // after prove that the query depends on it, so its return later means that the start
            // made it again.
            QCOMPARE(sqlite3_exec(db, "DROP INDEX part_codass", nullptr, nullptr, nullptr), SQLITE_OK);
            QVERIFY(!planOf(db, byAssociation).contains(QStringLiteral("part_codass")));
        });
        {
            std::unique_ptr<Store> store = w.openStore();
            QStringList names;
            Cursor& volunteers = store->Data3;
            QCOMPARE(volunteers.refresh(), StoreStatus::Ok);
            // The match asks that the first 3 characters of CODPART be "001". ROSSI, VERDI and
            // CORTO come in the order they were added; BIANCHI (002) and CORTISSIMO (01) are left
            // out.
            QCOMPARE(volunteers.walkMatching(LeadingMatch{QStringLiteral("CODPART"), 3, QStringLiteral("001")},
                                             [&](Cursor& c) { names << c.field(QStringLiteral("NOMEPART")); }),
                     StoreStatus::Ok);
            QCOMPARE(names, (QStringList{QStringLiteral("ROSSI"), QStringLiteral("VERDI"), QStringLiteral("CORTO")}));
        }
        withPart([&](sqlite3* db) { QVERIFY(planOf(db, byAssociation).contains(QStringLiteral("part_codass"))); });

        // The enrollments the same way, by the association's name; the desk's lookup of an
        // enrollment keeps the index it used before.
        w.enroll(QStringLiteral("BLSD"), QStringLiteral("01/03/2020"), QStringLiteral("0010001"),
                 QStringLiteral("ROSSI"), QStringLiteral("CROCE VERDE"));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(w.path(QStringLiteral("PRESENZE.mdb"))).constData(), &db), SQLITE_OK);
        // "CROCE VERDE" has 11 characters, so the first 50 are the whole name and the query finds
        // the enrollment.
        const char* enrollmentsOf =
            "EXPLAIN QUERY PLAN SELECT rowid FROM PRESENZE WHERE substr(PRESASS, 1, 50) = "
            "'CROCE VERDE' COLLATE BINARY AND rowid <= 10 ORDER BY rowid";
        const char* lookup =
            "EXPLAIN QUERY PLAN SELECT rowid FROM PRESENZE WHERE PRESASS = 'CROCE VERDE' COLLATE "
            "BINARY AND PRESCOD = '0010001' COLLATE BINARY AND PRESCORSO = 'BLSD' COLLATE BINARY "
            "AND rowid <= 10 ORDER BY rowid LIMIT 1";
        QVERIFY(planOf(db, enrollmentsOf).contains(QStringLiteral("presenze_presass")));
        // The new index must not draw this lookup away from its own: many enrollments share an
        // association, while the code and the course narrow the search much further.
        QVERIFY(!planOf(db, lookup).contains(QStringLiteral("presenze_presass")));
        QCOMPARE(sqlite3_exec(db, "DROP INDEX presenze_presass", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        {
            // Opening and closing the store is the whole step; the missing index is put back by
            // the start itself.
            const auto store = w.openStore();
        }
        QCOMPARE(sqlite3_open(QFile::encodeName(w.path(QStringLiteral("PRESENZE.mdb"))).constData(), &db), SQLITE_OK);
        QVERIFY(planOf(db, enrollmentsOf).contains(QStringLiteral("presenze_presass")));
        sqlite3_close(db);
    }

    void aJournalLeftByACrashIsRolledBackAtStart()
    {
        StoreWorld crashed;
        crashed.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI"));
        {
            // Opening a store once makes the other table files too, so the folder copied below is
            // a whole archive.
            Store create(crashed.folder());
        }
        const QString part = crashed.path(QStringLiteral("part.mdb"));
        sqlite3* dying = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(part).constData(), &dying), SQLITE_OK);
        // A tiny cache makes the change spill into the file before its commit.
        QCOMPARE(sqlite3_exec(dying,
                              "PRAGMA cache_size = 1; BEGIN; "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                              "INSERT INTO PART (CODPART, NOMEPART) SELECT '0019999', hex(randomblob(100)) FROM n; "
                              "UPDATE PART SET NOMEPART = 'VERDI' WHERE CODPART = '0010001'",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(QFile::exists(part + QStringLiteral("-journal")));
        // The files as the crash leaves them, with no program holding them any more.
        StoreWorld w;
        // The copy is made while the transaction is still open, so it takes the half-changed
        // part.mdb together with its journal. The locks belong to the original files and do not
        // follow the copies, just as after a crash.
        for (const QString& name : QDir(crashed.folder()).entryList(QDir::Files))
            QVERIFY(QFile::copy(crashed.path(name), w.path(name)));
        // This tidies up the original folder only; the copies keep their journal for the store to
        // find.
        sqlite3_exec(dying, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(dying);

        Store store(w.folder());
        // One row, not 3001: the inserted rows are gone, and the next check shows that the changed
        // name went back with them.
        QCOMPARE(store.Data3.rowCount(), 1);
        QCOMPARE(store.Data3.field(fields::NOMEPART), QStringLiteral("ROSSI"));
        QVERIFY(!QFile::exists(w.path(QStringLiteral("part.mdb-journal"))));
    }
};

// The guiless main runs the tests on a QCoreApplication, so no display is needed. The moc file is
// included below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(StoreTest)
#include "test_store.moc"
