// The watcher of the reader's keys on its own, fed keys whose time stamps the test sets:
// a burst that a busy machine stalls in the middle is still one reading, its keys never
// reach the box in front, and a person's keys reach it whole and in order.
#include "platform/readerkeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

using namespace quendra;

namespace {

constexpr ulong kBase = 7000000;
const QString kCode = QStringLiteral("0010001");

struct Read {
    QString text;
    ReaderBurst::Suffix suffix;
};

// A window with one box, the watcher ahead of it and what it read.
class Desk {
public:
    explicit Desk(int readingLength = 7)
    {
        box = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        keys.readingLength = readingLength;
        keys.onBurst = [this](const ReaderBurst& b, QWidget*) {
            reads.push_back({b.text, b.suffix});
            return true;
        };
        window.show();
        window.activateWindow();
        box->setFocus();
        clock.start();
    }
    // A key stamped at ms on the window system's clock, handed over now.
    void key(ulong ms, QChar c)
    {
        const int code = c == QLatin1Char('\r') ? int(Qt::Key_Return) : QKeySequence(QString(c.toUpper()))[0].key();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, Qt::NoModifier, QString(c));
            event.setTimestamp(kBase + ms);
            QApplication::sendEvent(window.windowHandle(), &event);
        }
    }
    // Keys 2 ms apart from ms on, handed over at once.
    ulong burst(ulong ms, const QString& text)
    {
        for (const QChar c : text) {
            key(ms, c);
            ms += 2;
        }
        return ms;
    }
    // Waits in real time as long as the stamps moved on, the desk's loop running.
    void wait(int ms) { QTest::qWait(ms); }

    QWidget window;
    QLineEdit* box = nullptr;
    ReaderKeys keys;
    std::vector<Read> reads;
    QElapsedTimer clock;
};

} // namespace

class ReaderKeysTest : public QObject {
    Q_OBJECT

private slots:
    void aBurstStalledInTheMiddleIsOneReading_data()
    {
        QTest::addColumn<int>("after"); // characters before the stall (7: before Return)
        QTest::addColumn<int>("stallMs");
        for (const int stall : {60, 80, 200})
            for (int after = 1; after <= 7; ++after)
                QTest::addRow("%d ms after %d", stall, after) << after << stall;
    }
    void aBurstStalledInTheMiddleIsOneReading()
    {
        QFETCH(int, after);
        QFETCH(int, stallMs);
        Desk d;
        QVERIFY(QTest::qWaitForWindowExposed(&d.window));
        int returns = 0;
        QObject::connect(d.box, &QLineEdit::returnPressed, [&returns] { ++returns; });
        const QString keys = kCode + QLatin1Char('\r');
        // The stall shows in the stamps and in when the keys come.
        ulong at = d.burst(1000, keys.left(after));
        d.wait(stallMs);
        d.burst(at + ulong(stallMs), keys.mid(after));
        QTRY_COMPARE(d.reads.size(), std::size_t(1));
        QCOMPARE(d.reads.front().text, kCode);
        // A whole code is read once its hold is over; the suffix after it is still swallowed.
        if (after < 7 || stallMs < 2 * ReaderKeys::kGapMs)
            QCOMPARE(d.reads.front().suffix, ReaderBurst::Suffix::Return);
        d.wait(2 * int(ReaderKeys::kStallMs));
        QCOMPARE(d.reads.size(), std::size_t(1));
        QCOMPARE(returns, 0);
        // Only a first key the watcher had to let go before the stall reached the box.
        if (after == 1)
            QVERIFY2(d.box->text().isEmpty() || d.box->text() == kCode.left(1), qPrintable(d.box->text()));
        else
            QCOMPARE(d.box->text(), QString());
    }

