// The label spool: the bytes on disk, the quoting of commas and quotes, the reader.
#include "records/labelspool.h"
#include "support/storeworld.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

Q_DECLARE_METATYPE(quendra::LabelRecord)

namespace {

LabelRecord rec(const QString& a, const QString& b, const QString& c, const QString& d)
{
    return {a, b, c, d};
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class LabelSpoolTest : public QObject {
    Q_OBJECT

private slots:
    void encodesOneLine_data()
    {
        QTest::addColumn<LabelRecord>("record");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("badge") << rec(QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("CROCE VERDE"),
                                      QStringLiteral("ROSSI MARIO"), QStringLiteral("0010001"))
                               << QByteArray("PRIMO SOCCORSO,CROCE VERDE,ROSSI MARIO,0010001\r\n");
        QTest::newRow("volunteers window badge")
            << rec(QStringLiteral(" "), QStringLiteral("ANPAS"), QStringLiteral("BIANCHI"), QStringLiteral("0020003"))
            << QByteArray(" ,ANPAS,BIANCHI,0020003\r\n");
        QTest::newRow("address") << rec(QStringLiteral("ROSSI MARIO"), QStringLiteral("VIA ROMA 1"),
                                        QStringLiteral("TORINO"), QStringLiteral(" "))
                                 << QByteArray("ROSSI MARIO,VIA ROMA 1,TORINO, \r\n");
        QTest::newRow("empty values") << rec({}, {}, {}, {}) << QByteArray(",,,\r\n");
        QTest::newRow("accented letters, one byte each")
            << rec(QStringLiteral("ATTIVITÀ"), QStringLiteral("città"), QStringLiteral("NICOLÒ"), QStringLiteral("é"))
            << QByteArray("ATTIVIT\xC0,citt\xE0,NICOL\xD2,\xE9\r\n");
        QTest::newRow("a letter Windows-1252 has not") << rec(QStringLiteral("ŁÓDŹ"), {}, {}, {})
                                                       << QByteArray(
                                                              "?\xD3"
                                                              "D?,,,\r\n");
        QTest::newRow("comma quoted") << rec(QStringLiteral("CORSO A, B"), QStringLiteral("ANPAS"),
                                             QStringLiteral("ROSSI, MARIO"), QStringLiteral("0010001"))
                                      << QByteArray("\"CORSO A, B\",ANPAS,\"ROSSI, MARIO\",0010001\r\n");
        QTest::newRow("quote doubled") << rec(QStringLiteral("DETTO \"IL ROSSO\""), QStringLiteral("X"),
                                              QStringLiteral("\""), QStringLiteral("0010001"))
                                       << QByteArray("\"DETTO \"\"IL ROSSO\"\"\",X,\"\"\"\",0010001\r\n");
        QTest::newRow("blanks at the ends quoted")
            << rec(QStringLiteral("  SPAZI  "), QStringLiteral(" ANPAS"), QStringLiteral("ROSSI "), QStringLiteral(" "))
            << QByteArray("\"  SPAZI  \",\" ANPAS\",\"ROSSI \", \r\n");
        QTest::newRow("apostrophe needs no quotes")
            << rec(QStringLiteral("L'AQUILA"), {}, {}, {}) << QByteArray("L'AQUILA,,,\r\n");
        QTest::newRow("line break becomes a blank")
            << rec(QStringLiteral("VIA\r\nROMA"), QStringLiteral("A\nB"), {}, {}) << QByteArray("VIA ROMA,A B,,\r\n");
    }

    void encodesOneLine()
    {
        QFETCH(LabelRecord, record);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeLabelRecord(record), bytes);

        QTemporaryDir dir;
        const QString spool = dir.filePath(QStringLiteral("etic.txt"));
        QVERIFY(appendToSpool(spool, record)); // creates the file
        QVERIFY(appendToSpool(spool, record));
        QCOMPARE(fileBytes(spool), bytes + bytes);
        QVERIFY(rewriteSpool(spool, record));
        QCOMPARE(fileBytes(spool), bytes);
    }

    void readsBackWhatWasWritten_data()
    {
        QTest::addColumn<LabelRecord>("written");
        QTest::addColumn<LabelRecord>("read");
        QTest::newRow("plain") << rec(QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("CROCE VERDE"),
                                      QStringLiteral("ROSSI MARIO"), QStringLiteral("0010001"))
                               << rec(QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("CROCE VERDE"),
                                      QStringLiteral("ROSSI MARIO"), QStringLiteral("0010001"));
        QTest::newRow("a blank reads as empty")
            << rec(QStringLiteral(" "), QStringLiteral("ANPAS"), QStringLiteral("BIANCHI"), QStringLiteral(" "))
            << rec({}, QStringLiteral("ANPAS"), QStringLiteral("BIANCHI"), {});
        QTest::newRow("blanks at either end stay")
            << rec(QStringLiteral("  CORSO"), QStringLiteral("ASS  "), QStringLiteral("   "), QStringLiteral("0010001"))
            << rec(QStringLiteral("  CORSO"), QStringLiteral("ASS  "), {}, QStringLiteral("0010001"));
        QTest::newRow("a course named with blanks around") << rec(QStringLiteral("  SPAZI  "), QStringLiteral("ANPAS"),
                                                                  QStringLiteral("ROSSI"), QStringLiteral("0010001"))
                                                           << rec(QStringLiteral("  SPAZI  "), QStringLiteral("ANPAS"),
                                                                  QStringLiteral("ROSSI"), QStringLiteral("0010001"));
        QTest::newRow("commas and quotes keep their place")
            << rec(QStringLiteral("CORSO A, B"), QStringLiteral("\"LA\" CROCE"), QStringLiteral("ROSSI, \"MARIO\""),
                   QStringLiteral("0010001"))
            << rec(QStringLiteral("CORSO A, B"), QStringLiteral("\"LA\" CROCE"), QStringLiteral("ROSSI, \"MARIO\""),
                   QStringLiteral("0010001"));
        QTest::newRow("accents") << rec(QStringLiteral("città"), QStringLiteral("ÀÈÌÒÙ"), {}, {})
                                 << rec(QStringLiteral("città"), QStringLiteral("ÀÈÌÒÙ"), {}, {});
    }

    void readsBackWhatWasWritten()
    {
        QFETCH(LabelRecord, written);
        QFETCH(LabelRecord, read);
        QTemporaryDir dir;
        const QString spool = dir.filePath(QStringLiteral("etic.txt"));
        QVERIFY(emptySpool(spool));
        QVERIFY(appendToSpool(spool, written));
        QVERIFY(appendToSpool(spool, rec(QStringLiteral("DOPO"), {}, {}, QStringLiteral("0020002"))));
        const QList<LabelRecord> got = readSpool(spool);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(0), read);
        QCOMPARE(got.at(1), rec(QStringLiteral("DOPO"), {}, {}, QStringLiteral("0020002")));
    }

