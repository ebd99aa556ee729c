// Undoing the desk's last readings with Ctrl+Z or "Annulla ultima lettura".
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "records/store.h"
#include "records/scan.h"

#include <QFile>
#include <QPushButton>
#include <sqlite3.h>

using namespace quendra;
using namespace quendra::test;

namespace {

// The day the readings fall on when fillDesk is given no other, and the first day of the course.
const QString kDay1 = QStringLiteral("05/03/2020");

// The key goes straight to the given widget, so a test can try the shortcut from different places
// in the window.
void pressCtrlZ(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
}

// The journal's outcomes in its own order, newest last, so that back() is the latest action.
QStringList outcomes(const TestWorld& w)
{
    QStringList out;
    for (const JournalLine& l : w.journal())
        out << l.outcome;
    return out;
}

} // namespace

// Undo goes back one action at a time, newest first. Readings that changed nothing take a step
// too, and a step leaves the list only when its undo is carried out or, having nothing to restore,
// is reported as no change. Each test builds its own world, so no history passes between them.
class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void backThroughTheReadingsToTheExactPreviousValues()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(!ui(f).cmdannultima->isEnabled());
        readBadge(f, kRossi, Suffix::Return);
        readBadge(f, kRossi, Suffix::Return); // already present
        readBadge(f, kBianchi, Suffix::Return);
        // BIANCHI already has day 2 filled in. The nested onDay calls build the expected ten
        // fields, the outer one adding day 1 to the inner list; the undo must take away day 1
        // alone.
        QCOMPARE(presences(w, kBianchi), onDay(1, kDay1, onDay(2, QStringLiteral("13/03/2020"))));
        QVERIFY(ui(f).cmdannultima->isEnabled());

        // Ctrl+Z in the code box undoes the reading, not the box's typing.
        pressCtrlZ(ui(f).cmbcod->lineEdit());
        QCOMPARE(ui(f).cmbcod->text(), kBianchi);
        QCOMPARE(presences(w, kBianchi), onDay(2, QStringLiteral("13/03/2020")));
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Annullata la presenza di BIANCHI ANNA (CROCE VERDE) del 05/03/2020"));
        QCOMPARE(ui(f).lblesito->kind(), BannerKind::Cancelled);
        // VERDI is present on this day from the start, so the three readings brought the count to
        // 3. Undoing BIANCHI gives 2, and undoing ROSSI's first reading later gives 1.
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("2"));
        QVERIFY(codeBoxReady(f));

        // The second reading of ROSSI had found him present: undoing it keeps him so.
        QTest::mouseClick(ui(f).cmdannultima, Qt::LeftButton);
        QCOMPARE(presences(w, kRossi), onDay(1, kDay1));
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Lettura annullata (nessuna modifica): ROSSI MARIO (CROCE VERDE)"));
        // Ctrl+Z with the focus elsewhere in the window.
        ui(f).List1->setFocus();
        pressCtrlZ(ui(f).List1);
        // All ten day fields are empty again, as before the first reading.
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("1"));
        QVERIFY(!ui(f).cmdannultima->isEnabled());
        pressCtrlZ(ui(f).cmbcod->lineEdit()); // nothing left to undo
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        // Four undos were asked for but only three lines follow the readings: the one with nothing
        // left to undo writes none.
        QCOMPARE(outcomes(w), (QStringList{QStringLiteral("Presenza registrata"), QStringLiteral("Già presente"),
                                           QStringLiteral("Presenza registrata"), QStringLiteral("Lettura annullata"),
                                           QStringLiteral("Lettura annullata"), QStringLiteral("Lettura annullata")}));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void aCancellationIsUndoneToo()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kVerdi, Suffix::Return); // present on day 1 from before
        w.messages.expect(QStringLiteral("Presenza annullata."));
        QTest::mouseClick(ui(f).cmdann, Qt::LeftButton);
        // Cancelling clears only the day at the desk; the date in day 10 stays.
        QCOMPARE(presences(w, kVerdi), onDay(10, QStringLiteral("30/04/2020")));
        // The newest action is the cancellation, so that is undone first, and not the reading that
        // came before it.
        pressCtrlZ(ui(f).cmbcod->lineEdit());
        QCOMPARE(presences(w, kVerdi), onDay(1, kDay1, onDay(10, QStringLiteral("30/04/2020"))));
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Ripristinata la presenza di %1 (CROCE VERDE) del 05/03/2020").arg(kLongName));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // An undo the archive refuses stays to be undone: the next Ctrl+Z, once the archive
    // takes it, undoes that same reading, and the refusal names its volunteer.
    void anUndoRefusedByTheArchiveIsKept()
    {
        // The refusal is provoked by locking the SQLite file from a second connection, which needs
        // the archive to be that file.
        if (testsOnServer())
            QSKIP("the database files' lock");
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        readBadge(f, kNeri, Suffix::Return);
        ui(f).cmbcod->setText(QString()); // the box no longer names the reading undone
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(w.path(QStringLiteral("PRESENZE.mdb"))).constData(), &other),
                 SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, though nothing is written. A plain BEGIN
        // would take no lock until its first statement, and the undo would go through.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const QString refusal =
            QStringLiteral("Impossibile annullare la lettura di NERI LUCA: archivio bloccato da un altro programma.");
        w.messages.expect(refusal);
        pressCtrlZ(ui(f).cmbcod->lineEdit());
        QUENDRA_VERIFY_MESSAGES(w);
        // With the box empty, the code and the name in the banner can come only from the reading
        // being undone.
        QCOMPARE(ui(f).lblesito->text(), kNeri + QStringLiteral(": ") + refusal);
        QVERIFY(ui(f).cmdannultima->isEnabled());
        // Releases the lock, so that the same keystroke can now succeed.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        pressCtrlZ(ui(f).cmbcod->lineEdit());
        // NERI loses day 1 and keeps day 5, while ROSSI stays present. Had the refused attempt
        // used up NERI's step, this second Ctrl+Z would have undone ROSSI instead.
        QCOMPARE(presences(w, kNeri), onDay(5, QStringLiteral("26/03/2020")));
        QCOMPARE(presences(w, kRossi), onDay(1, kDay1));
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Annullata la presenza di NERI LUCA (PROTEZIONE CIVILE) del 05/03/2020"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The journal line of an undo is about the reading undone: its course and its day.
    void theUndosLineIsAboutTheReadingUndone()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        // Moves the desk to another day between reading and undo. An undo that took its day from
        // the window would look at 12/03/2020 and miss the presence written on 05/03/2020.
        ui(f).dataatt->setText(QStringLiteral("12/03/2020"));
        pressCtrlZ(ui(f).cmbcod->lineEdit());
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        const JournalLine undo = w.journal().back();
        QCOMPARE(undo.outcome, QStringLiteral("Lettura annullata"));
        QCOMPARE(undo.code, kRossi);
        QCOMPARE(undo.course, kFirstAid);
        QCOMPARE(undo.start, kDay1);
        QCOMPARE(undo.day, kDay1);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A reading on a day that is no course day changed nothing: undoing it says so.
    void undoingAReadingThatChangedNothing()
    {
        TestWorld w;
        fillDesk(w, QStringLiteral("06/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        // The reading was turned down, yet it still counts as a step to undo.
        QVERIFY(ui(f).cmdannultima->isEnabled());
        pressCtrlZ(ui(f).cmbcod->lineEdit());
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Lettura annullata (nessuna modifica): ROSSI MARIO (CROCE VERDE)"));
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QVERIFY(!ui(f).cmdannultima->isEnabled());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // An undo writes only if the field still holds what the reading left there. Here it left
    // 05/03/2020 and the undo finds 06/03/2020, so it must refuse and leave the other desk's value
    // alone.
    void refusedWhenTheFieldWasChangedMeanwhile()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        {
            // Another desk cancels ROSSI's presence and writes another date.
            const auto other = w.openStore();
            QVERIFY(scanFor(other->Data4, fields::PRESCOD, kRossi));
            // Reads the whole enrollment and writes it back with one field changed, so the rest of
            // the row stays as it was. The array counts from 0: day[0] is what onDay calls day 1.
            Enrollment changed = readEnrollment(other->Data4);
            changed.day[0] = QStringLiteral("06/03/2020");
            other->Data4.edit();
            writeEnrollment(other->Data4, changed);
            QCOMPARE(other->Data4.update(), StoreStatus::Ok);
        }
        // Taken after the other desk's change, so comparing the whole table shows that the refused
        // undo altered no row at all.
        const QList<Row> before = w.rows(TableId::Presenze);
        QTest::mouseClick(ui(f).cmdannultima, Qt::LeftButton);
        QCOMPARE(w.rows(TableId::Presenze), before);
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Impossibile annullare: la presenza di ROSSI MARIO è stata modificata nel frattempo."));
        QCOMPARE(ui(f).lblesito->kind(), BannerKind::Failure);
        // A refusal is journaled under an outcome of its own and sounds the failure's tone, which
        // follows the one for the registered reading.
        QCOMPARE(outcomes(w).back(), QStringLiteral("Annullamento rifiutato"));
        QCOMPARE(w.tones.played.back(), Tone::Failure);
        QVERIFY(codeBoxReady(f));
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

QTEST_MAIN(UndoTest)
#include "test_undo.moc"
