// The Debian package, built by CPack from this build, unpacked into a temporary root
// (a relocated install) and used from there as on a desktop.
#include "support/programrun.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace quendra::test;

namespace {

// The "key=value" lines of a desktop entry's main group.
QHash<QString, QString> desktopEntry(const QString& path)
{
    QFile f(path);
    QHash<QString, QString> keys;
    // A file that cannot be opened gives an empty hash, so the fault shows up in the caller as an
    // empty value that fails its comparison.
    if (!f.open(QIODevice::ReadOnly))
        return keys;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first '=' splits, so "A=b=c" gives key "A" and value "b=c". Lines without '='
        // (eq is -1), such as group headers, and lines with nothing before it (eq is 0) are passed
        // over.
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

// Processes running the program file given (the menu entry starts it detached).
QList<pid_t> runningFrom(const QString& program)
{
    QList<pid_t> pids;
    // Both sides of the comparison are canonical, because /proc resolves to the real file while
    // the path given may pass through symbolic links.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        // Only the entries of /proc whose whole name is a number are processes; for others, such
        // as "sys", the conversion clears the flag.
        const pid_t pid = entry.toInt(&number);
        // The match is on the program file and not on the process name, so a copy of the program
        // running from another place is neither counted nor killed by the menu test.
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() == wanted)
            pids << pid;
    }
    return pids;
}

} // namespace

// Builds the package once and checks it from two sides: the .deb itself through lintian and
// dpkg-deb, and the tree unpacked from it by reading its files and running its programs.
// initTestCase must succeed first, since it fills the two paths the tests start from; Qt Test then
// runs the slots in the order they are declared. The tests that start programs each work in a
// temporary folder of their own, so none sees the files another left.
class DebianPackageTest : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    // The package file, known only after initTestCase has found the name CPack gave it.
    QString deb_;
    // The folder that stands for "/" in the unpacked package; it lies inside work_ and goes away
    // with it.
    QString root_;

    // The path must be relative, as in "usr/bin/quendra": QDir::filePath returns an absolute path
    // unchanged, and a leading slash would lead to the machine's own files instead of the
    // package's.
    QString installed(const QString& path) const { return QDir(root_).filePath(path); }
    QString program() const { return installed(QStringLiteral("usr/bin/quendra")); }

