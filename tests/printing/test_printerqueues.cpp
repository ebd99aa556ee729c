// Printing through real CUPS queues: the "Stampanti" window picks a printer for labels and
// one for lists, badges and rosters reach their own queue as PDFs the real tools read,
// the status bar names where each print went, and a system with printers but no default
// offers the window instead of writing a PDF nobody asked for.
#include "desk/deskworld.h"
#include "masters/form4.h"
#include "masters/masterwindows.h"
#include "platform/pagedprinter.h"
#include "printing/form13.h"
#include "printing/form7.h"
#include "printing/test_badge_decoder.h"
#include "support/privatecups.h"
#include "support/userverbs.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <unistd.h>

using namespace quendra;
using namespace quendra::test;

namespace {

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int darkPixels(const QImage& page)
{
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList pdfsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

// The small desk printing through the system's printers, as the program does.
struct SystemDesk {
    TestWorld world;
    SystemPrinter printer{world.folder(), {}, &world.printerChoice()};
    SystemDesk()
    {
        fillDesk(world);
        world.usePrinter = &printer;
    }
};

QString runTool(const QString& tool, const QString& pdf)
{
    QProcess p;
    p.start(tool, {pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed on %2>").arg(tool, pdf);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What a job's set-up shows in its PDF: the pages' size and rotation (pdfinfo), the
// fonts (pdffonts, without the random prefix of a font subset) and, as a queue turns a
// landscape page onto the paper and its text into shapes, where the first page's print
// lies and a digest of it.
QString pageSetupOf(const QString& pdf, const QString& workFolder)
{
    QStringList out;
    for (const QString& line : runTool(QStringLiteral("pdfinfo"), pdf).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:")) || line.startsWith(QLatin1String("Page rot:")))
            out << line.simplified();
    static const QRegularExpression subset(QStringLiteral("^[A-Z]{6}\\+"));
    QStringList fonts;
    const QStringList lines = runTool(QStringLiteral("pdffonts"), pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i)
        fonts << QStringLiteral("font ")
                     + lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).remove(subset);
    fonts.removeDuplicates();
    fonts.sort();
    const QImage page = renderPdfPage(pdf, 1, 72, workFolder).convertToFormat(QImage::Format_RGB32);
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    out << QStringLiteral("print %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
        << QStringLiteral("digest ")
               + QString::fromLatin1(QCryptographicHash::hash(QByteArrayView(page.constBits(), page.sizeInBytes()),
                                                              QCryptographicHash::Md5)
                                         .toHex());
    return (out + fonts).join(QLatin1Char('\n'));
}

enum class Job { List, Badges, CourseLabels };

} // namespace

class PrinterQueuesTest : public QObject {
    Q_OBJECT

    PrivateCups cups_;
    QString labels_;
    QString lists_;

    // The volunteers window's "Stampa Etichetta" on one volunteer.
    void printBadge(Session& s)
    {
        Form4& f = s.form4();
        QVERIFY(openFromMenu(s, "mnpartagg", &f));
        QVERIFY(pick(f.cmbass, kGreen));
        QVERIFY(pick(f.cmbpart, QStringLiteral("ROSSI MARIO")));
        QCOMPARE(f.codpart->text(), kRossi);
        QTest::mouseClick(f.cmdcodbar, Qt::LeftButton);
    }

    Form13& openPrinters(Session& s)
    {
        Form13& f = s.form13();
        [&] { QVERIFY(openFromMenu(s, "mnstampanti", &f)); }();
        return f;
    }

    // One print of the job on the desk, as the operator makes it; the PDF it became.
    QString printJob(SystemDesk& desk, Job job, bool toQueues)
    {
        TestWorld& w = desk.world;
        Session& s = w.session();
        const QString queue = job == Job::List ? lists_ : labels_;
        const QString folder = toQueues ? cups_.outputFolder(queue) : w.folder();
        const QStringList before = pdfsIn(folder);
        switch (job) {
        case Job::List:
            if (!TestWorld::activate(&s.form1()))
                return QStringLiteral("<main window not active>");
            QTest::mouseClick(ui(s).cmdstampa, Qt::LeftButton);
            break;
        case Job::Badges:
            printBadge(s);
            break;
        case Job::CourseLabels: {
            Form7& f = s.form7();
            if (!openFromMenu(s, "mnstetic", &f))
                return QStringLiteral("<course labels window not active>");
            QTest::mouseClick(f.cmdstampa, Qt::LeftButton);
            break;
        }
        }
        if (!w.messages.problems().isEmpty())
            return w.messages.problems().join(QLatin1Char('\n'));
        QStringList after = toQueues ? cups_.waitForPdfs(queue, int(before.size()) + 1) : pdfsIn(folder);
        for (QString& f : after)
            f = QFileInfo(f).fileName();
        for (const QString& f : after)
            if (!before.contains(f))
                return QDir(folder).filePath(f);
        return QStringLiteral("<no new PDF in %1>").arg(folder);
    }

    void chooseDestinations(TestWorld& w, bool toQueues)
    {
        w.printerChoice().choose(PrintJob::Labels, toQueues ? labels_ : PrinterChoice::pdf());
        w.printerChoice().choose(PrintJob::Lists, toQueues ? lists_ : PrinterChoice::pdf());
    }

private slots:
    void cleanup()
    {
        // A failed test leaves nothing for the next one to count.
        for (const QString& queue : {labels_, lists_})
            for (const QString& pdf : pdfsIn(cups_.outputFolder(queue)))
                QFile::remove(QDir(cups_.outputFolder(queue)).filePath(pdf));
    }

    void initTestCase()
    {
        // The cups-pdf backend runs only under a scheduler started by root (as CI runs).
        if (geteuid() != 0)
            QSKIP("a CUPS scheduler with cups-pdf queues needs root");
        QVERIFY2(cups_.start(), qPrintable(cups_.error()));
        labels_ = cups_.addPdfQueue(QStringLiteral("etichette"));
        QVERIFY2(!labels_.isEmpty(), qPrintable(cups_.error()));
        lists_ = cups_.addPdfQueue(QStringLiteral("elenchi"));
        QVERIFY2(!lists_.isEmpty(), qPrintable(cups_.error()));
        // Before the first look at the printers: the client library reads them once.
        qputenv("CUPS_SERVER", cups_.server().toLocal8Bit());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        QStringList names = QPrinterInfo::availablePrinterNames();
        names.sort();
        QCOMPARE(names, (QStringList{lists_, labels_}));
        QCOMPARE(QPrinterInfo::defaultPrinterName(), QString());
    }

    void withPrintersButNoDefaultThePrintOffersTheWindow()
    {
        SystemDesk desk;
        TestWorld& w = desk.world;
        Session& s = w.open();
        QVERIFY(ui(s).List1->count() > 0);
        w.messages.expect(QStringLiteral("Nessuna stampante predefinita nel sistema e nessuna stampante scelta per "
                                         "questa stampa. Aprire la finestra Stampanti per sceglierla?"),
                          Answer::Yes);
        QTest::mouseClick(ui(s).cmdstampa, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(waitForKeyboard(&s.form13(), 2000));
        QCOMPARE(s.form13().lblpredefinita->text(),
                 QStringLiteral("Nessuna stampante predefinita nel sistema: scegliere una stampante per ogni stampa."));
        QVERIFY(!s.pointer.busy());
        // Nothing went anywhere: no PDF in the working folder, nothing in the queues.
        QVERIFY(pdfsIn(w.folder()).isEmpty());

        // Answered No, the badge is not printed either and the window stays closed.
        s.form13().hide();
        QVERIFY(TestWorld::activate(&s.form1()));
        w.messages.expect(QStringLiteral("Nessuna stampante predefinita nel sistema e nessuna stampante scelta per "
                                         "questa stampa. Aprire la finestra Stampanti per sceglierla?"),
                          Answer::No);
        printBadge(s);
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY(!s.form13().isVisible());
        QVERIFY(!s.pointer.busy());
        QVERIFY(pdfsIn(w.folder()).isEmpty());
        QVERIFY(pdfsIn(cups_.outputFolder(labels_)).isEmpty());
        QVERIFY(pdfsIn(cups_.outputFolder(lists_)).isEmpty());
    }

    void badgesAndRosterReachTheirOwnPrinters()
    {
        SystemDesk desk;
        TestWorld& w = desk.world;
        Session& s = w.open();

        Form13& f = openPrinters(s);
        const QStringList choices{QStringLiteral("Predefinita del sistema"), lists_, labels_,
                                  QStringLiteral("File PDF nella cartella di lavoro")};
        QCOMPARE(entries(f.cmbetichette), choices);
        QCOMPARE(entries(f.cmbelenchi), choices);
        QCOMPARE(f.cmbetichette->currentIndex(), 0);
        QVERIFY(pick(f.cmbetichette, labels_));
        QVERIFY(pick(f.cmbelenchi, lists_));
        QTest::mouseClick(f.cmdsalva, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        // Kept for the next start.
        PrinterChoice kept(w.printerSettingsFile());
        QCOMPARE(kept.chosen(PrintJob::Labels), labels_);
        QCOMPARE(kept.chosen(PrintJob::Lists), lists_);

        printBadge(s);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(s.form1().statusBar()->currentMessage(),
                 QStringLiteral("Stampa inviata alla stampante %1").arg(labels_));
        const QStringList badges = cups_.waitForPdfs(labels_, 1);
        QCOMPARE(badges.size(), 1);
        const QImage page = renderPdfPage(badges.at(0), 1, 300, w.folder());
        QVERIFY(!page.isNull());
        QCOMPARE(decodeCode39(page, w.folder(), QStringLiteral("badge")), QStringList{kRossi});

        QVERIFY(TestWorld::activate(&s.form1()));
        QTest::mouseClick(ui(s).cmdstampa, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(s.form1().statusBar()->currentMessage(),
                 QStringLiteral("Stampa inviata alla stampante %1").arg(lists_));
        const QStringList rosters = cups_.waitForPdfs(lists_, 1);
        QCOMPARE(rosters.size(), 1);
        // The queue's PDF went through PostScript and keeps no readable text: the job's
        // name and a page with print but no barcode on it tell the roster.
        QVERIFY2(QFileInfo(rosters.at(0)).fileName().startsWith(QLatin1String("QUENDRA_lista")),
                 qPrintable(rosters.at(0)));
        QVERIFY2(QFileInfo(badges.at(0)).fileName().startsWith(QLatin1String("QUENDRA_etichette")),
                 qPrintable(badges.at(0)));
        const QImage sheet = renderPdfPage(rosters.at(0), 1, 300, w.folder());
        QVERIFY(!sheet.isNull());
        QVERIFY(decodeCode39(sheet, w.folder(), QStringLiteral("roster")).isEmpty());
        QVERIFY(darkPixels(sheet) > 2000);
        // Each went to its own printer only.
        QCOMPARE(pdfsIn(cups_.outputFolder(labels_)).size(), 1);
        QVERIFY(pdfsIn(w.folder()).isEmpty());

        // At the next start the window shows the kept choices.
        Session& again = w.reopen();
        Form13& shown = openPrinters(again);
        QCOMPARE(shown.cmbetichette->currentText(), labels_);
        QCOMPARE(shown.cmbelenchi->currentText(), lists_);
    }

    // A queue that refuses jobs (stopped by its administrator, "cupsreject") gets the
    // print and keeps nothing: the status bar says the print was not made, not sent.
    void aQueueThatRefusesTheJobIsSaidSo()
    {
        SystemDesk desk;
        TestWorld& w = desk.world;
        chooseDestinations(w, true);
        Session& s = w.open();
        QVERIFY2(cups_.acceptJobs(lists_, false), qPrintable(cups_.error()));
        const auto accept = qScopeGuard([this] { cups_.acceptJobs(lists_, true); });
        QVERIFY(TestWorld::activate(&s.form1()));
        QTest::mouseClick(ui(s).cmdstampa, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(s.form1().statusBar()->currentMessage(),
                 QStringLiteral("Stampa non riuscita sulla stampante %1").arg(lists_));
        // Accepting again, the same print goes through and says so.
        QVERIFY2(cups_.acceptJobs(lists_, true), qPrintable(cups_.error()));
        QTest::mouseClick(ui(s).cmdstampa, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(s.form1().statusBar()->currentMessage(),
                 QStringLiteral("Stampa inviata alla stampante %1").arg(lists_));
        QCOMPARE(cups_.waitForPdfs(lists_, 1).size(), 1);
    }

    void thePdfChoiceWritesIntoTheWorkingFolder()
    {
        SystemDesk desk;
        TestWorld& w = desk.world;
        w.printerChoice().choose(PrintJob::Labels, labels_);
        Session& s = w.open();
        Form13& f = openPrinters(s);
        QCOMPARE(f.cmbetichette->currentText(), labels_);
        QVERIFY(pick(f.cmbelenchi, QStringLiteral("File PDF nella cartella di lavoro")));
        QTest::mouseClick(f.cmdsalva, Qt::LeftButton);

        QVERIFY(TestWorld::activate(&s.form1()));
        QTest::mouseClick(ui(s).cmdstampa, Qt::LeftButton);
        QUENDRA_VERIFY_MESSAGES(w);
        const QStringList pdfs = pdfsIn(w.folder());
        QCOMPARE(pdfs.size(), 1);
        const QString file = QDir(w.folder()).filePath(pdfs.at(0));
        QCOMPARE(s.form1().statusBar()->currentMessage(),
                 QStringLiteral("Stampa salvata in %1").arg(QDir::toNativeSeparators(file)));
        QVERIFY(pdfText(file).contains(QStringLiteral("ROSSI MARIO")));
        QVERIFY(pdfsIn(cups_.outputFolder(lists_)).isEmpty());

        printBadge(s);
        QUENDRA_VERIFY_MESSAGES(w);
        const QStringList badges = cups_.waitForPdfs(labels_, 1);
        QCOMPARE(badges.size(), 1);
        QCOMPARE(decodeCode39(renderPdfPage(badges.at(0), 1, 300, w.folder()), w.folder(), QStringLiteral("badge")),
                 QStringList{kRossi});
        QCOMPARE(pdfsIn(w.folder()).size(), 1);
    }

    void everyJobStartsFromItsOwnPageSetup_data()
    {
        QTest::addColumn<bool>("toQueues");
        QTest::newRow("CUPS-PDF queues") << true;
        QTest::newRow("File PDF nella cartella di lavoro") << false;
    }

    // A list prints landscape in Courier New; badges and course labels after it used to
    // come out landscape and in Courier too, off their pre-cut labels.
    void everyJobStartsFromItsOwnPageSetup()
    {
        QFETCH(bool, toQueues);
        const QList<Job> jobs{Job::List, Job::Badges, Job::CourseLabels};
        // Each job first after a start.
        QStringList alone;
        for (Job job : jobs) {
            SystemDesk desk;
            chooseDestinations(desk.world, toQueues);
            desk.world.open();
            const QString pdf = printJob(desk, job, toQueues);
            QVERIFY2(QFileInfo::exists(pdf), qPrintable(pdf));
            alone << pageSetupOf(pdf, desk.world.folder());
        }
        QVERIFY2(alone[0].contains(QLatin1String("font ")), qPrintable(alone[0]));
        QVERIFY2(alone[0] != alone[1], qPrintable(alone[0])); // the list's set-up is its own

        // The same jobs one after another in one run.
        SystemDesk desk;
        chooseDestinations(desk.world, toQueues);
        desk.world.open();
        for (int i = 0; i < jobs.size(); ++i) {
            const QString pdf = printJob(desk, jobs[i], toQueues);
            QVERIFY2(QFileInfo::exists(pdf), qPrintable(pdf));
            QCOMPARE(pageSetupOf(pdf, desk.world.folder()), alone[i]);
            if (jobs[i] == Job::Badges) {
                const QImage page = renderPdfPage(pdf, 1, 300, desk.world.folder());
                QVERIFY(!page.isNull());
                QCOMPARE(decodeCode39(page, desk.world.folder(), QStringLiteral("badge")), QStringList{kRossi});
            }
        }
    }

    // A printer installed while the program runs is offered the next time the window
    // shows, or its list opens, without a restart.
    void aPrinterAddedWhileRunningIsOffered()
    {
        SystemDesk desk;
        TestWorld& w = desk.world;
        Session& s = w.open();
        Form13& f = openPrinters(s);
        QCOMPARE(f.cmbetichette->count(), 4);
        const QString added = cups_.addPdfQueue(QStringLiteral("nuova"));
        QVERIFY2(!added.isEmpty(), qPrintable(cups_.error()));
        const auto removeQueue = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("lpadmin"),
                              {QStringLiteral("-h"), cups_.server(), QStringLiteral("-x"), added});
        });
        // The list opened in the window that stayed open.
        f.cmbetichette->showPopup();
        QVERIFY2(entries(f.cmbetichette).contains(added), qPrintable(entries(f.cmbetichette).join(u',')));
        f.cmbetichette->hidePopup();
        QVERIFY(entries(f.cmbelenchi).contains(added));
        // And the window opened again.
        f.hide();
        QVERIFY(TestWorld::activate(&s.form1()));
        Form13& again = openPrinters(s);
        QVERIFY(entries(again.cmbelenchi).contains(added));
        QVERIFY(pick(again.cmbelenchi, added));
        QTest::mouseClick(again.cmdsalva, Qt::LeftButton);
        QCOMPARE(w.printerChoice().chosen(PrintJob::Lists), added);
    }
};

QTEST_MAIN(PrinterQueuesTest)
#include "test_printerqueues.moc"
