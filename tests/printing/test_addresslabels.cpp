// Address labels and their position setup, driven through the menus on real files.
#include "desk/form1.h"
#include "printing/form8.h"
#include "printing/form9.h"
#include "records/labelspool.h"
#include "records/recordsource.h"
#include "records/scan.h"
#include "records/sidefiles.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

// Drives the address label windows through the main menu, on records that each test writes into
// its own TestWorld. Printing takes one path: the chosen rows of List1 are looked up again by
// code, queued in the spool file, counted in a message, then printed one document per label, each
// after its own prompt. Form9 stores posalt and poslat in the session state, where Form8's
// printing finds the top and left of the frame. Expected messages are queued before the click that
// raises them.
const QString kPrompt = QStringLiteral("Monta modulo e premi OK o Annulla.");

// Cuts a longer name and fills a shorter one, so the result is 50 characters either way: "anpas"
// gets 45 blanks. With the two blanks that follow in a row, the code starts at column 53.
QString pad50(const QString& name)
{
    return name.left(50).leftJustified(50, QLatin1Char(' '));
}

// Walks the rows from the top, so the indexes come out ascending whatever the order of the clicks.
// Comparing with QList<int>{1} also proves that no other row is selected.
QList<int> selectedRows(const QListWidget* list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << i;
    return out;
}

// The menu entry, then the window as the user sees it, its activation run.
bool openLabelWindow(Session& s, const char* action)
{
    // Only mnsetind leads to Form9; any other action name is taken to open Form8. The casts give
    // both branches of the conditional one type.
    QWidget* w = QString::fromLatin1(action) == QLatin1String("mnsetind") ? static_cast<QWidget*>(&s.form9())
                                                                          : static_cast<QWidget*>(&s.form8());
    return openFromMenu(s, action, w);
}

} // namespace

