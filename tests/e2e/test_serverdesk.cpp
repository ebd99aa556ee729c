// Desks on an archive on a PostgreSQL server: what lives where, which archive the status
// bar names, a server that does not answer at start, a server lost while badges are read
// and found again, and association codes given once across desks.
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "masters/form3.h"
#include "masters/masterwindows.h"
#include "records/pgconnection.h"
#include "throwawayserver.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

QString banner(Form1& f)
{
    return f.lblesito->text();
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
        QCOMPARE(files, (QStringList{QStringLiteral("last.mdb"), QStringLiteral("quendra.ini")}));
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
        w.useServer(sharedServer().conninfo(QStringLiteral("nessuno")));
        try {
            w.open();
            QFAIL("the desk started without its server");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.reason(), StoreOpenError::Reason::ServerUnreachable);
            QVERIFY2(
                e.message().startsWith(QStringLiteral("Impossibile collegarsi al server dell'archivio \"%1/nessuno\"")
                                           .arg(sharedServer().socketFolder())),
                qPrintable(e.message()));
            QVERIFY(
                e.message().endsWith(QStringLiteral("Il programma non può partire: controllare il server e la rete, "
                                                    "oppure il file quendra.ini della cartella di lavoro.")));
        }
        QCOMPARE(QDir(w.folder()).entryList(QDir::Files), QStringList{QStringLiteral("quendra.ini")});
    }

    // The server goes away between two badges and comes back: the badge read meanwhile is
    // refused aloud, the next ones are stored without a restart.
    void aLostServerRefusesTheBadgeAndTheDeskGoesOn()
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
        const QString refusal = QStringLiteral(
            "Server dell'archivio non raggiungibile: la presenza di BIANCHI ANNA "
            "(0010002) NON è stata registrata.");
        w.messages.expect(refusal);
        readBadge(f, kBianchi, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(banner(f), QStringLiteral("0010002: ") + refusal);

        QVERIFY(own.start());
        QTest::qWait(600); // the desk tries its server again at most twice a second
        readBadge(f, kBianchi, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(banner(f), QStringLiteral("Presenza registrata: BIANCHI ANNA (CROCE VERDE) — 05/03/2020"));
        readBadge(f, kNeri, Suffix::Return);
        QCOMPARE(presences(w, kBianchi).value(0), QStringLiteral("05/03/2020"));
        QCOMPARE(presences(w, kNeri).value(0), QStringLiteral("05/03/2020"));
        QCOMPARE(presences(w, kRossi).value(0), QStringLiteral("05/03/2020"));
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
        QCOMPARE(rowsText(a.rows(TableId::Associazioni), {QStringLiteral("CODASS"), QStringLiteral("ASSOC")}),
                 QStringLiteral("001|CROCE VERDE\n002|ANPAS\n003|MISERICORDIA"));
        PgConnection c(server);
        QCOMPARE(c.run(QStringLiteral("SELECT numass FROM numerazione")).text(0, 0), QStringLiteral("3  "));
        QVERIFY(!QFileInfo::exists(a.path(QStringLiteral("numass.txt"))));
    }
};

QTEST_MAIN(ServerDeskTest)
#include "test_serverdesk.moc"
