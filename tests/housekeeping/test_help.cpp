// "?": the program's own help window over quendra.hlp.
#include "desk/form1.h"
#include "housekeeping/helpwindow.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <array>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace quendra;
using namespace quendra::test;

namespace {

// Builds the path from the QUENDRA_SOURCE_DIR environment variable. With the variable unset or
// empty the result is an empty string, which copyShipped turns into false, so that a test stops at
// its first check instead of reading some other file.
QString shippedHelp()
{
    const QString root = qEnvironmentVariable("QUENDRA_SOURCE_DIR");
    return root.isEmpty() ? QString() : QDir(root).filePath(QStringLiteral("help/quendra.hlp"));
}

// Puts the shipped help under the name quendra.hlp into the test world's folder. QFile::copy does
// not overwrite, so a world that already holds a quendra.hlp gives false. Call it before the help
// window is opened, since the window reads the file at that moment.
bool copyShipped(const TestWorld& w)
{
    const QString from = shippedHelp();
    return !from.isEmpty() && QFile::copy(from, w.path(QStringLiteral("quendra.hlp")));
}

// Opening with WriteOnly empties a file that is already there. A failed open is recorded as a test
// failure, but QVERIFY returns from this helper alone and the calling test runs on. The QFile
// closes at the end of the function, so the bytes are on disk before the window looks for them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every text of the program's own sources, joined: what its windows can show.
QString programTexts()
{
    const QString root = qEnvironmentVariable("QUENDRA_SOURCE_DIR");
    QString all;
    QDirIterator it(QDir(root).filePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A source file that cannot be opened is passed over silently. The caller guards against
        // an empty or wrong tree by first looking for a caption it knows to be there.
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(f.readAll());
    }
    // A literal "&Stampa" has to match the help's "Stampa". The ampersands of the C++ code go too,
    // which does no harm to a search for captions.
    return all.remove(QLatin1Char('&')); // a caption's mnemonic marker is not shown
}

// Goes through the menu entry, as the user does, rather than calling openHelp. A test that needs
// other search folders must set them on s.helpWindow() before this call, because the file is
// looked for during the opening.
HelpWindow& openFromMenu(Session& s)
{
    triggerMenu(s.form1(), "mnhelp");
    return s.helpWindow();
}

} // namespace

