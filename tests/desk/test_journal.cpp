// The journal of readings: one line per reading in letture.mdb, committed with the
// presence it reports; the "Giornale delle letture" window and its export.
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "desk/form12.h"
#include "records/storestatus.h"
#include "support/libreoffice.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTableWidget>

#include <clocale>

using namespace quendra;
using namespace quendra::test;

namespace {

// Reads badges at a desk and compares the journal's lines with what the banner said and what the
// enrollments hold. It goes through failed lookups and a store that refuses writes, where a
// presence and its line must stand or fall together, then turns to Form12, which lists the lines
// and exports them to a workbook read back with outside programs. registeredElsewhere makes lines
// this desk did not read, and column takes one field out of a list of lines so that a whole run of
// readings is compared at once.
const QString kDay1 = QStringLiteral("05/03/2020");

// A line of another desk's reading that registered a presence.
JournalLine registeredElsewhere(const QString& time, const QString& code, const QString& course, const QString& start)
{
    // The remaining fields keep their defaults; the tests using these lines look just at the time,
    // the code and the course filter.
    JournalLine line;
    line.time = time;
    line.code = code;
    line.course = course;
    line.start = start;
    line.outcome = QStringLiteral("Presenza registrata");
    return line;
}

// The member pointer chooses the field and the order of the lines is kept: for readings of Rossi
// and then Neri, &JournalLine::code gives their two codes in that order. An empty journal gives an
// empty list.
QStringList column(const QList<JournalLine>& lines, QString JournalLine::*field)
{
    QStringList out;
    for (const JournalLine& l : lines)
        out << l.*field;
    return out;
}

} // namespace

class JournalTest : public QObject {
    Q_OBJECT

private slots:
    void oneLinePerReading()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        w.messages.expect(QStringLiteral("Associazione non trovata."));
        w.messages.expect(QStringLiteral("Errore. Iscrizione non eseguita."));
        // The first of four readings with four different outcomes: an unknown association, a
        // presence, the same presence again, and a day outside the course.
        readBadge(f, QStringLiteral("0099999"), Suffix::Return);
        readBadge(f, kRossi, Suffix::Return);
        readBadge(f, kRossi, Suffix::Return);
        // Changed before the last badge, so this date belongs to the fourth line alone.
        ui(f).dataatt->setText(QStringLiteral("25/12/2026"));
        readBadge(f, kNeri, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);

