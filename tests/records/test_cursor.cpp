// Cursor rules the walks and scans rely on, on real database files or a real server.
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"
#include "records/store.h"
#include "support/storeworld.h"

#include <QTest>
#include <optional>

using namespace quendra;
using namespace quendra::test;

// Drives the store's cursors against temporary tables and checks what each step leaves as current
// row, row set and stored data. A test fills a StoreWorld, opens one or two stores on it, works
// through their Data1 to Data4 cursors, then checks the outcome through the cursor or by reading
// the tables back through the StoreWorld. Two rules run through it: a cursor shows the rows of its
// last refresh plus its own writes, and writes made in a Transaction stay only if it is committed.
// Functions ending in _data supply the rows that Qt Test feeds, one run each, to the test of the
// same name.
class CursorTest : public QObject {
    Q_OBJECT

private slots:
    // With no rows, bof and eof hold together, and a scan neither finds anything nor disturbs that
    // state. Code can therefore test bof alone after a refresh to learn that a table is empty.
    void emptyTableIsBofAndEof()
    {
        StoreWorld w;
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data3;
        c.refresh();
        QVERIFY(c.bof());
        QVERIFY(c.eof());
        QVERIFY(!scanFor(c, fields::CODPART, QStringLiteral("0010001")));
        // A scan that fails here leaves bof true, whereas over a table with rows it leaves bof
        // false and only eof true. That difference tells "nothing there" from "nothing matched".
        QVERIFY(c.bof());
        // Reading a field with no current row gives empty text. QString() compares equal to any
        // empty string, so this does not tell null text from empty text.
        QCOMPARE(c.field(fields::CODPART), QString());
    }

