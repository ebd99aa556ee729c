// The batch enrollment window: its controls, activation, association pick, badges queued
// by clicks on names, enrollment and cancellation, badge printing.
#include "enrollworld.h"

#include "printing/form7.h"
#include "records/labelspool.h"
#include "platform/recordingprinter.h"
#include "records/scan.h"
#include "records/store.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace quendra;
using namespace quendra::test;

namespace {

// Compared character by character with the source that enrolling leaves on the enrollment cursor.
// The start date is sorted as text, day first, which decides the row that a later cancellation
// takes.
const QString kEnrolledOrder = QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESNOME");

// Removes a volunteer from disk behind the session's back, as another program would.
void removeVolunteer(TestWorld& w, const QString& code)
{
    // The row is deleted through a store of its own, so the session's volunteer cursor is not
    // told. It can go on showing the volunteer until it is refreshed.
    const auto store = w.openStore();
    store->Data3.refresh();
    // scanFor leaves the cursor on the row it finds and deleteRow removes the row under the
    // cursor. The condition keeps an unknown code from deleting some other row.
    if (scanFor(store->Data3, fields::CODPART, code))
        store->Data3.deleteRow();
}

} // namespace

// Each test builds its own TestWorld, so no rows, spool or messages pass from one to the next. The
// slots ending in _data supply the rows for the slot of the same name, which runs once for each
// row.
class Form11Test : public QObject {
    Q_OBJECT

private slots:
    // Another desk enrolled the same volunteer after this window read the enrollments.
    void anEnrollmentByAnotherDeskIsADuplicate()
    {
        // The world is filled and the window opened before the other desk writes, so that the new
        // row is not among those the window has already read.
        TestWorld w;
        fillWorld(w);
        Form11* f = openChosen(w);
        QVERIFY(f);
        clickName(f->List1, kRossi);
        // The row inserted has the course, start date, name and association that the click below
        // would write. Only a look at the disk at that moment can tell that it is a duplicate.
        QVERIFY(w.otherDesk(QStringLiteral("PRESENZE.mdb"),
                            QStringLiteral("INSERT INTO PRESENZE (PRESCORSO, PRESCODATA, PRESCOD, PRESNOME, PRESASS) "
                                           "VALUES ('PRIMO SOCCORSO', '05/03/2020', '0010001', 'ROSSI MARIO', "
                                           "'CROCE VERDE')")));
        QUENDRA_CLICK_TOLD(w, f->cmdiscr, QStringLiteral("Errore. Nominativo già iscritto."));
        // The one row left is the other desk's; the refused click has added none beside it.
        QCOMPARE(enrollments(w),
                 QStringList{enrollment(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kGreen)});
    }

