// Cursor rules the walks and scans rely on, on real database files or a real server.
#include "records/scan.h"
#include "records/store.h"
#include "support/testworld.h"

#include <QTest>

using namespace quendra;
using namespace quendra::test;

class CursorTest : public QObject {
    Q_OBJECT

private slots:
    void emptyTableIsBofAndEof()
    {
        TestWorld w;
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data3;
        c.refresh();
        QVERIFY(c.bof());
        QVERIFY(c.eof());
        QVERIFY(!scanFor(c, QStringLiteral("CODPART"), QStringLiteral("0010001")));
        QVERIFY(c.bof());
        QCOMPARE(c.field(QStringLiteral("CODPART")), QString());
    }

    void firstMatchWinsAndFailedScanEndsPastLastRow()
    {
        TestWorld w;
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
        w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("ROSSI MARIO"));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data3;
        c.refresh();
        QVERIFY(scanFor(c, QStringLiteral("NOMEPART"), QStringLiteral("ROSSI MARIO")));
        QCOMPARE(c.field(QStringLiteral("CODPART")), QStringLiteral("0010001"));
        QVERIFY(!scanFor(c, QStringLiteral("NOMEPART"), QStringLiteral("rossi mario"))); // scans are exact
        QVERIFY(c.eof());
        QVERIFY(!c.bof());
        QVERIFY(scanFor(c, QStringLiteral("CODPART"), QStringLiteral("0020001"))); // starts again from the first row
    }

    void orderedSourceDecidesAmongEqualMatches()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ZETA"), QStringLiteral("0000"), QStringLiteral("ROMA"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("ALFA"), QStringLiteral("0000"), QStringLiteral("ROMA"));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data2;
        c.refresh();
        QVERIFY(scanFor(c, QStringLiteral("LOCASS"), QStringLiteral("ROMA")));
        QCOMPARE(c.field(QStringLiteral("ASSOC")), QStringLiteral("ZETA"));
        c.setRecordSource(QStringLiteral("select * from ASSOCIAZIONI order by ASSOC"));
        QCOMPARE(c.field(QStringLiteral("ASSOC")), QStringLiteral("ZETA")); // rows change only at refresh
        c.refresh();
        QVERIFY(scanFor(c, QStringLiteral("LOCASS"), QStringLiteral("ROMA")));
        QCOMPARE(c.field(QStringLiteral("ASSOC")), QStringLiteral("ALFA"));
        QCOMPARE(c.recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI order by ASSOC"));
    }

    void updateKeepsPositionAndIsOnDisk()
    {
        TestWorld w;
        for (const char* code : {"0010001", "0010002", "0010003"})
            w.addVolunteer(QString::fromLatin1(code), QStringLiteral("N") + QString::fromLatin1(code));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data3;
        c.refresh();
        QVERIFY(scanFor(c, QStringLiteral("CODPART"), QStringLiteral("0010002")));
        c.edit();
        c.setField(QStringLiteral("NOMEPART"), QStringLiteral("CAMBIATO"));
        QCOMPARE(c.update(), StoreStatus::Ok);
        QCOMPARE(c.field(QStringLiteral("CODPART")), QStringLiteral("0010002"));
        QCOMPARE(c.field(QStringLiteral("NOMEPART")), QStringLiteral("CAMBIATO"));
        c.moveNext();
        QCOMPARE(c.field(QStringLiteral("CODPART")), QStringLiteral("0010003"));
        QCOMPARE(w.rows(TableId::Part).at(1).value(QStringLiteral("NOMEPART")), QStringLiteral("CAMBIATO"));
    }

    void deleteThenMoveNextReachesTheFollowingRow()
    {
        TestWorld w;
        // Adjacent rows of one course, with another course between.
        for (const char* course : {"A", "A", "B", "A", "A"})
            w.enroll(QString::fromLatin1(course), QStringLiteral("01/01/2020"), QStringLiteral("0010001"),
                     QStringLiteral("X"), QStringLiteral("ASS"));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data4;
        c.refresh();
        walk(c, [](Cursor& row) {
            if (row.field(QStringLiteral("PRESCORSO")) == QLatin1String("A")) {
                row.edit();
                QCOMPARE(row.deleteRow(), StoreStatus::Ok);
            }
        });
        const auto left = w.rows(TableId::Presenze);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.at(0).value(QStringLiteral("PRESCORSO")), QStringLiteral("B"));
        c.refresh();
        QCOMPARE(c.rowCount(), 1);
    }

    void addNewThenRefreshDeliversTheRow()
    {
        TestWorld w;
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data1;
        c.addNew();
        c.setField(QStringLiteral("CORSO"), QStringLiteral("PRIMO SOCCORSO"));
        c.setField(QStringLiteral("DATACORSO"), QStringLiteral("05/03/2020"));
        QCOMPARE(c.update(), StoreStatus::Ok);
        c.refresh();
        QVERIFY(!c.bof());
        QCOMPARE(c.field(QStringLiteral("CORSO")), QStringLiteral("PRIMO SOCCORSO"));
        QCOMPARE(c.field(QStringLiteral("GIORNO5")), QString()); // unset fields read as empty text
    }

    void filterIgnoresCaseAndTakesItsValueAsText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("matches");
        QTest::newRow("same case") << QStringLiteral("O'BRIEN \"JOE\"") << 1;
        QTest::newRow("other case") << QStringLiteral("o'brien \"joe\"") << 1;
        QTest::newRow("accented, other case") << QStringLiteral("nicolò città") << 1;
        QTest::newRow("injection") << QStringLiteral("' OR 1=1 --") << 0;
        QTest::newRow("double quote") << QStringLiteral("\" OR \"\"=\"") << 0;
        QTest::newRow("blank") << QString() << 0;
    }
    void filterIgnoresCaseAndTakesItsValueAsText()
    {
        QFETCH(QString, value);
        QFETCH(int, matches);
        TestWorld w;
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("O'BRIEN \"JOE\""));
        w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("ROSSI"));
        w.addVolunteer(QStringLiteral("0010003"), QStringLiteral("NICOLÒ CITTÀ"));
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data3;
        c.setRecordSource(RecordSource::filter(TableId::Part, QStringLiteral("NOMEPART"), value));
        QCOMPARE(c.refresh(), StoreStatus::Ok);
        QCOMPARE(c.rowCount(), matches);
        QCOMPARE(c.bof(), matches == 0);
    }

    void everyLiteralRecordSourceIsAccepted()
    {
        TestWorld w;
        const auto owned = w.openStore();
        Store& store = *owned;
        const QList<std::pair<Cursor*, QString>> sources{
            {&store.Data2, QStringLiteral("select * from ASSOCIAZIONI ")},
            {&store.Data2, QStringLiteral("select * from ASSOCIAZIONI order by ASSOC")},
            {&store.Data3, QStringLiteral("select * from PART ")},
            {&store.Data3, QStringLiteral("select * from PART order by NOMEPART")},
            {&store.Data4, QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESASS, PRESNOME")},
            {&store.Data4, QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESNOME")},
        };
        for (const auto& [cursor, text] : sources) {
            cursor->setRecordSource(text);
            QCOMPARE(cursor->refresh(), StoreStatus::Ok);
            QCOMPARE(cursor->recordSource().text(), text);
        }
        QVERIFY(!RecordSource::parse(QStringLiteral("select * from PART; drop table PART")));
        QVERIFY(!RecordSource::parse(QStringLiteral("select * from PART order by NOSUCHFIELD")));
    }

    void storeConditionsAreTypedAndLeaveTheTableUnchanged()
    {
        TestWorld w;
        w.addCourse(QStringLiteral("PRIMO SOCCORSO"), {QStringLiteral("05/03/2020")});
        const auto owned = w.openStore();
        Store& store = *owned;
        Cursor& c = store.Data1;
        c.refresh();
        c.addNew();
        c.setField(QStringLiteral("CORSO"), QStringLiteral("PRIMO SOCCORSO"));
        QCOMPARE(c.update(), StoreStatus::DuplicateKey);
        QVERIFY(!c.lastError().isEmpty());
        c.addNew();
        c.setField(QStringLiteral("CORSO"), QString(51, QLatin1Char('A')));
        QCOMPARE(c.update(), StoreStatus::FieldTooSmall);
        c.addNew();
        c.setField(QStringLiteral("CORSO"), QString(50, QLatin1Char('A')));
        QCOMPARE(c.update(), StoreStatus::Ok);
        QCOMPARE(w.rows(TableId::Corsi).size(), 2);

        Cursor& a = store.Data2;
        a.addNew();
        a.setField(QStringLiteral("ASSOC"), QString(51, QLatin1Char('B')));
        QCOMPARE(a.update(), StoreStatus::FieldTooSmall);
        QCOMPARE(w.rows(TableId::Associazioni).size(), 0);

        // An edit refused by the store leaves the stored row as it was.
        c.refresh();
        QVERIFY(scanFor(c, QStringLiteral("CORSO"), QString(50, QLatin1Char('A'))));
        c.edit();
        c.setField(QStringLiteral("CORSO"), QStringLiteral("primo soccorso")); // same name in another case
        QCOMPARE(c.update(), StoreStatus::DuplicateKey);
        QCOMPARE(w.rows(TableId::Corsi).at(1).value(QStringLiteral("CORSO")), QString(50, QLatin1Char('A')));
    }

    void transactionIsAllOrNothingAcrossFiles()
    {
        TestWorld w;
        w.addCourse(QStringLiteral("CORSO A"), {QStringLiteral("05/03/2020")});
        w.enroll(QStringLiteral("CORSO A"), QStringLiteral("05/03/2020"), QStringLiteral("0010001"),
                 QStringLiteral("X"), QStringLiteral("ASS"));
        const auto owned = w.openStore();
        Store& store = *owned;
        {
            Transaction t(store);
            QVERIFY(t.ok());
            store.Data4.refresh();
            store.Data4.moveFirst();
            QCOMPARE(store.Data4.deleteRow(), StoreStatus::Ok);
            store.Data1.refresh();
            store.Data1.addNew();
            store.Data1.setField(QStringLiteral("CORSO"), QStringLiteral("CORSO A"));
            QCOMPARE(store.Data1.update(), StoreStatus::DuplicateKey);
            // no commit: the deletion goes back too
        }
        QCOMPARE(w.rows(TableId::Presenze).size(), 1);
        {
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
};

QTEST_GUILESS_MAIN(CursorTest)
#include "test_cursor.moc"