    // The stamps are quick, but the keys come late: the hold's timer fires between two
    // keys of the burst while the window system still has the rest.
    void theTimerFiresBetweenTwoKeysOfABurst_data()
    {
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("lateMs");
        for (const int late : {120, 180})
            for (int after = 2; after <= 6; ++after)
                QTest::addRow("%d ms after %d", late, after) << after << late;
    }
    void theTimerFiresBetweenTwoKeysOfABurst()
    {
        QFETCH(int, after);
        QFETCH(int, lateMs);
        Desk d;
        QVERIFY(QTest::qWaitForWindowExposed(&d.window));
        const QString keys = kCode + QLatin1Char('\r');
        const ulong at = d.burst(1000, keys.left(after));
        d.wait(lateMs);
        d.burst(at, keys.mid(after));
        QTRY_COMPARE(d.reads.size(), std::size_t(1));
        QCOMPARE(d.reads.front().text, kCode);
        QCOMPARE(d.reads.front().suffix, ReaderBurst::Suffix::Return);
        QCOMPARE(d.box->text(), QString());
    }

    // A stall before a reading's suffix: the suffix is still the reader's, it presses
    // nothing in the window.
    void aStallBeforeTheSuffixLeavesTheSuffixToTheReading()
    {
        Desk d;
        QVERIFY(QTest::qWaitForWindowExposed(&d.window));
        int returns = 0;
        QObject::connect(d.box, &QLineEdit::returnPressed, [&returns] { ++returns; });
        for (const int stall : {60, 150, 220}) {
            d.reads.clear();
            const ulong at = d.burst(ulong(10000 * (stall / 10)), kCode);
            d.wait(stall);
            d.key(at + ulong(stall), QLatin1Char('\r'));
            QTRY_COMPARE(d.reads.size(), std::size_t(1));
            QCOMPARE(d.reads.front().text, kCode);
            d.wait(300);
        }
        QCOMPARE(returns, 0);
        QCOMPARE(d.box->text(), QString());
    }

    // What is not one reading cut by a stall stays what it was: a person's quick pairs
    // reach the box in order, bursts of another length are read as they came.
    void whatIsNoReadingStaysAsItWas()
    {
        Desk d;
        QVERIFY(QTest::qWaitForWindowExposed(&d.window));
        // A person who presses two keys together now and then, 70 ms between the pairs.
        ulong at = 1000;
        for (const QString& pair : {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("e"),
                                    QStringLiteral("fg"), QStringLiteral("h")}) {
            d.burst(at, pair);
            d.wait(70);
            at += 70;
        }
        QTRY_COMPARE(d.box->text(), QStringLiteral("abcdefgh"));
        QVERIFY(d.reads.empty());
        // A person at 60 ms a key: every key, in order.
        d.box->clear();
        at += 1000;
        d.wait(300);
        for (const QChar c : QStringLiteral("rossi mario")) {
            d.key(at, c);
            d.wait(60);
            at += 60;
        }
        QTRY_COMPARE(d.box->text(), QStringLiteral("rossi mario"));
        QVERIFY(d.reads.empty());
        // Three and five keys of a reader with a stall between: eight, no reading of seven.
        d.box->clear();
        at += 1000;
        d.wait(300);
        at = d.burst(at, QStringLiteral("abc"));
        d.wait(80);
        at = d.burst(at + 80, QStringLiteral("defgh"));
        d.key(at, QLatin1Char('\r'));
        QTRY_COMPARE(d.reads.size(), std::size_t(1));
        QCOMPARE(d.reads.front().text, QStringLiteral("defgh"));
        QCOMPARE(d.box->text(), QStringLiteral("abc"));
    }

    // A watcher told no reading length reads a stalled burst as two, as before.
    void withoutAReadingLengthAStallSplitsTheBurst()
    {
        Desk d(0);
        QVERIFY(QTest::qWaitForWindowExposed(&d.window));
        const ulong at = d.burst(1000, QStringLiteral("00100"));
        d.wait(300);
        d.burst(at + 300, QStringLiteral("01abcd\r"));
        QTRY_COMPARE(d.reads.size(), std::size_t(2));
        QCOMPARE(d.reads[0].text, QStringLiteral("00100"));
        QCOMPARE(d.reads[1].text, QStringLiteral("01abcd"));
    }
};

QTEST_MAIN(ReaderKeysTest)
#include "test_readerkeys.moc"
