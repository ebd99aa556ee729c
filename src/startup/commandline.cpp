/*
 * Turns the program's arguments into one outcome (run, help, version or error) and composes the
 * Italian texts that go with them. parseCommandLine() neither prints nor exits: it fills a
 * CommandLine, and acting on it is left to the caller. The parser and helpText() share the same
 * two option objects, so the names recognised and the descriptions shown have one source.
 */
#include "startup/commandline.h"

#include <QCommandLineParser>

#ifndef QUENDRA_VERSION
#define QUENDRA_VERSION "0"
#endif

namespace quendra {

namespace {

// Built at the first call and kept, so no Qt object is constructed before main().
const QCommandLineOption& helpOption()
{
    static const QCommandLineOption o({QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("mostra questo aiuto ed esce"));
    return o;
}

const QCommandLineOption& versionOption()
{
    static const QCommandLineOption o({QStringLiteral("v"), QStringLiteral("version")},
                                      QStringLiteral("mostra la versione ed esce"));
    return o;
}

QString usageLine(const ProgramUsage& usage)
{
    return QStringLiteral("Uso: %1 [OPZIONI] %2")
        .arg(usage.program, usage.folderRequired ? QStringLiteral("CARTELLA") : QStringLiteral("[CARTELLA]"));
}

} // namespace

CommandLine parseCommandLine(const ProgramUsage& usage, const QStringList& arguments)
{
    // QCommandLineParser's own messages are English and need an application object:
    // it only splits the words here, the texts are ours.
    QCommandLineParser parser;
    // By default the parser would read "-platform" as the single letters p, l, a and so on, and
    // the error below would name only the first.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions); // "-platform" is one word
    parser.addOption(helpOption());
    parser.addOption(versionOption());
    CommandLine result;
    const QString hint = QStringLiteral("Usare \"%1 --help\" per l'elenco delle opzioni.").arg(usage.program);
    // This comes before the options are looked at, so an unknown option makes the line an error
    // even when --help is also given.
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Error;
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            // As typed: "-x", "-platform" or "--stampante".
            const QString name = unknown.first();
            const QString shortForm = QLatin1Char('-') + name;
            // The parser returns names without their dashes, so the arguments are searched for the
            // one-dash form; if it is not there, two dashes are assumed.
            const QString typed = arguments.contains(shortForm) ? shortForm : QStringLiteral("--") + name;
            result.error = QStringLiteral("%1: opzione sconosciuta \"%2\". %3").arg(usage.program, typed, hint);
        } else {
            // Reached when no name is unknown, for example with "--help=x", a value given to an
            // option that takes none.
            result.error = QStringLiteral("%1: riga di comando non valida. %2").arg(usage.program, hint);
        }
        return result;
    }
    // Help, then version, are settled before the folders are counted, so both work without a
    // required CARTELLA or with too many.
    if (parser.isSet(helpOption())) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (parser.isSet(versionOption())) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        result.action = CommandLine::Action::Error;
        result.error = QStringLiteral("%1: si può indicare una sola cartella, non %2. %3")
                           .arg(usage.program)
                           .arg(folders.size())
                           .arg(hint);
    } else if (folders.isEmpty() && usage.folderRequired) {
        result.action = CommandLine::Action::Error;
        result.error = QStringLiteral("%1: manca la CARTELLA. %2").arg(usage.program, hint);
    } else {
        // value(0) of an empty list is an empty string, so a missing optional folder needs no case
        // of its own; the action stays Run.
        result.folder = folders.value(0);
    }
    return result;
}

QString helpText(const ProgramUsage& usage)
{
    return QStringLiteral("%1\n%2\n\n  CARTELLA         %3\n\nOpzioni:\n  -h, --help       %4\n  -v, --version    %5\n")
        .arg(usageLine(usage), usage.summary, usage.folderHelp, helpOption().description(),
             versionOption().description());
}

QString versionText(const ProgramUsage& usage)
{
    return QStringLiteral("%1 versione %2\n").arg(usage.program, QStringLiteral(QUENDRA_VERSION));
}

} // namespace quendra
