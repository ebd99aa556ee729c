// The archive's server: the throwaway cluster the tests use, the connection with its
// bound parameters and its refusals, the schema, and a server lost and back.
#include "records/archivelocation.h"
#include "records/pgconnection.h"
#include "records/serverschema.h"
#include "throwawayserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

void makeSchema(PgConnection& c)
{
    try {
        prepareServerArchive(c);
    } catch (const StoreOpenError& e) {
        QFAIL(qPrintable(e.message()));
    }
}

} // namespace

class ServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(sharedServer().ok(), qPrintable(sharedServer().error())); }

    void throwawayClusterLeavesNothing()
    {
        QString folder;
        {
            ThrowawayServer own;
            QVERIFY2(own.ok(), qPrintable(own.error()));
            folder = own.socketFolder();
            QVERIFY(QFileInfo::exists(folder + QStringLiteral("/.s.PGSQL.5432")));
            PgConnection c(own.createDatabase());
            QCOMPARE(c.exec(QStringLiteral("SELECT 1 + $1::int"), {QStringLiteral("41")}).text(0, 0),
                     QStringLiteral("42"));
        }
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    }

    void schemaTwiceHasTheFilesNames()
    {
        PgConnection c(sharedServer().createDatabase());
        makeSchema(c);
        makeSchema(c);
        for (const QString& table : {QStringLiteral("corsi"), QStringLiteral("associazioni"), QStringLiteral("part"),
                                     QStringLiteral("presenze"), QStringLiteral("numerazione")}) {
            const PgResult r = c.run(QStringLiteral("select count(*) from ") + table);
            QVERIFY2(r.ok(), qPrintable(table + r.error()));
            QCOMPARE(r.text(0, 0), QStringLiteral("0"));
        }
        const PgResult cols = c.exec(QStringLiteral("SELECT string_agg(column_name, ',' ORDER BY ordinal_position) "
                                                    "FROM information_schema.columns WHERE table_name = $1"),
                                     {QStringLiteral("presenze")});
        QCOMPARE(cols.text(0, 0), QStringLiteral("rowid,prescorso,prescodata,prescod,presnome,presass,presgg1,presgg2,"
                                                 "presgg3,presgg4,presgg5,presgg6,presgg7,presgg8,presgg9,presgg10"));
        QVERIFY(!c.run(QStringLiteral("SELECT 1 FROM pg_tables WHERE tablename = 'tabella1'")).rows());
    }

    // A table of the same name that is not ours is left as it is.
    void foreignTableRefused()
    {
        PgConnection c(sharedServer().createDatabase());
        QVERIFY(c.run(QStringLiteral("CREATE TABLE part (codice integer)")).ok());
        try {
            prepareServerArchive(c);
            QFAIL("a foreign table was taken for ours");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.reason(), StoreOpenError::Reason::ServerRefused);
            QCOMPARE(e.detail(), QStringLiteral("la tabella part non è di QUENDRA (manca il campo codpart)."));
        }
        QVERIFY(!c.run(QStringLiteral("SELECT 1 FROM pg_tables WHERE tablename = 'corsi'")).rows());
    }

    // Names are unique whatever their case; longer than 50 is refused.
    void refusalsOfTheNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("status");
        const QString course = QStringLiteral("PRIMO SOCCORSO");
        QTest::newRow("same course, other case")
            << "CORSI"
            << "CORSO" << course << "primo soccorso" << int(StoreStatus::DuplicateKey);
        QTest::newRow("accents count") << "CORSI"
                                       << "CORSO" << course << "PRÌMO SÒCCORSO" << int(StoreStatus::Ok);
        QTest::newRow("accented letters fold") << "CORSI"
                                               << "CORSO"
                                               << "CAFFÈ"
                                               << "caffè" << int(StoreStatus::DuplicateKey);
        QTest::newRow("another course") << "CORSI"
                                        << "CORSO" << course << "PRIMO SOCCORSO 2" << int(StoreStatus::Ok);
        QTest::newRow("course of 51") << "CORSI"
                                      << "CORSO" << course << QString(51, QLatin1Char('X'))
                                      << int(StoreStatus::FieldTooSmall);
        QTest::newRow("course of 50 accented") << "CORSI"
                                               << "CORSO" << course << QString(50, QChar(0xC8)) << int(StoreStatus::Ok);
        QTest::newRow("same association") << "ASSOCIAZIONI"
                                          << "ASSOC" << course << "Primo Soccorso" << int(StoreStatus::DuplicateKey);
        QTest::newRow("association of 51")
            << "ASSOCIAZIONI"
            << "ASSOC" << course << QString(51, QLatin1Char('A')) << int(StoreStatus::FieldTooSmall);
        QTest::newRow("volunteers' names repeat") << "PART"
                                                  << "NOMEPART" << course << "primo soccorso" << int(StoreStatus::Ok);
    }

    void refusalsOfTheNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, status);
        PgConnection c(sharedServer().createDatabase());
        makeSchema(c);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES ($1)").arg(table, field);
        QVERIFY(c.exec(insert, {first}).ok());
        const PgResult r = c.exec(insert, {second});
        QCOMPARE(int(r.status()), status);
    }

    // A value is a value: quotes and semicolons are stored as typed.
    void parametersAreNeverSpliced()
    {
        PgConnection c(sharedServer().createDatabase());
        makeSchema(c);
        const QString nasty = QStringLiteral("O'BRIEN'); DROP TABLE part; --");
        QVERIFY(c.exec(QStringLiteral("INSERT INTO PART (CODPART, NOMEPART) VALUES ($1, $2)"),
                       {QStringLiteral("0010001"), nasty})
                    .ok());
        const PgResult r =
            c.exec(QStringLiteral("SELECT NOMEPART FROM PART WHERE CODPART = $1"), {QStringLiteral("0010001")});
        QCOMPARE(r.rows(), 1);
        QCOMPARE(r.text(0, 0), nasty);
    }

    // The numbering holds one row at most.
    void numberingIsOneRow()
    {
        PgConnection c(sharedServer().createDatabase());
        makeSchema(c);
        QVERIFY(c.run(QStringLiteral("INSERT INTO numerazione (numass) VALUES ('  7')")).ok());
        QCOMPARE(c.run(QStringLiteral("INSERT INTO numerazione (numass) VALUES ('  8')")).status(),
                 StoreStatus::DuplicateKey);
    }

    // Desks wait for one another at the advisory lock; past the wait, "locked".
    void advisoryLockSerialisesDesks()
    {
        const QString info = sharedServer().createDatabase();
        PgConnection a(info);
        PgConnection b(info);
        const QString lock = QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLockKey);
        QVERIFY(a.run(QStringLiteral("BEGIN")).ok());
        QVERIFY(a.run(lock).ok());
        QVERIFY(b.run(QStringLiteral("BEGIN; SET LOCAL lock_timeout = '200ms'")).ok());
        QCOMPARE(b.run(lock).status(), StoreStatus::Locked);
        QVERIFY(b.run(QStringLiteral("ROLLBACK")).ok());
        QVERIFY(a.run(QStringLiteral("COMMIT")).ok());
        QVERIFY(b.run(QStringLiteral("BEGIN")).ok());
        QVERIFY(b.run(lock).ok());
        QVERIFY(b.run(QStringLiteral("COMMIT")).ok());
    }

    // A server that goes away: the statement says so; once back, the statements work again.
    void lostServerAndBack()
    {
        ThrowawayServer own;
        QVERIFY2(own.ok(), qPrintable(own.error()));
        PgConnection c(own.createDatabase());
        const QString ask = QStringLiteral("SELECT $1::text");
        QVERIFY(c.exec(ask, {QStringLiteral("a")}).ok());
        QVERIFY(own.stop());
        QCOMPARE(c.exec(ask, {QStringLiteral("b")}).status(), StoreStatus::Unreachable);
        QCOMPARE(c.exec(ask, {QStringLiteral("b")}).status(), StoreStatus::Unreachable);
        QVERIFY(own.start());
        // Tries are spaced, so that a desk does not wait at every statement meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(c.exec(ask, {QStringLiteral("c")}).ok(), 3000);
        QCOMPARE(c.exec(ask, {QStringLiteral("d")}).text(0, 0), QStringLiteral("d"));
    }

    void unreachableAtStartNamesTheServer()
    {
        const QString info = sharedServer().conninfo(QStringLiteral("nessuno"));
        try {
            PgConnection c(info);
            QFAIL("connected to a database that does not exist");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.reason(), StoreOpenError::Reason::ServerUnreachable);
            QCOMPARE(e.file(), sharedServer().socketFolder() + QStringLiteral("/nessuno"));
            QVERIFY2(
                e.message().startsWith(QStringLiteral("Impossibile collegarsi al server dell'archivio \"%1/nessuno\"")
                                           .arg(sharedServer().socketFolder())),
                qPrintable(e.message()));
        }
    }

    void serverLabels_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("label");
        QTest::newRow("host and db") << "host=ufficio dbname=quendra user=sportello"
                                     << "ufficio/quendra";
        QTest::newRow("uri") << "postgresql://sportello@ufficio:5433/quendra"
                             << "ufficio/quendra";
        QTest::newRow("service") << "service=quendra"
                                 << "servizio quendra";
        QTest::newRow("db only") << "dbname=corsi"
                                 << "localhost/corsi";
    }

    void serverLabels()
    {
        QFETCH(QString, conninfo);
        QFETCH(QString, label);
        QCOMPARE(serverLabel(conninfo), label);
    }

    void iniFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no file") << QByteArray() << QString() << false;
        QTest::newRow("server") << QByteArray("[archivio]\r\nserver = host=ufficio dbname=quendra user=sportello\r\n")
                                << "host=ufficio dbname=quendra user=sportello" << false;
        QTest::newRow("commas and quotes kept")
            << QByteArray("; ufficio\n[Archivio]\nserver=host=a,b dbname='il mio, archivio'\n[altro]\nserver=x\n")
            << "host=a,b dbname='il mio, archivio'" << false;
        QTest::newRow("quoted") << QByteArray("[archivio]\nserver=\"host=ufficio dbname=quendra\"\n")
                                << "host=ufficio dbname=quendra" << false;
        QTest::newRow("other sections only") << QByteArray("[stampa]\nserver=x\n") << QString() << false;
        QTest::newRow("section without server") << QByteArray("[archivio]\nserver=\n") << QString() << true;
    }

    void iniFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, server);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        if (!ini.isNull()) {
            QFile f(dir.filePath(QStringLiteral("quendra.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        try {
            const ArchiveLocation where = archiveLocation(dir.path());
            QVERIFY(!refused);
            QCOMPARE(where.server, server);
            QCOMPARE(where.description(), server.isEmpty()
                                              ? QStringLiteral("cartella ") + QDir::toNativeSeparators(dir.path())
                                              : QStringLiteral("server ") + serverLabel(server));
        } catch (const StoreOpenError& e) {
            QVERIFY(refused);
            QCOMPARE(e.message(),
                     QStringLiteral("Il file \"quendra.ini\" della cartella di lavoro non è valido: la sezione "
                                    "[archivio] non indica il server (server=...).\n"
                                    "Il programma non può partire."));
        }
    }
};

QTEST_GUILESS_MAIN(ServerTest)
#include "test_server.moc"
