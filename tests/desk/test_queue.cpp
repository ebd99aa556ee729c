// The desk's queue of readings on the files, where another desk holding the archive's
// lock past the wait is what keeps a reading from the archive: the reading waits in
// coda.mdb, survives "Esci", leaves the queue on undo, and what can no longer be applied
// is listed once the queue is empty.
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "desk/queue.h"
#include "masters/masterwindows.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

using namespace quendra;
using namespace quendra::test;

namespace {

// Another program holding the enrollments' write lock while it lives.
class HeldLock {
public:
    explicit HeldLock(const TestWorld& w)
    {
        sqlite3_open(QFile::encodeName(w.path(QStringLiteral("PRESENZE.mdb"))).constData(), &db_);
        ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldLock() { release("ROLLBACK"); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool ok() const { return ok_; }
    // Ends the other program's transaction with sql (its changes, then COMMIT).
    void release(const char* sql)
    {
        if (db_)
            sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

const QString kBianchiQueued = QStringLiteral(
    "In attesa dell'archivio: BIANCHI ANNA (CROCE VERDE) sarà registrato appena possibile. — 05/03/2020");

QLabel* waitingLabel(Form1& f)
{
    return f.findChild<QLabel*>(QStringLiteral("lblcoda"));
}

// What the program writes to standard error while it lives.
class StandardError {
public:
    StandardError()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        if (file_.open())
            ::dup2(file_.handle(), 2);
    }
    ~StandardError()
    {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    StandardError(const StandardError&) = delete;
    StandardError& operator=(const StandardError&) = delete;
    QByteArray text()
    {
        std::fflush(stderr);
        return fileBytes(file_.fileName());
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
};

template <class T>
T* control(Form1& f, const char* name)
{
    T* w = f.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

void pressCtrlZ(Form1& f)
{
    QTest::keyClick(control<FormCombo>(f, "cmbcod"), Qt::Key_Z, Qt::ControlModifier);
}

QStringList journalTexts(const TestWorld& w)
{
    QStringList out;
    for (const JournalLine& r : w.journal())
        out << r.outcome + QStringLiteral(" | ") + r.text;
    return out;
}

} // namespace

class QueueTest : public QObject {
    Q_OBJECT

private slots:
    void esciKeepsTheQueueForTheNextStart()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        HeldLock lock(w);
        QVERIFY(lock.ok());
        s.store().driver().setLockWait(50);
        readBadge(s.form1(), kBianchi, Suffix::Return);
        // After the desk's wait for the lock.
        QTRY_COMPARE_WITH_TIMEOUT(ui(s).lblesito->text(), kBianchiQueued, 5000);
        QCOMPARE(s.deskQueue()->readings(), 1);
        w.messages.expect(
            QStringLiteral("1 letture in attesa: restano salvate e saranno registrate al prossimo avvio."));
        ui(s).cmdexit->click();
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(s.ended());
        w.close();
        lock.release("ROLLBACK");
        QCOMPARE(presences(w, kBianchi), onDay(2, QStringLiteral("13/03/2020")));

        // The next start applies it first, with the reading's own time.
        Session& again = w.open();
        QTRY_COMPARE_WITH_TIMEOUT(again.deskQueue()->waiting(), 0, 3000);
        QCOMPARE(presences(w, kBianchi),
                 onDay(1, QStringLiteral("05/03/2020"), onDay(2, QStringLiteral("13/03/2020"))));
        const QList<JournalLine> lines = w.journal();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].outcome, QStringLiteral("Presenza registrata"));
        QVERIFY(!lines[0].id.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(rosterRow(again.form1(), kBianchi).contains(QLatin1Char('X')), 1000);
        QVERIFY(!waitingLabel(again.form1())->isVisibleTo(&again.form1()));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void undoTakesAQueuedReadingOut()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        HeldLock lock(w);
        s.store().driver().setLockWait(50);
        readBadge(f, kBianchi, Suffix::Return);
        readBadge(f, kRossi, Suffix::Return);
        QTRY_COMPARE_WITH_TIMEOUT(waitingLabel(f)->text(), QStringLiteral("Letture in attesa: 2"), 5000);
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("Lettura annullata: ROSSI MARIO (CROCE VERDE)"));
        QCOMPARE(waitingLabel(f)->text(), QStringLiteral("Letture in attesa: 1"));
        QVERIFY(codeBoxReady(f));
        lock.release("ROLLBACK");
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->waiting(), 0, 3000);
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QCOMPARE(presences(w, kBianchi).value(0), QStringLiteral("05/03/2020"));
        // Applied, it is undone in the archive as any registration.
        QVERIFY(ui(f).cmdannultima->isEnabled());
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(presences(w, kBianchi), onDay(2, QStringLiteral("13/03/2020")));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void whatCanNoLongerBeAppliedIsListed()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        HeldLock lock(w);
        s.store().driver().setLockWait(50);
        readBadge(s.form1(), kBianchi, Suffix::Return);
        readBadge(s.form1(), kRossi, Suffix::Return);
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->readings(), 2, 5000);
        // The other desk takes Bianchi's enrollment away before letting go.
        w.messages.expect(
            QStringLiteral("Letture della coda non registrate:\nBIANCHI ANNA (0010002): non è più "
                           "iscritto al corso PRIMO SOCCORSO"));
        lock.release("DELETE FROM PRESENZE WHERE PRESCOD = '0010002'; COMMIT");
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->waiting(), 0, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(w.messages.problems().isEmpty(), 1000);
        QCOMPARE(presences(w, kRossi).value(0), QStringLiteral("05/03/2020"));
        // The banner that said Rossi waited says he is registered now.
        QCOMPARE(ui(s).lblesito->text(), QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE) — 05/03/2020"));
        QCOMPARE(ui(s).lblesito->kind(), BannerKind::Registered);
        QStringList outcomes;
        for (const JournalLine& r : w.journal())
            outcomes << r.outcome;
        QCOMPARE(outcomes,
                 (QStringList{QStringLiteral("Non registrata dalla coda"), QStringLiteral("Presenza registrata")}));
        QVERIFY(codeBoxReady(s.form1()));
    }

