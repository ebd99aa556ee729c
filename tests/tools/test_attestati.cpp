// quendra-attestati run as an office runs it: on an archive with three associations, the
// PDFs read back with poppler (text, pages, page sizes, embedded fonts), an edited
// template, the refusals, and a disk that fills up halfway.
#include "certificatepack.h"
#include "printing/certificates.h"
#include "records/sidefiles.h"
#include "support/programrun.h"
#include "support/testworld.h"
#include "xserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace quendra;
using namespace quendra::test;

namespace {

// A course is found by its name and first day together, so kStart has to stay equal to the first
// of kDays.
const QString kCourse = QStringLiteral("PRIMO SOCCORSO");
const QString kStart = QStringLiteral("01/03/2021");
// The last day comes a week after the third, so a period such as "dal 01/03/2021 al 10/03/2021"
// cannot be mistaken for a run of consecutive days.
const QStringList kDays{QStringLiteral("01/03/2021"), QStringLiteral("02/03/2021"), QStringLiteral("03/03/2021"),
                        QStringLiteral("10/03/2021")};
const QString kAccented = QStringLiteral("D'ANNUNZIO NICCOLÒ");
// The dates are written with dashes in the file names because a slash would separate folders.
const QString kCroceVerde = QStringLiteral("Attestati PRIMO SOCCORSO 01-03-2021 - CROCE VERDE.pdf");
const QString kAnpas = QStringLiteral("Attestati PRIMO SOCCORSO 01-03-2021 - ANPAS.pdf");
const QString kCivile = QStringLiteral("Attestati PRIMO SOCCORSO 01-03-2021 - PROTEZIONE CIVILE.pdf");

// Turns day numbers, counted from 1, into ten day slots, each filled with its date or left empty.
// present({1, 4}) fills the first slot with 01/03/2021 and the fourth with 10/03/2021. Numbers
// must lie between 1 and 4, the length of kDays.
QStringList present(const QList<int>& days)
{
    QStringList p(10);
    for (int k : days)
        p[k - 1] = kDays[k - 1];
    return p;
}

// Three associations: CROCE VERDE with two volunteers (one with an accent and an
// apostrophe), ANPAS with one below the minimum, PROTEZIONE CIVILE with one; another
// course with its own volunteer.
void office(TestWorld& w)
{
    w.addCourse(kCourse, kDays);
    // Same first day as the main course, so only the name tells the two apart.
    w.addCourse(QStringLiteral("ANTINCENDIO"), {kStart});
    w.enroll(kCourse, kStart, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), QStringLiteral("CROCE VERDE"),
             present({1, 2, 3, 4}));
    w.enroll(kCourse, kStart, QStringLiteral("0010002"), kAccented, QStringLiteral("CROCE VERDE"), present({1, 2, 3}));
    // One day of four, below the minimum of 2 that the tests use: on the cover, but without a
    // certificate.
    w.enroll(kCourse, kStart, QStringLiteral("0020001"), QStringLiteral("BIANCHI LUCA"), QStringLiteral("ANPAS"),
             present({2}));
    // Exactly two days, so this volunteer shows that reaching the minimum is enough.
    w.enroll(kCourse, kStart, QStringLiteral("0030001"), QStringLiteral("VERDI ANNA"),
             QStringLiteral("PROTEZIONE CIVILE"), present({1, 4}));
    // Same association and same date as the main course. If the packs were gathered without
    // looking at the course name, this volunteer would appear among those of CROCE VERDE.
    w.enroll(QStringLiteral("ANTINCENDIO"), kStart, QStringLiteral("0010009"), QStringLiteral("ALTRO CORSISTA"),
             QStringLiteral("CROCE VERDE"), {kStart});
}

