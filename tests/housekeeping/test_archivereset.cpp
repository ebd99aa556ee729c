// "Azzeramento Archivi": six questions, each step on its own table or file only.
#include "desk/form1.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "platform/formcombo.h"
#include "records/recordsource.h"
#include "support/testworld.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

// Order matters: entry i is the question of step i + 1, and both answer() and the loop with i == 4
// further down rely on it. The texts are matched as whole strings, so a change of wording in the
// program has to be made here too.
const QStringList kQuestions{
    QStringLiteral("Azzeramento archivio Iscrizioni premi OK o Annulla."),
    QStringLiteral("Azzeramento archivio Volontari premi OK o Annulla."),
    QStringLiteral("Azzeramento archivio Associazioni premi OK o Annulla."),
    QStringLiteral("Azzeramento archivio Corsi premi OK o Annulla."),
    QStringLiteral("Azzeramento numerazione associazioni premi OK o Annulla."),
    QStringLiteral("Azzeramento ultimi dati usati premi OK o Annulla."),
};
const QString kCourse = QStringLiteral("PRIMO SOCCORSO");
// Neither zero nor a code held by an association from fill(), so a reset, a new insertion and an
// untouched counter each give different bytes. The number is padded to three characters and
// followed by CR LF, as in the "0  \r\n" expected after a reset.
const QByteArray kNumbering("7  \r\n");

// Gives each step something to remove, since an empty table would pass the checks without proving
// anything. The records agree with each other: volunteer codes begin with the association code, so
// 0010001 and 0010002 belong to ALPINI (001) and 0020001 to CROCE ROSSA (002). Tests call it
// before open(), so that the session starts on this data.
void fill(TestWorld& w)
{
    w.addCourse(kCourse, {QStringLiteral("01/03/2024"), QStringLiteral("08/03/2024")});
    w.addCourse(QStringLiteral("ANTINCENDIO"), {QStringLiteral("02/02/2024")});
    w.addAssociation(QStringLiteral("001"), QStringLiteral("ALPINI"), QStringLiteral("0002"));
    w.addAssociation(QStringLiteral("002"), QStringLiteral("CROCE ROSSA"), QStringLiteral("0001"));
    w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("NERI PAOLO"));
    w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("GIALLI RITA"));
    w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("ROSSI ANNA"));
    for (const auto& [code, name, assoc] :
         {std::tuple{"0010001", "NERI PAOLO", "ALPINI"}, std::tuple{"0010002", "GIALLI RITA", "ALPINI"},
          std::tuple{"0020001", "ROSSI ANNA", "CROCE ROSSA"}})
        w.enroll(kCourse, QStringLiteral("01/03/2024"), QLatin1String(code), QLatin1String(name), QLatin1String(assoc),
                 {QStringLiteral("01/03/2024")});
    // The session restores this choice when it opens, which fills the three fields and the roster
    // of the main window. The tests on a kept or emptied window need that content to tell one from
    // the other.
    w.setLastUsed(kCourse, QStringLiteral("01/03/2024"), QStringLiteral("01/03/2024"));
    JournalLine reading;
    reading.time = QStringLiteral("2024-03-01 09:00:00.000");
    reading.code = QStringLiteral("0010001");
    reading.course = kCourse;
    reading.outcome = QStringLiteral("Presenza registrata");
    w.addJournalLine(reading);
    // A failed QVERIFY in a helper leaves only the helper: the test is marked as failed, but the
    // caller goes on with its next line.
    QVERIFY(w.setNumbering(kNumbering));
}

// State taken before and after a reset, so that a test can compare what must stay the same. It
// mixes stored data with the contents of the main window, because the steps may change one without
// the other.
struct Snapshot {
    QList<QList<Row>> tables;
    QByteArray numbering;
    QByteArray spool;
    QString cmbcorso, datain, dataatt;
    int listRows = 0;
};

// Needs an open session, because it reads the widgets of the main window as well as the tables.
Snapshot snapshot(TestWorld& w)
{
    Snapshot s;
    // The position in this list is the index into Snapshot::tables, and tableIndex() takes it from
    // the enum value. The list must therefore follow the order of TableId; a table added in the
    // middle would shift the comparisons to the wrong rows.
    for (TableId t :
         {TableId::Corsi, TableId::Associazioni, TableId::Part, TableId::Presenze, TableId::Tabella1, TableId::Letture})
        s.tables << w.rows(t);
    s.numbering = w.numbering();
    s.spool = fileBytes(w.path(QStringLiteral("etic.txt")));
    Form1& f = w.session().form1();
    s.cmbcorso = ui(f).cmbcorso->text();
    s.datain = ui(f).datain->text();
    s.dataatt = ui(f).dataatt->text();
    s.listRows = ui(f).List1->count();
    return s;
}