    // Values made of the characters that the format has to get right, in every order:
    // whatever a writer gets, the reader gives back (a line break as a blank, a value of
    // blanks only as empty).
    void everyValueReadsBackAsWritten_data()
    {
        QTest::addColumn<QStringList>("values");
        const QStringList cases{QStringLiteral("  SPAZI  "),   QStringLiteral(" A"),     QStringLiteral("A "),
                                QStringLiteral(" , "),         QStringLiteral("\" \""),  QStringLiteral(" \""),
                                QStringLiteral("\" "),         QStringLiteral(",,"),     QStringLiteral("\"\""),
                                QStringLiteral("  "),          QStringLiteral(""),       QStringLiteral("A\nB "),
                                QStringLiteral(" ÀÈ, \"Ò\" "), QStringLiteral(" \r\n "), QStringLiteral("L'AQUILA "),
                                QStringLiteral("\t A")};
        for (const QString& v : cases)
            QTest::newRow(qPrintable(QStringLiteral("[%1]").arg(v))) << QStringList{v, v, QStringLiteral("X"), v};
        // Then the same characters at random, seeded so that a failure comes back.
        const QString alphabet = QStringLiteral("  ,\"\"AZaz09'ÀèÒ\r\n\t;");
        QRandomGenerator random(20261226);
        for (int n = 0; n < 300; ++n) {
            QStringList values;
            for (int v = 0; v < 4; ++v) {
                QString value;
                const int length = int(random.bounded(7));
                for (int i = 0; i < length; ++i)
                    value += alphabet.at(int(random.bounded(alphabet.size())));
                values << value;
            }
            QTest::newRow(qPrintable(QStringLiteral("random %1").arg(n))) << values;
        }
    }

