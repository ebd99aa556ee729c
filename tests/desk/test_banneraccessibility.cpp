// The banner's outcome reaches assistive technology: its accessible name is the text it
// shows and its description says what it is.
#include "desk/banner.h"
#include "desk/deskworld.h"

#include <QAccessible>

using namespace quendra;
using namespace quendra::test;

// Takes one desk through a badge that registers and then one that is refused, asking the same
// accessible interface after each, so a name that did not follow the second outcome would fail.
class BannerAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void theNameFollowsTheOutcome()
    {
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(ui(f).lblesito);
        // Qt answers null for an object it has no interface for, and the next lines dereference
        // it; Qt owns the interface, so the test never deletes it.
        QVERIFY(banner);
        QCOMPARE(banner->text(QAccessible::Description), QStringLiteral("Esito lettura"));
        readBadge(f, kRossi, Suffix::Return);
        const QString registered = QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE) — 12/03/2020");
        QCOMPARE(ui(f).lblesito->text(), registered);
        QCOMPARE(banner->text(QAccessible::Name), registered);
        // Expected before the reading, because the refusal of 0990001 raises both messages while
        // the badge is handled.
        w.messages.expect(QStringLiteral("Associazione non trovata."));
        w.messages.expect(QStringLiteral("Errore. Iscrizione non eseguita."));
        readBadge(f, QStringLiteral("0990001"), Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(banner->text(QAccessible::Name), ui(f).lblesito->text());
        QCOMPARE(banner->text(QAccessible::Description), QStringLiteral("Esito lettura"));
    }
};

QTEST_MAIN(BannerAccessibilityTest)
#include "test_banneraccessibility.moc"
