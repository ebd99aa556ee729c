// quendra-archivio, run as the user runs it, against a throwaway server: the empty
// tables, an archive of files moved to the server with every row and the numbering,
// and the refusals (a database that holds rows, a folder that is no archive, misuse).
#include "records/pgconnection.h"
#include "support/testworld.h"
#include "throwawayserver.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

// The result of one run of the program. Status keeps -1 unless the process ended by itself, so a
// run that hung or crashed cannot match the 0, 1 or 2 a test expects.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Starts the program without a shell: each list entry arrives as one argument, so a connection
// string with blanks, or with an unbalanced quote, reaches it unchanged.
Run archivio(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QUENDRA_ARCHIVIO), args);
    Run r;
    // Also false when the program could not be started. The QProcess destructor then kills
    // whatever still runs, and the caller sees -1 with empty texts.
    if (!p.waitForFinished(20000))
        return r;
    // exitCode() means something only after a normal exit, so a crash is mapped to -1 here.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Decoded as UTF-8 because the expected messages hold accented letters, such as "già" and "è".
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The rows of a server table in key order, as TestWorld::rows gives a file's.
QList<Row> serverRows(PgConnection& c, TableId id)
{
    const TableDef& d = tableDef(id);
    // The columns are asked for by name in the order of d.fields, which is what lets column f of
    // the result be stored under d.fields[f] below. With SELECT * the pairing would depend on how
    // the table was created.
    const PgResult r =
        c.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(d.fields.join(QStringLiteral(", ")), d.table));
    QList<Row> out;
    for (int i = 0; i < r.rows(); ++i) {
        Row row;
        for (int f = 0; f < d.fields.size(); ++f)
            row[d.fields[f]] = r.text(i, f);
        out << row;
    }
    return out;
}

// The table name is pasted into the statement unquoted, so callers pass plain lower-case names.
qint64 count(PgConnection& c, const QString& table)
{
    return c.run(QStringLiteral("select count(*) from ") + table).number(0, 0);
}

// A small office whose texts hold what a copy could garble.
void smallOffice(TestWorld& w)
{
    w.addCourse(QStringLiteral("PRIMO SOCCORSO"), {QStringLiteral("01/03/2020"), QStringLiteral("02/03/2020")});
    // The C++ literal ends in a backslash and a capital N. In the text format of PostgreSQL's COPY
    // that pair stands for null, so a text holding it has to be escaped to arrive as text.
    w.addCourse(QStringLiteral("ANTINCENDIO È\\N"), {QStringLiteral("05/05/2021")});
    w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"), QStringLiteral("0002"));
    // Tab, line feed and backslash are the column separator, the row end and the escape character
    // of that same COPY format. The name adds an apostrophe, which ends a string in SQL.
    w.addAssociation(QStringLiteral("002"), QStringLiteral("L'ÀNCORA"), QStringLiteral("0001"),
                     QStringLiteral("SÖNDRIO"), QStringLiteral("VIA\tDEI\nMILLE \\ 3"));
    // Added before 0010001 on purpose of order: a copy sorted by code would swap the two rows and
    // differ from the file.
    w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("ZANCHI ÉLODIE"));
    // The address ends in CR LF, which trimming or converting line ends during the copy would
    // lose.
    w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), QStringLiteral("VIA ROMA 1\r\n"));
    // One enrollment with a day of presence and, next, one without any, so both filled and
    // unfilled day fields are copied.
    w.enroll(QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("01/03/2020"), QStringLiteral("0010001"),
             QStringLiteral("ROSSI MARIO"), QStringLiteral("CROCE VERDE"), {QStringLiteral("01/03/2020")});
    w.enroll(QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("01/03/2020"), QStringLiteral("0020001"),
             QStringLiteral("ZANCHI ÉLODIE"), QStringLiteral("L'ÀNCORA"));
    // The numbering lives in a text file beside the tables. Its leading blanks belong to the value
    // and its line end does not: "  2\r\n" is expected on the server as "  2".
    QFile numass(w.path(QStringLiteral("numass.txt")));
    // QVERIFY returns from this helper only, not from the test that called it. That is why each
    // caller asks QTest::currentTestFailed() before going on.
    QVERIFY(numass.open(QIODevice::WriteOnly));
    numass.write("  2\r\n");
}

} // namespace

