// Registering and cancelling presences at the desk, badge by badge, on real files.
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "support/fulldisk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <sqlite3.h>

#include <QPushButton>

using namespace quendra;
using namespace quendra::test;

// Drives the real desk window over a test database and checks what a badge reading does to the
// stored presences, the roster, the counters, the banner and the focus. A test builds a TestWorld,
// fills it with fillDesk, opens a session and sends badges key by key or through readBadge.
// Message boxes are announced with expect before the action that opens them, and
// QUENDRA_VERIFY_MESSAGES settles the account. Stored days are read back with presences and
// compared with onDay, which sets one day in a ten-day list and can be nested. Suffix and
// BannerKind travel in test data columns, which needs them declared as metatypes.
Q_DECLARE_METATYPE(quendra::test::Suffix)
Q_DECLARE_METATYPE(quendra::BannerKind)

class RegistrationTest : public QObject {
    Q_OBJECT

private slots:
    // Registration is started by the length of the code alone, with no Return or Tab. After each
    // of the first six keys the table must equal the copy taken at the start; the seventh key
    // looks up the volunteer, stores the day and refreshes the screen.
    void aBadgeRegistersAtItsSeventhCharacter()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // A reader types into whatever has the focus, so the code box must have it as soon as the
        // window opens.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui(f).cmbcod));
        // The whole table is copied, not just this volunteer's row, so a write to somebody else's
        // row would show as well.
        const QList<Row> before = w.rows(TableId::Presenze);
        for (const QChar c : kBianchi.left(6)) {
            QTest::keyClick(ui(f).cmbcod, c.toLatin1());
            QCOMPARE(w.rows(TableId::Presenze), before);
        }
        // Still empty after six characters: the lookup has not run on a partial code.
        QCOMPARE(ui(f).cmbass->text(), QString());
        QTest::keyClick(ui(f).cmbcod, kBianchi.back().toLatin1());
        QCOMPARE(ui(f).cmbass->text(), kGreen);
        QCOMPARE(ui(f).cmbnome->text(), QStringLiteral("BIANCHI ANNA"));
        // Only day 1 changes; the other days are written back as they were.
        QCOMPARE(presences(w, kBianchi),
                 onDay(1, QStringLiteral("05/03/2020"), onDay(2, QStringLiteral("13/03/2020"))));
        // VERDI is already present on day 1 in the filled desk, so BIANCHI makes two.
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("2"));
        // Row 4 is the first volunteer, below four heading rows, and BIANCHI sorts first. The name
        // takes characters 0 to 34, so day 1's mark is the five characters from 35 on.
        QCOMPARE(ui(f).List1->item(4)->text().mid(35, 5), QStringLiteral("  X  "));
        QVERIFY(codeBoxReady(f));
        QVERIFY(!s.pointer.busy());
        // The course cursor stays on the course, the enrollment cursor past its last row.
        QCOMPARE(readCourse(s.Data1()).name, kFirstAid);
        QVERIFY(s.Data4().eof());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // What a reader may send after the code. The expected result does not depend on it, so the
    // suffix is the only column.
    void badgeAfterBadge_data()
    {
        QTest::addColumn<Suffix>("suffix");
        QTest::newRow("no suffix") << Suffix::None;
        QTest::newRow("Return") << Suffix::Return;
        QTest::newRow("Tab") << Suffix::Tab;
    }

    // Four badges one after the other, with nothing done to the box in between. 12/03/2020 is the
    // course's day 2, on which nobody is present yet, so the present counter goes from 0 to 4
    // while the enrolled one stays at 5. VERDI's badge is not read and his days must come out as
    // they were.
    void badgeAfterBadge()
    {
        QFETCH(Suffix, suffix);
        TestWorld w;
        fillDesk(w, QStringLiteral("12/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("0"));
        const QStringList badges{kRossi, kNeri, kBianchi, kDeSantis};
        for (const QString& code : badges) {
            readBadge(f, code, suffix);
            // The code stays in the box after a reading, so the next badge has to replace it;
            // appended characters would fail here on the second badge.
            QCOMPARE(ui(f).cmbcod->text(), code);
            QVERIFY2(codeBoxReady(f), qPrintable(code));
        }
        const QString day = QStringLiteral("12/03/2020");
        QCOMPARE(presences(w, kRossi), onDay(2, day));
        // NERI had day 5 already; day 2 is added beside it.
        QCOMPARE(presences(w, kNeri), onDay(2, day, onDay(5, QStringLiteral("26/03/2020"))));
        QCOMPARE(presences(w, kBianchi), onDay(2, day));
        QCOMPARE(presences(w, kDeSantis), onDay(2, day));
        QCOMPARE(presences(w, kVerdi), onDay(1, QStringLiteral("05/03/2020"), onDay(10, QStringLiteral("30/04/2020"))));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("4"));
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("5"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Reading a badge again for a volunteer already present is no error: the same table, the same
    // roster, no box. The first reading takes the counter from 1 to 2 and the second leaves it
    // there.
    void theSameBadgeTwiceChangesNothingAndShowsNothing()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        const QList<Row> once = w.rows(TableId::Presenze);
        const QStringList roster = listRows(ui(f).List1);
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(w.rows(TableId::Presenze), once);
        QCOMPARE(listRows(ui(f).List1), roster);
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("2"));
        QVERIFY(w.messages.shown.isEmpty());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // A Tab sent by the reader would take the focus off the code box, and the next badge would be
    // typed elsewhere. The first Tab after a reading is therefore held back, and the one after it
    // moves to the register button as usual.
    void ordinaryTabStillMovesOn()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // The reader's Tab right after a registered badge stays in the code box ...
        readBadge(f, kRossi, Suffix::Tab);
        QVERIFY(codeBoxReady(f));
        // ... a second Tab is the operator's and moves on.
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui(f).cmdregistra));
        // After a reading that registered nothing the reader's Tab stays too (the next badge
        // goes to the code box); the operator's next Tab moves on.
        ui(f).cmbcod->focusAndSelect();
        // With the day empty the reading ends in a message and stores nothing, which is the case
        // wanted here.
        ui(f).dataatt->setText(QString());
        w.messages.expect(QStringLiteral("Inserire la data del giorno nel formato GG/MM/AAAA."));
        readBadge(f, kBianchi);
        // The badge above was read with no suffix given, so this first Tab stands for the
        // reader's.
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Tab);
        QVERIFY(codeBoxReady(f));
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui(f).cmdregistra));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The course has 26/03/2020 as both day 4 and day 5. A new presence goes to the first of the
    // two, whether the other is filled (NERI) or empty (ROSSI), and the cancellation clears that
    // same day.
    void sameDateOnTwoCourseDays()
    {
        TestWorld w;
        fillDesk(w, QStringLiteral("26/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        // NERI already carries the date on day 5; registration and cancellation touch day 4 only.
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("1"));
        readBadge(f, kNeri, Suffix::Return);
        const QString day = QStringLiteral("26/03/2020");
        QCOMPARE(presences(w, kNeri), onDay(4, day, onDay(5, day)));
        // The counter counts marks, not people: NERI is still the only volunteer present, but is
        // now marked on day 4 and day 5, so 1 becomes 2. ROSSI's single mark then makes 3.
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("2"));
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(presences(w, kRossi), onDay(4, day));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("3"));

        w.messages.expect(QStringLiteral("Presenza annullata."));
        // Cancellation works on the code left in the box, here ROSSI's, so the badge is not read
        // again.
        QTest::mouseClick(ui(f).cmdann, Qt::LeftButton);
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("2"));
        QVERIFY(codeBoxReady(f));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The day's date is compared with the course days as written: 5/03/2020 does not match
    // 05/03/2020. Nothing is stored, and the counter is 0 although VERDI is marked on that very
    // day. The roster keeps its 4 heading rows and 5 volunteers.
    void aDayWrittenDifferentlyIsNoCourseDay()
    {
        TestWorld w;
        fillDesk(w, QStringLiteral("5/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        const QList<Row> before = w.rows(TableId::Presenze);
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(w.rows(TableId::Presenze), before);
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("0"));
        QCOMPARE(ui(f).List1->count(), 9); // roster rebuilt
        QVERIFY(codeBoxReady(f));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // Each row is a reading that must store nothing. The messages column lists the boxes in the
    // order they open, and the first one is also what the banner has to show.
    void failures_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("earlier"); // a badge read before, or empty
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("focusBack");
        const QString day = QStringLiteral("05/03/2020");
        QTest::newRow("day empty") << QString() << kFirstAid << QString() << kRossi
                                   << QStringList{QStringLiteral("Inserire la data del giorno nel formato GG/MM/AAAA.")}
                                   << false;
        QTest::newRow("course empty") << day << QString() << QString() << kRossi
                                      << QStringList{QStringLiteral("Manca Corso")} << false;
        QTest::newRow("course not found") << day << QStringLiteral("CORSO CHE NON C'E") << QString() << kRossi
                                          << QStringList{QStringLiteral("Errore. Iscrizione non eseguita.")} << true;
        // The first three digits of a code are the association and the last four the volunteer.
        // There is no association 009, so the lookup stops there and the enrollment fails after
        // it, which gives two boxes.
        QTest::newRow("no association") << day << kFirstAid << QString() << QStringLiteral("0090001")
                                        << QStringList{QStringLiteral("Associazione non trovata."),
                                                       QStringLiteral("Errore. Iscrizione non eseguita.")}
                                        << true;
        // Association 001 exists but has no volunteer 0009, so the lookup gets one step further
        // than in the row above.
        QTest::newRow("no volunteer, name box empty") << day << kFirstAid << QString() << QStringLiteral("0010009")
                                                      << QStringList{QStringLiteral("Partecipante non trovato."),
                                                                     QStringLiteral("Errore. Iscrizione non eseguita.")}
                                                      << true;
        // The name box is emptied: it does not show the volunteer read before.
        QTest::newRow("no volunteer, after another volunteer")
            << day << kFirstAid << kRossi << QStringLiteral("0010009")
            << QStringList{QStringLiteral("Partecipante non trovato."),
                           QStringLiteral("Errore. Iscrizione non eseguita.")}
            << true;
        // GIALLI is a known volunteer, enrolled in the other course. The lookup succeeds and only
        // the search for the enrollment fails, hence a single box.
        QTest::newRow("enrolled only in another course")
            << day << kFirstAid << QString() << kGialli
            << QStringList{QStringLiteral("Errore. Iscrizione non trovata.")} << true;
    }

    // Runs one failing reading and looks at the banner twice, while each box is open and after the
    // last is closed, then checks that the table has not moved and that the focus is in the code
    // box.
    void failures()
    {
        QFETCH(QString, day);
        QFETCH(QString, course);
        QFETCH(QString, earlier);
        QFETCH(QString, badge);
        QFETCH(QStringList, messages);
        QFETCH(bool, focusBack);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // The earlier badge is read before the day and the course are changed, so it succeeds with
        // the filled desk's own values and leaves its volunteer on screen.
        if (!earlier.isEmpty())
            readBadge(f, earlier, Suffix::Return);
        ui(f).dataatt->setText(day);
        ui(f).cmbcorso->setText(course);
        // Taken after the earlier reading, which may have stored a presence; only the failing
        // badge is measured.
        const QList<Row> before = w.rows(TableId::Presenze);
        for (const QString& m : messages)
            w.messages.expect(m);
        // The first message is on the banner, after the code read, while each box is open:
        // it tells what went wrong, the ones after it follow from it.
        QStringList onBanner;
        // Called while a box is open, so it catches the banner as the operator sees it behind the
        // box. Reading the label after readBadge could not tell whether it was set in time.
        w.messages.whileShown = [&](const QString&) { onBanner << ui(f).lblesito->text(); };
        readBadge(f, badge);
        QUENDRA_VERIFY_MESSAGES(w);
        QStringList expectedBanner;
        // One entry for each box, all with the first message. For 0090001 both are "0090001:
        // Associazione non trovata.", even while the second box speaks of the enrollment.
        for (qsizetype i = 0; i < messages.size(); ++i)
            expectedBanner << badge + QStringLiteral(": ") + messages.front();
        QCOMPARE(onBanner, expectedBanner);
        QCOMPARE(ui(f).lblesito->text(), expectedBanner.back());
        QCOMPARE(ui(f).lblesito->kind(), BannerKind::Failure);
        QCOMPARE(w.rows(TableId::Presenze), before);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui(f).cmbcod));
        // With the day or the course empty only the focus is checked, not the full state of the
        // box.
        if (focusBack)
            QVERIFY(codeBoxReady(f));
        QVERIFY(!s.pointer.busy());
    }

    // Each row is a reading that ends on the banner without an error box. The texts with kLongName
    // need the name in full, though the roster cuts it at 35 characters.
    void outcomes_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("cancel"); // "Annulla" after the badge
        QTest::addColumn<QString>("text");
        QTest::addColumn<BannerKind>("kind");
        QTest::addColumn<QStringList>("stored");
        const QString day1 = QStringLiteral("05/03/2020");
        // VERDI's days as the desk is filled: the first and the last. The rows where nothing may
        // change expect this list, and the cancelled one expects it without day 1.
        const QStringList verdi = onDay(1, day1, onDay(10, QStringLiteral("30/04/2020")));
        QTest::newRow("registered") << day1 << kRossi << false
                                    << QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE)")
                                    << BannerKind::Registered << onDay(1, day1);
        QTest::newRow("already present") << day1 << kVerdi << false
                                         << QStringLiteral("Già presente: %1 (CROCE VERDE)").arg(kLongName)
                                         << BannerKind::AlreadyPresent << verdi;
        QTest::newRow("not a course day")
            << QStringLiteral("25/12/2026") << kRossi << false
            << QStringLiteral("La data 25/12/2026 non è un giorno del corso PRIMO SOCCORSO: presenza non registrata.")
            << BannerKind::Failure << QStringList(10, QString());
        // The banner quotes the date as written, with its two-digit year.
        QTest::newRow("short year")
            << QStringLiteral("24/12/26") << kVerdi << false
            << QStringLiteral("La data 24/12/26 non è un giorno del corso PRIMO SOCCORSO: presenza non registrata.")
            << BannerKind::Failure << verdi;
        QTest::newRow("cancelled") << day1 << kVerdi << true
                                   << QStringLiteral("Presenza annullata: %1 (CROCE VERDE)").arg(kLongName)
                                   << BannerKind::Cancelled << onDay(10, QStringLiteral("30/04/2020"));
    }

    void outcomes()
    {
        QFETCH(QString, day);
        QFETCH(QString, badge);
        QFETCH(bool, cancel);
        QFETCH(QString, text);
        QFETCH(BannerKind, kind);
        QFETCH(QStringList, stored);
        TestWorld w;
        fillDesk(w, day);
        Session& s = w.open();
        Form1& f = s.form1();
        // A day's date that is not today's is said at start, and after each reading.
        const bool today = day == Form1::today();
        // The days in the table are fixed while today moves, so what the banner shows at start is
        // worked out at run time. A run on 25/12/2026 expects that row to start with an empty
        // banner; a run on another day expects a warning.
        QCOMPARE(ui(f).lblesito->kind(), today ? BannerKind::Empty : BannerKind::Warning);
        // For example "Presenza registrata: ROSSI MARIO (CROCE VERDE) — 05/03/2020".
        if (!today)
            text += QStringLiteral(" — ") + day;
        QCOMPARE(ui(f).lblesito->accessibleDescription(), QStringLiteral("Esito lettura"));
        QCOMPARE(ui(f).lblesito->focusPolicy(), Qt::NoFocus);
        QVERIFY(ui(f).lblesito->font().bold() && ui(f).lblesito->font().pointSizeF() >= 14);
        readBadge(f, badge, Suffix::Return);
        if (cancel) {
            w.messages.expect(QStringLiteral("Presenza annullata."));
            QTest::mouseClick(ui(f).cmdann, Qt::LeftButton);
        }
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(ui(f).lblesito->text(), text);
        QCOMPARE(ui(f).lblesito->kind(), kind);
        // The expected colour comes from Banner itself, so this checks that the kind reaches the
        // palette, not which colour it has.
        QCOMPARE(ui(f).lblesito->palette().color(QPalette::Window), Banner::background(kind));
        QCOMPARE(presences(w, badge), stored);
        // The volunteer's roster row is current and shown, the code box keeps the focus.
        QVERIFY(ui(f).List1->currentRow() >= 4);
        // List2 holds the code of each List1 row at the same index, so the row can be matched to
        // the badge without relying on the name, which may be cut.
        QCOMPARE(ui(f).List2->item(ui(f).List1->currentRow())->text(), badge);
        QVERIFY(codeBoxReady(f));
    }

    // The same check as in a reading, but started by leaving a box: no badge is read, so the text
    // ends without "presenza non registrata".
    void theBannerWarnsOfADayThatIsNoCourseDay()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // The box needs the focus before the Tab, since it is leaving it that starts the check.
        ui(f).dataatt->setFocus();
        ui(f).dataatt->setText(QStringLiteral("25/12/2026"));
        QTest::keyClick(ui(f).dataatt, Qt::Key_Tab);
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("La data 25/12/2026 non è un giorno del corso PRIMO SOCCORSO."));
        QCOMPARE(ui(f).lblesito->kind(), BannerKind::Failure);
        // A course day puts it away; leaving the course box checks again.
        ui(f).dataatt->setFocus();
        ui(f).dataatt->setText(QStringLiteral("12/03/2020"));
        QTest::keyClick(ui(f).dataatt, Qt::Key_Tab);
        QCOMPARE(ui(f).lblesito->text(), QString());
        // Set while the focus is elsewhere, so the message can only come from leaving the course
        // box. 13/03/2020 stands in BIANCHI's stored days, but the course's own day 2 is
        // 12/03/2020, and that is what counts.
        ui(f).dataatt->setText(QStringLiteral("13/03/2020"));
        ui(f).cmbcorso->setFocus();
        QTest::keyClick(ui(f).cmbcorso, Qt::Key_Tab);
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("La data 13/03/2020 non è un giorno del corso PRIMO SOCCORSO."));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The register button pressed right after opening, with nothing read: one box asks for the
    // code.
    void registraWithoutCode()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        w.messages.expect(QStringLiteral("Manca codice partecipante."));
        QTest::mouseClick(ui(s).cmdregistra, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The code goes in through readBadge and is registered by that; the button then registers the
    // code left in the box a second time, which must leave the table as it was.
    void aCodeTypedByHandThenRegistra()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kNeri);
        const QList<Row> once = w.rows(TableId::Presenze);
        QCOMPARE(presences(w, kNeri), onDay(1, QStringLiteral("05/03/2020"), onDay(5, QStringLiteral("26/03/2020"))));
        // The button first takes the focus (the box's lookup runs), then registers again.
        QTest::mouseClick(ui(f).cmdregistra, Qt::LeftButton);
        QCOMPARE(w.rows(TableId::Presenze), once);
        // The volunteers' cursor must hold the query for the whole table, with no condition left
        // over from looking up one code. The comparison is exact, the final blank included.
        QCOMPARE(s.Data3().recordSource().text(), QStringLiteral("select * from PART "));
        QVERIFY(codeBoxReady(f));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The present counter starts at 1 (VERDI), goes to 2 with ROSSI and 3 with DE SANTIS, and back
    // to 2 when the last one is cancelled. The enrolled counter stays at 5, as a presence never
    // changes an enrollment.
    void countersAfterRegistrationAndCancellation()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("5"));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("1"));
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("2"));
        readBadge(f, kDeSantis, Suffix::Return);
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("3"));
        // The session keeps the count as text too, and it has to move together with the box.
        QCOMPARE(s.state.numpresenti, QStringLiteral("3"));
        w.messages.expect(QStringLiteral("Presenza annullata."));
        QTest::mouseClick(ui(f).cmdann, Qt::LeftButton);
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("2"));
        QCOMPARE(presences(w, kDeSantis), QStringList(10, QString()));
        // Cancelling a presence that is not there rewrites the row unchanged.
        const QList<Row> before = w.rows(TableId::Presenze);
        // The confirmation is the same whether or not there was a mark to take away.
        w.messages.expect(QStringLiteral("Presenza annullata."));
        QTest::mouseClick(ui(f).cmdann, Qt::LeftButton);
        QCOMPARE(w.rows(TableId::Presenze), before);
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("2"));
        QCOMPARE(ui(f).textiscr->text(), QStringLiteral("5"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // With no day's date no course day can match, so VERDI keeps both marks. The confirmation
    // still opens first, followed by the request for the date.
    void cancellationWithTheDayEmpty()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kVerdi, Suffix::Return);
        ui(f).dataatt->setText(QString());
        const QList<Row> before = w.rows(TableId::Presenze);
        w.messages.expect(QStringLiteral("Presenza annullata."));
        w.messages.expect(QStringLiteral("Inserire la data del giorno."));
        // click() presses the button without moving the focus, unlike a mouse click, so no box is
        // left and no check for leaving one adds a message.
        ui(f).cmdann->click();
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.rows(TableId::Presenze), before);
    }

    // GIALLI is not enrolled in the chosen course. Registering and cancelling each search for the
    // enrollment, and each ends in the same single box.
    void cancellationFailures()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        w.messages.expect(QStringLiteral("Errore. Iscrizione non trovata."));
        readBadge(f, kGialli, Suffix::Return);
        w.messages.expect(QStringLiteral("Errore. Iscrizione non trovata."));
        ui(f).cmdann->click();
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(codeBoxReady(f));
    }

    void aRegisteredPresenceIsThereAfterRestart()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        readBadge(s.form1(), kBianchi, Suffix::Return);
        QCOMPARE(presences(w, kBianchi).first(), QStringLiteral("05/03/2020"));
        // The new session has to find the mark and the count in the stored tables, as nothing in
        // memory carries over. The first session's reference is not used after this.
        Session& again = w.reopen(); // closed without "Esci": nothing else stored
        QCOMPARE(ui(again).textpres->text(), QStringLiteral("2"));
        QCOMPARE(ui(again).List1->item(4)->text().mid(35, 5), QStringLiteral("  X  "));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // One column is filled in each row, for the three ways a date with blanks around it can reach
    // the desk.
    void aDaysDateWithBlanksOrTabsAroundStillMatches_data()
    {
        QTest::addColumn<QString>("stored"); // the day's date in the last used data
        QTest::addColumn<QString>("typed");  // typed into the day's date box, then left
        QTest::addColumn<QString>("set");    // put into the box without leaving it
        QTest::newRow("stored with a tab") << QStringLiteral("12/03/2020\t") << QString() << QString();
        QTest::newRow("typed with blanks") << QString() << QStringLiteral(" 12/03/2020 ") << QString();
        QTest::newRow("box never left") << QString() << QString() << QStringLiteral("\t12/03/2020  ");
    }

    void aDaysDateWithBlanksOrTabsAroundStillMatches()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, set);
        TestWorld w;
        fillDesk(w, stored);
        Session& s = w.open();
        Form1& f = s.form1();
        if (!typed.isEmpty()) {
            ui(f).dataatt->setFocus();
            QTest::keyClicks(ui(f).dataatt, typed);
            ui(f).cmbcod->setFocus();
            // Leaving the box cleans the text in the box itself.
            QCOMPARE(ui(f).dataatt->text(), QStringLiteral("12/03/2020"));
        }
        // Here the blanks are still in the box when the badge is read, so the reading must drop
        // them on its own; they must not get into the stored day either.
        if (!set.isEmpty())
            ui(f).dataatt->setText(set);
        readBadge(f, kRossi);
        QCOMPARE(presences(w, kRossi), onDay(2, QStringLiteral("12/03/2020")));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("1"));
        QCOMPARE(ui(f).List1->item(7)->text().left(11), QStringLiteral("ROSSI MARIO"));
        // Day 2's mark is the seven characters from 40 on, after 35 for the name and 5 for day 1,
        // with the X fifth among them. Row 7 is ROSSI, fourth of the five names.
        QCOMPARE(ui(f).List1->item(7)->text().mid(40, 7), QStringLiteral("    X  "));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void aFullDiskNamesTheVolunteerAndRoomIsEnough()
    {
        if (testsOnServer())
            QSKIP("the database files' engine: the server has its own locks and disk");
        // Two badges read with the disk full: neither stored, each named; once there is
        // room the next badge is stored without starting again.
        FullDisk disk;
        // Declared after the disk, so the database is opened with it in place and closed before it
        // goes.
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // Switched on only now, because filling and opening the desk has to write.
        FullDisk::full = true;
        w.messages.expect(
            QStringLiteral("Disco pieno: la presenza di ROSSI MARIO (0010001) NON è stata registrata. "
                           "Liberare spazio e rileggere il tesserino."));
        readBadge(f, kRossi);
        w.messages.expect(
            QStringLiteral("Disco pieno: la presenza di NERI LUCA (0020001) NON è stata registrata. "
                           "Liberare spazio e rileggere il tesserino."));
        readBadge(f, kNeri);
        QUENDRA_VERIFY_MESSAGES(w);
        // The same form as for other failures: the code, a colon and the message of the last
        // reading.
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("0020001: Disco pieno: la presenza di NERI LUCA (0020001) NON è "
                                "stata registrata. Liberare spazio e rileggere il tesserino."));
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("1")); // the roster shows what is stored

        // The message asked to read the badge again, and that is enough in the same session.
        // VERDI, ROSSI and NERI then make three.
        FullDisk::full = false;
        readBadge(f, kRossi);
        readBadge(f, kNeri);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kRossi), onDay(1, QStringLiteral("05/03/2020")));
        QCOMPARE(presences(w, kNeri), onDay(1, QStringLiteral("05/03/2020"), onDay(5, QStringLiteral("26/03/2020"))));
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("3"));
    }

    void aLockedArchiveQueuesTheBadge()
    {
        if (testsOnServer())
            QSKIP("the database files' engine: the server has its own locks and disk");
        // Another program holds the write lock past this desk's wait: the badge waits in
        // the desk's queue, and so does the next one, behind it; both are registered once
        // the lock is gone.
        TestWorld w;
        fillDesk(w);
        Session& desk = w.open();
        Form1& f = desk.form1();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(w.path(QStringLiteral("PRESENZE.mdb"))).constData(), &other),
                 SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once without changing anything. The desk
        // can still read, as the check of BIANCHI's days further down does, but cannot write until
        // the ROLLBACK.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Kept short so that the first badge gives up soon and goes into the queue.
        desk.store().driver().setLockWait(50);
        readBadge(f, kBianchi);
        // Past the wait for the lock, it goes into the queue.
        QTRY_COMPARE_WITH_TIMEOUT(ui(f).lblesito->text(),
                                  QStringLiteral("In attesa dell'archivio: BIANCHI ANNA (CROCE VERDE) sarà "
                                                 "registrato appena possibile. — 05/03/2020"),
                                  5000);
        QCOMPARE(ui(f).lblesito->kind(), BannerKind::Queued);
        // One badge, one tone: the one for a queued reading, with none for a registered or failed
        // one before it.
        QCOMPARE(w.tones.played, QList<Tone>{Tone::Queued});
        QElapsedTimer fast;
        fast.start();
        readBadge(f, kRossi);
        QVERIFY2(fast.elapsed() < 500, "a badge behind the queue waits for no lock");
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("In attesa dell'archivio: ROSSI MARIO (CROCE VERDE) sarà "
                                                        "registrato appena possibile. — 05/03/2020"));
        auto* waiting = f.findChild<QLabel*>(QStringLiteral("lblcoda"));
        QVERIFY(waiting && waiting->isVisibleTo(&f));
        QCOMPARE(waiting->text(), QStringLiteral("Letture in attesa: 2"));
        QVERIFY(codeBoxReady(f));
        // A pause with the lock still held. BIANCHI must still have just the old mark on day 2, so
        // a banner promising a registration has not stored anything early.
        QTest::qWait(1500);
        QCOMPARE(presences(w, kBianchi), onDay(2, QStringLiteral("13/03/2020")));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // The label goes away by itself once the queue is empty, with no key pressed and no badge
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(!waiting->isVisibleTo(&f), 3000);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kBianchi),
                 onDay(1, QStringLiteral("05/03/2020"), onDay(2, QStringLiteral("13/03/2020"))));
        QCOMPARE(presences(w, kRossi).value(0), QStringLiteral("05/03/2020"));
        QStringList texts;
        for (const JournalLine& r : w.journal())
            texts << r.text;
        // The journal holds exactly these two lines, in the order the badges were read. The
        // waiting itself leaves no line.
        QCOMPARE(texts, (QStringList{QStringLiteral("Presenza registrata dalla coda: BIANCHI ANNA (CROCE VERDE)"),
                                     QStringLiteral("Presenza registrata dalla coda: ROSSI MARIO (CROCE VERDE)")}));
        // The roster may follow a little after the queue is empty, so it gets a wait of its own
        // before the counter is read: VERDI and the two from the queue.
        QTRY_VERIFY_WITH_TIMEOUT(rosterRow(f, kRossi).contains(QLatin1Char('X')), 1000);
        QCOMPARE(ui(f).textpres->text(), QStringLiteral("3"));
    }
};

QTEST_MAIN(RegistrationTest)
#include "test_registration.moc"
