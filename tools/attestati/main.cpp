// quendra-attestati: the certificates of a course edition as PDF files, one per
// association, from the certificate data file the certificates window writes.
//
// Usage: quendra-attestati CARTELLA "CORSO" GG/MM/AAAA [MINIMO]
#include "certificatepack.h"
#include "summarywindow.h"

#include "platform/launcher.h"
#include "startup/displaycheck.h"
#include "startup/qttranslations.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <optional>

using namespace quendra;
using namespace quendra::attestati;

namespace {

// It names the program in the usage hint, in error lines and in the version line, and it is also
// handed to the display check and the start guard.
const QString kProgram = QStringLiteral("quendra-attestati");

// The --help text is decoded as UTF-8 in main because of its accented letters, so the source must
// keep that encoding. The outcomes listed at its end are the values main returns, and both have to
// change together.
const char* const kUsage = R"(Uso: quendra-attestati CARTELLA "CORSO" GG/MM/AAAA [MINIMO]

Scrive gli attestati di partecipazione di un corso in file PDF, uno per
associazione, nella cartella "Attestati" della CARTELLA di lavoro di QUENDRA:
  Attestati CORSO GG-MM-AAAA - ASSOCIAZIONE.pdf
Ogni file ha una prima pagina con le presenze di tutti gli iscritti
dell'associazione, poi una pagina per ogni attestato.

Gli attestati sono quelli del file volcert02.txt della CARTELLA, scritto da
"Stampa tutti" o "Stampa selezionati" della finestra "Stampa Attestati"; il
corso, le giornate e le presenze vengono dall'archivio della CARTELLA (i suoi
file, o il server indicato dal suo quendra.ini). La finestra degli attestati
avvia questo programma da sé quando duduzoruz4 non è nel PATH.

  CARTELLA    la cartella di lavoro con l'archivio
  CORSO       il nome del corso, tra virgolette
  GG/MM/AAAA  la data di inizio del corso
  MINIMO      il numero minimo di presenze per l'attestato, scritto nella
              prima pagina (predefinito: 1)

La pagina dell'attestato segue il modello attestato.ini della CARTELLA, scritto
con i testi predefiniti al primo uso: titolo, righe del testo con i campi
{NOME}, {ASSOCIAZIONE}, {CORSO}, {GIORNI}, {PRESENZE}, {TOTALE},
{PERCENTUALE}, {DATAINIZIO}, {DATAFINE}, luogo e data, fino a tre firme, logo,
orientamento. Il file stesso spiega ogni riga.

Ogni esecuzione sostituisce i file di quel corso; gli altri file della cartella
"Attestati" restano come sono. Se un file non si può scrivere, nessun file
cambia. Alla fine una finestra dice quanti attestati in quanti file (senza
schermo lo scrive qui).

  --help      mostra questo aiuto
  --version   mostra la versione

Esito: 0 eseguito, 1 non eseguito (modello, archivio o file), 2 comando errato.
)";

// Text goes out in the encoding of the locale. The converted bytes are a temporary that lives
// until the end of the statement, which is long enough for fputs.
void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Returns the exit status as well as printing, so that main can leave with a single "return
// misuse(...)".
int misuse(const QString& why)
{
    // Both values go in with one arg call: a "%1" typed by the user and quoted inside why is then
    // left as it is, where chained calls would replace it.
    print(stderr, QStringLiteral("%1: %2 Per le istruzioni: %1 --help\n").arg(kProgram, why));
    return 2;
}

// Whether a person can see a window: a display the platform can use, and a platform that
// shows one.
bool windowsShown()
{
    if (!missingDisplay(kProgram).isEmpty())
        return false;
    // The variable may carry options after a colon: "minimal:enable_fonts" is cut to "minimal".
    // When it is unset the name is empty and counts as a platform with windows.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Qt's remark on a session without a runtime folder (a terminal over SSH, a service) is
// no news for the office: the program's own lines stay the only ones.
QtMessageHandler qtHandler = nullptr;

// Drops only warnings that begin with "QStandardPaths:". Everything else goes on to the handler
// main keeps in qtHandler, so that must hold the previous handler before Qt has anything to say.
void quietStandardPaths(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths:")))
        return;
    qtHandler(type, context, text);
}

} // namespace

