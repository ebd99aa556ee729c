// The date check and the code shapes.
#include "records/codes.h"
#include "records/datecheck.h"

#include <QTest>

using namespace quendra;

class DateCheckTest : public QObject {
    Q_OBJECT

private slots:
    void controlladata_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("refused");
        const QList<std::pair<const char*, bool>> cases{
            {"", false},           {"05/03/2000", false}, {"31/12/2000", false}, {"00/00/2000", false},
            {"31/02/2000", false}, {"32/01/2000", true},  {"15/13/2000", true},  {"05/03/1999", true},
            {"5/03/2000", true},   {"05-03-2000", true},  {"05/3/2000", true},   {"05/03/04", true},
            {"05/03/99", false},   {"0a/0b/2000", false}, {"ab/03/2000", true},  {"05/03/20001", false},
            {"05/03/", true},      {"/", true},           {"05/03/2", true},
        };
        for (const auto& [date, refused] : cases)
            QTest::newRow(*date ? date : "empty") << QString::fromLatin1(date) << refused;
    }
    void controlladata()
    {
        QFETCH(QString, date);
        QFETCH(bool, refused);
        SharedState state;
        state.datacontrollo = date;
        QStringList shown;
        quendra::controlladata(state, [&](const QString& m) { shown << m; });
        QCOMPARE(state.erroredata, refused);
        QCOMPARE(shown, refused ? QStringList{QStringLiteral("Data errata.")} : QStringList{});
    }

    void codeShapes()
    {
        QCOMPARE(associationCode(1).value(), QStringLiteral("001"));
        QCOMPARE(associationCode(999).value(), QStringLiteral("999"));
        QVERIFY(!associationCode(1000));
        QCOMPARE(participantCode(QStringLiteral("003"), 12).value(), QStringLiteral("0030012"));
        QVERIFY(!participantCode(QStringLiteral("003"), 10000));
        QCOMPARE(associationPart(QStringLiteral("0030012")), QStringLiteral("003"));
        QCOMPARE(numberingText(0), QStringLiteral("0  "));
        QCOMPARE(numberingText(12), QStringLiteral("12 "));
        QCOMPARE(numberingText(123), QStringLiteral("123"));
        QCOMPARE(leadingNumber(QStringLiteral("12 ")).value(), 12);
        QCOMPARE(leadingNumber(QStringLiteral("  7x")).value(), 7);
        QVERIFY(!leadingNumber(QString()));
        QVERIFY(!leadingNumber(QStringLiteral("abc")));
    }
};

QTEST_GUILESS_MAIN(DateCheckTest)
#include "test_datecheck.moc"
