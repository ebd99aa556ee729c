// The volunteers window: codes from the association's counter, duplicates, renaming and
// deleting with the enrollments, the badge.
#include "masters/form2.h"
#include "masters/form3.h"
#include "masters/form4.h"
#include "masterwindows.h"
#include "records/labelspool.h"

#include <QLabel>
#include <QPushButton>

using namespace quendra;
using namespace quendra::test;

namespace {

// Asked before a deletion goes ahead. The tests pair it with Answer::Yes or Answer::No, so the
// same text serves both the confirmed and the declined path.
const QString kDelete = QStringLiteral(
    "L'annullamento del partecipante elimina anche tutte le iscrizioni di quel "
    "partecipante. Vuoi proseguire?");
// Expected when the association field is empty or holds a name that is not stored. Insertion,
// modification and deletion share it.
const QString kChoose = QStringLiteral("Scegli l'associazione");
// Expected when the typed name already belongs to the chosen association. The same name under
// another association does not bring it up.
const QString kDuplicate = QStringLiteral("Errore. Partecipante già presente");

// Reads the stored progressive number of one association as text, so that leading zeros count and
// "0003" differs from "3". The tests use it to see whether an attempt used up a number.
QString numpart(const TestWorld& w, const QString& codass)
{
    // The rows are read from the store at each call, so the result reflects what the window has
    // just written and not a copy taken earlier.
    for (const Association& a : w.associations())
        if (a.code == codass)
            return a.volunteers;
    // A missing association gives a mark that no counter in these tests equals, so a wrong code
    // fails the comparison and cannot be mistaken for an empty counter.
    return QStringLiteral("?");
}

} // namespace

// Drives the volunteers window through its widgets and compares the outcome with the stored rows,
// the queued messages and the session state. Each test builds its own TestWorld, so rows and
// counters never carry over from one test to another. Rows a test needs at the start are added
// before w.open(), and expected messages are queued before the click that shows them. Many tests
// end by checking that the pointer is no longer busy, on refused paths as well as on successful
// ones.
class VolunteersTest : public QObject {
    Q_OBJECT

    Form4& open(Session& s) { return opened(s, "mnpartagg", s.form4()); }

    // Types only the name and presses the insertion button. The association and the other details
    // must already be in the form. The default message is the one for success, so a test of a
    // refusal has to pass its own text.
    void insert(TestWorld& w, Form4& f, const QString& name,
                const QString& message = QStringLiteral("Partecipante inserito"))
    {
        typeAndClick(w, f.cmbpart, name, f.cmdins, message);
    }