        const QList<JournalLine> lines = w.journal();
        // A reading that ended in messages has the outcome "Messaggio"; the others carry the
        // result of the registration.
        QCOMPARE(column(lines, &JournalLine::outcome),
                 (QStringList{QStringLiteral("Messaggio"), QStringLiteral("Presenza registrata"),
                              QStringLiteral("Già presente"), QStringLiteral("Non è un giorno del corso")}));
        QCOMPARE(column(lines, &JournalLine::code), (QStringList{QStringLiteral("0099999"), kRossi, kRossi, kNeri}));
        // Two messages came from one reading, so they share one line, each behind the code and
        // parted by a bar.
        QCOMPARE(column(lines, &JournalLine::text).front(),
                 QStringLiteral("0099999: Associazione non trovata. | 0099999: Errore. Iscrizione non eseguita."));
        QCOMPARE(column(lines, &JournalLine::text)[1],
                 QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE)"));
        // A line keeps the day that stood in the date box when the badge was read, even one that
        // is no course day.
        QCOMPARE(column(lines, &JournalLine::day), (QStringList{kDay1, kDay1, kDay1, QStringLiteral("25/12/2026")}));
        // The second line is the registered one, so its name, association and course are all
        // known.
        const JournalLine& registered = lines[1];
        QCOMPARE(registered.course, kFirstAid);
        QCOMPARE(registered.start, kFirstAidDays[0]);
        QCOMPARE(registered.name, QStringLiteral("ROSSI MARIO"));
        QCOMPARE(registered.assoc, kGreen);
        QCOMPARE(registered.host, QSysInfo::machineHostName());
        // Digits have fixed places down to the millisecond, as in 2020-04-10 08:00:05.250, so
        // sorting the texts sorts the times. The order check below and the comparison of two times
        // in a later test depend on it.
        static const QRegularExpression time(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$)"));
        for (const QString& t : column(lines, &JournalLine::time))
            QVERIFY2(time.match(t).hasMatch(), qPrintable(t));
        // Compares the times with a sorted copy of themselves: equal lists mean that no line is
        // older than the one before it. Two readings with the same time still pass.
        QVERIFY(column(lines, &JournalLine::time) == [&] {
            QStringList l = column(lines, &JournalLine::time);
            l.sort();
            return l;
        }());
        // On a server the journal is the server's, with the desks' other tables.
        QCOMPARE(QFile::exists(w.path(QStringLiteral("letture.mdb"))), w.server().isEmpty());
    }

    // The boxes keep the previous volunteer after a failed lookup; the line of the bad
    // code must not put the failure on that volunteer.
    void aFailedLookupNamesNoOtherVolunteer_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lookupMessage");
        QTest::addColumn<QString>("association");
        // No association answers to 009, so the line has neither name nor association.
        QTest::newRow("no association") << QStringLiteral("0099999") << QStringLiteral("Associazione non trovata.")
                                        << QString();
        // Here 001 is found and only the volunteer is missing, so the line may name the
        // association but no person.
        QTest::newRow("no volunteer") << QStringLiteral("0010009") << QStringLiteral("Partecipante non trovato.")
                                      << kGreen;
    }

    void aFailedLookupNamesNoOtherVolunteer()
    {
        QFETCH(QString, code);
        QFETCH(QString, lookupMessage);
        QFETCH(QString, association);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // Leaves ROSSI MARIO in the boxes, the name that the next line could wrongly pick up.
        readBadge(f, kRossi, Suffix::Return);
        w.messages.expect(lookupMessage);
        // The boxes no longer show ROSSI: nothing is found by the registration either.
        w.messages.expect(QStringLiteral("Errore. Iscrizione non eseguita."));
        readBadge(f, code, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);

        // The last line is the bad reading's; the one before it belongs to Rossi.
        const JournalLine bad = w.journal().back();
        QCOMPARE(bad.code, code);
        QCOMPARE(bad.name, QString());
        QCOMPARE(bad.assoc, association);
    }

    void aPresenceAndItsLineAreCommittedTogether_data()
    {
        // The table travels as an int and is cast back with TableId(refusing), so the enum needs
        // no metatype declaration.
        QTest::addColumn<int>("refusing");
        QTest::addColumn<QString>("operation");
        // A registration makes two writes, the journal's INSERT and the enrollment's UPDATE. Each
        // row refuses one of them, and in both no presence may remain.
        QTest::newRow("journal refuses") << int(TableId::Letture) << QStringLiteral("INSERT");
        QTest::newRow("enrollments refuse") << int(TableId::Presenze) << QStringLiteral("UPDATE");
    }

    void aPresenceAndItsLineAreCommittedTogether()
    {
        QFETCH(int, refusing);
        QFETCH(QString, operation);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // Set after the desk has opened, so the refusal meets the badge and not the opening.
        QVERIFY(w.refuseWrites(TableId(refusing), operation));
        // The operator gets the same text whichever write was refused: the presence is not stored
        // and the badge has to be read again.
        const QString message = QStringLiteral(
            "Errore dell'archivio: la presenza di ROSSI MARIO (0010001) NON è stata registrata. Rileggere il "
            "tesserino.");
        w.messages.expect(message);
        readBadge(f, kRossi, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        // With the journal refusing, the enrollment's own write was not refused, so empty days
        // here show that it was taken back.
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QCOMPARE(ui(f).lblesito->text(), kRossi + QStringLiteral(": ") + message);
        QCOMPARE(ui(f).lblesito->kind(), BannerKind::Failure);
        // Nothing was registered, so there is no last presence to undo.
        QVERIFY(!ui(f).cmdannultima->isEnabled());
        const QStringList outcomes = column(w.journal(), &JournalLine::outcome);
        // The line of a refused presence says so; none says it was registered.
        if (refusing == int(TableId::Letture))
            QCOMPARE(outcomes, QStringList());
        else
            QCOMPARE(outcomes, QStringList{QStringLiteral("Rifiuto dell'archivio")});
        // Once the store takes writes again the next badge is stored with its line, after
        // the line of the refused reading that the journal could not take then.
        QVERIFY(w.acceptWrites(TableId(refusing)));
        // The same badge again: it must register now, and not count as already present from the
        // refused attempt.
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(presences(w, kRossi), onDay(1, kDay1));
        const QList<JournalLine> lines = w.journal();
        QCOMPARE(column(lines, &JournalLine::outcome),
                 (QStringList{QStringLiteral("Rifiuto dell'archivio"), QStringLiteral("Presenza registrata")}));
        QCOMPARE(column(lines, &JournalLine::text).front(), kRossi + QStringLiteral(": ") + message);
        // The refusal line keeps the time of its own reading, even in the row where it reached the
        // journal later.
        QVERIFY(column(lines, &JournalLine::time).front() < column(lines, &JournalLine::time).back());
    }

    // Exported under an Italian locale: a workbook every reader opens, its sheet named
    // "Giornale", each reading's time a date-time cell shown "gg/mm/aaaa hh:mm:ss".
    void theExportUnderAnItalianLocaleKeepsTheTimesAsTimes()
    {
        // A null locale just asks for the current one. The answer is copied into a QByteArray
        // because a later setlocale call may overwrite the text it points to.
        const QByteArray before = std::setlocale(LC_ALL, nullptr);
        // Italian writes decimals with a comma. Workbook times are day numbers, so 10/04/2020
        // 08:00:05 is about 43931.333; written as 43931,333 it would no longer be a number to a
        // reader.
        QVERIFY2(std::setlocale(LC_ALL, "it_IT.UTF-8"),
                 "the it_IT.UTF-8 locale is missing: tools/packages.sh test generates it");
        // A failed check returns from the test at once; the guard puts the locale back on that way
        // out too, so the following tests do not run in Italian.
        const auto restore = qScopeGuard([&] { std::setlocale(LC_ALL, before.constData()); });
        TestWorld w;
        fillDesk(w);
        // A line with a known time, milliseconds included, so the exported cell can be compared
        // exactly.
        w.addJournalLine(
            registeredElsewhere(QStringLiteral("2020-04-10 08:00:05.250"), kGialli, kFirstAid, kFirstAidDays[0]));
        Session& s = w.open();
        triggerMenu(s.form1(), "mngiornale");
        Form12& g = s.form12();
        QVERIFY(waitForKeyboard(&g, 2000));
        QTest::mouseClick(g.cmdesporta, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        // The export passes the finished file to the launcher, which in this world records the
        // path; exactly one file is expected.
        QCOMPARE(w.launcher.opened.size(), 1);
        const QString xlsx = w.launcher.opened.front();
        QProcess p;
        // An independent reader prints the sheet's name, the first caption, and the type, value
        // and format of the first time. Text in that cell would have no isoformat, so the script
        // would stop and the exit code check would show its error.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                "c=ws['A2']\nprint(ws.title)\nprint(ws['A1'].value)\n"
                                "print(type(c.value).__name__, c.value.isoformat(), c.number_format)"),
                 xlsx});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // The value keeps the quarter of a second, .250000, while the cell format stops at whole
        // seconds.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("Giornale"), QStringLiteral("Ora"),
                              QStringLiteral("datetime 2020-04-10T08:00:05.250000 dd/mm/yyyy hh:mm:ss")}));

        QString error;
        // The second look is at the cells as displayed: one row of captions and one reading, the
        // fields parted by semicolons.
        const QStringList shown = workbookAsShown(xlsx, w.folder(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[1].startsWith(QStringLiteral("10/04/2020 08:00:05;")), qPrintable(shown[1]));
    }

    // Every column in the window from a 1024 x 600 netbook up, the message last and
    // wrapping; the readings that come while it is open show at the top.
    void theJournalWindowShowsEveryColumnAndFollowsNewReadings_data()
    {
        QTest::addColumn<QSize>("window");
        // The name is the screen, the size is the window: 40, 48 and 60 pixels lower than the
        // screen in the three rows.
        QTest::newRow("1024x600") << QSize(1024, 560);
        QTest::newRow("1366x768") << QSize(1366, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1020);
    }

    void theJournalWindowShowsEveryColumnAndFollowsNewReadings()
    {
        QFETCH(QSize, window);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        w.messages.expect(QStringLiteral("Associazione non trovata."));
        w.messages.expect(QStringLiteral("Errore. Iscrizione non eseguita."));
        // Read before the good badge so that, newest first, the long failure text ends up in row
        // 1.
        readBadge(f, QStringLiteral("0099999"), Suffix::Return);
        readBadge(f, kVerdi, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        triggerMenu(f, "mngiornale");
        Form12& g = s.form12();
        QVERIFY(waitForKeyboard(&g, 2000));
        // Checked before resizing, because a window that needs more width than this could not be
        // brought down to it.
        QVERIFY(g.minimumSizeHint().width() <= window.width());
        g.resize(window);
        QApplication::processEvents();
        // Column widths and wrapped row heights are measured below, so the layout is given time to
        // settle.
        QTest::qWait(50);
        QCOMPARE(g.List1->rowCount(), 2);

        QHeaderView* header = g.List1->horizontalHeader();
        const int room = g.List1->viewport()->width();
        // Takes a position on screen and gives the column shown there, so this holds even if
        // columns are moved: column 9 has to be the last one seen.
        QCOMPARE(header->logicalIndex(header->count() - 1), 9);
        QCOMPARE(g.List1->horizontalHeaderItem(9)->text(), QStringLiteral("Messaggio"));
        for (int c = 0; c < g.List1->columnCount(); ++c) {
            const QString caption = g.List1->horizontalHeaderItem(c)->text();
            // Left edge not before the view and right edge not past it: the column is seen whole
            // without scrolling sideways.
            QVERIFY2(header->sectionViewportPosition(c) >= 0
                         && header->sectionViewportPosition(c) + header->sectionSize(c) <= room,
                     qPrintable(QStringLiteral("%1 at %2 + %3 of %4")
                                    .arg(caption)
                                    .arg(header->sectionViewportPosition(c))
                                    .arg(header->sectionSize(c))
                                    .arg(room)));
            // A section narrower than its caption's text would cut the caption.
            QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(caption), qPrintable(caption));
        }
        // Time, code and dates whole; the message at least a few words wide, wrapping.
        for (int c = 0; c < 4; ++c)
            QVERIFY(header->sectionSize(c) >= g.List1->fontMetrics().horizontalAdvance(g.List1->item(0, c)->text()));
        // Twenty average characters in the font of the list, so the limit follows the font and not
        // a fixed pixel count.
        QVERIFY(header->sectionSize(9) >= g.List1->fontMetrics().averageCharWidth() * 20);
        QVERIFY(g.List1->wordWrap());
        const QString failure = g.List1->item(1, 9)->text();
        QVERIFY2(failure.contains(QStringLiteral("Associazione non trovata.")), qPrintable(failure));
        // A taller row is asked for only when the text does not fit the column. The limit lies
        // between one line and two: with a line spacing of 16 it is 24, and two lines need 32.
        if (g.List1->fontMetrics().horizontalAdvance(failure) > header->sectionSize(9))
            QVERIFY(g.List1->rowHeight(1) > g.List1->fontMetrics().lineSpacing() * 3 / 2);

        // This desk's next reading, and another desk's, while the window stays open.
        readBadge(f, kRossi, Suffix::Return);
        // This desk's own reading shows without any wait, and it pushes the others down one row.
        QCOMPARE(g.List1->rowCount(), 3);
        QCOMPARE(g.List1->item(0, 1)->text(), kRossi);
        // The other desk is opened on this world's folder, so this part runs only when the tests
        // do not use a server.
        if (!testsOnServer()) {
            auto other = openOtherDesk(w.folder(), 1000);
            readBadge(other->session->form1(), kNeri, Suffix::Return);
            QUENDRA_VERIFY_MESSAGES(*other);
            // A line written by another desk is not there at once, so the window gets up to three
            // seconds to show the fourth row.
            QTRY_COMPARE_WITH_TIMEOUT(g.List1->rowCount(), 4, 3000);
            QCOMPARE(g.List1->item(0, 1)->text(), kNeri);
        }
    }

    void theJournalWindowListsNewestFirstAndExports()
    {
        TestWorld w;
        fillDesk(w);
        // Another course and an older time: the course filter must hide this line, and without the
        // filter it must come last.
        w.addJournalLine(registeredElsewhere(QStringLiteral("2020-04-10 08:00:00.000"), kGialli, kFire, kFireDays[0]));
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        readBadge(f, kNeri, Suffix::Return);
        triggerMenu(f, "mngiornale");
        Form12& g = s.form12();
        QVERIFY(waitForKeyboard(&g, 2000));
        QApplication::processEvents();
        QCOMPARE(g.windowTitle(), QStringLiteral("Giornale delle letture"));
        // The filter is on when the window opens, so two of the three lines are listed.
        QVERIFY(g.chkcorso->isChecked());
        QCOMPARE(g.List1->rowCount(), 2);
        QCOMPARE(g.List1->item(0, 1)->text(), kNeri); // newest first
        QCOMPARE(g.List1->item(1, 1)->text(), kRossi);
        g.chkcorso->setChecked(false);
        QCOMPARE(g.List1->rowCount(), 3);
        QCOMPARE(g.List1->item(2, 1)->text(), kGialli);
        // Ticked again before exporting, so the workbook should hold just the lines of the current
        // course.
        g.chkcorso->setChecked(true);

        QTest::mouseClick(g.cmdesporta, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.launcher.opened.size(), 1);
        const QString xlsx = w.launcher.opened.front();
        // The workbook is saved in the world's own folder.
        QCOMPARE(QFileInfo(xlsx).absolutePath(), QFileInfo(w.folder()).absoluteFilePath());
        // The name carries the course; what follows it is not compared.
        QVERIFY(QFileInfo(xlsx).fileName().startsWith(QStringLiteral("Giornale letture PRIMO SOCCORSO ")));
        QProcess p;
        // Prints each row with bars between the cells. An empty cell becomes an empty text, so the
        // columns keep their places.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                "for r in ws.iter_rows(values_only=True): print('|'.join(str(v or '') for v in r))"),
                 xlsx});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList rows =
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The captions and two readings; a fourth row would mean that the filter was not applied.
        QCOMPARE(rows.size(), 3);
        QVERIFY2(rows[0]
                     == QStringLiteral("Ora|Codice|Data|Data inizio|Esito|Postazione|Cognome Nome|Associazione|"
                                       "Corso|Messaggio"),
                 qPrintable(rows[0]));
        // Neri was read last, so the workbook is newest first too. The two checks leave out the
        // column between them, Postazione, whose text depends on the machine.
        QVERIFY(rows[1].contains(QStringLiteral("|0020001|05/03/2020|05/03/2020|Presenza registrata|")));
        QVERIFY(rows[1].contains(QStringLiteral("|NERI LUCA|PROTEZIONE CIVILE|PRIMO SOCCORSO|")));

        QTest::mouseClick(g.cmdesci, Qt::LeftButton);
        QVERIFY(!g.isVisible());
    }
};

QTEST_MAIN(JournalTest)
#include "test_journal.moc"
