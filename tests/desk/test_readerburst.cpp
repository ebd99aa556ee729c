// A reader's burst that reaches a message box of the desk closes it, and the boxes after
// it of the same reading, and is read as the next badge: no badge of the queue is lost.
// Real message boxes, keys at a reader's pace on a real clock.
#include "desk/banner.h"
#include "desk/queue.h"
#include "desk/deskworld.h"
#include "records/codes.h"
#include "throwawayserver.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <QMessageBox>
#include <QTimer>

using namespace quendra;
using namespace quendra::test;

namespace {

QElapsedTimer clock_;
QStringList trail; // what happened when, printed when the test fails

void note(const QString& what)
{
    trail << QStringLiteral("%1 ms: %2").arg(clock_.elapsed(), 5).arg(what);
}

QString describe(QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString d = QString::fromLatin1(w->metaObject()->className());
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        d += QStringLiteral(" %1 \"%2\" selected \"%3\"")
                 .arg(w->objectName(), combo->lineEdit()->text(), combo->lineEdit()->selectedText());
    return d;
}

// The reader's suffix keys, as a data table: Return, Tab, or none.
void readerSuffixes()
{
    QTest::addColumn<char>("suffix");
    QTest::newRow("Return") << '\r';
    QTest::newRow("Tab") << '\t';
    QTest::newRow("no suffix") << char(0);
}

// Real boxes, with what they showed and how long each stayed open.
class WatchedMessages : public MessageService {
public:
    Answer show(const QString& text, Buttons buttons) override
    {
        shown << text;
        note(QStringLiteral("box \"%1\"").arg(text));
        return real_.show(text, buttons);
    }
    Answer showInterruptible(const QString& text, QString& burst) override
    {
        shown << text;
        note(QStringLiteral("box \"%1\"").arg(text));
        if (whenOpen)
            QTimer::singleShot(0, whenOpen); // runs in the box's own loop, once it is up
        QElapsedTimer open;
        open.start();
        const Answer a = real_.showInterruptible(text, burst);
        openMs << open.elapsed();
        note(QStringLiteral("box closed, burst \"%1\"").arg(burst));
        bursts << burst;
        return a;
    }
    QStringList shown;
    QStringList bursts;
    QList<qint64> openMs;
    std::function<void()> whenOpen;

private:
    QtMessageService real_;
};

// Types into whatever has the keyboard at that moment, as a reader does: a box if one
// is open, the code box otherwise. Between the two the window system still sends the
// keys to the window that had the keyboard last, and once a box is gone a window manager
// gives it back to the desk's window.
class Reader {
public:
    explicit Reader(QWidget* desk) : desk_(desk) {}
    // A badge at ms from now: its characters 2 ms apart, then the reader's suffix
    // ('\r' Return, '\t' Tab, 0 none).
    void badge(int ms, const QString& code, char suffix = '\r')
    {
        for (int i = 0; i < code.size(); ++i)
            key(ms + 2 * i, code[i].toLatin1());
        if (suffix)
            key(ms + 2 * int(code.size()), suffix);
    }
    // A person's key, at ms from now.
    void key(int ms, char c)
    {
        ++pending_;
        const qint64 due = clock_.elapsed() + ms;
        QTimer::singleShot(ms, [this, c, due] {
            --pending_;
            type(c, due);
        });
    }
    // A key typed at due on the test's clock, stamped with that time as a window system
    // stamps it: a busy machine may hand it over later.
    void type(char c, qint64 due)
    {
        QWidget* target =
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::focusWidget();
        if (!target)
            target = last_ ? last_.data() : desk_;
        if (target && target->window()->focusWidget())
            target = target->window()->focusWidget();
        note(QStringLiteral("key %1 (due %2) to %3")
                 .arg(c == '\r'   ? QStringLiteral("Return")
                      : c == '\t' ? QStringLiteral("Tab")
                                  : QString(QChar(c)))
                 .arg(due)
                 .arg(describe(target)));
        if (!target) // no window has the keyboard: the key is lost, as on a desktop
            return;
        last_ = target->window();
        const int code = c == '\r' ? int(Qt::Key_Return) : c == '\t' ? int(Qt::Key_Tab) : QChar(c).toUpper().unicode();
        const QPointer<QWidget> receiver(target);
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            if (!receiver) // the press closed its window
                return;
            QKeyEvent event(type, code, Qt::NoModifier, QString(QChar(c)));
            event.setTimestamp(ulong(kStampBase + due));
            QApplication::sendEvent(receiver, &event);
        }
    }
    bool done() const { return pending_ == 0 && !QApplication::activeModalWidget(); }

private:
    static constexpr qint64 kStampBase = 1000000;
    int pending_ = 0;
    QPointer<QWidget> last_;
    QWidget* desk_;
};

