// The courses window: insert, modify and delete with their enrollment cascades.
#include "masters/form2.h"
#include "masterwindows.h"

#include <QLabel>
#include <QPushButton>

using namespace quendra;
using namespace quendra::test;

namespace {

// An enrollment's edition, volunteer and first day.
QStringList editionAndFirstDay(const Enrollment& e)
{
    // The row text ends with the first day even when it is empty, so an enrollment without days
    // reads "...|CROCE|". The start date and the first day are separate fields: changing a
    // course's start rewrites the former and leaves the latter.
    return {e.course, e.start, e.code, e.name, e.association, e.day[0]};
}

// The question asked before a deletion. A test that answers No passes it to the click macro; one
// that answers Yes queues it first, because a second message then reports the outcome.
const QString kDelete =
    QStringLiteral("L'annullamento del corso elimina anche tutte le iscrizioni a quel corso. Vuoi proseguire?");

} // namespace

// Qt Test runs the private slots one by one, feeding those with a matching _data slot one row at a
// time; the helpers above them stay outside that section so that they are not run as tests. Each
// test builds its own TestWorld, fills the tables, opens the session and then the window, so no
// test depends on rows left by another.
class CoursesTest : public QObject {
    Q_OBJECT

    // A course with two editions enrolled and a second course, as the cascades meet them.
    void twoCourses(TestWorld& w)
    {
        // The first date also becomes the course's start, which together with the name ties
        // enrollments to it.
        w.addCourse(QStringLiteral("PRIMO SOCCORSO"),
                    {QStringLiteral("01/03/2020"), QStringLiteral("02/03/2020"), QStringLiteral("03/03/2020")});
        w.addCourse(QStringLiteral("ANTINCENDIO"), {QStringLiteral("05/05/2020")});
        // The tests refer to the enrollments by position, 0 to 3 in the order added here, so a new
        // one belongs at the end. This is the only one with a first day, which shows whether a
        // cascade touches the days.
        w.enroll(QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("01/03/2020"), QStringLiteral("0010001"),
                 QStringLiteral("ROSSI"), QStringLiteral("CROCE"), {QStringLiteral("01/03/2020")});
        // Same course name but another start, and no course row carries that start. A cascade
        // matching on the name alone would wrongly change or remove this enrollment.
        w.enroll(QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("01/01/2019"), QStringLiteral("0010001"),
                 QStringLiteral("ROSSI"), QStringLiteral("CROCE"));
        w.enroll(QStringLiteral("ANTINCENDIO"), QStringLiteral("05/05/2020"), QStringLiteral("0010002"),
                 QStringLiteral("BIANCHI"), QStringLiteral("CROCE"));
        // The second enrollment of the 01/03/2020 edition, kept apart from the first by two
        // unrelated rows, so a cascade that stops at its first match, or at the first row that
        // differs, is caught.
        w.enroll(QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("01/03/2020"), QStringLiteral("0010002"),
                 QStringLiteral("BIANCHI"), QStringLiteral("CROCE"));
    }

    // Within one session this returns the same window each time, so text left in its boxes
    // survives a second call.
    Form2& open(Session& s) { return opened(s, "mncorsoagg", s.form2()); }