class AddressLabelsTest : public QObject {
    Q_OBJECT

private slots:
    // Finds the controls by object name and compares their texts literally, so a renamed widget or
    // a reworded tip fails here.
    void windowsCarryTheirControls()
    {
        TestWorld w;
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnstetinas"));
        Form8& f8 = s.form8();
        QCOMPARE(f8.windowTitle(), QStringLiteral("Stampa etichette indirizzi - Elenco Associazioni"));
        auto* list = f8.findChild<QListWidget*>(QStringLiteral("List1"));
        QVERIFY(list);
        // In this mode a plain click toggles one row and leaves the others alone; the tests that
        // click several rows in turn depend on it.
        QCOMPARE(list->selectionMode(), QAbstractItemView::MultiSelection);
        // The rows are columns padded with blanks, which line up only in a font of fixed width.
        QCOMPARE(list->font().family(), QStringLiteral("Courier New"));
        // Read as a real number, since the integer point size cannot hold the quarter.
        QCOMPARE(list->font().pointSizeF(), 8.25);
        QCOMPARE(list->toolTip(), QStringLiteral("Cliccare per selezionare le etichette indirizzi da stampare."));
        const QList<std::tuple<QString, QString, QString>> buttons8{
            {QStringLiteral("cmdstampasel"), QStringLiteral("Stampa selezionati"),
             QStringLiteral("Premere per stampare le etichette indirizzi selezionate.")},
            {QStringLiteral("cmdstampa"), QStringLiteral("Stampa tutti"),
             QStringLiteral("Premere per stampare tutte le etichette indirizzi contenute nella lista.")},
            {QStringLiteral("cmdesci"), QStringLiteral("Esci"),
             QStringLiteral("Premere per uscire dalla stampa etichette indirizzi.")}};
        for (const auto& [name, caption, tip] : buttons8) {
            auto* b = f8.findChild<QPushButton*>(name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->text(), caption);
            QCOMPARE(b->toolTip(), tip);
        }
        QTest::mouseClick(f8.cmdesci, Qt::LeftButton);
        QVERIFY(!f8.isVisible());

        QVERIFY(openLabelWindow(s, "mnsetind"));
        Form9& f9 = s.form9();
        QCOMPARE(f9.windowTitle(), QStringLiteral("Setup indirizzi"));
        auto* alt = f9.findChild<QLineEdit*>(QStringLiteral("alt"));
        auto* lat = f9.findChild<QLineEdit*>(QStringLiteral("lat"));
        QVERIFY(alt && lat);
        QCOMPARE(alt->text(), QString()); // not filled when the window opens
        QCOMPARE(lat->text(), QString());
        QCOMPARE(alt->toolTip(), QStringLiteral("Numero pixel della posizione in altezza dell'angolo alto sinistro "
                                                "delle etichette indirizzi."));
        QCOMPARE(lat->toolTip(), QStringLiteral("Numero pixel della posizione laterale dell'angolo sinistro delle "
                                                "etichette indirizzi."));
        QStringList captions;
        for (auto* l : f9.findChildren<QLabel*>()) {
            captions << l->text();
            // QCOMPARE wants both sides of one type, hence the cast of the line edit to the
            // QWidget* that buddy() returns.
            if (l->text() == QLatin1String("Dal margine superiore"))
                QCOMPARE(l->buddy(), static_cast<QWidget*>(alt));
            if (l->text() == QLatin1String("Dal margine sinistro"))
                QCOMPARE(l->buddy(), static_cast<QWidget*>(lat));
        }
        // The buddy checks in the loop run only for labels that are found. Without these three
        // lines a missing or reworded label would skip its check unnoticed.
        QVERIFY(captions.contains(QStringLiteral("Posizione dell'angolo alto sinistro. 100 = 2 mm circa")));
        QVERIFY(captions.contains(QStringLiteral("Dal margine superiore")));
        QVERIFY(captions.contains(QStringLiteral("Dal margine sinistro")));
        const QList<std::tuple<QString, QString, QString>> buttons9{
            {QStringLiteral("cmdorig"), QStringLiteral("Originali"),
             QStringLiteral("Premere per utilizzare la posizione predefinita delle etichette indirizzi.")},
            {QStringLiteral("cmdmodifica"), QStringLiteral("Modifica"),
             QStringLiteral("Premere per modificare la posizione dell'etichetta indirizzo.")},
            {QStringLiteral("cmdesci"), QStringLiteral("Esci"),
             QStringLiteral("Premere per uscire dal setup posizione etichetta indirizzi.")}};
        for (const auto& [name, caption, tip] : buttons9) {
            auto* b = f9.findChild<QPushButton*>(name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->text(), caption);
            QCOMPARE(b->toolTip(), tip);
        }
        QTest::mouseClick(f9.cmdesci, Qt::LeftButton);
        QVERIFY(!f9.isVisible());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void associationRowsAreSortedWithTheirCodeAtColumn53()
    {
        TestWorld w;
        const QString fullName = QStringLiteral("ASSOCIAZIONE DI VOLONTARIATO DAL NOME DI CINQUANTA");
        // The expected row uses this name without padding, which is right only at exactly 50
        // characters.
        QCOMPARE(fullName.size(), 50);
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ZETA SOCCORSO"), QStringLiteral("0000"),
                         QStringLiteral("20100 MILANO"), QStringLiteral("VIA A 1"));
        // The lower case name shows that sorting ignores case: by character code "anpas" would
        // come after "ZETA SOCCORSO", but it is expected first.
        w.addAssociation(QStringLiteral("002"), QStringLiteral("anpas"), QStringLiteral("0000"),
                         QStringLiteral("ROMA"));
        w.addAssociation(QStringLiteral("003"), fullName, QStringLiteral("0000"), QStringLiteral("40100 BOLOGNA"));
        // With no locality the row still ends in the two blanks that follow the code.
        w.addAssociation(QStringLiteral("004"), QStringLiteral("BETA"), QStringLiteral("0000"), QString());
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnstetinas"));
        const QStringList expected{pad50(QStringLiteral("anpas")) + QStringLiteral("  002  ROMA"),
                                   fullName + QStringLiteral("  003  40100 BOLOGNA"),
                                   pad50(QStringLiteral("BETA")) + QStringLiteral("  004  "),
                                   pad50(QStringLiteral("ZETA SOCCORSO")) + QStringLiteral("  001  20100 MILANO")};
        QCOMPARE(listRows(s.form8().List1), expected);
        clickRow(s.form8().List1, 1);
        QCOMPARE(selectedRows(s.form8().List1), QList<int>{1});
        QCOMPARE(listRows(s.form8().List1), expected); // in association mode a click only selects
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void longVolunteerNameIsCutInTheListOnly()
    {
        TestWorld w;
        const QString longName =
            QStringLiteral("DE LA CRUZ Y FERNANDEZ DE CORDOBA MARIA DEL CARMEN ISABELLA ANTONIETTA");
        // Guards the test's own data: a name of 50 characters or fewer would not be cut and the
        // test would prove nothing.
        QVERIFY(longName.size() > 50);
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"));
        w.addVolunteer(QStringLiteral("0010001"), longName, QStringLiteral("VIA PO 1"), QStringLiteral("TORINO"));
        Session& s = w.open();
        w.messages.expect(QStringLiteral("Scegli l'associazione."));
        QVERIFY(openLabelWindow(s, "mnstetinvol"));
        // The first click picks the association and turns the list into its volunteers; the next
        // click on row 0 then selects the volunteer.
        clickRow(s.form8().List1, 0);
        QCOMPARE(listRows(s.form8().List1), QStringList{longName.left(50) + QStringLiteral("  0010001")});
        clickRow(s.form8().List1, 0);
        // Queued ahead of the prompt because the count is told first, once the labels are in the
        // spool and before the first one is printed.
        w.messages.expect(QStringLiteral("Etichette stampate:  1"));
        QUENDRA_CLICK_TOLD(w, s.form8().cmdstampasel, kPrompt, Answer::Ok);
        QCOMPARE(w.printer.documents().size(), 1);
        // The whole name comes out on paper, so the label is taken from the volunteer's record and
        // not from the shortened row.
        QCOMPARE(w.printer.documents().at(0).texts().value(0), longName);
        QVERIFY(!s.pointer.busy());
    }

    void oneLabelIsAFramedPageInLandscape()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"), QStringLiteral("0000"),
                         QStringLiteral("10100 TORINO"), QStringLiteral("VIA GARIBALDI 5"));
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnstetinas"));
        w.messages.expect(QStringLiteral("Etichette stampate:  1"));
        QUENDRA_CLICK_TOLD(w, s.form8().cmdstampa, kPrompt, Answer::Ok);
        // Message 0 is the count and message 1 the prompt, which has to offer Annulla so that a
        // label can be skipped.
        QCOMPARE(w.messages.buttons.value(1), Buttons::OkCancel);
        QCOMPARE(w.printer.documents().size(), 1);
        const PrintedDocument& doc = w.printer.documents().at(0);
        QCOMPARE(doc.orientation, 2);
        QCOMPARE(doc.pages, 1);
        // One frame and five lines of text, two of them blank spacers.
        QCOMPARE(doc.items.size(), 6);
        const PrintedItem& frame = doc.items.at(0);
        QCOMPARE(frame.kind, PrintedItem::Kind::Line);
        QCOMPARE(frame.style, LineStyle::Box);
        // The default corner is 6100 from the left and 2850 from the top. The frame is 5100 wide
        // and 2000 high, so it ends at 6100 + 5100 = 11200 and 2850 + 2000 = 4850.
        QCOMPARE(QList<int>({frame.x, frame.y, frame.x2, frame.y2}), QList<int>({6100, 2850, 11200, 4850}));
        const int lh = w.printer.lineHeight();
        // The text starts 150 right of the frame's corner and 300 below it: 6250 and 3150. Each
        // line is one line height lower than the last. The spacers are a single blank printed at x
        // 0, so they move the text down without marking the page.
        const QList<std::tuple<int, int, QString>> lines{{6250, 3150, QStringLiteral("CROCE VERDE")},
                                                         {0, 3150 + lh, QStringLiteral(" ")},
                                                         {6250, 3150 + 2 * lh, QStringLiteral("VIA GARIBALDI 5")},
                                                         {0, 3150 + 3 * lh, QStringLiteral(" ")},
                                                         {6250, 3150 + 4 * lh, QStringLiteral("10100 TORINO")}};
        // Item 0 is the frame, so line i of the text is item i + 1.
        for (int i = 0; i < lines.size(); ++i) {
            const PrintedItem& t = doc.items.at(i + 1);
            const auto& [x, y, text] = lines.at(i);
            QCOMPARE(t.kind, PrintedItem::Kind::Text);
            QCOMPARE(t.x, x);
            QCOMPARE(t.y, y);
            QCOMPARE(t.text, text);
        }
        QCOMPARE(w.printer.orientation(), 1); // back to portrait for everyone after
        // The address record as it stands in the spool.
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray("CROCE VERDE,VIA GARIBALDI 5,10100 TORINO, \r\n"));
        QVERIFY(s.form8().List1->item(0)->isSelected()); // "Stampa tutti" leaves the rows selected
        QVERIFY(!s.pointer.busy());
    }

    void cancelSkipsOnlyThatLabel()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ALFA"), QStringLiteral("0000"), QStringLiteral("L1"),
                         QStringLiteral("I1"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("BETA"), QStringLiteral("0000"), QStringLiteral("L2"),
                         QStringLiteral("I2"));
        w.addAssociation(QStringLiteral("003"), QStringLiteral("GAMMA"), QStringLiteral("0000"), QStringLiteral("L3"),
                         QStringLiteral("I3"));
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnstetinas"));
        // The count is of labels queued, not of pages printed: it says 3 although one label is
        // refused afterwards.
        w.messages.expect(QStringLiteral("Etichette stampate:  3"));
        // The prompts are answered in list order: Ok for ALFA, Cancel for BETA, and the Ok given
        // with the click for GAMMA.
        w.messages.expect(kPrompt, Answer::Ok);
        w.messages.expect(kPrompt, Answer::Cancel);
        QUENDRA_CLICK_TOLD(w, s.form8().cmdstampa, kPrompt, Answer::Ok);
        QCOMPARE(w.printer.documents().size(), 2);
        QCOMPARE(w.printer.documents().at(0).texts(),
                 (QStringList{QStringLiteral("ALFA"), QStringLiteral(" "), QStringLiteral("I1"), QStringLiteral(" "),
                              QStringLiteral("L1")}));
        QCOMPARE(w.printer.documents().at(1).texts().value(0), QStringLiteral("GAMMA"));
        // Landscape has to hold for the later document too, not just for the first one of the run.
        QCOMPARE(w.printer.documents().at(1).orientation, 2);
    }

    void nothingSelectedPrintsNothing()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ALFA"));
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnstetinas"));
        // The count of zero is the whole conversation: with an empty selection no prompt follows.
        QUENDRA_CLICK_TOLD(w, s.form8().cmdstampasel, QStringLiteral("Etichette stampate:  0"));
        QVERIFY(w.printer.documents().isEmpty());
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray());
    }

    // Follows volunteer mode through a full round: the association list, the click that swaps it
    // for volunteers, printing, a return by activation alone, and a return through the menu. Only
    // the menu entry arms the swap, and the first click uses it up.
    void volunteerModeSwitchesOnce()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"), QStringLiteral("0002"),
                         QStringLiteral("TORINO"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("ANPAS"), QStringLiteral("0001"),
                         QStringLiteral("ROMA"));
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), QStringLiteral("VIA PO 1"),
                       QStringLiteral("10100 TORINO"));
        w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("VERDI ANNA"), QStringLiteral("VIA TEVERE 2"),
                       QStringLiteral("00100 ROMA"));
        w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("bianchi luca"), QStringLiteral("VIA DORA 3"),
                       QStringLiteral("10100 TORINO"));
        Session& s = w.open();
        w.messages.expect(QStringLiteral("Scegli l'associazione."));
        QVERIFY(openLabelWindow(s, "mnstetinvol"));
        QUENDRA_VERIFY_MESSAGES(w);
        Form8& f = s.form8();
        // ANPAS comes first by name although its code is the higher one, so the clicks below go by
        // row and not by code.
        QCOMPARE(listRows(f.List1),
                 (QStringList{pad50(QStringLiteral("ANPAS")) + QStringLiteral("  002  ROMA"),
                              pad50(QStringLiteral("CROCE VERDE")) + QStringLiteral("  001  TORINO")}));
        // Opening in volunteer mode does not set this flag; it turns true only when the list
        // really holds volunteers.
        QCOMPARE(s.state.elencovolontari, false);

        clickRow(f.List1, 1); // CROCE VERDE
        // A volunteer belongs to the association whose code begins his own: 0010001 and 0010002
        // are listed for 001, 0020001 is not. The order again ignores case, so "bianchi luca"
        // precedes "ROSSI MARIO".
        const QStringList volunteers{pad50(QStringLiteral("bianchi luca")) + QStringLiteral("  0010002"),
                                     pad50(QStringLiteral("ROSSI MARIO")) + QStringLiteral("  0010001")};
        QCOMPARE(listRows(f.List1), volunteers);
        QCOMPARE(f.windowTitle(), QStringLiteral("Stampa etichette indirizzi - Elenco Volontari"));
        QCOMPARE(s.state.elencovolontari, true);
        // The query takes in every volunteer in name order. The chosen association is not part of
        // it, so the narrowing happens while the list is filled.
        QCOMPARE(s.Data3().recordSource().text(), QStringLiteral("select * from PART order by NOMEPART"));
        // The click that swapped the list must not leave a row of the new list selected, or that
        // volunteer's label would be printed without having been chosen.
        QVERIFY(selectedRows(f.List1).isEmpty());
        QVERIFY(!s.pointer.busy());

        // Later clicks only select and deselect.
        clickRow(f.List1, 0);
        clickRow(f.List1, 1);
        clickRow(f.List1, 0);
        QCOMPARE(listRows(f.List1), volunteers);
        // Row 0 was clicked twice and row 1 once; as each click toggles its row, only row 1 is
        // left.
        QCOMPARE(selectedRows(f.List1), QList<int>{1});

        w.messages.expect(QStringLiteral("Etichette stampate:  1"));
        QUENDRA_CLICK_TOLD(w, f.cmdstampasel, kPrompt, Answer::Ok);
        QCOMPARE(w.printer.documents().size(), 1);
        QCOMPARE(w.printer.documents().at(0).texts(),
                 (QStringList{QStringLiteral("ROSSI MARIO"), QStringLiteral(" "), QStringLiteral("VIA PO 1"),
                              QStringLiteral(" "), QStringLiteral("10100 TORINO")}));

        // Back from the main window: the association list again, and clicks only select
        // until the menu entry is chosen anew.
        QVERIFY(TestWorld::activate(&s.form1()));
        // Activating the window again brings the association list back and asks for a choice once
        // more, just as the menu entry does.
        w.messages.expect(QStringLiteral("Scegli l'associazione."));
        QVERIFY(TestWorld::activate(&f));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(f.List1->count(), 2);
        QCOMPARE(f.windowTitle(), QStringLiteral("Stampa etichette indirizzi - Elenco Associazioni"));
        clickRow(f.List1, 1);
        // The same click on CROCE VERDE swapped the list earlier; here the row keeps its text and
        // is merely selected.
        QCOMPARE(f.List1->item(1)->text(), pad50(QStringLiteral("CROCE VERDE")) + QStringLiteral("  001  TORINO"));
        QCOMPARE(selectedRows(f.List1), QList<int>{1});

        // The main window comes to the front first, so that the menu entry brings Form8 forward
        // again and its activation runs.
        QVERIFY(TestWorld::activate(&s.form1()));
        w.messages.expect(QStringLiteral("Scegli l'associazione."));
        QVERIFY(openLabelWindow(s, "mnstetinvol"));
        // The swap is armed again, and row 0 now leads to code 002 and its one volunteer.
        clickRow(f.List1, 0); // ANPAS
        QCOMPARE(listRows(f.List1), QStringList{pad50(QStringLiteral("VERDI ANNA")) + QStringLiteral("  0020001")});
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void clickOnAnAssociationGoneSinceListsNoVolunteer()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("ANPAS"));
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
        w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("VERDI ANNA"));
        Session& s = w.open();
        w.messages.expect(QStringLiteral("Scegli l'associazione."));
        QVERIFY(openLabelWindow(s, "mnstetinvol"));
        // The scan leaves Data2 on the row it found, and deleteRow removes the current row. The
        // list on screen was filled before and still shows the association.
        QVERIFY(scanFor(s.Data2(), fields::CODASS, QStringLiteral("001")));
        QCOMPARE(s.Data2().deleteRow(), StoreStatus::Ok);
        s.Data2().refresh();
        w.messages.expect(QStringLiteral("Associazione non trovata"));
        // Names are sorted, so ANPAS is row 0 and the deleted CROCE VERDE row 1.
        clickRow(s.form8().List1, 1); // CROCE VERDE, gone
        QUENDRA_VERIFY_MESSAGES(w);
        // The failed scan leaves Data2 past its last row: no volunteer has that code.
        QCOMPARE(s.form8().windowTitle(), QStringLiteral("Stampa etichette indirizzi - Elenco Volontari"));
        QCOMPARE(s.form8().List1->count(), 0);
        QCOMPARE(s.state.elencovolontari, true);
        QVERIFY(!s.pointer.busy());
    }

    void volunteerPrintingBeforeTheSwitchFindsNoVolunteer()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"));
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
        Session& s = w.open();
        w.messages.expect(QStringLiteral("Scegli l'associazione."));
        QVERIFY(openLabelWindow(s, "mnstetinvol"));
        // No association was clicked, so the list still holds association rows. Their code, here
        // 001, is looked up among the volunteers and matches none, which ends the run before the
        // count and the prompt.
        QUENDRA_CLICK_TOLD(w, s.form8().cmdstampa, QStringLiteral("Volontario non trovato"));
        QVERIFY(w.printer.documents().isEmpty());
        QVERIFY(!s.pointer.busy());
    }

    void associationGoneSinceTheListEndsTheRun()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ALFA"), QStringLiteral("0000"), QStringLiteral("L1"),
                         QStringLiteral("I1"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("BETA"), QStringLiteral("0000"), QStringLiteral("L2"),
                         QStringLiteral("I2"));
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnstetinas"));
        // BETA is deleted after the list was filled, so the run meets a row whose record no longer
        // exists.
        QVERIFY(scanFor(s.Data2(), fields::CODASS, QStringLiteral("002")));
        QCOMPARE(s.Data2().deleteRow(), StoreStatus::Ok);
        s.Data2().refresh();
        // The run stops at the failed lookup: neither the count nor a prompt follows, and ALFA,
        // already queued, is not printed either.
        QUENDRA_CLICK_TOLD(w, s.form8().cmdstampa, QStringLiteral("Associazione non trovata"));
        QVERIFY(w.printer.documents().isEmpty());
        // What was queued before stays in the spool until the next run or activation.
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray("ALFA,I1,L1, \r\n"));
    }

    // Commas separate the fields of a spool record, so each row puts commas inside the data to see
    // whether the fields still come back whole.
    void commaInAnAddressIsPrintedIntact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("locality");
        QTest::newRow("address") << QStringLiteral("ALFA") << QStringLiteral("VIA ROMA, 12")
                                 << QStringLiteral("TORINO");
        QTest::newRow("name") << QStringLiteral("ALFA, SEZIONE NORD") << QStringLiteral("VIA PO 1")
                              << QStringLiteral("TORINO");
        QTest::newRow("locality") << QStringLiteral("ALFA") << QStringLiteral("VIA PO 1")
                                  << QStringLiteral("10100 TORINO, TO");
        // Commas at the start, at the end and around a lone blank: a plain split of the record
        // would give empty fields and shift the rest.
        QTest::newRow("all") << QStringLiteral("A,B") << QStringLiteral(",VIA,") << QStringLiteral("L, ,L");
    }

    void commaInAnAddressIsPrintedIntact()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, locality);
        TestWorld w;
        // The two helpers take their arguments in different order: locality before address for an
        // association, address before locality for a volunteer.
        w.addAssociation(QStringLiteral("001"), name, QStringLiteral("0000"), locality, address);
        w.addVolunteer(QStringLiteral("0010001"), name, address, locality);
        Session& s = w.open();
        // Associations and volunteers run in one session with the same three texts, so both kinds
        // of label must print alike.
        for (const char* menu : {"mnstetinas", "mnstetinvol"}) {
            // Drops the document of the earlier pass, so that the size of 1 below counts this pass
            // alone.
            w.printer.clear();
            const bool volunteers = QByteArray(menu) == "mnstetinvol";
            if (volunteers) {
                // Form8 is still in front from the first pass; going to the main window lets the
                // menu entry activate it anew.
                QVERIFY(TestWorld::activate(&s.form1()));
                w.messages.expect(QStringLiteral("Scegli l'associazione."));
            }
            QVERIFY(openLabelWindow(s, menu));
            // In volunteer mode the list must be swapped first, or printing would look for a
            // volunteer under an association's code.
            if (volunteers)
                clickRow(s.form8().List1, 0);
            w.messages.expect(QStringLiteral("Etichette stampate:  1"));
            QUENDRA_CLICK_TOLD(w, s.form8().cmdstampa, kPrompt, Answer::Ok);
            QCOMPARE(w.printer.documents().size(), 1);
            QCOMPARE(w.printer.documents().at(0).texts(),
                     (QStringList{name, QStringLiteral(" "), address, QStringLiteral(" "), locality}));
        }
    }

    void everyAssociationIsListedWhateverFilterDataTwoHolds()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ALFA"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("BETA"));
        w.addAssociation(QStringLiteral("003"), QStringLiteral("GAMMA"));
        Session& s = w.open();
        // As a click on a roster row leaves it.
        s.Data2().setRecordSource(RecordSource::filter(TableId::Associazioni, fields::CODASS, QStringLiteral("001")));
        s.Data2().refresh();
        // Confirms that the filter really hides two of the three associations before the window
        // opens; otherwise the count of 3 below would prove nothing.
        QCOMPARE(s.Data2().rowCount(), 1);
        // A record left by an earlier run, to see that it cannot be printed along with new labels.
        QVERIFY(writeFileDurably(s.state.fileetichette, QByteArray("OLD,LABEL,LEFT, \r\n")));
        QVERIFY(openLabelWindow(s, "mnstetinas"));
        QCOMPARE(fileBytes(s.state.fileetichette), QByteArray()); // emptied on coming here
        QCOMPARE(s.form8().List1->count(), 3);
        QCOMPARE(s.form8().List1->item(2)->text().left(5), QStringLiteral("GAMMA"));
        // The filter is replaced by the plain query, whose text ends in a blank that belongs to
        // the comparison.
        QCOMPARE(s.Data2().recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI "));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void theAssociationListOrderSurvivesTheAddressList()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("GAMMA"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("ALFA"));
        Session& s = w.open();
        // This menu entry leaves Data2 reading the associations in name order, the state the label
        // window has to respect.
        triggerMenu(s.form1(), "mnassv");
        QVERIFY(openLabelWindow(s, "mnstetinas"));
        QCOMPARE(s.form8().List1->count(), 2);
        // Later scans still see the associations in name order.
        QCOMPARE(s.Data2().recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI order by ASSOC"));
        s.Data2().refresh();
        // ALFA was added second and has the higher code, so finding it on the first row shows that
        // the name order is in force.
        QCOMPARE(readAssociation(s.Data2()).name, QStringLiteral("ALFA"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void unwritableSpoolIsReportedAndNothingPrinted()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ALFA"), QStringLiteral("0000"), QStringLiteral("L1"),
                         QStringLiteral("I1"));
        // A folder of that name makes opening the file for writing fail for any user, which
        // removing write permission would not do for root.
        QVERIFY(QDir(w.folder()).mkdir(QStringLiteral("etic.txt"))); // a folder where the spool should be
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnstetinas"));
        // The failure takes the place of the count, so no prompt comes and no label is printed
        // from a spool that was not written.
        QUENDRA_CLICK_TOLD(w, s.form8().cmdstampa, QStringLiteral("Impossibile scrivere il file delle etichette."));
        QVERIFY(w.printer.documents().isEmpty());
        // The busy pointer has to be released on the failing path as well, or it would stay over
        // the whole program.
        QVERIFY(!s.pointer.busy());
    }

    void originaliRestoresTheDefaultPosition()
    {
        TestWorld w;
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnsetind"));
        Form9& f = s.form9();
        // Both values are moved off their defaults and stored first, so that the restoring below
        // has something to change.
        f.alt->setText(QStringLiteral("100"));
        f.lat->setText(QStringLiteral("200"));
        QTest::mouseClick(f.cmdmodifica, Qt::LeftButton);
        QCOMPARE(s.state.posalt, 100);
        QCOMPARE(s.state.poslat, 200);
        // One click is enough: it stores the default position at once and shows it in both boxes,
        // with no Modifica needed after it.
        QTest::mouseClick(f.cmdorig, Qt::LeftButton);
        QCOMPARE(s.state.posalt, 2850);
        QCOMPARE(s.state.poslat, 6100);
        QCOMPARE(f.alt->text(), QStringLiteral("2850"));
        QCOMPARE(f.lat->text(), QStringLiteral("6100"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void modificaMovesTheLabel_data()
    {
        QTest::addColumn<QString>("altText");
        QTest::addColumn<QString>("latText");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("onThePage");
        QTest::newRow("plain") << QStringLiteral("1000") << QStringLiteral("500") << 1000 << 500 << true;
        // Blanks around a number and a leading plus sign are accepted: " 1200 " is stored as 1200
        // and "+0" as 0.
        QTest::newRow("blanks around") << QStringLiteral(" 1200 ") << QStringLiteral("+0") << 1200 << 0 << true;
        // The two ends of the accepted range, which is that of a signed 16-bit number. They lie
        // off the page, so this row checks the stored values and prints nothing.
        QTest::newRow("range ends") << QStringLiteral("32767") << QStringLiteral("-32768") << 32767 << -32768 << false;
    }

    void modificaMovesTheLabel()
    {
        QFETCH(QString, altText);
        QFETCH(QString, latText);
        QFETCH(int, top);
        QFETCH(int, left);
        QFETCH(bool, onThePage);
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("ALFA"), QStringLiteral("0000"), QStringLiteral("L1"),
                         QStringLiteral("I1"));
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnsetind"));
        // Typed key by key into boxes that are empty on opening, so the text takes the user's way
        // in, where setText would pass by a validator.
        QTest::keyClicks(s.form9().alt, altText);
        QTest::keyClicks(s.form9().lat, latText);
        QTest::mouseClick(s.form9().cmdmodifica, Qt::LeftButton);
        // The casts bring the stored values to int, the type of the data columns, as QCOMPARE
        // compares like with like.
        QCOMPARE(int(s.state.posalt), top);
        QCOMPARE(int(s.state.poslat), left);
        if (!onThePage)
            return;

        QVERIFY(openLabelWindow(s, "mnstetinas"));
        w.messages.expect(QStringLiteral("Etichette stampate:  1"));
        QUENDRA_CLICK_TOLD(w, s.form8().cmdstampa, kPrompt, Answer::Ok);
        QCOMPARE(w.printer.documents().size(), 1);
        const PrintedDocument& doc = w.printer.documents().at(0);
        const PrintedItem frame = doc.lines().at(0);
        // Only the corner moves, the size stays. For the plain row, left 500 and top 1000 give a
        // frame ending at 5600 and 3000.
        QCOMPARE(QList<int>({frame.x, frame.y, frame.x2, frame.y2}), QList<int>({left, top, left + 5100, top + 2000}));
        const PrintedItem& name = doc.items.at(1);
        // The text keeps its distance from the corner: in the plain row the name stands at 650 and
        // 1300.
        QCOMPARE(name.x, left + 150);
        QCOMPARE(name.y, top + 300);
    }

    // Each row spoils one box and leaves a valid number in the other, so either box alone must be
    // enough for a refusal.
    void modificaRefusesWhatIsNoPosition_data()
    {
        QTest::addColumn<QString>("altText");
        QTest::addColumn<QString>("latText");
        QTest::newRow("alt text") << QStringLiteral("abc") << QStringLiteral("100");
        QTest::newRow("lat text") << QStringLiteral("100") << QStringLiteral("abc");
        QTest::newRow("alt empty") << QString() << QStringLiteral("100");
        QTest::newRow("lat empty") << QStringLiteral("100") << QString();
        // One past the upper end of the range; the next row is one past the lower end.
        QTest::newRow("alt above range") << QStringLiteral("32768") << QStringLiteral("100");
        QTest::newRow("lat below range") << QStringLiteral("100") << QStringLiteral("-32769");
        // A fraction is refused, neither rounded nor cut to 1.
        QTest::newRow("fraction") << QStringLiteral("1.5") << QStringLiteral("100");
        // The whole text has to be a number: the 12 at its start is not taken on its own.
        QTest::newRow("trailing letters") << QStringLiteral("100") << QStringLiteral("12a");
        // Too large even for a 64-bit integer, so a conversion that overflows must count as a
        // failure and not wrap round to some value within range.
        QTest::newRow("huge") << QStringLiteral("99999999999999999999") << QStringLiteral("100");
    }

    void modificaRefusesWhatIsNoPosition()
    {
        QFETCH(QString, altText);
        QFETCH(QString, latText);
        TestWorld w;
        Session& s = w.open();
        QVERIFY(openLabelWindow(s, "mnsetind"));
        Form9& f = s.form9();
        // Stores a position other than the default, so that a refusal which fell back to the
        // default would show as well.
        f.alt->setText(QStringLiteral("1111"));
        f.lat->setText(QStringLiteral("2222"));
        QTest::mouseClick(f.cmdmodifica, Qt::LeftButton);
        QCOMPARE(s.state.posalt, 1111);
        QCOMPARE(s.state.poslat, 2222);

        f.alt->setText(altText);
        f.lat->setText(latText);
        QUENDRA_CLICK_TOLD(w, f.cmdmodifica,
                           QStringLiteral("Posizione non valida: scrivere in entrambe le caselle un numero intero "
                                          "compreso tra -32768 e 32767."));
        // The two values are stored together or not at all: with "abc" above and 100 beside it,
        // poslat stays 2222 and does not become 100.
        QCOMPARE(s.state.posalt, 1111);
        QCOMPARE(s.state.poslat, 2222);
        QCOMPARE(f.alt->text(), altText); // the user's text stays to be corrected
    }
};

QTEST_MAIN(AddressLabelsTest)
#include "test_addresslabels.moc"