// A box left open with no key to come would hang the test: after a while the watchdog
// prints what happened and closes every box, so that the test fails instead.
class Watchdog {
public:
    explicit Watchdog(int ms = 8000)
    {
        clock_.start();
        trail.clear();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            fired = true;
            timer_.setInterval(200); // and every box opened after it
            if (QApplication::activeModalWidget())
                note(QStringLiteral("watchdog: a box is still open"));
            while (QWidget* box = QApplication::activeModalWidget())
                if (auto* dialog = qobject_cast<QDialog*>(box))
                    dialog->reject();
                else
                    box->close();
        });
        timer_.start(ms);
    }
    ~Watchdog()
    {
        if (fired || QTest::currentTestFailed())
            qWarning().noquote() << trail.join(QLatin1Char('\n'));
        fired = false;
    }
    static inline bool fired = false;

private:
    QTimer timer_;
};

} // namespace

class ReaderBurstTest : public QObject {
    Q_OBJECT

private slots:
    void aBadCodeThenThreeGoodBadges_data() { readerSuffixes(); }

    void aBadCodeThenThreeGoodBadges()
    {
        QFETCH(char, suffix);
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        WatchedMessages boxes;
        w.useMessages = &boxes;
        Session& s = w.open();
        Form1& f = s.form1();
        const Watchdog watchdog;
        Reader reader(&f);
        reader.badge(0, QStringLiteral("0099999"), suffix);
        reader.badge(300, kRossi, suffix);
        reader.badge(600, kBianchi, suffix);
        reader.badge(1000, kNeri, suffix);
        QTRY_VERIFY_WITH_TIMEOUT(reader.done(), 10000);
        QVERIFY(!Watchdog::fired);
        // A burst with no suffix is read once no key follows it.
        QTRY_COMPARE_WITH_TIMEOUT(ui(f).lblesito->text(),
                                  QStringLiteral("Presenza registrata: NERI LUCA (PROTEZIONE CIVILE) — 12/03/2020"),
                                  2000);
        const QString day = QStringLiteral("12/03/2020");
        QCOMPARE(presences(w, kRossi), onDay(2, day));
        QCOMPARE(presences(w, kBianchi), onDay(2, day));
        QCOMPARE(presences(w, kNeri), onDay(2, day, onDay(5, QStringLiteral("26/03/2020"))));
        // The lookup's box was shown and closed by the next badge; the registration's
        // box of the same reading never opened.
        QCOMPARE(boxes.shown, QStringList{QStringLiteral("Associazione non trovata.")});
        QCOMPARE(boxes.bursts.size(), 1);
        QCOMPARE(boxes.bursts.front().left(kCodeLength), kRossi);
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Presenza registrata: NERI LUCA (PROTEZIONE CIVILE) — 12/03/2020"));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("3"));
        QVERIFY(codeBoxReady(f));
        // The message stays on record.
        const QList<JournalLine> lines = w.journal();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.front().text,
                 QStringLiteral("0099999: Associazione non trovata. | 0099999: Errore. Iscrizione non eseguita."));
    }

    // A busy machine hands the reader's queue over in one go: the keys behind the burst
    // reach the box while it is closing, and are still the next badges.
    void badgesQueuedBehindTheBurst_data() { readerSuffixes(); }

    void badgesQueuedBehindTheBurst()
    {
        QFETCH(char, suffix);
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        WatchedMessages boxes;
        w.useMessages = &boxes;
        Session& s = w.open();
        Form1& f = s.form1();
        const Watchdog watchdog;
        Reader reader(&f);
        boxes.whenOpen = [&] {
            boxes.whenOpen = nullptr;
            qint64 at = clock_.elapsed();
            if (suffix) // the bad code's own, in the box's first moments
                reader.type(suffix, at);
            for (const QString& code : {kRossi, kBianchi, kNeri}) {
                at += 300;
                for (const QChar c : code)
                    reader.type(c.toLatin1(), at += 2);
                if (suffix)
                    reader.type(suffix, at += 2);
            }
        };
        reader.badge(0, QStringLiteral("0099999"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(reader.done() && !boxes.bursts.isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ui(f).textpres->text(), QStringLiteral("3"), 5000);
        QVERIFY(!Watchdog::fired);
        const QString day = QStringLiteral("12/03/2020");
        QCOMPARE(presences(w, kRossi), onDay(2, day));
        QCOMPARE(presences(w, kBianchi), onDay(2, day));
        QCOMPARE(presences(w, kNeri), onDay(2, day, onDay(5, QStringLiteral("26/03/2020"))));
        QCOMPARE(boxes.shown, QStringList{QStringLiteral("Associazione non trovata.")});
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Presenza registrata: NERI LUCA (PROTEZIONE CIVILE) — 12/03/2020"));
        QVERIFY(codeBoxReady(f));
    }

    void aPersonsKeyClosesTheBoxAfterItsFirstMoments()
    {
        TestWorld w;
        fillDesk(w);
        WatchedMessages boxes;
        w.useMessages = &boxes;
        Session& s = w.open();
        Form1& f = s.form1();
        const Watchdog watchdog;
        Reader reader(&f);
        // The operator's Space closes each box half a second after it came up.
        boxes.whenOpen = [&] { reader.key(500, ' '); };
        reader.badge(0, QStringLiteral("0099999")); // its Return comes too early to close the box
        QTRY_VERIFY_WITH_TIMEOUT(reader.done() && boxes.openMs.size() == 2, 10000);
        QVERIFY(!Watchdog::fired);
        QCOMPARE(boxes.shown, (QStringList{QStringLiteral("Associazione non trovata."),
                                           QStringLiteral("Errore. Iscrizione non eseguita.")}));
        QCOMPARE(boxes.bursts, (QStringList{QString(), QString()}));
        for (const qint64 ms : std::as_const(boxes.openMs))
            QVERIFY2(ms >= 500, qPrintable(QStringLiteral("a box closed after %1 ms").arg(ms)));
        // The banner keeps the message that tells what went wrong.
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("0099999: Associazione non trovata."));
    }

    // With the archive's server gone, the badge that closes a refusal's box is refused in
    // turn, naming its own volunteer, not the one before.
    void aBurstIntoABoxWhileTheServerIsAwayIsQueued()
    {
        ThrowawayServer own;
        QVERIFY2(own.ok(), qPrintable(own.error()));
        TestWorld w;
        w.useServer(own.createDatabase());
        fillDesk(w);
        WatchedMessages boxes;
        w.useMessages = &boxes;
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(own.stop());
        const Watchdog watchdog;
        Reader reader(&f);
        // Not enrolled in the course as last read: a box, closed by the next badge, which
        // waits in the queue with the one before.
        reader.badge(0, kBianchi);
        reader.badge(300, kGialli);
        reader.badge(600, kNeri);
        reader.key(1500, ' ');
        QTRY_VERIFY_WITH_TIMEOUT(reader.done(), 10000);
        QVERIFY(!Watchdog::fired);
        QCOMPARE(boxes.shown,
                 QStringList{QStringLiteral(
                     "0020002: non trovato tra gli iscritti letti prima dell'interruzione: presenza non registrata.")});
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("In attesa dell'archivio: NERI LUCA (PROTEZIONE CIVILE) sarà "
                                                        "registrato appena possibile. — 05/03/2020"));
        QCOMPARE(ui(f).cmbnome->text(), QStringLiteral("NERI LUCA"));
        QCOMPARE(s.deskQueue()->waiting(), 3); // and the refusal's journal line
    }
};

QTEST_MAIN(ReaderBurstTest)
#include "test_readerburst.moc"
