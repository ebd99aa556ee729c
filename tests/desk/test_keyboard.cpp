// The desk with the keyboard alone: arrows browse, Return or Space chooses.
#include "desk/deskworld.h"
#include "masters/form2.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QWheelEvent>

using namespace quendra;
using namespace quendra::test;

namespace {

// The entry chosen in an open drop-down list with the arrows and Return.
void chooseInOpenList(FormCombo* box, const QString& entry)
{
    // The list has to be open already. A failed check in here marks the test as failed but returns
    // only from this function, so the caller goes on.
    QAbstractItemView* view = box->view();
    QVERIFY(view->isVisible());
    // Gives -1 when no entry has exactly this text.
    const int row = box->findText(entry, Qt::MatchExactly);
    QVERIFY(row >= 0);
    // Home makes the count start from row 0 wherever the list opened: an entry in row 2 then takes
    // two Downs.
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), row);
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(!view->isVisible());
}

} // namespace

// Sends keys and wheel turns to the desk's boxes, lists and buttons and checks what was chosen.
// Moving about must leave the code box empty and the enrollments as they were; a choice must fill
// the boxes and register once. The tests therefore take the rows of the table before browsing and
// compare them afterwards, and they announce no messages where none may come.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void arrowsOnAClosedNameBoxRegisterNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("PageDown") << int(Qt::Key_PageDown);
        QTest::newRow("PageUp") << int(Qt::Key_PageUp);
    }

    void arrowsOnAClosedNameBoxRegisterNothing()
    {
        QFETCH(int, key);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        f.show();
        // The names now listed are those of this association, so the arrows have entries they
        // could wrongly choose.
        QVERIFY(pick(ui(f).cmbass, kCivil));
        // The whole table is kept, so a presence given to anyone by mistake is noticed.
        const QList<Row> before = w.rows(TableId::Presenze);
        ui(f).cmbnome->setFocus();
        // The box's own place in its list is wherever the filling left it.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(ui(f).cmbnome, Qt::Key(key));
        // Choosing a name fills in its code, so an empty code box means that none was chosen.
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QCOMPARE(w.rows(TableId::Presenze), before);
        // They opened the list; the choice made there is one pick.
        chooseInOpenList(ui(f).cmbnome, QStringLiteral("NERI LUCA"));
        QCOMPARE(ui(f).cmbnome->text(), QStringLiteral("NERI LUCA"));
        QCOMPARE(ui(f).cmbcod->text(), kNeri);
        // Day 1 is the new presence; day 5 was already there.
        QCOMPARE(presences(w, kNeri), onDay(1, QStringLiteral("05/03/2020"), onDay(5, QStringLiteral("26/03/2020"))));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void theWheelOverAClosedNameBoxRegistersNothing()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(pick(ui(f).cmbass, kCivil));
        const QList<Row> before = w.rows(TableId::Presenze);
        const QPointF at = QPointF(ui(f).cmbnome->rect().center());
        // One notch is 120. The turns go both ways because at either end of a list one direction
        // would move nothing, and the test would pass without proving anything.
        for (int notch : {-120, -120, 120}) {
            QWheelEvent wheel(at, ui(f).cmbnome->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Delivered at once, before the next notch is built, so no event loop is needed.
            QApplication::sendEvent(ui(f).cmbnome, &wheel);
        }
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QCOMPARE(w.rows(TableId::Presenze), before);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void arrowsOnAClosedCodeBoxLookNothingUp()
    {
        TestWorld w;
        fillDesk(w);
        // Looking this code up would raise a message, and none is announced in this test.
        w.addVolunteer(QStringLiteral("0090001"), QStringLiteral("SENZA ASSOCIAZIONE"));
        Session& s = w.open();
        Form1& f = s.form1();
        f.show();
        ui(f).cmbcod->setFocus();
        // Each code passed would be looked up, and this one has no association.
        for (int i = 0; i < ui(f).cmbcod->count() + 1; ++i)
            QTest::keyClick(ui(f).cmbcod, Qt::Key_Down);
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QCOMPARE(ui(f).cmbass->text(), QString());
        QUENDRA_VERIFY_MESSAGES(w);
        // Ctrl with the arrows is still the box's own.
        ui(f).cmbcod->hidePopup();
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Down, Qt::ControlModifier);
        // The arrows had opened the list, so it was closed before this key; otherwise it would
        // still be seen open here.
        QVERIFY(!ui(f).cmbcod->view()->isVisible());
    }

    void anEmptyBoxOpensNoList()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        f.show();
        QCOMPARE(ui(f).cmbnome->count(), 6);
        QVERIFY(pick(ui(f).cmbass, kCivil));
        // With its entries gone the box has nothing to list, so Down must not open an empty frame.
        ui(f).cmbass->clearAll();
        ui(f).cmbass->setFocus();
        QTest::keyClick(ui(f).cmbass, Qt::Key_Down);
        QVERIFY(!ui(f).cmbass->view()->isVisible());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void aCourseIsChosenWithTheKeysTheWindowSystemSends_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    // Stamped keys through the window, as xcb delivers them: the drop-down list takes
    // Return in its shortcut check, before the key itself.
    void aCourseIsChosenWithTheKeysTheWindowSystemSends()
    {
        QFETCH(int, key);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        f.show();
        // Keys given to a window reach the widget with the focus, which needs the window to be on
        // screen and active first.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        ui(f).cmbcorso->setFocus();
        QWindow* window = f.windowHandle();
        QTest::keyClick(window, Qt::Key_Down);
        QAbstractItemView* view = ui(f).cmbcorso->view();
        // The list opens through the event loop, so it is waited for; a key sent too early would
        // go to the closed box.
        QTRY_VERIFY(view->isVisible());
        QTest::keyClick(window, Qt::Key_Home);
        // Makes sure that the first row is the course expected, so the key below chooses it and no
        // other.
        QCOMPARE(view->currentIndex().row(), ui(f).cmbcorso->findText(kFire));
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(ui(f).cmbcorso->text(), kFire);
        // The choice also loads the course, whose first day appears here.
        QCOMPARE(ui(f).datain->text(), kFireDays[0]);
        QTRY_VERIFY(codeBoxReady(f));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void theRosterIsBrowsedWithArrowsAndChosenWithReturnOrSpace_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void theRosterIsBrowsedWithArrowsAndChosenWithReturnOrSpace()
    {
        QFETCH(int, key);
        TestWorld w;
        // The desk opens on the second lesson, so the presence chosen below belongs under day 2.
        fillDesk(w, QStringLiteral("12/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        f.show();
        const QList<Row> before = w.rows(TableId::Presenze);
        // "BIANCHI ANNA" is 12 characters long; what follows the name in the row is left out.
        QCOMPARE(ui(f).List1->item(4)->text().left(12), QStringLiteral("BIANCHI ANNA"));
        ui(f).List1->setFocus();
        // Starting from row 0, four Downs reach row 4.
        ui(f).List1->setCurrentRow(0);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(ui(f).List1, Qt::Key_Down);
        QCOMPARE(ui(f).List1->currentRow(), 4);
        // Passing over the rows has chosen nobody and stored nothing.
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QCOMPARE(w.rows(TableId::Presenze), before);

        QTest::keyClick(ui(f).List1, Qt::Key(key));
        QCOMPARE(ui(f).cmbcod->text(), kBianchi);
        QCOMPARE(ui(f).cmbass->text(), kGreen);
        QCOMPARE(ui(f).cmbnome->text(), QStringLiteral("BIANCHI ANNA"));
        QCOMPARE(presences(w, kBianchi), onDay(2, QStringLiteral("12/03/2020")));
        // No wait here: the choice itself must bring the keyboard back to the code box.
        QVERIFY(codeBoxReady(f));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void returnOnTheFocusedButtonPressesIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void returnOnTheFocusedButtonPressesIt()
    {
        QFETCH(int, key);
        // Left unfilled, so a course found at the end could only come from this button.
        TestWorld w;
        Session& s = w.open();
        Form2& f = s.form2();
        s.showWindow(&f);
        QVERIFY(waitForKeyboard(&f));
        auto* dat1 = f.findChild<QLineEdit*>(QStringLiteral("dat1"));
        auto* cmdins = f.findChild<QPushButton*>(QStringLiteral("cmdins"));
        // findChild gives null for a name it does not find, so both are checked before use.
        QVERIFY(dat1 && cmdins);
        // In a box it presses nothing.
        dat1->setFocus();
        // Space in a text box would just type a space, so that row sends Return instead.
        QTest::keyClick(dat1, Qt::Key(key) == Qt::Key_Space ? Qt::Key_Return : Qt::Key(key));
        QUENDRA_VERIFY_MESSAGES(w);
        cmdins->setFocus();
        // The date is still empty, so a press gives this message and stores nothing; its arrival
        // shows that the key pressed the button.
        w.messages.expect(QStringLiteral("Prima data obbligatoria."));
        QTest::keyClick(cmdins, Qt::Key(key));
        QUENDRA_VERIFY_MESSAGES(w);
        // Nor with a modifier, nor on a disabled button.
        if (Qt::Key(key) != Qt::Key_Space)
            QTest::keyClick(cmdins, Qt::Key(key), Qt::ControlModifier);
        // No message is announced from here on, so a press of the disabled button would show up as
        // an unexpected one.
        cmdins->setEnabled(false);
        QTest::keyClick(cmdins, Qt::Key(key));
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(w.rows(TableId::Corsi).isEmpty());
    }

    void aKeyInAnEmptyListChoosesNothing()
    {
        TestWorld w;
        Session& s = w.open();
        Form1& f = s.form1();
        f.show();
        // The world was not filled, so the list has no row that a key could choose.
        QCOMPARE(ui(f).List1->count(), 0);
        ui(f).List1->setFocus();
        QTest::keyClick(ui(f).List1, Qt::Key_Return);
        QTest::keyClick(ui(f).List1, Qt::Key_Space);
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
