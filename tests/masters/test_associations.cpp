// The associations window: numbering, insertion, modification and deletion with their
// cascades into volunteers and enrollments.
#include "masters/form3.h"
#include "masters/form4.h"
#include "masterwindows.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace quendra;
using namespace quendra::test;

namespace {

// The tests compare the window's messages with these texts, so a change of wording in the program
// has to be repeated here.
const QString kDelete = QStringLiteral(
    "L'annullamento dell'associazione elimina anche tutti i volontari e tutte le "
    "iscrizioni di quella associazione. Vuoi proseguire?");
const QString kTooLong = QStringLiteral("Descrizione associazione troppo lunga. Massimo 50 caratteri.");
// One text for several conditions: an empty file, a blank line, no number, a negative number and a
// folder in the file's place, as the rows of aNumberingFileThatCannotGiveACode_data show.
const QString kUnreadable = QStringLiteral(
    "Il file di numerazione delle associazioni \"numass.txt\" è vuoto o "
    "illeggibile: l'associazione non è stata inserita. Azzerare la numerazione "
    "o correggere il file.");
const QString kDuplicate =
    QStringLiteral("Valore già presente nell'archivio \"ASSOCIAZIONI.mdb\": la registrazione non è stata eseguita.");

} // namespace

// Each test seeds a TestWorld, opens a session, works Form3 by typing, picking and clicking, and
// then reads the tables and the numbering file back from the world, not from the window alone. The
// helpers stand outside the private slots section because Qt Test would otherwise run them as
// tests.
class AssociationsTest : public QObject {
    Q_OBJECT

    Form3& open(Session& s) { return opened(s, "mnassagg", s.form3()); }

    // Enters just the name; other boxes must be filled before the call, since the click stores
    // them. The message is merely announced here, so the calling test has to follow with
    // QUENDRA_VERIFY_MESSAGES. An empty message means that none is expected.
    void insert(TestWorld& w, Form3& f, const QString& name,
                const QString& message = QStringLiteral("Associazione inserita"))
    {
        typeAndClick(w, f.cmbass, name, f.cmdins, message);
    }

    // Two associations, volunteers of both and enrollments naming both.
    void twoAssociations(TestWorld& w)
    {
        // The last argument is the association's volunteer counter. It agrees with the volunteers
        // below: two for 001, one for 002.
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"), QStringLiteral("0002"));
        w.addAssociation(QStringLiteral("002"), QStringLiteral("ANPAS"), QStringLiteral("0001"));
        // A volunteer's code is the association's three digits followed by a four-digit number, so
        // 0010002 is the second volunteer of 001. The two associations are interleaved, so a
        // cascade has to pick out its rows and cannot take a block.
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI"));
        w.addVolunteer(QStringLiteral("0020001"), QStringLiteral("VERDI"));
        w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("BIANCHI"));
        // Enrollments hold the association's name, not its code, which is why a rename has to
        // rewrite them. Three of the four belong to CROCE VERDE; other tests rely on ANPAS
        // standing at position 1.
        w.enroll(QStringLiteral("A"), QStringLiteral("01/01/2020"), QStringLiteral("0010001"), QStringLiteral("ROSSI"),
                 QStringLiteral("CROCE VERDE"));
        w.enroll(QStringLiteral("A"), QStringLiteral("01/01/2020"), QStringLiteral("0020001"), QStringLiteral("VERDI"),
                 QStringLiteral("ANPAS"));
        w.enroll(QStringLiteral("B"), QStringLiteral("01/02/2020"), QStringLiteral("0010002"),
                 QStringLiteral("BIANCHI"), QStringLiteral("CROCE VERDE"));
        w.enroll(QStringLiteral("B"), QStringLiteral("01/02/2020"), QStringLiteral("0010001"), QStringLiteral("ROSSI"),
                 QStringLiteral("CROCE VERDE"));
    }

