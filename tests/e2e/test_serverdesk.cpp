// Desks on an archive on a PostgreSQL server: what lives where, which archive the status
// bar names, a server that does not answer at start, a server lost while badges are read
// and found again, and association codes given once across desks.
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "masters/form3.h"
#include "masters/masterwindows.h"
#include "records/pgconnection.h"
#include "records/serverschema.h"
#include "throwawayserver.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace quendra;
using namespace quendra::test;

namespace {

QString banner(Form1& f)
{
    return ui(f).lblesito->text();
}

} // namespace

class ServerDeskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(sharedServer().ok(), qPrintable(sharedServer().error())); }

    // The shared tables are on the server; this desk's folder keeps only its last choice.
    void theFolderKeepsOnlyTheLastChoice()
    {
        TestWorld w;
        w.useServer(sharedServer().createDatabase());
        fillDesk(w);
        Session& s = w.open();
        QCOMPARE(s.form1().findChild<QLabel*>(QStringLiteral("lblarchivio"))->text(),
                 QStringLiteral("Archivio: server %1/%2")
                     .arg(sharedServer().socketFolder(), w.server().section(QLatin1Char('='), -1)));
        w.close();
        QStringList files = QDir(w.folder()).entryList(QDir::Files);
        files.sort();
        // The last choice and the desk's own queue of readings.
        QCOMPARE(files,
                 (QStringList{QStringLiteral("coda.mdb"), QStringLiteral("last.mdb"), QStringLiteral("quendra.ini")}));
        PgConnection c(w.server());
        QCOMPARE(c.run(QStringLiteral("select count(*) from presenze")).text(0, 0), QStringLiteral("7"));
    }

    void theStatusBarNamesTheFolder()
    {
        if (testsOnServer())
            return;
        TestWorld w;
        Session& s = w.open();
        QCOMPARE(s.form1().findChild<QLabel*>(QStringLiteral("lblarchivio"))->text(),
                 QStringLiteral("Archivio: cartella ") + QDir::toNativeSeparators(w.folder()));
    }

    // No desk starts on an empty archive of its own when its server does not answer.
    void aServerThatDoesNotAnswerStopsTheStart()
    {
        TestWorld w;
        QTemporaryDir nowhere; // a folder with no server's socket in it
        w.useServer(QStringLiteral("host=%1 user=quendra dbname=quendra").arg(nowhere.path()));
        try {
            w.open();
            QFAIL("the desk started without its server");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.reason(), StoreOpenError::Reason::ServerUnreachable);
            // libpq's own words go to standard error, not into the box.
            QCOMPARE(e.message(), QStringLiteral("Impossibile collegarsi al server dell'archivio \"%1/quendra\".\n"
                                                 "Il programma non può partire: controllare il server e la rete, "
                                                 "oppure il file quendra.ini della cartella di lavoro.")
                                      .arg(nowhere.path()));
            QVERIFY(e.detail().contains(QLatin1String("No such file or directory")));
        }
        QCOMPARE(QDir(w.folder()).entryList(QDir::Files), QStringList{QStringLiteral("quendra.ini")});
    }

    // A faulty quendra.ini beside the files an earlier copy to the server left: the desk
    // does not start, and neither reads nor writes those stale files.
    void aFaultyIniNeverFallsBackToTheFiles_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("what");
        const QByteArray server = sharedServer().conninfo(QStringLiteral("postgres")).toUtf8();
        QTest::newRow("misspelled header")
            << "[archivo]\nserver=" + server + "\n"
            << "riga 1: la sezione [archivo] non è [archivio]: manca la sezione [archivio] con il server.";
        QTest::newRow("no header") << "server=" + server + "\n"
                                   << "riga 1: l'impostazione precede la sezione [archivio].";
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                 << "riga 1: il testo non è leggibile (non è testo UTF-8).";
        QTest::newRow("two servers") << "[archivio]\nserver=" + server + "\nserver=host=altro\n"
                                     << "riga 3: secondo server= nella sezione [archivio] (il primo è alla riga 2): "
                                        "ne va indicato uno solo.";
        QTest::newRow("a megabyte line") << "[archivio]\nserver=" + server + QByteArray(1 << 20, ' ') + "x\n"
                                         << "riga 2: la riga è più lunga di 4096 caratteri.";
    }

    void aFaultyIniNeverFallsBackToTheFiles()
    {
        if (testsOnServer())
            return;
        QFETCH(QByteArray, ini);
        QFETCH(QString, what);
        TestWorld w;
        fillDesk(w);
        const QList<Row> before = w.rows(TableId::Presenze);
        QFile file(w.path(QStringLiteral("quendra.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        QHash<QString, QDateTime> stamps;
        for (const QFileInfo& fi : QDir(w.folder()).entryInfoList(QDir::Files))
            stamps[fi.fileName()] = fi.lastModified();
        try {
            w.open();
            QFAIL("the desk started on the folder's files");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.reason(), StoreOpenError::Reason::BadSettings);
            QCOMPARE(e.message(), QStringLiteral("Il file \"%1\" della cartella di lavoro non è valido: %2\n"
                                                 "Il programma non può partire.")
                                      .arg(QDir::toNativeSeparators(w.path(QStringLiteral("quendra.ini"))), what));
        }
        for (const QFileInfo& fi : QDir(w.folder()).entryInfoList(QDir::Files))
            QCOMPARE(fi.lastModified(), stamps.value(fi.fileName()));
        QVERIFY(file.remove());
        QCOMPARE(w.rows(TableId::Presenze), before);
    }

    // A standby, or a server whose sessions are read-only, is said so at start; a server
    // turned read-only under a running desk is said so at the badge.
    void aReadOnlyServerIsSaidSo()
    {
        ThrowawayServer own;
        QVERIFY2(own.ok(), qPrintable(own.error()));
        const QString info = own.createDatabase();
        const QString database = info.section(QLatin1Char('='), -1);
        TestWorld w;
        w.useServer(info);
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(presences(w, kRossi).value(0), QStringLiteral("05/03/2020"));

        // What a standby answers to a write, from a trigger: the desk's session stays as it is.
        QVERIFY(own.exec(
            info, QStringLiteral("CREATE FUNCTION sola_lettura() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                 "RAISE EXCEPTION USING ERRCODE = '25006', MESSAGE = 'cannot execute UPDATE in a "
                                 "read-only transaction'; END $$; CREATE TRIGGER sola_lettura BEFORE UPDATE ON "
                                 "presenze FOR EACH ROW EXECUTE FUNCTION sola_lettura()")));
        const QString refusal = QStringLiteral(
            "Il server dell'archivio accetta solo letture: la presenza di BIANCHI ANNA (0010002) NON è stata "
            "registrata. Rileggere il tesserino.");
        w.messages.expect(refusal);
        readBadge(f, kBianchi, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(banner(f), QStringLiteral("0010002: ") + refusal);
        QVERIFY(presences(w, kBianchi).value(0).isEmpty());
        w.close();
        QVERIFY(
            own.exec(info, QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(database)));

        try {
            w.open();
            QFAIL("a desk started on a read-only server");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.reason(), StoreOpenError::Reason::ServerRefused);
            QCOMPARE(e.message(),
                     QStringLiteral(
                         "Impossibile usare l'archivio sul server \"%1/%2\": il server accetta solo letture (è un "
                         "server di riserva, o le sue sessioni sono in sola lettura). Indicare nel file quendra.ini "
                         "il server principale (con più server, target_session_attrs=read-write sceglie quello che "
                         "accetta scritture).\nIl programma non può partire.")
                         .arg(own.socketFolder(), database));
        }
    }

    // The server goes away between two badges and comes back: the badge read meanwhile is
    // refused aloud, the next ones are stored without a restart.
    void aLostServerQueuesTheBadgeAndTheDeskGoesOn()
    {
        ThrowawayServer own;
        QVERIFY2(own.ok(), qPrintable(own.error()));
        TestWorld w;
        w.useServer(own.createDatabase());
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(presences(w, kRossi).value(0), QStringLiteral("05/03/2020"));

        QVERIFY(own.stop());
        // Known from the roster as last read: kept in the queue, said in amber.
        readBadge(f, kBianchi, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(banner(f), QStringLiteral("In attesa dell'archivio: BIANCHI ANNA (CROCE VERDE) sarà registrato "
                                           "appena possibile. — 05/03/2020"));
        auto* waiting = f.findChild<QLabel*>(QStringLiteral("lblcoda"));
        QVERIFY(waiting && waiting->isVisibleTo(&f));
        QCOMPARE(waiting->text(), QStringLiteral("Letture in attesa: 1"));
        // Not among the course's enrollments as last read: refused aloud.
        w.messages.expect(
            QStringLiteral("0020002: non trovato tra gli iscritti letti prima dell'interruzione: presenza non "
                           "registrata."));
        readBadge(f, kGialli, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(banner(f), QStringLiteral("0020002: non trovato tra gli iscritti letti prima dell'interruzione: "
                                           "presenza non registrata."));
        readBadge(f, kNeri, Suffix::Return);
        QCOMPARE(waiting->text(), QStringLiteral("Letture in attesa: 2"));

        QVERIFY(own.start());
        // Tried in the background at most once a second.
        QTRY_VERIFY_WITH_TIMEOUT(!waiting->isVisibleTo(&f), 5000);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kBianchi).value(0), QStringLiteral("05/03/2020"));
        QCOMPARE(presences(w, kNeri).value(0), QStringLiteral("05/03/2020"));
        QCOMPARE(presences(w, kRossi).value(0), QStringLiteral("05/03/2020"));
        readBadge(f, kDeSantis, Suffix::Return);
        QCOMPARE(banner(f), QStringLiteral("Presenza registrata: de Santis Rita (PROTEZIONE CIVILE) — 05/03/2020"));
        QStringList outcomes;
        for (const JournalLine& r : w.journal())
            outcomes << r.code + QLatin1Char(' ') + r.text;
        outcomes.sort();
        QCOMPARE(outcomes,
                 (QStringList{QStringLiteral("0010001 Presenza registrata: ROSSI MARIO (CROCE VERDE)"),
                              QStringLiteral("0010002 Presenza registrata dalla coda: BIANCHI ANNA (CROCE VERDE)"),
                              QStringLiteral("0020001 Presenza registrata dalla coda: NERI LUCA (PROTEZIONE CIVILE)"),
                              QStringLiteral("0020002 0020002: non trovato tra gli iscritti letti prima "
                                             "dell'interruzione: presenza non registrata."),
                              QStringLiteral("0020003 Presenza registrata: de Santis Rita (PROTEZIONE CIVILE)")}));
    }

    // "Annulla" with the server stopped waits in the queue like a badge and is applied in
    // order once the server is back.
    void annullaWithTheServerAwayWaitsInTheQueue()
    {
        ThrowawayServer own;
        QVERIFY2(own.ok(), qPrintable(own.error()));
        TestWorld w;
        w.useServer(own.createDatabase());
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        auto* annulla = f.findChild<QPushButton*>(QStringLiteral("cmdann"));
        auto* waiting = f.findChild<QLabel*>(QStringLiteral("lblcoda"));
        QVERIFY(annulla && waiting);
        readBadge(f, kVerdi, Suffix::Return); // present on day 1 from before
        QVERIFY(own.stop());
        QTest::mouseClick(annulla, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(banner(f), QStringLiteral("In attesa dell'archivio: l'annullamento della presenza di %1 (CROCE "
                                           "VERDE) sarà registrato appena possibile. — 05/03/2020")
                                .arg(kLongName));
        QCOMPARE(waiting->text(), QStringLiteral("Letture in attesa: 1"));
        readBadge(f, kBianchi, Suffix::Return);
        QCOMPARE(waiting->text(), QStringLiteral("Letture in attesa: 2"));
        QVERIFY(own.start());
        QTRY_VERIFY_WITH_TIMEOUT(!waiting->isVisibleTo(&f), 5000);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kVerdi), onDay(10, QStringLiteral("30/04/2020")));
        QCOMPARE(presences(w, kBianchi).value(0), QStringLiteral("05/03/2020"));
        QStringList texts;
        for (const JournalLine& r : w.journal())
            texts << r.text;
        QVERIFY(texts.contains(QStringLiteral("Presenza annullata dalla coda: %1 (CROCE VERDE)").arg(kLongName)));
        // Applied, it is undone in the archive as any cancellation.
        QTest::keyClick(f.findChild<FormCombo*>(QStringLiteral("cmbcod")), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(f.findChild<FormCombo*>(QStringLiteral("cmbcod")), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(presences(w, kVerdi), onDay(1, QStringLiteral("05/03/2020"), onDay(10, QStringLiteral("30/04/2020"))));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A real standby (pg_basebackup -R) named in quendra.ini: said at start with the way out.
    void aStandbyIsSaidAtStart()
    {
        ThrowawayServer primary;
        QVERIFY2(primary.ok(), qPrintable(primary.error()));
        const QString database = primary.createDatabase().section(QLatin1Char('='), -1);
        {
            PgConnection c(primary.conninfo(database));
            prepareServerArchive(c);
        }
        ThrowawayServer standby(ThrowawayServer::Durability::Fast, &primary);
        QVERIFY2(standby.ok(), qPrintable(standby.error()));
        TestWorld w;
        w.useServer(standby.conninfo(database));
        try {
            w.open();
            QFAIL("a desk started on a standby");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.reason(), StoreOpenError::Reason::ServerRefused);
            QVERIFY2(e.explanation().startsWith(QStringLiteral("il server accetta solo letture (è un server di "
                                                               "riserva")),
                     qPrintable(e.message()));
        }
    }

    // The office network as the README sets it up: a desk role with only the rights it
    // needs on an archive its owner made, over TLS whose certificate the desk verifies.
    void badgesThroughVerifiedTlsWithALeastPrivilegedRole()
    {
        ThrowawayServer own;
        QVERIFY2(own.ok(), qPrintable(own.error()));
        const QString database = own.createDatabase().section(QLatin1Char('='), -1);
        {
            PgConnection owner(own.conninfo(database)); // what "quendra-archivio crea" does
            prepareServerArchive(owner);
        }
        QString why;
        QVERIFY2(own.exec(own.conninfo(database),
                          QStringLiteral("CREATE ROLE sportello LOGIN PASSWORD 'segreta'; "
                                         "REVOKE CREATE ON SCHEMA public FROM PUBLIC; "
                                         "GRANT USAGE ON SCHEMA public TO sportello; "
                                         "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO "
                                         "sportello; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO sportello"),
                          &why),
                 qPrintable(why));
        QVERIFY2(own.enableTls(QStringLiteral("local all quendra trust\n"
                                              "hostssl all sportello 127.0.0.1/32 scram-sha-256\n")),
                 qPrintable(own.error()));
        QTemporaryDir home;
        const QString passwords = home.filePath(QStringLiteral(".pgpass"));
        QFile pass(passwords);
        QVERIFY(pass.open(QIODevice::WriteOnly));
        pass.write("localhost:*:*:sportello:segreta\n");
        pass.close();
        QVERIFY(QFile::setPermissions(passwords, QFile::ReadOwner | QFile::WriteOwner));
        const QString desk = QStringLiteral(
                                 "host=localhost hostaddr=127.0.0.1 port=%1 dbname=%2 user=sportello "
                                 "sslmode=verify-full sslrootcert=%3 passfile=%4")
                                 .arg(own.port())
                                 .arg(database, own.rootCertificate(), passwords);
        TestWorld w;
        w.useServer(desk);
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        readBadge(f, kBianchi, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kRossi).value(0), QStringLiteral("05/03/2020"));
        QCOMPARE(presences(w, kBianchi).value(0), QStringLiteral("05/03/2020"));
        PgConnection owner(own.conninfo(database));
        QCOMPARE(owner
                     .run(QStringLiteral("SELECT count(*) FROM pg_stat_ssl JOIN pg_stat_activity USING (pid) "
                                         "WHERE usename = 'sportello' AND ssl"))
                     .number(0, 0),
                 1);
        // The role cannot change the archive's shape, and nothing passes without TLS.
        QVERIFY(!owner.run(QStringLiteral("SET ROLE sportello; CREATE TABLE estranea (x text)")).ok());
        QString plain = desk;
        plain.replace(QStringLiteral("sslmode=verify-full"), QStringLiteral("sslmode=disable"));
        try {
            PgConnection c(plain);
            QFAIL("the server took a desk without TLS");
        } catch (const StoreOpenError& e) {
            QVERIFY2(e.explanation().contains(QLatin1String("pg_hba.conf")), qPrintable(e.message()));
        }
    }

    // After the server came back, another desk holding the write lock makes this desk
    // wait its own timeout again, not for ever: the badge goes into the queue.
    void theLockTimeoutHoldsAfterTheServerCameBack()
    {
        ThrowawayServer own;
        QVERIFY2(own.ok(), qPrintable(own.error()));
        TestWorld w;
        w.useServer(own.createDatabase());
        fillDesk(w);
        auto desk = openOtherDesk(w.folder(), 300);
        Form1& f = desk->session->form1();
        QVERIFY(TestWorld::activate(&f));
        readBadge(f, kRossi, Suffix::Return);
        QVERIFY(own.stop());
        readBadge(f, kBianchi, Suffix::Return); // kept in the queue
        QVERIFY(own.start());
        QTRY_COMPARE_WITH_TIMEOUT(presences(w, kBianchi).value(0), QStringLiteral("05/03/2020"), 5000);
        QUENDRA_VERIFY_MESSAGES(*desk);

        // Another program locks the volunteer's enrollment and keeps it well past the wait;
        // should the wait be endless, it lets go after a while so that the test ends.
        std::promise<bool> locked;
        std::atomic<bool> release = false;
        std::thread other([&, conninfo = w.server()] {
            PgConnection c(conninfo);
            const bool ok =
                c.run(QStringLiteral("BEGIN")).ok()
                && c.run(QStringLiteral("SELECT 1 FROM presenze WHERE prescod = '0020001' FOR UPDATE")).ok();
            locked.set_value(ok);
            for (int i = 0; i < 200 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            c.run(QStringLiteral("ROLLBACK"));
        });
        const bool holding = locked.get_future().get();
        QElapsedTimer waited;
        waited.start();
        if (holding) {
            readBadge(f, kNeri, Suffix::Return);
            // Kept in the queue once its wait for the lock is over.
            QTRY_VERIFY_WITH_TIMEOUT(ui(f).lblesito->text().startsWith(QStringLiteral("In attesa dell'archivio: NERI")),
                                     8000);
        }
        const qint64 ms = waited.elapsed();
        release = true;
        other.join();
        QVERIFY(holding);
        QUENDRA_VERIFY_MESSAGES(*desk);
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
    }

    // A desk that reads nothing while the server goes away and comes back follows the
    // other desk's presences again by itself.
    void anIdleDeskFollowsOnceTheServerIsBack()
    {
        ThrowawayServer own;
        QVERIFY2(own.ok(), qPrintable(own.error()));
        const QString archive = own.createDatabase();
        TestWorld a;
        a.useServer(archive);
        fillDesk(a);
        TestWorld b;
        b.useServer(archive);
        b.setLastUsed(kFirstAid, kFirstAidDays[0], kFirstAidDays[0]);
        Session& sa = a.open();
        Session& sb = b.open();
        QVERIFY(own.stop());
        QTest::qWait(1000); // both desks look at the server meanwhile
        QVERIFY(own.start());
        // Read right away it may wait a moment in the queue, while the desk finds the server.
        readBadge(sa.form1(), kRossi, Suffix::Return);
        QTRY_COMPARE_WITH_TIMEOUT(banner(sa.form1()),
                                  QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE) — 05/03/2020"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(rosterRow(sb.form1(), kRossi).contains(QLatin1Char('X')), 3000);
        QUENDRA_VERIFY_MESSAGES(a);
        QUENDRA_VERIFY_MESSAGES(b);
    }

    // Two desks on different folders insert associations in turn: each code once, and
    // the numbering is the server's.
    void associationCodesAreGivenOnceAcrossDesks()
    {
        const QString server = sharedServer().createDatabase();
        TestWorld a;
        a.useServer(server);
        TestWorld b;
        b.useServer(server);
        Session& sa = a.open();
        Session& sb = b.open();
        Form3& fa = sa.form3();
        Form3& fb = sb.form3();
        QVERIFY(openFromMenu(sa, "mnassagg", &fa));
        QVERIFY(openFromMenu(sb, "mnassagg", &fb));
        const auto insert = [](TestWorld& w, Form3& f, const QString& name) {
            typeInto(f.cmbass, name);
            w.messages.expect(QStringLiteral("Associazione inserita"));
            QTest::mouseClick(f.cmdins, Qt::LeftButton);
        };
        insert(a, fa, QStringLiteral("croce verde"));
        insert(b, fb, QStringLiteral("anpas"));
        insert(a, fa, QStringLiteral("misericordia"));
        QUENDRA_VERIFY_MESSAGES(a);
        QUENDRA_VERIFY_MESSAGES(b);
        QCOMPARE(rowsText(a.rows(TableId::Associazioni), {fields::CODASS, fields::ASSOC}),
                 QStringLiteral("001|CROCE VERDE\n002|ANPAS\n003|MISERICORDIA"));
        PgConnection c(server);
        QCOMPARE(c.run(QStringLiteral("SELECT numass FROM numerazione")).text(0, 0), QStringLiteral("3  "));
        QVERIFY(!QFileInfo::exists(a.path(QStringLiteral("numass.txt"))));
    }
};

QTEST_MAIN(ServerDeskTest)
#include "test_serverdesk.moc"
