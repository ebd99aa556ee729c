// Two desks in processes of their own, on two folders, read badges at a reader's pace into
// one archive on a PostgreSQL server while a third renames a course and inserts
// associations; then again with the server stopped for ten seconds in the middle.
#include "records/pgconnection.h"
#include "support/testworld.h"
#include "throwawayserver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <memory>

using namespace quendra;
using namespace quendra::test;

namespace {

// The same date is written out in the SQL of fillOffice as CORSO A's date and first day. The desks
// start on it and presentOnServer looks for it, so all of them must change together.
const QString kDay = QStringLiteral("05/03/2020");

// Builds the codes fillOffice gives its volunteers: the association's three digits, then the
// number padded to four. codesOf("001", 2) gives 0010001 and 0010002.
QStringList codesOf(const QString& assoc, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << assoc + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    return out;
}

// Two associations of 200 volunteers each, all enrolled in CORSO A; 50 also in CORSO B.
bool fillOffice(PgConnection& c)
{
    // The enrollments are selected from part, so the volunteers must be inserted before them.
    // CORSO B gets 0010001 to 0010050, the 50 rows a rename must carry along. The numbering starts
    // at 2 because codes 001 and 002 are already taken.
    return c
        .run(QStringLiteral(
            "INSERT INTO associazioni (codass, assoc, numpart) VALUES ('001', 'CROCE VERDE', '0200'), "
            "('002', 'ANPAS', '0200');"
            "INSERT INTO part (codpart, nomepart) SELECT a || lpad(i::text, 4, '0'), "
            "'VOLONTARIO ' || a || ' ' || i FROM generate_series(1, 200) i, (VALUES ('001'), ('002')) v(a);"
            "INSERT INTO corsi (corso, datacorso, giorno1) VALUES ('CORSO A', '05/03/2020', '05/03/2020'), "
            "('CORSO B', '06/03/2020', '06/03/2020');"
            "INSERT INTO presenze (prescorso, prescodata, prescod, presnome, presass) "
            "SELECT 'CORSO A', '05/03/2020', codpart, nomepart, CASE WHEN codpart LIKE '001%' THEN "
            "'CROCE VERDE' ELSE 'ANPAS' END FROM part ORDER BY codpart;"
            "INSERT INTO presenze (prescorso, prescodata, prescod, presnome, presass) "
            "SELECT 'CORSO B', '06/03/2020', codpart, nomepart, 'CROCE VERDE' FROM part "
            "WHERE codpart LIKE '001%' ORDER BY codpart LIMIT 50;"
            "INSERT INTO numerazione (numass) VALUES ('  2')"))
        .ok();
}

// Owns one desk process. When a failed check leaves the test early, destroying the QProcess kills
// a desk that is still running.
struct Robot {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    void start(const QStringList& args) { process->start(QStringLiteral(QUENDRA_DESKROBOT), args); }
    QStringList lines()
    {
        // Blocks until the desk ends, for three minutes at most. A desk still running then yields
        // only the lines received so far.
        process->waitForFinished(180000);
        // The offscreen platform's complaints aside, what went wrong in the desk is shown.
        for (const QString& l : QString::fromUtf8(process->readAllStandardError()).split(QLatin1Char('\n')))
            if (!l.isEmpty() && !l.contains(QLatin1String("This plugin does not support"))
                && !l.contains(QLatin1String("XDG_RUNTIME_DIR")))
                qWarning("desk: %s", qPrintable(l));
        return QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// code -> the banner after its badge.
QHash<QString, QString> outcomes(const QStringList& lines)
{
    // Keyed by code, so the size counts distinct badges, and a code read twice keeps its last
    // banner. "BADGE 0010001|text" is cut at the first bar; a later bar stays in the banner.
    QHash<QString, QString> out;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("BADGE ")))
            out.insert(l.mid(6).section(QLatin1Char('|'), 0, 0), l.section(QLatin1Char('|'), 1));
    return out;
}

// The codes marked present on kDay in CORSO A, whichever desk read them and whether they went
// straight to the server or through a queue.
QSet<QString> presentOnServer(PgConnection& c)
{
    QSet<QString> out;
    const PgResult r =
        c.exec(QStringLiteral("SELECT prescod FROM presenze WHERE prescorso = 'CORSO A' AND presgg1 = $1"), {kDay});
    for (int i = 0; i < r.rows(); ++i)
        out.insert(r.text(i, 0));
    return out;
}

// Every enrollment under a course that exists, and no association code given twice.
void checkNames(PgConnection& c, int associations)
{
    // A failed comparison returns from this helper only: the test is marked as failed, but the
    // caller goes on.
    QCOMPARE(c.run(QStringLiteral("SELECT count(*) FROM presenze WHERE prescorso NOT IN (SELECT corso FROM corsi)"))
                 .number(0, 0),
             0);
    QCOMPARE(c.run(QStringLiteral("SELECT count(*) FROM associazioni")).number(0, 0), associations);
    // Together with the total above, an equal distinct count proves that no code is shared: ten
    // rows with one code repeated would give 9 here.
    QCOMPARE(c.run(QStringLiteral("SELECT count(DISTINCT codass) FROM associazioni")).number(0, 0), associations);
}

} // namespace

