// The archive's faults met at the desk with real files: a read-only folder, a small file
// system that fills up, a file that may not be read. Each is said in Italian with what it
// cost, and the desk recovers without starting again.
#include "desk/deskworld.h"
#include "desk/banner.h"
#include "masters/form2.h"
#include "masters/masterwindows.h"
#include "records/store.h"
#include "support/fulldisk.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace quendra;
using namespace quendra::test;

namespace {

constexpr uid_t kNobody = 65534;

// Permissions do not hold for root: while it lives the tests act as an unprivileged user,
// who owns the world's folder.
class AsUnprivileged {
public:
    explicit AsUnprivileged(const QString& folder)
    {
        // Without root, permissions already bind this process, and active_ stays false so that the
        // destructor changes nothing.
        if (::geteuid() != 0)
            return;
        // Ownership goes over while the process is still root, and only for files present now: the
        // desk must be filled before this object is made.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            own(QDir(folder).filePath(name));
        own(folder);
        // Group before user: once the user id is dropped the process may no longer change its
        // group.
        active_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~AsUnprivileged()
    {
        if (active_) {
            // The reverse order: user id 0 first, as it brings back the right to set the group.
            [[maybe_unused]] const int u = ::seteuid(0);
            [[maybe_unused]] const int g = ::setegid(0);
        }
    }
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;

private:
    static void own(const QString& path)
    {
        [[maybe_unused]] const int rc = ::chown(QFile::encodeName(path).constData(), kNobody, kNobody);
    }
    bool active_ = false;
};

// Listing and entering stay allowed, so files can be opened, but none can be created, renamed or
// removed in the folder.
constexpr QFile::Permissions kReadOnlyFolder =
    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions kWritableFolder = kReadOnlyFolder | QFile::WriteOwner;
constexpr QFile::Permissions kReadOnlyFile = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kWritableFile = kReadOnlyFile | QFile::WriteOwner;

void setFilesPermissions(const TestWorld& w, QFile::Permissions p)
{
    for (const TableDef& def : tableDefs())
        QFile::setPermissions(w.path(def.file), p);
}

// What the program writes on standard error while it lives.
class CapturedStderr {
public:
    CapturedStderr()
    {
        file_.open();
        // Text still buffered belongs to the old destination and is pushed out before descriptor 2
        // changes.
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    ~CapturedStderr() { restore(); }
    QString text()
    {
        // Ends the capture and flushes what was written into the file; the later call from the
        // destructor then finds saved_ at -1 and does nothing.
        restore();
        // Descriptor 2 shared this file's offset, which the captured text has moved to its end.
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

const QString kReadOnlySaid = QStringLiteral(
    "Archivio in sola lettura: la cartella di lavoro non si può scrivere e "
    "nessuna presenza può essere registrata.");

} // namespace

class ArchiveFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void aReadOnlyFolderIsSaidAtStartAndLeftBehind_data()
    {
        QTest::addColumn<bool>("filesToo");
        // Here the files themselves stay writable, and the desk still has to report a read-only
        // archive.
        QTest::newRow("the folder") << false;
        QTest::newRow("the folder and its files") << true;
    }

    void aReadOnlyFolderIsSaidAtStartAndLeftBehind()
    {
        QFETCH(bool, filesToo);
        TestWorld w;
        fillDesk(w);
        // Declared after w, so it is destroyed first and the process has its own identity back
        // when w goes.
        AsUnprivileged user(w.folder());
        if (filesToo)
            setFilesPermissions(w, kReadOnlyFile);
        QVERIFY(QFile::setPermissions(w.folder(), kReadOnlyFolder));
        Session& s = w.open();
        Form1& f = s.form1();
        // isHidden() tells the label's own state, whether or not the window around it is on
        // screen.
        QVERIFY(!ui(f).lblsolalettura->isHidden());
        QCOMPARE(ui(f).lblsolalettura->text(), kReadOnlySaid);
        QCOMPARE(ui(f).lblesito->text(), kReadOnlySaid);

        w.messages.expect(
            QStringLiteral("Archivio in sola lettura: la presenza di ROSSI MARIO (0010001) NON è stata "
                           "registrata. Rendere scrivibile la cartella di lavoro e rileggere il tesserino."));
        readBadge(f, kRossi);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));