// Each test that opens the window makes its own TestWorld, puts a quendra.hlp there (the shipped
// one or a few written lines) or leaves it out, opens a session and drives the window's own
// controls. Tests on the shipped file tie the help to the program; tests on written files fix the
// parsing, the ranking and the search order of folders, where exact rows can be expected.
class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void opensTheShippedFileAtItsKeywordSearch()
    {
        TestWorld w;
        QVERIFY2(copyShipped(w), "QUENDRA_SOURCE_DIR/help/quendra.hlp");
        Session& s = w.open();
        HelpWindow& h = openFromMenu(s);
        QVERIFY(h.isVisible());
        // The path shows that the copy in the working folder was read, not one lying in another
        // search folder.
        QCOMPARE(h.helpFilePath(), w.path(QStringLiteral("quendra.hlp")));
        QVERIFY(h.txtparola->isEnabled());
        QCOMPARE(h.txtparola->text(), QString());
        // A lower bound instead of an exact count lets the shipped help gain or lose keywords
        // without touching this test.
        QVERIFY(h.lstparole->count() > 20); // the whole keyword index
        // The members are reached directly elsewhere in this class; these lookups check that the
        // controls also carry their object names.
        QVERIFY(h.findChild<QLineEdit*>(QStringLiteral("txtparola")));
        QVERIFY(h.findChild<QListWidget*>(QStringLiteral("lstparole")));
        QVERIFY(h.findChild<QTextBrowser*>(QStringLiteral("txtsezione")));
        QVERIFY(h.findChild<QPushButton*>(QStringLiteral("cmdmostra")));
        QVERIFY(h.findChild<QPushButton*>(QStringLiteral("cmdesci")));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void findsASectionByKeyword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::newRow("badge reader") << "lettore"
                                      << "Il lavoro di ogni giorno al banco";
        QTest::newRow("case ignored") << "AZZERAMENTO"
                                      << "Azzeramento archivi";
        QTest::newRow("part of a word") << "excel"
                                        << "Statistica";
        QTest::newRow("courses") << "nuovo corso"
                                 << "Corsi (Aggiornamento corsi)";
        QTest::newRow("address setup") << "margine superiore"
                                       << "Setup indirizzi";
        QTest::newRow("certificates") << "attestati"
                                      << "Attestati";
    }
    // Types a word and presses Return without choosing a row, so the section shown is the window's
    // own choice among the hits. All these words have to be found in the captions of the rows,
    // whether as keyword or as part of the text.
    void findsASectionByKeyword()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        TestWorld w;
        QVERIFY(copyShipped(w));
        Session& s = w.open();
        HelpWindow& h = openFromMenu(s);
        QTest::keyClicks(h.txtparola, typed);
        QVERIFY(h.lstparole->count() > 0);
        // This comparison ignores case but not accents. A data row typed without the accent of its
        // keyword would fail here, and belongs to findsWordsOfTheWholeText.
        for (int i = 0; i < h.lstparole->count(); ++i)
            QVERIFY(h.lstparole->item(i)->text().contains(typed, Qt::CaseInsensitive));
        QTest::keyClick(h.txtparola, Qt::Key_Return);
        const QString shown = h.txtsezione->toPlainText();
        // The pane begins with the section's title, so the start of its plain text tells which
        // section is open. The first 80 characters are printed on failure.
        QVERIFY2(shown.startsWith(title), qPrintable(shown.left(80)));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void findsWordsOfTheWholeText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("first"); // the caption of the first row begins so
        QTest::addColumn<QString>("title"); // the section Return shows
        // A leading ellipsis marks a caption cut out of the middle of a section's text. A hit near
        // the start of the text has none, as the rows expected in
        // keywordsRankBeforeTheTextAndDownMovesIntoTheResults show.
        QTest::newRow("a message") << "errore"
                                   << "…"
                                   << "Finestra principale (Gestione corsi)";
        QTest::newRow("the printer") << "stampante"
                                     << "…"
                                     << "Etichette indirizzi";
        QTest::newRow("a copy") << "COPIA"
                                << "…"
                                << "Azzeramento archivi";
        // A keyword hit comes before the sections holding the word in their text.
        QTest::newRow("accents ignored") << "localita"
                                         << "località"
                                         << "Associazioni (Aggiornamento associazioni)";
    }
    // Goes further than the keyword test: it checks how the first row's caption begins, and that
    // Return selects the found word inside the section as well as opening it.
    void findsWordsOfTheWholeText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, first);
        QFETCH(QString, title);
        TestWorld w;
        QVERIFY(copyShipped(w));
        Session& s = w.open();
        HelpWindow& h = openFromMenu(s);
        QTest::keyClicks(h.txtparola, typed);
        QVERIFY(h.lstparole->count() > 0);
        QVERIFY2(h.lstparole->item(0)->text().startsWith(first), qPrintable(h.lstparole->item(0)->text()));
        QTest::keyClick(h.txtparola, Qt::Key_Return);
        const QString shown = h.txtsezione->toPlainText();
        QVERIFY2(shown.startsWith(title), qPrintable(shown.left(80)));
        // The place found is selected in the section.
        QCOMPARE(h.txtsezione->textCursor().selectedText().size(), typed.size());
        // Decomposition turns "à" into "a" followed by a combining mark, and removing the class Mn
        // drops the mark. "località" thus becomes "localita" and equals the typed word; the
        // case-insensitive comparison does the same for "COPIA".
        QVERIFY(QString::compare(h.txtsezione->textCursor()
                                     .selectedText()
                                     .normalized(QString::NormalizationForm_D)
                                     .remove(QRegularExpression(QStringLiteral("\\p{Mn}"))),
                                 typed, Qt::CaseInsensitive)
                == 0);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void keywordsRankBeforeTheTextAndDownMovesIntoTheResults()
    {
        TestWorld w;
        // The bytes c3 a0 are "à" in UTF-8. A hex escape takes in all hex digits that follow it,
        // so a digit or a letter from a to f must not come straight after one; here a full stop or
        // a blank ends it.
        writeFile(w.path(QStringLiteral("quendra.hlp")),
                  "== Primo\n@ alfa\nUna volta citt\xc3\xa0.\n\n== Secondo\n@ beta\nCitta, CITTA e citt\xc3\xa0.\n\n"
                  "== Terzo\n@ citt\xc3\xa0 vecchia\nNiente.\n");
        Session& s = w.open();
        HelpWindow& h = openFromMenu(s);
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks below need the keyboard to have arrived first.
        QVERIFY(waitForKeyboard(&h, 2000));
        QTest::keyClicks(h.txtparola, QStringLiteral("citta"));
        QStringList index;
        for (int i = 0; i < h.lstparole->count(); ++i)
            index << h.lstparole->item(i)->text();
        // The keyword hit leads although its section is the last in the file. Of the text hits,
        // Secondo holds the word three times and Primo once, and Secondo comes first against the
        // order of the file.
        QCOMPARE(index, (QStringList{QStringLiteral("città vecchia"), QStringLiteral("Citta, CITTA e città. (Secondo)"),
                                     QStringLiteral("Una volta città. (Primo)")}));
        // The first Down moves the focus from the box to row 0, and the next one moves on to row
        // 1, which is Secondo. Going back, one Up reaches row 0 and a further Up leaves the list
        // for the search box.
        QTest::keyClick(h.txtparola, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.lstparole));
        QCOMPARE(h.lstparole->currentRow(), 0);
        QTest::keyClick(h.lstparole, Qt::Key_Down);
        QCOMPARE(h.lstparole->currentRow(), 1);
        QTest::keyClick(h.lstparole, Qt::Key_Return);
        QCOMPARE(h.txtsezione->toPlainText().left(7), QStringLiteral("Secondo"));
        QTest::keyClick(h.lstparole, Qt::Key_Up);
        QTest::keyClick(h.lstparole, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.txtparola));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void theSectionsSayWhatTheWindowsShow()
    {
        TestWorld w;
        QVERIFY(copyShipped(w));
        Session& s = w.open();
        HelpWindow& h = openFromMenu(s);
        // Looks a section up by its exact title. An unknown title gives an empty string, so a
        // renamed section makes the checks below fail instead of passing unnoticed.
        auto section = [&](const QString& title) {
            for (const HelpSection& sec : h.sections())
                if (sec.title == title)
                    return sec.text;
            return QString();
        };
        const QString labels = section(QStringLiteral("Etichette indirizzi"));
        QVERIFY(labels.contains(QStringLiteral("\"Scegli l'associazione.\"")));
        QVERIFY(labels.contains(QStringLiteral("di nuovo dal menu")));
        const QString certificates = section(QStringLiteral("Attestati"));
        // fromUtf8 is needed for the "è" in the last entry.
        for (const char* said : {"(03)", "seleziona", "\"Attestati stampati:\"", "non è installato"})
            QVERIFY2(certificates.contains(QString::fromUtf8(said)), said);
        // The message boxes' second button is shown as "Annulla".
        for (const HelpSection& sec : h.sections())
            QVERIFY2(!sec.text.contains(QStringLiteral("Cancel")), qPrintable(sec.title));
    }

    void aClickOnTheIndexShowsItsSection()
    {
        TestWorld w;
        // This small file shows the format: "#" starts a comment line, "==" a section title, "@"
        // its keywords separated by commas, and the remaining lines are the text.
        writeFile(w.path(QStringLiteral("quendra.hlp")),
                  "# prova\n== Primo\n@ alfa, comune\nTesto del primo.\n\n== Secondo\n@ beta, comune\n"
                  "Riga uno\nriga due.\n\n- voce\n");
        Session& s = w.open();
        HelpWindow& h = openFromMenu(s);
        QCOMPARE(h.sections().size(), 2);
        QStringList index;
        for (int i = 0; i < h.lstparole->count(); ++i)
            index << h.lstparole->item(i)->text();
        // A keyword of two sections names each of them.
        QCOMPARE(index, (QStringList{QStringLiteral("alfa"), QStringLiteral("beta"), QStringLiteral("comune (Primo)"),
                                     QStringLiteral("comune (Secondo)")}));
        QListWidgetItem* item = h.lstparole->item(3);
        // Item views receive their mouse events on the viewport, and visualItemRect gives its
        // rectangle in viewport coordinates. Row 3 is the shared keyword's second entry, so the
        // click must lead to Secondo and not to Primo.
        QTest::mouseClick(h.lstparole->viewport(), Qt::LeftButton, {}, h.lstparole->visualItemRect(item).center());
        QCOMPARE(h.txtsezione->toPlainText().left(7), QStringLiteral("Secondo"));
        // A single line break inside a paragraph is shown as a blank.
        QVERIFY(h.txtsezione->toPlainText().contains(QStringLiteral("Riga uno riga due.")));
        QVERIFY(h.txtsezione->toPlainText().contains(QStringLiteral("voce")));

        // keyClicks adds to what the box already holds, so it is emptied first. "zeta" occurs in
        // no keyword and no text, hence the empty list and the notice in the section pane instead
        // of a message box.
        h.txtparola->clear();
        QTest::keyClicks(h.txtparola, QStringLiteral("zeta"));
        QCOMPARE(h.lstparole->count(), 0);
        h.cmdmostra->click();
        QVERIFY(h.txtsezione->toPlainText().contains(QStringLiteral("Nessuna voce contiene \"zeta\"")));
        h.cmdesci->click();
        QVERIFY(!h.isVisible());
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void everyWindowAndTheDeskRoutineHaveASection()
    {
        TestWorld w;
        QVERIFY(copyShipped(w));
        Session& s = w.open();
        HelpWindow& h = openFromMenu(s);
        QStringList titles;
        for (const HelpSection& sec : h.sections()) {
            QVERIFY2(!sec.keywords.isEmpty(), qPrintable(sec.title));
            QVERIFY2(!sec.text.isEmpty(), qPrintable(sec.title));
            titles << sec.title;
        }
        // The line feed between titles keeps a match from running across two of them. The search
        // respects case, so "Corsi" is not satisfied by "Iscrizione ai corsi".
        const QString all = titles.join(QLatin1Char('\n'));
        for (const char* part : {"banco", "Finestra principale", "Corsi", "Associazioni", "Partecipanti", "Iscrizione",
                                 "Stampa etichette", "Etichette indirizzi", "Setup indirizzi", "Attestati",
                                 "Statistica", "Azzeramento archivi", "Esito delle letture", "Giornale delle letture"})
            QVERIFY2(all.contains(QLatin1String(part)), part);
    }

    // F1 in each window, opened from its menu as the user opens it, shows its section.
    void f1ShowsTheSectionOfTheWindowInFront_data()
    {
        QTest::addColumn<QString>("item"); // the menu item that opens the window; empty: the main one
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        const QList<std::array<const char*, 3>> windows{
            {"", "Form1", "Finestra principale (Gestione corsi)"},
            {"mncorsoagg", "Form2", "Corsi (Aggiornamento corsi)"},
            {"mnassagg", "Form3", "Associazioni (Aggiornamento associazioni)"},
            {"mnpartagg", "Form4", "Partecipanti (Aggiornamento volontari)"},
            {"mniscr", "Form11", "Iscrizione ai corsi"},
            {"mngiornale", "Form12", "Giornale delle letture"},
            {"mnstetic", "Form7", "Stampa etichette dei corsi"},
            {"mnstetinas", "Form8", "Etichette indirizzi"},
            {"mnsetind", "Form9", "Setup indirizzi"},
            {"mnattsvol", "Form6", "Attestati"},
            {"mnstampanti", "Form13", "Stampanti"},
            {"mnhelp", "HelpWindow", "Guida"},
        };
        // The window's object name also serves as the name of the row, which makes a failure easy
        // to place.
        for (const auto& [item, window, title] : windows)
            QTest::newRow(window) << QString::fromUtf8(item) << QString::fromUtf8(window) << QString::fromUtf8(title);
    }
    void f1ShowsTheSectionOfTheWindowInFront()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, title);
        TestWorld w;
        QVERIFY(copyShipped(w));
        // The course, the association and the last-used course are stored before the session
        // opens, so all the windows in the table open over the same data.
        w.addCourse(QStringLiteral("PRIMO SOCCORSO"), {QStringLiteral("05/03/2020")});
        w.addAssociation(QStringLiteral("001"), QStringLiteral("CROCE VERDE"));
        w.setLastUsed(QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("05/03/2020"), QStringLiteral("05/03/2020"));
        Session& s = w.open();
        QWidget* front = &s.form1();
        if (!item.isEmpty()) {
            s.form1().findChild<QAction*>(item)->trigger();
            // Activation arrives through the event loop, so the condition is polled.
            // activeWindow() is null between two windows and has to be tested before its name is
            // read.
            QTRY_VERIFY(QApplication::activeWindow() && QApplication::activeWindow()->objectName() == window);
            front = QApplication::activeWindow();
        }
        QVERIFY(waitForKeyboard(front, 2000));
        QTest::keyClick(front, Qt::Key_F1);
        HelpWindow& h = s.helpWindow();
        QTRY_VERIFY(h.isVisible() && h.isActiveWindow());
        // The first line must equal the whole title, which is stricter than the startsWith used in
        // the search tests.
        QCOMPARE(h.txtsezione->toPlainText().section(QLatin1Char('\n'), 0, 0), title);
        // The index stands on one of the section's keywords.
        QVERIFY(h.lstparole->currentItem());
        // The row's UserRole data is the position of its section in sections(). value() gives an
        // empty section for a position out of range, so a wrong number fails the title check
        // instead of reading past the list.
        const HelpSection section = h.sections().value(h.lstparole->currentItem()->data(Qt::UserRole).toInt());
        QCOMPARE(section.title, title);
        // The row must be that of the section's first keyword. A prefix is enough because a
        // keyword shared by several sections has the title added, as in "comune (Primo)".
        QVERIFY2(h.lstparole->currentItem()->text().startsWith(section.keywords.value(0)),
                 qPrintable(h.lstparole->currentItem()->text()));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void everyQuotedCaptionOrMessageIsOneTheProgramShows()
    {
        QFile f(shippedHelp());
        QVERIFY2(f.open(QIODevice::ReadOnly), "QUENDRA_SOURCE_DIR/help/quendra.hlp");
        const QString program = programTexts();
        // Proves that the sources were really read; otherwise the list below would blame the help
        // for a wrong source folder.
        QVERIFY(program.contains(QStringLiteral("Gestione corsi")));
        // Examples, not texts of a window.
        const QStringList examples{QStringLiteral("Statistica NOME CORSO 2024-03-05 10.30.00.xlsx"),
                                   QStringLiteral("0099999: Associazione non trovata.")};
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
        static const QRegularExpression trailingNumber(QStringLiteral("\\d+$"));
        QStringList unknown;
        // Quotes are paired within one line, so a quoted caption in the help must not be broken
        // across two lines.
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('#')))
                continue;
            for (const QRegularExpressionMatch& m : quoted.globalMatch(line)) {
                const QString text = m.captured(1);
                QString numbered = text; // "Giorno 3" is made as "Giorno %1"
                numbered.replace(trailingNumber, QStringLiteral("%1"));
                // The search runs over raw source text. A message quoted in the help must
                // therefore stand unbroken in one string literal; one split over adjacent literals
                // is not found whole.
                if (!examples.contains(text) && !program.contains(text) && !program.contains(numbered))
                    unknown << text;
            }
        }
        // Unknown texts are gathered first and reported together, so one run lists them all.
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char('\n'))));
    }

    void theWorkingFolderComesFirst()
    {
        TestWorld w;
        QTemporaryDir program;
        // Both files carry the same keyword and differ in their title, which tells which of them
        // was read.
        writeFile(w.path(QStringLiteral("quendra.hlp")), "== Locale\n@ dove\nNella cartella di lavoro.\n");
        writeFile(QDir(program.path()).filePath(QStringLiteral("quendra.hlp")), "== Installata\n@ dove\nAltrove.\n");
        Session& s = w.open();
        HelpWindow& h = s.helpWindow();
        QCOMPARE(HelpWindow::defaultSearchFolders(w.folder()).value(0), w.folder());
        QVERIFY(HelpWindow::defaultSearchFolders(w.folder()).contains(QCoreApplication::applicationDirPath()));
        // A temporary folder plays the part of the program's folder, so nothing has to be written
        // beside the test executable.
        h.setSearchFolders({w.folder(), program.path()});
        h.openHelp();
        QCOMPARE(h.sections().value(0).title, QStringLiteral("Locale"));
        QFile::remove(w.path(QStringLiteral("quendra.hlp")));
        h.openHelp(); // read again at each opening
        QCOMPARE(h.helpFilePath(), QDir(program.path()).filePath(QStringLiteral("quendra.hlp")));
        QCOMPARE(h.sections().value(0).title, QStringLiteral("Installata"));
    }

    void aMissingFileIsReportedByTheWindow()
    {
        TestWorld w;
        QTemporaryDir empty;
        Session& s = w.open();
        // Both folders lack the file, and they are set before the opening, so a quendra.hlp beside
        // the test program cannot be picked up.
        s.helpWindow().setSearchFolders({w.folder(), empty.path()});
        HelpWindow& h = openFromMenu(s);
        QUENDRA_VERIFY_MESSAGES(w); // no message box
        QVERIFY(h.isVisible());
        QCOMPARE(h.helpFilePath(), QString());
        const QString shown = h.txtsezione->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("\"quendra.hlp\" non è stato trovato")), qPrintable(shown));
        // The notice names the folder searched, written with the platform's own separators.
        QVERIFY(shown.contains(QDir::toNativeSeparators(w.folder())));
        QVERIFY(!h.txtparola->isEnabled());
        QCOMPARE(h.lstparole->count(), 0);
    }

    void aFileWithoutSectionsIsReportedToo()
    {
        TestWorld w;
        // The file is found but holds a comment line and no "==" line, which must give a different
        // notice from a missing file while still disabling the search box.
        writeFile(w.path(QStringLiteral("quendra.hlp")), "# solo commenti\n");
        Session& s = w.open();
        s.helpWindow().setSearchFolders({w.folder()});
        HelpWindow& h = openFromMenu(s);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(h.txtsezione->toPlainText().contains(QStringLiteral("non contiene alcuna voce")));
        QVERIFY(!h.txtparola->isEnabled());
    }
};

// Supplies a main() that creates the QApplication and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(HelpTest)
#include "test_help.moc"
