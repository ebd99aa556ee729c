// The programs' command line, run as from a shell: options answered in Italian without
// touching a file, a folder to start on, no display.
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace quendra::test;

namespace {

// Starts the two built programs as child processes and compares exit status, output streams and
// the files left behind. A test makes its own temporary folder and hands it to runProgram or
// startsOnFolder with the arguments; relative folder names are expected to land there. Slots
// ending in _data fill the table for the slot of the same name, which Qt Test then runs once per
// row. The tests share nothing but the two program paths, so their order is free.
const QString kDesk = QStringLiteral(QUENDRA_PROGRAM);
const QString kDemo = QStringLiteral(QUENDRA_DEMO);

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void optionsAnswerAndTouchNothing_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("firstLine");
        for (const QString& program : {kDesk, kDemo}) {
            const QString name = QFileInfo(program).fileName();
            // The brackets mark the folder as optional: the desk starts without one, while the
            // demo program ends with status 2 when it is missing. For the desk the line reads
            // "Uso: quendra [OPZIONI] [CARTELLA]".
            const QString folder =
                name == QLatin1String("quendra") ? QStringLiteral("[CARTELLA]") : QStringLiteral("CARTELLA");
            const QString usage = QStringLiteral("Uso: %1 [OPZIONI] %2").arg(name, folder);
            const QString version = QStringLiteral("%1 versione 1.0.0").arg(name);
            QTest::addRow("%s --help", qPrintable(name)) << program << QStringLiteral("--help") << usage;
            QTest::addRow("%s -h", qPrintable(name)) << program << QStringLiteral("-h") << usage;
            QTest::addRow("%s --version", qPrintable(name)) << program << QStringLiteral("--version") << version;
            QTest::addRow("%s -v", qPrintable(name)) << program << QStringLiteral("-v") << version;
        }
    }

    // The folder name after the option is there to be ignored: a program that answers and ends
    // must not go on to create it, which the empty listing at the end checks.
    void optionsAnswerAndTouchNothing()
    {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QString, firstLine);
        QTemporaryDir here;
        // No display either: the options need none.
        const ProgramRun run =
            runProgram(program, {option, QStringLiteral("cartella")}, here.path(), environmentWithoutDisplay());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.section(QLatin1Char('\n'), 0, 0), firstLine);
        QCOMPARE(run.err, QString());
        QCOMPARE(entries(here.path()), QStringList());
    }

    // The guide's path is worked out from the program's own folder, not from the working folder.
    // The line breaks around it demand a line of its own, the last of the help.
    void theDeskHelpSaysWhereItsGuideIs()
    {
        QTemporaryDir here;
        const ProgramRun run = runProgram(kDesk, {QStringLiteral("--help")}, here.path());
        const QString besideTheProgram = QDir(QFileInfo(kDesk).path()).filePath(QStringLiteral("quendra.hlp"));
        QVERIFY2(run.out.endsWith(QStringLiteral("\nGuida: %1\n").arg(besideTheProgram)), qPrintable(run.out));
    }

    void wrongCommandLinesGetOneItalianLineAndStatusTwo_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // %1 stays open here and is filled row by row; arg() binds tighter than +, so it works on
        // the hint alone and leaves the quoted option untouched.
        const QString hint = QStringLiteral("Usare \"%1 --help\" per l'elenco delle opzioni.");
        QTest::newRow("long") << kDesk << QStringList{QStringLiteral("--stampante")}
                              << QStringLiteral("quendra: opzione sconosciuta \"--stampante\". ") + hint.arg("quendra");
        QTest::newRow("short") << kDesk << QStringList{QStringLiteral("-x"), QStringLiteral("dati")}
                               << QStringLiteral("quendra: opzione sconosciuta \"-x\". ") + hint.arg("quendra");
        // Qt's GUI application class takes -platform for itself. The row demands that the word is
        // refused whole, neither swallowed by Qt nor read as a string of one-letter options.
        QTest::newRow("one dash, one word")
            << kDesk << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")}
            << QStringLiteral("quendra: opzione sconosciuta \"-platform\". ") + hint.arg("quendra");
        QTest::newRow("two folders") << kDesk << QStringList{QStringLiteral("uno"), QStringLiteral("due")}
                                     << QStringLiteral("quendra: si può indicare una sola cartella, non 2. ")
                                            + hint.arg("quendra");
        QTest::newRow("demo unknown") << kDemo << QStringList{QStringLiteral("--tutto"), QStringLiteral("demo")}
                                      << QStringLiteral("quendra-demo: opzione sconosciuta \"--tutto\". ")
                                             + hint.arg("quendra-demo");
        QTest::newRow("demo without folder")
            << kDemo << QStringList{} << QStringLiteral("quendra-demo: manca la CARTELLA. ") + hint.arg("quendra-demo");
    }

    // Status 2 stands for a wrong command line, 1 for a start that failed. The whole error stream
    // is compared, so a second line from the program or from Qt would fail the row; the table's
    // messages lack the final line break, added here.
    void wrongCommandLinesGetOneItalianLineAndStatusTwo()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir here;
        const ProgramRun run = runProgram(program, arguments, here.path());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, message + QLatin1Char('\n'));
        QCOMPARE(run.out, QString());
        QCOMPARE(entries(here.path()), QStringList());
    }

    void withoutADisplayTheDeskSaysSoAndEnds_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("message");
        const QString session = QStringLiteral(": avviare il programma da una sessione grafica.\n");
        QTest::newRow("nothing set") << QString() << QString()
                                     << QStringLiteral(
                                            "quendra: nessuno schermo disponibile (DISPLAY e WAYLAND_DISPLAY "
                                            "non sono impostati)")
                                            + session;
        // Over SSH with a forwarded display that is gone: Qt itself finds out.
        QTest::newRow("display gone") << QStringLiteral("xcb") << QStringLiteral(":8713")
                                      << QStringLiteral("quendra: impossibile aprire lo schermo \":8713\"") + session;
    }

    void withoutADisplayTheDeskSaysSoAndEnds()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, message);
        QTemporaryDir here;
        QProcessEnvironment env = environmentWithoutDisplay();
        // An empty column means that the variable stays out of the environment. Inserting it would
        // set it to an empty value, which is not the same case as unset.
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        const ProgramRun run = runProgram(kDesk, {QStringLiteral("archivio")}, here.path(), env);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, message);
        QCOMPARE(entries(here.path()), QStringList());
    }

    void theDeskStartsOnTheFolderGiven()
    {
        QTemporaryDir here;
        const QString folder = QDir(here.path()).filePath(QStringLiteral("archivio corsi"));
        QVERIFY(startsOnFolder(kDesk, {folder}, here.path(), folder));
        QCOMPARE(entries(here.path()), QStringList{QStringLiteral("archivio corsi")});
    }

    // Qt's own texts follow the system's language; Italian when Qt has none for it.
    void theDeskLoadsQtsCatalogForTheLocale_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("catalog");
        QTest::newRow("italiano") << QStringLiteral("it_IT.UTF-8") << QStringLiteral("qtbase_it.qm");
        // Swiss Italian falls back from the country to the language. The next row names no
        // language and gets Italian, and German shows that the choice really follows the locale.
        QTest::newRow("svizzero") << QStringLiteral("it_CH.UTF-8") << QStringLiteral("qtbase_it.qm");
        QTest::newRow("C") << QStringLiteral("C") << QStringLiteral("qtbase_it.qm");
        QTest::newRow("tedesco") << QStringLiteral("de_DE.UTF-8") << QStringLiteral("qtbase_de.qm");
    }

    void theDeskLoadsQtsCatalogForTheLocale()
    {
        QFETCH(QString, lang);
        QFETCH(QString, catalog);
        QTemporaryDir here;
        QStringList loaded;
        // A loaded catalog is mapped into the process.
        auto readMaps = [&](qint64 pid) {
            // Linux lists a process's mapped files here while it lives, so the reading is handed
            // to startsOnFolder as a callback taking the process id. If the file cannot be opened,
            // the list stays empty and the last check fails.
            QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
            if (!maps.open(QIODevice::ReadOnly))
                return;
            for (const QByteArray& line : maps.readAll().split('\n')) {
                // The path is the line's last field. A folder with a space is cut, yet the file
                // name survives: "/a b/qtbase_it.qm" becomes "b/qtbase_it.qm" and then
                // "qtbase_it.qm".
                if (line.endsWith(".qm"))
                    loaded << QFileInfo(QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1))).fileName();
            }
        };
        // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG; emptied, they count as
        // unset, so the tester's own settings cannot decide the catalog.
        QVERIFY(startsOnFolder(kDesk, {}, here.path(), here.path(), readMaps,
                               {QStringLiteral("LANG=") + lang, QStringLiteral("LC_ALL="),
                                QStringLiteral("LC_MESSAGES="), QStringLiteral("LANGUAGE=")}));
        QVERIFY2(loaded.contains(catalog), qPrintable(loaded.join(QLatin1Char(' '))));
    }

    void aFolderThatCannotBeMadeIsSaidInOneLine()
    {
        QTemporaryDir here;
        QFile file(QDir(here.path()).filePath(QStringLiteral("archivio")));
        QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the folder should be
        file.close();
        QProcessEnvironment env = environmentWithoutDisplay();
        // The offscreen platform needs no display, so the start gets past that check and fails on
        // the folder, which cannot be made below a plain file.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const ProgramRun run = runProgram(kDesk, {QStringLiteral("archivio/corsi")}, here.path(), env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.endsWith(QStringLiteral("quendra: impossibile aprire la cartella \"archivio/corsi\".\n")),
                 qPrintable(run.err));
        QCOMPARE(entries(here.path()), QStringList{QStringLiteral("archivio")});
    }

    void aDemoArchiveOpensWithTheDesk()
    {
        QTemporaryDir here;
        const ProgramRun demo = runProgram(kDemo, {QStringLiteral("demo")}, here.path());
        QCOMPARE(demo.exitCode, 0);
        const QString folder = QDir(here.path()).filePath(QStringLiteral("demo"));
        // "--" ends the options, so demo is taken as the folder. It is the archive the first
        // program has just finished making, named relative to the same temporary folder.
        QVERIFY(startsOnFolder(kDesk, {QStringLiteral("--"), QStringLiteral("demo")}, here.path(), folder));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_commandline.moc"
