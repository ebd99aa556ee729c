// The printer in twips: positions, page breaks, documents; the PDF and system printers;
// the program launcher.
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/pagedprinter.h"
#include "platform/printerchoice.h"
#include "platform/recordingprinter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace quendra;

// Checks the printers by what each leaves behind: RecordingPrinter keeps its documents in memory,
// so positions and pages can be read back, while PdfPrinter and SystemPrinter are judged by the
// files in a temporary folder and the messages passed to a callback. The last tests cover the
// font, the message box and the launcher. Each test builds its own objects, so their order does
// not matter.
class PrintersTest : public QObject {
    Q_OBJECT

private slots:
    void printMovesToTheNextLineAndBreaksPages()
    {
        RecordingPrinter p(11000, 2400); // a short page: ten lines of 10 points
        p.setFontName(QStringLiteral("courier new"));
        p.setFontSize(10);
        QCOMPARE(p.lineHeight(), 240);
        p.setCurrentX(500);
        p.setCurrentY(100);
        p.print(QStringLiteral("primo"));
        // Printing returns to the left edge, not to the X it started from, and moves down one
        // line: 100 + 240 = 340.
        QCOMPARE(p.currentX(), 0);
        QCOMPARE(p.currentY(), 340);
        // Row i starts at 340 + 240 * i. Row 7 runs from 2020 to 2260 and fits; row 8 would end at
        // 2500, past the page's 2400, so it opens the second page.
        for (int i = 0; i < 12; ++i)
            p.print(QStringLiteral("riga %1").arg(i));
        p.endDoc();
        QCOMPARE(p.documents().size(), 1);
        const PrintedDocument& d = p.documents().at(0);
        QCOMPARE(d.pages, 2);
        QCOMPARE(d.items.at(0).x, 500);
        QCOMPARE(d.items.at(0).y, 100);
        QCOMPARE(d.items.at(0).fontName, QStringLiteral("courier new"));
        // The first line that does not fit starts the second page at its top.
        const auto second =
            std::find_if(d.items.begin(), d.items.end(), [](const PrintedItem& i) { return i.page == 1; });
        QVERIFY(second != d.items.end());
        QCOMPARE(second->y, 0);
        QCOMPARE(second->text, QStringLiteral("riga 8"));
    }

    void lineEndsOnItsSecondCornerAndEndDocStartsANewDocument()
    {
        RecordingPrinter p;
        p.setOrientation(2);
        p.line(100, 200, 5200, 2200, LineStyle::Box);
        QCOMPARE(p.currentX(), 5200);
        QCOMPARE(p.currentY(), 2200);
        p.endDoc();
        p.endDoc(); // an empty document is still a document
        // The recording printer keeps the empty document, unlike the PDF printer, which writes no
        // file for one.
        QCOMPARE(p.documents().size(), 2);
        QCOMPARE(p.documents().at(0).orientation, 2);
        QCOMPARE(p.documents().at(0).lines().at(0).style, LineStyle::Box);
        QVERIFY(p.documents().at(1).items.isEmpty());
    }

