// A reader's burst is a reading at the desk wherever the keyboard is: in any box, list or
// button of the main window, in its menus, in another window of the program, in a
// question. Its keys reach none of them; a person's keys reach them as before. Keys come
// as the window system hands them over, stamped with the time they were typed.
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "desk/form12.h"
#include "enrollment/form11.h"
#include "masters/form4.h"
#include "masters/masterwindows.h"
#include "support/stampedkeys.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace quendra;
using namespace quendra::test;

namespace {

const QString kDay = QStringLiteral("05/03/2020");

bool rossiRegistered(const TestWorld& w)
{
    return presences(w, kRossi) == onDay(1, kDay);
}

// The volunteers window open on CROCE VERDE (with the name chosen, when one is given) and
// its name box holding the keyboard.
bool volunteersOfGreen(Session& s, const QString& name = {})
{
    Form4& f4 = s.form4();
    if (!openFromMenu(s, "mnpartagg", &f4) || !pick(f4.cmbass, kGreen) || (!name.isEmpty() && !pick(f4.cmbpart, name)))
        return false;
    f4.cmbpart->setFocus();
    return true;
}

QStringList workbooks(const TestWorld& w)
{
    return QDir(w.folder()).entryList({QStringLiteral("*.xlsx")});
}

struct Place {
    const char* name;
    // Puts the keyboard there; returns what must be unchanged after the burst.
    std::function<std::function<bool()>(Session&, TestWorld&)> go;
};

// Real message boxes, as the program shows them.
class RealMessages : public MessageService {
public:
    Answer show(const QString& text, Buttons buttons) override
    {
        shown << text;
        return real_.show(text, buttons);
    }
    Answer showInterruptible(const QString& text, QString& burst) override
    {
        shown << text;
        return real_.showInterruptible(text, burst);
    }
    QStringList shown;

private:
    QtMessageService real_;
};

} // namespace

class BurstAnywhereTest : public QObject {
    Q_OBJECT

private slots:
    void aBurstIsAReadingWhereverTheKeyboardIs()
    {
        const QList<Place> places{
            {"the course box just picked",
             [](Session& s, TestWorld&) {
                 Form1& f = s.form1();
                 pick(ui(f).cmbcorso, kFirstAid);
                 ui(f).cmbcorso->setFocus();
                 return std::function<bool()>([&f] { return ui(f).cmbcorso->text() == kFirstAid; });
             }},
            {"the day's date typed without Tab",
             [](Session& s, TestWorld&) {
                 Form1& f = s.form1();
                 ui(f).dataatt->setFocus();
                 ui(f).dataatt->end(false);
                 return std::function<bool()>([&f] { return ui(f).dataatt->text() == kDay; });
             }},
            {"the button Stampa",
             [](Session& s, TestWorld& w) {
                 ui(s).cmdstampa->setFocus();
                 return std::function<bool()>([&w] { return w.printer.documents().isEmpty(); });
             }},
            {"a highlighted roster row",
             [](Session& s, TestWorld& w) {
                 Form1& f = s.form1();
                 ui(f).List1->setFocus();
                 ui(f).List1->setCurrentRow(4); // BIANCHI ANNA
                 const QStringList before = presences(w, kBianchi);
                 return std::function<bool()>([&w, before] { return presences(w, kBianchi) == before; });
             }},
            {"the journal window's Esporta",
             [](Session& s, TestWorld& w) {
                 Form12& journal = s.form12();
                 if (!openFromMenu(s, "mngiornale", &journal))
                     return std::function<bool()>([] { return false; });
                 journal.findChild<QPushButton*>(QStringLiteral("cmdesporta"))->setFocus();
                 return std::function<bool()>([&w] { return workbooks(w).isEmpty() && w.launcher.opened.isEmpty(); });
             }},
            {"the volunteers window's name box",
             [](Session& s, TestWorld&) {
                 Form4& f4 = s.form4();
                 if (!volunteersOfGreen(s, QStringLiteral("BIANCHI ANNA")))
                     return std::function<bool()>([] { return false; });
                 f4.cmbpart->lineEdit()->end(false);
                 return std::function<bool()>(
                     [&f4] { return f4.cmbpart->text() == QStringLiteral("BIANCHI ANNA") && f4.isVisible(); });
             }},
        };
        for (const char suffix : {'\r', '\t', char(0)}) {
            for (const Place& place : places) {
                const QByteArray what = QByteArray(place.name)
                                        + (suffix == '\r'   ? " (Return)"
                                           : suffix == '\t' ? " (Tab)"
                                                            : " (no suffix)");
                TestWorld w;
                fillDesk(w);
                Session& s = w.open();
                StampedKeys keys;
                const std::function<bool()> unchanged = place.go(s, w);
                keys.burst(kRossi, suffix);
                QTRY_VERIFY2_WITH_TIMEOUT(rossiRegistered(w), what, 3000);
                QVERIFY2(unchanged(), what);
                QCOMPARE(ui(s).lblesito->text(),
                         QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE) — 05/03/2020"));
                // Once the window system has given the keyboard back to the main window.
                QTRY_VERIFY2(codeBoxReady(s.form1()), what);
                // And the next badge reads cleanly.
                keys.burst(kNeri, suffix);
                QTRY_COMPARE_WITH_TIMEOUT(presences(w, kNeri), onDay(1, kDay, onDay(5, QStringLiteral("26/03/2020"))),
                                          3000);
                QUENDRA_VERIFY_MESSAGES(w);
            }
        }
    }