private slots:
    void initTestCase()
    {
        QVERIFY(work_.isValid());
        const QString out = QDir(work_.path()).filePath(QStringLiteral("pacchetto"));
        // CPack reads its configuration from the folder it runs in, hence the build folder as
        // working directory; -B sends the package to the temporary folder instead.
        const ProgramRun cpack = runProgram(QStringLiteral(QUENDRA_CPACK),
                                            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out},
                                            QStringLiteral(QUENDRA_BINARY_DIR));
        QVERIFY2(cpack.finished && cpack.exitCode == 0, qPrintable(cpack.out + cpack.err));
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")});
        QCOMPARE(debs.size(), 1);
        // The prefix fixes the package name and the version but leaves the architecture open, so
        // "quendra_1.0.0_amd64.deb" and "quendra_1.0.0_arm64.deb" both pass. A new version must be
        // changed here too.
        QVERIFY2(debs.first().startsWith(QStringLiteral("quendra_1.0.0_")), qPrintable(debs.first()));
        deb_ = QDir(out).filePath(debs.first());
        root_ = QDir(work_.path()).filePath(QStringLiteral("altrove"));
        // With -x dpkg-deb only extracts the files: it needs no root rights, runs no maintainer
        // scripts and leaves the system's package database alone.
        const ProgramRun unpack =
            runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, root_}, work_.path());
        QVERIFY2(unpack.finished && unpack.exitCode == 0, qPrintable(unpack.err));
    }

    void itHoldsTheProgramsTheHelpTheMenuEntryAndTheIcons()
    {
        // The lists are compared whole, so a file too many in the package fails as surely as one
        // missing.
        QStringList files;
        QDirIterator it(root_, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root_).relativeFilePath(it.next());
        // QDirIterator promises no order, so both lists are sorted before they are compared.
        files.sort();
        QStringList expected{QStringLiteral("usr/bin/quendra"),
                             QStringLiteral("usr/bin/quendra-archivio"),
                             QStringLiteral("usr/bin/quendra-attestati"),
                             QStringLiteral("usr/bin/quendra-demo"),
                             QStringLiteral("usr/share/applications/quendra.desktop"),
                             QStringLiteral("usr/share/doc/quendra/README.md"),
                             QStringLiteral("usr/share/doc/quendra/changelog.gz"),
                             QStringLiteral("usr/share/doc/quendra/copyright"),
                             QStringLiteral("usr/share/icons/hicolor/scalable/apps/quendra.svg"),
                             QStringLiteral("usr/share/quendra/quendra.hlp")};
        // One arg() fills both places of %1: size 48 gives "48x48/apps/quendra.png". The picture
        // is really loaded, because a missing or broken one has size 0x0 and fails here.
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString png = QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/quendra.png").arg(size);
            expected << png;
            QCOMPARE(QImage(installed(png)).size(), QSize(size, size));
        }
        // The manual pages expected follow from the programs found in usr/bin: quendra-demo asks
        // for usr/share/man/man1/quendra-demo.1.gz. A program added without its page therefore
        // fails, even once it is in the list above.
        for (const QString& program : QDir(installed(QStringLiteral("usr/bin"))).entryList(QDir::Files))
            expected << QStringLiteral("usr/share/man/man1/%1.1.gz").arg(program);
        expected.sort();
        QCOMPARE(files, expected);
        QVERIFY(QFileInfo(program()).isExecutable());
    }

    // The README of the sources, as the user reads it after installing.
    void itHoldsTheReadme()
    {
        QFile shipped(installed(QStringLiteral("usr/share/doc/quendra/README.md")));
        // The source folder comes from the environment of the test run, unlike the build folder,
        // which is compiled in; the message below names the variable for whoever runs the test by
        // hand without it.
        QFile source(QDir(qEnvironmentVariable("QUENDRA_SOURCE_DIR")).filePath(QStringLiteral("README.md")));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QVERIFY2(source.open(QIODevice::ReadOnly), "QUENDRA_SOURCE_DIR/README.md");
        QVERIFY(shipped.readAll() == source.readAll());
    }

    // Debian's own check of a package: no error, no warning, and every hardening of
    // dpkg-buildflags in the programs (lintian tells the missing ones as information).
    void lintianAcceptsIt()
    {
        // Without --display-info the hardening lines would not be printed at all, and the loop
        // below would have nothing to refuse.
        const ProgramRun lintian =
            runProgram(QStringLiteral("lintian"), {QStringLiteral("--display-info"), deb_}, work_.path());
        // The exit code waits until the end of the test, so that a refusal first shows the lines
        // that caused it.
        QVERIFY2(lintian.finished, "lintian");
        // Glibc fortifies only optimised code: a debug build has no fortified calls. And a
        // program whose every call is checked at compile time (a poll on one local pollfd)
        // has none either: lintian says so of a small program, never of the desk.
        const QString buildType = QStringLiteral(QUENDRA_BUILD_TYPE);
        // An empty build type counts as not optimised, as Debug does; Release and RelWithDebInfo
        // count as optimised.
        const bool optimised = !buildType.isEmpty() && buildType != QLatin1String("Debug");
        QStringList refused;
        for (const QString& line : lintian.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const bool fortify = line.contains(QLatin1String(": hardening-no-fortify-functions "));
            const bool hardening = line.contains(QLatin1String(": hardening-"));
            // Errors, warnings and any hardening line but the fortify one are refused in every
            // build. The fortify line is refused only when optimised and only for the desk: the
            // closing bracket in "[usr/bin/quendra]" keeps "[usr/bin/quendra-demo]" from matching.
            if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: "))
                || (hardening && !fortify)
                || (fortify && optimised && line.endsWith(QLatin1String("[usr/bin/quendra]"))))
                refused << line;
        }
        // Every source of an optimised build is compiled fortified.
        if (optimised) {
            // CMake's list of compile commands covers what lintian cannot tell of the small
            // programs: each entry must carry the define on its command line, or its source file
            // joins the refused lines.
            QFile commands(QDir(QStringLiteral(QUENDRA_BINARY_DIR)).filePath(QStringLiteral("compile_commands.json")));
            QVERIFY(commands.open(QIODevice::ReadOnly));
            for (const QJsonValue& c : QJsonDocument::fromJson(commands.readAll()).array()) {
                const QJsonObject o = c.toObject();
                if (!o.value(QStringLiteral("command")).toString().contains(QLatin1String("-D_FORTIFY_SOURCE=")))
                    refused << QStringLiteral("not fortified: ") + o.value(QStringLiteral("file")).toString();
            }
        }
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
        QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out + lintian.err));
    }

    void itDeclaresWhatTheProgramNeeds()
    {
        // With a field name after the package, -f prints that field's value alone, so a package
        // named elsewhere in the control data cannot satisfy the check.
        const ProgramRun fields = runProgram(QStringLiteral("dpkg-deb"),
                                             {QStringLiteral("-f"), deb_, QStringLiteral("Depends")}, work_.path());
        QCOMPARE(fields.exitCode, 0);
        // Names are sought as substrings, so version conditions after them do not matter, nor a
        // suffix such as the one in "libqt6widgets6t64".
        for (const char* package : {"libqt6widgets6", "libqt6printsupport6", "libsqlite3-0", "libpq5", "libxlsxwriter",
                                    "qt6-translations-l10n", "fonts-liberation2"})
            QVERIFY2(fields.out.contains(QLatin1String(package)), package);
    }

    void theMenuEntryIsValidAndItalian()
    {
        const QString path = installed(QStringLiteral("usr/share/applications/quendra.desktop"));
        const ProgramRun check = runProgram(QStringLiteral("desktop-file-validate"), {path}, work_.path());
        QCOMPARE(check.exitCode, 0);
        // The validator can print warnings and hints and still exit with 0, so its output must be
        // empty as well.
        QCOMPARE(check.out + check.err, QString());
        const QHash<QString, QString> entry = desktopEntry(path);
        // These are the plain keys; a translated one such as "Name[it]" would be a separate key in
        // the hash and is not looked at.
        QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("QUENDRA"));
        QCOMPARE(entry.value(QStringLiteral("GenericName")), QStringLiteral("Presenze ai corsi di formazione"));
        QVERIFY(entry.value(QStringLiteral("Comment")).startsWith(QStringLiteral("Corsi, volontari, tesserini")));
        QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("Office;"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("quendra"));
    }

    void theInstalledProgramAnswersFromItsNewPlace()
    {
        // Starts empty and must still be empty at the end: asking for the version or the help
        // leaves no file in the working folder.
        QTemporaryDir here;
        const ProgramRun version =
            runProgram(program(), {QStringLiteral("--version")}, here.path(), environmentWithoutDisplay());
        QCOMPARE(version.out, QStringLiteral("quendra versione 1.0.0\n"));
        for (const char* other : {"quendra-demo", "quendra-archivio"}) {
            const ProgramRun answer =
                runProgram(installed(QStringLiteral("usr/bin/") + QLatin1String(other)), {QStringLiteral("--version")},
                           here.path(), environmentWithoutDisplay());
            QCOMPARE(answer.out, QLatin1String(other) + QStringLiteral(" versione 1.0.0\n"));
            QCOMPARE(answer.exitCode, 0);
        }
        const ProgramRun help =
            runProgram(program(), {QStringLiteral("--help")}, here.path(), environmentWithoutDisplay());
        // The guide's path must lie under the temporary root, which shows that the program finds
        // its data from where it stands and not from a prefix fixed at build time.
        QVERIFY2(help.out.endsWith(
                     QStringLiteral("\nGuida: %1\n").arg(installed(QStringLiteral("usr/share/quendra/quendra.hlp")))),
                 qPrintable(help.out));
        QCOMPARE(entries(here.path()), QStringList());
    }

    void theInstalledProgramStartsOnAnEmptyFolder()
    {
        QTemporaryDir here;
        QVERIFY(startsOnFolder(program(), {}, here.path(), here.path()));
        // The five database files, the journal and the desk's queue of readings, empty.
        QCOMPARE(entries(here.path()).size(), 7);
        // The second start is on a folder that already holds data: quendra-demo fills "demo" under
        // its working folder, and the desk gets that folder as its argument.
        const ProgramRun demo =
            runProgram(installed(QStringLiteral("usr/bin/quendra-demo")), {QStringLiteral("demo")}, here.path());
        QCOMPARE(demo.exitCode, 0);
        const QString folder = QDir(here.path()).filePath(QStringLiteral("demo"));
        QVERIFY(startsOnFolder(program(), {folder}, here.path(), folder));
    }

    // The merge program installed beside the desk writes the demo course's certificates.
    void theInstalledMergeProgramWritesCertificates()
    {
        QTemporaryDir here;
        const ProgramRun demo =
            runProgram(installed(QStringLiteral("usr/bin/quendra-demo")), {QStringLiteral("demo")}, here.path());
        QCOMPARE(demo.exitCode, 0);
        const QString folder = QDir(here.path()).filePath(QStringLiteral("demo"));
        QFile names(QDir(folder).filePath(QStringLiteral("volcert02.txt")));
        QVERIFY(names.open(QIODevice::WriteOnly));
        // Four records between bars, each ended by CR LF; only the first holds a name, which is
        // why one certificate is expected below.
        names.write("|ROSSI MARIO|\r\n| |\r\n| |\r\n| |\r\n");
        names.close();
        // The ten characters after the label are a date as dd/MM/yyyy. If the label is missing,
        // section() gives an empty string and the next check prints the whole output.
        const QString start = demo.out.section(QStringLiteral("Corso PRIMO SOCCORSO, data del giorno "), 1).left(10);
        QVERIFY2(!start.isEmpty(), qPrintable(demo.out));
        const QString attestati = installed(QStringLiteral("usr/bin/quendra-attestati"));
        QCOMPARE(runProgram(attestati, {QStringLiteral("--version")}, folder, environmentWithoutDisplay()).out,
                 QStringLiteral("quendra-attestati versione 1.0.0\n"));
        // The demo's course began the day before its day's date.
        const QString first =
            QDate::fromString(start, QStringLiteral("dd/MM/yyyy")).addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        const ProgramRun run = runProgram(attestati, {folder, QStringLiteral("PRIMO SOCCORSO"), first}, folder,
                                          environmentWithoutDisplay());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral("1 attestato in 2 file")), qPrintable(run.out));
    }

    // What the desktop does when the entry is chosen in the menu: the desk opens on the
    // folder QUENDRA in the user's home.
    void theMenuEntryStartsTheDeskInTheHomeFolder()
    {
        QTemporaryDir home;
        QProcessEnvironment env = environmentWithoutDisplay();
        env.insert(QStringLiteral("HOME"), home.path());
        // The unpacked bin folder comes first, so a program named without a path is taken from
        // this package before any copy installed on the machine.
        env.insert(QStringLiteral("PATH"), installed(QStringLiteral("usr/bin")) + QLatin1Char(':') + env.value("PATH"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The desk outlives gio and would hold its output pipes open.
        QProcess gio;
        gio.setProcessEnvironment(env);
        gio.setWorkingDirectory(home.path());
        gio.setStandardOutputFile(QProcess::nullDevice());
        gio.setStandardErrorFile(QProcess::nullDevice());
        gio.start(QStringLiteral("gio"),
                  {QStringLiteral("launch"), installed(QStringLiteral("usr/share/applications/quendra.desktop"))});
        QVERIFY(gio.waitForFinished(30000));
        QCOMPARE(gio.exitCode(), 0);
        const QString folder = QDir(home.path()).filePath(QStringLiteral("QUENDRA"));
        // gio returns as soon as it has launched the entry, so its exit code says nothing of the
        // desk; the file appearing in the home folder does, and it is polled for up to 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("last.mdb"))), true, 30000);
        // The processes are listed and ended before their number is checked, because a failed
        // comparison leaves the function at once and would leave the desks running.
        const QList<pid_t> started = runningFrom(program());
        for (pid_t pid : started)
            ::kill(pid, SIGTERM);
        QCOMPARE(started.size(), 1);
        // Waits for the desk to be gone before the home folder is removed at the end of this
        // function, and the unpacked program later with work_.
        QTRY_VERIFY(runningFrom(program()).isEmpty());
    }
};

// The test opens no window itself and needs no display: QImage works without a GUI application,
// and the desk runs as a separate process.
QTEST_GUILESS_MAIN(DebianPackageTest)
#include "test_debian.moc"