class ArchivioTest : public QObject {
    Q_OBJECT

private slots:
    // When initTestCase fails, Qt Test runs none of the test functions, so a server that did not
    // start gives one clear error instead of one for each test.
    void initTestCase() { QVERIFY2(sharedServer().ok(), qPrintable(sharedServer().error())); }

    void createsTheEmptyTables()
    {
        const QString info = sharedServer().createDatabase();
        // The second round runs on tables that already exist: "crea" must be repeatable, with the
        // same message and status 0.
        for (int twice = 0; twice < 2; ++twice) {
            const Run r = archivio({QStringLiteral("crea"), info});
            QCOMPARE(r.status, 0);
            // The database name is whatever follows the last "=" of the connection string, so
            // createDatabase() has to put the name last. From "host=/x dbname=y" this takes "y".
            QCOMPARE(r.out, QStringLiteral("Archivio pronto sul server %1/%2.\n")
                                .arg(sharedServer().socketFolder(), info.section(QLatin1Char('='), -1)));
        }
        PgConnection c(info);
        for (const QString& t : {QStringLiteral("corsi"), QStringLiteral("associazioni"), QStringLiteral("part"),
                                 QStringLiteral("presenze"), QStringLiteral("numerazione")})
            QCOMPARE(count(c, t), 0);
    }