    // Two volunteers share a name under different codes, so only the scan's direction can decide
    // which one it stops on: the first stored, 0010001.
    void firstMatchWinsAndFailedScanEndsPastLastRow()
    {
        StoreWorld w;
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
        w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("ROSSI MARIO"));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data3;
        c.refresh();
        QVERIFY(scanFor(c, fields::NOMEPART, QStringLiteral("ROSSI MARIO")));
        QCOMPARE(c.field(fields::CODPART), QStringLiteral("0010001"));
        QVERIFY(!scanFor(c, fields::NOMEPART, QStringLiteral("rossi mario"))); // scans are exact
        // The failed scan ran off the end: the cursor has no current row, yet bof stays false
        // because the table holds two rows.
        QVERIFY(c.eof());
        QVERIFY(!c.bof());
        // The cursor is past the last row when this scan begins, so a scan that went on from the
        // current position would find nothing.
        QVERIFY(scanFor(c, fields::CODPART, QStringLiteral("0020001"))); // starts again from the first row
    }

    // Both associations are in ROMA, so the condition matches either and the order of the rows
    // picks the winner: ZETA as stored, ALFA once ordered by ASSOC.
    void orderedSourceDecidesAmongEqualMatches()
    {
        StoreWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ZETA"), QStringLiteral("0000"), QStringLiteral("ROMA"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("ALFA"), QStringLiteral("0000"), QStringLiteral("ROMA"));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data2;
        c.refresh();
        QVERIFY(scanFor(c, fields::LOCASS, QStringLiteral("ROMA")));
        QCOMPARE(c.field(fields::ASSOC), QStringLiteral("ZETA"));
        // Setting the source only records the wish. The rows, and the cursor's place on ZETA, stay
        // as they were until refresh runs the new query.
        c.setRecordSource(QStringLiteral("select * from ASSOCIAZIONI order by ASSOC"));
        QCOMPARE(c.field(fields::ASSOC), QStringLiteral("ZETA")); // rows change only at refresh
        c.refresh();
        QVERIFY(scanFor(c, fields::LOCASS, QStringLiteral("ROMA")));
        QCOMPARE(c.field(fields::ASSOC), QStringLiteral("ALFA"));
        // The source reports the text it was set from, so a caller can compare it or restore it
        // later.
        QCOMPARE(c.recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI order by ASSOC"));
    }

    // An update must not lose the caller's place: the edited row stays current and the next step
    // reaches its neighbour, which is what lets a loop edit while it walks.
    void updateKeepsPositionAndIsOnDisk()
    {
        StoreWorld w;
        // Three rows with the edited one in the middle, so that a jump to the first or the last
        // row after the update would show. The names come out as N0010001 and so on, all
        // different.
        for (const char* code : {"0010001", "0010002", "0010003"})
            w.addVolunteer(QString::fromLatin1(code), QStringLiteral("N") + QString::fromLatin1(code));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data3;
        c.refresh();
        QVERIFY(scanFor(c, fields::CODPART, QStringLiteral("0010002")));
        c.edit();
        c.setField(fields::NOMEPART, QStringLiteral("CAMBIATO"));
        QCOMPARE(c.update(), StoreStatus::Ok);
        QCOMPARE(c.field(fields::CODPART), QStringLiteral("0010002"));
        QCOMPARE(c.field(fields::NOMEPART), QStringLiteral("CAMBIATO"));
        // Moving on from 0010002 has to give 0010003. An update that reread the rows and stood on
        // the first would give 0010002 here instead.
        c.moveNext();
        QCOMPARE(c.field(fields::CODPART), QStringLiteral("0010003"));
        // Read back through the StoreWorld and not through the cursor, so a value held only in the
        // cursor's memory would not pass.
        QCOMPARE(w.volunteers().at(1).name, QStringLiteral("CAMBIATO"));
    }

    // Deletes during a walk, where a row can easily be skipped. If deleting stepped to the next
    // row and the walk then stepped again, the rows A A B A A would leave A, B, A, three rows
    // instead of one.
    void deleteThenMoveNextReachesTheFollowingRow()
    {
        StoreWorld w;
        // Adjacent rows of one course, with another course between.
        for (const char* course : {"A", "A", "B", "A", "A"})
            w.enroll(QString::fromLatin1(course), QStringLiteral("01/01/2020"), QStringLiteral("0010001"),
                     QStringLiteral("X"), QStringLiteral("ASS"));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data4;
        c.refresh();
        // A failed QCOMPARE inside this lambda returns from the lambda alone and the walk goes on,
        // though the test is still marked as failed. The checks after the walk do not depend on it
        // stopping.
        walk(c, [](Cursor& row) {
            if (row.field(fields::PRESCORSO) == QLatin1String("A")) {
                // The delete is issued with an edit open on the row. Other tests delete without
                // one, and both ways must return Ok.
                row.edit();
                QCOMPARE(row.deleteRow(), StoreStatus::Ok);
            }
        });
        const QList<Enrollment> left = w.enrollments();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.at(0).course, QStringLiteral("B"));
        c.refresh();
        // The cursor's own count after a refresh has to agree with the table, where only the
        // course B row is left.
        QCOMPARE(c.rowCount(), 1);
    }

    // A row added to an empty table becomes visible through a refresh, which also puts the cursor
    // on the first row, so the fields can be read with no seek or scan.
    void addNewThenRefreshDeliversTheRow()
    {
        StoreWorld w;
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data1;
        // No refresh comes before addNew: a cursor can take a new row without having read its
        // table.
        c.addNew();
        c.setField(fields::CORSO, QStringLiteral("PRIMO SOCCORSO"));
        c.setField(fields::DATACORSO, QStringLiteral("05/03/2020"));
        QCOMPARE(c.update(), StoreStatus::Ok);
        c.refresh();
        QVERIFY(!c.bof());
        QCOMPARE(c.field(fields::CORSO), QStringLiteral("PRIMO SOCCORSO"));
        QCOMPARE(c.field(fields::GIORNO(5)), QString()); // unset fields read as empty text
    }

    // Each row gives a filter value and how many of the three stored volunteers it must select. Qt
    // Test calls this function first, then runs the test once per row.
    void filterIgnoresCaseAndTakesItsValueAsText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("matches");
        QTest::newRow("same case") << QStringLiteral("O'BRIEN \"JOE\"") << 1;
        QTest::newRow("other case") << QStringLiteral("o'brien \"joe\"") << 1;
        // The stored name is in capitals with accents, so folding only the plain letters a to z
        // would leave ò and à unmatched and give 0.
        QTest::newRow("accented, other case") << QStringLiteral("nicolò città") << 1;
        // The quote characters would end a quoted value if the text were pasted into a statement,
        // and the condition would then hold for all three rows. Taken as a value it is just a name
        // nobody has, hence 0.
        QTest::newRow("injection") << QStringLiteral("' OR 1=1 --") << 0;
        QTest::newRow("double quote") << QStringLiteral("\" OR \"\"=\"") << 0;
        // An empty value selects no rows. It does not mean "no filter", which would give 3.
        QTest::newRow("blank") << QString() << 0;
    }
    void filterIgnoresCaseAndTakesItsValueAsText()
    {
        QFETCH(QString, value);
        QFETCH(int, matches);
        StoreWorld w;
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("O'BRIEN \"JOE\""));
        w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("ROSSI"));
        w.addVolunteer(QStringLiteral("0010003"), QStringLiteral("NICOLÒ CITTÀ"));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data3;
        // The filter is built from a table, a field and a value instead of from query text. Like
        // any other source it takes effect at the refresh below.
        c.setRecordSource(RecordSource::filter(TableId::Part, fields::NOMEPART, value));
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        QCOMPARE(c.rowCount(), matches);
        // After a refresh bof is true exactly when the filter selected nothing, so callers may use
        // it in place of counting.
        QCOMPARE(c.bof(), matches == 0);
    }

    // Query text is parsed against a known form, so each literal source has to be accepted, run
    // without error and come back unchanged.
    void everyLiteralRecordSourceIsAccepted()
    {
        StoreWorld w;
        const auto owned = w.openStore();
        Store& store = *owned;
        // The blank at the end of two of these texts is deliberate: text() must return the source
        // character for character, so it may not be trimmed.
        const QList<std::pair<Cursor*, QString>> sources{
            {&store.Data2, QStringLiteral("select * from ASSOCIAZIONI ")},
            {&store.Data2, QStringLiteral("select * from ASSOCIAZIONI order by ASSOC")},
            {&store.Data3, QStringLiteral("select * from PART ")},
            {&store.Data3, QStringLiteral("select * from PART order by NOMEPART")},
            {&store.Data4, QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESASS, PRESNOME")},
            {&store.Data4, QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESNOME")},
        };
        // The same cursor is given several sources in turn, which also shows that a new source
        // replaces the one before it.
        for (const auto& [cursor, text] : sources) {
            cursor->setRecordSource(text);
            QCOMPARE(cursor->refresh(), StoreStatus::Ok);
            QCOMPARE(cursor->recordSource().text(), text);
        }
        // Parsing yields nothing, here tested as false, for text outside the accepted form. A
        // second statement after the semicolon and an unknown field in the ordering are both
        // turned down before anything runs.
        QVERIFY(!RecordSource::parse(QStringLiteral("select * from PART; drop table PART")));
        QVERIFY(!RecordSource::parse(QStringLiteral("select * from PART order by NOSUCHFIELD")));
    }

    // A refused write comes back as a status that names the reason, with the table left as it was.
    // The limits are probed on both sides: 50 characters fit in a course name and 51 do not.
    void storeConditionsAreTypedAndLeaveTheTableUnchanged()
    {
        StoreWorld w;
        w.addCourse(QStringLiteral("PRIMO SOCCORSO"), {QStringLiteral("05/03/2020")});
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data1;
        c.refresh();
        c.addNew();
        c.setField(fields::CORSO, QStringLiteral("PRIMO SOCCORSO"));
        QCOMPARE(c.update(), StoreStatus::DuplicateKey);
        // Besides the status, the cursor keeps a message for the failure. Only its presence is
        // checked, since the wording may differ between stores.
        QVERIFY(!c.lastError().isEmpty());
        // Starts a new row straight after a refused one. No cancel is needed, and nothing of the
        // refused row may carry over into this one.
        c.addNew();
        c.setField(fields::CORSO, QString(51, QLatin1Char('A')));
        QCOMPARE(c.update(), StoreStatus::FieldTooSmall);
        c.addNew();
        c.setField(fields::CORSO, QString(50, QLatin1Char('A')));
        QCOMPARE(c.update(), StoreStatus::Ok);
        // Two rows are the course stored at the start and the one with 50 letters. Neither the
        // duplicate nor the row with 51 letters got in.
        QCOMPARE(w.rows(TableId::Corsi).size(), 2);

        Cursor& a = store.Data2;
        a.addNew();
        a.setField(fields::ASSOC, QString(51, QLatin1Char('B')));
        // The same limit holds for association names, and here the refused row would have been the
        // first, so the table must still be empty.
        QCOMPARE(a.update(), StoreStatus::FieldTooSmall);
        QCOMPARE(w.rows(TableId::Associazioni).size(), 0);

        // An edit refused by the store leaves the stored row as it was.
        c.refresh();
        QVERIFY(scanFor(c, fields::CORSO, QString(50, QLatin1Char('A'))));
        c.edit();
        c.setField(fields::CORSO, QStringLiteral("primo soccorso")); // same name in another case
        // Course names are unique regardless of case, although scans and seeks compare exactly. A
        // name that a seek does not find can therefore still be refused as a duplicate.
        QCOMPARE(c.update(), StoreStatus::DuplicateKey);
        // The course under edit was the second one stored, so it is at index 1. It must still
        // carry its 50 letters and not the text set before the refused update.
        QCOMPARE(w.courses().at(1).name, QString(50, QLatin1Char('A')));
    }

    // Two desks on one archive: after this desk's refresh the other one enrolls VERDI,
    // marks BIANCHI present and removes ROSSI, on whom this desk stands.
    void rowsAreThoseOfTheLastRefresh_data()
    {
        // The same steps run on a plain table and on an ordered query, because both kinds of
        // source must keep to the rows of the last refresh.
        QTest::addColumn<QString>("source");
        QTest::newRow("the table") << QStringLiteral("PRESENZE");
        QTest::newRow("ordered") << QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESNOME");
    }
    void rowsAreThoseOfTheLastRefresh()
    {
        QFETCH(QString, source);
        const QString course = QStringLiteral("BLSD"), start = QStringLiteral("01/03/2020");
        const QString rossi = QStringLiteral("ROSSI MARIO"), bianchi = QStringLiteral("BIANCHI ANNA"),
                      verdi = QStringLiteral("VERDI LUCA");
        StoreWorld w;
        w.enroll(course, start, QStringLiteral("0010001"), rossi, QStringLiteral("CROCE VERDE"));
        w.enroll(course, start, QStringLiteral("0010002"), bianchi, QStringLiteral("CROCE VERDE"));
        // Each openStore gives a separate store on the same data, so two of them in one process
        // can play the two desks.
        const auto mine = w.openStore();
        const auto other = w.openStore();
        Cursor& c = mine->Data4;
        c.setRecordSource(source);
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        // Leaves this desk standing on ROSSI, the row the other desk is about to remove. The
        // delete further down relies on this position.
        QVERIFY(c.seek({{fields::PRESNOME, rossi}}));

        Cursor& o = other->Data4;
        QCOMPARE(o.refresh(), StoreStatus::Ok);
        // From here to the delete of ROSSI the other desk makes one change of each kind: a row
        // added, a row edited and a row removed. This desk does not refresh in between.
        o.addNew();
        o.setField(fields::PRESCORSO, course);
        o.setField(fields::PRESCODATA, start);
        o.setField(fields::PRESCOD, QStringLiteral("0010003"));
        o.setField(fields::PRESNOME, verdi);
        o.setField(fields::PRESASS, QStringLiteral("CROCE VERDE"));
        QCOMPARE(o.update(), StoreStatus::Ok);
        QCOMPARE(o.refresh(), StoreStatus::Ok);
        QVERIFY(o.seek({{fields::PRESNOME, bianchi}}));
        o.edit();
        o.setField(fields::PRESGG(1), start);
        QCOMPARE(o.update(), StoreStatus::Ok);
        QVERIFY(o.seek({{fields::PRESNOME, rossi}}));
        QCOMPARE(o.deleteRow(), StoreStatus::Ok);

        // Removing the row the other desk removed first changes nothing, and says so.
        QCOMPARE(c.deleteRow(), StoreStatus::Gone);
        // BIANCHI and VERDI are stored. ROSSI went once, and the second delete took no other row
        // in his place.
        QCOMPARE(w.rows(TableId::Presenze).size(), 2);
        // VERDI came after the refresh: no scan, walk or count meets him; BIANCHI reads
        // as she is now.
        QVERIFY(!c.seek({{fields::PRESNOME, verdi}}));
        // A row removed since the refresh is no longer found, even though it was among the rows
        // read. The row set is fixed against additions, not against removals.
        QVERIFY(!c.seek({{fields::PRESNOME, rossi}}));
        QVERIFY(c.seek({{fields::PRESNOME, bianchi}}));
        QCOMPARE(c.field(fields::PRESGG(1)), start);
        QStringList walked;
        // The same rule is checked through each way of reading: seek, walkMatching, columnOf,
        // scanFirst and rowCount. Each could take its rows by a different path, so one passing
        // says nothing about the others.
        QCOMPARE(
            c.walkMatching({{fields::PRESCORSO, course}}, [&](Cursor& row) { walked << row.field(fields::PRESNOME); }),
            StoreStatus::Ok);
        QCOMPARE(walked, QStringList{bianchi});
        QCOMPARE(columnOf(c, fields::PRESNOME), QStringList{bianchi});
        QVERIFY(!scanFirst(c, [&](const Cursor& row) { return row.field(fields::PRESNOME) == verdi; }));
        // Two rows were read and ROSSI has gone, so the count is 1 while the table itself holds 2.
        QCOMPARE(c.rowCount(), 1);

        QCOMPARE(c.refresh(), StoreStatus::Ok);
        // One expected list serves both sources: BIANCHI was enrolled before VERDI and also comes
        // first by name.
        QCOMPARE(columnOf(c, fields::PRESNOME), (QStringList{bianchi, verdi}));
        QVERIFY(c.seek({{fields::PRESNOME, verdi}}));
    }

    // An association's volunteers, read by the association part of their codes, follow the
    // same rule: after this desk's refresh the other one adds, renames and removes some.
    void anAssociationsVolunteersAreThoseOfTheLastRefresh()
    {
        // Codes start with three digits for the association. Two volunteers belong to 001, with
        // one of 002 stored between them and one of 010 last, so the matching rows are not
        // adjacent.
        StoreWorld w;
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
        w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("NERI ELSA"));
        w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("BIANCHI ANNA"));
        w.addVolunteer(QStringLiteral("0100001"), QStringLiteral("GIALLI PIA"));
        const auto mine = w.openStore();
        const auto other = w.openStore();
        Cursor& c = mine->Data3;
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        // Matches the rows whose CODPART has "001" as its first 3 characters: 0010001 and 0010002
        // qualify, 0020001 and 0100001 do not.
        const LeadingMatch first{fields::CODPART, 3, QStringLiteral("001")};
        // Walks afresh at each call and never refreshes, so the calls below show what the cursor
        // holds at that moment. The walk's status is not looked at; a walk that failed would show
        // as missing names.
        const auto names = [&] {
            QStringList out;
            c.walkMatching(first, [&](Cursor& row) { out << row.field(fields::NOMEPART); });
            return out;
        };
        // The names come in the order the rows were added, not sorted, since ROSSI stands before
        // BIANCHI.
        QCOMPARE(names(), (QStringList{QStringLiteral("ROSSI MARIO"), QStringLiteral("BIANCHI ANNA")}));

        Cursor& o = other->Data3;
        QCOMPARE(o.refresh(), StoreStatus::Ok);
        o.addNew();
        o.setField(fields::CODPART, QStringLiteral("0010003"));
        o.setField(fields::NOMEPART, QStringLiteral("VERDI LUCA"));
        QCOMPARE(o.update(), StoreStatus::Ok);
        QVERIFY(o.seek({{fields::CODPART, QStringLiteral("0010002")}}));
        o.edit();
        o.setField(fields::NOMEPART, QStringLiteral("BIANCHI ANNA MARIA"));
        QCOMPARE(o.update(), StoreStatus::Ok);
        QVERIFY(o.seek({{fields::CODPART, QStringLiteral("0010001")}}));
        QCOMPARE(o.deleteRow(), StoreStatus::Ok);

        // One list shows all three changes at once: ROSSI is gone, BIANCHI reads with her new
        // name, and VERDI, added after the refresh, is not there yet.
        QCOMPARE(names(), QStringList{QStringLiteral("BIANCHI ANNA MARIA")});
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        QCOMPARE(names(), (QStringList{QStringLiteral("BIANCHI ANNA MARIA"), QStringLiteral("VERDI LUCA")}));
        // Every row the walk visits may go, and the others stay.
        QCOMPARE(deleteWhere(c, {}, first), StoreStatus::Ok);
        // No refresh is needed after the delete: a cursor's own removals show in its rows at once.
        QCOMPARE(names(), QStringList{});
        QStringList left;
        for (const auto& row : w.rows(TableId::Part))
            left << row.value(QStringLiteral("CODPART"));
        // Only codes outside 001 remain. VERDI's row was deleted with BIANCHI's because the
        // refresh before it had brought him in.
        QCOMPARE(left, (QStringList{QStringLiteral("0020001"), QStringLiteral("0100001")}));
    }

    // An association's enrollments are read through the leading part of their association's
    // name, and only the rows whose whole name is the association's are visited.
    void anAssociationsEnrollmentsAreThoseOfItsWholeName()
    {
        // A name exactly as long as the leading part that is compared. With " BIS" added, the
        // second association has the same leading part and differs only beyond it, which is the
        // case the whole name has to settle.
        const QString assoc = QString(kAssociationNameLength, QLatin1Char('A'));
        StoreWorld w;
        w.enroll(QStringLiteral("BLSD"), QStringLiteral("01/03/2020"), QStringLiteral("0010001"),
                 QStringLiteral("ROSSI MARIO"), assoc);
        w.enroll(QStringLiteral("BLSD"), QStringLiteral("01/03/2020"), QStringLiteral("0020001"),
                 QStringLiteral("NERI ELSA"), assoc + QStringLiteral(" BIS"));
        w.enroll(QStringLiteral("BLSD"), QStringLiteral("01/03/2020"), QStringLiteral("0030001"),
                 QStringLiteral("GIALLI PIA"), QStringLiteral("CROCE VERDE"));
        w.enroll(QStringLiteral("BLS"), QStringLiteral("01/04/2020"), QStringLiteral("0010001"),
                 QStringLiteral("ROSSI MARIO"), assoc);
        const auto store = w.openStore();
        Cursor& c = store->Data4;
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        // The leading part alone would let through three rows: the two of this association and the
        // one of its BIS namesake.
        const LeadingMatch leading{fields::PRESASS, kAssociationNameLength, assoc};
        QStringList walked;
        // Both conditions apply together. The leading match narrows the rows and the full match on
        // PRESASS drops the BIS row, leaving two of the three.
        QCOMPARE(c.walkMatching({{fields::PRESASS, assoc}}, leading,
                                [&](Cursor& row) { walked << row.field(fields::PRESCORSO); }),
                 StoreStatus::Ok);
        // Both courses appear, since the walk is bound to the association and not to a course.
        QCOMPARE(walked, (QStringList{QStringLiteral("BLSD"), QStringLiteral("BLS")}));
        // The delete takes the same pair of conditions as the walk. With the leading part alone
        // NERI ELSA's enrollment would be lost as well.
        QCOMPARE(deleteWhere(c, {{fields::PRESASS, assoc}}, leading), StoreStatus::Ok);
        QStringList left;
        for (const auto& row : w.rows(TableId::Presenze))
            left << row.value(QStringLiteral("PRESNOME"));
        QCOMPARE(left, (QStringList{QStringLiteral("NERI ELSA"), QStringLiteral("GIALLI PIA")}));
    }

    // The rows given new texts at once are those a walk would visit after a refresh: the
    // other desk's row added since this desk read is among them; a course whose name
    // differs in case only, or another edition, is not; a refusal changes nothing.
    void settingTheMatchingRowsReachesThoseStoredNow()
    {
        const QString course = QStringLiteral("BLSD"), start = QStringLiteral("01/03/2020");
        StoreWorld w;
        w.enroll(course, start, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"),
                 QStringLiteral("CROCE VERDE"));
        w.enroll(course, QStringLiteral("01/04/2020"), QStringLiteral("0010002"), QStringLiteral("BIANCHI ANNA"),
                 QStringLiteral("CROCE VERDE"));
        // Same start date as the edition being renamed, and a course name that differs only in
        // case, so a comparison that ignored case would rename this row too.
        w.enroll(QStringLiteral("blsd"), start, QStringLiteral("0010003"), QStringLiteral("NERI ELSA"),
                 QStringLiteral("CROCE VERDE"));
        const auto mine = w.openStore();
        const auto other = w.openStore();
        Cursor& c = mine->Data4;
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        // Puts the cursor on a row about to be renamed, so that its having no current row
        // afterwards is a result of the call and not how it began.
        QVERIFY(c.seek({{fields::PRESNOME, QStringLiteral("ROSSI MARIO")}}));
        Cursor& o = other->Data4;
        QCOMPARE(o.refresh(), StoreStatus::Ok);
        o.addNew();
        writeEnrollment(o, {course,
                            start,
                            QStringLiteral("0010004"),
                            QStringLiteral("VERDI LUCA"),
                            QStringLiteral("CROCE VERDE"),
                            {}});
        QCOMPARE(o.update(), StoreStatus::Ok);

        // An edition is a course name together with a start date; both have to match. BIANCHI's
        // row has the name but another date and stays out.
        const FieldMatch edition{{fields::PRESCORSO, course}, {fields::PRESCODATA, start}};
        const FieldMatch renamed{{fields::PRESCORSO, QStringLiteral("BLSD BIS")},
                                 {fields::PRESCODATA, QStringLiteral("02/03/2020")}};
        // Lists the stored rows as "course|start|name", for example "BLSD|01/03/2020|ROSSI MARIO",
        // so one comparison covers both the changed fields and the rows left alone.
        const auto stored = [&] {
            QStringList out;
            for (const Enrollment& e : w.enrollments())
                out << e.course + QLatin1Char('|') + e.start + QLatin1Char('|') + e.name;
            return out;
        };
        const QStringList before = stored();
        // Makes the store refuse updates to this table, so the failure comes from the store itself
        // and not from a check made before writing.
        QVERIFY(w.refuseWrites(TableId::Presenze, QStringLiteral("UPDATE")));
        QVERIFY(c.setMatching(edition, renamed) != StoreStatus::Ok);
        // Two rows match the edition, so a refusal must leave neither of them renamed, not one of
        // the two.
        QCOMPARE(stored(), before);
        QVERIFY(w.acceptWrites(TableId::Presenze));
        QCOMPARE(c.setMatching(edition, renamed), StoreStatus::Ok);
        // After setting the rows the cursor has no current row. A caller must seek or refresh
        // before it reads or edits again.
        QVERIFY(c.eof());
        // Two of the four rows change: ROSSI, whom this desk had read, and VERDI, whom it had not.
        // The other two differ in date or in case and keep their texts.
        QCOMPARE(stored(),
                 (QStringList{
                     QStringLiteral("BLSD BIS|02/03/2020|ROSSI MARIO"), QStringLiteral("BLSD|01/04/2020|BIANCHI ANNA"),
                     QStringLiteral("blsd|01/03/2020|NERI ELSA"), QStringLiteral("BLSD BIS|02/03/2020|VERDI LUCA")}));
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        QVERIFY(c.seek({{fields::PRESNOME, QStringLiteral("VERDI LUCA")}}));
        QCOMPARE(readEnrollment(c).start, QStringLiteral("02/03/2020"));
    }

    // What this desk read empty stays empty until its refresh, whatever the other desk adds.
    void anEmptyReadingStaysEmptyUntilRefresh()
    {
        StoreWorld w;
        const auto mine = w.openStore();
        const auto other = w.openStore();
        Cursor& c = mine->Data4;
        // Reads the table while it is empty. This refresh fixes the empty set that the checks
        // below expect to last.
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        Cursor& o = other->Data4;
        o.addNew();
        o.setField(fields::PRESCORSO, QStringLiteral("BLSD"));
        o.setField(fields::PRESNOME, QStringLiteral("ROSSI MARIO"));
        QCOMPARE(o.update(), StoreStatus::Ok);
        // The table now holds one row, but this cursor still reports both ends and a count of 0,
        // so a program must refresh before it takes the table for empty.
        QVERIFY(c.bof());
        QVERIFY(c.eof());
        QVERIFY(!c.seek({{fields::PRESCORSO, QStringLiteral("BLSD")}}));
        QCOMPARE(c.rowCount(), 0);
        // What this desk adds itself is among its rows.
        c.addNew();
        c.setField(fields::PRESCORSO, QStringLiteral("BLSD"));
        c.setField(fields::PRESNOME, QStringLiteral("BIANCHI ANNA"));
        QCOMPARE(c.update(), StoreStatus::Ok);
        QVERIFY(c.seek({{fields::PRESNOME, QStringLiteral("BIANCHI ANNA")}}));
        // Adding a row of its own must not bring in the other desk's row by the way: ROSSI stays
        // unseen until the refresh, after which the count is 2.
        QVERIFY(!c.seek({{fields::PRESNOME, QStringLiteral("ROSSI MARIO")}}));
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        QVERIFY(!c.bof());
        QCOMPARE(c.rowCount(), 2);
    }

    // Two tables change under one transaction. A refusal on the second must be able to take back
    // the delete already made on the first.
    void transactionIsAllOrNothingAcrossFiles()
    {
        StoreWorld w;
        w.addCourse(QStringLiteral("CORSO A"), {QStringLiteral("05/03/2020")});
        w.enroll(QStringLiteral("CORSO A"), QStringLiteral("05/03/2020"), QStringLiteral("0010001"),
                 QStringLiteral("X"), QStringLiteral("ASS"));
        const auto owned = w.openStore();
        Store& store = *owned;
        {
            // The inner block matters: the transaction ends where t is destroyed, and the check
            // after the block needs it to have ended.
            Transaction t(store);
            QVERIFY(t.ok());
            store.Data4.refresh();
            store.Data4.moveFirst();
            QCOMPARE(store.Data4.deleteRow(), StoreStatus::Ok);
            store.Data1.refresh();
            store.Data1.addNew();
            store.Data1.setField(fields::CORSO, QStringLiteral("CORSO A"));
            // The duplicate is only reported here, and the transaction does not undo itself at
            // this point. The delete goes back because the block ends with no commit.
            QCOMPARE(store.Data1.update(), StoreStatus::DuplicateKey);
            // no commit: the deletion goes back too
        }
        // The deleted enrollment is stored again, one row as at the start.
        QCOMPARE(w.rows(TableId::Presenze).size(), 1);
        {
            // The same delete again, this time with a second one that succeeds and a commit. The
            // refresh inside the block is needed because the rollback brought back a row the
            // cursor had deleted.
            Transaction t(store);
            store.Data4.refresh();
            store.Data4.moveFirst();
            QCOMPARE(store.Data4.deleteRow(), StoreStatus::Ok);
            store.Data1.refresh();
            store.Data1.moveFirst();
            QCOMPARE(store.Data1.deleteRow(), StoreStatus::Ok);
            QCOMPARE(t.commit(), StoreStatus::Ok);
        }
        QCOMPARE(w.rows(TableId::Presenze).size(), 0);
        QCOMPARE(w.rows(TableId::Corsi).size(), 0);
    }

    // A new row as the transaction's last write, committed with it (as a badge commits its
    // journal line): all of the transaction lands, or with the row refused none of it.
    void aRowAddedWithTheCommitLandsWithTheRest_data()
    {
        // Four cases from two choices: CORSO B is a new name and is accepted, CORSO A already
        // exists and is refused, each alone and inside an outer transaction. The status travels as
        // an int and is compared as one.
        QTest::addColumn<QString>("course");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<int>("status");
        QTest::newRow("added") << QStringLiteral("CORSO B") << false << int(StoreStatus::Ok);
        QTest::newRow("inside another transaction") << QStringLiteral("CORSO B") << true << int(StoreStatus::Ok);
        QTest::newRow("refused") << QStringLiteral("CORSO A") << false << int(StoreStatus::DuplicateKey);
        QTest::newRow("refused inside another transaction")
            << QStringLiteral("CORSO A") << true << int(StoreStatus::DuplicateKey);
    }
    void aRowAddedWithTheCommitLandsWithTheRest()
    {
        QFETCH(QString, course);
        QFETCH(bool, nested);
        QFETCH(int, status);
        StoreWorld w;
        w.addCourse(QStringLiteral("CORSO A"), {QStringLiteral("05/03/2020")});
        w.enroll(QStringLiteral("CORSO A"), QStringLiteral("05/03/2020"), QStringLiteral("0010001"),
                 QStringLiteral("X"), QStringLiteral("ASS"));
        const auto owned = w.openStore();
        Store& store = *owned;
        const bool ok = status == int(StoreStatus::Ok);
        {
            // Declared before t so that it is destroyed after it: the inner transaction has to end
            // first. It stays empty in the cases that are not nested.
            std::optional<Transaction> outer;
            if (nested)
                outer.emplace(store);
            Transaction t(store);
            QVERIFY(t.ok());
            store.Data4.refresh();
            store.Data4.moveFirst();
            // This delete is the rest of the transaction's work. It has to be stored with the new
            // row, or come back when the row is refused.
            QCOMPARE(store.Data4.deleteRow(), StoreStatus::Ok);
            store.Data1.refresh();
            store.Data1.addNew();
            store.Data1.setField(fields::CORSO, course);
            store.Data1.setField(fields::DATACORSO, QStringLiteral("06/03/2020"));
            // Writes the new row and commits t in one call, so there is no separate commit on t. A
            // refused row means no commit either.
            QCOMPARE(int(store.Data1.updateAndCommit(t)), status);
            // Added alone, t is committed and nothing stays open. Added while nested, the outer
            // one is still open. Refused, t itself stays open until the block ends. That gives
            // false, true, true, true for the four cases.
            QCOMPARE(store.inTransaction(), nested || !ok);
            // Only the accepted nested case goes on to commit the outer transaction. In the
            // refused nested case the outer one ends uncommitted, so everything is rolled back.
            if (outer && ok) {
                // Nothing is stored before the outer transaction commits.
                QCOMPARE(w.rows(TableId::Presenze).size(), 1);
                QCOMPARE(outer->commit(), StoreStatus::Ok);
            }
        }
        // Once the block has ended no transaction may be left open on the store, whichever way the
        // case went.
        QVERIFY(!store.inTransaction());
        // Accepted, the enrollment is gone and the courses are A and B, 0 and 2 rows. Refused, the
        // enrollment is back and only A is there, 1 and 1.
        QCOMPARE(w.rows(TableId::Presenze).size(), ok ? 0 : 1);
        QCOMPARE(w.rows(TableId::Corsi).size(), ok ? 2 : 1);
        // This desk finds the row it added, and another desk finds it too.
        QCOMPARE(scanFor(store.Data1, fields::CORSO, QStringLiteral("CORSO B")), ok);
        // Opened only now, so this store reads what was really stored and shares nothing with the
        // first store's cursors.
        const auto other = w.openStore();
        QCOMPARE(scanFor(other->Data1, fields::CORSO, QStringLiteral("CORSO B")), ok);
        // In the refused cases the scan above failed and left no current row, so the date reads as
        // empty text. A date left over from the refused row would show here.
        QCOMPARE(store.Data1.field(fields::DATACORSO), ok ? QStringLiteral("06/03/2020") : QString());
    }

    // A walk of the course's rows, then (as a badge does) a refresh and a seek of one
    // enrollment in a transaction: whatever this desk or another one wrote meanwhile, the
    // seek finds what is stored, with its values of now.
    void aSeekInATransactionAfterAWalkFindsWhatIsStored_data()
    {
        // A change is named by who makes it and what it does, with an empty name for none. Then
        // come the code sought, whether it must be found and what its first day must read.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("day1");
        const QString day = QStringLiteral("01/03/2020");
        QTest::newRow("nothing") << QString() << QStringLiteral("0010002") << true << QString();
        QTest::newRow("this desk marks") << QStringLiteral("mine marks") << QStringLiteral("0010002") << true << day;
        QTest::newRow("this desk enrolls")
            << QStringLiteral("mine enrolls") << QStringLiteral("0010003") << true << QString();
        QTest::newRow("this desk removes")
            << QStringLiteral("mine removes") << QStringLiteral("0010002") << false << QString();
        QTest::newRow("another cursor enrolls")
            << QStringLiteral("extra enrolls") << QStringLiteral("0010003") << true << QString();
        QTest::newRow("another desk marks")
            << QStringLiteral("other marks") << QStringLiteral("0010002") << true << day;
        QTest::newRow("another desk enrolls")
            << QStringLiteral("other enrolls") << QStringLiteral("0010003") << true << QString();
        QTest::newRow("another desk removes")
            << QStringLiteral("other removes") << QStringLiteral("0010002") << false << QString();
        // The enrollment still exists, but its code becomes 0010009, so a seek for 0010002 in this
        // course must fail just as after a removal.
        QTest::newRow("another desk moves the code")
            << QStringLiteral("other recodes") << QStringLiteral("0010002") << false << QString();
    }
    void aSeekInATransactionAfterAWalkFindsWhatIsStored()
    {
        QFETCH(QString, change);
        QFETCH(QString, sought);
        QFETCH(bool, found);
        QFETCH(QString, day1);
        const QString course = QStringLiteral("BLSD"), start = QStringLiteral("01/03/2020"),
                      assoc = QStringLiteral("CROCE VERDE");
        StoreWorld w;
        w.enroll(course, start, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), assoc);
        w.enroll(course, start, QStringLiteral("0010002"), QStringLiteral("BIANCHI ANNA"), assoc);
        // The same volunteer code in another course. It must neither be taken for the BLSD row nor
        // disappear because the walk covered only BLSD.
        w.enroll(QStringLiteral("DAE"), start, QStringLiteral("0010002"), QStringLiteral("BIANCHI ANNA"), assoc);
        const auto mine = w.openStore();
        const auto other = w.openStore();
        Cursor& c = mine->Data4;
        QStringList walked;
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        // This walk reads the course's rows before the change is made. The seek at the end must
        // not answer from what was read here.
        QCOMPARE(
            c.walkMatching({{fields::PRESCORSO, course}}, [&](Cursor& row) { walked << row.field(fields::PRESCOD); }),
            StoreStatus::Ok);
        QCOMPARE(walked, (QStringList{QStringLiteral("0010001"), QStringLiteral("0010002")}));

        const auto enroll = [&](Cursor& d4) {
            d4.addNew();
            d4.setField(fields::PRESCORSO, course);
            d4.setField(fields::PRESCODATA, start);
            d4.setField(fields::PRESCOD, QStringLiteral("0010003"));
            d4.setField(fields::PRESNOME, QStringLiteral("VERDI LUCA"));
            d4.setField(fields::PRESASS, assoc);
            QCOMPARE(d4.update(), StoreStatus::Ok);
        };
        const FieldMatch bianchi{{fields::PRESCOD, QStringLiteral("0010002")}, {fields::PRESCORSO, course}};
        // A second cursor on the same store and table as c. Its writes come from this desk but not
        // through c, so c cannot learn of them from its own updates.
        Cursor extra(mine.get(), TableId::Presenze);
        Cursor& o = other->Data4;
        QCOMPARE(o.refresh(), StoreStatus::Ok);
        if (change == QLatin1String("mine marks") || change == QLatin1String("mine removes")) {
            QVERIFY(c.seek(bianchi));
            if (change == QLatin1String("mine removes")) {
                QCOMPARE(c.deleteRow(), StoreStatus::Ok);
            } else {
                QCOMPARE(setPresence(c, 1, start), StoreStatus::Ok);
            }
        } else if (change == QLatin1String("mine enrolls")) {
            enroll(c);
        } else if (change == QLatin1String("extra enrolls")) {
            QCOMPARE(extra.refresh(), StoreStatus::Ok);
            enroll(extra);
        } else if (change == QLatin1String("other enrolls")) {
            enroll(o);
        } else if (!change.isEmpty()) {
            // Reached only for the other desk's marks, removal and recoding, which all start from
            // BIANCHI's row. The enrolling cases were dealt with above.
            QVERIFY(o.seek(bianchi));
            if (change == QLatin1String("other marks")) {
                QCOMPARE(setPresence(o, 1, start), StoreStatus::Ok);
            } else if (change == QLatin1String("other removes")) {
                QCOMPARE(o.deleteRow(), StoreStatus::Ok);
            } else {
                o.edit();
                o.setField(fields::PRESCOD, QStringLiteral("0010009"));
                QCOMPARE(o.update(), StoreStatus::Ok);
            }
        }

        // The transaction is opened before the refresh, so what the refresh and the seek read is
        // what the write further down acts on.
        Transaction t(*mine);
        QVERIFY(t.ok());
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        // Seeks by three fields, one of which, the association, was no part of the walk's
        // condition. The result has to be right in both directions: found when stored, not found
        // when removed or recoded.
        QCOMPARE(c.seek({{fields::PRESASS, assoc}, {fields::PRESCOD, sought}, {fields::PRESCORSO, course}}), found);
        if (found) {
            QCOMPARE(c.field(fields::PRESCOD), sought);
            QCOMPARE(c.field(fields::PRESGG(1)), day1);
            // A write of the transaction is what a later seek in it finds.
            QCOMPARE(setPresence(c, 2, start), StoreStatus::Ok);
            // Seeks the row again so that day 2 is read from a fresh find and not from the fields
            // just set.
            QVERIFY(c.seek({{fields::PRESCOD, sought}, {fields::PRESCORSO, course}}));
            QCOMPARE(c.field(fields::PRESGG(2)), start);
        }
        // Another course's row of the same code is no row of the walk.
        QVERIFY(c.seek({{fields::PRESCOD, QStringLiteral("0010002")}, {fields::PRESCORSO, QStringLiteral("DAE")}}));
        QCOMPARE(c.field(fields::PRESCORSO), QStringLiteral("DAE"));
        QCOMPARE(t.commit(), StoreStatus::Ok);
        int stored = 0;
        for (const Enrollment& e : w.enrollments())
            if (e.code == sought && e.course == course) {
                // The second day is day[1] here and PRESGG(2) on the cursor: the list counts from
                // 0 and the field from 1.
                ++stored;
                QCOMPARE(e.day[1], start);
            }
        // Counting, instead of stopping at the first, also catches a row stored twice.
        QCOMPARE(stored, found ? 1 : 0);
    }

    // A small table's seeks are answered by its rows as last read, before and after this
    // desk's own writes, and another desk's rows come with the next refresh.
    void aSmallTablesSeeksFollowItsRowsAsRead()
    {
        StoreWorld w;
        w.addCourse(QStringLiteral("BLSD"), {QStringLiteral("01/03/2020")});
        w.addCourse(QStringLiteral("DAE"), {QStringLiteral("02/03/2020")});
        const auto mine = w.openStore();
        const auto other = w.openStore();
        Cursor& c = mine->Data1;
        // The first seek comes with no refresh before it, so the cursor has to read its rows by
        // itself.
        QVERIFY(c.seek({{fields::CORSO, QStringLiteral("DAE")}}));
        QCOMPARE(c.field(fields::DATACORSO), QStringLiteral("02/03/2020"));
        // Exact on case, as scans are. The failed seek must not spoil the next one, which finds
        // DAE again.
        QVERIFY(!c.seek({{fields::CORSO, QStringLiteral("dae")}}));
        QVERIFY(c.seek({{fields::CORSO, QStringLiteral("DAE")}}));
        c.edit();
        c.setField(fields::CORSO, QStringLiteral("DAE PEDIATRICO"));
        QCOMPARE(c.update(), StoreStatus::Ok);
        // After this desk's own rename the old name must be gone and the new one found with no
        // refresh. An answer kept from the seeks above would get both wrong.
        QVERIFY(!c.seek({{fields::CORSO, QStringLiteral("DAE")}}));
        QVERIFY(c.seek({{fields::CORSO, QStringLiteral("DAE PEDIATRICO")}}));
        QVERIFY(c.seek({{fields::CORSO, QStringLiteral("BLSD")}, {fields::DATACORSO, QStringLiteral("01/03/2020")}}));
        // Both dates exist in the table, but 02/03/2020 belongs to the other course. The fields
        // must match on one and the same row.
        QVERIFY(!c.seek({{fields::CORSO, QStringLiteral("BLSD")}, {fields::DATACORSO, QStringLiteral("02/03/2020")}}));
        c.addNew();
        c.setField(fields::CORSO, QStringLiteral("PTC"));
        QCOMPARE(c.update(), StoreStatus::Ok);
        QVERIFY(c.seek({{fields::CORSO, QStringLiteral("PTC")}}));

        Cursor& o = other->Data1;
        QCOMPARE(o.refresh(), StoreStatus::Ok);
        o.addNew();
        o.setField(fields::CORSO, QStringLiteral("BLSD-D"));
        QCOMPARE(o.update(), StoreStatus::Ok);
        QVERIFY(o.seek({{fields::CORSO, QStringLiteral("BLSD")}}));
        QCOMPARE(o.deleteRow(), StoreStatus::Ok);
        // The rows of the last refresh, until the next one.
        QVERIFY(!c.seek({{fields::CORSO, QStringLiteral("BLSD-D")}}));
        // The other desk has deleted BLSD, yet this cursor still finds it. Course seeks answer
        // from the rows as read, unlike the enrollment seeks tested above, where a removed row is
        // missed at once.
        QVERIFY(c.seek({{fields::CORSO, QStringLiteral("BLSD")}}));
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        QVERIFY(c.seek({{fields::CORSO, QStringLiteral("BLSD-D")}}));
        QVERIFY(!c.seek({{fields::CORSO, QStringLiteral("BLSD")}}));
        // The refresh swaps in the other desk's changes and keeps this desk's own PTC, which was
        // stored by its update.
        QVERIFY(c.seek({{fields::CORSO, QStringLiteral("PTC")}}));
    }

    // The desk finds a volunteer by code, then (under the write lock) the first one of that
    // name: the second answer, read with the first, is what is stored whatever was written
    // between them.
    void aVolunteerFoundByCodeIsFoundByNameInTheTransaction_data()
    {
        // The third column is the code that the search by name must reach: the lowest placed
        // volunteer who has that name when the transaction runs, not always the one found by code.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("first");
        QTest::newRow("a namesake before") << QStringLiteral("0010002") << QString() << QStringLiteral("0010001");
        QTest::newRow("the only one") << QStringLiteral("0010003") << QString() << QStringLiteral("0010003");
        QTest::newRow("another desk renames the namesake")
            << QStringLiteral("0010002") << QStringLiteral("other renames") << QStringLiteral("0010002");
        QTest::newRow("another desk removes the namesake")
            << QStringLiteral("0010002") << QStringLiteral("other removes") << QStringLiteral("0010002");
        QTest::newRow("this desk renames the namesake")
            << QStringLiteral("0010002") << QStringLiteral("mine renames") << QStringLiteral("0010002");
        QTest::newRow("this desk renames the namesake in a transaction")
            << QStringLiteral("0010002") << QStringLiteral("mine renames in a transaction")
            << QStringLiteral("0010002");
        // While the rename is pending only 0010002 is ROSSI MARIO. Once it is rolled back 0010001
        // has the name again and comes first, so an answer kept from before the rollback would be
        // wrong.
        QTest::newRow("this desk's rename of the namesake rolled back")
            << QStringLiteral("0010002") << QStringLiteral("mine rolls back") << QStringLiteral("0010001");
        // 0010001 takes the name BIANCHI ANNA and so comes before 0010003, the only one who had it
        // when the code was looked up.
        QTest::newRow("another desk names one more before")
            << QStringLiteral("0010003") << QStringLiteral("other names") << QStringLiteral("0010001");
    }
    void aVolunteerFoundByCodeIsFoundByNameInTheTransaction()
    {
        QFETCH(QString, code);
        QFETCH(QString, change);
        QFETCH(QString, first);
        StoreWorld w;
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
        w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("ROSSI MARIO"));
        w.addVolunteer(QStringLiteral("0010003"), QStringLiteral("BIANCHI ANNA"));
        const auto mine = w.openStore();
        const auto other = w.openStore();
        Cursor& c = mine->Data3;
        Cursor& o = other->Data3;
        // Moves the given cursor to the volunteer and renames him. A failed check in here leaves
        // only this lambda, and the test body goes on to its own checks.
        const auto rename = [](Cursor& d3, const QString& who, const QString& to) {
            QVERIFY(d3.seek({{fields::CODPART, who}}));
            d3.edit();
            d3.setField(fields::NOMEPART, to);
            QCOMPARE(d3.update(), StoreStatus::Ok);
        };
        // Found by code while this desk's rename, never committed, holds the namesake.
        std::optional<Transaction> undone;
        if (change == QLatin1String("mine rolls back")) {
            undone.emplace(*mine);
            rename(c, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIA"));
        }
        // Finds by code and names NOMEPART as the field the next search will use. For the caller
        // it acts as a seek: the cursor stands on the row found.
        QVERIFY(c.seekNoting({{fields::CODPART, code}}, fields::NOMEPART));
        QCOMPARE(c.field(fields::CODPART), code);
        const QString name = c.field(fields::NOMEPART);
        // A lookup that finds nobody, then the good one again: the miss must not leave anything
        // behind that the later search by name would use.
        QVERIFY(!c.seekNoting({{fields::CODPART, QStringLiteral("0019999")}}, fields::NOMEPART));
        QVERIFY(c.seekNoting({{fields::CODPART, code}}, fields::NOMEPART));
        // Ends the pending transaction without a commit, which undoes the rename. It must happen
        // before the changes below and before t is opened; in the other cases there is nothing to
        // end.
        undone.reset();

        if (change == QLatin1String("other renames")) {
            rename(o, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIA"));
        } else if (change == QLatin1String("other removes")) {
            QVERIFY(o.seek({{fields::CODPART, QStringLiteral("0010001")}}));
            QCOMPARE(o.deleteRow(), StoreStatus::Ok);
        } else if (change == QLatin1String("mine renames")) {
            rename(c, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIA"));
        } else if (change == QLatin1String("mine renames in a transaction")) {
            // The rename is committed in a transaction of its own, closed before t begins, so t
            // must see it as stored.
            Transaction renaming(*mine);
            rename(c, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIA"));
            QCOMPARE(renaming.commit(), StoreStatus::Ok);
        } else if (change == QLatin1String("other names")) {
            rename(o, QStringLiteral("0010001"), name);
        }
        Transaction t(*mine);
        QVERIFY(t.ok());
        // Only now is the name searched. Whatever was noted with the code counts only if nothing
        // written since has changed the answer.
        QVERIFY(c.seek({{fields::NOMEPART, name}}));
        QCOMPARE(c.field(fields::CODPART), first);
        // Checks the name as well as the code, so a row that is first but has since been renamed
        // cannot pass.
        QCOMPARE(c.field(fields::NOMEPART), name);
    }
};

// Supplies main with a QCoreApplication and no GUI, so the tests run without a display. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(CursorTest)
#include "test_cursor.moc"
