// The main window: start-up, activation, exit, the menu bar.
#include "desk/form1.h"
#include "platform/formcombo.h"
#include "desk/deskworld.h"
#include "housekeeping/helpwindow.h"
#include "masters/form2.h"
#include "printing/form6.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

// Checks the main window from the outside: what it restores at start-up, what it refills on
// activation, what it stores on exit, and how its menus, Tab order and help key behave. A test
// prepares the tables and last-used texts in a TestWorld before opening the session, because
// start-up reads them. Later activations are brought about by switching to another window and
// back. The course, association and participant cursors belong to the session, so several tests
// check where they stand as well as what the boxes show.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The last-used texts are the course, the enrolment date and the day's date, in that order.
    // They come back as stored, even when the course is unknown or a date is empty.
    void startUpRestoresTheLastUsedData()
    {
        TestWorld w;
        w.setLastUsed(QStringLiteral("CORSO CHE NON C'E"), QStringLiteral("01/02/2020"), QString());
        Session& s = w.open();
        Form1& f = s.form1();
        QCOMPARE(f.windowTitle(), QStringLiteral("Gestione corsi"));
        QCOMPARE(ui(f).cmbcorso->text(), QStringLiteral("CORSO CHE NON C'E")); // survives the activation
        QCOMPARE(ui(f).datain->text(), QStringLiteral("01/02/2020"));
        QCOMPARE(ui(f).dataatt->text(), QString());
        QCOMPARE(s.state.posalt, 2850);
        QCOMPARE(s.state.poslat, 6100);
        // The two print files are given as full paths with the platform's separators, while the
        // third file stays a bare name.
        QCOMPARE(s.state.fileetichette, QDir::toNativeSeparators(w.path(QStringLiteral("etic.txt"))));
        QCOMPARE(s.state.fileattestati, QDir::toNativeSeparators(w.path(QStringLiteral("volcert02.txt"))));
        QCOMPARE(s.state.filenumass, QStringLiteral("numass.txt"));
        // The desk starts in the code box, so a badge can be read without a click.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui(f).cmbcod));
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A course missing from the table must not stop the start-up. The roster is still built, with
    // its heading and no participants.
    void aRememberedCourseThatIsGoneStillGetsItsRoster()
    {
        TestWorld w;
        fillDesk(w);
        w.setLastUsed(QStringLiteral("CORSO CHE NON C'E"), QStringLiteral("05/03/2020"), QStringLiteral("05/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        QCOMPARE(ui(f).cmbcorso->text(), QStringLiteral("CORSO CHE NON C'E"));
        // The remembered name is shown as text but is not added to the list of courses.
        QCOMPARE(ui(f).cmbcorso->entries(), (QStringList{kFire, kFirstAid}));
        // Four heading rows and nothing below them. The caption is padded to 35 + 18 = 53
        // characters, so the spaces are part of the comparison.
        QCOMPARE(listRows(ui(f).List1),
                 (QStringList{QStringLiteral("CORSO CHE NON C'E del 05/03/2020"), QString(),
                              QStringLiteral("PARTECIPANTI").leftJustified(35 + 18, QLatin1Char(' ')), QString()}));
        // The counters read 0 and not blank, because a roster was built and turned out to be
        // empty.
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("0"));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("0"));
        QCOMPARE(s.state.modolista, ListMode::Enrolled);
        // The search for the course ran off the end of the table and left the cursor there.
        QVERIFY(s.Data1().eof());
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // With no course and no dates no roster is attempted: the list has no heading, the counter is
    // blank rather than 0, and the list mode stays None. The course list is filled all the same.
    void emptyLastUsedDataOpensWithNoRoster()
    {
        TestWorld w;
        fillDesk(w);
        w.setLastUsed(QString(), QString(), QString());
        Session& s = w.open();
        Form1& f = s.form1();
        QCOMPARE(ui(f).cmbcorso->text(), QString());
        QCOMPARE(ui(f).datain->text(), QString());
        QCOMPARE(ui(f).dataatt->text(), QString());
        QCOMPARE(ui(f).List1->count(), 0);
        QCOMPARE(ui(f).textiscr->text(), QString());
        QCOMPARE(s.state.modolista, ListMode::None);
        QCOMPARE(ui(f).cmbcorso->entries(), (QStringList{kFire, kFirstAid}));
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void theFirstActivationRunsWithoutAWindowManager()
    {
        // No window manager makes the main window active: the first activation still
        // follows the start-up, and the certificates window finds the course cursor on the
        // desk's course (the second of the table).
        TestWorld w;
        fillDesk(w);
        w.setLastUsed(kFire, kFireDays[0], kFireDays[0]);
        // start() is used here in place of open(), so the window is shown without being made
        // active.
        Session& s = w.start();
        Form1& f = s.form1();
        // Gives the pending first activation a chance to run before the checks.
        QApplication::processEvents();
        // Makes sure the test really covers the case: had the window become active, the checks
        // below would prove nothing.
        QVERIFY(!f.isActiveWindow());
        QCOMPARE(ui(f).cmbcorso->entries(), (QStringList{kFire, kFirstAid}));
        QCOMPARE(ui(f).cmbass->entries(), (QStringList{kGreen, kCivil}));
        QCOMPARE(ui(f).cmbcod->entries().size(), 6);
        // The course is the second row of the table, so a cursor merely left on the first row
        // would be caught here.
        QCOMPARE(readCourse(s.Data1()).name, kFire);
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("2"));
        // Four heading rows plus the two people enrolled.
        QCOMPARE(ui(f).List1->count(), 4 + 2);
        QVERIFY(TestWorld::activate(&s.form6()));
        QCOMPARE(s.form6().List1->count(), 4 + 2);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Three sessions on the same data: the first ends with the exit button, the second with the
    // close box, and the third shows which texts were kept.
    void exitStoresTheTextsAndTheCloseBoxDoesNot()
    {
        TestWorld w;
        Session& s = w.open();
        ui(s).cmbcorso->setText(QStringLiteral("PRIMO SOCCORSO"));
        ui(s).datain->setText(QStringLiteral("05/03/2020"));
        ui(s).dataatt->setText(QStringLiteral("06/03/2020"));
        QTest::mouseClick(ui(s).cmdexit, Qt::LeftButton);
        QVERIFY(s.ended());
        Session& again = w.reopen();
        QCOMPARE(ui(again).cmbcorso->text(), QStringLiteral("PRIMO SOCCORSO"));
        QCOMPARE(ui(again).datain->text(), QStringLiteral("05/03/2020"));
        QCOMPARE(ui(again).dataatt->text(), QStringLiteral("06/03/2020"));

        ui(again).cmbcorso->setText(QStringLiteral("ALTRO"));
        // ALTRO is in the box at this moment; closing the window ends the session but must leave
        // the stored PRIMO SOCCORSO alone.
        again.form1().close(); // the close box
        QVERIFY(again.ended());
        Session& third = w.reopen();
        QCOMPARE(ui(third).cmbcorso->text(), QStringLiteral("PRIMO SOCCORSO"));
        // Storing the texts rewrites the one row of the table and does not add another on each
        // exit.
        QCOMPARE(w.rows(TableId::Tabella1).size(), 1);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The rows are added out of order on purpose, so that the sorting of the lists can be seen as
    // well as their refilling.
    void activationRefillsTheComboBoxes()
    {
        TestWorld w;
        w.addCourse(QStringLiteral("ZOOLOGIA"), {QStringLiteral("01/01/2020")});
        w.addCourse(QStringLiteral("antincendio"), {QStringLiteral("01/01/2020")});
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"));
        w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("BIANCHI"));
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI"));
        Session& s = w.open();
        Form1& f = s.form1();
        // Sorting ignores case: by plain character codes ZOOLOGIA would come before the lower-case
        // antincendio.
        QCOMPARE(ui(f).cmbcorso->entries(), (QStringList{QStringLiteral("antincendio"), QStringLiteral("ZOOLOGIA")}));
        QCOMPARE(ui(f).cmbass->entries(), QStringList{QStringLiteral("CROCE VERDE")});
        QCOMPARE(ui(f).cmbass->text(), QString());
        // Codes are sorted by code and names by name, each list on its own, so the same position
        // in the two need not mean the same volunteer.
        QCOMPARE(ui(f).cmbcod->entries(), (QStringList{QStringLiteral("0010001"), QStringLiteral("0010002")}));
        QCOMPARE(ui(f).cmbnome->entries(), (QStringList{QStringLiteral("BIANCHI"), QStringLiteral("ROSSI")}));

        // Names added elsewhere appear when the user comes back to the main window.
        w.addAssociation(QStringLiteral("002"), QStringLiteral("ANPAS"));
        // Any second window will do to take the activation away; its own handler does nothing.
        QWidget other;
        s.activation.watch(&other, [] {});
        QVERIFY(TestWorld::activate(&other));
        // The association was added through the test world and not through this cursor, which
        // therefore has to read the table again.
        s.Data2().refresh();
        QVERIFY(TestWorld::activate(&f));
        // Sorted by name: ANPAS comes first although its code, 002, is the higher one.
        QCOMPARE(ui(f).cmbass->entries(), (QStringList{QStringLiteral("ANPAS"), QStringLiteral("CROCE VERDE")}));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The order of steps on activation matters. The participant lists are filled while the
    // association box still shows its text, and the box is emptied afterwards, so the lists stay
    // narrowed beside an empty box.
    void comingBackFiltersByTheAssociationShownAndRebuildsTheRoster()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // A badge leaves its association in the box and the association cursor on it.
        readBadge(f, kNeri, Suffix::Return);
        QCOMPARE(ui(f).cmbass->text(), kCivil);
        // These selection values differ from what the desk shows, to find out whether the rebuild
        // of the roster overwrites them.
        s.state.corsosel = QStringLiteral("ANTINCENDIO");
        s.state.datacorsosel = QStringLiteral("10/04/2020");
        ui(f).List1->clear();
        // The list and the counter are emptied so that whatever they hold later can only come from
        // the rebuild.
        ui(f).textpres->clear();

        QWidget other;
        s.activation.watch(&other, [] {});
        QVERIFY(TestWorld::activate(&other));
        QVERIFY(TestWorld::activate(&f));
        // The participant lists are filled before the association box is emptied.
        QCOMPARE(ui(f).cmbass->text(), QString());
        QCOMPARE(ui(f).cmbass->entries(), (QStringList{kGreen, kCivil}));
        // Just the three volunteers of the association the badge had left in the box, not the six
        // of the desk.
        QCOMPARE(ui(f).cmbcod->entries(), (QStringList{kNeri, kGialli, kDeSantis}));
        QCOMPARE(ui(f).cmbnome->entries(), (QStringList{QStringLiteral("de Santis Rita"),
                                                        QStringLiteral("GIALLI PAOLA"), QStringLiteral("NERI LUCA")}));
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QCOMPARE(ui(f).List1->count(), 9);
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("2"));
        // The rebuild has left the selection as the test set it.
        QCOMPARE(s.state.corsosel, QStringLiteral("ANTINCENDIO"));
        QCOMPARE(s.state.datacorsosel, QStringLiteral("10/04/2020"));
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // An editable QComboBox inserts typed text into its list on Return by default. Here the list
    // must stay equal to the table, while the typed text remains in the box.
    void comboBoxesNeverAddTypedText()
    {
        TestWorld w;
        Session& s = w.open();
        FormCombo* box = ui(s).cmbcorso;
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("NUOVO"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->text(), QStringLiteral("NUOVO"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Pins the Tab order for the usual start of a day: type the date, press Tab, read the first
    // badge.
    void tabAfterTheDaysDateGoesToTheCodeBox()
    {
        TestWorld w;
        Session& s = w.open();
        Form1& f = s.form1();
        ui(f).dataatt->setFocus();
        QTest::keyClicks(ui(f).dataatt, QStringLiteral("05/03/2020"));
        QTest::keyClick(ui(f).dataatt, Qt::Key_Tab);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui(f).cmbcod));
    }

    // Other code and tests find the controls and menu items by object name, so a renamed or lost
    // one has to fail here. The captions and their Alt letters are checked in the same pass.
    void everyControlAndMenuItemHasItsName()
    {
        TestWorld w;
        Session& s = w.open();
        Form1& f = s.form1();
        for (const char* name :
             {"cmbcod",   "cmdregistra", "cmdann", "dataatt",   "cmbass",  "cmbnome",  "cmbcorso",    "datain",
              "textiscr", "textpres",    "List1",  "cmdstampa", "cmdexit", "Label1",   "Label2",      "Label3",
              "Label4",   "Label5",      "Label6", "Label7",    "Label8",  "lblesito", "cmdannultima"})
            QVERIFY2(f.findChild<QWidget*>(QString::fromLatin1(name)), name);
        // List2 exists but is hidden. isVisibleTo asks whether it would show along with the
        // window, so the answer does not depend on the window being on screen.
        QVERIFY(!ui(f).List2->isVisibleTo(&f));
        // The buddy link makes the label's mnemonic move the focus to the code box.
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("Label1"))->buddy(), static_cast<QWidget*>(ui(f).cmbcod));
        QCOMPARE(ui(f).cmbcod->toolTip(),
                 QStringLiteral("Digitare il codice partecipante o leggerlo con lettore di codice a barre."));

        // The captions as shown (the mnemonic's "&" only underlines its letter) and the
        // letter Alt opens or chooses them with.
        auto shown = [](const QAction* a) { return QString(a->text()).remove(QLatin1Char('&')); };
        QStringList bar;
        for (QAction* a : f.menuBar()->actions())
            bar << shown(a);
        QCOMPARE(bar, (QStringList{QStringLiteral("Corso"), QStringLiteral("Associazioni"),
                                   QStringLiteral("Partecipanti"), QStringLiteral("Etichette"),
                                   QStringLiteral("Attestati"), QStringLiteral("Azzeramento Archivi"),
                                   QStringLiteral("Impostazioni"), QStringLiteral("?")}));
        // Object name, caption without the ampersand, and Alt letter. A letter may occur again in
        // another menu: A opens Associazioni on the bar and chooses Aggiornamento inside Corso.
        const QList<std::tuple<const char*, const char*, char>> items{
            {"mncorso", "Corso", 'C'},
            {"mncorsoagg", "Aggiornamento", 'A'},
            {"mncorsov", "Visualizza", 'V'},
            {"mnass", "Associazioni", 'A'},
            {"mnassagg", "Aggiornamento", 'A'},
            {"mnassv", "Visualizza", 'V'},
            {"mnpart", "Partecipanti", 'P'},
            {"mnpartagg", "Aggiornamento", 'A'},
            {"mniscr", "Iscrizione", 'I'},
            {"mnvisiscr", "Visualizza iscritti", 'V'},
            {"mnstat1", "Statistica Excel", 'S'},
            {"mngiornale", "Giornale letture", 'G'},
            {"mnetic", "Etichette", 'E'},
            {"mnstetic", "Stampa etichette corsi", 'C'},
            {"mnstetind", "Stampa etichette indirizzi", 'I'},
            {"mnstetinas", "Stampa etichette indirizzi per associazioni", 'A'},
            {"mnstetinvol", "Stampa etichette indirizzi per volontari", 'V'},
            {"mnsetind", "Setup indirizzi", 'S'},
            {"mnatt", "Attestati", 'T'},
            {"mnattsvol", "Stampa attestati partecipanti", 'S'},
            {"mnazzera", "Azzeramento Archivi", 'Z'},
            {"mnimpostazioni", "Impostazioni", 'I'},
            {"mnstampanti", "Stampanti", 'S'},
            {"mnsuoni", "Suoni", 'U'},
            {"mnhelp", "?", '?'},
        };
        for (const auto& [name, caption, letter] : items) {
            const QString objectName = QString::fromLatin1(name);
            QAction* a = f.findChild<QAction*>(objectName);
            // An entry that opens a submenu carries its name on the QMenu, so its action has to be
            // taken from there.
            if (auto* menu = f.findChild<QMenu*>(objectName))
                a = menu->menuAction();
            QVERIFY2(a, name);
            QCOMPARE(shown(a), QString::fromUtf8(caption));
            // The mnemonic is the letter after the ampersand together with Alt. For Attestati that
            // is Alt+T, since Alt+A already belongs to Associazioni.
            QCOMPARE(QKeySequence::mnemonic(a->text()), QKeySequence(Qt::ALT | QChar::fromLatin1(letter).unicode()));
        }
    }

    // Two entries of one menu with the same letter would make the key ambiguous, and Qt would then
    // no longer trigger either directly.
    void everyMenuEntryHasAMnemonicOfItsOwn()
    {
        TestWorld w;
        Form1& f = w.open().form1();
        QList<QWidget*> menus{f.menuBar()};
        // findChildren searches at any depth, so nested submenus are included.
        for (QMenu* menu : f.menuBar()->findChildren<QMenu*>())
            menus << menu;
        for (QWidget* menu : std::as_const(menus)) {
            // Starts afresh for each menu, because letters need to differ only among entries shown
            // together.
            QList<QKeySequence> seen;
            for (QAction* a : menu->actions()) {
                // Separators have no caption and so no letter to check.
                if (a->isSeparator())
                    continue;
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                QVERIFY2(!key.isEmpty(), qPrintable(a->text()));
                QVERIFY2(!seen.contains(key), qPrintable(a->text()));
                seen << key;
            }
        }
    }

    // The code box has the focus and accepts text, so Alt+C must reach the menu bar and not end up
    // as a letter in the code.
    void altAndALetterOpensItsMenuInsteadOfTypingIt()
    {
        TestWorld w;
        Form1& f = w.open().form1();
        ui(f).cmbcod->setFocus();
        QTest::keyClick(ui(f).cmbcod, Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget*>(f.findChild<QMenu*>(QStringLiteral("mncorso"))));
        // The menu has to be closed before the test ends, as an open popup keeps taking the input.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QCOMPARE(ui(f).cmbcod->text(), QString());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // F1 is pressed in the courses window, not the main one, to show that the key is handled for
    // windows other than the desk.
    void f1OpensTheHelpFromAnyWindow()
    {
        TestWorld w;
        Session& s = w.open();
        HelpWindow& help = s.helpWindow();
        // The help is looked for in the help folder of the source tree, which the environment
        // variable has to name for this test to pass.
        help.setSearchFolders({QDir(qEnvironmentVariable("QUENDRA_SOURCE_DIR")).filePath(QStringLiteral("help"))});
        Form2& courses = s.form2();
        QVERIFY(TestWorld::activate(&courses));
        QTest::keyClick(&courses, Qt::Key_F1);
        QTRY_VERIFY(help.isVisible());
        // A visible window is not enough: the help file must also have been found in the folder
        // given above.
        QVERIFY(!help.helpFilePath().isEmpty());
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

// Creates the QApplication that the widgets need and runs the private slots in the order they are
// declared.
QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