// The certificate data file as the certificates window writes it for a minimum of 2,
// with one name that is enrolled nowhere.
void certificateFile(TestWorld& w)
{
    QByteArray bytes;
    // BIANCHI LUCA is left out, as his one day is below the minimum. The unknown name stands
    // between two enrolled ones, so skipping it must not disturb the name that follows.
    for (const QString& name :
         {kAccented, QStringLiteral("ROSSI MARIO"), QStringLiteral("NESSUNO ISCRITTO"), QStringLiteral("VERDI ANNA")})
        bytes += certificateBlock(name);
    // The 02 in the file name is the minimum, which args() passes as "2" by default; the two must
    // agree for the program to find the file.
    QVERIFY(writeFileDurably(w.path(QStringLiteral("volcert02.txt")), bytes));
}

// Runs the program without a display, so that its result goes to the standard streams and no
// window waits for a key. With shell given, that command runs first in the same process, which
// lets a test set a limit for the program.
ProgramRun runAttestati(const QStringList& args, const QString& folder, const QString& shell = {})
{
    if (shell.isEmpty())
        return runProgram(QStringLiteral(QUENDRA_ATTESTATI), args, folder, environmentWithoutDisplay());
    // After the script, sh takes the next word as $0 and the rest as $@. So "$0" is the program
    // and the quoted "$@" keeps "PRIMO SOCCORSO" one argument. exec replaces the shell: the limits
    // stay in force and the exit status is the program's own.
    return runProgram(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), shell + QStringLiteral("; exec \"$0\" \"$@\""),
                                  QStringLiteral(QUENDRA_ATTESTATI)}
                          + args,
                      folder, environmentWithoutDisplay());
}

// A tool that is missing, hangs or fails does not stop the test here. Its error comes back as the
// text, so the comparison that follows fails and shows the reason.
QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One page's text, its blanks run together.
QString pageText(const QString& pdf, int page)
{
    // The same number for first and last page limits the output to that page, and "-" sends it to
    // standard output. simplified() turns line breaks into single blanks, so a sentence is found
    // even where the page wraps it.
    return tool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                              QString::number(page), pdf, QStringLiteral("-")})
        .simplified();
}