    void copiesEveryRowInOrder()
    {
        TestWorld w;
        smallOffice(w);
        // Without this a numbering file that could not be written would show up later as a
        // puzzling difference in the copy.
        if (QTest::currentTestFailed())
            return;
        const QString info = sharedServer().createDatabase();
        // The password given (ignored by this server) is never repeated: quendra.ini gets the
        // string without it, the password file a line with "***" in its place.
        const Run r = archivio({QStringLiteral("copia"), w.folder(), info + QStringLiteral(" password=segreta")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(!(r.out + r.err).contains(QLatin1String("segreta")), qPrintable(r.out));
        // smallOffice adds two rows of each kind, hence the four 2s. The blanks are part of the
        // comparison, so the columns of the report must stay aligned.
        QVERIFY2(r.out.contains(QStringLiteral("  CORSI                 2 righe\n"
                                               "  ASSOCIAZIONI          2 righe\n"
                                               "  PART                  2 righe\n"
                                               "  PRESENZE              2 righe\n")),
                 qPrintable(r.out));
        // The quotes in the report make the two leading blanks of the numbering visible.
        QVERIFY2(r.out.contains(QStringLiteral("  numerazione    \"  2\"\n")), qPrintable(r.out));
        // %1 is the string without the password, although the program was given the longer one.
        QVERIFY2(r.out.contains(QStringLiteral("[archivio]\nserver=%1\n").arg(info)), qPrintable(r.out));
        // A line in the layout of libpq's password file: host, port, database, user, password. For
        // a socket connection the host is the socket's folder. The line feeds on both sides make
        // sure that it stands on a line of its own.
        QVERIFY2(r.out.contains(QStringLiteral("\n%1:5432:%2:quendra:***\n")
                                    .arg(sharedServer().socketFolder(), info.section(QLatin1Char('='), -1))),
                 qPrintable(r.out));

        PgConnection c(info);
        // Compares each field and the order of the rows, since both sides are lists read in key
        // order.
        for (TableId id : {TableId::Corsi, TableId::Associazioni, TableId::Part, TableId::Presenze})
            QCOMPARE(serverRows(c, id), w.rows(id));
        QCOMPARE(c.run(QStringLiteral("SELECT numass FROM numerazione")).text(0, 0), QStringLiteral("  2"));
        // Asks the server's catalogue, because selecting from a table that does not exist would be
        // an error and not an empty result.
        QVERIFY(!c.run(QStringLiteral("SELECT 1 FROM pg_tables WHERE tablename = 'tabella1'")).rows());
        // A row added afterwards comes after the copied ones.
        QVERIFY(c.run(QStringLiteral("INSERT INTO part (codpart) VALUES ('0010002')")).ok());
        // The insert names no rowid, so the server supplies it. The row comes last only if that
        // number lies beyond the copied ones; numbering restarted from 1 would collide or sort it
        // among them.
        QCOMPARE(serverRows(c, TableId::Part).last()[fields::CODPART], QStringLiteral("0010002"));

        // Copying again would mix two archives.
        const Run again = archivio({QStringLiteral("copia"), w.folder(), info});
        QCOMPARE(again.status, 1);
        // The message names corsi, though all the tables hold rows by now, and counts its 2 rows.
        QCOMPARE(again.err, QStringLiteral("Il database del server \"%1\" contiene già un archivio (tabella corsi: 2 "
                                           "righe): la copia non è stata eseguita. Indicare un database vuoto.\n")
                                .arg(c.label()));
        // Still 2 and not 4: the refused copy added nothing to the last of the four tables either.
        QCOMPARE(count(c, QStringLiteral("presenze")), 2);
    }

    // Any row at all in the target is an archive already, even one course or the
    // numbering alone: the copy would mix two archives.
    void refusesATargetHoldingOneRow_data()
    {
        // Each case gives the table that the message must name and the statement that puts a
        // single row there. The insert fills one column and leaves the others to the table's
        // defaults.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        QTest::newRow("one course") << QStringLiteral("corsi")
                                    << QStringLiteral("INSERT INTO corsi (corso) VALUES ('PRIMO SOCCORSO')");
        QTest::newRow("one association") << QStringLiteral("associazioni")
                                         << QStringLiteral("INSERT INTO associazioni (codass) VALUES ('001')");
        QTest::newRow("one volunteer") << QStringLiteral("part")
                                       << QStringLiteral("INSERT INTO part (codpart) VALUES ('0010001')");
        QTest::newRow("one enrollment") << QStringLiteral("presenze")
                                        << QStringLiteral("INSERT INTO presenze (prescod) VALUES ('0010001')");
        // Here the four tables with the archive's rows are empty, so a check that looked only at
        // those would let the copy through.
        QTest::newRow("the numbering alone")
            << QStringLiteral("numerazione") << QStringLiteral("INSERT INTO numerazione (numass) VALUES ('  1')");
    }
    void refusesATargetHoldingOneRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        TestWorld w;
        smallOffice(w);
        if (QTest::currentTestFailed())
            return;
        const QString info = sharedServer().createDatabase();
        // The tables must exist before the row can be inserted, and "crea" makes them without
        // adding any row.
        QCOMPARE(archivio({QStringLiteral("crea"), info}).status, 0);
        PgConnection c(info);
        QVERIFY(c.run(insert).ok());
        const Run r = archivio({QStringLiteral("copia"), w.folder(), info});
        // The error text is compared before the status, so a failing case shows what the program
        // said.
        QCOMPARE(r.err, QStringLiteral("Il database del server \"%1\" contiene già un archivio (tabella %2: 1 "
                                       "righe): la copia non è stata eseguita. Indicare un database vuoto.\n")
                            .arg(c.label(), table));
        QCOMPARE(r.status, 1);
        // Only the row put there by the test may be found. For "one volunteer" the expected counts
        // are 0, 0, 1, 0, 0.
        for (const QString& t : {QStringLiteral("corsi"), QStringLiteral("associazioni"), QStringLiteral("part"),
                                 QStringLiteral("presenze"), QStringLiteral("numerazione")})
            QCOMPARE(count(c, t), t == table ? 1 : 0);
    }

    // The files are read, never written.
    void leavesTheFolderAsItWas()
    {
        TestWorld w;
        smallOffice(w);
        if (QTest::currentTestFailed())
            return;
        // Bytes by file name: a file added, removed or changed by the copy makes the two tables
        // differ.
        QHash<QString, QByteArray> before;
        for (const QString& f : QDir(w.folder()).entryList(QDir::Files))
            before[f] = fileBytes(w.path(f));
        // Status 0 matters here, since a copy refused at the start would leave the folder alone as
        // well.
        QCOMPARE(archivio({QStringLiteral("copia"), w.folder(), sharedServer().createDatabase()}).status, 0);
        QHash<QString, QByteArray> after;
        for (const QString& f : QDir(w.folder()).entryList(QDir::Files))
            after[f] = fileBytes(w.path(f));
        QCOMPARE(after, before);
    }

    // Names the files keep apart and the server takes for one: refused before a row is
    // written, every group listed with its invisible characters shown.
    void namesThatCollideOnTheServerAreRefusedFirst()
    {
        TestWorld w;
        smallOffice(w);
        // With the soft hyphen here and the zero-width space in the next name, three courses look
        // alike on screen. All three must end up in one group of the message.
        w.addCourse(QStringLiteral("PRIMO SOC\u00ADCORSO"), {QStringLiteral("01/06/2022")});
        w.addCourse(QStringLiteral("PRIMO\u200B SOCCORSO"), {QStringLiteral("01/07/2022")});
        w.addAssociation(QStringLiteral("003"), QStringLiteral("L'àNCORA")); // the files fold ASCII letters only
        const QString info = sharedServer().createDatabase();
        const Run r = archivio({QStringLiteral("copia"), w.folder(), info});
        QCOMPARE(r.status, 1);
        // Nothing is reported as copied before the refusal.
        QCOMPARE(r.out, QString());
        // Names in a group follow the order in which they were added. The visible form is the code
        // point in angle brackets, so U+200B after PRIMO is printed as "PRIMO<U+200B> SOCCORSO".
        // Names without a twin, like the ANTINCENDIO course, are not listed.
        QCOMPARE(r.err, QStringLiteral("Nella cartella ci sono nomi diversi solo per maiuscole o caratteri invisibili, "
                                       "che il server considera uguali:\n"
                                       "  corsi: \"PRIMO SOCCORSO\" = \"PRIMO SOC<U+00AD>CORSO\" = "
                                       "\"PRIMO<U+200B> SOCCORSO\"\n"
                                       "  associazioni: \"L'ÀNCORA\" = \"L'àNCORA\"\n"
                                       "Correggerli (o unirli) nella cartella con QUENDRA: la copia non è stata "
                                       "eseguita, il server non è stato modificato.\n"));
        PgConnection c(info);
        for (const QString& t : {QStringLiteral("corsi"), QStringLiteral("associazioni"), QStringLiteral("part"),
                                 QStringLiteral("presenze"), QStringLiteral("numerazione")})
            QCOMPARE(count(c, t), 0);
    }

    // The expected standard error is split in two: err holds the program's own sentence,
    // engineWords what the database library said, empty when no connection was tried. Misuse ends
    // with status 2 and the hint to --help, a refusal or failure with 1 and no hint.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("engineWords");
        const QString info = sharedServer().conninfo(QStringLiteral("postgres"));
        const QString none = sharedServer().conninfo(QStringLiteral("nessuno"));
        const QString hint = QStringLiteral("\nPer le istruzioni: quendra-archivio --help\n");
        QTest::newRow("no command") << QStringList{} << 2
                                    << QStringLiteral("quendra-archivio: manca il comando (crea o copia).") + hint
                                    << QString();
        QTest::newRow("unknown command") << QStringList{QStringLiteral("sposta"), info} << 2
                                         << QStringLiteral(
                                                "quendra-archivio: comando sconosciuto \"sposta\" (sono crea e copia).")
                                                + hint
                                         << QString();
        // The missing argument is what counts here, so the message says nothing about /tmp not
        // being an archive.
        QTest::newRow("copy without server")
            << QStringList{QStringLiteral("copia"), QStringLiteral("/tmp")} << 2
            << QStringLiteral("quendra-archivio: copia vuole due argomenti, la cartella e la connessione al server.")
                   + hint
            << QString();
        // The server given is a working one, which leaves the folder as the only reason to refuse.
        QTest::newRow("not an archive")
            << QStringList{QStringLiteral("copia"), QStringLiteral("/nessuna/cartella"), info} << 1
            << QStringLiteral(
                   "La cartella \"/nessuna/cartella\" non contiene un archivio di QUENDRA: la copia non è "
                   "stata eseguita.\n")
            << QString();
        // 3D000 is PostgreSQL's code for a database that does not exist. The second text is
        // libpq's and is compared whole, so other wording from the library would fail this case.
        QTest::newRow("no such database")
            << QStringList{QStringLiteral("crea"), none} << 1
            << QStringLiteral(
                   "Impossibile collegarsi al server dell'archivio \"%1/nessuno\": il database \"nessuno\" non "
                   "esiste sul server. Controllare il nome (dbname=...) nel file quendra.ini, oppure creare il "
                   "database e prepararlo con \"quendra-archivio crea\".\n")
                   .arg(sharedServer().socketFolder())
            << QStringLiteral(
                   "quendra-archivio: connection to server on socket \"%1/.s.PGSQL.5432\" failed: FATAL:  "
                   "3D000: database \"nessuno\" does not exist\n")
                   .arg(sharedServer().socketFolder());
        // Expects exactly the texts of the case before: adding a password must change nothing in
        // what is printed.
        QTest::newRow("password kept secret")
            << QStringList{QStringLiteral("crea"), none + QStringLiteral(" password=segreta")} << 1
            << QStringLiteral(
                   "Impossibile collegarsi al server dell'archivio \"%1/nessuno\": il database \"nessuno\" non "
                   "esiste sul server. Controllare il nome (dbname=...) nel file quendra.ini, oppure creare il "
                   "database e prepararlo con \"quendra-archivio crea\".\n")
                   .arg(sharedServer().socketFolder())
            << QStringLiteral(
                   "quendra-archivio: connection to server on socket \"%1/.s.PGSQL.5432\" failed: FATAL:  "
                   "3D000: database \"nessuno\" does not exist\n")
                   .arg(sharedServer().socketFolder());
        // The quote is never closed, so the string cannot be parsed into host and database and is
        // itself shown as the label. The password contains a blank; masking only up to that blank
        // would leave "greta" on the screen.
        QTest::newRow("unreadable with a password")
            << QStringList{QStringLiteral("crea"), QStringLiteral("host=x password='se greta")} << 1
            << QStringLiteral("Impossibile collegarsi al server dell'archivio \"host=x password=***\".\n")
            << QStringLiteral("quendra-archivio: unterminated quoted string in connection info string\n");
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, err);
        QFETCH(QString, engineWords);
        const Run r = archivio(args);
        // The Italian sentence, then the engine's own words for whoever reads standard error.
        QCOMPARE(r.err, err + engineWords);
        // "greta" is the part that a mask stopping at the blank would let through.
        QVERIFY(!r.err.contains(QLatin1String("segreta")) && !r.err.contains(QLatin1String("greta")));
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, QString());
    }

    void help()
    {
        const Run r = archivio({QStringLiteral("--help")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("Uso: quendra-archivio crea \"CONNESSIONE\"\n")));
        QVERIFY(r.out.contains(QStringLiteral("~/.pgpass")));
        QVERIFY(r.out.contains(QStringLiteral("  -v, --version    mostra la versione ed esce\n")));
    }

    void version_data()
    {
        QTest::addColumn<QString>("option");
        // A plain C string can be given for a QString column, because QTestData converts it.
        QTest::newRow("long") << "--version";
        QTest::newRow("short") << "-v";
    }
    void version()
    {
        QFETCH(QString, option);
        const Run r = archivio({option});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QStringLiteral("quendra-archivio versione 1.0.0\n"));
        QCOMPARE(r.status, 0);
    }
};

// Needs no display: this main creates only a QCoreApplication.
QTEST_GUILESS_MAIN(ArchivioTest)
#include "test_archivio.moc"
