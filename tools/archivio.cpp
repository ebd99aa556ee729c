// Prepares the archive of QUENDRA on a PostgreSQL server, for desks on several PCs.
//
// Usage: quendra-archivio crea "CONNESSIONE"
//        quendra-archivio copia CARTELLA "CONNESSIONE"
#include "archivecopy.h"

#include "records/pgconnection.h"
#include "records/serverschema.h"
#include "startup/commandline.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

using namespace quendra;

namespace {

// One stream serves the whole run. It is built on the first call, so everything written keeps its
// order in a single buffer. Text sent without Qt::endl, such as the help, may stay in that buffer
// until the stream is destroyed at exit, which flushes it.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// The exit codes listed at the end are those returned by create and copy (0), by the catch blocks
// in main (1) and by misuse (2), so the text and the code have to change together.
const char* const kUsage = R"(Uso: quendra-archivio crea "CONNESSIONE"
     quendra-archivio copia CARTELLA "CONNESSIONE"
     quendra-archivio --help | --version

Prepara l'archivio di QUENDRA su un server PostgreSQL, per più postazioni in rete.

  crea   crea nel database del server le tabelle vuote dell'archivio (corsi,
         associazioni, part, presenze, letture e la numerazione delle
         associazioni); le tabelle già presenti restano come sono.
  copia  copia l'archivio della CARTELLA (corsi.mdb, ASSOCIAZIONI.mdb, part.mdb,
         PRESENZE.mdb, letture.mdb e numass.txt) in un database del server che
         non contiene ancora dati, e riporta quante righe ha copiato. I file
         della cartella non vengono modificati. L'ultimo corso usato
         (last.mdb) resta nella cartella di ogni postazione.

CONNESSIONE è una stringa di connessione di libpq, la stessa che segue "server="
nella sezione [archivio] del file quendra.ini, per esempio
  "host=ufficio dbname=quendra user=sportello"   oppure   "service=quendra"
La password non si scrive mai qui: la leggono libpq dal file ~/.pgpass
(%APPDATA%\postgresql\pgpass.conf su Windows) o il file pg_service.conf.

  -h, --help       mostra questo aiuto ed esce
  -v, --version    mostra la versione ed esce

Esito: 0 eseguito, 1 non eseguito (server, database o file), 2 comando errato.
)";

// Returns the exit code so that main can report and leave in one statement. Every call comes
// before create or copy has started, so a wrong command leaves the server untouched.
int misuse(const QString& why)
{
    err() << "quendra-archivio: " << why << Qt::endl << "Per le istruzioni: quendra-archivio --help" << Qt::endl;
    return 2;
}

// The success line is reached only when neither the connection nor the preparation has thrown; a
// StoreOpenError passes through to main, which prints it and returns 1.
int create(const QString& conninfo)
{
    PgConnection server(conninfo);
    prepareServerArchive(server);
    out() << QStringLiteral("Archivio pronto sul server %1.").arg(server.label()) << Qt::endl;
    return 0;
}

int copy(const QString& folder, const QString& conninfo)
{
    PgConnection server(conninfo);
    const CopyCounts counts = copyArchive(folder, server);
    out() << QStringLiteral("Archivio copiato sul server %1:").arg(server.label()) << Qt::endl;
    // Names are padded to 14 characters and counts right-aligned in 8, so the columns line up:
    // "corsi" gets 9 blanks after it and 120 gets 5 before it. A longer name is not cut, it only
    // shifts its own line.
    for (const auto& [table, rows] : counts.rows)
        out() << QStringLiteral("  %1 %2 righe").arg(table.leftJustified(14, QLatin1Char(' '))).arg(rows, 8)
              << Qt::endl;
    // The quotes make an empty or blank numbering visible. Absence is told by hasNumbering and not
    // by an empty text, since the two mean different things.
    out() << QStringLiteral("  %1 %2").arg(QStringLiteral("numerazione").leftJustified(14, QLatin1Char(' ')),
                                           counts.hasNumbering ? QStringLiteral("\"%1\"").arg(counts.numbering)
                                                               : QStringLiteral("mai azzerata (manca numass.txt)"))
          << Qt::endl;
    // The password never goes into quendra.ini, nor on the screen: it belongs in each
    // desk's password file, which only its user may read.
    out() << QStringLiteral(
                 "Per lavorare sul server, scrivere nel file quendra.ini della cartella di ogni "
                 "postazione:\n[archivio]\nserver=%1\n"
                 "e la password dell'utente nel file delle password di ogni postazione (~/.pgpass, "
                 "%APPDATA%\\postgresql\\pgpass.conf su Windows), leggibile solo dal suo utente "
                 "(chmod 0600 ~/.pgpass), con la riga:\n%2\n(al posto di *** la password).")
                 .arg(conninfoWithoutPassword(conninfo), passwordLine(conninfo))
          << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // The first argument is the program's own name; with it gone, the command comes first.
    args.removeFirst();
    // Options are looked for anywhere on the line and before the command, so "copia --help" prints
    // the help and copies nothing. When both options are given, help wins.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out() << QString::fromUtf8(kUsage);
        return 0;
    }
    if (args.contains(QStringLiteral("--version")) || args.contains(QStringLiteral("-v"))) {
        out() << versionText(ProgramUsage{QStringLiteral("quendra-archivio"), {}, {}});
        return 0;
    }
    if (args.isEmpty())
        return misuse(QStringLiteral("manca il comando (crea o copia)."));
    // From here args holds only the command's own arguments, so the sizes checked below are 1 for
    // crea and 2 for copia.
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("crea")) {
            if (args.size() != 1 || args[0].trimmed().isEmpty())
                return misuse(QStringLiteral("crea vuole un solo argomento, la connessione al server."));
            return create(args[0]);
        }
        if (command == QLatin1String("copia")) {
            if (args.size() != 2 || args[1].trimmed().isEmpty())
                return misuse(QStringLiteral("copia vuole due argomenti, la cartella e la connessione al server."));
            return copy(args[0], args[1]);
        }
    } catch (const StoreOpenError& e) {
        // Only the first line of the message is printed here. The technical detail follows on a
        // line of its own, unless it is empty or merely repeats the explanation.
        err() << e.message().section(QLatin1Char('\n'), 0, 0) << Qt::endl;
        if (!e.detail().isEmpty() && e.detail() != e.explanation())
            err() << "quendra-archivio: " << e.detail() << Qt::endl;
        return 1;
    } catch (const CopyError& e) {
        err() << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
    // Reached only when the command matched neither name, because both branches above return or
    // throw.
    return misuse(QStringLiteral("comando sconosciuto \"%1\" (sono crea e copia).").arg(command));
}