    void theWindowHasItsControls()
    {
        TestWorld w;
        Form11* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        QCOMPARE(f->windowTitle(), QStringLiteral("Iscrizione ai corsi"));
        QCOMPARE(f->objectName(), QStringLiteral("Form11"));
        QVERIFY(f->isVisible());
        // The window must not block the main one: the desk stays usable while enrollments are
        // being made, and other tests switch between the two.
        QCOMPARE(f->windowModality(), Qt::NonModal);
        QVERIFY(s.form1().isEnabled());

        struct Caption {
            const char* label;
            QString text;
            QWidget* buddy;
        };
        for (const Caption& c : {Caption{"Label1", QStringLiteral("Corso"), f->cmbcorso},
                                 Caption{"Label2", QStringLiteral("Associazione"), f->cmbass}}) {
            auto* label = f->findChild<QLabel*>(QString::fromLatin1(c.label));
            QVERIFY(label);
            QCOMPARE(label->text(), c.text);
            QVERIFY(label->font().bold());
            QCOMPARE(label->buddy(), c.buddy);
            // Captions on the left of their boxes, course above association.
            QVERIFY(label->geometry().right() < c.buddy->geometry().left());
            // The centres are compared, not the edges, as a label and its box differ in height. Up
            // to 9 pixels apart still counts as the same line.
            QVERIFY(qAbs(label->geometry().center().y() - c.buddy->geometry().center().y()) < 10);
        }
        QCOMPARE(f->findChild<FormCombo*>(QStringLiteral("cmbcorso")), f->cmbcorso);
        QCOMPARE(f->findChild<FormCombo*>(QStringLiteral("cmbass")), f->cmbass);
        QCOMPARE(f->cmbcorso->toolTip(), QStringLiteral("Scegliere il corso."));
        QCOMPARE(f->cmbass->toolTip(), QStringLiteral("Scegliere l'associazione."));
        QVERIFY(f->cmbcorso->isEditable());
        QVERIFY(f->cmbcorso->geometry().bottom() < f->cmbass->geometry().top());
        QCOMPARE(f->findChild<QListWidget*>(QStringLiteral("List1")), f->List1);
        QVERIFY(f->cmbass->geometry().bottom() < f->List1->geometry().top());

        struct Button {
            const char* name;
            QString text;
            QString tip;
        };
        // The list is in screen order from left to right, because the loop below compares each
        // button with the one before it.
        const QList<Button> buttons{
            {"cmdcodbar", QStringLiteral("Stampa Etichetta"),
             QStringLiteral("Premere per stampare l'etichetta con codice a barre del volontario.")},
            {"cmdiscr", QStringLiteral("Iscrizione"), QStringLiteral("Premere per registrare l'iscrizione.")},
            {"cmdann", QStringLiteral("Annullamento"), QStringLiteral("Premere per annullare una iscrizione.")},
            {"cmdesci", QStringLiteral("Esci"),
             QStringLiteral("Premere per uscire dalla registrazione delle iscrizioni.")},
        };
        // Null for the first button, which has no left neighbour; the row and spacing checks start
        // with the second.
        QPushButton* previous = nullptr;
        for (const Button& b : buttons) {
            auto* button = f->findChild<QPushButton*>(QString::fromLatin1(b.name));
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), b.text);
            QCOMPARE(button->toolTip(), b.tip);
            QVERIFY(button->geometry().top() > f->List1->geometry().bottom());
            if (previous) {
                QCOMPARE(button->geometry().top(), previous->geometry().top());
                QVERIFY(button->geometry().left() > previous->geometry().right());
            }
            previous = button;
        }
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Leaving the window hides it and keeps its object, so a pointer to it stays valid and the
    // menu brings the same window back.
    void esciHidesTheWindowAndTheMenuShowsItAgain()
    {
        TestWorld w;
        Form11* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        QVERIFY(pick(f->cmbass, kGreen));
        QTest::mouseClick(f->cmdesci, Qt::LeftButton);
        QVERIFY(f->isHidden());
        QCOMPARE(&s.form11(), f); // hidden, not destroyed
        // The names are still listed after leaving: it is the next activation that empties the
        // list, not the exit.
        QCOMPARE(listRows(f->List1), kGreenNames);

        // The main window becomes active first, so that the menu gives the enrollment window a
        // real new activation, as it would for a user.
        QVERIFY(TestWorld::activate(&s.form1()));
        triggerMenu(s.form1(), "mniscr");
        QVERIFY(TestWorld::activate(f));
        QCOMPARE(&s.form11(), f);
        QVERIFY(f->isVisible());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void activationRefillsBothBoxesAndEmptiesTheList()
    {
        TestWorld w;
        fillWorld(w);
        w.addCourse(QStringLiteral("bls"), {QStringLiteral("01/02/2021")});
        Form11* f = openForm11(w);
        QVERIFY(f);
        Session& s = w.session();
        // "bls" stands between the two names in capitals, so the order ignores case. Sorted by
        // character code, the lower-case name would come last.
        QCOMPARE(f->cmbcorso->entries(), (QStringList{kFire, QStringLiteral("bls"), kFirstAid}));
        QCOMPARE(f->cmbass->entries(), (QStringList{kGreen, kCivil}));
        QCOMPARE(f->cmbcorso->text(), QString());
        QCOMPARE(f->cmbass->text(), QString());
        QCOMPARE(f->List1->count(), 0);

        QVERIFY(choose(f));
        clickName(f->List1, kRossi);
        // The spool holds ROSSI's badge at this point. It is kept here to show that the next
        // activation clears the boxes and the list but not the queued badges.
        const QByteArray spool = fileBytes(s.state.fileetichette);

        // Back from the main window, where nothing changed: everything chosen is cleared.
        QVERIFY(TestWorld::activate(&s.form1()));
        QVERIFY(TestWorld::activate(f));
        QCOMPARE(f->cmbcorso->text(), QString());
        QCOMPARE(f->cmbass->text(), QString());
        QCOMPARE(f->cmbcorso->entries(), (QStringList{kFire, QStringLiteral("bls"), kFirstAid}));
        QCOMPARE(f->cmbass->entries(), (QStringList{kGreen, kCivil}));
        QCOMPARE(f->List1->count(), 0);
        QCOMPARE(fileBytes(s.state.fileetichette), spool); // the spool is not touched
        // The busy pointer must be given back after every operation, or the application would look
        // stuck to the user.
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // No course is chosen here: the list depends on the association alone. The volunteers were
    // stored as ROSSI, BIANCHI, verdi, GALLI, so the expected order can come only from sorting.
    void associationPickListsItsVolunteersSortedWithTickBoxes()
    {
        TestWorld w;
        Form11* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        QVERIFY(pick(f->cmbass, kGreen));
        QCOMPARE(listRows(f->List1), kGreenNames);
        for (int i = 0; i < f->List1->count(); ++i) {
            QVERIFY(f->List1->item(i)->flags() & Qt::ItemIsUserCheckable);
            QCOMPARE(f->List1->item(i)->checkState(), Qt::Unchecked);
        }
        // A second pick replaces the names; had it appended them, NERI would stand after the four
        // of CROCE VERDE.
        QVERIFY(pick(f->cmbass, kCivil));
        QCOMPARE(listRows(f->List1), QStringList{kNeri});

        // A typed name that is no association leaves the list as it was.
        f->cmbass->setText(QStringLiteral("NESSUNA"));
        // The signal is sent by hand, because a name that is not among the entries cannot be
        // picked from the list, and setting the text is not a pick.
        emit f->cmbass->clicked();
        QCOMPARE(listRows(f->List1), QStringList{kNeri});
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void twoVolunteersWithOneNameAreBothListedAndTheFirstIsUsed()
    {
        TestWorld w;
        fillWorld(w);
        w.addVolunteer(QStringLiteral("0010009"), kRossi);
        Form11* f = openChosen(w);
        QVERIFY(f);
        // Namesakes are not merged. The two ROSSI rows stand at indexes 2 and 3 and look the same.
        QCOMPARE(listRows(f->List1), (QStringList{kBianchi, kGalli, kRossi, kRossi, kVerdi}));
        // Index 3 is the second ROSSI. It is ticked directly, without a click, so that this test
        // concerns the enrollment and not the badge queue.
        f->List1->item(3)->setCheckState(Qt::Checked);
        w.messages.expect(QStringLiteral("Volontari iscritti:  1"));
        QTest::mouseClick(f->cmdiscr, Qt::LeftButton);
        // The name alone leads back to a volunteer and the first match wins, so ticking the second
        // ROSSI enrolls 0010001 and not 0010009.
        QCOMPARE(enrollments(w),
                 QStringList{enrollment(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kGreen)});
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // With the association typed over the one picked, a name is looked for among the
    // typed association's volunteers: the first of them in the volunteer cursor's order
    // (by key, not by code), or none when the name is only another association's or on no
    // row at all; the click on the name and "Iscrizione" find the same.
    void aNameIsFoundAmongTheTypedAssociationsVolunteers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("removed"); // from disk behind the session's back
        QTest::addColumn<QString>("code");    // empty: not found
        QTest::newRow("in two associations, its own first")
            << kGreen << kRossi << QString() << QStringLiteral("0010001");
        // PROTEZIONE CIVILE has two ROSSI, 0020009 and 0020002. The first was stored earlier, so
        // it is the one expected although its code is higher.
        QTest::newRow("in two associations, its own later")
            << kCivil << kRossi << QString() << QStringLiteral("0020009");
        QTest::newRow("only in another association") << kCivil << kBianchi << QString() << QString();
        QTest::newRow("on no row") << kGreen << kGalli << QStringLiteral("0010004") << QString();
    }

    void aNameIsFoundAmongTheTypedAssociationsVolunteers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, removed);
        QFETCH(QString, code);
        TestWorld w;
        fillWorld(w);
        // Stored in this order on purpose: 0020009 gets the earlier key, so a search that followed
        // the codes would find 0020002 and fail the test.
        w.addVolunteer(QStringLiteral("0020009"), kRossi);
        w.addVolunteer(QStringLiteral("0020002"), kRossi);
        Form11* f = openChosen(w);
        QVERIFY(f);
        Session& s = w.session();
        if (!removed.isEmpty())
            removeVolunteer(w, removed);
        // Setting the text is not a pick: the list keeps the names of CROCE VERDE and only the
        // association used for the search changes. That is how BIANCHI can be clicked under
        // PROTEZIONE CIVILE.
        f->cmbass->setText(typed);
        // The search moves the session's own volunteer cursor: to the row found, or past the end
        // when there is none. It is checked after the click and again after the enrollment, since
        // both search.
        const auto standsOnTheFound = [&] {
            if (code.isEmpty())
                QVERIFY(s.Data3().eof());
            else
                QCOMPARE(readVolunteer(s.Data3()).code, code);
        };

        if (code.isEmpty())
            w.messages.expect(QStringLiteral("Partecipante non trovato"));
        clickName(f->List1, name);
        QUENDRA_VERIFY_MESSAGES(w);
        // The badge carries the association typed, not the one the list was filled from. A failed
        // search writes nothing at all.
        QCOMPARE(fileBytes(s.state.fileetichette),
                 code.isEmpty() ? QByteArray() : spoolLine(kFirstAid, typed, name, code));
        standsOnTheFound();

        // The name is ticked even when the click found nobody, so the enrollment does try it and
        // fails. With no tick it would report a count of zero instead.
        w.messages.expect(code.isEmpty() ? QStringLiteral("Errore. Iscrizione non eseguita.")
                                         : QStringLiteral("Volontari iscritti:  1"));
        QTest::mouseClick(f->cmdiscr, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(enrollments(w), code.isEmpty()
                                     ? QStringList()
                                     : QStringList{enrollment(kFirstAid, kFirstAidStart, code, name, typed)});
        standsOnTheFound();
        QVERIFY(!s.pointer.busy());
    }

    // The badge follows the same rule as the enrollment: the name is searched and the first match
    // is used, whichever of the two rows was clicked.
    void theSecondOfTwoNamesakesQueuesTheFirstOnesBadge()
    {
        TestWorld w;
        fillWorld(w);
        w.addVolunteer(QStringLiteral("0010009"), kRossi);
        Form11* f = openChosen(w);
        QVERIFY(f);
        Session& s = w.session();
        QListWidgetItem* second = f->List1->item(3);
        QCOMPARE(second->text(), kRossi);
        // clickName would find the first ROSSI by its text, so the tick box of the second is
        // located and clicked here directly.
        const QRect box = checkBoxRect(f->List1, second);
        QTest::mouseClick(f->List1->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(second->checkState(), Qt::Checked);
        QCOMPARE(fileBytes(s.state.fileetichette), spoolLine(kFirstAid, kGreen, kRossi, QStringLiteral("0010001")));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Passing true adds the space bar to the tick box and the text: all three must tick the name
    // and queue its badge.
    void clickingANameTicksItAndQueuesOneBadge_data() { addClickRows(true); }

    void clickingANameTicksItAndQueuesOneBadge()
    {
        QFETCH(ClickOn, where);
        TestWorld w;
        fillWorld(w);
        Form11* f = openChosen(w);
        QVERIFY(f);
        Session& s = w.session();

        clickName(f->List1, kRossi, where);
        QCOMPARE(tickedRows(f->List1), QStringList{kRossi});
        clickName(f->List1, kBianchi, where);
        // tickedRows follows the list, not the clicks, so BIANCHI comes first although clicked
        // second.
        QCOMPARE(tickedRows(f->List1), (QStringList{kBianchi, kRossi}));
        clickName(f->List1, kRossi, where); // unticking queues the badge again
        QCOMPARE(tickedRows(f->List1), QStringList{kBianchi});
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);

        const QByteArray rossi = spoolLine(kFirstAid, kGreen, kRossi, QStringLiteral("0010001"));
        const QByteArray bianchi = spoolLine(kFirstAid, kGreen, kBianchi, QStringLiteral("0010002"));
        // The spool follows the clicks, not the list or the ticks: three clicks give three lines,
        // the last of them from the click that took ROSSI's tick away.
        QCOMPARE(fileBytes(s.state.fileetichette), rossi + bianchi + rossi);
    }

    // No space bar row here, as a double click exists only for the mouse.
    void aDoubleClickIsTwoClicks_data() { addClickRows(false); }

    // Each of its clicks ticks or unticks the name and queues its badge, as two single
    // clicks would: the ticks and the badges queued never disagree.
    void aDoubleClickIsTwoClicks()
    {
        QFETCH(ClickOn, where);
        TestWorld w;
        fillWorld(w);
        Form11* f = openChosen(w);
        QVERIFY(f);
        Session& s = w.session();
        QListWidgetItem* item = itemNamed(f->List1, kGalli);
        QVERIFY(item);
        const QRect box = checkBoxRect(f->List1, item);
        // The text is hit 40 pixels to the right of the tick box, at the same height, so that the
        // point is in the row but outside the box.
        const QPoint at = where == ClickOn::Box ? box.center() : QPoint(box.right() + 40, box.center().y());
        // What the window system delivers for a double click.
        QWidget* vp = f->List1->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, at);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
        QTest::mousePress(vp, Qt::LeftButton, {}, at);
        QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
        // The first click ticks the name and the second unticks it. A tick left here would mean
        // that the second press was ignored.
        QCOMPARE(tickedRows(f->List1), QStringList());
        // A single click afterwards must tick again, which shows that the double click left
        // nothing pending in the list.
        clickName(f->List1, kGalli, where);
        QCOMPARE(tickedRows(f->List1), QStringList{kGalli});
        QUENDRA_VERIFY_MESSAGES(w);
        const QByteArray galli = spoolLine(kFirstAid, kGreen, kGalli, QStringLiteral("0010004"));
        // Two badges from the double click and one from the single click. Unticking counts as
        // well, so the total is three.
        QCOMPARE(fileBytes(s.state.fileetichette), galli + galli + galli);
    }

    void aClickThatFindsNothingQueuesNothing_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("association"); // typed after the pick, not picked
        QTest::addColumn<QString>("message");
        QTest::newRow("no course") << QString() << kGreen << QStringLiteral("Impostare il corso");
        QTest::newRow("association not found")
            << kFirstAid << QStringLiteral("CROCE ROSSA") << QStringLiteral("Associazione non trovata");
        // The association is matched by exact case, so the right name in small letters is as
        // unknown as CROCE ROSSA.
        QTest::newRow("case differs") << kFirstAid << QStringLiteral("croce verde")
                                      << QStringLiteral("Associazione non trovata");
        // Here the association exists but has no ROSSI, so the message is about the volunteer and
        // not the association.
        QTest::newRow("not of that association") << kFirstAid << kCivil << QStringLiteral("Partecipante non trovato");
    }

    void aClickThatFindsNothingQueuesNothing()
    {
        QFETCH(QString, course);
        QFETCH(QString, association);
        QFETCH(QString, message);
        TestWorld w;
        Form11* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        // The list has to be filled by a real pick first, or there would be no name to click. The
        // values under test are then set over it.
        QVERIFY(pick(f->cmbass, kGreen));
        f->cmbass->setText(association);
        f->cmbcorso->setText(course);
        w.messages.expect(message);
        clickName(f->List1, kRossi);
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray());
        QVERIFY(!s.pointer.busy());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The spool belongs to the association being worked on: a new pick starts it afresh, so badges
    // queued for the previous one are not printed with the new ones.
    void pickingAnotherAssociationEmptiesTheSpool()
    {
        TestWorld w;
        fillWorld(w);
        Form11* f = openChosen(w);
        QVERIFY(f);
        Session& s = w.session();
        clickName(f->List1, kRossi);
        clickName(f->List1, kVerdi);
        QVERIFY(pick(f->cmbass, kCivil));
        // The file is emptied, not deleted: it must still exist with no bytes in it.
        QVERIFY(QFile::exists(s.state.fileetichette));
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray());
        clickName(f->List1, kNeri);
        QUENDRA_VERIFY_MESSAGES(w);
        // The new badge is the whole content: nothing of ROSSI or verdi has come back with it.
        QCOMPARE(fileBytes(s.state.fileetichette), spoolLine(kFirstAid, kCivil, kNeri, QStringLiteral("0020001")));
    }

    void aSpoolThatCannotBeWrittenIsTold()
    {
        TestWorld w;
        Form11* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        // The folder does not exist, so the file can be neither created nor opened. The path is
        // changed after the window is open, and both the next pick and the next click must notice.
        s.state.fileetichette = w.path(QStringLiteral("no-such-folder/etic.txt"));
        const QString message = spoolNotWritableText();
        QVERIFY(pick(f->cmbcorso, kFirstAid));
        // Expected only from here on: picking the course does not write the spool, whereas picking
        // the association empties it and so fails.
        w.messages.expect(message);
        QVERIFY(pick(f->cmbass, kGreen));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(listRows(f->List1), kGreenNames); // the pick itself still lists the names
        // Without the reset, the message already received from the pick could stand in for the one
        // that the click must bring.
        w.messages.reset();
        w.messages.expect(message);
        clickName(f->List1, kRossi);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(!s.pointer.busy());
        QVERIFY(!QFile::exists(s.state.fileetichette));
    }

    // The names are clicked as verdi, then BIANCHI, once on the text and once on the box. The rows
    // must come out in list order whatever the order of the clicks.
    void enrollWritesOneRowPerTickedVolunteer()
    {
        TestWorld w;
        fillWorld(w);
        Form11* f = openChosen(w);
        QVERIFY(f);
        Session& s = w.session();
        clickName(f->List1, kVerdi);
        clickName(f->List1, kBianchi, ClickOn::Box);
        w.messages.expect(QStringLiteral("Volontari iscritti:  2"));
        // Runs while the message is on screen. The pointer must be normal by then, not only after
        // the click has ended, since the user has to answer the message.
        w.messages.whileShown = [&](const QString&) { QVERIFY(!s.pointer.busy()); };
        QTest::mouseClick(f->cmdiscr, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(!s.pointer.busy());

        const QList<Enrollment> rows = w.enrollments();
        QCOMPARE(rows.size(), 2);
        // In list order: BIANCHI first.
        QCOMPARE(rows[0].name, kBianchi);
        QCOMPARE(rows[0].code, QStringLiteral("0010002"));
        QCOMPARE(rows[1].name, kVerdi);
        QCOMPARE(rows[1].code, QStringLiteral("0010003"));
        for (const Enrollment& e : rows) {
            QCOMPARE(e.course, kFirstAid);
            QCOMPARE(e.start, kFirstAidStart);
            QCOMPARE(e.association, kGreen);
            // Enrolling is not attending: every day of the new row starts empty and is left for
            // the desk to fill.
            for (int k = 0; k < kCourseDays; ++k)
                QCOMPARE(e.day[k], QString());
        }
        QCOMPARE(tickedRows(f->List1), (QStringList{kBianchi, kVerdi})); // ticks stay
        // The ordered source stays on the enrollment cursor for everyone after.
        QCOMPARE(s.Data4().recordSource().text(), kEnrolledOrder);
        // Leaving the window and coming back reads the boxes again, but must not put the
        // enrollment cursor back to its former source.
        QVERIFY(TestWorld::activate(&s.form1()));
        QVERIFY(TestWorld::activate(f));
        QCOMPARE(s.Data4().recordSource().text(), kEnrolledOrder);
    }

    // Enrollment goes down the list and stops at the first duplicate. Rows written before it stay
    // and names after it are not tried.
    void enrollingAgainStopsAtTheFirstDuplicate()
    {
        TestWorld w;
        fillWorld(w);
        Form11* f = openChosen(w);
        QVERIFY(f);
        clickName(f->List1, kRossi);
        // ROSSI is enrolled alone and his tick stays, so he is the duplicate waiting in the middle
        // of the next run.
        QUENDRA_CLICK_TOLD(w, f->cmdiscr, QStringLiteral("Volontari iscritti:  1"));

        // BIANCHI and GALLI stand above ROSSI in the list, verdi below.
        for (const QString& name : {kBianchi, kGalli, kVerdi})
            clickName(f->List1, name);
        w.messages.reset();
        QUENDRA_CLICK_TOLD(w, f->cmdiscr, QStringLiteral("Errore. Nominativo già iscritto."));
        // BIANCHI and GALLI were written before ROSSI stopped the run; verdi, below him, was not
        // reached. The rows are in store order, so ROSSI's older one comes first.
        QCOMPARE(enrollments(w),
                 (QStringList{enrollment(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kGreen),
                              enrollment(kFirstAid, kFirstAidStart, QStringLiteral("0010002"), kBianchi, kGreen),
                              enrollment(kFirstAid, kFirstAidStart, QStringLiteral("0010004"), kGalli, kGreen)}));

        // Once more: BIANCHI is now the first duplicate and nothing is added.
        w.messages.reset();
        QUENDRA_CLICK_TOLD(w, f->cmdiscr, QStringLiteral("Errore. Nominativo già iscritto."));
        // BIANCHI now stops the run at the first name, so the count stays at three and verdi is
        // still not enrolled.
        QCOMPARE(enrollments(w).size(), 3);
        QVERIFY(!w.session().pointer.busy());
    }

    // Course, start date, name and association decide together, compared by exact case. The code
    // takes no part: a row with code 9999999 but the same other four values is a duplicate.
    void whatMakesADuplicate_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("assoc");
        QTest::addColumn<bool>("duplicate");
        const QString code = QStringLiteral("0010001");
        QTest::newRow("same edition") << kFirstAid << kFirstAidStart << code << kRossi << kGreen << true;
        QTest::newRow("another code, same name")
            << kFirstAid << kFirstAidStart << QStringLiteral("9999999") << kRossi << kGreen << true;
        // The same course started on another date is another edition, so a volunteer can be
        // enrolled in both.
        QTest::newRow("earlier edition") << kFirstAid << QStringLiteral("01/01/2019") << code << kRossi << kGreen
                                         << false;
        QTest::newRow("another course") << kFire << kFireStart << code << kRossi << kGreen << false;
        QTest::newRow("another association") << kFirstAid << kFirstAidStart << code << kRossi << kCivil << false;
        QTest::newRow("name in other case")
            << kFirstAid << kFirstAidStart << code << QStringLiteral("Rossi Mario") << kGreen << false;
    }

    void whatMakesADuplicate()
    {
        QFETCH(QString, course);
        QFETCH(QString, start);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, assoc);
        QFETCH(bool, duplicate);
        TestWorld w;
        fillWorld(w);
        // Stored before the window opens, so this row is among those the window reads itself,
        // unlike the row another desk adds later.
        w.enroll(course, start, code, name, assoc);
        Form11* f = openChosen(w);
        QVERIFY(f);
        clickName(f->List1, kRossi);
        QUENDRA_CLICK_TOLD(
            w, f->cmdiscr,
            duplicate ? QStringLiteral("Errore. Nominativo già iscritto.") : QStringLiteral("Volontari iscritti:  1"));
        // A duplicate leaves the one row put there beforehand; otherwise the new enrollment makes
        // two.
        QCOMPARE(enrollments(w).size(), duplicate ? 1 : 2);
    }

    void nothingTickedEnrollsNobody_data()
    {
        QTest::addColumn<QString>("course");
        QTest::newRow("a course") << kFirstAid;
        // With nobody ticked the course is never needed, so even a name that matches no course
        // ends in the count of zero and not in an error.
        QTest::newRow("no such course") << QStringLiteral("CORSO FANTASMA");
    }

    void nothingTickedEnrollsNobody()
    {
        QFETCH(QString, course);
        TestWorld w;
        Form11* f = openFilled(w);
        QVERIFY(f);
        QVERIFY(pick(f->cmbass, kGreen));
        QTest::keyClicks(f->cmbcorso, course);
        // Makes sure that the box did not complete or alter the typed text, or the row with the
        // unknown course would test something else.
        QCOMPARE(f->cmbcorso->text(), course);
        QUENDRA_CLICK_TOLD(w, f->cmdiscr, QStringLiteral("Volontari iscritti:  0"));
        QVERIFY(w.rows(TableId::Presenze).isEmpty());
        QVERIFY(!w.session().pointer.busy());
    }

    // The course is searched by exact case, unlike the names in the course window, which come out
    // in capitals however they are typed.
    void aTypedCourseThatNamesNoCourseEnrollsNobody()
    {
        TestWorld w;
        Form11* f = openFilled(w);
        QVERIFY(f);
        QVERIFY(pick(f->cmbass, kGreen));
        QVERIFY(pick(f->cmbcorso, kFirstAid));
        clickName(f->List1, kRossi);
        clickName(f->List1, kGalli);
        // The box still holds the course picked. It is emptied first because keyClicks adds to the
        // text already there.
        f->cmbcorso->lineEdit()->clear();
        QTest::keyClicks(f->cmbcorso, QStringLiteral("primo soccorso")); // case counts
        QUENDRA_CLICK_TOLD(w, f->cmdiscr, QStringLiteral("Errore. Iscrizione non eseguita."));
        // Two names were ticked, yet there is no row for either: the missing course stops the run
        // before the first is written.
        QVERIFY(w.rows(TableId::Presenze).isEmpty());
        QVERIFY(!w.session().pointer.busy());
    }

    // A run is not undone when it fails: what was written before the failure stays on disk.
    void aFailurePartWayKeepsTheEarlierRows()
    {
        TestWorld w;
        fillWorld(w);
        Form11* f = openChosen(w);
        QVERIFY(f);
        Session& s = w.session();
        for (const QString& name : {kBianchi, kRossi, kVerdi})
            clickName(f->List1, name);
        // ROSSI leaves the volunteers' table while his name is still in the list.
        removeVolunteer(w, QStringLiteral("0010001"));
        // Brings the session's cursor up to date with the deletion, so that ROSSI is really
        // missing when the enrollment looks for him.
        s.Data3().refresh();
        QUENDRA_CLICK_TOLD(w, f->cmdiscr, QStringLiteral("Errore. Iscrizione non eseguita."));
        // In list order BIANCHI is written, ROSSI fails and verdi is not tried, although his tick
        // is set and his data are in order.
        QCOMPARE(enrollments(w),
                 QStringList{enrollment(kFirstAid, kFirstAidStart, QStringLiteral("0010002"), kBianchi, kGreen)});
        QVERIFY(!s.pointer.busy());
    }

    void enrollAndCancelNeedCourseAndAssociation_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("association");
        QTest::addColumn<QString>("message");
        // The same three cases are given to both buttons, since they must ask for the missing
        // choice with the same words.
        for (bool cancel : {false, true}) {
            const char* op = cancel ? "cancel" : "enroll";
            QTest::addRow("%s, no course", op) << cancel << QString() << kGreen << QStringLiteral("Scegliere il corso");
            // With both boxes empty the course is asked for first, so one message appears and not
            // two.
            QTest::addRow("%s, nothing", op)
                << cancel << QString() << QString() << QStringLiteral("Scegliere il corso");
            QTest::addRow("%s, no association", op)
                << cancel << kFirstAid << QString() << QStringLiteral("Scegliere l'associazione");
        }
    }

    void enrollAndCancelNeedCourseAndAssociation()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, course);
        QFETCH(QString, association);
        QFETCH(QString, message);
        TestWorld w;
        fillWorld(w);
        // Gives each button something it could do by mistake: a cancellation would remove this row
        // and an enrollment would add BIANCHI. A count still at one rules out both.
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kGreen);
        Form11* f = openForm11(w);
        QVERIFY(f);
        QVERIFY(pick(f->cmbass, kGreen));
        QVERIFY(pick(f->cmbcorso, kFirstAid));
        clickName(f->List1, kRossi);
        clickName(f->List1, kBianchi);
        // The boxes are changed after the names are ticked: the ticks stay, so the missing choice
        // alone stops the operation.
        f->cmbcorso->setText(course);
        f->cmbass->setText(association);
        QUENDRA_CLICK_TOLD(w, cancel ? f->cmdann : f->cmdiscr, message);
        QCOMPARE(enrollments(w).size(), 1);
        QVERIFY(!w.session().pointer.busy());
    }

    void cancelRemovesTheFirstMatchingRowWhateverItsStartDate()
    {
        TestWorld w;
        fillWorld(w);
        // In store order: a later edition first, then this one, then other rows.
        const QString later = QStringLiteral("10/05/2020");
        w.enroll(kFirstAid, later, QStringLiteral("0010001"), kRossi, kGreen);
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kGreen);
        w.enroll(kFire, kFireStart, QStringLiteral("0010001"), kRossi, kGreen);
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kCivil);
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010002"), kBianchi, kGreen);
        // Positions in this list are used below: 0 is the later edition, 1 the current one, 2
        // another course, 3 another association and 4 another volunteer.
        const QStringList before = enrollments(w);
        Form11* f = openChosen(w);
        QVERIFY(f);
        Session& s = w.session();
        clickName(f->List1, kRossi);

        QUENDRA_CLICK_TOLD(w, f->cmdann, QStringLiteral("Iscrizioni annullate:  1"));
        // The row of 10/05/2020 went, although the course was chosen with its start on 05/03/2020:
        // the start date is not compared and the first row in store order is taken.
        QCOMPARE(enrollments(w), before.mid(1));

        w.messages.reset();
        // ROSSI is still ticked from before, so the same click now reaches his second row.
        QUENDRA_CLICK_TOLD(w, f->cmdann, QStringLiteral("Iscrizioni annullate:  1"));
        QCOMPARE(enrollments(w), before.mid(2));

        // No row left for ROSSI in this course and association.
        w.messages.reset();
        // The rows left for ROSSI are in another course or another association, and neither counts
        // as a match.
        QUENDRA_CLICK_TOLD(w, f->cmdann, QStringLiteral("Partecipante non trovato"));
        QCOMPARE(enrollments(w), before.mid(2));
        QVERIFY(!s.pointer.busy());
        QCOMPARE(tickedRows(f->List1), QStringList{kRossi});
    }

    void cancelFollowsTheOrderEnrollmentLeft()
    {
        TestWorld w;
        fillWorld(w);
        const QString later = QStringLiteral("10/05/2020");
        // The later edition is stored first, so store order and the order left by the enrollment
        // give different answers below.
        w.enroll(kFirstAid, later, QStringLiteral("0010001"), kRossi, kGreen);
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kGreen);
        Form11* f = openChosen(w);
        QVERIFY(f);
        // Two enrollments in one run: the second re-reads the rows in the new order.
        clickName(f->List1, kBianchi);
        clickName(f->List1, kGalli);
        // The enrollment is here for its side effect: it leaves the enrollment cursor sorted by
        // course, start date and name, and the cancellation then follows that order.
        QUENDRA_CLICK_TOLD(w, f->cmdiscr, QStringLiteral("Volontari iscritti:  2"));

        clickName(f->List1, kBianchi);
        clickName(f->List1, kGalli);
        // The two clicks before this one took the ticks off BIANCHI and GALLI, so ROSSI is the
        // only name to be cancelled.
        clickName(f->List1, kRossi);
        w.messages.reset();
        QUENDRA_CLICK_TOLD(w, f->cmdann, QStringLiteral("Iscrizioni annullate:  1"));
        // "05/03/2020" sorts before "10/05/2020" as text: that row went.
        const QStringList left = enrollments(w);
        QVERIFY(left.contains(enrollment(kFirstAid, later, QStringLiteral("0010001"), kRossi, kGreen)));
        QVERIFY(!left.contains(enrollment(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kGreen)));
        // The three rows are ROSSI's later edition and the two enrolled above.
        QCOMPARE(left.size(), 3);
    }

    // In one click each ticked name takes the first of its rows left in cursor order, a
    // namesake ticked twice its first two; other courses and associations keep theirs.
    void cancelOfSeveralTakesEachNamesFirstRowsInCursorOrder()
    {
        TestWorld w;
        fillWorld(w);
        // A second ROSSI puts two equal names in the list; ticking both must take two different
        // rows and not the same one twice.
        w.addVolunteer(QStringLiteral("0010009"), kRossi);
        const QString later = QStringLiteral("10/05/2020");
        w.enroll(kFirstAid, later, QStringLiteral("0010001"), kRossi, kGreen);
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kGreen);
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010001"), kRossi, kCivil);
        w.enroll(kFire, kFireStart, QStringLiteral("0010003"), kVerdi, kGreen);
        w.enroll(kFirstAid, later, QStringLiteral("0010003"), kVerdi, kGreen);
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010002"), kBianchi, kGreen);
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010009"), kRossi, kGreen);
        Form11* f = openChosen(w);
        QVERIFY(f);
        // An enrollment first, so that the rows are read in its order.
        clickName(f->List1, kGalli);
        QUENDRA_CLICK_TOLD(w, f->cmdiscr, QStringLiteral("Volontari iscritti:  1"));
        // A second click takes GALLI's tick off again, which keeps the row just written out of the
        // cancellation.
        clickName(f->List1, kGalli);
        // Eight rows in store order: the seven above at 0 to 6 and GALLI's new one at 7.
        const QStringList before = enrollments(w);
        QCOMPARE(listRows(f->List1), (QStringList{kBianchi, kGalli, kRossi, kRossi, kVerdi}));
        // Indexes 0, 2, 3 and 4 are BIANCHI, the two ROSSI and verdi; index 1, GALLI, stays
        // unticked.
        for (const int i : {0, 2, 3, 4})
            f->List1->item(i)->setCheckState(Qt::Checked);
        w.messages.reset();
        QUENDRA_CLICK_TOLD(w, f->cmdann, QStringLiteral("Iscrizioni annullate:  4"));
        // By course, start and name, then store order: ROSSI's two rows of 05/03/2020 went,
        // his row of the later edition stayed; VERDI had only the later one here.
        QCOMPARE(enrollments(w), (QStringList{before.at(0), before.at(2), before.at(3), before.at(7)}));

        // The rows left are found again at the next click.
        for (const int i : {0, 3})
            f->List1->item(i)->setCheckState(Qt::Unchecked);
        // ROSSI at index 2 and verdi at index 4 are still ticked. ROSSI has his later edition
        // left, verdi nothing in this course.
        w.messages.reset();
        QUENDRA_CLICK_TOLD(w, f->cmdann, QStringLiteral("Partecipante non trovato"));
        // ROSSI's last row, at 0, was removed before verdi stopped the run, so the message does
        // not mean that nothing was cancelled.
        QCOMPARE(enrollments(w), (QStringList{before.at(2), before.at(3), before.at(7)}));
        QVERIFY(!w.session().pointer.busy());
    }

    void cancelStopsAtTheFirstNameNotEnrolled()
    {
        TestWorld w;
        fillWorld(w);
        // BIANCHI and verdi have a row and ROSSI, who stands between them in the list, has none,
        // so the run stops half way.
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010002"), kBianchi, kGreen);
        w.enroll(kFirstAid, kFirstAidStart, QStringLiteral("0010003"), kVerdi, kGreen);
        Form11* f = openChosen(w);
        QVERIFY(f);
        for (const QString& name : {kBianchi, kRossi, kVerdi})
            clickName(f->List1, name);
        QUENDRA_CLICK_TOLD(w, f->cmdann, QStringLiteral("Partecipante non trovato"));
        // BIANCHI's row is gone for good; verdi, below ROSSI, keeps his.
        QCOMPARE(enrollments(w),
                 QStringList{enrollment(kFirstAid, kFirstAidStart, QStringLiteral("0010003"), kVerdi, kGreen)});
        QVERIFY(!w.session().pointer.busy());
    }

    // The number told is that of the rows removed in this click, not of the names listed or
    // enrolled.
    void cancelWithSeveralTickedCountsThem()
    {
        TestWorld w;
        fillWorld(w);
        Form11* f = openChosen(w);
        QVERIFY(f);
        for (const QString& name : kGreenNames)
            clickName(f->List1, name);
        w.messages.expect(QStringLiteral("Volontari iscritti:  4"));
        QTest::mouseClick(f->cmdiscr, Qt::LeftButton);
        QCOMPARE(enrollments(w).size(), 4);
        // GALLI was ticked for the enrollment, so this click unticks her: three of the four are
        // cancelled and her row is the one left.
        clickName(f->List1, kGalli);
        QUENDRA_CLICK_TOLD(w, f->cmdann, QStringLiteral("Iscrizioni annullate:  3"));
        QCOMPARE(enrollments(w),
                 QStringList{enrollment(kFirstAid, kFirstAidStart, QStringLiteral("0010004"), kGalli, kGreen)});

        // Nothing ticked: the zero counter.
        for (const QString& name : tickedRows(f->List1))
            clickName(f->List1, name);
        // The loop above walked a copy of the ticked names, so unticking them on the way did not
        // disturb it. An empty selection is reported as zero, not as an error.
        QUENDRA_CLICK_TOLD(w, f->cmdann, QStringLiteral("Iscrizioni annullate:  0"));
        QCOMPARE(enrollments(w).size(), 1);
        QVERIFY(!w.session().pointer.busy());
    }

    void stampaEtichettaPrintsTheQueuedBadgesEightToASheet()
    {
        TestWorld w;
        Form11* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        // The sheet origin is typed in the course labels window, which need not be open.
        QVERIFY(s.form7().sinistro && s.form7().superiore);
        // Both offsets are set to zero, so the result does not depend on what those boxes would
        // otherwise contain.
        s.form7().sinistro->setText(QStringLiteral("0"));
        s.form7().superiore->setText(QStringLiteral("0"));
        QVERIFY(choose(f));
        // Nine clicks: ticking and unticking each queue a badge.
        const QStringList clicks{kBianchi, kGalli, kRossi, kVerdi, kBianchi, kGalli, kRossi, kVerdi, kRossi};
        for (const QString& name : clicks)
            clickName(f->List1, name);
        const QByteArray spool = fileBytes(s.state.fileetichette);
        QTest::mouseClick(f->cmdcodbar, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(!s.pointer.busy());
        QCOMPARE(fileBytes(s.state.fileetichette), spool); // printing leaves the spool as it is
        const auto& docs = w.printer.documents();
        // Each sheet is a document of its own: eight badges in the first and the ninth in the
        // second.
        QCOMPARE(docs.size(), 2);
        // Counts the printed texts that equal the given one once trimmed; each comparison adds 0
        // or 1. A text that merely contains the name is not counted.
        auto count = [](const PrintedDocument& d, const QString& text) {
            int n = 0;
            for (const QString& t : d.texts())
                n += t.trimmed() == text;
            return n;
        };
        // The first eight clicks name each volunteer twice. The ninth, ROSSI's, goes to the second
        // sheet, so BIANCHI must not appear there.
        QCOMPARE(count(docs[0], kRossi), 2);
        QCOMPARE(count(docs[0], kBianchi), 2);
        QCOMPARE(count(docs[1], kRossi), 1);
        QCOMPARE(count(docs[1], kBianchi), 0);
        QCOMPARE(count(docs[0], QStringLiteral("0010001")), 2); // readable code under the bars
    }

    void stampaEtichettaPrintsWhatOtherWindowsLeftInTheSpool()
    {
        TestWorld w;
        Form11* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        QVERIFY(s.form7().sinistro && s.form7().superiore);
        s.form7().sinistro->setText(QStringLiteral("0"));
        s.form7().superiore->setText(QStringLiteral("0"));
        // A badge the volunteers window wrote; coming to this window leaves it there.
        QVERIFY(rewriteSpool(s.state.fileetichette, {QStringLiteral(" "), kCivil, kNeri, QStringLiteral("0020001")}));
        // Leaving and coming back activates the window again, which must not empty the spool: only
        // the pick of an association does.
        QVERIFY(TestWorld::activate(&s.form1()));
        QVERIFY(TestWorld::activate(f));
        // Nothing is chosen or ticked in this window, so what is printed comes from the spool file
        // alone.
        QTest::mouseClick(f->cmdcodbar, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(!s.pointer.busy());
        QCOMPARE(w.printer.documents().size(), 1);
        // The texts are joined and searched for the name, because this test is about whose badge
        // is printed and not about its layout.
        QVERIFY(w.printer.documents()[0].texts().join(QLatin1Char('|')).contains(kNeri));
    }
};

// The test needs a QApplication, which QTEST_MAIN provides. The moc file goes with it because
// Form11Test is declared in this source file.
QTEST_MAIN(Form11Test)
#include "test_form11.moc"