    // A busy machine stalls a burst in the middle: still one reading, wherever the
    // keyboard is, and none of its keys reaches another window's box.
    void aStalledBurstIsStillAReading_data()
    {
        QTest::addColumn<bool>("volunteers"); // the keyboard in the volunteers window's name box
        QTest::addColumn<int>("after");
        QTest::addColumn<char>("suffix");
        for (const bool volunteers : {false, true})
            for (const int after : {1, 3, 5, 7})
                for (const char suffix : {'\r', '\t'}) {
                    // Its first key alone goes on to the box before the stall is over.
                    if (volunteers && after == 1)
                        continue;
                    QTest::addRow("%s, after %d (%s)", volunteers ? "volunteers" : "code box", after,
                                  suffix == '\r' ? "Return" : "Tab")
                        << volunteers << after << suffix;
                }
    }
    void aStalledBurstIsStillAReading()
    {
        QFETCH(bool, volunteers);
        QFETCH(int, after);
        QFETCH(char, suffix);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        Form4& f4 = s.form4();
        if (volunteers) {
            QVERIFY(volunteersOfGreen(s, QStringLiteral("BIANCHI ANNA")));
            f4.cmbpart->lineEdit()->end(false);
        }
        StampedKeys keys(&f);
        keys.stalledBurst(kRossi, after, 80, suffix);
        QTRY_VERIFY_WITH_TIMEOUT(rossiRegistered(w), 3000);
        QCOMPARE(ui(s).lblesito->text(), QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE) — 05/03/2020"));
        QCOMPARE(w.journal().size(), 1);
        if (volunteers) {
            QCOMPARE(f4.cmbpart->text(), QStringLiteral("BIANCHI ANNA"));
            QVERIFY(f4.isVisible());
        }
        QTRY_VERIFY(codeBoxReady(f));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A question is never answered by a badge: the badge is read, the question waits.
    void aBurstIntoTheDeletionQuestion()
    {
        TestWorld w;
        fillDesk(w);
        RealMessages boxes;
        w.useMessages = &boxes;
        Session& s = w.open();
        Form4& f4 = s.form4();
        QVERIFY(openFromMenu(s, "mnpartagg", &f4));
        QVERIFY(pick(f4.cmbass, kGreen));
        QVERIFY(pick(f4.cmbpart, QStringLiteral("BIANCHI ANNA")));
        StampedKeys keys;
        bool stillAsked = false;
        QString defaultButton;
        QTimer::singleShot(400, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            defaultButton = box->defaultButton() ? box->defaultButton()->text().remove(QLatin1Char('&')) : QString();
            keys.burst(kRossi, '\r');
            QTRY_VERIFY(rossiRegistered(w));
            stillAsked = QApplication::activeModalWidget() == box;
            box->button(QMessageBox::No)->click();
        });
        QTest::mouseClick(f4.findChild<QPushButton*>(QStringLiteral("cmdann")), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(stillAsked);
        QCOMPARE(defaultButton, QStringLiteral("No"));
        QVERIFY(rossiRegistered(w));
        QCOMPARE(presences(w, kBianchi), onDay(2, QStringLiteral("13/03/2020")));
        bool bianchi = false;
        for (const Volunteer& v : w.volunteers())
            bianchi = bianchi || v.name == QStringLiteral("BIANCHI ANNA");
        QVERIFY(bianchi);
    }

    // Right after the box of "Annulla", twenty badges at reader speed: twenty registered.
    void twentyBadgesRightAfterTheBoxOfAnnulla()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), kGreen, QStringLiteral("0020"));
        w.addCourse(kFirstAid, kFirstAidDays);
        QStringList codes;
        for (int i = 1; i <= 20; ++i) {
            const QString code = QStringLiteral("001%1").arg(i, 4, 10, QLatin1Char('0'));
            w.addVolunteer(code, QStringLiteral("VOLONTARIO %1").arg(i));
            w.enroll(kFirstAid, kDay, code, QStringLiteral("VOLONTARIO %1").arg(i), kGreen);
            codes << code;
        }
        w.setLastUsed(kFirstAid, kDay, kDay);
        RealMessages boxes;
        w.useMessages = &boxes;
        Session& s = w.open();
        Form1& f = s.form1();
        StampedKeys keys(&f);
        bool boxOpen = false;
        QTimer::singleShot(400, [&] { boxOpen = QApplication::activeModalWidget() != nullptr; });
        // Each badge in its turn, as the window system hands them over.
        for (int i = 0; i < codes.size(); ++i)
            QTimer::singleShot(400 + 150 * i, [&keys, code = codes[i]] { keys.burst(code, '\r', false); });
        ui(f).cmbcod->setText(codes.front()); // registered, then cancelled
        QTest::mouseClick(ui(f).cmdann, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.journal().size(), 22, 15000);
        QVERIFY(boxOpen);
        for (const QString& code : std::as_const(codes))
            QCOMPARE(presences(w, code), onDay(1, kDay));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("20"));
        QVERIFY(codeBoxReady(f));
    }

    void aBurstThatIsNoCodeIsRefused_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<char>("suffix");
        QTest::newRow("six characters and Return") << QStringLiteral("001000") << '\r';
        QTest::newRow("six characters and Tab") << QStringLiteral("001000") << '\t';
        QTest::newRow("eight characters") << QStringLiteral("00100010") << char(0);
        QTest::newRow("a blank before") << QStringLiteral(" 0010001") << '\r';
        QTest::newRow("blanks around") << QStringLiteral("  002000") << char(0);
    }

    void aBurstThatIsNoCodeIsRefused()
    {
        QFETCH(QString, read);
        QFETCH(char, suffix);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        StampedKeys keys;
        keys.burst(read, suffix);
        const QString refusal = QStringLiteral("Lettura non valida: «%1»").arg(read);
        QTRY_COMPARE_WITH_TIMEOUT(ui(f).lblesito->text(), refusal, 3000);
        QCOMPARE(ui(f).lblesito->kind(), BannerKind::Failure);
        QCOMPARE(w.tones.played, QList<Tone>{Tone::Failure});
        const QList<JournalLine> lines = w.journal();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.front().code, read);
        QCOMPARE(lines.front().text, refusal);
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QVERIFY(codeBoxReady(f));
        keys.burst(kRossi, suffix);
        QTRY_VERIFY_WITH_TIMEOUT(rossiRegistered(w), 3000);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void aBurstWithNoCourseChosen()
    {
        TestWorld w;
        fillDesk(w);
        w.setLastUsed(QString(), QString(), kDay);
        Session& s = w.open();
        Form1& f = s.form1();
        StampedKeys keys;
        keys.burst(kRossi, '\r');
        QTRY_COMPARE_WITH_TIMEOUT(ui(f).lblesito->text(),
                                  QStringLiteral("Scegliere il corso prima di leggere i tesserini."), 3000);
        QCOMPARE(ui(f).lblesito->kind(), BannerKind::Failure);
        QVERIFY(w.rows(TableId::Letture).isEmpty());
        QVERIFY(ui(f).cmbcod->text().isEmpty());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A person at 60 ms a key: every box gets the keys as typed.
    void aPersonsTypingReachesTheBoxes()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        StampedKeys keys;
        ui(f).dataatt->setFocus();
        ui(f).dataatt->selectAll();
        keys.type(QStringLiteral("05/03/2020"));
        QTRY_COMPARE(ui(f).dataatt->text(), kDay);
        ui(f).cmbcod->focusAndSelect();
        keys.type(kRossi);
        QTRY_VERIFY_WITH_TIMEOUT(rossiRegistered(w), 3000);
        Form4& f4 = s.form4();
        QVERIFY(volunteersOfGreen(s));
        keys.type(QStringLiteral("VERDI ANNA 1234567"));
        QTRY_COMPARE(f4.cmbpart->text(), QStringLiteral("VERDI ANNA 1234567"));
        f4.indir->setFocus();
        keys.type(QStringLiteral("VIA ROMA 1"));
        QTRY_COMPARE(f4.indir->text(), QStringLiteral("VIA ROMA 1"));
        QCOMPARE(w.journal().size(), 1);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The watcher holds back a person's last key for a moment, in case it starts a burst:
    // a click right after it still finds every key typed in its box.
    void aClickRightAfterTheLastKeyFindsItTyped_data()
    {
        QTest::addColumn<bool>("together");
        QTest::addColumn<int>("clickAfterMs");
        QTest::newRow("the last key alone") << false << 0;
        QTest::newRow("the last two keys pressed together") << true << 100;
    }
    void aClickRightAfterTheLastKeyFindsItTyped()
    {
        QFETCH(bool, together);
        QFETCH(int, clickAfterMs);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form4& f4 = s.form4();
        QVERIFY(volunteersOfGreen(s));
        StampedKeys keys;
        keys.type(together ? QStringLiteral("GRECO FRAN") : QStringLiteral("GRECO FRANC"));
        if (together)
            keys.character(QLatin1Char('C'));
        keys.character(QLatin1Char('O'));
        if (clickAfterMs > 0)
            QTest::qWait(clickAfterMs);
        // As the window system hands a click over: to the window, then to the button.
        w.messages.expect(QStringLiteral("Partecipante inserito"));
        QTest::mouseClick(f4.windowHandle(), Qt::LeftButton, {}, f4.cmdins->mapTo(&f4, f4.cmdins->rect().center()));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.volunteers().last().name, QStringLiteral("GRECO FRANCO"));
        QTest::qWait(400);
        QCOMPARE(f4.cmbpart->text(), QString());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A person types a name at 150 ms a key while a volunteer's badge is read: a key
    // pressed a moment before the badge, or after it, is the person's, not the badge's.
    void aPersonsKeyBesideABadgeStaysThePersons_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<char>("suffix");
        // 6 ms: a person's key and a reader's first, as the window system stamped them.
        QTest::newRow("6 ms before the badge (Return)") << true << 6 << '\r';
        QTest::newRow("20 ms before the badge (no suffix)") << true << 20 << char(0);
        QTest::newRow("6 ms after the badge (no suffix)") << false << 6 << char(0);
        QTest::newRow("20 ms after the badge (no suffix)") << false << 20 << char(0);
    }
    void aPersonsKeyBesideABadgeStaysThePersons()
    {
        QFETCH(bool, before);
        QFETCH(int, gapMs);
        QFETCH(char, suffix);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form4& f4 = s.form4();
        QVERIFY(volunteersOfGreen(s));
        StampedKeys keys;
        keys.type(QStringLiteral("GRECO FRAN"), 150);
        if (before) {
            keys.character(QLatin1Char('C'));
            keys.burstAfterLast(kRossi, suffix, gapMs);
        } else {
            keys.burst(kRossi, suffix, false);
            keys.characterAfterLast(QLatin1Char('C'), gapMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(rossiRegistered(w), 3000);
        QCOMPARE(ui(s).lblesito->text(), QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE) — 05/03/2020"));
        QTRY_COMPARE(f4.cmbpart->text(), QStringLiteral("GRECO FRANC"));
        QCOMPARE(w.rows(TableId::Letture).size(), 1);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A badge read while the operator works in another window: the desk takes the
    // keyboard for the reading, and back in that window the work is still there (coming
    // back from a reading is no coming to the window, which would empty it).
    void aBadgeLeavesTheWorkOfTheWindowInFront()
    {
        const QList<Place> places{
            {"the enrollment window, a name ticked",
             [](Session& s, TestWorld&) {
                 Form11& f11 = s.form11();
                 triggerMenu(s.form1(), "mniscr");
                 if (!TestWorld::activate(&f11) || !pick(f11.cmbcorso, kFire) || !pick(f11.cmbass, kGreen))
                     return std::function<bool()>([] { return false; });
                 const auto names = f11.List1->findItems(QStringLiteral("BIANCHI ANNA"), Qt::MatchExactly);
                 if (names.isEmpty())
                     return std::function<bool()>([] { return false; });
                 names.first()->setCheckState(Qt::Checked);
                 return std::function<bool()>([&s, &f11] {
                     const auto ticked = f11.List1->findItems(QStringLiteral("BIANCHI ANNA"), Qt::MatchExactly);
                     return TestWorld::activate(&f11) && f11.cmbcorso->text() == kFire && f11.cmbass->text() == kGreen
                            && !ticked.isEmpty() && ticked.first()->checkState() == Qt::Checked && &s.form11() == &f11;
                 });
             }},
            {"the volunteers window, an address typed",
             [](Session& s, TestWorld&) {
                 Form4& f4 = s.form4();
                 if (!openFromMenu(s, "mnpartagg", &f4) || !pick(f4.cmbass, kGreen)
                     || !pick(f4.cmbpart, QStringLiteral("BIANCHI ANNA")))
                     return std::function<bool()>([] { return false; });
                 f4.indir->setFocus();
                 f4.indir->setText(QStringLiteral("VIA ROMA 1"));
                 return std::function<bool()>([&f4] {
                     return TestWorld::activate(&f4) && f4.cmbpart->text() == QStringLiteral("BIANCHI ANNA")
                            && f4.indir->text() == QStringLiteral("VIA ROMA 1") && f4.codpart->text() == kBianchi;
                 });
             }},
        };
        for (const Place& place : places) {
            TestWorld w;
            fillDesk(w);
            Session& s = w.open();
            StampedKeys keys;
            const std::function<bool()> kept = place.go(s, w);
            keys.burst(kRossi, '\r');
            QTRY_VERIFY2_WITH_TIMEOUT(rossiRegistered(w), place.name, 3000);
            QTRY_VERIFY2(codeBoxReady(s.form1()), place.name);
            QVERIFY2(kept(), place.name);
            QUENDRA_VERIFY_MESSAGES(w);
        }
    }

    // A reader's doubled characters often reach Qt marked as a held key's repeats (their
    // release and next press in one millisecond): the badge is read whole all the same.
    // A key a person holds down still types its repeats.
    void aReadersDoubledCharactersAreNoHeldKey()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form4& f4 = s.form4();
        QVERIFY(openFromMenu(s, "mnpartagg", &f4));
        StampedKeys keys;
        keys.markRepeats = true;
        for (const char suffix : {'\r', char(0)}) {
            f4.indir->setFocus();
            keys.burst(kRossi, suffix);
            QTRY_COMPARE_WITH_TIMEOUT(w.journal().size(), suffix ? 1 : 2, 3000);
            QVERIFY(rossiRegistered(w));
            QCOMPARE(w.journal().back().code, kRossi);
            QCOMPARE(f4.indir->text(), QString());
        }
        QVERIFY(openFromMenu(s, "mnpartagg", &f4));
        f4.indir->setFocus();
        keys.hold(QLatin1Char('0'), 9);
        QTRY_COMPARE(f4.indir->text(), QStringLiteral("0000000000"));
        QCOMPARE(w.journal().size(), 2);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The volunteers window's own code box takes a badge as its code, typed.
    void theVolunteersCodeBoxTakesTheBadgeAsText()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form4& f4 = s.form4();
        QVERIFY(openFromMenu(s, "mnpartagg", &f4));
        QVERIFY(pick(f4.cmbass, kGreen));
        QVERIFY(pick(f4.cmbpart, QStringLiteral("BIANCHI ANNA")));
        QVERIFY(f4.codpart->isVisible());
        f4.codpart->setFocus();
        f4.codpart->selectAll();
        StampedKeys keys;
        keys.burst(kRossi, char(0));
        QTRY_COMPARE(f4.codpart->text(), kRossi);
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QVERIFY(w.rows(TableId::Letture).isEmpty());
    }
};

QTEST_MAIN(BurstAnywhereTest)
#include "test_burstanywhere.moc"
