// The certificates window and the certificate data file, on real files.
#include "desk/form1.h"
#include "platform/formcombo.h"
#include "printing/certificates.h"
#include "printing/form6.h"
#include "records/sidefiles.h"
#include "printing/marchcourse.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QBrush>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

// Serves both as the key of the course edition and as its first lesson day, so the same text turns
// up in the title row and, shortened to 01/03, as the first date of the header row.
const QString kCourse = QStringLiteral("PRIMO SOCCORSO");
const QString kStart = QStringLiteral("01/03/2021");
// The name column holds 31 characters, so the cut falls inside the third word: 13 + 1 + 11 + 1
// makes 26, and five more letters leave "ABBONDANZIERI SCARAMUCCIA MASSI". Changing this name
// means changing the cut forms spelled out in the tests.
const QString kLongName = QStringLiteral("ABBONDANZIERI SCARAMUCCIA MASSIMILIANO"); // 38 characters

// One certificate in the data file is four CRLF lines: the name between bars, then three lines
// holding a single blank between bars. An empty name gives "||" with no blank, which tells it
// apart from the other three lines.
QByteArray block(const QByteArray& name)
{
    return "|" + name + "|\r\n| |\r\n| |\r\n| |\r\n";
}

// Puts dir first on the program search path for the life of the object.
class SearchPath {
public:
    // The old value is saved in the initializer list, before the body overwrites the variable.
    // With only set, dir is the whole path, so a program installed on the test machine cannot be
    // picked up by chance; without it, dir merely wins over the rest and system tools stay
    // reachable.
    explicit SearchPath(const QString& dir, bool only = false) : old_(qgetenv("PATH"))
    {
        qputenv("PATH", only ? QFile::encodeName(dir) : QFile::encodeName(dir) + ':' + old_);
    }
    // Putting the path back in the destructor also covers a test that leaves early through a
    // failed QVERIFY, so later tests in the same process do not inherit the altered path.
    ~SearchPath() { qputenv("PATH", old_); }

private:
    // The raw bytes of the variable, kept unconverted so that they go back exactly as they were.
    QByteArray old_;
};

