// After every outcome and every trip away, the keyboard is in the code box with its whole
// text selected: the next badge typed there replaces the code and is read.
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "masters/form4.h"
#include "masters/masterwindows.h"
#include "support/stampedkeys.h"

#include <QPushButton>
#include <functional>

using namespace quendra;
using namespace quendra::test;

namespace {

// Puts a freshly opened desk into one situation after another, waits for the keyboard to be back
// in the code box, then types a further badge into whatever widget has the focus and checks that
// it is stored. A Case pairs a label, printed when a check fails, with the steps that lead to its
// situation. Two more tests look at what the banner and the boxes show after a corrected date and
// after failed lookups. Messages are announced with expect ahead of the step that raises them and
// checked afterwards.
struct Case {
    const char* name;
    // Runs once the desk is filled and open, before the common checks. It takes the world as well
    // because some cases have to announce messages.
    std::function<void(Session&, TestWorld&)> before;
};

} // namespace

class CodeBoxReadyTest : public QObject {
    Q_OBJECT

private slots:
    void theNextBadgeIsReadAfterEachCase()
    {
        const QList<Case> cases{
            {"a presence registered", [](Session& s, TestWorld&) { readBadge(s.form1(), kRossi, Suffix::Return); }},
            {"already present",
             [](Session& s, TestWorld&) {
                 // This read registers the presence, so the next one, ended with Tab instead of
                 // Return, finds it already there.
                 readBadge(s.form1(), kRossi, Suffix::Return);
                 readBadge(s.form1(), kRossi, Suffix::Tab);
             }},
            {"not a course day",
             [](Session& s, TestWorld&) {
                 Form1& f = s.form1();
                 // The course has no lesson on 06/03, so the read is turned down. The date goes
                 // back to 05/03 afterwards because the common check expects the next presence on
                 // that day.
                 ui(f).dataatt->setText(QStringLiteral("06/03/2020"));
                 readBadge(f, kRossi, Suffix::Return);
                 ui(f).dataatt->setText(QStringLiteral("05/03/2020"));
             }},
            {"an unknown association",
             [](Session& s, TestWorld& w) {
                 // One read raises two messages: the failed lookup gives the first, the
                 // registration tried after it gives the second.
                 w.messages.expect(QStringLiteral("Associazione non trovata."));
                 w.messages.expect(QStringLiteral("Errore. Iscrizione non eseguita."));
                 readBadge(s.form1(), QStringLiteral("0990001"), Suffix::Return);
             }},
            {"an unknown volunteer",
             [](Session& s, TestWorld& w) {
                 w.messages.expect(QStringLiteral("Partecipante non trovato."));
                 w.messages.expect(QStringLiteral("Errore. Iscrizione non eseguita."));
                 readBadge(s.form1(), QStringLiteral("0010009"), Suffix::Tab);
             }},
            {"a read that is no code",
             [](Session& s, TestWorld&) {
                 StampedKeys keys(&s.form1());
                 // Six digits where the badge codes have seven, so the burst cannot be taken for a
                 // badge even though Tab ends it.
                 keys.burst(QStringLiteral("001000"), '\t');
             }},
            {"an undo",
             [](Session& s, TestWorld&) {
                 readBadge(s.form1(), kBianchi, Suffix::Return);
                 // Undoing with Ctrl+Z announces no message, unlike the button in the next case.
                 QTest::keyClick(ui(s).cmbcod, Qt::Key_Z, Qt::ControlModifier);
             }},
            {"the box of Annulla",
             [](Session& s, TestWorld& w) {
                 readBadge(s.form1(), kBianchi, Suffix::Return);
                 w.messages.expect(QStringLiteral("Presenza annullata."));
                 QTest::mouseClick(ui(s).cmdann, Qt::LeftButton);
             }},
            {"a course picked", [](Session& s, TestWorld&) { pick(ui(s).cmbcorso, kFirstAid); }},
            {"Return in the day's date",
             [](Session& s, TestWorld&) {
                 Form1& f = s.form1();
                 ui(f).dataatt->setFocus();
                 // Moves the cursor to the end without selecting, so Return meets the date
                 // unchanged.
                 ui(f).dataatt->end(false);
                 QTest::keyClick(ui(f).dataatt, Qt::Key_Return);
             }},
            {"the volunteers window closed",
             [](Session& s, TestWorld&) {
                 Form4& f4 = s.form4();
                 if (openFromMenu(s, "mnpartagg", &f4)) {
                     QTest::mouseClick(f4.findChild<QPushButton*>(QStringLiteral("cmdesci")), Qt::LeftButton);
                     // The result may be ignored: the loop's own wait for the code box decides
                     // whether the keyboard came back.
                     [[maybe_unused]] const bool back = waitForKeyboard(&s.form1(), 2000);
                 }
             }},
        };
        for (const Case& c : cases) {
            // A new world for each case: in a shared one this badge would be already present from
            // the second case on.
            TestWorld w;
            fillDesk(w);
            Session& s = w.open();
            Form1& f = s.form1();
            c.before(s, w);
            QTRY_VERIFY2(codeBoxReady(f), c.name);
            QUENDRA_VERIFY_MESSAGES(w);
            // Typed where the keyboard is, at a reader's pace.
            QTest::keyClicks(QApplication::focusWidget(), kNeri, Qt::NoModifier, 2);
            // No Return or Tab follows the typed code, so the read has to complete by itself,
            // hence the wait. Day 1 comes from this badge; day 5 was there from the filling and
            // must survive.
            QTRY_COMPARE_WITH_TIMEOUT(presences(w, kNeri),
                                      onDay(1, QStringLiteral("05/03/2020"), onDay(5, QStringLiteral("26/03/2020"))),
                                      3000);
            // Only the start is compared, because the banner adds the day when it is not today's.
            QVERIFY2(ui(f).lblesito->text().startsWith(QStringLiteral("Presenza registrata: NERI LUCA")), c.name);
            QVERIFY2(codeBoxReady(f), c.name);
        }
    }