    // Common starting data: one association without volunteers and one with two volunteers and
    // three enrollments. Call it before w.open(). Several tests rely on the exact codes, counters
    // and row order set here, so a change here reaches their expected texts.
    void world(TestWorld& w)
    {
        // The counter 0000 means that no number has been given yet, so the first insertion here
        // yields 006 followed by 0001, that is 0060001.
        w.addAssociation(QStringLiteral("006"), QStringLiteral("CROCE VERDE"), QStringLiteral("0000"));
        // The counter is 0003 although just two volunteers follow, 0070001 and 0070003. The gap
        // tells a code taken from the counter (0070004) from one worked out by counting rows
        // (0070003, already in use).
        w.addAssociation(QStringLiteral("007"), QStringLiteral("ANPAS"), QStringLiteral("0003"));
        w.addVolunteer(QStringLiteral("0070001"), QStringLiteral("ROSSI MARIO"));
        w.addVolunteer(QStringLiteral("0070003"), QStringLiteral("VERDI ANNA"), QStringLiteral("VIA PO 3"),
                       QStringLiteral("10100 TORINO"));
        // VERDI ANNA is enrolled in both A and B, with ROSSI MARIO's enrollment stored between
        // hers. A rename or a deletion must therefore reach two rows that are not adjacent and
        // leave the middle one alone.
        w.enroll(QStringLiteral("A"), QStringLiteral("01/01/2020"), QStringLiteral("0070003"),
                 QStringLiteral("VERDI ANNA"), QStringLiteral("ANPAS"));
        w.enroll(QStringLiteral("A"), QStringLiteral("01/01/2020"), QStringLiteral("0070001"),
                 QStringLiteral("ROSSI MARIO"), QStringLiteral("ANPAS"));
        w.enroll(QStringLiteral("B"), QStringLiteral("01/02/2020"), QStringLiteral("0070003"),
                 QStringLiteral("VERDI ANNA"), QStringLiteral("ANPAS"));
    }

private slots:
    // Fixes the captions, help texts and initial visibility of the controls, then closes the
    // window with its own exit button. No volunteer or association is needed, so the world stays
    // empty.
    void theWindowAndItsControls()
    {
        TestWorld w;
        Session& s = w.open();
        Form4& f = open(s);
        QCOMPARE(f.windowTitle(), QStringLiteral("QUENDRA - Partecipanti"));
        checkLabelledRows(
            f,
            {{"Label1", "cmbass", QStringLiteral("Associazione"),
              QStringLiteral("Scegliere l'associazione di appartenenza del volontario.")},
             {"Label2", "cmbpart", QStringLiteral("Partecipante"), QStringLiteral("Cognome e nome del volontario.")},
             {"Label7", "indir", QStringLiteral("Indirizzo"), QStringLiteral("Indirizzo del volontario.")},
             {"Label6", "loc", QStringLiteral("Località"), QStringLiteral("CAP e comune del volontario.")},
             {"Label4", "tel", QStringLiteral("Telefono"), QStringLiteral("Telefono del volontario.")},
             {"Label5", "mail", QStringLiteral("Mail"), QStringLiteral("Indirizzo mail del volontario.")},
             {"Label3", "codpart", QStringLiteral("Cod. Partecipante"),
              QStringLiteral("Codice assegnato dal sistema al volontario.")}},
            false);
        QVERIFY(f.codpart->font().bold());
        // Opened from the menu: code label and box hidden.
        QVERIFY(!f.Label3->isVisible());
        QVERIFY(!f.codpart->isVisible());
        checkButtonRow({{f.cmdcodbar, QStringLiteral("cmdcodbar"), QStringLiteral("Stampa Etichetta"),
                         QStringLiteral("Premere per stampare una etichetta con codice a barre del volontario.")},
                        {f.cmdins, QStringLiteral("cmdins"), QStringLiteral("Inserimento"),
                         QStringLiteral("Premere per inserire il nuovo volontario.")},
                        {f.cmdmod, QStringLiteral("cmdmod"), QStringLiteral("Modifica"),
                         QStringLiteral("Premere per modificare i dati del volontario.")},
                        {f.cmdann, QStringLiteral("cmdann"), QStringLiteral("Elimina"),
                         QStringLiteral("Premere per eliminare il volontario.")},
                        {f.cmdesci, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                         QStringLiteral("Premere per uscire dall'aggiornamento volontari.")}});
        // Opening from the menu must leave this session flag off. It is checked while the window
        // is still open, before the exit button is pressed.
        QCOMPARE(s.state.modopartecipanti, false);
        QTest::mouseClick(f.cmdesci, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Follows one association through insertion, a second insertion, a deletion and a third
    // insertion, checking that codes come from the stored counter and that a freed number is not
    // given out again.
    void codesFollowTheAssociationsCounter()
    {
        TestWorld w;
        world(w);
        Session& s = w.open();
        Form4& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("CROCE VERDE")));
        // PART already holds two volunteers, both of ANPAS, so an empty list here shows that the
        // names are limited to the picked association.
        QCOMPARE(f.cmbpart->count(), 0);
        // Mixed case is typed on purpose: the stored row checked below has each of these fields in
        // upper case, the mail address included.
        typeInto(f.indir, QStringLiteral("via Roma 1"));
        typeInto(f.loc, QStringLiteral("10100 torino"));
        typeInto(f.tel, QStringLiteral("011 abc"));
        typeInto(f.mail, QStringLiteral("Mario@Rossi.it"));
        insert(w, f, QStringLiteral("Rossi mario"));
        QUENDRA_VERIFY_MESSAGES(w);
        // The counter moves from 0000 to 0001, and the new code is the association's 006 followed
        // by that number.
        QCOMPARE(numpart(w, QStringLiteral("006")), QStringLiteral("0001"));
        QCOMPARE(rowsText(w.volunteers(), everyField).split(QLatin1Char('\n')).last(),
                 QStringLiteral("0060001|ROSSI MARIO|VIA ROMA 1|10100 TORINO|011 ABC|MARIO@ROSSI.IT"));
        // Ready for the next volunteer of the same association.
        QCOMPARE(f.cmbass->text(), QStringLiteral("CROCE VERDE"));
        QCOMPARE(f.cmbpart->entries(), QStringList{QStringLiteral("ROSSI MARIO")});
        QCOMPARE(f.cmbpart->text(), QString());
        // The details are emptied while the association stays, so that the next name can be typed
        // at once without the previous person's address being stored with it.
        for (QLineEdit* box : {f.codpart, f.indir, f.loc, f.tel, f.mail})
            QCOMPARE(box->text(), QString());
        QVERIFY(f.Label3->isVisible());
        QVERIFY(f.codpart->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.cmbpart));
        // After the insertion both data sources must be back on their whole tables. A filter left
        // behind would hide rows from whatever reads them next.
        QCOMPARE(s.Data2().recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI "));
        QCOMPARE(s.Data3().recordSource().text(), QStringLiteral("select * from PART "));
        // Resetting the source must not lose the place: the association cursor still stands on the
        // one in use.
        QCOMPARE(readAssociation(s.Data2()).code, QStringLiteral("006"));
        QVERIFY(!s.pointer.busy());

        insert(w, f, QStringLiteral("BIANCHI LUCA"));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.volunteers().last().code, QStringLiteral("0060002"));

