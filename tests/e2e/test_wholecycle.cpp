// The whole cycle through the windows alone, from an empty folder: a course, an
// association, two volunteers, their enrollment, the badges printed and read back by a
// real Code 39 decoder, the decoded code typed into the desk as a reader would, and the
// presence on disk and on the roster.
#include "desk/form1.h"
#include "enrollment/form11.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "masters/form4.h"
#include "platform/formcombo.h"
#include "platform/pagedprinter.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

// Every Code 39 symbol zbar finds on the pages of a PDF rendered at 300 dpi.
QStringList decode(const QString& pdf, const QString& workDir)
{
    // A tool that fails or finds nothing shows up as an empty list, which the caller's comparison
    // with the expected codes rejects. Each run may take up to a minute.
    QProcess render;
    // pdftoppm treats its last argument as a name prefix and appends the page number and ".png",
    // which is what the "page*.png" filter below picks up. The PDFs lying in the same folder do
    // not match it.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                                              QDir(workDir).filePath(QStringLiteral("page"))});
    render.waitForFinished(60000);
    QStringList codes;
    for (const QString& png : QDir(workDir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        QProcess zbar;
        // With --raw zbarimg prints the bare data without the symbology's name in front, and -q
        // drops its statistics, so each output line is one code.
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--raw"), QStringLiteral("-q"), QDir(workDir).filePath(png)});
        zbar.waitForFinished(60000);
        // The output ends in a line break, so the split gives an empty last piece. Trimming also
        // takes off a carriage return.
        for (const QString& line : QString::fromLatin1(zbar.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                codes << line.trimmed();
        // The test decodes twice in one folder, so a page left here would be read again and add
        // the first badge's code to the second result.
        QFile::remove(QDir(workDir).filePath(png));
    }
    return codes;
}

} // namespace

// There is one test slot because every step stands on what the window before it stored. A failed
// check returns from the slot, and the later steps do not run on half-made data.
class WholeCycleTest : public QObject {
    Q_OBJECT

private slots:
    void fromAnEmptyFolderToARegisteredPresence()
    {
        // Checked before any window opens: QSKIP returns at once and marks the test as skipped,
        // not failed, on a machine without the tools.
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("zbarimg and pdftoppm are needed to read the badges back");
        TestWorld w;
        QTemporaryDir pages;
        // The name carries the document's number, so the second print job does not overwrite the
        // first. The folder is declared before the printer and so is removed after it is gone.
        PdfPrinter pdf([&](int n) { return QDir(pages.path()).filePath(QStringLiteral("doc%1.pdf").arg(n)); });
        w.usePrinter = &pdf;
        Session& s = w.open();
        Form1& desk = s.form1();

        // A course with two days.
        triggerMenu(desk, "mncorsoagg");
        Form2& courses = s.form2();
        QVERIFY(TestWorld::activate(&courses));
        // Typed in lower case on purpose: the enrollment window and the desk must later offer the
        // course as "PRIMO SOCCORSO".
        child<FormCombo>(&courses, "Combo1")->setText(QStringLiteral("primo soccorso"));
        child<QLineEdit>(&courses, "dat1")->setText(QStringLiteral("05/03/2026"));
        child<QLineEdit>(&courses, "dat2")->setText(QStringLiteral("12/03/2026"));
        // The message is announced before the click because it comes up while the click is being
        // handled.
        w.messages.expect(QStringLiteral("Corso inserito"));
        child<QPushButton>(&courses, "cmdins")->click();
        child<QPushButton>(&courses, "cmdesci")->click();
        QVERIFY(TestWorld::activate(&desk));

        // An association.
        triggerMenu(desk, "mnassagg");
        Form3& assocs = s.form3();
        QVERIFY(TestWorld::activate(&assocs));
        child<FormCombo>(&assocs, "cmbass")->setText(QStringLiteral("Croce Verde"));
        child<QLineEdit>(&assocs, "loc")->setText(QStringLiteral("00100 Roma"));
        w.messages.expect(QStringLiteral("Associazione inserita"));
        child<QPushButton>(&assocs, "cmdins")->click();
        child<QPushButton>(&assocs, "cmdesci")->click();
        QVERIFY(TestWorld::activate(&desk));

        // Two volunteers of it.
        triggerMenu(desk, "mnpartagg");
        Form4& vols = s.form4();
        QVERIFY(TestWorld::activate(&vols));
        QVERIFY(pick(child<FormCombo>(&vols, "cmbass"), QStringLiteral("CROCE VERDE")));
        // The order matters for the codes: ROSSI is inserted first and gets 0010001, BIANCHI gets
        // 0010002. Both names are typed in lower case and found in capitals afterwards.
        for (const char* name : {"rossi mario", "bianchi anna"}) {
            child<FormCombo>(&vols, "cmbpart")->setText(QString::fromLatin1(name));
            w.messages.expect(QStringLiteral("Partecipante inserito"));
            child<QPushButton>(&vols, "cmdins")->click();
        }
        QUENDRA_VERIFY_MESSAGES(w);
        const QList<Volunteer> volunteers = w.volunteers();
        QCOMPARE(volunteers.size(), 2);
        // A code is the association's three digits followed by a four-digit progressive: 001 and
        // 0001 give 0010001.
        QCOMPARE(volunteers.at(0).code, QStringLiteral("0010001"));
        QCOMPARE(volunteers.at(1).code, QStringLiteral("0010002"));
        // The badge of the volunteer shown.
        QVERIFY(pick(child<FormCombo>(&vols, "cmbpart"), QStringLiteral("ROSSI MARIO")));
        QCOMPARE(child<QLineEdit>(&vols, "codpart")->text(), QStringLiteral("0010001"));
        child<QPushButton>(&vols, "cmdcodbar")->click();
        QCOMPARE(pdf.files().size(), 1);
        // Comparing whole lists also proves that the page carries exactly one readable badge.
        QCOMPARE(decode(pdf.files().at(0), pages.path()), QStringList{QStringLiteral("0010001")});
        child<QPushButton>(&vols, "cmdesci")->click();
        QVERIFY(TestWorld::activate(&desk));

        // Both enrolled in the course; their badges queued by the clicks and printed.
        triggerMenu(desk, "mniscr");
        Form11& enrol = s.form11();
        QVERIFY(TestWorld::activate(&enrol));
        QVERIFY(pick(child<FormCombo>(&enrol, "cmbcorso"), QStringLiteral("PRIMO SOCCORSO")));
        QVERIFY(pick(child<FormCombo>(&enrol, "cmbass"), QStringLiteral("CROCE VERDE")));
        auto* names = child<QListWidget>(&enrol, "List1");
        QCOMPARE(names->count(), 2);
        // The click lands in the middle of the row, on the name. The check state is set only if
        // the click left it unset, so both names end up ticked either way.
        for (int i = 0; i < names->count(); ++i) {
            QListWidgetItem* item = names->item(i);
            QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(item).center());
            if (item->checkState() != Qt::Checked)
                item->setCheckState(Qt::Checked); // the click on the text queued the badge; tick it too
        }
        w.messages.expect(QStringLiteral("Volontari iscritti:  2"));
        child<QPushButton>(&enrol, "cmdiscr")->click();
        QUENDRA_VERIFY_MESSAGES(w);
        child<QPushButton>(&enrol, "cmdcodbar")->click();
        QCOMPARE(pdf.files().size(), 2);
        const QStringList read = decode(pdf.files().at(1), pages.path());
        // Compared as sets, because the decoder may report the badges of one page in another order
        // than they were queued.
        QCOMPARE(QSet<QString>(read.begin(), read.end()),
                 (QSet<QString>{QStringLiteral("0010001"), QStringLiteral("0010002")}));
        child<QPushButton>(&enrol, "cmdesci")->click();
        QVERIFY(TestWorld::activate(&desk));

        // At the desk: course and day, then the badge read back is typed by the reader.
        ui(desk).dataatt->setText(QStringLiteral("12/03/2026"));
        // The attendance date typed above is the second of the course's two days, so the presence
        // must go to the second day and not the first.
        QVERIFY(pick(ui(desk).cmbcorso, QStringLiteral("PRIMO SOCCORSO")));
        // Picking the course fills in its start date, which together with the name tells one
        // edition from another.
        QCOMPARE(ui(desk).datain->text(), QStringLiteral("05/03/2026"));
        ui(desk).cmbcod->setFocus();
        // What is typed is the string decoded from the paper, not a literal. indexOf cannot give
        // -1 here, since the set comparison above has already found this code.
        QTest::keyClicks(ui(desk).cmbcod, read.at(read.indexOf(QStringLiteral("0010001"))));
        QTest::keyClick(ui(desk).cmbcod, Qt::Key_Return);
        QUENDRA_VERIFY_MESSAGES(w);

        const auto enrollments = w.enrollments();
        QCOMPARE(enrollments.size(), 2);
        // day[] counts from zero: 12/03/2026 is the second day and lands in day[1]. day[0] stays
        // empty for both, and BIANCHI has neither.
        for (const Enrollment& e : enrollments) {
            const bool mario = e.code == QLatin1String("0010001");
            QCOMPARE(e.day[1], mario ? QStringLiteral("12/03/2026") : QString());
            QCOMPARE(e.day[0], QString());
        }
        QCOMPARE(ui(desk).textiscr->text(), QStringLiteral("2"));
        QCOMPARE(ui(desk).textpres->text(), QStringLiteral("1"));
        // The name is padded to 35, then come 5 blanks, the 7 characters holding the X and 56
        // blanks: 103 in all, with the X at index 44. Any change to the roster's column widths
        // must be repeated here.
        const QString marioRow = QStringLiteral("ROSSI MARIO").leftJustified(35) + QString(5, QLatin1Char(' '))
                                 + QStringLiteral("    X  ") + QString(7 * 8, QLatin1Char(' '));
        QList<QString> rows;
        for (int i = 0; i < ui(desk).List1->count(); ++i)
            rows << ui(desk).List1->item(i)->text();
        QVERIFY2(rows.contains(marioRow), qPrintable(rows.join(QLatin1Char('\n'))));
        // The focus must be back in the code box, so that the next badge can be read without
        // touching the mouse. The cast gives QCOMPARE two operands of one type.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui(desk).cmbcod));
    }
};

// QTEST_MAIN makes the QApplication that the windows need. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WholeCycleTest)
#include "test_wholecycle.moc"
