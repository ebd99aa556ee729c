// Another desk keeps the archive's write lock while badges arrive: each badge waits at
// most two seconds for it, the badges read meanwhile are kept in order, and every one
// ends registered or refused by name, with its line in the journal of readings.
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "desk/pendingreadings.h"

#include <QElapsedTimer>
#include <QTimer>
#include <sqlite3.h>

using namespace quendra;
using namespace quendra::test;

namespace {

// Ten volunteers of CROCE VERDE enrolled in PRIMO SOCCORSO, none present yet.
QStringList tenEnrolled(TestWorld& w)
{
    w.addAssociation(QStringLiteral("001"), kGreen, QStringLiteral("0010"));
    w.addCourse(kFirstAid, kFirstAidDays);
    QStringList codes;
    for (int i = 1; i <= 10; ++i) {
        const QString code = QStringLiteral("001%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("VOLONTARIO %1").arg(i, 2, 10, QLatin1Char('0'));
        w.addVolunteer(code, name);
        w.enroll(kFirstAid, kFirstAidDays[0], code, name, kGreen);
        codes << code;
    }
    w.setLastUsed(kFirstAid, kFirstAidDays[0], kFirstAidDays[0]);
    return codes;
}

// A second connection that takes the write lock of PRESENZE.mdb now and lets it go after ms.
class OtherDeskLock {
public:
    OtherDeskLock(const QString& file, int ms)
    {
        ok = sqlite3_open(QFile::encodeName(file).constData(), &db_) == SQLITE_OK
             && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        QTimer::singleShot(ms, [this] { release(); });
    }
    ~OtherDeskLock()
    {
        release();
        sqlite3_close(db_);
    }
    void release()
    {
        if (held) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            held = false;
        }
    }
    bool ok = false;
    bool held = true;

private:
    sqlite3* db_ = nullptr;
};

} // namespace

class ArchiveWaitTest : public QObject {
    Q_OBJECT

private slots:
    void tenBadgesWhileTheArchiveIsLocked_data()
    {
        QTest::addColumn<int>("lockMs");
        QTest::newRow("lock kept 1 s") << 1000;
        QTest::newRow("lock kept 10 s") << 10000;
    }

    void tenBadgesWhileTheArchiveIsLocked()
    {
        if (testsOnServer())
            QSKIP("the database files' lock; the server's own is tested with its desks");
        QFETCH(int, lockMs);
        TestWorld w;
        const QStringList codes = tenEnrolled(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // Past the wait the badges go into the desk's queue, said in amber, and are
        // registered once the lock is gone: none is refused.
        const bool long_ = lockMs > PendingReadings::kArchiveWaitMs;
        OtherDeskLock lock(w.path(QStringLiteral("PRESENZE.mdb")), lockMs);
        QVERIFY(lock.ok);
        // The desk stays responsive: the window goes on working while it waits.
        QString bannerWhileWaiting;
        QTimer::singleShot(500, [&] { bannerWhileWaiting = ui(f).lblesito->text(); });
        int read = 0;
        QList<QDateTime> readAt(codes.size());
        for (int i = 0; i < codes.size(); ++i)
            QTimer::singleShot(300 * i, [&, i, code = codes[i]] {
                readAt[i] = QDateTime::currentDateTime();
                readBadge(f, code, Suffix::Return);
                ++read;
            });
        QTRY_COMPARE_WITH_TIMEOUT(read, 10, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w.journal().size(), 10, 20000);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(bannerWhileWaiting, QStringLiteral("In attesa dell'archivio…"));
        const QList<JournalLine> lines = w.journal();
        for (int i = 0; i < codes.size(); ++i) {
            QCOMPARE(lines[i].code, codes[i]);
            QCOMPARE(presences(w, codes[i]), onDay(1, QStringLiteral("05/03/2020")));
            QCOMPARE(lines[i].outcome, QStringLiteral("Presenza registrata"));
            // On record with the time it was read, not the time the archive let it in.
            const QDateTime at = QDateTime::fromString(lines[i].time, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            QVERIFY2(at.isValid() && qAbs(readAt[i].msecsTo(at)) < 250,
                     qPrintable(lines[i].time + QLatin1String(" read at ")
                                + readAt[i].toString(QStringLiteral("HH:mm:ss.zzz"))));
            if (long_)
                QVERIFY2(lines[i].text.contains(QLatin1String("dalla coda")), qPrintable(lines[i].text));
        }
        QTRY_COMPARE_WITH_TIMEOUT(ui(f).textpres->text(), QStringLiteral("10"), 2000);
        QVERIFY(codeBoxReady(f));
    }
};

QTEST_MAIN(ArchiveWaitTest)
#include "test_archivewait.moc"