    // A not-a-course-day banner goes once the date is put right.
    void aStaleNotACourseDayGoes()
    {
        TestWorld w;
        fillDesk(w, QStringLiteral("06/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        QVERIFY(ui(f).lblesito->text().startsWith(QStringLiteral("La data 06/03/2020 non è un giorno del corso")));
        ui(f).dataatt->setFocus();
        // Changing the text and pressing Return in the date box stands for the operator's
        // correction.
        ui(f).dataatt->setText(QStringLiteral("05/03/2020"));
        QTest::keyClick(ui(f).dataatt, Qt::Key_Return);
        QTRY_VERIFY(codeBoxReady(f));
        // The old wording must be gone; what the banner says instead is left open.
        QVERIFY2(!ui(f).lblesito->text().contains(QStringLiteral("non è un giorno del corso")),
                 qPrintable(ui(f).lblesito->text()));
    }

    // An unknown association: the banner keeps its telling message; the boxes are emptied.
    void anUnknownAssociationSaysSo()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // A good read first fills the boxes, so finding them empty later is the failed lookup's
        // doing.
        readBadge(f, kRossi, Suffix::Return);
        w.messages.expect(QStringLiteral("Associazione non trovata."));
        w.messages.expect(QStringLiteral("Errore. Iscrizione non eseguita."));
        readBadge(f, QStringLiteral("0990001"), Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        // Of the two messages the banner keeps the first, which names the cause, and not the
        // general error after it.
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("0990001: Associazione non trovata."));
        QVERIFY(ui(f).cmbass->text().isEmpty());
        QVERIFY(ui(f).cmbnome->text().isEmpty());
        w.messages.expect(QStringLiteral("Partecipante non trovato."));
        w.messages.expect(QStringLiteral("Errore. Iscrizione non eseguita."));
        readBadge(f, QStringLiteral("0010009"), Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("0010009: Partecipante non trovato."));
        // The digits 001 do name an association, so that box stays filled and just the name is
        // empty.
        QCOMPARE(ui(f).cmbass->text(), kGreen);
        QVERIFY(ui(f).cmbnome->text().isEmpty());
    }
};

QTEST_MAIN(CodeBoxReadyTest)
#include "test_codeboxready.moc"