    // Writes all ten boxes, not just those listed: value(k) gives an empty string past the end of
    // the list. With a single date, dat[0] gets it and the other nine are emptied, including dates
    // loaded by an earlier pick.
    void setDates(Form2& f, const QStringList& dates)
    {
        for (int k = 0; k < 10; ++k)
            typeInto(f.dat[k], dates.value(k));
    }

private slots:
    void theWindowAndItsControls()
    {
        TestWorld w;
        // The names are chosen so that the two orders differ: by character code 'Z' comes before
        // 'a', while ignoring case "antincendio" comes first.
        w.addCourse(QStringLiteral("ZOOLOGIA"), {QStringLiteral("01/01/2020")});
        w.addCourse(QStringLiteral("antincendio"), {QStringLiteral("01/01/2020")});
        Session& s = w.open();
        Form2& f = open(s);
        QCOMPARE(f.windowTitle(), QStringLiteral("Aggiornamento corsi"));
        QVERIFY(!f.isModal());
        QCOMPARE(f.Combo1->objectName(), QStringLiteral("Combo1"));
        QCOMPARE(f.Combo1->toolTip(), QStringLiteral("Descrizione del corso."));
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Corso"));
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("Label1"))->buddy(), static_cast<QWidget*>(f.Combo1));
        for (int k = 1; k <= 10; ++k) {
            // Object names count from 1 and the dat array from 0, so "dat1" is dat[0] and "dat10"
            // is dat[9].
            auto* box = f.findChild<QLineEdit*>(QStringLiteral("dat%1").arg(k));
            QVERIFY(box);
            QCOMPARE(box->toolTip(), k == 1 ? QStringLiteral("Data di inizio del corso nel formato GG/MM/AAAA.")
                                            : QStringLiteral("Data nel formato GG/MM/AAAA."));
            const auto labels = f.findChildren<QLabel*>();
            // The label is found through its buddy, which also proves that the box has one. The
            // result must be tested against end() before it is dereferenced below.
            const auto it = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == box; });
            QVERIFY(it != labels.end());
            QCOMPARE((*it)->text(), QStringLiteral("Giorno %1").arg(k));
            QVERIFY((*it)->geometry().right() < box->geometry().left()); // label on the left
        }
        checkButtonRow({{f.cmdins, QStringLiteral("cmdins"), QStringLiteral("Inserimento"),
                         QStringLiteral("Premere per inserire un nuovo corso.")},
                        {f.cmdmod, QStringLiteral("cmdmod"), QStringLiteral("Modifica"),
                         QStringLiteral("Premere per modificare il corso.")},
                        {f.cmdann, QStringLiteral("cmdann"), QStringLiteral("Elimina"),
                         QStringLiteral("Premere per eliminare il corso.")},
                        {f.cmdesci, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                         QStringLiteral("Premere per uscire dall'aggiornamento corsi.")}},
                       f.dat[9]);
        // Load filled the list, sorted ignoring case.
        QCOMPARE(f.Combo1->entries(), (QStringList{QStringLiteral("antincendio"), QStringLiteral("ZOOLOGIA")}));

        // "Esci" hides it; the next opening shows it as it was, list not refilled.
        QVERIFY(pick(f.Combo1, QStringLiteral("ZOOLOGIA")));
        // ZOOLOGIA has a single date, so this value exists only in the window. Finding it after
        // reopening proves that the course was not loaded again.
        typeInto(f.dat[3], QStringLiteral("09/09/2021"));
        QTest::mouseClick(f.cmdesci, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        // The new row is added while the window is hidden and Data1 is refreshed, so a list filled
        // again at the next opening would count three entries instead of two.
        w.addCourse(QStringLiteral("NUOVO"), {QStringLiteral("01/01/2020")});
        s.Data1().refresh();
        QCOMPARE(&open(s), &f);
        QCOMPARE(f.Combo1->text(), QStringLiteral("ZOOLOGIA"));
        QCOMPARE(f.dat[0]->text(), QStringLiteral("01/01/2020"));
        QCOMPARE(f.dat[3]->text(), QStringLiteral("09/09/2021"));
        QCOMPARE(f.Combo1->count(), 2);
        // Picking a course records its name and its start in the session, and hiding and reopening
        // the window must not lose them.
        QCOMPARE(s.state.corsosel, QStringLiteral("ZOOLOGIA"));
        QCOMPARE(s.state.datacorsosel, QStringLiteral("01/01/2020"));
        // The main window's activation leaves the picked course alone.
        QVERIFY(comeBack(s, &f));
        QCOMPARE(s.state.corsosel, QStringLiteral("ZOOLOGIA"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void insertionStoresUpperCaseAndEmptiesTheWindow()
    {
        TestWorld w;
        Session& s = w.open();
        Form2& f = open(s);
        typeInto(f.Combo1, QStringLiteral("Primo soccorso"));
        // The two empty dates leave a gap that is stored as it is: the fourth date stays in the
        // fourth day and is not moved up. It is also earlier than the first one and still
        // accepted, so the dates need not be in order.
        setDates(f, {QStringLiteral("05/03/2020"), {}, {}, QStringLiteral("01/02/2020")});
        QUENDRA_CLICK_TOLD(w, f.cmdins, QStringLiteral("Corso inserito"));
        // A course row reads name, start, then the ten days. The start repeats the first date,
        // which is why 05/03/2020 appears twice.
        QCOMPARE(rowsText(w.courses(), everyField),
                 QStringLiteral("PRIMO SOCCORSO|05/03/2020|05/03/2020|||01/02/2020||||||"));
        QCOMPARE(f.Combo1->entries(), QStringList{QStringLiteral("PRIMO SOCCORSO")});
        QCOMPARE(f.Combo1->text(), QString());
        // A successful insertion empties all the boxes, so the next course can be typed without
        // clearing anything.
        for (QLineEdit* d : f.dat)
            QCOMPARE(d->text(), QString());
        QVERIFY(!s.pointer.busy());

        // A name of exactly 50 characters is accepted.
        typeInto(f.Combo1, QString(50, QLatin1Char('b')));
        typeInto(f.dat[0], QStringLiteral("05/03/20001")); // characters after the tenth are not looked at
        QUENDRA_CLICK_TOLD(w, f.cmdins, QStringLiteral("Corso inserito"));
        QCOMPARE(w.rows(TableId::Corsi).size(), 2);
        QCOMPARE(w.courses().at(1).name, QString(50, QLatin1Char('B')));
        // The check reads ten characters, but the whole text is stored, here all eleven.
        QCOMPARE(w.courses().at(1).day[0], QStringLiteral("05/03/20001"));
    }

    void namesAreStoredWithoutBlanksAroundOrInvisibleCharacters()
    {
        TestWorld w;
        Session& s = w.open();
        Form2& f = open(s);
        // The soft hyphen sits inside a word, so trimming the ends would not be enough: the
        // invisible characters have to go wherever they are. The blank between the two words is
        // visible and stays.
        pasteInto(f.Combo1, QStringLiteral(" \u200BPrimo soc\u00ADcorso\uFEFF  "));
        setDates(f, {QStringLiteral("05/03/2020")});
        QUENDRA_CLICK_TOLD(w, f.cmdins, QStringLiteral("Corso inserito"));
        QCOMPARE(w.courses().value(0).name, QStringLiteral("PRIMO SOCCORSO"));
    }

    void datesAreStoredWithoutBlanksOrTabsAround()
    {
        // "05/03/2026 " passes the check, which looks at ten characters; stored as typed,
        // no day's date could ever match it.
        TestWorld w;
        twoCourses(w);
        Session& s = w.open();
        Form2& f = open(s);
        typeInto(f.Combo1, QStringLiteral("nuovo"));
        // Three cases at once: a blank after the date, a tab before it, and a box with only blanks
        // and tabs, which must be stored as an empty day and not refused as a wrong date.
        setDates(f, {QStringLiteral("05/03/2026 "), QStringLiteral("\t12/03/2026"), QStringLiteral(" \t ")});
        QUENDRA_CLICK_TOLD(w, f.cmdins, QStringLiteral("Corso inserito"));
        // The two courses of the fixture come first, so the inserted one is the last line.
        QCOMPARE(rowsText(w.courses(), everyField).split(QLatin1Char('\n')).last(),
                 QStringLiteral("NUOVO|05/03/2026|05/03/2026|12/03/2026||||||||"));

        // Blanks alone in the first date are an empty first date.
        typeInto(f.Combo1, QStringLiteral("altro"));
        setDates(f, {QStringLiteral("   ")});
        QUENDRA_CLICK_TOLD(w, f.cmdins, QStringLiteral("Prima data obbligatoria."));

        // A modification stores them trimmed too, in the course and in its enrollments.
        QVERIFY(pick(f.Combo1, QStringLiteral("PRIMO SOCCORSO")));
        // The start is the same as before once trimmed, so the enrollments must still match the
        // edition. The third date, loaded by the pick, is emptied by setDates.
        setDates(f, {QStringLiteral(" 01/03/2020\t"), QStringLiteral("02/03/2020  ")});
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Corso modificato"));
        // The course is looked up by name because a modification may change its position among the
        // rows. Without this flag the test would pass even if the course had disappeared.
        bool found = false;
        for (const Course& c : w.courses()) {
            if (c.name != QLatin1String("PRIMO SOCCORSO"))
                continue;
            found = true;
            QCOMPARE(c.start, QStringLiteral("01/03/2020"));
            QCOMPARE(c.day[1], QStringLiteral("02/03/2020"));
        }
        QVERIFY(found);
        // The typed start had a leading blank, so a cascade copying the box's text untrimmed would
        // leave one here.
        for (const Enrollment& e : w.enrollments())
            QVERIFY(!e.start.contains(QLatin1Char(' ')));
    }

    void insertionRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("32/01/2020");
        // The missing first date is reported although the second is wrong too, which fixes the
        // order of the two checks.
        QTest::newRow("first date empty, others not checked")
            << QStringLiteral("NUOVO") << QStringList{{}, bad, QStringLiteral("01/01/2020")}
            << QStringLiteral("Prima data obbligatoria.");
        // An empty date in the middle does not end the check: the third is still read and refused
        // for its month 13.
        QTest::newRow("refused third date")
            << QStringLiteral("NUOVO") << QStringList{QStringLiteral("01/01/2020"), {}, QStringLiteral("15/13/2020")}
            << QStringLiteral("Data errata.");
        // A year of two digits is refused, even though day and month are valid.
        QTest::newRow("refused first date")
            << QStringLiteral("NUOVO") << QStringList{QStringLiteral("05/03/04")} << QStringLiteral("Data errata.");
        QTest::newRow("51 characters") << QString(51, QLatin1Char('x')) << QStringList{QStringLiteral("01/01/2020")}
                                       << QStringLiteral("Descrizione corso troppo lunga. Massimo 50 caratteri.");
        // The start differs from the stored 05/05/2020 and the insertion is still refused: a
        // course's name must be unique on its own, not together with its date.
        QTest::newRow("same name in another case")
            << QStringLiteral("Antincendio") << QStringList{QStringLiteral("01/01/2021")}
            << QStringLiteral("Corso già presente");
        // The server's collation ignores what cannot be seen, the files do not: removed at input.
        QTest::newRow("same name with invisible characters")
            << QStringLiteral("ANTI\u00ADNCENDIO\u200B") << QStringList{QStringLiteral("01/01/2021")}
            << QStringLiteral("Corso già presente");
        QTest::newRow("same name with blanks around")
            << QStringLiteral("  antincendio\t") << QStringList{QStringLiteral("01/01/2021")}
            << QStringLiteral("Corso già presente");
    }

    void insertionRefused()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, dates);
        QFETCH(QString, message);
        TestWorld w;
        w.addCourse(QStringLiteral("ANTINCENDIO"), {QStringLiteral("05/05/2020")});
        Session& s = w.open();
        Form2& f = open(s);
        pasteInto(f.Combo1, name);
        setDates(f, dates);
        QUENDRA_CLICK_TOLD(w, f.cmdins, message);
        QCOMPARE(rowsText(w.courses(), everyField), QStringLiteral("ANTINCENDIO|05/05/2020|05/05/2020|||||||||"));
        // The name is cleaned only in the value that is compared and stored. After a refusal the
        // box still shows exactly what was entered, blanks and invisible characters included, so
        // it can be corrected.
        QCOMPARE(f.Combo1->text(), name);
        for (int k = 0; k < 10; ++k)
            QCOMPARE(f.dat[k]->text(), dates.value(k));
        QVERIFY(!s.pointer.busy());
    }

    void modificationCarriesIntoExactlyTheEditionsEnrollments()
    {
        TestWorld w;
        twoCourses(w);
        Session& s = w.open();
        Form2& f = open(s);
        // The pick decides which course is modified; what is typed in the same box afterwards is
        // its new name.
        QVERIFY(pick(f.Combo1, QStringLiteral("PRIMO SOCCORSO")));
        QCOMPARE(f.dat[2]->text(), QStringLiteral("03/03/2020"));
        typeInto(f.Combo1, QStringLiteral("Primo soccorso base"));
        // The new start equals the second date, and the repetition is accepted.
        typeInto(f.dat[0], QStringLiteral("02/03/2020"));
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Corso modificato"));
        // The modified course now comes after ANTINCENDIO, although it was added first: the
        // modification replaces the row and does not edit it in place.
        QCOMPARE(rowsText(w.courses(), everyField),
                 QStringLiteral("ANTINCENDIO|05/05/2020|05/05/2020|||||||||\n"
                                "PRIMO SOCCORSO BASE|02/03/2020|02/03/2020|02/03/2020|03/03/2020|||||||"));
        // The enrollments keep their order. Rows 0 and 3 take both the new name and the new start;
        // row 0 keeps 01/03/2020 as its first day, and row 1 keeps the old name because its start
        // is 01/01/2019.
        QCOMPARE(rowsText(w.enrollments(), editionAndFirstDay),
                 QStringLiteral("PRIMO SOCCORSO BASE|02/03/2020|0010001|ROSSI|CROCE|01/03/2020\n"
                                "PRIMO SOCCORSO|01/01/2019|0010001|ROSSI|CROCE|\n"
                                "ANTINCENDIO|05/05/2020|0010002|BIANCHI|CROCE|\n"
                                "PRIMO SOCCORSO BASE|02/03/2020|0010002|BIANCHI|CROCE|"));
        QCOMPARE(f.Combo1->entries(),
                 (QStringList{QStringLiteral("ANTINCENDIO"), QStringLiteral("PRIMO SOCCORSO BASE")}));
        QCOMPARE(f.Combo1->text(), QString());
        QCOMPARE(f.dat[0]->text(), QString());
        QVERIFY(!s.pointer.busy());
    }

    void modificationWithTheFirstDateEmptied()
    {
        TestWorld w;
        twoCourses(w);
        Session& s = w.open();
        Form2& f = open(s);
        QVERIFY(pick(f.Combo1, QStringLiteral("ANTINCENDIO")));
        // Unlike an insertion, a modification accepts an empty first date, and the course is then
        // stored with an empty start.
        typeInto(f.dat[0], QString());
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Corso modificato"));
        QCOMPARE(rowsText(w.courses(), everyField).split(QLatin1Char('\n')).last(),
                 QStringLiteral("ANTINCENDIO|||||||||||"));
        // Position 2 is the ANTINCENDIO enrollment. Its start has to be emptied too, or it would
        // no longer match its course.
        QCOMPARE(w.enrollments().at(2).start, QString());
        QVERIFY(!s.pointer.busy());
    }

    void modificationRefused_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("badDay"); // 1-based, 0 for none
        QTest::addColumn<QString>("message");
        QTest::newRow("before any pick") << false << QStringLiteral("PRIMO SOCCORSO") << 0
                                         << QStringLiteral("Corso non trovato");
        // The course is looked for before its new name is tested.
        QTest::newRow("before any pick, no name") << false << QString() << 0 << QStringLiteral("Corso non trovato");
        // The new name is valid and free, so only the seventh date can cause the refusal: the
        // dates after the first are checked in a modification too.
        QTest::newRow("refused date in dat7")
            << true << QStringLiteral("NUOVO NOME") << 7 << QStringLiteral("Data errata.");
        QTest::newRow("51 characters") << true << QString(51, QLatin1Char('x')) << 0
                                       << QStringLiteral("Descrizione corso troppo lunga. Massimo 50 caratteri.");
        // The typed lower case name matches ANTINCENDIO, a course other than the picked one.
        QTest::newRow("name of another course")
            << true << QStringLiteral("antincendio") << 0 << QStringLiteral("Corso già presente");
        // As after a first "Modifica", which empties the name.
        QTest::newRow("empty name") << true << QString() << 0
                                    << QStringLiteral(
                                           "Manca la descrizione del corso: il corso non è stato modificato.");
    }

    void modificationRefused()
    {
        QFETCH(bool, picked);
        QFETCH(QString, name);
        QFETCH(int, badDay);
        QFETCH(QString, message);
        TestWorld w;
        twoCourses(w);
        // The rows are copied before the session opens, so the comparison below also covers
        // anything that opening the window or picking a course might write.
        const auto courses = w.rows(TableId::Corsi);
        const auto enrollments = w.rows(TableId::Presenze);
        Session& s = w.open();
        Form2& f = open(s);
        if (picked)
            QVERIFY(pick(f.Combo1, QStringLiteral("PRIMO SOCCORSO")));
        typeInto(f.Combo1, name);
        // Nine characters, because the day has a single digit. The column counts from 1, so 7 goes
        // into dat[6].
        if (badDay)
            typeInto(f.dat[badDay - 1], QStringLiteral("5/03/2020"));
        // Read after the typing, so the wrong date is part of what the refusal must leave in the
        // boxes.
        QStringList shown;
        for (QLineEdit* d : f.dat)
            shown << d->text();
        QUENDRA_CLICK_TOLD(w, f.cmdmod, message);
        QCOMPARE(w.rows(TableId::Corsi), courses);
        QCOMPARE(w.rows(TableId::Presenze), enrollments);
        QCOMPARE(f.Combo1->text(), name);
        for (int k = 0; k < 10; ++k)
            QCOMPARE(f.dat[k]->text(), shown[k]);
        QVERIFY(!s.pointer.busy());
    }

    void aReplacementTheStoreRefusesLeavesEverythingAsBefore()
    {
        // Fifty characters that grow to fifty-one in upper case: the length test passes,
        // the store refuses the new course after the enrollments were rewritten.
        TestWorld w;
        twoCourses(w);
        const auto courses = w.rows(TableId::Corsi);
        const auto enrollments = w.rows(TableId::Presenze);
        Session& s = w.open();
        Form2& f = open(s);
        QVERIFY(pick(f.Combo1, QStringLiteral("PRIMO SOCCORSO")));
        // The last character is the German sharp s, which becomes "SS" in upper case: 49 + 1
        // characters typed, 49 + 2 stored. The next line checks this premise, on which the whole
        // test rests.
        const QString name = QString(49, QLatin1Char('a')) + QChar(0x00DF);
        QCOMPARE(name.toUpper().size(), 51);
        typeInto(f.Combo1, name);
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Descrizione corso troppo lunga. Massimo 50 caratteri."));
        QCOMPARE(w.rows(TableId::Corsi), courses);
        // The enrollments had already been given the new name, so equality here means that their
        // rewriting was undone together with the failed replacement.
        QCOMPARE(w.rows(TableId::Presenze), enrollments);
        QVERIFY(!s.pointer.busy());
        // The cursors were brought back in line with the tables: the course is still there.
        typeInto(f.Combo1, QStringLiteral("PRIMO SOCCORSO 2"));
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Corso modificato"));
        // The retry reaches the enrollment of the picked edition, while the one from 2019 keeps
        // the old name.
        QCOMPARE(w.enrollments().at(0).course, QStringLiteral("PRIMO SOCCORSO 2"));
        QCOMPARE(w.enrollments().at(1).course, QStringLiteral("PRIMO SOCCORSO"));
    }

    void deletionAnsweredNoChangesNothing()
    {
        TestWorld w;
        twoCourses(w);
        const auto courses = w.rows(TableId::Corsi);
        const auto enrollments = w.rows(TableId::Presenze);
        Session& s = w.open();
        Form2& f = open(s);
        QVERIFY(pick(f.Combo1, QStringLiteral("PRIMO SOCCORSO")));
        QUENDRA_CLICK_TOLD(w, f.cmdann, kDelete, Answer::No);
        // No is the default button, so confirming the question without choosing keeps the course.
        QCOMPARE(w.messages.buttons.last(), Buttons::YesNoDefaultNo);
        QCOMPARE(w.rows(TableId::Corsi), courses);
        QCOMPARE(w.rows(TableId::Presenze), enrollments);
        QCOMPARE(f.dat[0]->text(), QStringLiteral("01/03/2020"));
    }

    void deletionRemovesThePickedCourseAndExactlyItsEnrollments()
    {
        TestWorld w;
        twoCourses(w);
        Session& s = w.open();
        Form2& f = open(s);
        QVERIFY(pick(f.Combo1, QStringLiteral("PRIMO SOCCORSO")));
        typeInto(f.Combo1, QStringLiteral("ANTINCENDIO")); // typed after the pick: still the picked one goes
        // One click brings two messages. The question is queued with its answer before the click,
        // and the macro takes the closing one.
        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Corso eliminato"));
        QCOMPARE(rowsText(w.courses(), everyField), QStringLiteral("ANTINCENDIO|05/05/2020|05/05/2020|||||||||"));
        // Rows 0 and 3 are gone. The 2019 enrollment has the same course name but another start,
        // so it remains.
        QCOMPARE(rowsText(w.enrollments(), editionAndFirstDay),
                 QStringLiteral("PRIMO SOCCORSO|01/01/2019|0010001|ROSSI|CROCE|\n"
                                "ANTINCENDIO|05/05/2020|0010002|BIANCHI|CROCE|"));
        QCOMPARE(f.Combo1->entries(), QStringList{QStringLiteral("ANTINCENDIO")});
        QCOMPARE(f.dat[0]->text(), QString());
        QVERIFY(!s.pointer.busy());
    }

    void deletionBeforeAnyPick()
    {
        TestWorld w;
        twoCourses(w);
        Session& s = w.open();
        Form2& f = open(s);
        // The question comes before the search for the course, so it appears even with nothing
        // picked, and only after a Yes is the course reported as not found.
        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Corso non trovato"));
        QCOMPARE(w.rows(TableId::Corsi).size(), 2);
        QCOMPARE(w.rows(TableId::Presenze).size(), 4);
        QVERIFY(!s.pointer.busy());
    }

    void aDeletionInterruptedByTheStoreLeavesEverythingAsBefore()
    {
        TestWorld w;
        twoCourses(w);
        // Only deletions from Corsi are refused; those from Presenze can still succeed. The final
        // comparison of both tables therefore shows that the cascade is undone as a whole, not
        // merely stopped.
        QVERIFY(w.refuseWrites(TableId::Corsi, QStringLiteral("DELETE")));
        const auto courses = w.rows(TableId::Corsi);
        const auto enrollments = w.rows(TableId::Presenze);
        Session& s = w.open();
        Form2& f = open(s);
        QVERIFY(pick(f.Combo1, QStringLiteral("PRIMO SOCCORSO")));
        w.messages.expect(kDelete, Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann,
                           QStringLiteral("Errore dell'archivio \"corsi.mdb\": l'operazione non è stata eseguita."));
        QCOMPARE(w.rows(TableId::Corsi), courses);
        QCOMPARE(w.rows(TableId::Presenze), enrollments);
        // The session's own cursor must agree with the table again: four rows, as many as the
        // enrollments of the fixture.
        QCOMPARE(s.Data4().rowCount(), 4);
        QVERIFY(!s.pointer.busy());
    }
};

// Supplies main(), with the application object that widgets need. The class is defined in a source
// file, so its moc output has to be included after it, as on the next line.
QTEST_MAIN(CoursesTest)
#include "test_courses.moc"
#include "records/fields.h"
