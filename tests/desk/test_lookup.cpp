// Finding the volunteer at the desk: by code typed or read, by association and name, by
// a click on the roster.
#include "desk/deskworld.h"
#include "desk/lookup.h"
#include "masters/form4.h"

#include <QMenuBar>
#include <QPushButton>

using namespace quendra;
using namespace quendra::test;

// Drives the desk window through its widgets and checks which volunteer comes up, what gets
// registered and which messages show. A test fills a TestWorld before opening the session, acts on
// form1, then compares the boxes, the Presenze rows and the record sources. Data2 (associations)
// and Data3 (participants) are shared by the typed code, the pickers and the roster click, so
// several tests also check whether a filter is still in force or the whole tables are back.
// Expected messages are queued before the action that shows them.
class LookupTest : public QObject {
    Q_OBJECT

private slots:
    // The flag chooses how the box is left: by moving the focus in code or by a real Tab key. Both
    // ways must end in the same cut and the same registration.
    void anEighthCharacterIsCutWhenLeavingTheBox_data()
    {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("focus to the date") << false;
        QTest::newRow("Tab") << true;
    }

    // Follows one code through three states. 0010001 registers when read; a further 1 makes it
    // 00100011, which finds nobody; leaving the box cuts it back to 0010001, and that counts as a
    // new code and registers again.
    void anEighthCharacterIsCutWhenLeavingTheBox()
    {
        QFETCH(bool, byTab);
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi);
        QCOMPARE(presences(w, kRossi), onDay(2, QStringLiteral("12/03/2020")));
        // The next registration goes to another day, so that it can be seen.
        ui(f).dataatt->setText(QStringLiteral("26/03/2020"));
        // The single keystroke below causes both this message and the next, so both are queued
        // before it.
        w.messages.expect(QStringLiteral("Partecipante non trovato."));
        // The name box no longer shows ROSSI beside a code that is nobody's.
        w.messages.expect(QStringLiteral("Errore. Iscrizione non eseguita."));
        // After a registration the code is selected, so the operator first moves to its end.
        QTest::keyClick(ui(f).cmbcod, Qt::Key_End);
        QTest::keyClick(ui(f).cmbcod, '1');
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).cmbcod->text(), QStringLiteral("00100011"));
        // The failed lookup must not have stored anything for 26/03/2020, although that date is
        // already in the date box.
        QCOMPARE(presences(w, kRossi), onDay(2, QStringLiteral("12/03/2020")));

        if (byTab)
            QTest::keyClick(ui(f).cmbcod, Qt::Key_Tab);
        else
            ui(f).dataatt->setFocus();
        QCOMPARE(ui(f).cmbcod->text(), kRossi);
        // The cut code registers on the date now in the box, and the presence of 12/03/2020 stays
        // beside it. Nested onDay calls describe several presences of one volunteer.
        QCOMPARE(presences(w, kRossi), onDay(2, QStringLiteral("12/03/2020"), onDay(4, QStringLiteral("26/03/2020"))));
        QCOMPARE(ui(f).cmbnome->text(), QStringLiteral("ROSSI MARIO"));
        // Leaving the box also puts the unfiltered queries back. The texts are compared exactly,
        // so the trailing space counts.
        QCOMPARE(s.Data2().recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI "));
        QCOMPARE(s.Data3().recordSource().text(), QStringLiteral("select * from PART "));
        // The registration inside the cut brings the focus back for the next badge, once
        // the box's focus-out is over.
        QTRY_VERIFY(codeBoxReady(f));
        QVERIFY(ui(f).cmbcod->lineEdit()->hasFocus());
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The association is looked up from the first three characters. 001000 therefore finds 001 and
    // fails on the volunteer, leaving the association shown; 009 fails on the association itself,
    // so that box stays empty.
    void aShortCodeIsLookedUpWhenLeavingTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("association");
        QTest::newRow("six characters") << QStringLiteral("001000") << QStringLiteral("Partecipante non trovato.")
                                        << kGreen;
        QTest::newRow("unknown association")
            << QStringLiteral("009") << QStringLiteral("Associazione non trovata.") << QString();
    }

    // An incomplete code must stay silent while it is typed and be looked up when the box is left.
    // The lookup reports its failure, registers nothing and lets the focus move on.
    void aShortCodeIsLookedUpWhenLeavingTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, association);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        const QList<Row> before = w.rows(TableId::Presenze);
        readBadge(f, typed);
        // Nothing may show yet: the operator could still be typing the rest of the code.
        QVERIFY(w.messages.shown.isEmpty());
        w.messages.expect(message);
        // Runs while the message is up, to see the state at that moment and not after the handler
        // has finished. A failed QVERIFY in here is recorded but returns from the lambda, not from
        // the test.
        w.messages.whileShown = [&](const QString&) {
            // The whole tables are back before the message shows.
            QVERIFY(s.Data2().recordSource().text() == QStringLiteral("select * from ASSOCIAZIONI "));
            QVERIFY(s.Data3().recordSource().text() == QStringLiteral("select * from PART "));
            QVERIFY(!s.pointer.busy());
        };
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Tab);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).cmbass->text(), association);
        QCOMPARE(ui(f).cmbnome->text(), QString());
        QCOMPARE(w.rows(TableId::Presenze), before);
        // After a failure the focus is not pulled back to the code box; it goes where Tab leads,
        // to the register button.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui(f).cmdregistra));
    }

    // Each row holds a text that would cause trouble if the box were really left: a code too
    // short, a code that would be cut to seven characters, or an empty date.
    void reachingTheMenusByKeyboardIsNoLeaving_data()
    {
        QTest::addColumn<bool>("codeBox");
        QTest::addColumn<QString>("text");
        QTest::newRow("short code") << true << QStringLiteral("00100");
        QTest::newRow("eighth character") << true << QStringLiteral("00100011");
        QTest::newRow("day's date empty") << false << QString();
    }

    void reachingTheMenusByKeyboardIsNoLeaving()
    {
        // Alt takes the focus to the menu bar, which is no control of the window: neither
        // the code box nor the date box has been left.
        QFETCH(bool, codeBox);
        QFETCH(QString, text);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // The cast gives both branches of the conditional a common type, as the two boxes are of
        // different widget classes.
        QWidget* box = codeBox ? static_cast<QWidget*>(ui(f).cmbcod) : ui(f).dataatt;
        box->setFocus();
        if (codeBox)
            ui(f).cmbcod->lineEdit()->setText(text);
        else
            ui(f).dataatt->setText(text);
        // The presences and the roster are copied before the focus moves, so that a change made by
        // a leaving handler shows up in the comparisons below.
        const QList<Row> before = w.rows(TableId::Presenze);
        const QStringList roster = listRows(ui(f).List1);
        QTest::keyClick(box, Qt::Key_Alt);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.menuBar()));
        // Escape closes the keyboard access to the menus, and the focus must return to the same
        // box with its text untouched.
        QTest::keyClick(f.menuBar(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(codeBox ? ui(f).cmbcod->text() : ui(f).dataatt->text(), text);
        QCOMPARE(w.rows(TableId::Presenze), before);
        QCOMPARE(listRows(ui(f).List1), roster);
        // The bare table name is the source the session opens with. Had the code box been treated
        // as left, this would read "select * from PART " instead.
        QCOMPARE(s.Data3().recordSource().text(), QStringLiteral("PART"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A code chosen from the drop-down fills the association and the name but waits for the
    // button, unlike a badge or a picked name, which register at once.
    void pickingACodeFromTheListRegistersNothing()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        const QList<Row> before = w.rows(TableId::Presenze);
        QVERIFY(pick(ui(f).cmbcod, kBianchi));
        QCOMPARE(ui(f).cmbass->text(), kGreen);
        QCOMPARE(ui(f).cmbnome->text(), QStringLiteral("BIANCHI ANNA"));
        QCOMPARE(w.rows(TableId::Presenze), before);
        // "Registra" then registers it.
        QTest::mouseClick(ui(f).cmdregistra, Qt::LeftButton);
        // The click adds 05/03/2020, the day's date of the default desk. The presence of
        // 13/03/2020 was in the desk data before.
        QCOMPARE(presences(w, kBianchi),
                 onDay(1, QStringLiteral("05/03/2020"), onDay(2, QStringLiteral("13/03/2020"))));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The two-step path: the association narrows the code and name lists to its own volunteers,
    // then the name brings up the code and registers.
    void associationThenName()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(pick(ui(f).cmbass, kCivil));
        QCOMPARE(ui(f).cmbcod->entries(), (QStringList{kNeri, kGialli, kDeSantis}));
        // Names are sorted without regard to case: "de Santis" comes before "GIALLI", while a
        // plain character comparison would put the lower-case d last.
        QCOMPARE(ui(f).cmbnome->entries(), (QStringList{QStringLiteral("de Santis Rita"),
                                                        QStringLiteral("GIALLI PAOLA"), QStringLiteral("NERI LUCA")}));
        // Narrowing the lists must not select an entry, or a volunteer nobody chose would appear
        // in the boxes.
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QCOMPARE(ui(f).cmbnome->text(), QString());
        QVERIFY(pick(ui(f).cmbnome, QStringLiteral("NERI LUCA")));
        QCOMPARE(ui(f).cmbcod->text(), kNeri);
        // Picking the name has registered 05/03/2020 without the button; the entry of 26/03/2020
        // belongs to the desk data.
        QCOMPARE(presences(w, kNeri), onDay(1, QStringLiteral("05/03/2020"), onDay(5, QStringLiteral("26/03/2020"))));
        QVERIFY(codeBoxReady(f));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Takes the pickers through three failures in turn: a name with no association, an unknown
    // association, and an unknown name within a known association. None may register, and the code
    // box must stay empty.
    void pickerFailures()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        const QList<Row> before = w.rows(TableId::Presenze);
        const QStringList codes = ui(f).cmbcod->entries();

        w.messages.expect(QStringLiteral("Scegli l'associazione."));
        QVERIFY(pick(ui(f).cmbnome, QStringLiteral("ROSSI MARIO")));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).cmbcod->text(), QString());

        w.messages.expect(QStringLiteral("Associazione non trovata."));
        ui(f).cmbass->setText(QStringLiteral("NESSUNA"));
        // NESSUNA is not in the list and cannot be picked, so the text is set by hand and the
        // signal of a pick is emitted directly.
        emit ui(f).cmbass->clicked();
        QUENDRA_VERIFY_MESSAGES(w);
        // A failed association must not narrow the lists: the code box still offers the entries it
        // had at the start.
        QCOMPARE(ui(f).cmbcod->entries(), codes);

        w.messages.expect(QStringLiteral("Partecipante non trovato."));
        ui(f).cmbass->setText(kGreen);
        ui(f).cmbnome->setText(QStringLiteral("NESSUNO"));
        // Again the signal is emitted by hand, because NESSUNO is not an entry of the name list.
        emit ui(f).cmbnome->clicked();
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QCOMPARE(w.rows(TableId::Presenze), before);
        // A failed search has to release the wait pointer too.
        QVERIFY(!s.pointer.busy());
    }

    // Typing a name that exists and tabbing away must not act as a pick, or passing through the
    // box would register someone.
    void typingAnEntryAndLeavingIsNoPick()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // With the association chosen first, the typed name would be found if it were looked up,
        // so an empty code box shows that no lookup ran.
        QVERIFY(pick(ui(f).cmbass, kGreen));
        const QList<Row> before = w.rows(TableId::Presenze);
        ui(f).cmbnome->setFocus();
        QTest::keyClicks(ui(f).cmbnome, QStringLiteral("BIANCHI ANNA"));
        QTest::keyClick(ui(f).cmbnome, Qt::Key_Tab);
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QCOMPARE(w.rows(TableId::Presenze), before);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The name search is not limited to the association shown. With CIVIL picked and a ROSSI MARIO
    // in both, 0010001 comes up instead of 0020004, and the association box changes to match the
    // volunteer found.
    void aNameInTwoAssociationsTakesTheFirstVolunteer()
    {
        TestWorld w;
        fillDesk(w);
        // Puts the name into the second association as well, so that it is offered once the lists
        // are narrowed to that association.
        w.addVolunteer(QStringLiteral("0020004"), QStringLiteral("ROSSI MARIO"));
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(pick(ui(f).cmbass, kCivil));
        QVERIFY(pick(ui(f).cmbnome, QStringLiteral("ROSSI MARIO")));
        QCOMPARE(ui(f).cmbcod->text(), kRossi);
        QCOMPARE(ui(f).cmbass->text(), kGreen);
        QCOMPARE(presences(w, kRossi), onDay(1, QStringLiteral("05/03/2020")));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Follows the filters through a series of roster clicks: a first click that registers, a
    // repeat that does not, a heading row that fails, and the leaving of the code box that clears
    // them.
    void aRosterRowRegistersItsVolunteer()
    {
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        // Rows 0 to 3 are the heading, so row 4 is the first participant.
        QCOMPARE(ui(f).List1->item(4)->text().left(12), QStringLiteral("BIANCHI ANNA"));
        clickRow(ui(f).List1, 4);
        QCOMPARE(ui(f).cmbcod->text(), kBianchi);
        QCOMPARE(ui(f).cmbass->text(), kGreen);
        QCOMPARE(ui(f).cmbnome->text(), QStringLiteral("BIANCHI ANNA"));
        QCOMPARE(presences(w, kBianchi), onDay(2, QStringLiteral("12/03/2020")));
        // The clicked row shows the new presence at once: these seven characters, from position
        // 40, hold the mark.
        QCOMPARE(ui(f).List1->item(4)->text().mid(40, 7), QStringLiteral("    X  "));
        QVERIFY(codeBoxReady(f));
        // The filters stay in force until the code box next loses the focus.
        QVERIFY(s.Data3().recordSource().isFilter());
        QCOMPARE(s.Data3().recordSource().filterValue(), kBianchi);
        QVERIFY(s.Data2().recordSource().isFilter());
        // The association filter is the first three characters of the volunteer's code, 001 out of
        // BIANCHI's.
        QCOMPARE(s.Data2().recordSource().filterValue(), QStringLiteral("001"));

        // The same volunteer again: the code does not change, so nothing is registered.
        ui(f).dataatt->setText(QStringLiteral("26/03/2020"));
        clickRow(ui(f).List1, 4);
        // Still just 12/03/2020, although the date box now says 26/03/2020.
        QCOMPARE(presences(w, kBianchi), onDay(2, QStringLiteral("12/03/2020")));
        QCOMPARE(ui(f).cmbass->text(), kGreen);

        // A heading row has no volunteer.
        w.messages.expect(QStringLiteral("Partecipante non trovato."));
        clickRow(ui(f).List1, 0);
        QUENDRA_VERIFY_MESSAGES(w);
        // The failed click on the heading leaves a filter in force; it does not bring the whole
        // table back.
        QVERIFY(s.Data3().recordSource().isFilter());
        QVERIFY(!s.pointer.busy());

        // Leaving the code box brings the whole tables back.
        ui(f).cmbcod->setFocus();
        // The code box was given the focus first because the last clicks left it elsewhere, and
        // the tables are restored when that box loses the focus.
        ui(f).dataatt->setFocus();
        QCOMPARE(s.Data3().recordSource().text(), QStringLiteral("select * from PART "));
        QCOMPARE(s.Data2().recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI "));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Searching for NERI while the cursors are still filtered on BIANCHI would find nothing, so
    // the lookup of a code must not depend on the filters a click left.
    void theBadgeReadAfterARosterClickFindsEveryVolunteer()
    {
        // The click leaves both cursors on its one volunteer while the focus stays in the
        // code box; the next badge, of another association, must still register.
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        clickRow(ui(f).List1, 4);
        QCOMPARE(ui(f).cmbcod->text(), kBianchi);
        QVERIFY(s.Data3().recordSource().isFilter());
        // The reader is imitated with a Return after the code, and the focus does not leave the
        // box in between.
        readBadge(f, kNeri, Suffix::Return);
        QCOMPARE(ui(f).cmbass->text(), kCivil);
        QCOMPARE(ui(f).cmbnome->text(), QStringLiteral("NERI LUCA"));
        QCOMPARE(presences(w, kNeri), onDay(2, QStringLiteral("12/03/2020"), onDay(5, QStringLiteral("26/03/2020"))));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Three clicks in a row, with no leaving of the code box between the second and the third to
    // clear the filters.
    void aRosterClickAfterAnotherFromTheListFindsItsAssociation()
    {
        // A second click on the row already shown leaves the focus in the list and the
        // cursors on that volunteer's association; a row of another association must still
        // find its own.
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        clickRow(ui(f).List1, 4);
        QCOMPARE(ui(f).cmbcod->text(), kBianchi);
        clickRow(ui(f).List1, 4);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui(f).List1));
        // This is the condition under test: the associations are still limited to 001 when a row
        // of 002 is clicked.
        QCOMPARE(s.Data2().recordSource().filterValue(), QStringLiteral("001"));
        QCOMPARE(ui(f).List1->item(6)->text().left(9), QStringLiteral("NERI LUCA"));
        clickRow(ui(f).List1, 6);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).cmbcod->text(), kNeri);
        QCOMPARE(ui(f).cmbass->text(), kCivil);
        QCOMPARE(ui(f).cmbnome->text(), QStringLiteral("NERI LUCA"));
        QCOMPARE(presences(w, kNeri), onDay(2, QStringLiteral("12/03/2020"), onDay(5, QStringLiteral("26/03/2020"))));
        QVERIFY(codeBoxReady(f));
        // The filters of this click stay in force, on its own volunteer.
        QCOMPARE(s.Data3().recordSource().filterValue(), kNeri);
        // The filter has moved from 001 to 002, so the click replaced the old filter and did not
        // search inside it.
        QCOMPARE(s.Data2().recordSource().filterValue(), QStringLiteral("002"));
        QVERIFY(!s.pointer.busy());
    }

    // Same starting point as the test above, but the next step is the association picker, which
    // has to search the whole association table.
    void anAssociationPickedAfterARosterClickThatRegisteredNothing()
    {
        // The second click on the row already shown registers nothing and leaves both
        // cursors on that volunteer: the association picked next must still be found.
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        clickRow(ui(f).List1, 4);
        QCOMPARE(ui(f).cmbcod->text(), kBianchi);
        clickRow(ui(f).List1, 4);
        QVERIFY(s.Data2().recordSource().isFilter());
        QVERIFY(pick(ui(f).cmbass, kCivil));
        QUENDRA_VERIFY_MESSAGES(w);
        // The full list of the new association shows that neither the old association filter nor
        // the old volunteer filter narrowed it.
        QCOMPARE(ui(f).cmbnome->entries(), (QStringList{QStringLiteral("de Santis Rita"),
                                                        QStringLiteral("GIALLI PAOLA"), QStringLiteral("NERI LUCA")}));
        QVERIFY(pick(ui(f).cmbnome, QStringLiteral("NERI LUCA")));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).cmbcod->text(), kNeri);
        QCOMPARE(presences(w, kNeri), onDay(2, QStringLiteral("12/03/2020"), onDay(5, QStringLiteral("26/03/2020"))));
    }

    // Data2 and Data3 belong to the session and serve other windows as well, so a filter left by
    // the desk could shorten their lists.
    void anotherWindowAfterARosterClickSeesEveryRow()
    {
        // The filters a roster click leaves are the desk's own: the volunteers window, and
        // the main window's refill on coming back, list every association and volunteer.
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        clickRow(ui(f).List1, 4);
        QCOMPARE(ui(f).cmbcod->text(), kBianchi);
        QVERIFY(s.Data2().recordSource().isFilter());
        triggerMenu(f, "mnpartagg");
        QVERIFY(TestWorld::activate(&s.form4()));
        auto* assocs = s.form4().findChild<FormCombo*>(QStringLiteral("cmbass"));
        QCOMPARE(assocs->entries(), (QStringList{kGreen, kCivil}));
        // Opening the other window has already removed the filters, before the desk is activated
        // again.
        QCOMPARE(s.Data2().recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI "));
        QCOMPARE(s.Data3().recordSource().text(), QStringLiteral("select * from PART "));
        QVERIFY(TestWorld::activate(&f));
        QCOMPARE(ui(f).cmbass->entries(), (QStringList{kGreen, kCivil}));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Covers clicks with nobody behind them: first with no list mode set, then with rows whose
    // text names a volunteer but which have no code to go with it.
    void rowsOfNoRosterBringNothingUp()
    {
        TestWorld w;
        fillDesk(w);
        w.setLastUsed(QString(), QString(), QString());
        Session& s = w.open();
        Form1& f = s.form1();
        QCOMPARE(s.state.modolista, ListMode::None);
        // The handler is called directly, since the list is empty and has no row to click.
        listRowClicked(s, 0); // no list shown yet
        // Rows shown in "P" mode without their codes beside them bring nobody up.
        ui(f).dataatt->setText(QStringLiteral("05/03/2020"));
        pick(ui(f).cmbcorso, kFirstAid);
        // Replacing the rows by hand separates the visible names from the codes. BIANCHI ANNA is a
        // real volunteer, so an empty code box shows that the text of a row is not used to find
        // one.
        ui(f).List1->clear();
        ui(f).List1->addItem(QStringLiteral("ROSSI MARIO"));
        ui(f).List1->addItem(QStringLiteral("BIANCHI ANNA"));
        const QList<Row> before = w.rows(TableId::Presenze);
        clickRow(ui(f).List1, 1);
        QCOMPARE(w.rows(TableId::Presenze), before);
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

// Supplies main() and runs the private slots as tests; a slot ending in _data feeds the test of
// the same name. The moc file has to be included after it because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(LookupTest)
#include "test_lookup.moc"