    // "Annulla" while another desk holds the archive waits in the queue like a badge, with
    // what the day held as the enrollments were last read: here a date other than the
    // course's, which the cancellation clears and its undo gives back.
    void annullaWaitsInTheQueueAndIsUndoneToWhatTheDayHeld()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        auto* day = control<QLineEdit>(f, "dataatt");
        auto* annulla = control<QPushButton>(f, "cmdann");
        auto* banner = control<Banner>(f, "lblesito");
        readBadge(f, kBianchi, Suffix::Return);
        QCOMPARE(presences(w, kBianchi), onDay(1, kFirstAidDays[0], onDay(2, QStringLiteral("13/03/2020"))));
        // The second course day, whose field holds 13/03/2020 for Bianchi.
        day->setFocus();
        day->setText(kFirstAidDays[1]);
        QTest::keyClick(day, Qt::Key_Return);
        HeldLock lock(w);
        QVERIFY(lock.ok());
        s.store().driver().setLockWait(50);
        QTest::mouseClick(annulla, Qt::LeftButton);
        QCOMPARE(banner->text(), QStringLiteral("In attesa dell'archivio: l'annullamento della presenza di BIANCHI "
                                                "ANNA (CROCE VERDE) sarà registrato appena possibile. — 12/03/2020"));
        QCOMPARE(banner->kind(), BannerKind::Queued);
        QCOMPARE(waitingLabel(f)->text(), QStringLiteral("Letture in attesa: 1"));
        // Behind it: a badge, and a code the enrollments as last read do not hold, refused
        // aloud with its code in front as on the banner.
        readBadge(f, kRossi, Suffix::Return);
        QTRY_COMPARE_WITH_TIMEOUT(waitingLabel(f)->text(), QStringLiteral("Letture in attesa: 2"), 5000);
        const QString notFound = QStringLiteral(
            "0020002: non trovato tra gli iscritti letti prima dell'interruzione: presenza non registrata.");
        w.messages.expect(notFound);
        readBadge(f, kGialli, Suffix::Return);
        QTRY_VERIFY_WITH_TIMEOUT(w.messages.problems().isEmpty(), 5000);
        QCOMPARE(banner->text(), notFound);
        w.messages.expect(QStringLiteral(
            "0020002: non trovato tra gli iscritti letti prima dell'interruzione: presenza non annullata."));
        QTest::mouseClick(annulla, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(s.deskQueue()->readings(), 2);
        QCOMPARE(presences(w, kBianchi), onDay(1, kFirstAidDays[0], onDay(2, QStringLiteral("13/03/2020"))));

        lock.release("ROLLBACK");
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->waiting(), 0, 3000);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kBianchi), onDay(1, kFirstAidDays[0]));
        QCOMPARE(presences(w, kRossi), onDay(2, kFirstAidDays[1]));
        const QStringList lines = journalTexts(w);
        QVERIFY(lines.contains(
            QStringLiteral("Presenza annullata | Presenza annullata dalla coda: BIANCHI ANNA (CROCE VERDE)")));
        QVERIFY(lines.indexOf(
                    QStringLiteral("Presenza annullata | Presenza annullata dalla coda: BIANCHI ANNA (CROCE VERDE)"))
                < lines.indexOf(
                    QStringLiteral("Presenza registrata | Presenza registrata dalla coda: ROSSI MARIO (CROCE VERDE)")));

        // Undone, Rossi's presence goes, and Bianchi's day gets back the date it held.
        pressCtrlZ(f);
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        pressCtrlZ(f);
        QCOMPARE(banner->text(),
                 QStringLiteral("Ripristinata la presenza di BIANCHI ANNA (CROCE VERDE) del 13/03/2020"));
        QCOMPARE(presences(w, kBianchi), onDay(1, kFirstAidDays[0], onDay(2, QStringLiteral("13/03/2020"))));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A badge queued on a day that holds another date: withdrawn by its undo while it
    // waits, the day keeps that date; applied and then undone, the day gets it back.
    void aQueuedBadgeOnADayHoldingAnotherDateIsUndoneToThatDate()
    {
        TestWorld w;
        fillDesk(w, kFirstAidDays[1]);
        Session& s = w.open();
        Form1& f = s.form1();
        auto* banner = control<Banner>(f, "lblesito");
        const QStringList held = onDay(2, QStringLiteral("13/03/2020"));
        HeldLock lock(w);
        QVERIFY(lock.ok());
        s.store().driver().setLockWait(50);
        readBadge(f, kBianchi, Suffix::Return);
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->readings(), 1, 5000);
        pressCtrlZ(f);
        QCOMPARE(s.deskQueue()->readings(), 0);
        readBadge(f, kBianchi, Suffix::Return);
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->readings(), 1, 5000);
        lock.release("ROLLBACK");
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->waiting(), 0, 3000);
        QCOMPARE(presences(w, kBianchi), onDay(2, kFirstAidDays[1]));
        pressCtrlZ(f);
        QCOMPARE(banner->text(),
                 QStringLiteral("Ripristinata la presenza di BIANCHI ANNA (CROCE VERDE) del 13/03/2020"));
        QCOMPARE(presences(w, kBianchi), held);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Another desk's lock is what the queue waits out: its tries once a second say nothing.
    void theTriesBehindAnotherDesksLockSayNothing()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        HeldLock lock(w);
        QVERIFY(lock.ok());
        s.store().driver().setLockWait(50);
        readBadge(s.form1(), kBianchi, Suffix::Return);
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->readings(), 1, 5000);
        StandardError err;
        QTest::qWait(3500);
        QCOMPARE(s.deskQueue()->readings(), 1);
        QCOMPARE(err.text(), QByteArray());
        lock.release("ROLLBACK");
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->waiting(), 0, 3000);
    }

    // The operator leaves another window of the program open while badges are read: the
    // readings that waited in the queue still show in the roster and the counter once
    // applied, as the ones registered straight away do.
    void queuedReadingsShowInTheRosterBesideAnotherWindow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("courses window") << QStringLiteral("mncorsoagg");
        QTest::newRow("enrollment window") << QStringLiteral("mniscr");
    }
    void queuedReadingsShowInTheRosterBesideAnotherWindow()
    {
        QFETCH(QString, action);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QAction* open = f.findChild<QAction*>(action);
        QVERIFY(open);
        open->trigger();
        QTRY_VERIFY(QApplication::activeWindow() && QApplication::activeWindow() != &f);
        QWidget* other = QApplication::activeWindow();
        const QString present = ui(f).textpres->text();
        const QString rossiBefore = rosterRow(f, kRossi);
        QVERIFY(!rossiBefore.contains(QLatin1Char('X')));
        HeldLock lock(w);
        QVERIFY(lock.ok());
        s.store().driver().setLockWait(50);
        readBadge(f, kRossi, Suffix::Return);
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->readings(), 1, 5000);
        lock.release("ROLLBACK");
        QTRY_COMPARE_WITH_TIMEOUT(s.deskQueue()->waiting(), 0, 3000);
        QCOMPARE(presences(w, kRossi), onDay(1, QStringLiteral("05/03/2020")));
        QVERIFY(other->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(rosterRow(f, kRossi).contains(QLatin1Char('X')), 2000);
        QCOMPARE(ui(f).textpres->text(), QString::number(present.toInt() + 1));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void theQueueIsOneDesksOwn()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        QVERIFY(s.deskQueue()->available());
        auto other = openOtherDesk(w.folder(), 50);
        QVERIFY(!other->session->deskQueue()->available());
    }

    void aFileNotOursUnderTheQueuesNameStopsTheStart()
    {
        TestWorld w;
        fillDesk(w);
        QFile f(w.path(QStringLiteral("coda.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("appunti del banco\n");
        f.close();
        try {
            w.open();
            QFAIL("the desk started on a file of another program");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.file(), QStringLiteral("coda.mdb"));
            QCOMPARE(e.reason(), StoreOpenError::Reason::NotDatabase);
        }
        QCOMPARE(fileBytes(w.path(QStringLiteral("coda.mdb"))), QByteArray("appunti del banco\n"));
    }
};

QTEST_MAIN(QueueTest)
#include "test_queue.moc"