        // Every other write is refused with the same cause.
        Form2& courses = s.form2();
        QVERIFY(openFromMenu(s, "mncorsoagg", &courses));
        typeInto(courses.Combo1, QStringLiteral("nuovo"));
        typeInto(courses.dat[0], QStringLiteral("01/02/2021"));
        w.messages.expect(
            QStringLiteral("Errore dell'archivio \"corsi.mdb\" (archivio in sola lettura): l'operazione "
                           "non è stata eseguita."));
        courses.cmdins->click();
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(w.rows(TableId::Corsi).size(), 2);

        // Writable again: the next badge is stored, without starting again.
        QVERIFY(QFile::setPermissions(w.folder(), kWritableFolder));
        if (filesToo)
            setFilesPermissions(w, kWritableFile);
        // The courses window was opened in between; the key strokes need the main window active
        // again.
        QVERIFY(TestWorld::activate(&f));
        readBadge(f, kRossi);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kRossi), onDay(1, QStringLiteral("05/03/2020")));
        QVERIFY(ui(f).lblsolalettura->isHidden());
    }

    void aSmallFileSystemThatFillsUp()
    {
        TestWorld w;
        const QByteArray where = QFile::encodeName(w.folder());
        // Mounted before the desk is filled, as the new file system hides whatever the folder
        // held. It holds 1 MiB, small enough to fill at once.
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("no file system can be mounted here: the full disk is simulated in the registration tests");
        struct Unmount {
            QByteArray where;
            // Runs before w is destroyed, also when a failed check returns early. MNT_DETACH takes
            // the mount off even while files in it are open.
            ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
        } unmount{where};
        auto fill = [&] {
            QFile filler(w.path(QStringLiteral("riempitivo")));
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
                return;
            const QByteArray block(4096, 'x');
            // flush() is what meets the full disk: write() alone may only reach QFile's buffer.
            // The loop stops at the first block that does not fit.
            while (filler.write(block) == block.size() && filler.flush()) {}
        };

        // A first start on the full disk makes nothing and says why.
        fill();
        try {
            Store store(w.folder());
            QFAIL("an archive was made on a full disk");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.reason(), StoreOpenError::Reason::CannotCreate);
            QVERIFY2(e.message().contains(QStringLiteral("(disco pieno)")), qPrintable(e.message()));
        }
        // Hidden files are listed too, so any half-made table or leftover of the attempt would
        // show.
        QCOMPARE(QDir(w.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("riempitivo")});
        QFile::remove(w.path(QStringLiteral("riempitivo")));

        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // Filled only after the desk has opened, so that opening has room and it is the badge that
        // fails.
        fill();
        w.messages.expect(
            QStringLiteral("Disco pieno: la presenza di ROSSI MARIO (0010001) NON è stata registrata. "
                           "Liberare spazio e rileggere il tesserino."));
        readBadge(f, kRossi);
        QUENDRA_VERIFY_MESSAGES(w);
        QFile::remove(w.path(QStringLiteral("riempitivo")));
        // The same badge again, with no restart: only the freed space differs.
        readBadge(f, kRossi);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kRossi), onDay(1, QStringLiteral("05/03/2020")));
        // Comes before unmount leaves scope and takes the folder's file system away.
        w.close();
    }

    void causesAreSaidInItalianAndTheEngineWordsGoToStandardError()
    {
        FullDisk disk;
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form2& courses = s.form2();
        QVERIFY(openFromMenu(s, "mncorsoagg", &courses));
        typeInto(courses.Combo1, QStringLiteral("nuovo"));
        typeInto(courses.dat[0], QStringLiteral("01/02/2021"));
        // Raised just for the click: the desk is filled and opened with writes going through.
        FullDisk::full = true;
        w.messages.expect(
            QStringLiteral("Errore dell'archivio \"corsi.mdb\" (disco pieno): l'operazione non è stata "
                           "eseguita."));
        CapturedStderr err;
        courses.cmdins->click();
        // text() also ends the capture, so whatever follows writes to the real standard error
        // again.
        const QString said = err.text();
        // Lowered before the checks, which may return early and would leave it raised for later
        // tests.
        FullDisk::full = false;
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY2(said.contains(QStringLiteral("corsi.mdb: database or disk is full")), qPrintable(said));
    }

    // PRESENZE.mdb restored from a copy while the desk runs: the next reading opens the
    // file now there and goes on; a file put there that is no archive is refused as such.
    void aFileReplacedWhileTheDeskRunsIsReopened()
    {
        TestWorld w;
        fillDesk(w);
        const QString file = w.path(QStringLiteral("PRESENZE.mdb"));
        const QString copy = w.path(QStringLiteral("copia.mdb"));
        // Taken before any badge is read, so the missing presence of ROSSI later shows which file
        // is in use.
        QVERIFY(QFile::copy(file, copy));
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi);
        QCOMPARE(presences(w, kRossi), onDay(1, QStringLiteral("05/03/2020")));

        // As a restore does it: the copy written beside, then put in the file's place.
        QVERIFY(QFile::copy(copy, file + QStringLiteral(".nuovo")));
        // rename() swaps the file in one step: the path leads to a new file while a descriptor
        // opened earlier still leads to the old one.
        QVERIFY(::rename(QFile::encodeName(file + QStringLiteral(".nuovo")).constData(),
                         QFile::encodeName(file).constData())
                == 0);
        // No restart and no message between: this reading has to notice the change by itself.
        readBadge(f, kBianchi);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY2(ui(f).lblesito->text().startsWith(QStringLiteral("Presenza registrata: BIANCHI ANNA (CROCE VERDE)")),
                 qPrintable(ui(f).lblesito->text()));
        QCOMPARE(presences(w, kBianchi).value(0), QStringLiteral("05/03/2020"));
        QCOMPARE(presences(w, kRossi).value(0), QString()); // as the copy had it

        // Something else under the name: said for what it is, and nothing is made anew.
        QFile other(file + QStringLiteral(".nuovo"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("Non sono un archivio.\n");
        other.close();
        QVERIFY(::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(file).constData()) == 0);
        w.messages.expect(
            QStringLiteral("Il file non è un archivio: la presenza di NERI LUCA (0020001) NON è stata "
                           "registrata. Rileggere il tesserino."));
        readBadge(f, kNeri);
        QUENDRA_VERIFY_MESSAGES(w);

        // The copy put back: the desk goes on.
        QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0);
        // The same badge that was just refused, now stored because the name leads to an archive
        // again.
        readBadge(f, kNeri);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(presences(w, kNeri).value(0), QStringLiteral("05/03/2020"));
    }

    void aFileThatMayNotBeReadIsSaidInItalianAtStart()
    {
        TestWorld w;
        fillDesk(w);
        // Needed before the permissions go: root could open the file all the same.
        AsUnprivileged user(w.folder());
        // No permission at all, not even for the owner, whom this process now is; an owner may
        // still change them.
        QVERIFY(QFile::setPermissions(w.path(QStringLiteral("part.mdb")), QFile::Permissions()));
        try {
            Store store(w.folder());
            QFAIL("a file that may not be read was opened");
        } catch (const StoreOpenError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Impossibile aprire l'archivio \"part.mdb\": il file non si può leggere "
                                    "o scrivere (permesso negato).\nIl file non è stato modificato. Il "
                                    "programma non può partire."));
        }
        QFile::setPermissions(w.path(QStringLiteral("part.mdb")), kWritableFile);
    }
};

// Makes the QApplication that the windows need and runs the private slots in the order they are
// declared.
QTEST_MAIN(ArchiveFaultsTest)
#include "test_archivefaults.moc"