int tableIndex(TableId t)
{
    return static_cast<int>(t);
}

// Answers the six questions: OK to the steps given, Cancel to the others.
void answer(TestWorld& w, const QList<int>& okSteps)
{
    // Steps count from 1 and the list from 0, hence i + 1. With {5}, only i = 4 gets Ok and the
    // other five get Cancel; with an empty list all six are cancelled.
    for (int i = 0; i < kQuestions.size(); ++i)
        w.messages.expect(kQuestions[i], okSteps.contains(i + 1) ? Answer::Ok : Answer::Cancel);
}

void runReset(TestWorld& w)
{
    // Starts the reset from the menu item, found by its object name. The questions come up during
    // trigger(), so the expected answers must be queued before this call.
    QAction* item = w.session().form1().findChild<QAction*>(QStringLiteral("mnazzera"));
    QVERIFY(item);
    item->trigger();
}

} // namespace

// Each test builds its own TestWorld, so nothing carries over from one to the next. The usual
// order is fill(), open(), queue the answers, runReset(), check the messages, then check the data
// and the window.
class ArchiveResetTest : public QObject {
    Q_OBJECT

private slots:
    void cancelToAllSixChangesNothing()
    {
        TestWorld w;
        fill(w);
        w.open();
        QVERIFY(ui(w.session()).List1->count() > 0); // the roster of the restored course
        const Snapshot before = snapshot(w);
        bool busyWhileAsked = false;
        // Runs while a question is on screen. The |= keeps a busy pointer seen at any one of the
        // questions, even if it is normal again at the next.
        w.messages.whileShown = [&](const QString&) { busyWhileAsked |= w.session().pointer.busy(); };
        answer(w, {});
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.messages.buttons, QList<Buttons>(6, Buttons::OkCancelDefaultCancel));
        const Snapshot after = snapshot(w);
        QCOMPARE(after.tables, before.tables);
        QCOMPARE(after.numbering, kNumbering);
        QCOMPARE(after.cmbcorso, before.cmbcorso);
        QCOMPARE(after.datain, before.datain);
        QCOMPARE(after.dataatt, before.dataatt);
        QCOMPARE(after.listRows, before.listRows);
        QVERIFY(!busyWhileAsked);
        QVERIFY(!w.session().pointer.busy());
    }

    // QTest pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void eachTableStepEmptiesItsOwnTableOnly_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("alsoTable"); // emptied with it, or -1
        QTest::newRow("1 enrollments and the journal of readings")
            << 1 << tableIndex(TableId::Presenze) << tableIndex(TableId::Letture);
        QTest::newRow("2 volunteers") << 2 << tableIndex(TableId::Part) << -1;
        QTest::newRow("3 associations: volunteers and enrollments stay")
            << 3 << tableIndex(TableId::Associazioni) << -1;
        QTest::newRow("4 courses") << 4 << tableIndex(TableId::Corsi) << -1;
    }
    void eachTableStepEmptiesItsOwnTableOnly()
    {
        QFETCH(int, step);
        QFETCH(int, table);
        QFETCH(int, alsoTable);
        TestWorld w;
        fill(w);
        w.open();
        const Snapshot before = snapshot(w);
        QStringList busy;
        w.messages.whileShown = [&](const QString& q) {
            if (w.session().pointer.busy())
                busy << q;
        };
        answer(w, {step});
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY2(busy.isEmpty(), qPrintable(busy.join(QLatin1Char('\n'))));
        const Snapshot after = snapshot(w);
        // Makes sure the journal had a line to lose; otherwise the row for step 1 would pass even
        // if the step left the journal alone.
        QVERIFY(!before.tables[tableIndex(TableId::Letture)].isEmpty());
        for (int t = 0; t < before.tables.size(); ++t) {
            // For step 1 the indexes of Presenze and Letture must be empty and the other four
            // tables must equal the first snapshot. In the other rows alsoTable is -1, which no
            // index matches, so just one table may be empty.
            if (t == table || t == alsoTable)
                QVERIFY(after.tables[t].isEmpty());
            else
                QCOMPARE(after.tables[t], before.tables[t]);
        }
        QCOMPARE(after.numbering, kNumbering);
        QCOMPARE(after.cmbcorso, before.cmbcorso);
        QCOMPARE(after.datain, before.datain);
        QCOMPARE(after.dataatt, before.dataatt);
        QCOMPARE(after.listRows, before.listRows); // open lists are not touched
        // The session's own cursor must see the empty table too, without a refresh by the test.
        QVERIFY(w.session().store().cursor(static_cast<TableId>(table)).bof());
    }

    void aFilteredCursorStillLosesTheWholeTable()
    {
        // After a roster click the volunteer cursor delivers one volunteer only.
        TestWorld w;
        fill(w);
        Session& s = w.open();
        const RecordSource one = RecordSource::filter(TableId::Part, fields::CODPART, QStringLiteral("0010001"));
        s.Data3().setRecordSource(one);
        s.Data3().refresh();
        // One row out of the three volunteers in the table. A reset that deleted only what this
        // cursor delivers would leave the other two behind.
        QCOMPARE(s.Data3().rowCount(), 1);
        answer(w, {2});
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(w.rows(TableId::Part).isEmpty());
        QVERIFY(s.Data3().recordSource().isFilter()); // the source in force stays
        QVERIFY(s.Data3().bof());
        QCOMPARE(w.rows(TableId::Presenze).size(), 3);
    }

    void numberingStepWritesZeroAndTheNextAssociationSkipsTheCodesInUse()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        answer(w, {5});
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.numbering(), QByteArray("0  \r\n"));
        // The value in memory has to follow the file, here without the line ending.
        QCOMPARE(s.state.numass, QStringLiteral("0  "));
        QCOMPARE(w.rows(TableId::Associazioni).size(), 2);

        // Associations 001 and 002 still exist: the next insertion gives the first code
        // after the counter that none of them holds.
        Form3& f = s.form3();
        QVERIFY(TestWorld::activate(&f));
        f.cmbass->setText(QStringLiteral("misericordia"));
        w.messages.expect(QStringLiteral("Associazione inserita"));
        f.cmdins->click();
        QUENDRA_VERIFY_MESSAGES(w);
        QString code;
        for (const Association& a : w.associations())
            if (a.name == QStringLiteral("MISERICORDIA"))
                code = a.code;
        // From 0 the counter passes 1 and 2, because 001 and 002 are taken, and stops at 3. The
        // code is stored as 003 and the counter as "3  ". The name was typed in lower case and is
        // looked up in capitals, as the insertion stores it.
        QCOMPARE(code, QStringLiteral("003"));
        QCOMPARE(w.numbering(), QByteArray("3  \r\n"));
    }

    void aNumberingFileThatCannotBeRewrittenIsReported()
    {
        TestWorld w;
        if (!w.server().isEmpty())
            QSKIP("the numbering is a table of the server, not a file");
        fill(w);
        QVERIFY(QFile::remove(w.path(QStringLiteral("numass.txt"))));
        // A folder with the file's name makes opening it for writing fail on any platform, with no
        // need to change permissions.
        QVERIFY(QDir(w.folder()).mkdir(QStringLiteral("numass.txt"))); // no file can be written there
        Session& s = w.open();
        // Set by hand after open(), since there is no file to read it from. The check at the end
        // then has a known value to find unchanged.
        s.state.numass = QStringLiteral("7  ");
        // answer() cannot be used here: the error message must be expected right after the fifth
        // question and before the sixth. This also shows that a failed step does not stop the
        // sequence.
        for (int i = 0; i < kQuestions.size(); ++i) {
            w.messages.expect(kQuestions[i], i == 4 ? Answer::Ok : Answer::Cancel);
            if (i == 4)
                w.messages.expect(
                    QStringLiteral("Impossibile scrivere il file di numerazione delle associazioni "
                                   "\"numass.txt\": la numerazione non è stata azzerata."));
        }
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(s.state.numass, QStringLiteral("7  ")); // not claimed as reset
        QVERIFY(QFileInfo(w.path(QStringLiteral("numass.txt"))).isDir());
        QVERIFY(!s.pointer.busy());
    }

    void lastStepEmptiesTheLastUsedDataAndTheMainWindow()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        const Snapshot before = snapshot(w);
        QVERIFY(before.listRows > 0);
        answer(w, {6});
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        const QList<LastChoice> last = w.lastChoices();
        // The step blanks the record and keeps it: one row remains, with its three fields empty.
        QCOMPARE(last.size(), 1);
        QCOMPARE(last[0].course, QString());
        QCOMPARE(last[0].start, QString());
        QCOMPARE(last[0].day, QString());
        Form1& f = s.form1();
        QCOMPARE(ui(f).cmbcorso->text(), QString());
        QCOMPARE(ui(f).datain->text(), QString());
        QCOMPARE(ui(f).dataatt->text(), QString());
        QCOMPARE(ui(f).List1->count(), 0);
        const Snapshot after = snapshot(w);
        // Covers Corsi, Associazioni, Part and Presenze, at indexes 0 to 3. Index 4 is Tabella1,
        // which this step is meant to change.
        for (int t = 0; t < 4; ++t)
            QCOMPARE(after.tables[t], before.tables[t]);
        QCOMPARE(after.numbering, kNumbering);
        QVERIFY(!s.pointer.busy());

        // The next start opens with no course, no dates and no roster.
        Session& again = w.reopen();
        QCOMPARE(ui(again).cmbcorso->text(), QString());
        QCOMPARE(ui(again).List1->count(), 0);
    }

    void okToEveryStepEmptiesEverything()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        answer(w, {1, 2, 3, 4, 5, 6});
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        for (TableId t : {TableId::Corsi, TableId::Associazioni, TableId::Part, TableId::Presenze})
            QVERIFY(w.rows(t).isEmpty());
        // Even with every step confirmed, this table keeps its single row, so it is counted apart
        // from the four that must be empty.
        QCOMPARE(w.rows(TableId::Tabella1).size(), 1);
        QCOMPARE(w.numbering(), QByteArray("0  \r\n"));
        QCOMPARE(ui(s).cmbcorso->text(), QString());
        QCOMPARE(ui(s).List1->count(), 0);
    }

    void cancelOnTheLastKeepsTheMainWindowAfterEmptiedTables()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        const Snapshot before = snapshot(w);
        // Steps 5 and 6 are cancelled. The window still shows a course and a roster whose records
        // are gone, because clearing it belongs to step 6 alone.
        answer(w, {1, 2, 3, 4});
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        for (TableId t : {TableId::Corsi, TableId::Associazioni, TableId::Part, TableId::Presenze})
            QVERIFY(w.rows(t).isEmpty());
        QCOMPARE(w.rows(TableId::Tabella1), before.tables[tableIndex(TableId::Tabella1)]);
        QCOMPARE(ui(s).cmbcorso->text(), before.cmbcorso);
        QCOMPARE(ui(s).datain->text(), before.datain);
        QCOMPARE(ui(s).dataatt->text(), before.dataatt);
        QCOMPARE(ui(s).List1->count(), before.listRows);
    }

    void aCourseWindowOpenedBeforeKeepsTheOldNames()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        Form2& courses = s.form2();
        QVERIFY(TestWorld::activate(&courses));
        const QStringList before = courses.Combo1->entries();
        QCOMPARE(before.size(), 2);
        // The reset is started from the main window, so that one is brought back to the front
        // while the course window stays open with its two names.
        QVERIFY(TestWorld::activate(&s.form1()));
        answer(w, {4});
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(w.rows(TableId::Corsi).isEmpty());
        QVERIFY(TestWorld::activate(&courses));
        QCOMPARE(courses.Combo1->entries(), before); // until its own next change
    }

    void theSpoolIsNotTouched()
    {
        TestWorld w;
        fill(w);
        QFile f(w.path(QStringLiteral("etic.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(" ,ALPINI,NERI PAOLO,0010001\r\n");
        // Closing writes out the buffered bytes, so the file is complete before the session opens
        // and before it is read back.
        f.close();
        w.open();
        answer(w, {1, 2, 3, 4, 5, 6});
        runReset(w);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(fileBytes(w.path(QStringLiteral("etic.txt"))), QByteArray(" ,ALPINI,NERI PAOLO,0010001\r\n"));
    }
};

// Supplies main() and runs the private slots as tests. The class with Q_OBJECT is defined in a
// .cpp file, so the moc output has to be included below it.
QTEST_MAIN(ArchiveResetTest)
#include "test_archivereset.moc"