// The tests share one server, one archive and three desk folders, and they build on each other in
// the order they are declared. The first renames CORSO B to CORSO C, and the rows of the second
// carry the name on to D and then E. Only presences and journal are cleared in between;
// associations accumulate.
class DesksTogetherTest : public QObject {
    Q_OBJECT

    ThrowawayServer server_;
    QString archive_;
    // Desks 0 and 1 read badges and desk 2 is the office. The folders outlive the processes
    // started on them, which lets a new process find what a killed one left.
    std::unique_ptr<TestWorld> desks_[3];

private slots:
    void initTestCase()
    {
        QVERIFY2(server_.ok(), qPrintable(server_.error()));
        archive_ = server_.createDatabase();
        for (auto& d : desks_) {
            d = std::make_unique<TestWorld>();
            d->useServer(archive_);
            // The robots never choose a course: they read badges into the one remembered here.
            d->setLastUsed(QStringLiteral("CORSO A"), kDay, kDay);
        }
        PgConnection c(archive_);
        QVERIFY(fillOffice(c));
    }

    void twoDesksAndAnOffice()
    {
        Robot a, b, office;
        a.start(QStringList{QStringLiteral("badges"), desks_[0]->folder(), QStringLiteral("5")} + codesOf("001", 200));
        b.start(QStringList{QStringLiteral("badges"), desks_[1]->folder(), QStringLiteral("5")} + codesOf("002", 200));
        office.start({QStringLiteral("office"), desks_[2]->folder(), QStringLiteral("CORSO B"),
                      QStringLiteral("CORSO C"), QStringLiteral("8"), QStringLiteral("SEZIONE")});
        const QHash<QString, QString> fromA = outcomes(a.lines());
        const QHash<QString, QString> fromB = outcomes(b.lines());
        const QStringList fromOffice = office.lines();
        QCOMPARE(fromA.size() + fromB.size(), 400);
        // Nothing interrupts the server in this test, so an amber banner, a reading put off to the
        // queue, fails here too.
        for (const auto* desk : {&fromA, &fromB})
            for (auto it = desk->begin(); it != desk->end(); ++it)
                QVERIFY2(it.value().startsWith(QStringLiteral("Presenza registrata: ")),
                         qPrintable(it.key() + it.value()));
        QVERIFY2(fromOffice.contains(QStringLiteral("MSG Corso modificato")), qPrintable(fromOffice.join('\n')));
        QCOMPARE(fromOffice.count(QStringLiteral("MSG Associazione inserita")), 8);

        PgConnection c(archive_);
        QCOMPARE(presentOnServer(c).size(), 400);
        QCOMPARE(c.run(QStringLiteral("SELECT count(*) FROM presenze WHERE prescorso = 'CORSO C'")).number(0, 0), 50);
        QCOMPARE(c.run(QStringLiteral("SELECT count(*) FROM corsi WHERE corso = 'CORSO B'")).number(0, 0), 0);
        checkNames(c, 10);
        // The two associations of fillOffice and the eight new ones make 10, stored three
        // characters wide with the blank behind.
        QCOMPARE(c.run(QStringLiteral("SELECT numass FROM numerazione")).text(0, 0), QStringLiteral("10 "));
    }