    void pdfPrinterWritesOneFilePerDocument()
    {
        QTemporaryDir dir;
        // The printer asks this function for a file name, passing the document's number, so that
        // two documents do not overwrite each other.
        PdfPrinter p([&](int n) { return dir.filePath(QStringLiteral("doc%1.pdf").arg(n)); });
        p.setFontName(QStringLiteral("courier new"));
        p.print(QStringLiteral("QUENDRA"));
        p.line(0, 500, 2000, 1400, LineStyle::FilledBox);
        p.endDoc();
        p.print(QStringLiteral("secondo"));
        p.endDoc();
        QCOMPARE(p.files().size(), 2);
        for (const QString& f : p.files()) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // A PDF file opens with this mark, which shows that something was really written and
            // not just a file created.
            QVERIFY(file.read(5) == "%PDF-");
        }
    }

    void aDocumentWithNothingOnItPrintsNoPage()
    {
        // An empty list or spool still ends its document: no blank sheet comes out.
        QTemporaryDir dir;
        PdfPrinter pdf([&](int n) { return dir.filePath(QStringLiteral("doc%1.pdf").arg(n)); });
        pdf.setOrientation(2);
        pdf.print(QString()); // an empty row moves down but marks nothing
        pdf.endDoc();
        QVERIFY(pdf.files().isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        pdf.print(QStringLiteral("riga"));
        pdf.endDoc();
        // The name is doc1 and not doc2: the empty document before it used up no number.
        QCOMPARE(pdf.files(), QStringList{dir.filePath(QStringLiteral("doc1.pdf"))});

        // With a default printer the rest would go to a real device, so the test ends here; the
        // PDF half above has already been checked.
        if (!QPrinterInfo::defaultPrinter().isNull())
            return;
        QStringList told;
        SystemPrinter system(dir.path(), [&](const QString& t) { told << t; });
        system.endDoc();
        QVERIFY(told.isEmpty());
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("stampa-*.pdf")}).isEmpty());
    }

    void systemPrinterWithoutAPrinterSavesAPdfAndSaysWhere()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed here");
        QTemporaryDir dir;
        QStringList told;
        SystemPrinter p(dir.path(), [&](const QString& t) { told << t; });
        p.print(QStringLiteral("riga"));
        p.endDoc();
        const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("stampa-*.pdf")});
        QCOMPARE(pdfs.size(), 1);
        QCOMPARE(told.size(), 1);
        // The message must name the very file found in the folder, as its name is not known
        // beforehand.
        QVERIFY(told.at(0).contains(pdfs.at(0)));
    }

    void aPrintThatCannotBeWrittenSaysSo()
    {
        // The PDF choice with a working folder that is gone: the user is told, not left
        // to look for a file that was never written.
        QTemporaryDir dir;
        // The settings file lies in a folder that exists, so only the printing folder is missing.
        // The choice is declared before the printer that gets its address, and so outlives it.
        PrinterChoice choice(dir.filePath(QStringLiteral("QUENDRA.conf")));
        choice.choose(PrintJob::Lists, PrinterChoice::pdf());
        const QString gone = dir.filePath(QStringLiteral("cartella-tolta"));
        QStringList told;
        SystemPrinter p(
            gone, [&](const QString& t) { told << t; }, &choice);
        // Choosing PDF counts as a destination even though the folder is gone; the failure is told
        // when the document ends.
        QVERIFY(p.hasDestination(PrintJob::Lists));
        p.setJob(PrintJob::Lists);
        p.print(QStringLiteral("riga"));
        p.endDoc();
        QCOMPARE(told.size(), 1);
        QVERIFY2(
            told.at(0).startsWith(
                QStringLiteral("Stampa non riuscita: impossibile scrivere %1").arg(QDir::toNativeSeparators(gone))),
            qPrintable(told.at(0)));
    }

    void fixedPitchFontIsInstalled()
    {
        QFont f(QStringLiteral("Courier New"));
        f.setStyleHint(QFont::TypeWriter);
        // QFontInfo describes the font really found, so a substitute for Courier New passes as
        // long as its characters have equal width; the failure message names the family that came
        // instead.
        QVERIFY2(QFontInfo(f).fixedPitch(), qPrintable(QFontInfo(f).family()));
    }

    void aReadersSuffixKeyDoesNotCloseAFreshMessage()
    {
        // The Return a barcode reader sends after a code reaches the box its lookup opened.
        QtMessageService messages;
        bool earlyKeyClosed = false;
        // show() blocks until the box is answered, so the keys come from timers that fire in the
        // box's own event loop.
        QTimer::singleShot(50, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
            earlyKeyClosed = !box->isVisible();
            // The second Return comes about 450 ms after the start and must close the box. The
            // pointer is captured by value because the outer function's variables are gone by
            // then.
            QTimer::singleShot(400, [box] { QTest::keyClick(box, Qt::Key_Return); });
        });
        QElapsedTimer t;
        t.start();
        QCOMPARE(messages.show(QStringLiteral("Associazione non trovata.")), Answer::Ok);
        QVERIFY(!earlyKeyClosed);
        // Had the first key closed the box, show() would have returned after some 50 ms; 300 lies
        // well between the two keys.
        QVERIFY(t.elapsed() >= 300);
    }

    void launcherStartsByNameWithoutAShell()
    {
        QtLauncher l;
        QVERIFY(l.startProgram(QStringLiteral("true")));
        QVERIFY(!l.startProgram(QStringLiteral("quendra-no-such-program")));
        // The whole text is taken as one program name, which does not exist. A shell would have
        // run "true", reported success and created the file looked for below.
        QVERIFY(!l.startProgram(QStringLiteral("true; touch /tmp/quendra-shell"))); // no shell parses the name
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/quendra-shell")));
    }
};

// The message box and the fonts need a full QApplication, so this test cannot use the guiless
// main.
QTEST_MAIN(PrintersTest)
#include "test_printers.moc"
