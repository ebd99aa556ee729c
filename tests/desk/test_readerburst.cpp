// A reader's burst that reaches a message box of the desk closes it, and the boxes after
// it of the same reading, and is read as the next badge: no badge of the queue is lost.
// Real message boxes, keys at a reader's pace on a real clock.
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "throwawayserver.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

using namespace quendra;
using namespace quendra::test;

namespace {

// Real boxes, with what they showed and how long each stayed open.
class WatchedMessages : public MessageService {
public:
    Answer show(const QString& text, Buttons buttons) override
    {
        shown << text;
        return real_.show(text, buttons);
    }
    Answer showInterruptible(const QString& text, QString& burst) override
    {
        shown << text;
        const Answer a = real_.showInterruptible(text, burst);
        bursts << burst;
        return a;
    }
    QStringList shown;
    QStringList bursts;

private:
    QtMessageService real_;
};

// Types into whatever has the keyboard at that moment, as a reader does: a box if one
// is open, the code box otherwise.
class Reader {
public:
    // A badge at ms from the start: its characters 2 ms apart, then the reader's suffix
    // ('\r' Return, '\t' Tab, 0 none).
    void badge(int ms, const QString& code, char suffix = '\r')
    {
        for (int i = 0; i < code.size(); ++i)
            key(ms + 2 * i, code[i].toLatin1());
        if (suffix)
            key(ms + 2 * int(code.size()), suffix);
    }
    // A person's key, at ms.
    void key(int ms, char c)
    {
        ++pending_;
        QTimer::singleShot(ms, [this, c] {
            QWidget* target = QApplication::activeModalWidget() ? QApplication::activeModalWidget()->focusWidget()
                                                                : QApplication::focusWidget();
            if (!target)
                target = QApplication::activeModalWidget();
            --pending_;
            if (!target) // no window has the keyboard: the key is lost, as on a desktop
                return;
            if (c == '\r')
                QTest::keyClick(target, Qt::Key_Return);
            else if (c == '\t')
                QTest::keyClick(target, Qt::Key_Tab);
            else
                QTest::keyClick(target, c);
        });
    }
    bool done() const { return pending_ == 0 && !QApplication::activeModalWidget(); }

private:
    int pending_ = 0;
};

} // namespace

class ReaderBurstTest : public QObject {
    Q_OBJECT

private slots:
    void aBadCodeThenThreeGoodBadges_data()
    {
        QTest::addColumn<char>("suffix");
        QTest::newRow("Return") << '\r';
        QTest::newRow("Tab") << '\t';
        QTest::newRow("no suffix") << char(0);
    }

    void aBadCodeThenThreeGoodBadges()
    {
        QFETCH(char, suffix);
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        WatchedMessages boxes;
        w.useMessages = &boxes;
        Session& s = w.open();
        Form1& f = s.form1();
        Reader reader;
        reader.badge(0, QStringLiteral("0099999"), suffix);
        reader.badge(300, kRossi, suffix);
        reader.badge(600, kBianchi, suffix);
        reader.badge(1000, kNeri, suffix);
        QTRY_VERIFY_WITH_TIMEOUT(reader.done(), 10000);
        QApplication::processEvents();
        const QString day = QStringLiteral("12/03/2020");
        QCOMPARE(presences(w, kRossi), onDay(2, day));
        QCOMPARE(presences(w, kBianchi), onDay(2, day));
        QCOMPARE(presences(w, kNeri), onDay(2, day, onDay(5, QStringLiteral("26/03/2020"))));
        // The lookup's box was shown and closed by the next badge; the registration's
        // box of the same reading never opened.
        QCOMPARE(boxes.shown, QStringList{QStringLiteral("Associazione non trovata.")});
        QCOMPARE(boxes.bursts, QStringList{kRossi});
        QCOMPARE(f.lblesito->text(), QStringLiteral("Presenza registrata: NERI LUCA (PROTEZIONE CIVILE)"));
        QCOMPARE(f.textpres->text(), QStringLiteral("3"));
        QVERIFY(codeBoxReady(f));
        // The message stays on record.
        const QList<Row> lines = w.rows(TableId::Letture);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.front().value(QStringLiteral("LETTESTO")),
                 QStringLiteral("0099999: Associazione non trovata. | 0099999: Errore. Iscrizione non eseguita."));
    }

    void aPersonsKeyClosesTheBoxAfterItsFirstMoments()
    {
        TestWorld w;
        fillDesk(w);
        WatchedMessages boxes;
        w.useMessages = &boxes;
        Session& s = w.open();
        Form1& f = s.form1();
        Reader reader;
        reader.badge(0, QStringLiteral("0099999")); // its Return comes too early to close the box
        reader.key(500, ' ');                        // the operator's Space closes the first
        reader.key(1000, ' ');                       // and the second
        QTRY_VERIFY_WITH_TIMEOUT(reader.done(), 10000);
        QCOMPARE(boxes.shown, (QStringList{QStringLiteral("Associazione non trovata."),
                                           QStringLiteral("Errore. Iscrizione non eseguita.")}));
        QCOMPARE(boxes.bursts, (QStringList{QString(), QString()}));
        QCOMPARE(f.lblesito->text(), QStringLiteral("0099999: Errore. Iscrizione non eseguita."));
    }

    // With the archive's server gone, the badge that closes a refusal's box is refused in
    // turn, naming its own volunteer, not the one before.
    void aBurstIntoALostServersBoxNamesItsVolunteer()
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
        Reader reader;
        reader.badge(0, kBianchi);
        reader.badge(300, kNeri);
        reader.key(1500, ' ');
        QTRY_VERIFY_WITH_TIMEOUT(reader.done(), 10000);
        const QString refusal = QStringLiteral("Server dell'archivio non raggiungibile: la presenza di %1 NON è stata "
                                               "registrata.");
        QCOMPARE(boxes.shown, (QStringList{refusal.arg(QStringLiteral("BIANCHI ANNA (0010002)")),
                                           refusal.arg(QStringLiteral("NERI LUCA (0020001)"))}));
        QCOMPARE(f.lblesito->text(), kNeri + QStringLiteral(": ") + refusal.arg(QStringLiteral("NERI LUCA (0020001)")));
        QCOMPARE(f.cmbnome->text(), QStringLiteral("NERI LUCA"));
    }
};

QTEST_MAIN(ReaderBurstTest)
#include "test_readerburst.moc"