// Four volunteers of the course and one of another course, as the desk left them: the
// course chosen, both dates set.
void fill(TestWorld& w)
{
    w.addCourse(kCourse, tenDays());
    w.addCourse(QStringLiteral("ANTINCENDIO"), {kStart});
    // This volunteer shares the start date with the others, so only the course name can keep the
    // row out of the list.
    w.enroll(QStringLiteral("ANTINCENDIO"), kStart, QStringLiteral("0010009"), QStringLiteral("ALTRO CORSISTA"),
             QStringLiteral("CROCE VERDE"), {kStart});
    // Enrolled out of alphabetical order on purpose of the sort check: the expected rows run
    // ABBONDANZIERI, BIANCHI, ROSSI, VERDI. The day numbers count from 1, so VERDI has presences
    // on 01/03 and 03/03, a count of 2.
    w.enroll(kCourse, kStart, QStringLiteral("0010001"), QStringLiteral("VERDI ANNA"), QStringLiteral("CROCE VERDE"),
             attended({1, 3}));
    w.enroll(kCourse, kStart, QStringLiteral("0010002"), QStringLiteral("ROSSI MARIO"), QStringLiteral("CROCE VERDE"),
             attended({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    w.enroll(kCourse, kStart, QStringLiteral("0010003"), QStringLiteral("BIANCHI LUCA"), QStringLiteral("CROCE VERDE"));
    // A date that is not the course's day 2 is no presence.
    QStringList other(10);
    // Index 1 is the slot of day 2, which is 02/03/2021. The date stored there is that of day 3,
    // so it matches neither its own slot nor counts for the other day, and the expected count is
    // 00.
    other[1] = QStringLiteral("03/03/2021");
    w.enroll(kCourse, kStart, QStringLiteral("0020001"), kLongName, QStringLiteral("ANPAS"), other);
    w.setLastUsed(kCourse, kStart, QStringLiteral("05/03/2021"));
}

// The certificates window opened from its menu entry, its activation run.
Form6* openFromMenu(Session& s)
{
    // Going through the menu action rather than showing the window directly makes the tests take
    // the user's path, activation included, which is what fills the list and empties the data
    // file.
    triggerMenu(s.form1(), "mnattsvol");
    Form6* f = &s.form6();
    // A null result means the window did not get the keyboard within two seconds; callers check it
    // with QVERIFY before touching the window.
    if (!waitForKeyboard(f, 2000))
        return nullptr;
    // Lets events still queued after the focus change be handled before a test looks at the rows
    // or overwrites the file.
    QApplication::processEvents();
    return f;
}

// The window opened on the world fill() makes.
Form6* openFilled(TestWorld& w)
{
    // The records must be in place before the session opens and the window is activated, because
    // the rows are built from them at that moment.
    fill(w);
    return openFromMenu(w.open());
}

QString certificateFile(const TestWorld& w)
{
    return w.path(QStringLiteral("volcert02.txt"));
}

// Leaves recognisable old content, so a test can tell a file that was emptied or rewritten from
// one that was not touched. Opening with WriteOnly alone truncates, so nothing written earlier
// survives in front of it.
void writeJunk(const TestWorld& w)
{
    QFile f(certificateFile(w));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("vecchio contenuto\r\n");
}

// A volunteer's row has the name padded to 31 characters, the count in brackets at 31 to 34, then
// the days. Here 11 + 20 gives 31, "(10)  X  " ends at 40 with its X at 37, and nine groups of 7
// bring the length to 103, with an X at each step of 7.
const QString kRossi = QStringLiteral("ROSSI MARIO") + QString(20, QLatin1Char(' ')) + QStringLiteral("(10)  X  ")
                       + QStringLiteral("    X  ").repeated(9);
// The dates begin at 12 + 23 = 35 and are 7 apart, so each slash falls at 37 + 7k, the same column
// as the X of that day in a volunteer's row.
const QString kHeader = QStringLiteral("PARTECIPANTI") + QString(23, QLatin1Char(' '))
                        + QStringLiteral("01/03  02/03  03/03  04/03  05/03  06/03  07/03  08/03  09/03  10/03");

} // namespace

// QTest runs the private slots one after the other, and a slot whose name ends in _data supplies
// the rows for the slot of the same name. Each test builds its own TestWorld, so files, records
// and session state are not carried from one to the next.
class CertificatesTest : public QObject {
    Q_OBJECT

private slots:
    void windowCarriesItsControls()
    {
        TestWorld w;
        Session& s = w.open();
        Form6* f = openFromMenu(s);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Stampa Attestati"));
        QCOMPARE(f->objectName(), QStringLiteral("Form6"));
        // The object names are looked up as text, apart from the member pointers used below, and
        // the name is printed when one is not found.
        for (const char* name : {"List1", "Label1", "tbnumpres", "cmdstampasel", "cmdstampa", "cmdesci"})
            QVERIFY2(f->findChild<QWidget*>(QString::fromLatin1(name)), name);
        QCOMPARE(f->List1->toolTip(), QStringLiteral("Cliccare per selezionare gli attestati da stampare."));
        QCOMPARE(f->List1->selectionMode(), QAbstractItemView::MultiSelection);
        QCOMPARE(f->List1->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(f->List1->font().pointSizeF(), 8.25);
        QCOMPARE(f->Label1->text(), QStringLiteral("Numero minimo presenze:"));
        QCOMPARE(f->Label1->buddy(), static_cast<QWidget*>(f->tbnumpres));
        QCOMPARE(f->cmdstampasel->text(), QStringLiteral("Stampa selezionati"));
        QCOMPARE(f->cmdstampasel->toolTip(),
                 QStringLiteral("Premere per la stampa degli attestati dei soli selezionati."));
        QCOMPARE(f->cmdstampa->text(), QStringLiteral("Stampa tutti"));
        QCOMPARE(f->cmdstampa->toolTip(),
                 QStringLiteral("Premere per la stampa di tutti gli attestati contenuti nella lista."));
        QCOMPARE(f->cmdesci->text(), QStringLiteral("Esci"));
        QCOMPARE(f->cmdesci->toolTip(), QStringLiteral("Premere per uscire dalla stampa degli attestati."));
        // The list above, the minimum on the left and the three buttons on the right under it.
        QVERIFY(f->tbnumpres->geometry().top() > f->List1->geometry().bottom());
        // Horizontal order is checked edge against edge instead of by fixed positions, so a change
        // of font or style may move the controls as long as they do not overlap or swap.
        QVERIFY(f->Label1->geometry().right() <= f->tbnumpres->geometry().left());
        QVERIFY(f->tbnumpres->geometry().right() < f->cmdstampasel->geometry().left());
        QVERIFY(f->cmdstampasel->geometry().right() < f->cmdstampa->geometry().left());
        QVERIFY(f->cmdstampa->geometry().right() < f->cmdesci->geometry().left());

        QTest::mouseClick(f->cmdesci, Qt::LeftButton);
        QVERIFY(!f->isVisible());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void activationListsTheCourseAndEmptiesTheFile()
    {
        TestWorld w;
        fill(w);
        // Written before the session opens, so the empty file found afterwards can only come from
        // opening the program and the window.
        writeJunk(w);
        Session& s = w.open();
        Form6* f = openFromMenu(s);
        QVERIFY(f);
        QCOMPARE(fileBytes(certificateFile(w)), QByteArray());
        // The file has to be emptied, not removed.
        QVERIFY(QFile::exists(certificateFile(w)));
        QCOMPARE(f->tbnumpres->text(), QStringLiteral("1"));
        const QStringList expected{
            QStringLiteral("PRIMO SOCCORSO del 01/03/2021"),
            QString(),
            kHeader,
            QString(),
            QStringLiteral("ABBONDANZIERI SCARAMUCCIA MASSI(00)") + QString(68, QLatin1Char(' ')),
            QStringLiteral("BIANCHI LUCA") + QString(19, QLatin1Char(' ')) + QStringLiteral("(00)")
                + QString(68, QLatin1Char(' ')),
            kRossi,
            QStringLiteral("VERDI ANNA") + QString(21, QLatin1Char(' ')) + QStringLiteral("(02)  X")
                + QString(13, QLatin1Char(' ')) + QLatin1Char('X') + QString(51, QLatin1Char(' ')),
        };
        QCOMPARE(listRows(f->List1), expected);
        // Rows 0 to 3 are the title, a blank, the header and a blank; volunteers start at row 4.
        // Days without a presence are filled with blanks, so a row with no X is as long as a full
        // one: 31 + 4 + 68 = 103.
        for (int i = 4; i < expected.size(); ++i)
            QCOMPARE(expected[i].size(), 103);
        // Each X under the middle of its day's date.
        for (int k = 0; k < 10; ++k)
            QCOMPARE(expected[2][37 + 7 * k], QLatin1Char('/'));
        for (int k = 0; k < 10; ++k)
            QCOMPARE(kRossi[37 + 7 * k], QLatin1Char('X'));
        QCOMPARE(s.Data4().recordSource().text(),
                 QStringLiteral("select * from PRESENZE order by PRESCORSO, PRESCODATA, PRESNOME"));

        // Coming back empties the file again, clears the selections and the minimum.
        clickRow(f->List1, 6);
        QVERIFY(f->List1->item(6)->isSelected());
        f->tbnumpres->setText(QStringLiteral("4"));
        writeJunk(w);
        // The main window has to take the activation first; otherwise the certificates window
        // would already be active and there would be no new activation to test.
        QVERIFY(TestWorld::activate(&s.form1()));
        QVERIFY(TestWorld::activate(f));
        QCOMPARE(fileBytes(certificateFile(w)), QByteArray());
        QCOMPARE(f->tbnumpres->text(), QStringLiteral("1"));
        QVERIFY(f->List1->selectedItems().isEmpty());
        QCOMPARE(listRows(f->List1), expected);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void anotherEditionListsNoVolunteer()
    {
        TestWorld w;
        fill(w);
        Session& s = w.open();
        // Changed after the session opened but before the window is shown, which proves that
        // activation reads the desk's field as it stands. The four heading rows remain, and the
        // title repeats the typed date even though no enrolment matches it.
        ui(s).datain->setText(QStringLiteral("02/03/2021")); // typed by hand: not the course's start
        Form6* f = openFromMenu(s);
        QVERIFY(f);
        QCOMPARE(f->List1->count(), 4);
        QCOMPARE(f->List1->item(0)->text(), QStringLiteral("PRIMO SOCCORSO del 02/03/2021"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void printAllWritesTheBlocksThenStartsTheMerge()
    {
        TestWorld w;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        QByteArray atStart;
        // Reads the file at the instant the launcher is called. Comparing only after the click
        // would miss a file still open or half written when the merge program starts.
        w.launcher.onStart = [&](const QString&) { atStart = fileBytes(certificateFile(w)); };
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        // With the minimum at 1, ROSSI (10) and VERDI (2) pass and the two volunteers at 00 do
        // not. The heading rows are left out as well, as the next case shows: at minimum 0 the
        // file still holds just the four volunteers.
        const QByteArray expected = block("ROSSI MARIO") + block("VERDI ANNA");
        QCOMPARE(fileBytes(certificateFile(w)), expected);
        QCOMPARE(w.launcher.started, QStringList{QStringLiteral("duduzoruz4")});
        QCOMPARE(atStart, expected); // complete and closed when the merge starts
        QCOMPARE(s.state.modoattestati, CertificateMode::All);
        QCOMPARE(s.state.minpresenze, std::int16_t(1));
        QVERIFY(!s.pointer.busy());

        // The minimum at 0: every volunteer, the long name cut to 31 characters.
        f->tbnumpres->setText(QStringLiteral("0"));
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        QCOMPARE(fileBytes(certificateFile(w)), block("ABBONDANZIERI SCARAMUCCIA MASSI") + block("BIANCHI LUCA")
                                                    + block("ROSSI MARIO") + block("VERDI ANNA"));
        // Each click starts the merge program once, and the second print replaces the file instead
        // of adding to it.
        QCOMPARE(w.launcher.started.size(), 2);
        QUENDRA_VERIFY_MESSAGES(w); // "Stampa tutti" shows no message
    }

    void printSelectedCountsThenStartsTheMerge()
    {
        TestWorld w;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        // The list is in multi-selection mode, so a plain click toggles one row and leaves the
        // others alone. That is why the second click on row 4 removes it.
        clickRow(f->List1, 5); // BIANCHI, 00: below the minimum
        clickRow(f->List1, 6); // ROSSI
        clickRow(f->List1, 7); // VERDI
        clickRow(f->List1, 4);
        clickRow(f->List1, 4); // a second click takes the row out again
        QVERIFY(!f->List1->item(4)->isSelected());
        f->tbnumpres->setText(QStringLiteral("2"));
        // Three rows stay selected, but BIANCHI's 0 is under the minimum of 2. The message counts
        // the certificates written, not the rows selected.
        w.messages.expect(QStringLiteral("Attestati stampati:  2"));
        // Starts with a dummy entry so that the later comparison with an empty list fails if the
        // hook did not run at all, instead of passing on its initial value.
        QStringList startedWhileShown{QStringLiteral("-")};
        QByteArray fileWhileShown;
        w.messages.whileShown = [&](const QString&) {
            startedWhileShown = w.launcher.started;
            fileWhileShown = fileBytes(certificateFile(w));
        };
        QTest::mouseClick(f->cmdstampasel, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        const QByteArray expected = block("ROSSI MARIO") + block("VERDI ANNA");
        // The file is already complete while the count is on screen, so the order is write, tell,
        // start.
        QCOMPARE(fileWhileShown, expected);
        QCOMPARE(startedWhileShown, QStringList()); // started after the message was closed
        QCOMPARE(w.launcher.started, QStringList{QStringLiteral("duduzoruz4")});
        QCOMPARE(fileBytes(certificateFile(w)), expected);
        QCOMPARE(s.state.modoattestati, CertificateMode::Selected);
        QCOMPARE(s.state.minpresenze, std::int16_t(2));
        QVERIFY(!s.pointer.busy());
    }

    // The windowing system may tell of an activation only after the window was hidden
    // (Esci clicked before the focus came back from the message box): the file stays for
    // the merge program, and the window keeps its minimum and selection.
    void esciRightAfterPrintingKeepsTheFile()
    {
        TestWorld w;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        clickRow(f->List1, 6); // ROSSI
        f->tbnumpres->setText(QStringLiteral("3"));
        QUENDRA_CLICK_TOLD(w, f->cmdstampasel, QStringLiteral("Attestati stampati:  1"));
        QTest::mouseClick(f->cmdesci, Qt::LeftButton);
        QVERIFY(!f->isVisible());
        // Sent by hand to the hidden window, to reproduce the late activation without depending on
        // the timing of the window system. If it were handled as a normal activation, it would
        // empty the file that the merge program is about to read.
        QEvent late(QEvent::WindowActivate);
        QApplication::sendEvent(f, &late);
        QApplication::processEvents();
        QCOMPARE(fileBytes(certificateFile(w)), block("ROSSI MARIO"));
        QCOMPARE(f->tbnumpres->text(), QStringLiteral("3"));
        QVERIFY(f->List1->item(6)->isSelected());

        // Shown again from the main window's menu entry, it is activated anew.
        s.form1().activateWindow();
        // The main window must really hold the keyboard before the menu is used, so that the
        // certificates window gains it anew and its activation runs.
        QVERIFY(waitForKeyboard(&s.form1(), 2000));
        QVERIFY(openFromMenu(s));
        QCOMPARE(fileBytes(certificateFile(w)), QByteArray());
        QCOMPARE(f->tbnumpres->text(), QStringLiteral("1"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void minimumAboveEveryCount()
    {
        TestWorld w;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        // One more than the ten days of the course, so not even a full attendance passes.
        f->tbnumpres->setText(QStringLiteral("11"));
        writeJunk(w);
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        // With nobody to certify the file is still rewritten as empty and the merge program is
        // still started; the old content must not be merged again.
        QVERIFY(QFile::exists(certificateFile(w)));
        QCOMPARE(fileBytes(certificateFile(w)), QByteArray());
        QCOMPARE(w.launcher.started, QStringList{QStringLiteral("duduzoruz4")});

        // Selects the heading rows along with the volunteers. Their characters at 32 and 33 hold
        // no number here: the title is only 29 characters long and the header has blanks there, so
        // they fall under the minimum too.
        for (int row = 0; row < f->List1->count(); ++row)
            clickRow(f->List1, row);
        writeJunk(w);
        QUENDRA_CLICK_TOLD(w, f->cmdstampasel, QStringLiteral("Attestati stampati:  0"));
        QCOMPARE(fileBytes(certificateFile(w)), QByteArray());
        QCOMPARE(w.launcher.started.size(), 2);
        QVERIFY(!s.pointer.busy());
    }

    void selectedTitleRowsAreHandledLikeVolunteers()
    {
        TestWorld w;
        // Positions 33-34 of the title row read 07.
        const QString course = QStringLiteral("CORSO DI AGGIORNAMENTO TURNO N. 07");
        w.addCourse(course, {kStart});
        w.enroll(course, kStart, QStringLiteral("0010001"), QStringLiteral("NERI PAOLA"), QStringLiteral("ANPAS"),
                 {kStart});
        w.setLastUsed(course, kStart, kStart);
        Session& s = w.open();
        Form6* f = openFromMenu(s);
        QVERIFY(f);
        QCOMPARE(f->List1->item(0)->text().mid(32, 2), QStringLiteral("07"));
        // The title, the blank row under it and the volunteer. "Stampa selezionati" goes by the
        // position of the characters in a row and does not ask what kind of row it is.
        clickRow(f->List1, 0);
        clickRow(f->List1, 1);
        clickRow(f->List1, 4);

        // Minimum 0: the empty row gives a block with nothing between its bars.
        f->tbnumpres->setText(QStringLiteral("0"));
        w.messages.expect(QStringLiteral("Attestati stampati:  3"));
        QTest::mouseClick(f->cmdstampasel, Qt::LeftButton);
        QCOMPARE(fileBytes(certificateFile(w)),
                 block("CORSO DI AGGIORNAMENTO TURNO N.") + block("") + block("NERI PAOLA"));

        // Minimum 5: the title reads 7 and passes, the volunteer with one day does not.
        f->tbnumpres->setText(QStringLiteral("5"));
        w.messages.expect(QStringLiteral("Attestati stampati:  1"));
        QTest::mouseClick(f->cmdstampasel, Qt::LeftButton);
        QCOMPARE(fileBytes(certificateFile(w)), block("CORSO DI AGGIORNAMENTO TURNO N."));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.launcher.started.size(), 2);
    }

    void courseWithoutEnrollments()
    {
        TestWorld w;
        w.addCourse(kCourse, tenDays());
        w.setLastUsed(kCourse, kStart, kStart);
        Session& s = w.open();
        Form6* f = openFromMenu(s);
        QVERIFY(f);
        QCOMPARE(f->List1->count(), 4);
        writeJunk(w);
        // The minimum is still 1 from the activation. With no volunteer rows the loop has nothing
        // to write, yet the old content goes and the merge program is started as usual.
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        QCOMPARE(fileBytes(certificateFile(w)), QByteArray());
        QCOMPARE(w.launcher.started, QStringList{QStringLiteral("duduzoruz4")});
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void namesAreWrittenInWindows1252()
    {
        TestWorld w;
        w.addCourse(kCourse, {kStart});
        w.enroll(kCourse, kStart, QStringLiteral("0010001"), QStringLiteral("NICOLÒ FERRÈ"), QStringLiteral("ANPAS"),
                 {kStart});
        // Ł has no Windows-1252 byte; € has one (0x80).
        w.enroll(kCourse, kStart, QStringLiteral("0010002"), QStringLiteral("ŁUKASZ €"), QStringLiteral("ANPAS"),
                 {kStart});
        w.setLastUsed(kCourse, kStart, kStart);
        Session& s = w.open();
        Form6* f = openFromMenu(s);
        QVERIFY(f);
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        // In alphabetical order Ł stands with L, before N.
        QCOMPARE(fileBytes(certificateFile(w)), block("?UKASZ \x80") + block("NICOL\xD2 FERR\xC8"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The second column picks the button, so both ways of printing are shown to refuse the
    // minimum.
    void minimumThatIsNoWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selected");
        QTest::newRow("empty, all") << QString() << false;
        QTest::newRow("empty, selected") << QString() << true;
        QTest::newRow("blanks") << QStringLiteral("   ") << false;
        QTest::newRow("text") << QStringLiteral("due") << false;
        QTest::newRow("text, selected") << QStringLiteral("due") << true;
        QTest::newRow("digits then text") << QStringLiteral("2x") << false;
        // One past the top of a signed 16-bit number; the row after it is one past the bottom.
        // Both are refused, not wrapped round to the other end.
        QTest::newRow("above 16 bits") << QStringLiteral("32768") << false;
        QTest::newRow("below 16 bits") << QStringLiteral("-32769") << true;
        QTest::newRow("huge") << QStringLiteral("99999999999999999999") << false;
        // A point and a comma each serve as decimal separator, but only one may appear; a
        // thousands separator is not accepted.
        QTest::newRow("two separators") << QStringLiteral("1.000,5") << false;
        QTest::newRow("sign alone") << QStringLiteral("-") << false;
    }

    void minimumThatIsNoWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, selected);
        TestWorld w;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        // A selected volunteer makes sure that a refused "Stampa selezionati" is refused because
        // of the minimum and not for lack of rows.
        clickRow(f->List1, 6);
        f->tbnumpres->setText(text);
        writeJunk(w);
        w.messages.expect(
            QStringLiteral("Numero minimo presenze non valido: inserire un numero intero da -32768 a 32767."));
        QTest::mouseClick(selected ? f->cmdstampasel : f->cmdstampa, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        // The minimum is checked before the file is opened, so a refusal leaves the old bytes in
        // place, starts nothing and keeps the session's minimum and mode at their starting values.
        QCOMPARE(fileBytes(certificateFile(w)), QByteArray("vecchio contenuto\r\n"));
        QCOMPARE(w.launcher.started, QStringList());
        QCOMPARE(s.state.minpresenze, std::int16_t(0));
        QCOMPARE(s.state.modoattestati, CertificateMode::None);
    }

    void minimumIsRoundedHalfToEven_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minimum");
        QTest::newRow("whole") << QStringLiteral("3") << 3;
        QTest::newRow("blanks around") << QStringLiteral(" 3 ") << 3;
        QTest::newRow("leading zeros") << QStringLiteral("0007") << 7;
        QTest::newRow("plus sign") << QStringLiteral("+2") << 2;
        QTest::newRow("negative") << QStringLiteral("-1") << -1;
        QTest::newRow("top of range") << QStringLiteral("32767") << 32767;
        QTest::newRow("bottom of range") << QStringLiteral("-32768") << -32768;
        // An exact half goes to the even neighbour: 2,5 lies between 2 and 3 and gives 2, while
        // 3,5 gives 4. Anything beyond the half goes to the nearest number, so 2,5001 gives 3.
        QTest::newRow("comma half to even, down") << QStringLiteral("2,5") << 2;
        QTest::newRow("point half to even, down") << QStringLiteral("2.5") << 2;
        QTest::newRow("half to even, up") << QStringLiteral("3,5") << 4;
        QTest::newRow("half of nothing") << QStringLiteral("0.5") << 0;
        QTest::newRow("just above half") << QStringLiteral("2,5001") << 3;
        QTest::newRow("below half") << QStringLiteral("1,49") << 1;
        // The sign does not change the rule: -2.5 goes to the even -2, not down to -3.
        QTest::newRow("negative half") << QStringLiteral("-2.5") << -2;
        QTest::newRow("no whole part") << QStringLiteral(",7") << 1;
        // The range is applied after rounding. 32767,4 becomes 32767 and is accepted, while
        // 32767,5 would round to 32768 and is refused, as the window test below checks.
        QTest::newRow("rounds into the range") << QStringLiteral("32767,4") << 32767;
    }

    void minimumIsRoundedHalfToEven()
    {
        QFETCH(QString, text);
        QFETCH(int, minimum);
        // Comparing with a filled optional also fails when the text is refused, so a refusal
        // cannot pass for a 0.
        QCOMPARE(minimumPresences(text), std::optional<std::int16_t>(std::int16_t(minimum)));
    }

    void roundedMinimumDecidesThroughTheWindow()
    {
        TestWorld w;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        f->tbnumpres->setText(QStringLiteral("2,5")); // 2: VERDI's two days are enough
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        QCOMPARE(s.state.minpresenze, std::int16_t(2));
        QCOMPARE(fileBytes(certificateFile(w)), block("ROSSI MARIO") + block("VERDI ANNA"));
        // 2.51 is past the half and becomes 3, which leaves out VERDI with her two days; at 2,5
        // she was still in.
        f->tbnumpres->setText(QStringLiteral("2.51")); // 3
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        QCOMPARE(fileBytes(certificateFile(w)), block("ROSSI MARIO"));
        QCOMPARE(minimumPresences(QStringLiteral("32767,5")), std::nullopt);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void fileThatCannotBeWritten()
    {
        TestWorld w;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        // The folder "manca" does not exist, so the file cannot be created. The path is changed
        // only after the window is open, so that its activation has already worked on the normal
        // file.
        s.state.fileattestati = QDir::toNativeSeparators(w.path(QStringLiteral("manca/volcert02.txt")));
        const QString message =
            QStringLiteral("Impossibile scrivere il file degli attestati %1. Nessun attestato stampato.")
                .arg(s.state.fileattestati);
        w.messages.expect(message);
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        clickRow(f->List1, 6);
        w.messages.expect(message); // and no count
        QTest::mouseClick(f->cmdstampasel, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        // A failed write ends the print: no merge program is started on a missing or old file, and
        // the wait pointer is given back.
        QCOMPARE(w.launcher.started, QStringList());
        QVERIFY(!s.pointer.busy());
    }

    void theRealMergeProgramFindsTheFileComplete()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString copy = bin.filePath(QStringLiteral("copia.txt"));
        const QString args = bin.filePath(QStringLiteral("argomenti.txt"));
        TestWorld w;
        // Copies what it finds, then tells how many arguments it was given.
        QFile script(bin.filePath(QStringLiteral("duduzoruz4")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral("#!/bin/sh\ncp '%1' '%2.tmp' && mv '%2.tmp' '%2'\necho $# > '%3.tmp' && mv '%3.tmp' '%3'\n")
                .arg(certificateFile(w), copy, args)
                .toLocal8Bit());
        // Closing flushes the text to disk before the script is made executable and run.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        SearchPath path(bin.path());
        QtLauncher real;
        w.useLauncher = &real;
        Form6* f = openFilled(w);
        QVERIFY(f);
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        // The program runs on its own beside the window, so the click returns before it has
        // finished and the test has to poll for its last file.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(args), 20000);
        QCOMPARE(fileBytes(copy), block("ROSSI MARIO") + block("VERDI ANNA"));
        // The office's program is called without arguments; it is expected to know the data file
        // by itself. QUENDRA's own program, tested further down, gets four.
        QCOMPARE(fileBytes(args), QByteArray("0\n"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The office's own merge program found on the search path but failing to start (its
    // interpreter is gone): the message names it, and QUENDRA's is not started instead.
    void aMergeProgramThatCannotBeStarted()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        QFile script(bin.filePath(QStringLiteral("duduzoruz4")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The file exists and is executable, so the search finds it, but the system cannot run it
        // without its interpreter. That separates "found but not startable" from "not found",
        // which has a different message and a different outcome.
        script.write("#!/nonexistent/interpreter\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        SearchPath path(bin.path(), true);
        QtLauncher real;
        TestWorld w;
        w.useLauncher = &real;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        const QString message = QStringLiteral(
                                    "Impossibile avviare il programma duduzoruz4. Il file degli attestati "
                                    "%1 resta scritto: la stampa degli attestati si può avviare a mano.")
                                    .arg(QDir::toNativeSeparators(certificateFile(w)));
        w.messages.expect(message);
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        QCOMPARE(fileBytes(certificateFile(w)), block("ROSSI MARIO") + block("VERDI ANNA"));

        clickRow(f->List1, 7);
        // Two messages belong to this click: first the count, since the certificates are written
        // and counted before the start is tried, then the failure of the start.
        w.messages.expect(QStringLiteral("Attestati stampati:  1"));
        QUENDRA_CLICK_TOLD(w, f->cmdstampasel, message);
        QCOMPARE(fileBytes(certificateFile(w)), block("VERDI ANNA"));
        // This is the folder where quendra-attestati puts its PDFs, so its absence shows that the
        // program was not run as a substitute.
        QVERIFY(!QDir(w.path(QStringLiteral("Attestati"))).exists());
        QVERIFY(!s.pointer.busy());
    }

    // Neither the office's merge program nor QUENDRA's can be found: the file stays.
    void noMergeProgramAtAll()
    {
        QTemporaryDir bin; // nothing in it
        QVERIFY(bin.isValid());
        // The empty folder is the whole search path, so the outcome does not depend on what is
        // installed on the machine.
        SearchPath path(bin.path(), true);
        QtLauncher real;
        TestWorld w;
        w.useLauncher = &real;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        QUENDRA_CLICK_TOLD(w, f->cmdstampa,
                           QStringLiteral("Impossibile avviare il programma degli attestati: duduzoruz4 non è nel "
                                          "PATH e quendra-attestati non si trova. Il file degli attestati %1 resta "
                                          "scritto: la stampa degli attestati si può avviare a mano.")
                               .arg(QDir::toNativeSeparators(certificateFile(w))));
        QCOMPARE(fileBytes(certificateFile(w)), block("ROSSI MARIO") + block("VERDI ANNA"));
        QVERIFY(!s.pointer.busy());
    }

    // Without the office's merge program, QUENDRA's is started at the same moment, in the
    // working folder, on the desk's course and start date and the minimum.
    void ownMergeProgramWhenTheOfficeHasNone()
    {
        TestWorld w;
        // Makes the test launcher treat the office's program as not found, which is the case in
        // which QUENDRA's own takes over.
        w.launcher.missing << QStringLiteral("duduzoruz4");
        Form6* f = openFilled(w);
        QVERIFY(f);
        QByteArray atStart;
        w.launcher.onStart = [&](const QString&) { atStart = fileBytes(certificateFile(w)); };
        f->tbnumpres->setText(QStringLiteral("2"));
        QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        QCOMPARE(w.launcher.started, QStringList{QStringLiteral("quendra-attestati")});
        const QString folder = QDir::toNativeSeparators(w.folder());
        // The arguments in order: working folder in native form, course, start date as shown on
        // the desk, and the minimum as a plain number. The folder is also passed separately as the
        // directory to run in.
        QCOMPARE(w.launcher.arguments.value(0), (QStringList{folder, kCourse, kStart, QStringLiteral("2")}));
        QCOMPARE(w.launcher.folders.value(0), w.folder());
        QCOMPARE(atStart, block("ROSSI MARIO") + block("VERDI ANNA"));

        clickRow(f->List1, 6);
        QUENDRA_CLICK_TOLD(w, f->cmdstampasel, QStringLiteral("Attestati stampati:  1"));
        QCOMPARE(w.launcher.started,
                 (QStringList{QStringLiteral("quendra-attestati"), QStringLiteral("quendra-attestati")}));
        // The hook runs again at the second start and overwrites its copy, so this is the file as
        // the second run found it: ROSSI alone, the only row selected.
        QCOMPARE(atStart, block("ROSSI MARIO"));
    }

    // With no "duduzoruz4" on the search path the real quendra-attestati runs on what the
    // window wrote: a PDF per association, the certificates of the minimum's volunteers.
    void theWindowRunsQuendraAttestati()
    {
        QtLauncher real;
        TestWorld w;
        w.useLauncher = &real;
        Form6* f = openFilled(w);
        QVERIFY(f);
        f->tbnumpres->setText(QStringLiteral("2"));
        {
            // Limited to this block so that the usual path is back before pdftotext is looked for
            // below. The path is needed only while the click searches for the programs.
            SearchPath path(QFileInfo(QStringLiteral(QUENDRA_ATTESTATI)).absolutePath(), true);
            // Guards the test itself: if an office program lay beside the built one, it would be
            // started and the rest would test the wrong thing.
            QVERIFY(QStandardPaths::findExecutable(QStringLiteral("duduzoruz4")).isEmpty());
            QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
        }
        QUENDRA_VERIFY_MESSAGES(w);
        const QDir out(w.path(QStringLiteral("Attestati")));
        // ANPAS gets a PDF although its only volunteer has no presence. The slashes of the date
        // become hyphens, as a slash cannot stand in a file name.
        const QStringList expected{QStringLiteral("Attestati PRIMO SOCCORSO 01-03-2021 - ANPAS.pdf"),
                                   QStringLiteral("Attestati PRIMO SOCCORSO 01-03-2021 - CROCE VERDE.pdf")};
        // Each file takes its name only when it is whole.
        QTRY_COMPARE_WITH_TIMEOUT(out.entryList(QDir::Files, QDir::Name), expected, 30000);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {out.filePath(expected[1]), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString pages = QString::fromUtf8(text.readAllStandardOutput());
        // Collapses line breaks and runs of blanks, so a phrase is found even where the page
        // layout wraps it. The page count uses the unsimplified text, because the form feeds that
        // pdftotext puts after each page are blanks too and would be lost.
        const QString words = pages.simplified();
        QCOMPARE(pages.count(QLatin1Char('\f')), 3); // the cover and two certificates
        for (const QString& piece : {QStringLiteral("ROSSI MARIO"), QStringLiteral("VERDI ANNA"),
                                     QStringLiteral("nessun attestato: 0 presenze su 10, minimo richiesto 2"),
                                     QStringLiteral("10 su 10 (100%)"), QStringLiteral("2 su 10 (20%)")})
            QVERIFY2(words.contains(piece), qPrintable(piece));
        QVERIFY(QFile::exists(w.path(QStringLiteral("attestato.ini"))));
    }

    // The line beside the minimum follows it as it is typed, and the rows below it change
    // colour while their text stays.
    void countFollowsTheMinimum_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        // Rows 4 to 7 have the counts 0, 0, 10 and 2. A minimum of 3 therefore leaves rows 4, 5
        // and 7 below it and one certificate out of four.
        QTest::addColumn<QList<int>>("below"); // rows 4.. below the minimum
        QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("2 attestati su 4 iscritti con il minimo 1")
                           << QList<int>{4, 5};
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("4 attestati su 4 iscritti con il minimo 0")
                           << QList<int>{};
        QTest::newRow("3") << QStringLiteral("3") << QStringLiteral("1 attestati su 4 iscritti con il minimo 3")
                           << QList<int>{4, 5, 7};
        QTest::newRow("10") << QStringLiteral("10") << QStringLiteral("1 attestati su 4 iscritti con il minimo 10")
                            << QList<int>{4, 5, 7};
        QTest::newRow("11") << QStringLiteral("11") << QStringLiteral("0 attestati su 4 iscritti con il minimo 11")
                            << QList<int>{4, 5, 6, 7};
        QTest::newRow("2,5") << QStringLiteral("2,5") << QStringLiteral("2 attestati su 4 iscritti con il minimo 2")
                             << QList<int>{4, 5};
        // An unreadable minimum puts no row below it, so the list goes back to its normal colours
        // instead of keeping those of the last good value.
        QTest::newRow("text") << QStringLiteral("due") << QStringLiteral("Numero minimo presenze non valido")
                              << QList<int>{};
    }

    void countFollowsTheMinimum()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QList<int>, below);
        TestWorld w;
        Form6* f = openFilled(w);
        QVERIFY(f);
        Session& s = w.session();
        QCOMPARE(f->lblconteggio->text(), QStringLiteral("2 attestati su 4 iscritti con il minimo 1"));
        const QStringList before = listRows(f->List1);
        // Typed key by key into the box, as a person types.
        f->tbnumpres->setFocus();
        f->tbnumpres->selectAll();
        // The box is empty for a moment, which is not a valid minimum, and "10" passes through "1"
        // on the way. The line and colours must be right after the last key, whatever the steps
        // before it left behind.
        QTest::keyClick(f->tbnumpres, Qt::Key_Backspace);
        QTest::keyClicks(f->tbnumpres, typed);
        QCOMPARE(f->lblconteggio->text(), line);
        QCOMPARE(listRows(f->List1), before);
        for (int row = 0; row < f->List1->count(); ++row) {
            const QVariant colour = f->List1->item(row)->data(Qt::ForegroundRole);
            if (below.contains(row))
                QCOMPARE(colour.value<QBrush>().color(), Form6::belowMinimumColour());
            else
                QVERIFY2(!colour.isValid(), qPrintable(QString::number(row)));
        }
        // The line sits right under the minimum, left of the buttons.
        QVERIFY(f->lblconteggio->geometry().top() >= f->tbnumpres->geometry().bottom());
        QCOMPARE(f->lblconteggio->geometry().left(), f->Label1->geometry().left());
        QVERIFY(f->lblconteggio->geometry().right() < f->cmdstampasel->geometry().left());
        // Leaves out only the "due" row, which has no number to compare. The session takes the new
        // minimum while it is typed, without a print. "2,5" is spelled out because toInt would
        // give 0 for it, not the rounded 2.
        if (!below.isEmpty() || typed == QLatin1String("0"))
            QCOMPARE(int(s.state.certificateMinimum), typed == QLatin1String("2,5") ? 2 : typed.toInt());
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

// Supplies main with a QApplication, which the windows need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(CertificatesTest)
#include "test_certificates.moc"