// Arguments are checked before any QApplication exists, so help, version and misuse answer without
// a display. After that come the platform choice, the certificates, and one report for failure or
// success.
int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Looked for anywhere among the arguments and before all other checks, so a help request wins
    // over a wrong or incomplete command, and over --version.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        print(stdout, QString::fromUtf8(kUsage));
        return 0;
    }
    if (args.contains(QStringLiteral("--version")) || args.contains(QStringLiteral("-v"))) {
        print(stdout, QStringLiteral("%1 versione %2\n").arg(kProgram, QStringLiteral(QUENDRA_VERSION)));
        return 0;
    }
    // A leading "--" is removed and switches off the search for unknown options, which lets a
    // folder or course name begin with two dashes. Without it, any argument beginning that way is
    // refused.
    if (!args.isEmpty() && args[0] == QLatin1String("--"))
        args.removeFirst();
    else
        for (const QString& a : std::as_const(args))
            if (a.startsWith(QLatin1String("--")))
                return misuse(QStringLiteral("opzione sconosciuta %1.").arg(a));
    if (args.size() < 3 || args.size() > 4)
        return misuse(
            QStringLiteral("vuole la cartella, il corso e la data di inizio (GG/MM/AAAA), e il minimo "
                           "di presenze se diverso da 1."));
    // The minimum starts at 1 and is replaced only when a fourth argument is given.
    Request request{args[0], args[1], args[2], 1};
    if (request.folder.isEmpty())
        return misuse(QStringLiteral("la cartella è vuota."));
    if (request.course.trimmed().isEmpty())
        return misuse(QStringLiteral("il nome del corso è vuoto."));
    // Checks the form alone, two digits, two digits and four digits between slashes: "1/3/2025" is
    // refused, while "31/02/2025" gets past this test.
    static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d\\d\\d$"));
    if (!date.match(request.start).hasMatch())
        return misuse(QStringLiteral("la data di inizio \"%1\" non è nella forma GG/MM/AAAA.").arg(request.start));
    if (args.size() == 4) {
        bool ok = false;
        // Spaces around the number are accepted, so " 3 " gives 3; "2,5" or an empty argument
        // leaves ok false and ends as misuse.
        request.minimum = args[3].trimmed().toInt(&ok);
        if (!ok)
            return misuse(QStringLiteral("il minimo di presenze \"%1\" non è un numero intero.").arg(args[3]));
    }

    // A file grown past the shell's limit fails its write instead of ending the program
    // with a half-written temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // Installed before QApplication is built, so that remarks made while it starts are filtered
    // too.
    qtHandler = qInstallMessageHandler(quietStandardPaths);
    // Must be asked before the platform is changed below, since it reads the same variable. The
    // answer also decides later between a window and plain terminal output.
    const bool shown = windowsShown();
    // The platform is forced only when no display is usable. If the user chose "offscreen" or
    // "minimal" while a display exists, that choice stays.
    if (!shown && !missingDisplay(kProgram).isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the PDF writer needs Qt's fonts, not a screen
    // Held in an optional so that it can be ended by reset() as soon as QApplication stands,
    // rather than at the end of main.
    std::optional<PlatformStartGuard> guard(std::in_place, kProgram);
    QApplication app(argc, argv);
    guard.reset();
    QApplication::setApplicationName(QStringLiteral("QUENDRA"));
    QApplication::setDesktopFileName(QStringLiteral("quendra"));
    installQtTranslations();

    QString failure;
    Result result;
    // Both kinds of error end up in one text. A template error only names what is wrong in the
    // template, so the sentence that nothing was written is added here; a PackError message is
    // used as it comes.
    try {
        result = makeCertificates(request);
    } catch (const TemplateError& e) {
        failure = e.message() + QStringLiteral(" Nessun attestato è stato scritto.");
    } catch (const PackError& e) {
        failure = e.message();
    }
    // From here an empty failure means that result is filled. The error line goes to the terminal
    // in either case, and the message box is added when someone can see it.
    if (!failure.isEmpty()) {
        print(stderr, QStringLiteral("%1: %2\n").arg(kProgram, failure));
        if (shown)
            QMessageBox::critical(nullptr, QStringLiteral("Attestati non scritti"), failure);
        return 1;
    }
    print(stdout, summaryText(result));
    if (!shown)
        return 0;
    // Declared before the window, which keeps a reference to it: locals are destroyed in reverse
    // order, so the launcher outlasts the window.
    QtLauncher launcher;
    SummaryWindow window(result, launcher);
    window.show();
    window.raise();
    window.activateWindow();
    // Blocks until the window is closed. Its return value is not used, because the files are
    // already written and the run counts as done however the window is left.
    window.exec();
    return 0;
}