    void everyValueReadsBackAsWritten()
    {
        QFETCH(QStringList, values);
        const auto expected = [](QString v) {
            v.replace(QLatin1String("\r\n"), QLatin1String(" "));
            v.replace(QLatin1Char('\r'), QLatin1Char(' '));
            v.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return v.count(QLatin1Char(' ')) == v.size() ? QString() : v;
        };
        const LabelRecord written = rec(values[0], values[1], values[2], values[3]);
        QCOMPARE(decodeLabelRecord(encodeLabelRecord(written).chopped(2)),
                 rec(expected(values[0]), expected(values[1]), expected(values[2]), expected(values[3])));
    }

    void readsLinesWrittenElsewhere_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<LabelRecord>("read");
        QTest::newRow("unquoted") << QByteArray("A,B,C,D") << rec("A", "B", "C", "D");
        QTest::newRow("blanks after a comma") << QByteArray("A,  B, C ,D") << rec("A", "B", "C ", "D");
        QTest::newRow("blanks before a quoted value") << QByteArray("  \"A,1\" ,B,C,D") << rec("A,1", "B", "C", "D");
        QTest::newRow("quoted blanks are kept") << QByteArray("\" \",B,C,D") << rec(" ", "B", "C", "D");
        QTest::newRow("too few values") << QByteArray("A,B") << rec("A", "B", {}, {});
        QTest::newRow("too many values") << QByteArray("A,B,C,D,E") << rec("A", "B", "C", "D");
        QTest::newRow("quote never closed") << QByteArray("\"A,B,C,D") << rec("A,B,C,D", {}, {}, {});
        QTest::newRow("Windows-1252 byte")
            << QByteArray("CITT\xC0,citt\xE0,,") << rec(QStringLiteral("CITTÀ"), QStringLiteral("città"), {}, {});
    }

    void readsLinesWrittenElsewhere()
    {
        QFETCH(QByteArray, line);
        QFETCH(LabelRecord, read);
        QCOMPARE(decodeLabelRecord(line), read);
        QTemporaryDir dir;
        const QString spool = dir.filePath(QStringLiteral("etic.txt"));
        writeRaw(spool, line + "\r\n");
        QCOMPARE(readSpool(spool), QList<LabelRecord>{read});
    }

    void lineEndsAndEmptyLines()
    {
        QTemporaryDir dir;
        const QString spool = dir.filePath(QStringLiteral("etic.txt"));
        // The last line may lack its line end; empty lines are no records.
        writeRaw(spool, "A,B,C,D\r\n\r\nE,F,G,H\nI,J,K,L");
        const QList<LabelRecord> got = readSpool(spool);
        QCOMPARE(got, (QList<LabelRecord>{rec("A", "B", "C", "D"), rec("E", "F", "G", "H"), rec("I", "J", "K", "L")}));
    }

    void missingSpoolReadsAsEmptyAndEmptyingCreatesIt()
    {
        QTemporaryDir dir;
        const QString spool = dir.filePath(QStringLiteral("etic.txt"));
        QVERIFY(readSpool(spool).isEmpty());
        QVERIFY(emptySpool(spool));
        QVERIFY(QFile::exists(spool));
        QCOMPARE(QFile(spool).size(), 0);
        QVERIFY(appendToSpool(spool, rec("A", "B", "C", "D")));
        QVERIFY(emptySpool(spool));
        QCOMPARE(QFile(spool).size(), 0);
        QVERIFY(readSpool(spool).isEmpty());
    }

    void unwritableSpoolIsReported()
    {
        QTemporaryDir dir;
        const QString spool = dir.filePath(QStringLiteral("no-such-folder/etic.txt"));
        QVERIFY(!emptySpool(spool));
        QVERIFY(!appendToSpool(spool, rec("A", "B", "C", "D")));
        QVERIFY(!rewriteSpool(spool, rec("A", "B", "C", "D")));
    }
};

QTEST_MAIN(LabelSpoolTest)
#include "test_labelspool.moc"