        // The counter only grows: after deleting 0060002 the next code is 0060003.
        QVERIFY(pick(f.cmbpart, QStringLiteral("BIANCHI LUCA")));
        // Two messages come out of one click, first the question and then the confirmation. The
        // question is queued here and the macro on the next line supplies the second.
        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Partecipante eliminato"));
        // Unlike an insertion, a deletion empties the association field too, so the association
        // has to be picked again before the next name can be inserted.
        QCOMPARE(f.cmbass->text(), QString());
        QVERIFY(pick(f.cmbass, QStringLiteral("CROCE VERDE")));
        insert(w, f, QStringLiteral("NERI ADA"));
        QUENDRA_VERIFY_MESSAGES(w);
        // The rows come in the order they were stored, not in code order: the two seeded
        // volunteers first, then 0060001 and 0060003. Number 0002 is missing because its volunteer
        // was deleted.
        QCOMPARE(rowsText(w.volunteers(), codeAndName),
                 QStringLiteral("0070001|ROSSI MARIO\n0070003|VERDI ANNA\n0060001|ROSSI MARIO\n0060003|NERI ADA"));
        // Three insertions bring the counter to 0003 even though two volunteers remain. The other
        // association's counter, checked next, must not have moved.
        QCOMPARE(numpart(w, QStringLiteral("006")), QStringLiteral("0003"));
        QCOMPARE(numpart(w, QStringLiteral("007")), QStringLiteral("0003"));
    }

    // A refused duplicate must leave the store untouched and keep what was typed, so that the user
    // can correct the name and try again.
    void aNameAlreadyInTheAssociationIsRefusedWhateverItsCase()
    {
        TestWorld w;
        world(w);
        // Taken before the window opens and compared as a whole afterwards, so a change to any
        // field of any volunteer would show, not just an added row.
        const auto volunteers = w.rows(TableId::Part);
        Session& s = w.open();
        Form4& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        typeInto(f.indir, QStringLiteral("via X"));
        insert(w, f, QStringLiteral("rossi Mario"), kDuplicate);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.rows(TableId::Part), volunteers);
        // The refusal comes before the counter is stored: it stays at 0003 although the code box
        // already shows 0070004. Compare the insertion refused by the store, where the number is
        // spent.
        QCOMPARE(numpart(w, QStringLiteral("007")), QStringLiteral("0003"));
        QCOMPARE(f.codpart->text(), QStringLiteral("0070004")); // the code it would have had
        QCOMPARE(f.cmbpart->text(), QStringLiteral("rossi Mario"));
        QCOMPARE(f.indir->text(), QStringLiteral("via X"));
        QCOMPARE(s.Data2().recordSource().text(), QStringLiteral("select * from ASSOCIAZIONI "));
        QCOMPARE(s.Data3().recordSource().text(), QStringLiteral("select * from PART "));
        QCOMPARE(readAssociation(s.Data2()).name, QStringLiteral("ANPAS"));
        QVERIFY(!s.pointer.busy());

        // The same name in another association is accepted.
        typeInto(f.cmbass, QStringLiteral("croce verde")); // the association is found ignoring case
        insert(w, f, QStringLiteral("ROSSI MARIO"));
        QUENDRA_VERIFY_MESSAGES(w);
        // ROSSI MARIO exists as 0070001, but the duplicate test looks inside one association only,
        // so 006 accepts him with its first number.
        QCOMPARE(w.volunteers().last().code, QStringLiteral("0060001"));
    }

    // Checks the same rule with accents in both the association's name and the volunteer's, first
    // for a duplicate and then for a new name.
    void accentedLettersCountAsTheSameNameWhateverTheirCase()
    {
        // The store folds only the unaccented letters; names with an accented letter must
        // still be found ignoring case, since the window stores them in upper case.
        TestWorld w;
        w.addAssociation(QStringLiteral("008"), QStringLiteral("PUBBLICA ASSISTENZA CITTÀ"), QStringLiteral("0001"));
        w.addAssociation(QStringLiteral("009"), QStringLiteral("ANPAS"), QStringLiteral("0000"));
        w.addVolunteer(QStringLiteral("0080001"), QStringLiteral("NICOLÒ ROSSI"));
        const auto volunteers = w.rows(TableId::Part);
        Session& s = w.open();
        Form4& f = open(s);
        // Set rather than typed: the test keyboard knows only unaccented keys.
        f.cmbass->setText(QStringLiteral("Pubblica assistenza città"));
        f.cmbpart->setText(QStringLiteral("nicolò rossi"));
        QUENDRA_CLICK_TOLD(w, f.cmdins, kDuplicate);
        QCOMPARE(w.rows(TableId::Part), volunteers);
        // The association was found in spite of its accented final letter: the proposed code is
        // 008 followed by 0001 + 1. The stored counter, checked next, still reads 0001.
        QCOMPARE(f.codpart->text(), QStringLiteral("0080002"));
        QCOMPARE(numpart(w, QStringLiteral("008")), QStringLiteral("0001"));
        QVERIFY(!s.pointer.busy());

        // The initial of the second word is a lower-case accented letter, so the stored name shows
        // whether the conversion to upper case covers accents as well.
        f.cmbpart->setText(QStringLiteral("bianchi àda"));
        QUENDRA_CLICK_TOLD(w, f.cmdins, QStringLiteral("Partecipante inserito"));
        QCOMPARE(rowsText(w.volunteers(), codeAndName), QStringLiteral("0080001|NICOLÒ ROSSI\n0080002|BIANCHI ÀDA"));
        // The list is in alphabetical order, while the stored rows just above are in order of
        // insertion, so the two expected texts differ.
        QCOMPARE(f.cmbpart->entries(), (QStringList{QStringLiteral("BIANCHI ÀDA"), QStringLiteral("NICOLÒ ROSSI")}));
    }

    // Qt Test runs this first and then calls insertionRefused() once for each row, with init data
    // read by column name. The names and types here must match the QFETCH lines there.
    void insertionRefused_data()
    {
        QTest::addColumn<QString>("assoc");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("message");
        QTest::newRow("no association") << QString() << QStringLiteral("NERI") << QStringLiteral("0000") << kChoose;
        // This row carries an empty message text. The checks on stored rows and on the fields
        // keeping their contents are the same as for the others.
        QTest::newRow("no name") << QStringLiteral("CROCE VERDE") << QString() << QStringLiteral("0000") << QString();
        QTest::newRow("an association that is not stored")
            << QStringLiteral("CROCE ROSSA") << QStringLiteral("NERI") << QStringLiteral("0000") << kChoose;
        QTest::newRow("a counter that is no number")
            << QStringLiteral("CROCE VERDE") << QStringLiteral("NERI") << QStringLiteral("abc")
            << QStringLiteral(
                   "Il numero progressivo dei partecipanti dell'associazione \"CROCE VERDE\" non è un "
                   "numero: correggerlo nella finestra delle associazioni. Il partecipante non è stato "
                   "inserito.");
        // An empty counter is refused like "abc". It is not taken as zero, which would have given
        // 0060001.
        QTest::newRow("an empty counter")
            << QStringLiteral("CROCE VERDE") << QStringLiteral("NERI") << QString()
            << QStringLiteral(
                   "Il numero progressivo dei partecipanti dell'associazione \"CROCE VERDE\" non è un "
                   "numero: correggerlo nella finestra delle associazioni. Il partecipante non è stato "
                   "inserito.");
        // The next number would be 9999 + 1 = 10000, five digits where the code has room for four.
        // The insertion stops before anything is stored.
        QTest::newRow("the ten-thousandth volunteer")
            << QStringLiteral("CROCE VERDE") << QStringLiteral("NERI") << QStringLiteral("9999")
            << QStringLiteral(
                   "L'associazione \"CROCE VERDE\" ha già 9999 volontari numerati: il codice partecipante "
                   "non può superare le quattro cifre. Il partecipante non è stato inserito.");
    }

    // Whatever the reason for the refusal, three things must hold: no volunteer is stored, the
    // association rows are unchanged, and the form keeps what was typed.
    void insertionRefused()
    {
        QFETCH(QString, assoc);
        QFETCH(QString, name);
        QFETCH(QString, counter);
        QFETCH(QString, message);
        TestWorld w;
        w.addAssociation(QStringLiteral("006"), QStringLiteral("CROCE VERDE"), counter);
        w.addAssociation(QStringLiteral("007"), QStringLiteral("ANPAS"));
        const auto associations = w.rows(TableId::Associazioni);
        Session& s = w.open();
        Form4& f = open(s);
        // A valid association is picked first and then typed over. The insertion must go by the
        // text now in the field: if it used the earlier pick, the rows with an empty or unknown
        // association would store a volunteer under ANPAS.
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        typeInto(f.cmbass, assoc);
        typeInto(f.indir, QStringLiteral("VIA PO"));
        insert(w, f, name, message);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(w.rows(TableId::Part).isEmpty());
        // Comparing whole rows covers the counter too: "abc", the empty text and "9999" must all
        // stay as they were, neither repaired nor advanced.
        QCOMPARE(w.rows(TableId::Associazioni), associations);
        QCOMPARE(f.cmbass->text(), assoc);
        QCOMPARE(f.cmbpart->text(), name);
        QCOMPARE(f.indir->text(), QStringLiteral("VIA PO"));
        // A refusal can come halfway through a search, so both sources are checked for a filter
        // left on.
        QCOMPARE(s.Data2().recordSource().isFilter(), false);
        QCOMPARE(s.Data3().recordSource().isFilter(), false);
        QVERIFY(!s.pointer.busy());
    }

    // The volunteer's name is also kept in each enrollment row, so a rename has to be carried
    // there. It is matched by the volunteer's code, which does not change.
    void renamingCarriesIntoItsEnrollmentsOnly()
    {
        TestWorld w;
        world(w);
        Session& s = w.open();
        Form4& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        QCOMPARE(f.cmbpart->entries(), (QStringList{QStringLiteral("ROSSI MARIO"), QStringLiteral("VERDI ANNA")}));
        // The volunteer must be picked from the list and not just typed: picking loads the code
        // and the details that the modification then works on.
        QVERIFY(pick(f.cmbpart, QStringLiteral("VERDI ANNA")));
        QCOMPARE(f.codpart->text(), QStringLiteral("0070003"));
        QVERIFY(f.codpart->isVisible());
        // Picking a name shows the code box but not its label, whereas an insertion shows both.
        QVERIFY(!f.Label3->isVisible());
        QCOMPARE(f.indir->text(), QStringLiteral("VIA PO 3"));
        QCOMPARE(f.loc->text(), QStringLiteral("10100 TORINO"));
        typeInto(f.cmbpart, QStringLiteral("Verdi Anna Maria"));
        typeInto(f.tel, QStringLiteral("333 x"));
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Partecipante modificato"));
        // Only the name and the telephone were retyped. The address and the town come back as
        // loaded by the pick, and ROSSI MARIO's row keeps its empty fields.
        QCOMPARE(rowsText(w.volunteers(), everyField),
                 QStringLiteral("0070001|ROSSI MARIO||||\n0070003|VERDI ANNA MARIA|VIA PO 3|10100 TORINO|333 X|"));
        QCOMPARE(rowsText(w.enrollments(), whoIsEnrolled),
                 QStringLiteral("A|0070003|VERDI ANNA MARIA|ANPAS\nA|0070001|ROSSI MARIO|ANPAS\n"
                                "B|0070003|VERDI ANNA MARIA|ANPAS"));
        for (QLineEdit* box : {f.codpart, f.indir, f.loc, f.tel, f.mail})
            QCOMPARE(box->text(), QString());
        QCOMPARE(f.cmbass->text(), QString());
        QCOMPARE(f.cmbpart->text(), QString());
        // The association field is now empty, yet the list still holds the volunteers of ANPAS,
        // with the new name in place of the old one.
        QCOMPARE(f.cmbpart->entries(),
                 (QStringList{QStringLiteral("ROSSI MARIO"), QStringLiteral("VERDI ANNA MARIA")}));
        QVERIFY(!s.pointer.busy());
    }

    // Two refusals in turn: first without an association, then with an association but a name that
    // was only typed. Neither may touch the volunteers or the enrollments.
    void modificationRefused()
    {
        TestWorld w;
        world(w);
        const auto volunteers = w.rows(TableId::Part);
        const auto enrollments = w.rows(TableId::Presenze);
        Session& s = w.open();
        Form4& f = open(s);
        typeInto(f.cmbpart, QStringLiteral("VERDI ANNA"));
        // Queued before the click because the message appears while the click is being handled.
        w.messages.expect(kChoose);
        QTest::mouseClick(f.cmdmod, Qt::LeftButton);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        // The name does exist in ANPAS, and the modification is refused all the same: a matching
        // text is not enough to say which volunteer is meant.
        typeInto(f.cmbpart, QStringLiteral("VERDI ANNA")); // typed, not picked
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Modifica impossibile"));
        QCOMPARE(w.rows(TableId::Part), volunteers);
        QCOMPARE(w.rows(TableId::Presenze), enrollments);
        QVERIFY(!s.pointer.busy());
    }

    // A modification that fails partway must be undone as a whole. No mix of old and new names may
    // remain between the volunteers and their enrollments.
    void aModificationInterruptedByTheStoreLeavesEverythingAsBefore()
    {
        TestWorld w;
        world(w);
        // Makes the store reject insertions into PART. The modification is expected to fail on
        // this, so it must write the changed volunteer as a new row. Anything done before that
        // point, such as removing the old row, has to be taken back.
        QVERIFY(w.refuseWrites(TableId::Part, QStringLiteral("INSERT")));
        const auto volunteers = w.rows(TableId::Part);
        const auto enrollments = w.rows(TableId::Presenze);
        Session& s = w.open();
        Form4& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        QVERIFY(pick(f.cmbpart, QStringLiteral("VERDI ANNA")));
        typeInto(f.cmbpart, QStringLiteral("BLU ANNA"));
        QUENDRA_CLICK_TOLD(w, f.cmdmod,
                           QStringLiteral("Errore dell'archivio \"part.mdb\": l'operazione non è stata eseguita."));
        QCOMPARE(w.rows(TableId::Part), volunteers);
        QCOMPARE(w.rows(TableId::Presenze), enrollments);
        // The window's own data source must show both volunteers again, not only the store
        // underneath.
        QCOMPARE(s.Data3().rowCount(), 2);
        QVERIFY(!s.pointer.busy());
        // And an insertion the store refuses keeps the counter advanced, as it never repeats a code.
        insert(w, f, QStringLiteral("NUOVO"),
               QStringLiteral("Errore dell'archivio \"part.mdb\": l'operazione non è stata eseguita."));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.rows(TableId::Part), volunteers);
        // The counter goes from 0003 to 0004 although no 0070004 was stored. A duplicate name, by
        // contrast, leaves it alone.
        QCOMPARE(numpart(w, QStringLiteral("007")), QStringLiteral("0004"));
        QCOMPARE(s.Data3().recordSource().text(), QStringLiteral("select * from PART "));
    }

    // Goes through a declined deletion, a confirmed one and two that cannot be carried out, each
    // beginning with the same question.
    void deletionRemovesExactlyItsEnrollments()
    {
        TestWorld w;
        world(w);
        Session& s = w.open();
        Form4& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        QVERIFY(pick(f.cmbpart, QStringLiteral("VERDI ANNA")));
        // Answering no must change nothing: both volunteers and all three enrollments stay, and
        // the form keeps the picked code, so the next click acts on the same person.
        QUENDRA_CLICK_TOLD(w, f.cmdann, kDelete, Answer::No);
        QCOMPARE(w.rows(TableId::Part).size(), 2);
        QCOMPARE(w.rows(TableId::Presenze).size(), 3);
        QCOMPARE(f.codpart->text(), QStringLiteral("0070003"));

        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Partecipante eliminato"));
        QCOMPARE(rowsText(w.volunteers(), codeOnly), QStringLiteral("0070001"));
        // Both enrollments of 0070003, in A and in B, are gone. The one of 0070001 in course A
        // stays, so the deletion goes by volunteer and not by course.
        QCOMPARE(rowsText(w.enrollments(), whoIsEnrolled), QStringLiteral("A|0070001|ROSSI MARIO|ANPAS"));
        QCOMPARE(f.cmbpart->entries(), QStringList{QStringLiteral("ROSSI MARIO")});
        for (QLineEdit* box : {f.codpart, f.indir, f.loc, f.tel, f.mail})
            QCOMPARE(box->text(), QString());
        QCOMPARE(f.cmbass->text(), QString());
        QVERIFY(!s.pointer.busy());

        // The question comes before the test of the association field.
        typeInto(f.cmbpart, QStringLiteral("ROSSI MARIO"));
        w.messages.expect(kDelete, Answer::Yes);
        // The association field was emptied by the deletion above, so after the yes this message
        // follows and nothing is deleted.
        w.messages.expect(kChoose);
        QTest::mouseClick(f.cmdann, Qt::LeftButton);
        typeInto(f.cmbass, QStringLiteral("ANPAS"));
        // Here the association is valid but no volunteer has this name. The refusal again comes
        // after the question, and the one remaining row survives.
        typeInto(f.cmbpart, QStringLiteral("NESSUNO"));
        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Annullamento impossibile"));
        QCOMPARE(w.rows(TableId::Part).size(), 1);
        QVERIFY(!s.pointer.busy());
    }

    // Covers a name in the box that matches no stored volunteer when the choice is made.
    void aPickedNameThatIsNotFound()
    {
        TestWorld w;
        world(w);
        Session& s = w.open();
        Form4& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        typeInto(f.indir, QStringLiteral("VIA X"));
        typeInto(f.cmbpart, QStringLiteral("NESSUNO"));
        w.messages.expect(QStringLiteral("Partecipante non trovato"));
        // The signal is emitted by hand because the name is not among the entries and so cannot be
        // picked from the list.
        emit f.cmbpart->activated(f.cmbpart->currentIndex());
        QUENDRA_VERIFY_MESSAGES(w);
        // The session takes the chosen name even though the search fails. The address typed
        // before, checked next, is not wiped.
        QCOMPARE(s.state.partsel, QStringLiteral("NESSUNO"));
        QCOMPARE(f.indir->text(), QStringLiteral("VIA X"));
        QVERIFY(!s.pointer.busy());
    }

    void comingBackEmptiesTheDetailsAndRefillsTheList()
    {
        TestWorld w;
        world(w);
        Session& s = w.open();
        Form4& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        QVERIFY(pick(f.cmbpart, QStringLiteral("VERDI ANNA")));
        // Stored while the window is already open, so the name can reach the list only by a
        // refill. The refresh on the next line makes the shared source see the new row.
        w.addVolunteer(QStringLiteral("0070004"), QStringLiteral("ALBA"));
        s.Data3().refresh();
        // The main window's activation walks the association cursor to its end.
        QVERIFY(comeBack(s, &f));
        // The refill must work with the association cursor past its last row, so it cannot count
        // on the cursor still standing on ANPAS.
        QVERIFY(s.Data2().eof());
        for (QLineEdit* box : {f.codpart, f.indir, f.loc, f.tel, f.mail})
            QCOMPARE(box->text(), QString());
        QCOMPARE(f.cmbass->text(), QStringLiteral("ANPAS")); // refilled only after an opening from the menu
        // ALBA was stored last but comes first, since the refilled list is sorted by name.
        QCOMPARE(f.cmbpart->entries(),
                 (QStringList{QStringLiteral("ALBA"), QStringLiteral("ROSSI MARIO"), QStringLiteral("VERDI ANNA")}));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Printing a badge replaces the spool file with a single record and sends one document to the
    // printer.
    void theBadgeIsTheOneRecordOfTheSpool()
    {
        TestWorld w;
        world(w);
        QFile old(w.path(QStringLiteral("etic.txt")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Two records from earlier work. If the new badge were appended, or the old bytes not cut
        // off, the comparison of the whole file below would fail.
        old.write("A,B,C,0010001\r\nD,E,F,0010002\r\n");
        old.close();
        Session& s = w.open();
        Form4& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        QVERIFY(pick(f.cmbpart, QStringLiteral("VERDI ANNA")));
        QTest::mouseClick(f.cmdcodbar, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        // One line of four fields separated by commas: a single space, the association, the name
        // and the code, closed by CR and LF.
        const QByteArray expected(" ,ANPAS,VERDI ANNA,0070003\r\n");
        // The encoder is checked on its own against the same bytes, so a failure tells a wrong
        // record format from a wrong choice of fields by the window.
        QCOMPARE(encodeLabelRecord({QStringLiteral(" "), QStringLiteral("ANPAS"), QStringLiteral("VERDI ANNA"),
                                    QStringLiteral("0070003")}),
                 expected);
        QCOMPARE(fileBytes(w.path(QStringLiteral("etic.txt"))), expected);
        QCOMPARE(w.printer.documents().size(), 1);
        QVERIFY(w.printer.documents().first().texts().join(QLatin1Char('\n')).contains(QStringLiteral("VERDI ANNA")));
        QVERIFY(!s.pointer.busy());

        // An empty window prints no badge: it would carry no code to read.
        f.cmbass->setText(QString());
        f.cmbpart->setText(QString());
        f.codpart->clear();
        QUENDRA_CLICK_TOLD(w, f.cmdcodbar, QStringLiteral("Scegliere il partecipante."));
        // The refusal must come before the spool is rewritten: the previous record is still there
        // and no second document was printed.
        QCOMPARE(fileBytes(w.path(QStringLiteral("etic.txt"))), expected);
        QCOMPARE(w.printer.documents().size(), 1);
        QVERIFY(!s.pointer.busy());
    }

    // OK on "Partecipante inserito" empties the form for the next name; the badge is
    // then the new volunteer's, never one with an empty code.
    void theBadgeRightAfterAnInsertionIsTheNewVolunteers()
    {
        TestWorld w;
        world(w);
        Session& s = w.open();
        Form4& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        insert(w, f, QStringLiteral("neri carla"));
        QCOMPARE(f.cmbpart->text(), QString());
        QCOMPARE(f.codpart->text(), QString());
        // The name and code boxes are empty at this point, so the badge has to come from what the
        // window remembers of the insertion. The counter of ANPAS was 0003, hence the code
        // 0070004.
        QTest::mouseClick(f.cmdcodbar, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(fileBytes(w.path(QStringLiteral("etic.txt"))), QByteArray(" ,ANPAS,NERI CARLA,0070004\r\n"));
        QCOMPARE(w.printer.documents().size(), 1);
        // The form shows whom it printed.
        QCOMPARE(f.cmbpart->text(), QStringLiteral("NERI CARLA"));
        QCOMPARE(f.codpart->text(), QStringLiteral("0070004"));
        QVERIFY(f.codpart->isVisible());

        // A name typed after the insertion is no volunteer yet: nothing is printed.
        insert(w, f, QStringLiteral("gialli ugo"));
        // GIALLI UGO has just been inserted, but the box now names somebody else. Printing the
        // remembered volunteer would give a badge for a person other than the one on the form.
        typeInto(f.cmbpart, QStringLiteral("BLU PIO"));
        QUENDRA_CLICK_TOLD(w, f.cmdcodbar, QStringLiteral("Scegliere il partecipante."));
        QCOMPARE(w.printer.documents().size(), 1);
        QCOMPARE(fileBytes(w.path(QStringLiteral("etic.txt"))), QByteArray(" ,ANPAS,NERI CARLA,0070004\r\n"));

        // Nor after coming back from another window, which empties the form.
        f.cmbpart->setText(QString());
        QVERIFY(comeBack(s, &f));
        QUENDRA_CLICK_TOLD(w, f.cmdcodbar, QStringLiteral("Scegliere il partecipante."));
        QCOMPARE(w.printer.documents().size(), 1);
    }

    // Starts without any stored data and creates a course, an association and two volunteers
    // through their own windows. The order matters: a volunteer needs an association to choose,
    // and the main window is activated again before each further window is opened from its menu.
    void theWholeCycleOnAnEmptyFolder()
    {
        TestWorld w;
        Session& s = w.open();
        Form2& f2 = s.form2();
        QVERIFY(openFromMenu(s, "mncorsoagg", &f2));
        typeInto(f2.Combo1, QStringLiteral("primo soccorso"));
        typeInto(f2.dat[0], QStringLiteral("05/03/2020"));
        w.messages.expect(QStringLiteral("Corso inserito"));
        QTest::mouseClick(f2.cmdins, Qt::LeftButton);
        QTest::mouseClick(f2.cmdesci, Qt::LeftButton);

        QVERIFY(TestWorld::activate(&s.form1()));
        Form3& f3 = s.form3();
        QVERIFY(openFromMenu(s, "mnassagg", &f3));
        typeInto(f3.cmbass, QStringLiteral("croce verde"));
        // The name is typed in lower case, and the volunteers window later offers it as CROCE
        // VERDE.
        w.messages.expect(QStringLiteral("Associazione inserita"));
        QTest::mouseClick(f3.cmdins, Qt::LeftButton);
        QTest::mouseClick(f3.cmdesci, Qt::LeftButton);

        QVERIFY(TestWorld::activate(&s.form1()));
        Form4& f4 = open(s);
        QVERIFY(pick(f4.cmbass, QStringLiteral("CROCE VERDE")));
        insert(w, f4, QStringLiteral("rossi mario"));
        insert(w, f4, QStringLiteral("bianchi luca"));
        QVERIFY(pick(f4.cmbpart, QStringLiteral("BIANCHI LUCA")));
        QTest::mouseClick(f4.cmdcodbar, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.numbering(), QByteArray("1  \r\n"));
        // The first association gets the code 001, so its second volunteer is 0010002. The picked
        // volunteer is the one printed.
        QCOMPARE(fileBytes(w.path(QStringLiteral("etic.txt"))), QByteArray(" ,CROCE VERDE,BIANCHI LUCA,0010002\r\n"));
        QCOMPARE(w.printer.documents().size(), 1);
        QCOMPARE(w.rows(TableId::Corsi).size(), 1);

        // The desk now knows both volunteers.
        QVERIFY(TestWorld::activate(&s.form1()));
        // The main window is activated first, after which its lists must hold the codes and the
        // course just created, without reopening the session.
        QCOMPARE(ui(s).cmbcod->entries(), (QStringList{QStringLiteral("0010001"), QStringLiteral("0010002")}));
        QCOMPARE(ui(s).cmbcorso->entries(), QStringList{QStringLiteral("PRIMO SOCCORSO")});
    }
};

// Provides main() with the application object that widgets need. The moc file included next is
// required because a class with Q_OBJECT is declared in this source file: without it the class
// would lack its meta-object, through which Qt Test finds the private slots to run.
QTEST_MAIN(VolunteersTest)
#include "test_volunteers.moc"
#include "records/fields.h"
