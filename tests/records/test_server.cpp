// The archive's server: the throwaway cluster the tests use, the connection with its
// bound parameters and its refusals, the schema, and a server lost and back.
#include "records/archivelocation.h"
#include "records/fields.h"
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
            QCOMPARE(e.explanation(),
                     QStringLiteral("la tabella part non è di QUENDRA o è stata modificata (manca il campo codpart)."));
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
            << tables::CORSI << fields::CORSO << course << "primo soccorso" << int(StoreStatus::DuplicateKey);
        QTest::newRow("accents count") << tables::CORSI << fields::CORSO << course << "PRÌMO SÒCCORSO"
                                       << int(StoreStatus::Ok);
        QTest::newRow("accented letters fold") << tables::CORSI << fields::CORSO << "CAFFÈ"
                                               << "caffè" << int(StoreStatus::DuplicateKey);
        QTest::newRow("another course") << tables::CORSI << fields::CORSO << course << "PRIMO SOCCORSO 2"
                                        << int(StoreStatus::Ok);
        QTest::newRow("course of 51") << tables::CORSI << fields::CORSO << course << QString(51, QLatin1Char('X'))
                                      << int(StoreStatus::FieldTooSmall);
        QTest::newRow("course of 50 accented")
            << tables::CORSI << fields::CORSO << course << QString(50, QChar(0xC8)) << int(StoreStatus::Ok);
        QTest::newRow("same association")
            << tables::ASSOCIAZIONI << fields::ASSOC << course << "Primo Soccorso" << int(StoreStatus::DuplicateKey);
        QTest::newRow("association of 51") << tables::ASSOCIAZIONI << fields::ASSOC << course
                                           << QString(51, QLatin1Char('A')) << int(StoreStatus::FieldTooSmall);
        QTest::newRow("volunteers' names repeat")
            << tables::PART << fields::NOMEPART << course << "primo soccorso" << int(StoreStatus::Ok);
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

    // Each reason a server refuses a desk has its own sentence and way out; libpq's words
    // stay in detail(), for standard error.
    void causesOfARefusedConnection_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QByteArray>("passwords"); // the password file; empty: none at all
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("explanation"); // %1 the password file; empty: connects
        const QByteArray right = "*:*:ufficio:sportello:giusta\n";
        QTest::newRow("no password anywhere")
            << "sportello"
            << "ufficio" << QByteArray() << 0600
            << "il server chiede la password dell'utente \"sportello\" e non ce n'è alcuna. Scriverla nel file delle "
               "password \"%1\", una riga host:porta:database:utente:password, e renderlo privato con il comando "
               "\"chmod 0600 %1\".";
        QTest::newRow("password file others can read")
            << "sportello"
            << "ufficio" << right << 0644
            << "il server chiede la password, ma il file delle password \"%1\" è ignorato perché altri utenti "
               "possono leggerlo. Renderlo privato con il comando \"chmod 0600 %1\" e riavviare il programma.";
        QTest::newRow("password file without the server")
            << "sportello"
            << "ufficio" << QByteArray("*:*:altro:sportello:giusta\n") << 0600
            << "il server chiede la password dell'utente \"sportello\" e il file delle password \"%1\" non ne ha "
               "una per questo server. Aggiungervi la riga host:porta:database:utente:password e lasciarlo privato "
               "(\"chmod 0600 %1\").";
        QTest::newRow("wrong password")
            << "sportello"
            << "ufficio" << QByteArray("*:*:ufficio:sportello:sbagliata\n") << 0600
            << "il server ha rifiutato la password dell'utente \"sportello\". Correggerla nel file delle password "
               "\"%1\" (e controllare il nome dell'utente, user= nel file quendra.ini).";
        QTest::newRow("right password") << "sportello"
                                        << "ufficio" << right << 0600 << QString();
        QTest::newRow("unknown user")
            << "fantasma"
            << "ufficio" << QByteArray() << 0600
            << "l'utente \"fantasma\" non esiste sul server o non può collegarsi. Indicare nel file quendra.ini "
               "(user=...) un utente del server che possa collegarsi.";
        QTest::newRow("unknown database")
            << "quendra"
            << "nessuno" << QByteArray() << 0600
            << "il database \"nessuno\" non esiste sul server. Controllare il nome (dbname=...) nel file quendra.ini, "
               "oppure creare il database e prepararlo con \"quendra-archivio crea\".";
        QTest::newRow("refused by pg_hba.conf")
            << "negato"
            << "ufficio" << right << 0600
            << "il server non accetta collegamenti dell'utente \"negato\" al database \"ufficio\" da questo computer "
               "(regole del file pg_hba.conf del server). Chiedere a chi amministra il server di aggiungere la regola "
               "per questa postazione.";
    }

    void causesOfARefusedConnection()
    {
        QFETCH(QString, user);
        QFETCH(QString, database);
        QFETCH(QByteArray, passwords);
        QFETCH(int, mode);
        QFETCH(QString, explanation);
        static ThrowawayServer guarded;
        static bool ready = false;
        if (!ready) {
            QVERIFY2(guarded.ok(), qPrintable(guarded.error()));
            QString why;
            QVERIFY2(guarded.exec(guarded.conninfo(QStringLiteral("postgres")),
                                  QStringLiteral("CREATE ROLE sportello LOGIN PASSWORD 'giusta'; "
                                                 "CREATE ROLE negato LOGIN PASSWORD 'giusta'"),
                                  &why),
                     qPrintable(why));
            QVERIFY(
                guarded.exec(guarded.conninfo(QStringLiteral("postgres")), QStringLiteral("CREATE DATABASE ufficio")));
            QVERIFY(guarded.reconfigure({QStringLiteral("password_encryption = 'scram-sha-256'")},
                                        QStringLiteral("local all quendra trust\n"
                                                       "local all fantasma trust\n"
                                                       "local all negato reject\n"
                                                       "local all all scram-sha-256\n")));
            ready = true;
        }
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral(".pgpass"));
        if (!passwords.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(passwords);
            f.close();
            QVERIFY(QFile::setPermissions(
                file, mode == 0600 ? QFile::ReadOwner | QFile::WriteOwner
                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const QString info = QStringLiteral("host=%1 port=5432 user=%2 dbname=%3 passfile=%4")
                                 .arg(guarded.socketFolder(), user, database, file);
        try {
            PgConnection c(info);
            QVERIFY2(explanation.isEmpty(), "connected where the server should refuse");
            QCOMPARE(c.run(QStringLiteral("SELECT current_user")).text(0, 0), user);
        } catch (const StoreOpenError& e) {
            QVERIFY2(!explanation.isEmpty(), qPrintable(e.detail()));
            QCOMPARE(e.reason(), StoreOpenError::Reason::ServerUnreachable);
            QCOMPARE(e.explanation(), explanation.arg(file));
            QCOMPARE(e.message(), QStringLiteral("Impossibile collegarsi al server dell'archivio \"%1/%2\": %3\n"
                                                 "Il programma non può partire.")
                                      .arg(guarded.socketFolder(), database, explanation.arg(file)));
            QVERIFY(!e.detail().isEmpty());
            QVERIFY(!e.message().contains(e.detail()));
        }
    }

    // Secrets are never repeated: the password of a connection string reads "***".
    void passwordsHidden_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("withoutIt");
        QTest::newRow("keyword") << "host=ufficio password=segreta dbname=q"
                                 << "host=ufficio password=*** dbname=q"
                                 << "host=ufficio dbname=q";
        QTest::newRow("quoted") << "host=ufficio password = 'se greta\\'x' dbname=q"
                                << "host=ufficio password = *** dbname=q"
                                << "host=ufficio dbname=q";
        QTest::newRow("uri") << "postgresql://sportello:segreta@ufficio/q"
                             << "postgresql://sportello:***@ufficio/q"
                             << "postgresql://sportello@ufficio/q";
        QTest::newRow("uri parameter") << "postgresql://ufficio/q?password=segreta&sslmode=require"
                                       << "postgresql://ufficio/q?password=***&sslmode=require"
                                       << "postgresql://ufficio/q?sslmode=require";
        QTest::newRow("unreadable") << "host=ufficio password='segreta"
                                    << "host=ufficio password=***"
                                    << "host=ufficio";
    }

    void passwordsHidden()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, withoutIt);
        QCOMPARE(withoutPassword(text, text), shown);
        QCOMPARE(conninfoWithoutPassword(text), withoutIt);
        QVERIFY(!serverLabel(text).contains(QLatin1String("greta")));
    }

    // The tables and fields of an archive are checked at every start, also on an archive
    // the program made: a column dropped or changed by hand stops the start, named.
    void aChangedServerTableStopsTheStart_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("field dropped") << "ALTER TABLE presenze DROP COLUMN presgg3"
                                       << "la tabella presenze non è di QUENDRA o è stata modificata (manca il campo "
                                          "presgg3).";
        QTest::newRow("key dropped") << "ALTER TABLE part DROP COLUMN rowid"
                                     << "la tabella part non è di QUENDRA o è stata modificata (manca il campo rowid).";
        QTest::newRow("type changed")
            << "ALTER TABLE corsi ALTER COLUMN giorno2 DROP DEFAULT, ALTER COLUMN giorno2 TYPE integer USING 0"
            << "nella tabella corsi il campo giorno2 è di tipo integer, non text.";
        QTest::newRow("table dropped") << "DROP TABLE letture"
                                       << "manca la tabella letture dell'archivio. Rifarla con \"quendra-archivio "
                                          "crea\" o ripristinare il database da una copia.";
        QTest::newRow("varchar is read as well")
            << "ALTER TABLE part ALTER COLUMN nomepart TYPE varchar(80)" << QString();
    }

    void aChangedServerTableStopsTheStart()
    {
        QFETCH(QString, change);
        QFETCH(QString, explanation);
        const QString info = sharedServer().createDatabase();
        {
            PgConnection c(info);
            prepareServerArchive(c);
            const PgResult r = c.run(change);
            QVERIFY2(r.ok(), qPrintable(r.error()));
        }
        PgConnection c(info);
        try {
            prepareServerArchive(c);
            QVERIFY2(explanation.isEmpty(), "a changed table was taken for ours");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.reason(), StoreOpenError::Reason::ServerRefused);
            QCOMPARE(e.explanation(), explanation);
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
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no file") << QByteArray() << QString() << QString();
        QTest::newRow("server") << QByteArray("[archivio]\r\nserver = host=ufficio dbname=quendra user=sportello\r\n")
                                << "host=ufficio dbname=quendra user=sportello" << QString();
        QTest::newRow("commas and quotes kept")
            << QByteArray("; ufficio\n[Archivio]\nserver=host=a,b dbname='il mio, archivio'\n[altro]\nserver=x\n")
            << "host=a,b dbname='il mio, archivio'" << QString();
        QTest::newRow("quoted") << QByteArray("[archivio]\nserver=\"host=ufficio dbname=quendra\"\n")
                                << "host=ufficio dbname=quendra" << QString();
        QTest::newRow("as Notepad saves it")
            << QByteArray("\xEF\xBB\xBF[archivio]\r\nserver=host=ufficio dbname=caf\xC3\xA8\r\n")
            << QStringLiteral("host=ufficio dbname=cafè") << QString();
        QTest::newRow("a line of 4096") << QByteArray("[archivio]\nserver=" + QByteArray(4089, 'x'))
                                        << QString(4089, u'x') << QString();
        QTest::newRow("section without server") << QByteArray("[archivio]\nserver=\n") << QString()
                                                << "riga 2: la sezione [archivio] non indica il server (server=...).";
        QTest::newRow("section with no line") << QByteArray("[archivio]\n\n") << QString()
                                              << "riga 1: la sezione [archivio] non indica il server (server=...).";
        QTest::newRow("misspelled")
            << QByteArray("[archivo]\nserver=host=ufficio\n") << QString()
            << "riga 1: la sezione [archivo] non è [archivio]: manca la sezione [archivio] con il server.";
        QTest::newRow("other sections only") << QByteArray("; ufficio\n[stampa]\nserver=x\n") << QString()
                                             << "riga 2: la sezione [stampa] non è [archivio]: manca la sezione "
                                                "[archivio] con il server.";
        QTest::newRow("no header") << QByteArray("server=host=ufficio\n") << QString()
                                   << "riga 1: l'impostazione precede la sezione [archivio].";
        QTest::newRow("empty") << QByteArray("") << QString()
                               << "manca la sezione [archivio] con il server (una riga [archivio], poi server=...).";
        QTest::newRow("two servers")
            << QByteArray("[archivio]\nserver=host=uno\n\nserver=host=due\n") << QString()
            << "riga 4: secondo server= nella sezione [archivio] (il primo è alla riga 2): ne va indicato uno solo.";
        QTest::newRow("two sections")
            << QByteArray("[archivio]\nserver=host=uno\n[ARCHIVIO]\n") << QString()
            << "riga 3: la sezione [archivio] compare una seconda volta (la prima è alla riga 1): ne va scritta "
               "una sola.";
        QTest::newRow("misspelled key") << QByteArray("[archivio]\nsever=host=uno\n") << QString()
                                        << "riga 2: la sezione [archivio] non conosce l'impostazione \"sever\" "
                                           "(conosce solo server=).";
        QTest::newRow("garbage") << QByteArray("[archivio]\nserver=host=uno\nquesto non va\n") << QString()
                                 << "riga 3: la riga non è né una sezione [nome] né un'impostazione nome=valore.";
        QTest::newRow("open section") << QByteArray("[archivio\nserver=host=uno\n") << QString()
                                      << "riga 1: la sezione non è chiusa da \"]\".";
        QTest::newRow("a megabyte line") << QByteArray("[archivio]\nserver=" + QByteArray(1 << 20, 'x') + "\n")
                                         << QString() << "riga 2: la riga è più lunga di 4096 caratteri.";
        QTest::newRow("4097 characters") << QByteArray("[archivio]\nserver=" + QByteArray(4090, 'x') + "\n")
                                         << QString() << "riga 2: la riga è più lunga di 4096 caratteri.";
        QTest::newRow("Latin-1") << QByteArray("[archivio]\nserver=dbname=caf\xE8\n") << QString()
                                 << "riga 2: il testo non è leggibile (non è testo UTF-8).";
        QTest::newRow("binary") << QByteArray("[archivio]\nserver=x\n\x01\x02\x03", 23) << QString()
                                << "riga 3: la riga contiene caratteri di controllo: non è un file di testo.";
    }

    void iniFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, server);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quendra.ini"));
        if (!ini.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        try {
            const ArchiveLocation where = archiveLocation(dir.path());
            QVERIFY2(refusal.isEmpty(), "a faulty quendra.ini let the desk start");
            QCOMPARE(where.server, server);
            QCOMPARE(where.description(), server.isEmpty()
                                              ? QStringLiteral("cartella ") + QDir::toNativeSeparators(dir.path())
                                              : QStringLiteral("server ") + serverLabel(server));
        } catch (const StoreOpenError& e) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.message()));
            QCOMPARE(e.reason(), StoreOpenError::Reason::BadSettings);
            QCOMPARE(e.message(), QStringLiteral("Il file \"%1\" della cartella di lavoro non è valido: %2\n"
                                                 "Il programma non può partire.")
                                      .arg(QDir::toNativeSeparators(path), refusal));
        }
    }
};

QTEST_GUILESS_MAIN(ServerTest)
#include "test_server.moc"