// Gives -1 when no page count can be read, a value no comparison expects.
int pageCount(const QString& pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(tool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "595 x 842" for a portrait A4 page.
QString pageSize(const QString& pdf, int page)
{
    // With a page range pdfinfo prints one size line for each page, "Page", the number and
    // "size:", which is what the pattern looks for. When nothing matches, the whole output is
    // returned so that the failed comparison shows it.
    const QString info = tool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page),
                                                          QStringLiteral("-l"), QString::number(page), pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+([\\d.]+ x [\\d.]+)").arg(page)).match(info);
    return m.hasMatch() ? m.captured(1) : info;
}

// The fonts' lines of pdffonts; each must say "yes" under emb.
QStringList fonts(const QString& pdf)
{
    // pdffonts starts with a line of titles and a line of dashes, which mid(2) drops. A PDF
    // without fonts therefore gives an empty list, and the caller has to check for that.
    QStringList lines = tool(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);
}

// Only builds the path: the folder is made by the program, or by a test that needs it beforehand.
QString outputFolder(const TestWorld& w)
{
    return w.path(QStringLiteral("Attestati"));
}

QString pdf(const TestWorld& w, const QString& name)
{
    return QDir(outputFolder(w)).filePath(name);
}

// The arguments in the order the program takes them. The minimum is a text, as on a command line.
QStringList args(const TestWorld& w, const QString& minimum = QStringLiteral("2"))
{
    return {w.folder(), kCourse, kStart, minimum};
}

// Replaces whatever the file held. QFile closes when the function returns, so the bytes are
// written before the next program starts.
void writeText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file of the folder with its bytes.
QHash<QString, QByteArray> snapshot(const QString& folder)
{
    QHash<QString, QByteArray> out;
    // Hidden files are included, so a temporary file left behind under a name with a leading dot
    // would show as a difference.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        out[name] = fileBytes(QDir(folder).filePath(name));
    return out;
}

// The paths xdg-open was asked to open, in order (it is handed file: URLs or paths).
QStringList openedPaths(const QString& log)
{
    QStringList out;
    // One line for each call. A URL is turned back into a path, which also decodes escapes such as
    // %20, so both forms compare equal to the paths the tests build.
    for (const QString& line : QString::fromUtf8(fileBytes(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << (line.startsWith(QLatin1String("file:")) ? QUrl(line).toLocalFile() : line);
    return out;
}

} // namespace

class AttestatiTest : public QObject {
    Q_OBJECT

private slots:
    void onePackPerAssociation()
    {
        TestWorld w;
        office(w);
        certificateFile(w);
        const ProgramRun run = runAttestati(args(w), w.folder());
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
        // The total is 2 + 0 + 1 certificates. ANPAS counts among the files although nobody there
        // earned one.
        QCOMPARE(run.out.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("3 attestati in 3 file nella cartella %1.").arg(outputFolder(w)));
        QVERIFY2(run.out.contains(QStringLiteral("  %1: 2 attestati\n").arg(kCroceVerde)), qPrintable(run.out));
        // Nought takes the plural "attestati", one the singular "attestato" in the line for
        // PROTEZIONE CIVILE.
        QVERIFY2(run.out.contains(QStringLiteral("  %1: 0 attestati\n").arg(kAnpas)), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("  %1: 1 attestato\n").arg(kCivile)), qPrintable(run.out));
        // A name in the data file that matches nobody enrolled is reported, and the run still ends
        // with status 0.
        QVERIFY2(run.out.contains(QStringLiteral("NESSUNO ISCRITTO: nessun iscritto al corso con questo nome, "
                                                 "nessun attestato.")),
                 qPrintable(run.out));
        // The three packs and nothing else: no fourth file for the unknown name and no leftover
        // from writing.
        QCOMPARE(entries(outputFolder(w)), (QStringList{kAnpas, kCroceVerde, kCivile}));
        // The template was written with its defaults at first use.
        QCOMPARE(fileBytes(w.path(QStringLiteral("attestato.ini"))), attestati::defaultTemplateText());

        // A cover, then one page per certificate in name order.
        const QString croce = pdf(w, kCroceVerde);
        // One cover plus the certificates: 1 + 2, then 1 + 0, then 1 + 1.
        QCOMPARE(pageCount(croce), 3);
        QCOMPARE(pageCount(pdf(w, kAnpas)), 1);
        QCOMPARE(pageCount(pdf(w, kCivile)), 2);
        const QString cover = pageText(croce, 1);
        // What the cover must say about the course and its two volunteers. D'ANNUNZIO was there on
        // 3 days of 4, hence 75%. On failure the message gives the missing piece and then the
        // whole page.
        for (const QString& piece :
             {QStringLiteral("CROCE VERDE"), QStringLiteral("Corso: PRIMO SOCCORSO"),
              QStringLiteral("Dal 01/03/2021 al 10/03/2021, 4 giornate: 01/03/2021, 02/03/2021, 03/03/2021, "
                             "10/03/2021."),
              QStringLiteral("Minimo di presenze per l'attestato: 2."), kAccented, QStringLiteral("0010002"),
              QStringLiteral("3 su 4 (75%)"), QStringLiteral("ROSSI MARIO"), QStringLiteral("4 su 4 (100%)")})
            QVERIFY2(cover.contains(piece), qPrintable(piece + QStringLiteral(" | ") + cover));
        // A cover lists only its own association and its own course: BIANCHI belongs to ANPAS,
        // ALTRO CORSISTA to the other course.
        QVERIFY(!cover.contains(QStringLiteral("BIANCHI")));
        QVERIFY(!cover.contains(QStringLiteral("ALTRO CORSISTA")));
        // Counts the word with a blank before it, once for each of the two volunteers. The line
        // about the minimum does not add to it, because there an apostrophe comes before the word:
        // "l'attestato".
        QCOMPARE(cover.count(QStringLiteral(" attestato")), 2);

        // D'ANNUNZIO sorts before ROSSI, so his certificate follows the cover directly. The days
        // listed are those he attended, three of the course's four.
        const QString first = pageText(croce, 2);
        for (const QString& piece :
             {QStringLiteral("Attestato di partecipazione"), kAccented, QStringLiteral("dell'associazione CROCE VERDE"),
              QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("svoltosi dal 01/03/2021 al 10/03/2021"),
              QStringLiteral("giornate di presenza 3 su 4 (75%): 01/03/2021, 02/03/2021, 03/03/2021."),
              QStringLiteral("Il responsabile del corso"), QStringLiteral("Il presidente")})
            QVERIFY2(first.contains(piece), qPrintable(piece + QStringLiteral(" | ") + first));
        const QString second = pageText(croce, 3);
        QVERIFY2(second.contains(QStringLiteral("ROSSI MARIO")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("4 su 4 (100%): 01/03/2021, 02/03/2021, 03/03/2021, 10/03/2021.")),
                 qPrintable(second));
        // Each certificate carries a single volunteer, so the name of the page before must not
        // appear again.
        QVERIFY(!second.contains(kAccented));

        // The volunteer below the minimum: on the cover, with why, and no page of his own.
        const QString anpas = pageText(pdf(w, kAnpas), 1);
        // Blanks are run together, so the table row reads as one line: name, code, days present,
        // then the outcome with its reason.
        QVERIFY2(anpas.contains(QStringLiteral("BIANCHI LUCA 0020001 1 su 4 (25%) nessun attestato: 1 presenze su 4, "
                                               "minimo richiesto 2")),
                 qPrintable(anpas));
        // Two days against a minimum of two still earn the certificate.
        const QString civile = pageText(pdf(w, kCivile), 2);
        QVERIFY2(civile.contains(QStringLiteral("VERDI ANNA")) && civile.contains(QStringLiteral("2 su 4 (50%)")),
                 qPrintable(civile));

        // A4: the cover upright, the certificates across; every font embedded.
        QCOMPARE(pageSize(croce, 1), QStringLiteral("595 x 842"));
        QCOMPARE(pageSize(croce, 2), QStringLiteral("842 x 595"));
        for (const QString& name : {kCroceVerde, kAnpas, kCivile}) {
            const QStringList lines = fonts(pdf(w, name));
            // Without this an empty list would skip the loop and pass with no font examined.
            QVERIFY(!lines.isEmpty());
            // With a two-word type the line splits into name, "CID", "TrueType", encoding and then
            // the emb column, at index 4. A one-word type such as "TrueType" moves that column one
            // place to the left, which is why the second condition looks for " yes " in the line.
            for (const QString& line : lines)
                QVERIFY2(line.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(4) == QLatin1String("yes")
                             || line.contains(QStringLiteral(" yes ")),
                         qPrintable(line));
        }
    }

    // The office's template: another title, a field in a line of its own words, upright
    // pages. The run replaces the course's files of the first run and no other file.
    void anEditedTemplateAndASecondRun()
    {
        TestWorld w;
        office(w);
        certificateFile(w);
        // The folder must exist before the run, so that files of earlier days can be put in it.
        QVERIFY(QDir().mkpath(outputFolder(w)));
        // Same course and start, but an association that has no volunteers in the archive: a pack
        // from an earlier run that the new one must take away.
        const QString stale = pdf(w, QStringLiteral("Attestati PRIMO SOCCORSO 01-03-2021 - SCIOLTA.pdf"));
        // Shares the date and the association with a current pack and differs in the course only.
        // Removing files by anything less than course and start would lose it.
        const QString otherCourse = pdf(w, QStringLiteral("Attestati ANTINCENDIO 01-03-2021 - CROCE VERDE.pdf"));
        const QString note = pdf(w, QStringLiteral("note.txt"));
        writeText(stale, "vecchio");
        writeText(otherCourse, "altro corso");
        writeText(note, "appunti");
        // Written as an office might, with a comment line and Windows line ends. The fields stand
        // inside other words: for ROSSI, {PRESENZE}/{TOTALE} becomes 4/4.
        writeText(w.path(QStringLiteral("attestato.ini")),
                  "; il nostro modello\r\n"
                  "titolo=Diploma di frequenza\r\n"
                  "testo=Rilasciato a {NOME} ({PRESENZE}/{TOTALE}) per {CORSO}\r\n"
                  "firma=La segreteria\r\n"
                  "orientamento=verticale\r\n");
        const ProgramRun run = runAttestati(args(w), w.folder());
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
        // Page 3 is ROSSI's, after the cover and D'ANNUNZIO's certificate.
        const QString page = pageText(pdf(w, kCroceVerde), 3);
        QVERIFY2(page.contains(QStringLiteral("Diploma di frequenza")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Rilasciato a ROSSI MARIO (4/4) per PRIMO SOCCORSO")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("La segreteria")), qPrintable(page));
        // The office's title takes the place of the default one and is not added to it.
        QVERIFY(!page.contains(QStringLiteral("Attestato di partecipazione")));
        QCOMPARE(pageSize(pdf(w, kCroceVerde), 3), QStringLiteral("595 x 842"));
        QVERIFY(!QFile::exists(stale));
        QCOMPARE(fileBytes(otherCourse), QByteArray("altro corso"));
        QCOMPARE(fileBytes(note), QByteArray("appunti"));
        // The three new packs, the other course's PDF and the note.
        QCOMPARE(entries(outputFolder(w)).size(), 5);
    }

    // Each message is the beginning of the expected one. The test checks the ending on its own, so
    // the words between the two are free where a message stops early.
    void refusedTemplate_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown field") << QByteArray("titolo=Attestato\ntesto=Caro {COGNOME}\n")
                                       << QStringLiteral(
                                              "attestato.ini, riga 2: campo sconosciuto {COGNOME}; i campi "
                                              "sono {NOME}, {ASSOCIAZIONE}, {CORSO}, {GIORNI}, {PRESENZE}, "
                                              "{TOTALE}, {PERCENTUALE}, {DATAINIZIO}, {DATAFINE}.");
        QTest::newRow("logo that cannot be read")
            << QByteArray("; logo\ntitolo=Attestato\n\nlogo=stemma.png\n")
            << QStringLiteral("attestato.ini, riga 4: il logo \"stemma.png\" non si può leggere");
        QTest::newRow("unknown line") << QByteArray("[attestato]\ntitolo=Attestato\nsottotitolo=Corso\n")
                                      << QStringLiteral("attestato.ini, riga 3: \"sottotitolo\" sconosciuto");
        QTest::newRow("orientation") << QByteArray("titolo=Attestato\norientamento=obliquo\n")
                                     << QStringLiteral("attestato.ini, riga 2: orientamento \"obliquo\" sconosciuto");
        QTest::newRow("four signatures") << QByteArray("titolo=A\nfirma=1\nfirma=2\nfirma=3\nfirma=4\n")
                                         << QStringLiteral("attestato.ini, riga 5: al massimo 3 firme.");
    }

    // A template that cannot be used is refused, naming its line, and nothing is written.
    void refusedTemplate()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        TestWorld w;
        office(w);
        certificateFile(w);
        // A good run first, with the default template, so there are PDFs that the refused run
        // could damage.
        QVERIFY(runAttestati(args(w), w.folder()).exitCode == 0);
        const QHash<QString, QByteArray> before = snapshot(outputFolder(w));
        // The file exists but holds no image, so the logo case is refused for its content and not
        // because the file is missing.
        writeText(w.path(QStringLiteral("stemma.png")), "non è un'immagine");
        writeText(w.path(QStringLiteral("attestato.ini")), text);
        const ProgramRun run = runAttestati(args(w), w.folder());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("quendra-attestati: ") + message), qPrintable(run.err));
        QVERIFY2(run.err.endsWith(QStringLiteral(" Nessun attestato è stato scritto.\n")), qPrintable(run.err));
        // A single line break, at the end: the whole refusal is one line, even when it lists the
        // fields.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(snapshot(outputFolder(w)), before);
    }

    // A logo that can be read goes on every certificate page.
    void aLogo()
    {
        TestWorld w;
        office(w);
        certificateFile(w);
        QImage logo(120, 60, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        QVERIFY(logo.save(w.path(QStringLiteral("stemma.png"))));
        // Starts from the program's own default text, so only the logo differs. The replacement
        // relies on that text having an empty "logo=" line; if it did not, no image would be found
        // below.
        QByteArray text = attestati::defaultTemplateText();
        text.replace("logo=\n", "logo=stemma.png\n");
        writeText(w.path(QStringLiteral("attestato.ini")), text);
        const ProgramRun run = runAttestati(args(w), w.folder());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString list = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf(w, kCroceVerde)});
        // One image on each of the two certificate pages and none on the cover.
        QCOMPARE(list.count(QStringLiteral(" image ")), 2);
    }

    // Arguments that are wrong in themselves. "." is the test's folder, since the program is
    // started there. The date 1/3/2021 lacks the zeros of DD/MM/YYYY, and "due" is a word where a
    // number is wanted.
    void misuse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no date") << QStringList{QStringLiteral("."), kCourse};
        QTest::newRow("date shape") << QStringList{QStringLiteral("."), kCourse, QStringLiteral("1/3/2021")};
        QTest::newRow("minimum") << QStringList{QStringLiteral("."), kCourse, kStart, QStringLiteral("due")};
        QTest::newRow("too many") << QStringList{QStringLiteral("."), kCourse, kStart, QStringLiteral("1"),
                                                 QStringLiteral("x")};
        QTest::newRow("option") << QStringList{QStringLiteral("--tutti"), QStringLiteral("."), kCourse, kStart};
    }

    void misuse()
    {
        QFETCH(QStringList, arguments);
        // An archive without the office's data: wrong arguments must be noticed before the course
        // or the data file is looked for.
        TestWorld w;
        const QStringList before = entries(w.folder());
        const ProgramRun run = runAttestati(arguments, w.folder());
        QVERIFY(run.finished);
        // Status 2 sets misuse apart from the failures below, which end with 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("quendra-attestati: ")), qPrintable(run.err));
        QVERIFY2(run.err.endsWith(QStringLiteral(" Per le istruzioni: quendra-attestati --help\n")),
                 qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(run.out, QString());
        // Not even the default template is written when the arguments are wrong.
        QCOMPARE(entries(w.folder()), before);
    }

    void helpAndVersion()
    {
        TestWorld w;
        // Taken before both runs and compared after them: asking for help or the version must not
        // create a template or an output folder.
        const QStringList before = entries(w.folder());
        const ProgramRun help = runAttestati({QStringLiteral("--help")}, w.folder());
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith(QStringLiteral("Uso: quendra-attestati CARTELLA \"CORSO\" GG/MM/AAAA [MINIMO]\n")));
        QVERIFY(help.out.contains(QStringLiteral("attestato.ini")));
        QVERIFY(help.out.contains(QStringLiteral("duduzoruz4")));
        const ProgramRun version = runAttestati({QStringLiteral("--version")}, w.folder());
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("quendra-attestati versione 1.0.0\n"));
        QCOMPARE(entries(w.folder()), before);
    }

    // The first column is a key by which failures() spoils one thing in a working office. In the
    // messages %1 stands for the archive folder; those without it pass through arg() unchanged.
    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("no data file") << QStringLiteral("nofile")
                                      << QStringLiteral("Manca il file degli attestati %1/volcert02.txt");
        // The line named is the third, where a certificate's lines after the name must be blank
        // ones, "| |".
        QTest::newRow("broken data file") << QStringLiteral("broken")
                                          << QStringLiteral(
                                                 "volcert02.txt, riga 3: \"|x|\" non è una riga di un "
                                                 "attestato (attesa | |).");
        QTest::newRow("another course") << QStringLiteral("course")
                                        << QStringLiteral("Il corso \"CORSO FANTASMA\" non è nell'archivio.");
        // The course exists and only the date is wrong, so the message gives the date the archive
        // has.
        QTest::newRow("another start") << QStringLiteral("start")
                                       << QStringLiteral(
                                              "Il corso \"PRIMO SOCCORSO\" dell'archivio comincia il "
                                              "01/03/2021, non il 02/03/2021.");
        // A plain file already bears the name of the output folder, so the folder cannot be
        // created.
        QTest::newRow("Attestati is a file")
            << QStringLiteral("blocked") << QStringLiteral("Impossibile creare la cartella %1/Attestati.");
    }

    // Each failure: one line, status 1, no PDF.
    void failures()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        TestWorld w;
        office(w);
        certificateFile(w);
        // The arguments are right until a case changes one: index 1 is the course, index 2 the
        // first day.
        QStringList a = args(w);
        if (what == QLatin1String("nofile"))
            QVERIFY(QFile::remove(w.path(QStringLiteral("volcert02.txt"))));
        if (what == QLatin1String("broken"))
            writeText(w.path(QStringLiteral("volcert02.txt")), "|ROSSI MARIO|\r\n| |\r\n|x|\r\n| |\r\n");
        if (what == QLatin1String("course"))
            a[1] = QStringLiteral("CORSO FANTASMA");
        if (what == QLatin1String("start"))
            a[2] = QStringLiteral("02/03/2021");
        if (what == QLatin1String("blocked"))
            writeText(outputFolder(w), "un file");
        const ProgramRun run = runAttestati(a, w.folder());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("quendra-attestati: ") + message.arg(w.folder())),
                 qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        // In the blocked case the path is the file put there by the test, so there is no folder to
        // list. In the others it must be empty or not there at all.
        if (what != QLatin1String("blocked"))
            QVERIFY(entries(outputFolder(w)).isEmpty());
    }

    // A folder without an archive gets none made.
    void aFolderWithoutArchive()
    {
        QTemporaryDir dir;
        // The data file is present, though empty, so that its absence is not the reason for the
        // refusal.
        QVERIFY(writeFileDurably(QDir(dir.path()).filePath(QStringLiteral("volcert02.txt")), QByteArray()));
        const ProgramRun run = runAttestati({dir.path(), kCourse, kStart}, dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("non c'è l'archivio di QUENDRA (manca corsi.mdb)")),
                 qPrintable(run.err));
        // The default template is written before the archive is found missing. What must not
        // appear is a new corsi.mdb or an output folder.
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("attestato.ini"), QStringLiteral("volcert02.txt")}));
    }

    // The disk fills up while the files are written (a limit on the size of a file): the
    // run says so and the folder holds what it held, no half-written PDF beside it.
    void aDiskThatFillsUp()
    {
        TestWorld w;
        office(w);
        certificateFile(w);
        // Fills the folder with good PDFs, which the failing run must leave in place.
        QVERIFY(runAttestati(args(w), w.folder()).exitCode == 0);
        const QHash<QString, QByteArray> before = snapshot(outputFolder(w));
        writeText(w.path(QStringLiteral("attestato.ini")),
                  "titolo=Un altro titolo\ntesto={NOME}\n"); // the new files would differ
        // POSIX counts this limit in units of 512 bytes, so 40 allows 20 KiB for each file. Going
        // past it raises a signal that by default ends the process; the status 1 and the message
        // checked below require the program to get a write error instead and to report it.
        const ProgramRun run = runAttestati(args(w), w.folder(), QStringLiteral("ulimit -f 40"));
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Impossibile scrivere ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Nessun attestato è stato cambiato.")), qPrintable(run.err));
        // Compares bytes and names, hidden files too, so neither a replaced pack nor a temporary
        // file goes unnoticed.
        QCOMPARE(snapshot(outputFolder(w)), before);
    }

    // As an office sees it on a desktop: the run ends in a window of its own whose buttons
    // open the folder and the first PDF through the desktop (here an xdg-open that writes
    // down what it was asked), and Return closes it.
    void theSummaryWindowOnADisplay()
    {
        // A display of the test's own, so keys and windows do not mix with those of the desktop
        // the tests run on.
        XServer x;
        QVERIFY2(x.ok(), qPrintable(x.error()));
        TestWorld w;
        office(w);
        certificateFile(w);
        QTemporaryDir bin;
        const QString asked = bin.filePath(QStringLiteral("chiesti.txt"));
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // Appends, so the second call keeps the first line and the order of the calls can be read
        // afterwards. The quotes around the path protect it from the shell.
        opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(asked).toUtf8());
        // Closed before it is run: the script has to be completely written, and Linux refuses to
        // execute a file that is still open for writing.
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = x.environment();
        // First in PATH, so this script is found before an xdg-open installed on the machine.
        env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        // These variables tell which desktop is running. They are removed so that the machine's
        // own desktop does not influence how a file is opened.
        for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"})
            env.remove(QString::fromLatin1(desktop));
        env.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(w.folder());
        run.start(QStringLiteral(QUENDRA_ATTESTATI), args(w));
        QVERIFY(run.waitForStarted());
        const QString window = x.waitForWindow(QStringLiteral("Attestati pronti"));
        QVERIFY2(!window.isEmpty(), qPrintable(QString::fromLocal8Bit(run.readAllStandardError())));
        // The window keeps the program alive; it must not end before the office has read the
        // summary.
        QCOMPARE(run.state(), QProcess::Running);
        // The PDFs are already complete while the window is open, so its buttons have something to
        // open.
        QCOMPARE(entries(outputFolder(w)), (QStringList{kAnpas, kCroceVerde, kCivile}));
        // The keys sent below go to the window that has the focus, and --sync waits until this one
        // has it.
        x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        x.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+c")});
        // Waits for the first call to be logged before the next key is sent. Otherwise the two
        // calls could be written in either order and the comparison below would be uncertain.
        QTRY_COMPARE_WITH_TIMEOUT(openedPaths(asked).size(), 1, 20000);
        x.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+p")});
        QTRY_COMPARE_WITH_TIMEOUT(openedPaths(asked).size(), 2, 20000);
        // Alt+C opened the folder and Alt+P the first PDF by name. That is the ANPAS pack, even
        // though it holds only a cover.
        QCOMPARE(openedPaths(asked), (QStringList{outputFolder(w), pdf(w, kAnpas)}));
        x.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitCode(), 0);
    }

    // A failure on a display is said in a box too: the office started the program from the
    // certificates window and reads no terminal.
    void aFailureOnADisplay()
    {
        XServer x;
        QVERIFY2(x.ok(), qPrintable(x.error()));
        TestWorld w;
        office(w);
        certificateFile(w);
        // An unknown field in the template, one of the refusals tested above without a display.
        writeText(w.path(QStringLiteral("attestato.ini")), "titolo=Caro {COGNOME}\n");
        QProcess run;
        run.setProcessEnvironment(x.environment());
        run.setWorkingDirectory(w.folder());
        run.start(QStringLiteral(QUENDRA_ATTESTATI), args(w));
        // The title differs from that of the summary window, so the wait cannot be satisfied by a
        // run that succeeded.
        const QString box = x.waitForWindow(QStringLiteral("Attestati non scritti"));
        QVERIFY(!box.isEmpty());
        x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
        x.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(run.waitForFinished(20000));
        // The status stays 1 after the box is closed, the same as without a display.
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(entries(outputFolder(w)).isEmpty());
    }
};

QTEST_MAIN(AttestatiTest)
#include "test_attestati.moc"