    // Stopped for ten seconds while the badges come, then every desk's connection killed
    // again and again for ten seconds: every badge is acknowledged, green or amber, and
    // every one is on the server afterwards, applied exactly once.
    void theArchiveGoesAwayForTenSeconds_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("server stopped") << true;
        QTest::newRow("connections killed") << false;
    }

    void theArchiveGoesAwayForTenSeconds()
    {
        QFETCH(bool, stopped);
        {
            PgConnection c(archive_);
            // Presences left by the test or row before would make every badge look stored, and old
            // journal lines would spoil the count of 360.
            QVERIFY(c.run(QStringLiteral("UPDATE presenze SET presgg1 = ''; DELETE FROM letture")).ok());
        }
        Robot a, b, office;
        // 180 badges with a pause of 80 ms take at least 14.4 seconds, so reading goes on past the
        // three seconds of lead and the ten of interruption.
        a.start(QStringList{QStringLiteral("badges"), desks_[0]->folder(), QStringLiteral("80")} + codesOf("001", 180));
        b.start(QStringList{QStringLiteral("badges"), desks_[1]->folder(), QStringLiteral("80")} + codesOf("002", 180));
        // Each row renames the course the previous one left, so the second cannot run without the
        // first. The prefixes differ so that the second row's associations have new names.
        office.start({QStringLiteral("office"), desks_[2]->folder(),
                      QString::fromLatin1(stopped ? "CORSO C" : "CORSO D"),
                      QString::fromLatin1(stopped ? "CORSO D" : "CORSO E"), QStringLiteral("40"),
                      QString::fromLatin1(stopped ? "GRUPPO" : "SQUADRA")});
        // Gives the desks time to open their sessions: a desk that finds no server at start does
        // not start at all.
        QTest::qWait(3000);
        if (stopped) {
            QVERIFY(server_.stop());
            QTest::qWait(10000);
            QVERIFY(server_.start());
        } else {
            // The query spares its own backend, as this connection may carry the same application
            // name as the desks. A round every 300 ms also hits desks that have just reconnected.
            PgConnection killer(archive_);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000) {
                QVERIFY(killer
                            .run(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                                "application_name = 'quendra' AND pid <> pg_backend_pid()"))
                            .ok());
                QTest::qWait(300);
            }
        }
        const QStringList lines = a.lines() + b.lines();
        QHash<QString, QString> all = outcomes(lines);
        // Called to wait for the office to end before the tables are counted. Its lines are not
        // checked, since a rename or insertion may fall into the interruption.
        office.lines();
        QCOMPARE(all.size(), 360);
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^MSG "))), QStringList());
        // One line per badge desk: both emptied their queues before ending, so the presences can
        // be checked right away.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^QUEUE "))),
                 (QStringList{QStringLiteral("QUEUE 0"), QStringLiteral("QUEUE 0")}));

        PgConnection c(archive_);
        const QSet<QString> stored = presentOnServer(c);
        int queued = 0;
        for (auto it = all.begin(); it != all.end(); ++it) {
            const bool registered = it.value().startsWith(QStringLiteral("Presenza registrata: "));
            const bool waited = it.value().startsWith(QStringLiteral("In attesa dell'archivio: "));
            queued += waited ? 1 : 0;
            QVERIFY2(registered || waited, qPrintable(it.key() + QStringLiteral(": ") + it.value()));
            QVERIFY2(stored.contains(it.key()), qPrintable(it.key() + QStringLiteral(" not stored: ") + it.value()));
        }
        // Without a single amber badge the interruption went unnoticed, and the checks above would
        // have proved nothing about the queue.
        QVERIFY2(queued > 0, "the archive was never missed");
        qInfo("%d badges waited in the queues, %d registered at once", queued, int(all.size()) - queued);
        // Each reading applied once: one journal line of a registered presence per badge.
        const PgResult once = c.run(QStringLiteral(
            "SELECT letcod, count(*) FROM letture WHERE letesito = 'Presenza registrata' GROUP BY letcod "
            "HAVING count(*) <> 1 UNION ALL SELECT 'lines', count(*) FROM letture WHERE letesito <> "
            "'Presenza registrata'"));
        QVERIFY(once.ok());
        // The second SELECT always gives one row, so a single row means that no code has more than
        // one registered line. That row's count, 0, rules out journal lines with another outcome.
        QCOMPARE(once.rows(), 1);
        QCOMPARE(once.number(0, 1), 0);
        // A code with no line at all forms no group in the query above; only this total of two
        // times 180 would show it.
        QCOMPARE(c.run(QStringLiteral("SELECT count(*) FROM letture")).number(0, 0), 360);
        const int associations =
            static_cast<int>(c.run(QStringLiteral("SELECT count(*) FROM associazioni")).number(0, 0));
        // How many of the 40 insertions succeed depends on the interruption, so only growth beyond
        // the first test's 10 is required, and checkNames gets the number found.
        QVERIFY(associations > 10);
        checkNames(c, associations);
    }

    // A desk killed with five readings in its queue: started again with the server back,
    // it applies all five.
    void aDeskKilledWithReadingsQueued()
    {
        {
            PgConnection c(archive_);
            QVERIFY(c.run(QStringLiteral("UPDATE presenze SET presgg1 = ''; DELETE FROM letture")).ok());
        }
        Robot desk;
        desk.start(QStringList{QStringLiteral("hold"), desks_[0]->folder(), QStringLiteral("100")} + codesOf("001", 5));
        QVERIFY(desk.process->waitForReadyRead(60000));
        // READY is printed once the session is open. Stopping the server any earlier could keep
        // the desk from starting.
        QCOMPARE(desk.process->readLine().trimmed(), QByteArray("READY"));
        QVERIFY(server_.stop());
        // The desk waits for a whole line, so the newline is what lets it go on; the word itself
        // is not looked at.
        desk.process->write("go\n");
        QByteArray said;
        // Output arrives in pieces, so it is gathered until HELD appears, for 30 seconds at most.
        for (int i = 0; i < 300 && !said.contains("HELD"); ++i) {
            desk.process->waitForReadyRead(100);
            said += desk.process->readAll();
        }
        QVERIFY2(said.contains("HELD"), said.constData());
        QCOMPARE(said.count("In attesa dell'archivio: "), 5);
        desk.process->kill(); // SIGKILL: nothing of the program runs any more
        QVERIFY(desk.process->waitForFinished(10000));
        // Started only after the desk is dead, so that none of the five can reach the server from
        // the old process; the count of 0 below confirms it.
        QVERIFY(server_.start());
        {
            PgConnection c(archive_);
            QCOMPARE(presentOnServer(c).size(), 0);
        }

        Robot again;
        // Same folder, no codes: the desk has only the queue left there to work on. QUEUE 0 must
        // be its sole line, so no message was shown either.
        again.start({QStringLiteral("badges"), desks_[0]->folder(), QStringLiteral("0")});
        QCOMPARE(again.lines(), QStringList{QStringLiteral("QUEUE 0")});
        PgConnection c(archive_);
        const QStringList five = codesOf("001", 5);
        QCOMPARE(presentOnServer(c), QSet<QString>(five.begin(), five.end()));
        // Five distinct, non-empty ids show that each reading kept an identity of its own through
        // the kill and the restart.
        QCOMPARE(c.run(QStringLiteral("SELECT count(DISTINCT letid) FROM letture WHERE letesito = 'Presenza "
                                      "registrata' AND letid <> ''"))
                     .number(0, 0),
                 5);
    }
};

QTEST_MAIN(DesksTogetherTest)
#include "test_deskstogether.moc"
