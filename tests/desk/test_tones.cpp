// The desk's tones and the "Suoni" switch, kept for the next start.
#include "desk/deskworld.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>

using namespace quendra;
using namespace quendra::test;

// Lets a list of tones be held in a QVariant, as the "tones" column and its QFETCH need.
Q_DECLARE_METATYPE(QList<quendra::Tone>)

class TonesTest : public QObject {
    Q_OBJECT

private slots:
    void aToneForEachOutcome_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QList<Tone>>("tones");
        const QString day1 = QStringLiteral("05/03/2020");
        QTest::newRow("registered") << day1 << kRossi << QStringList() << QList<Tone>{Tone::Registered};
        // A repeated reading is silent: the empty list means that not even the failure's tone may
        // sound.
        QTest::newRow("already present") << day1 << kVerdi << QStringList() << QList<Tone>{};
        QTest::newRow("not a course day")
            << QStringLiteral("25/12/2026") << kRossi << QStringList() << QList<Tone>{Tone::Failure};
        QTest::newRow("two messages, one tone") << day1 << QStringLiteral("0099999")
                                                << QStringList{QStringLiteral("Associazione non trovata."),
                                                               QStringLiteral("Errore. Iscrizione non eseguita.")}
                                                << QList<Tone>{Tone::Failure};
    }

    void aToneForEachOutcome()
    {
        QFETCH(QString, day);
        QFETCH(QString, badge);
        QFETCH(QStringList, messages);
        QFETCH(QList<Tone>, tones);
        TestWorld w;
        fillDesk(w, day);
        Session& s = w.open();
        // The messages are announced before the reading, since they come up while it runs.
        for (const QString& m : messages)
            w.messages.expect(m);
        readBadge(s.form1(), badge, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        // Compares the whole list, so a second tone for the second message would fail the row as
        // surely as a missing one.
        QCOMPARE(w.tones.played, tones);
    }

    void theTonesAreShippedWithTheProgram()
    {
        for (const char* name : {":/sounds/registrata.wav", ":/sounds/errore.wav"}) {
            QFile f(QString::fromLatin1(name));
            QVERIFY2(f.open(QIODevice::ReadOnly), name);
            // A WAVE file starts with "RIFF", four bytes of size and "WAVE": twelve bytes, with a
            // fixed word at either end.
            const QByteArray head = f.read(12);
            QVERIFY(head.startsWith("RIFF") && head.endsWith("WAVE"));
        }
        // The failure's tone is the longer one.
        QVERIFY(QFile(QStringLiteral(":/sounds/errore.wav")).size()
                > 3 * QFile(QStringLiteral(":/sounds/registrata.wav")).size());
    }

    void suoniSwitchesThemOffUntilSwitchedOn()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        auto* suoni = s.form1().findChild<QAction*>(QStringLiteral("mnsuoni"));
        QVERIFY(suoni && suoni->isCheckable() && suoni->isChecked());
        auto* menu = s.form1().findChild<QMenu*>(QStringLiteral("mnimpostazioni"));
        // The title may carry an ampersand marking its shortcut letter; it is taken out before
        // comparing.
        QCOMPARE(menu->title().remove(QLatin1Char('&')), QStringLiteral("Impostazioni"));
        QVERIFY(menu->actions().contains(suoni));
        // trigger() acts like a click: it flips the check mark and emits triggered(), which
        // setChecked() would not.
        suoni->trigger();
        QVERIFY(!suoni->isChecked());
        readBadge(s.form1(), kRossi, Suffix::Return);
        QCOMPARE(w.tones.played, QList<Tone>{});

        // Kept for the next start.
        Session& again = w.reopen();
        // Looked up again because the reopened session has its own form; the earlier pointer
        // belongs to the previous one.
        suoni = again.form1().findChild<QAction*>(QStringLiteral("mnsuoni"));
        // A first start shows the switch on, as checked above, so finding it off here means the
        // choice was read back.
        QVERIFY(!suoni->isChecked());
        QCOMPARE(QSettings(w.settingsFile(), QSettings::IniFormat).value(QStringLiteral("suoni")).toBool(), false);
        suoni->trigger();
        // Reads BIANCHI and not ROSSI, whom the silent reading has already registered: a repeated
        // reading plays nothing even with the tones on.
        readBadge(again.form1(), kBianchi, Suffix::Return);
        QCOMPARE(w.tones.played, QList<Tone>{Tone::Registered});
    }
};

QTEST_MAIN(TonesTest)
#include "test_tones.moc"
