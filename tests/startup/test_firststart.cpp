// A first start on an empty folder killed while it makes the archive: the next start
// finds every file whole or makes it, and never refuses a file the program left.
#include "records/sqlitecreation.h"
#include "records/store.h"
#include "support/programrun.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace quendra;
using namespace quendra::test;

class FirstStartTest : public QObject {
    Q_OBJECT

private slots:
    void aStartKilledWhileMakingTheArchive()
    {
        // Killed as soon as the first file shows, then a little later each time: the
        // earlier program left 0-byte or table-less files here in most of these runs.
        for (int delayMs : {0, 0, 1, 2, 3, 5, 8, 12}) {
            QTemporaryDir dir;
            QProcess p;
            p.setProgram(QStringLiteral(QUENDRA_PROGRAM));
            p.setArguments({dir.path()});
            QProcessEnvironment env = environmentWithoutDisplay();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p.setProcessEnvironment(env);
            p.start();
            QVERIFY(p.waitForStarted());
            const QDeadlineTimer deadline(30000);
            while (!deadline.hasExpired() && QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden))
                QThread::usleep(200);
            QThread::msleep(static_cast<unsigned long>(delayMs));
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(10000));

            for (const TableDef& def : tableDefs())
                QVERIFY2(!holdsNothing(QDir(dir.path()).filePath(def.file)), qPrintable(def.file));
            try {
                Store store(dir.path());
                QCOMPARE(store.Data5.rowCount(), 1);
            } catch (const StoreOpenError& e) {
                QFAIL(qPrintable(QStringLiteral("killed after %1 ms: %2").arg(delayMs).arg(e.message())));
            }
        }
    }
};

QTEST_GUILESS_MAIN(FirstStartTest)
#include "test_firststart.moc"