private slots:
    void theWindowAndItsControls()
    {
        TestWorld w;
        Session& s = w.open();
        Form3& f = open(s);
        QCOMPARE(f.windowTitle(), QStringLiteral("QUENDRA - Associazioni"));
        checkLabelledRows(
            f,
            {{"Label1", "cmbass", QStringLiteral("Associazione"), QStringLiteral("Descrizione dell'associazione.")},
             {"Label2", "indir", QStringLiteral("Indirizzo"), QStringLiteral("Indirizzo dell'associazione.")},
             {"Label3", "loc", QStringLiteral("Località"), QStringLiteral("CAP e comune dell'associazione.")},
             {"Label4", "tel", QStringLiteral("Telefono"), QStringLiteral("Telefoni dell'associazione.")},
             {"Label5", "mail", QStringLiteral("Mail"), QStringLiteral("Indirizzo mail dell'associazione.")},
             {"Label6", "cod", QStringLiteral("Cod. Ass,"),
              QStringLiteral("Codice assegnato del sistema all'associazione.")},
             {"Label7", "num", QStringLiteral("N. Prog. partecipanti"),
              QStringLiteral("Numero progressivo dei volontari registrati in questa associazione.")}},
            true);
        // The code box accepts typing, and renamingCarriesIntoTheEnrollmentsOnly depends on that
        // to change a code.
        QVERIFY(f.cod->isEnabled() && !f.cod->isReadOnly());
        // Passing the counter box as the last argument makes the check require that the whole row
        // of buttons lies below it.
        checkButtonRow({{f.cmdins, QStringLiteral("cmdins"), QStringLiteral("Inserimento"),
                         QStringLiteral("Premere per inserire la nuova associazione.")},
                        {f.cmdmod, QStringLiteral("cmdmod"), QStringLiteral("Modifica"),
                         QStringLiteral("Premere per modificare i dati dell'associazione.")},
                        {f.cmdann, QStringLiteral("cmdann"), QStringLiteral("Elimina"),
                         QStringLiteral("Premere per eliminare l'associazione.")},
                        {f.cmdesci, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                         QStringLiteral("Premere per uscire dall'aggiornamento associazioni.")}},
                       f.num);
        QCOMPARE(s.state.modoassociazioni, AssociationsOpening::Filled);
        QTest::mouseClick(f.cmdesci, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void theNumberingSequence()
    {
        TestWorld w;
        // The counter is stored as three characters, filled with blanks on the right, followed by
        // a carriage return and line feed.
        QVERIFY(w.setNumbering("0  \r\n"));
        Session& s = w.open();
        Form3& f = open(s);
        typeInto(f.indir, QStringLiteral("via Roma 1"));
        typeInto(f.loc, QStringLiteral("10100 Torino"));
        typeInto(f.tel, QStringLiteral("011 123 ab"));
        typeInto(f.mail, QStringLiteral("Info@Croce.it"));
        // A number typed here must not reach the new record: the stored row below starts its
        // volunteer counter at 0000.
        typeInto(f.num, QStringLiteral("0042"));
        insert(w, f, QStringLiteral("Croce verde"));
        QUENDRA_VERIFY_MESSAGES(w);
        // A successful insertion empties all the boxes, the code included. A modification or a
        // deletion instead leaves the counter showing in the code box.
        for (QLineEdit* box : {f.indir, f.loc, f.tel, f.mail, f.cod, f.num})
            QCOMPARE(box->text(), QString());
        QCOMPARE(f.cmbass->text(), QString());
        QCOMPARE(f.cmbass->entries(), QStringList{QStringLiteral("CROCE VERDE")});
        QCOMPARE(w.numbering(), QByteArray("1  \r\n"));
        insert(w, f, QStringLiteral("anpas"));
        insert(w, f, QStringLiteral("misericordia"));
        QUENDRA_VERIFY_MESSAGES(w);
        // Name, address and locality are stored in capitals, while phone and mail keep their case.
        // The code is the counter padded with zeros, so a counter of 1 becomes 001.
        QCOMPARE(rowsText(w.associations(), everyField),
                 QStringLiteral("001|CROCE VERDE|VIA ROMA 1|10100 TORINO|011 123 ab|Info@Croce.it|0000\n"
                                "002|ANPAS|||||0000\n"
                                "003|MISERICORDIA|||||0000"));
        QCOMPARE(w.numbering(), QByteArray("3  \r\n"));
        // The session keeps the padded three characters without the line end, and this is the text
        // that later appears in the code box.
        QCOMPARE(s.state.numass, QStringLiteral("3  "));
        QVERIFY(!s.pointer.busy());

        // A deleted code is not given again.
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        QCOMPARE(f.cod->text(), QStringLiteral("002"));
        // Two messages follow from one click, so they are announced in the order in which they
        // appear: the question first, then the confirmation.
        w.messages.expect(kDelete, Answer::Yes);
        w.messages.expect(QStringLiteral("Associazione eliminata"));
        QTest::mouseClick(f.cmdann, Qt::LeftButton);
        // The box now holds the counter, not the code of an association. That matters to
        // aSecondModificationWithoutAPickKeepsTheCodes.
        QCOMPARE(f.cod->text(), QStringLiteral("3  "));
        insert(w, f, QStringLiteral("AVIS"));
        QUENDRA_VERIFY_MESSAGES(w);
        // Code 002 is free again, yet the counter stands at 3 and goes forward, so AVIS receives
        // 004.
        QCOMPARE(w.associations().last().code, QStringLiteral("004"));
        QCOMPARE(w.numbering(), QByteArray("4  \r\n"));
    }

    void theCounterFileWidths_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("after");
        // A null QByteArray means that no numbering file is made at all, which differs from an
        // empty file.
        QTest::newRow("missing file starts at 0") << QByteArray() << QStringLiteral("001") << QByteArray("1  \r\n");
        // The code is filled with zeros on the left and the file with blanks on the right: 11
        // gives 012 in the record and "12 " in the file.
        QTest::newRow("eleven") << QByteArray("11 \r\n") << QStringLiteral("012") << QByteArray("12 \r\n");
        QTest::newRow("no trailing blanks, no line end")
            << QByteArray("98") << QStringLiteral("099") << QByteArray("99 \r\n");
        QTest::newRow("three digits") << QByteArray("122\r\n") << QStringLiteral("123") << QByteArray("123\r\n");
        // 999 is the highest code with three digits. The refusal that follows is covered by
        // aNumberingFileThatCannotGiveACode.
        QTest::newRow("the last code") << QByteArray("998\r\n") << QStringLiteral("999") << QByteArray("999\r\n");
    }

    void theCounterFileWidths()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, code);
        QFETCH(QByteArray, after);
        TestWorld w;
        if (!before.isNull())
            QVERIFY(w.setNumbering(before));
        Session& s = w.open();
        Form3& f = open(s);
        insert(w, f, QStringLiteral("CROCE"));
        QUENDRA_VERIFY_MESSAGES(w);
        // value(0) gives an empty record when nothing was stored, so a failed insertion shows as a
        // wrong code instead of an access outside the list.
        QCOMPARE(w.associations().value(0).code, code);
        QCOMPARE(w.numbering(), after);
    }

    void aNumberingFileThatCannotGiveACode_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // QByteArray("") is empty but not null. The test tells the two apart: empty content is
        // written as a file, null content becomes a folder.
        QTest::newRow("empty") << QByteArray("") << kUnreadable;
        QTest::newRow("blank line") << QByteArray("   \r\n") << kUnreadable;
        QTest::newRow("no number") << QByteArray("abc\r\n") << kUnreadable;
        QTest::newRow("negative") << QByteArray("-1 \r\n") << kUnreadable;
        QTest::newRow("not a file") << QByteArray() << kUnreadable;
        QTest::newRow("the thousandth code")
            << QByteArray("999\r\n")
            << QStringLiteral(
                   "Sono già stati assegnati tutti i codici associazione, da 001 a 999: l'associazione "
                   "non è stata inserita.");
    }

    void aNumberingFileThatCannotGiveACode()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TestWorld w;
        if (content.isNull() && !w.server().isEmpty())
            QSKIP("the numbering is a table of the server, not a file");
        const QString path = w.path(QStringLiteral("numass.txt"));
        // A folder with the file's name exists but cannot be read or written as a file, which sets
        // it apart from the missing file that counts as 0.
        if (content.isNull())
            QVERIFY(QDir(w.folder()).mkdir(QStringLiteral("numass.txt")));
        else
            QVERIFY(w.setNumbering(content));
        Session& s = w.open();
        Form3& f = open(s);
        typeInto(f.indir, QStringLiteral("VIA ROMA"));
        insert(w, f, QStringLiteral("CROCE"), message);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(w.rows(TableId::Associazioni).isEmpty());
        // A refusal must leave the content byte for byte as it was. For the folder there are no
        // bytes to read, hence the empty array.
        QCOMPARE(w.numbering(), content.isNull() ? QByteArray() : content);
        // The typed text stays in the boxes, in the case it was typed, so the operator can try
        // again without entering it anew.
        QCOMPARE(f.cmbass->text(), QStringLiteral("CROCE"));
        QCOMPARE(f.indir->text(), QStringLiteral("VIA ROMA"));
        QVERIFY(!s.pointer.busy());
    }

    void aCounterBehindTheCodesInUseSkipsThem_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("code"); // empty: refused
        QTest::addColumn<QByteArray>("after");
        QStringList ten;
        // Gives "001" to "010": width 3, base 10, filled with zeros.
        for (int n = 1; n <= 10; ++n)
            ten << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        // Reading stops at the "x", so the counter is 0. Codes 001 to 010 are held and 011 is
        // given; a reading as hexadecimal 16 would have led to 017.
        QTest::newRow("a file read as 0, ten codes held")
            << QByteArray("0x10\r\n") << ten << QStringLiteral("011") << QByteArray("11 \r\n");
        // From 0 the codes 001 and 002 are passed over and 003 is free. The counter becomes 3, the
        // code given, although 004 is in use.
        QTest::newRow("a gap is taken") << QByteArray(
            "0  \r\n") << QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("004")}
                                        << QStringLiteral("003") << QByteArray("3  \r\n");
        // The search starts after the counter: with 5 the next code is 006, even though 001 and
        // 003 to 005 are free.
        QTest::newRow("codes before the counter stay free")
            << QByteArray("5  \r\n") << QStringList{QStringLiteral("002")} << QStringLiteral("006")
            << QByteArray("6  \r\n");
        // After 998 there is just 999, which is held, so the insertion is refused and the file
        // stays at 998.
        QTest::newRow("the last free code is held")
            << QByteArray("998\r\n") << QStringList{QStringLiteral("999")} << QString() << QByteArray("998\r\n");
    }

    void aCounterBehindTheCodesInUseSkipsThem()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, held);
        QFETCH(QString, code);
        QFETCH(QByteArray, after);
        TestWorld w;
        QVERIFY(w.setNumbering(before));
        // The code is part of the name because the store refuses two associations with the same
        // name.
        for (const QString& c : held)
            w.addAssociation(c, QStringLiteral("ASSOCIAZIONE ") + c);
        Session& s = w.open();
        Form3& f = open(s);
        insert(w, f, QStringLiteral("nuova"),
               code.isEmpty() ? QStringLiteral("Sono già stati assegnati tutti i codici associazione, da 001 a 999: "
                                               "l'associazione non è stata inserita.")
                              : QStringLiteral("Associazione inserita"));
        QUENDRA_VERIFY_MESSAGES(w);
        QString given;
        QStringList codes;
        for (const Association& a : w.associations()) {
            codes << a.code;
            // The name was typed in small letters and is stored in capitals. When the insertion is
            // refused no row matches, and the empty result equals the empty code of the data row.
            if (a.name == QStringLiteral("NUOVA"))
                given = a.code;
        }
        QCOMPARE(given, code);
        QCOMPARE(codes.size(), QSet<QString>(codes.begin(), codes.end()).size()); // no code twice
        QCOMPARE(w.numbering(), after);
    }

    void anInsertionRefusedLeavesTheNumberingFileUnchanged()
    {
        TestWorld w;
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"));
        QVERIFY(w.setNumbering("1  \r\n"));
        Session& s = w.open();
        Form3& f = open(s);
        insert(w, f, QStringLiteral("croce Verde"), kDuplicate); // the store's rule ignores case
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.numbering(), QByteArray("1  \r\n"));
        QCOMPARE(w.rows(TableId::Associazioni).size(), 1);
        QCOMPARE(f.cmbass->text(), QStringLiteral("croce Verde"));

        // One character over the limit of 50; the last insertion of this test takes exactly 50.
        insert(w, f, QString(51, QLatin1Char('a')), kTooLong);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.numbering(), QByteArray("1  \r\n"));

        // The next successful insertion gets the code that was refused.
        insert(w, f, QString(50, QLatin1Char('a')));
        QUENDRA_VERIFY_MESSAGES(w);
        // The two refusals used up no code: the association stored after them receives 002,
        // directly after 001.
        QCOMPARE(rowsText(w.associations(), codeAndName),
                 QStringLiteral("001|CROCE VERDE\n002|") + QString(50, QLatin1Char('A')));
        QCOMPARE(w.numbering(), QByteArray("2  \r\n"));
        QVERIFY(!s.pointer.busy());
    }

    void aNumberingFileThatCannotBeRewrittenStoresNothing()
    {
        // A numbering file that reads as 0 but lives where no file can be written.
        const QString target = QStringLiteral("/sys/devices/system/cpu/online");
        // On Linux this kernel file lists the processors in use, for example "0-3", so a number
        // read from its start is 0 while writing to it is refused. Where it does not exist or
        // starts otherwise, the test is skipped.
        const QByteArray content = fileBytes(target);
        if (content.isEmpty() || !content.startsWith('0'))
            QSKIP("no read-only numeric file to point the numbering file at");
        TestWorld w;
        if (!w.server().isEmpty())
            QSKIP("the numbering is a table of the server, not a file");
        // A symbolic link makes the program meet the kernel file under the name numass.txt.
        QVERIFY(QFile::link(target, w.path(QStringLiteral("numass.txt"))));
        Session& s = w.open();
        Form3& f = open(s);
        insert(w, f, QStringLiteral("CROCE"),
               QStringLiteral("Impossibile scrivere il file di numerazione delle associazioni \"numass.txt\": "
                              "l'associazione non è stata inserita."));
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(w.rows(TableId::Associazioni).isEmpty());
        // The session's own cursor must show no row either, so that a record does not linger in
        // the window after the table was left empty.
        QCOMPARE(s.Data2().rowCount(), 0);
        QCOMPARE(fileBytes(target), content);
        QCOMPARE(f.cmbass->text(), QStringLiteral("CROCE"));
        QVERIFY(!s.pointer.busy());
    }

    void renamingCarriesIntoTheEnrollmentsOnly()
    {
        TestWorld w;
        twoAssociations(w);
        // Taken before the session opens, for the comparison after the rename: the volunteers'
        // table must come out identical.
        const auto volunteers = w.rows(TableId::Part);
        Session& s = w.open();
        Form3& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("CROCE VERDE")));
        QCOMPARE(f.cod->text(), QStringLiteral("001"));
        QCOMPARE(f.num->text(), QStringLiteral("0002"));
        typeInto(f.cmbass, QStringLiteral("Croce verde Torino"));
        typeInto(f.indir, QStringLiteral("corso Francia 2"));
        typeInto(f.tel, QStringLiteral("tel a"));
        typeInto(f.cod, QStringLiteral("007")); // the volunteers keep their codes all the same
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Associazione modificata"));
        // The new code 007 and the capitals reach the record, while the volunteer counter 0002 is
        // carried over from the pick.
        QCOMPARE(rowsText(w.associations(), everyField),
                 QStringLiteral("002|ANPAS|||||0001\n007|CROCE VERDE TORINO|CORSO FRANCIA 2||tel a||0002"));
        // The three enrollments of CROCE VERDE take the new name, the one of ANPAS stays, and the
        // order of the rows is unchanged.
        QCOMPARE(rowsText(w.enrollments(), whoIsEnrolled),
                 QStringLiteral("A|0010001|ROSSI|CROCE VERDE TORINO\nA|0020001|VERDI|ANPAS\n"
                                "B|0010002|BIANCHI|CROCE VERDE TORINO\nB|0010001|ROSSI|CROCE VERDE TORINO"));
        // Volunteers keep codes beginning with 001 although their association is now 007, so a
        // volunteer's first three digits need not match the association's present code.
        QCOMPARE(w.rows(TableId::Part), volunteers);
        QCOMPARE(f.cmbass->text(), QString());
        QCOMPARE(f.indir->text(), QString());
        QCOMPARE(f.cod->text(), s.state.numass);
        QCOMPARE(f.cmbass->entries(), (QStringList{QStringLiteral("ANPAS"), QStringLiteral("CROCE VERDE TORINO")}));
        QVERIFY(!s.pointer.busy());
    }

    void aRenameToFiftyCharactersIsAccepted()
    {
        TestWorld w;
        twoAssociations(w);
        Session& s = w.open();
        Form3& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("ANPAS")));
        typeInto(f.cmbass, QString(50, QLatin1Char('n')));
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Associazione modificata"));
        QCOMPARE(rowsText(w.associations(), everyField).split(QLatin1Char('\n')).last(),
                 QStringLiteral("002|") + QString(50, QLatin1Char('N')) + QStringLiteral("|||||0001"));
        // The enrollment's association field must hold the same 50 characters, or the rename would
        // cut the name there. Position 1 is the enrollment of VERDI for ANPAS.
        QCOMPARE(w.enrollments().at(1).association, QString(50, QLatin1Char('N')));
        QVERIFY(!s.pointer.busy());
    }

    void modificationRefused_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Nothing was picked and no association is called NUOVA, so there is no record to change.
        QTest::newRow("before any pick") << false << QStringLiteral("NUOVA")
                                         << QStringLiteral("Associazione non trovata");
        QTest::newRow("51 characters") << true << QString(51, QLatin1Char('n')) << kTooLong;
        // The enrollments are rewritten first; the store then refuses the new record.
        QTest::newRow("name of another association") << true << QStringLiteral("anpas") << kDuplicate;
        // As after a first "Modifica", which empties the name and shows the counter as code.
        QTest::newRow("empty name") << true << QString()
                                    << QStringLiteral(
                                           "Manca il nome dell'associazione: l'associazione non è stata modificata.");
    }

    void modificationRefused()
    {
        QFETCH(bool, picked);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestWorld w;
        twoAssociations(w);
        // Both tables are compared afterwards, because a refusal by the store comes when the
        // enrollments have already been rewritten and must bring their old names back.
        const auto associations = w.rows(TableId::Associazioni);
        const auto enrollments = w.rows(TableId::Presenze);
        Session& s = w.open();
        Form3& f = open(s);
        if (picked)
            QVERIFY(pick(f.cmbass, QStringLiteral("CROCE VERDE")));
        typeInto(f.cmbass, name);
        QUENDRA_CLICK_TOLD(w, f.cmdmod, message);
        QCOMPARE(w.rows(TableId::Associazioni), associations);
        QCOMPARE(w.rows(TableId::Presenze), enrollments);
        QCOMPARE(f.cmbass->text(), name);
        QVERIFY(!s.pointer.busy());
        // Without a pick the boxes hold no code or counter, so the second modification below could
        // not succeed.
        if (!picked)
            return;
        // The cursors follow the tables again: a proper modification still works.
        typeInto(f.cmbass, QStringLiteral("CROCE"));
        // No new pick is needed: the refusal left the code and counter of CROCE VERDE in their
        // boxes, and typing replaced just the refused name.
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Associazione modificata"));
        QCOMPARE(w.rows(TableId::Associazioni).size(), 2);
        QCOMPARE(w.enrollments().at(0).association, QStringLiteral("CROCE"));
    }

    // After a "Modifica" the code box shows the counter (empty before any insertion of the
    // run) and the counter box is empty; typing the name again and pressing "Modifica" once
    // more must not give the association that code and no volunteer counter.
    void aSecondModificationWithoutAPickKeepsTheCodes_data()
    {
        QTest::addColumn<bool>("insertedFirst");
        QTest::newRow("no insertion in this run") << false;
        QTest::newRow("after an insertion") << true;
    }

    void aSecondModificationWithoutAPickKeepsTheCodes()
    {
        QFETCH(bool, insertedFirst);
        TestWorld w;
        twoAssociations(w);
        QVERIFY(w.setNumbering(QByteArray("2  \r\n")));
        Session& s = w.open();
        Form3& f = open(s);
        // Decides what the session's counter text holds: it is empty without an insertion, and
        // after one the file's 2 has become "3  ".
        if (insertedFirst)
            insert(w, f, QStringLiteral("misericordia"));
        QVERIFY(pick(f.cmbass, QStringLiteral("CROCE VERDE")));
        typeInto(f.tel, QStringLiteral("011 1"));
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Associazione modificata"));
        const auto associations = w.rows(TableId::Associazioni);
        // This is the trap being tested: the code box shows a counter, not 001, and the volunteer
        // counter box is empty.
        QCOMPARE(f.cod->text(), s.state.numass);
        QCOMPARE(f.num->text(), QString());

        typeInto(f.cmbass, QStringLiteral("croce verde"));
        typeInto(f.indir, QStringLiteral("via nuova 3"));
        // The name does exist, so finding the record is not enough. Accepting the boxes as they
        // stand would replace 001 and 0002 by the counter and nothing.
        QUENDRA_CLICK_TOLD(w, f.cmdmod,
                           QStringLiteral("Codice o numero progressivo dell'associazione non validi: scegliere "
                                          "l'associazione dall'elenco. L'associazione non è stata modificata."));
        QCOMPARE(w.rows(TableId::Associazioni), associations);
        QCOMPARE(f.cmbass->text(), QStringLiteral("croce verde"));
        QVERIFY(!s.pointer.busy());

        // Picked again, the association is modified with its own code and counter.
        QVERIFY(pick(f.cmbass, QStringLiteral("CROCE VERDE")));
        typeInto(f.indir, QStringLiteral("via nuova 3"));
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Associazione modificata"));
        QVERIFY(rowsText(w.associations(), everyField)
                    .contains(QStringLiteral("001|CROCE VERDE|VIA NUOVA 3||011 1||0002")));
    }

    void deletionRemovesVolunteersAndEnrollments()
    {
        TestWorld w;
        twoAssociations(w);
        Session& s = w.open();
        // The volunteer window shows the association's volunteers.
        Form4& f4 = s.form4();
        // Opened before the deletion so that its list of volunteers is already filled and has to
        // be brought up to date by the other window.
        QVERIFY(openFromMenu(s, "mnpartagg", &f4));
        QVERIFY(pick(f4.cmbass, QStringLiteral("CROCE VERDE")));
        QCOMPARE(f4.cmbpart->entries(), (QStringList{QStringLiteral("BIANCHI"), QStringLiteral("ROSSI")}));

        Form3& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("CROCE VERDE")));
        // Answering No leaves the counts as seeded: 2 associations, 3 volunteers, 4 enrollments.
        QUENDRA_CLICK_TOLD(w, f.cmdann, kDelete, Answer::No);
        QCOMPARE(w.rows(TableId::Associazioni).size(), 2);
        QCOMPARE(w.rows(TableId::Part).size(), 3);
        QCOMPARE(w.rows(TableId::Presenze).size(), 4);

        // The question is announced here and the closing message by the macro, in the order in
        // which the click brings them up.
        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Associazione eliminata"));
        // The default button is No, so pressing Return on the question deletes nothing.
        QCOMPARE(w.messages.buttons.first(), Buttons::YesNoDefaultNo);
        QCOMPARE(rowsText(w.associations(), everyField), QStringLiteral("002|ANPAS|||||0001"));
        QCOMPARE(rowsText(w.volunteers(), codeAndName), QStringLiteral("0020001|VERDI"));
        QCOMPARE(rowsText(w.enrollments(), whoIsEnrolled), QStringLiteral("A|0020001|VERDI|ANPAS"));
        // The volunteers window still had the deleted association chosen, and its list must now be
        // empty.
        QCOMPARE(f4.cmbpart->count(), 0);
        QCOMPARE(f.cmbass->entries(), QStringList{QStringLiteral("ANPAS")});
        QCOMPARE(f.cmbass->text(), QString());
        QVERIFY(!s.pointer.busy());

        // With the name box empty the question is still asked first, and the missing association
        // is reported after the Yes.
        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Associazione non trovata"));
        QCOMPARE(w.rows(TableId::Associazioni).size(), 1);
    }

    void deletionWithoutTheVolunteersWindowAndWithALookupFilterInForce()
    {
        TestWorld w;
        twoAssociations(w);
        Session& s = w.open();
        // A roster click leaves the volunteer cursor on one volunteer only.
        s.Data3().setRecordSource(RecordSource::filter(TableId::Part, fields::CODPART, QStringLiteral("0010001")));
        // The filter leaves one row, 0010001, in the volunteer cursor. A deletion that walked that
        // cursor as it stands would miss 0010002 of the same association.
        s.Data3().refresh();
        Form3& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("CROCE VERDE")));
        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Associazione eliminata"));
        // The test leaves s.form4() alone: the deletion must work without the volunteers window
        // and must not bring it into being.
        QVERIFY(!s.hasForm4());
        QCOMPARE(rowsText(w.volunteers(), codeAndName), QStringLiteral("0020001|VERDI"));
    }

    void aDeletionInterruptedByTheStoreLeavesEverythingAsBefore()
    {
        TestWorld w;
        twoAssociations(w);
        // Makes the store refuse the removal of the association itself. Volunteers and enrollments
        // belong to the same operation, so none of them may be missing afterwards.
        QVERIFY(w.refuseWrites(TableId::Associazioni, QStringLiteral("DELETE")));
        const auto associations = w.rows(TableId::Associazioni);
        const auto volunteers = w.rows(TableId::Part);
        const auto enrollments = w.rows(TableId::Presenze);
        Session& s = w.open();
        Form3& f = open(s);
        QVERIFY(pick(f.cmbass, QStringLiteral("CROCE VERDE")));
        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(
            w, f.cmdann,
            QStringLiteral("Errore dell'archivio \"ASSOCIAZIONI.mdb\": l'operazione non è stata eseguita."));
        QCOMPARE(w.rows(TableId::Associazioni), associations);
        QCOMPARE(w.rows(TableId::Part), volunteers);
        QCOMPARE(w.rows(TableId::Presenze), enrollments);
        // Besides the tables, the session's cursors must show all 3 volunteers and 4 enrollments
        // again; otherwise the windows would go on working with shortened lists.
        QCOMPARE(s.Data3().rowCount(), 3);
        QCOMPARE(s.Data4().rowCount(), 4);
        QVERIFY(!s.pointer.busy());
    }

    void activationByMode()
    {
        TestWorld w;
        twoAssociations(w);
        Session& s = w.open();
        // Opened from a row of the main window's association list: the row's first 50
        // characters, the name padded with blanks.
        s.state.assocsel = QStringLiteral("CROCE VERDE").leftJustified(50, QLatin1Char(' '));
        s.state.modoassociazioni = AssociationsOpening::FromList;
        // The selected name and the mode are set before this activation, because the activation
        // reads them to decide what to load.
        Form3& f = s.form3();
        QVERIFY(TestWorld::activate(&f));
        QCOMPARE(f.cmbass->text(), QStringLiteral("CROCE VERDE"));
        QCOMPARE(f.cod->text(), QStringLiteral("001"));
        QCOMPARE(f.num->text(), QStringLiteral("0002"));
        // The blanks that filled the name to 50 characters are removed from the session's
        // selection too, not just from the box.
        QCOMPARE(s.state.assocsel, QStringLiteral("CROCE VERDE"));
        QCOMPARE(s.state.modoassociazioni, AssociationsOpening::FromList);
        QCOMPARE(f.cmbass->entries(), (QStringList{QStringLiteral("ANPAS"), QStringLiteral("CROCE VERDE")}));

        // Coming back: the name field is emptied, the other fields keep their text.
        typeInto(f.indir, QStringLiteral("VIA X"));
        // Both windows have to be activated in turn, since the name is emptied by the activation
        // of Form3 and not by a change of mode.
        QVERIFY(comeBack(s, &f));
        QCOMPARE(f.cmbass->text(), QString());
        QCOMPARE(f.indir->text(), QStringLiteral("VIA X"));
        // The code remains while the name is gone, so after a return the boxes do not describe a
        // freshly picked association.
        QCOMPARE(f.cod->text(), QStringLiteral("001"));

        // From the menu: the name field is emptied, the rest stays.
        QVERIFY(TestWorld::activate(&s.form1()));
        QVERIFY(openFromMenu(s, "mnassagg", &f));
        // Opening through the menu sets the mode to Filled, replacing the FromList left by the
        // first opening.
        QCOMPARE(s.state.modoassociazioni, AssociationsOpening::Filled);
        QCOMPARE(f.cmbass->text(), QString());
        QCOMPARE(f.num->text(), QStringLiteral("0002"));
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

// Runs the private slots in a QApplication, which the windows need. The moc output included below
// belongs to the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(AssociationsTest)
#include "test_associations.moc"
#include "records/fields.h"
