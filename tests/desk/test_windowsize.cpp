// The main window at the screen sizes of the desks: from a 1024 x 600 netbook to 4K,
// and 1366 x 768 at twice the scale (683 x 384 logical pixels).
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "desk/form1.h"
#include "platform/formcombo.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

// The rectangle of w in the coordinates of window, which must be an ancestor of w for mapTo().
// geometry() is relative to the parent only, so widgets with different parents can't be compared
// by it. A label at (10, 5) in a central widget placed at (0, 20) comes out at (10, 25).
QRect inWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

} // namespace

// Each test fills a TestWorld, opens a Session, gives Form1 the size a screen leaves it, and then
// reads the geometry of its controls. The first checks the whole arrangement at four screen sizes;
// the other two put a long text in the banner lblesito and check that it fits without the window
// growing. Pending events have to be processed between a change and the measurements, because
// layouts are recalculated through posted events.
class WindowSizeTest : public QObject {
    Q_OBJECT

private slots:
    void theLayoutFitsEveryScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("1366x768 at scale 2") << QSize(683, 384);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("3840x2160") << QSize(3840, 2160);
    }

    void theLayoutFitsEveryScreen()
    {
        QFETCH(QSize, screen);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        // Room for a title bar and a panel of the desktop.
        const QSize available = screen - QSize(0, 40);
        // Checked before the resize because a window's layout doesn't let it shrink below this
        // minimum; the message then gives the size that was too large.
        QVERIFY2(
            f.minimumSizeHint().width() <= available.width() && f.minimumSizeHint().height() <= available.height(),
            qPrintable(QStringLiteral("%1x%2").arg(f.minimumSizeHint().width()).arg(f.minimumSizeHint().height())));
        f.resize(available);
        QApplication::processEvents();
        QCOMPARE(f.size(), available);

        const QRect window = f.rect();
        QVERIFY(window.contains(inWindow(f.statusBar(), &f)));
        QVERIFY(window.contains(inWindow(f.menuBar(), &f)));
        const QRect controls = inWindow(f.centralWidget(), &f);
        // Direct children only, so the inner parts of a combo box or list aren't counted. Adding,
        // removing or hiding a control changes the count expected below.
        QList<QWidget*> shown;
        for (QWidget* c : f.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                shown << c;
        QCOMPARE(shown.size(), 23); // 14 controls, their 8 captions and the banner
        for (QWidget* c : shown) {
            const QRect r = inWindow(c, &f);
            QVERIFY2(controls.contains(r), qPrintable(c->objectName()));
            // List1 may be narrower than its hint; its width is checked further down against the
            // area of the controls.
            QVERIFY2(r.width() >= c->minimumSizeHint().width() || c == ui(f).List1, qPrintable(c->objectName()));
            for (QWidget* other : shown)
                QVERIFY2(other == c || !r.intersects(inWindow(other, &f)),
                         qPrintable(c->objectName() + QStringLiteral(" / ") + other->objectName()));
        }
        // Each caption sits above its box; the rows keep their order.
        for (const char* name : {"Label4", "Label5", "Label6", "Label8", "Label3", "Label2", "Label7"}) {
            // The caption finds its box through buddy(), so each name in this loop needs a label
            // with a buddy set. Label1 is not among them: it stands to the left of its box and is
            // checked with that row.
            auto* label = f.findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY(label->geometry().bottom() < label->buddy()->geometry().top());
            // The strip has the box's left edge and width but the caption's top, so only
            // horizontal overlap is tested. A caption from 250 to 400 passes over a box from 100
            // to 299.
            QVERIFY(label->geometry().intersects(
                QRect(label->buddy()->geometry().left(), label->geometry().top(), label->buddy()->width(), 1)));
        }
        // From here the rows are compared from top to bottom. bottom() and right() are the last
        // pixel inside a rectangle, so controls that touch without overlapping still pass.
        QVERIFY(ui(f).cmbcod->geometry().bottom() < ui(f).cmbass->geometry().top());
        QVERIFY(ui(f).cmbass->geometry().bottom() < ui(f).cmbcorso->geometry().top());
        QVERIFY(ui(f).cmbcorso->geometry().bottom() < ui(f).lblesito->geometry().top());
        QVERIFY(ui(f).lblesito->geometry().bottom() < ui(f).List1->geometry().top());
        // Integer arithmetic, rounded down: an area 1024 wide asks for at least 716.
        QVERIFY(ui(f).lblesito->width() >= controls.width() * 7 / 10);
        QVERIFY(ui(f).lblesito->geometry().right() < ui(f).cmdannultima->geometry().left());
        QVERIFY(ui(f).List1->geometry().bottom() < ui(f).cmdstampa->geometry().top());
        const QList<QWidget*> leftToRight{f.findChild<QLabel*>(QStringLiteral("Label1")), ui(f).cmbcod,
                                          ui(f).cmdregistra, ui(f).cmdann, ui(f).dataatt};
        for (qsizetype i = 1; i < leftToRight.size(); ++i)
            QVERIFY(leftToRight[i - 1]->geometry().right() < leftToRight[i]->geometry().left());
        QVERIFY(ui(f).cmbcorso->geometry().right() < ui(f).datain->geometry().left());
        QVERIFY(ui(f).datain->geometry().right() < ui(f).textiscr->geometry().left());
        QVERIFY(ui(f).textiscr->geometry().right() < ui(f).textpres->geometry().left());
        QVERIFY(ui(f).cmdstampa->geometry().right() < ui(f).cmdexit->geometry().left());

        // The roster takes the height the boxes leave; the boxes keep the design's
        // proportions across the width.
        const int boxes = ui(f).cmdstampa->height() + ui(f).lblesito->geometry().bottom();
        // boxes is the height down to the banner's lower edge plus the row of cmdstampa, and 60
        // pixels are left for spacing and margins. With a central widget 500 high, the banner
        // ending at 180 and a button 30 high, the roster must have at least 230.
        QVERIFY(ui(f).List1->height() >= f.centralWidget()->height() - boxes - 60);
        QVERIFY(ui(f).List1->width() >= controls.width() * 9 / 10);
        if (screen.width() >= 1024) {
            // 5415 / 5175 is about 1.046, so ratios from about 0.996 to 1.096 pass. The cast keeps
            // the division from being done in integers. The 683-wide row skips this check.
            const double ratio = double(ui(f).cmbass->width()) / ui(f).cmbnome->width();
            QVERIFY2(qAbs(ratio - 5415.0 / 5175) < 0.05, qPrintable(QString::number(ratio)));
            QVERIFY(ui(f).cmdexit->geometry().right() > controls.width() * 8 / 10);
        }
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The longest names the tables hold: the banner wraps its text in its full size
    // instead of widening the window past the netbook's screen.
    void aLongReadingKeepsTheWindowOnTheScreen()
    {
        TestWorld w;
        // This name and the two after it are each 50 characters long, cut off in the middle of a
        // word.
        const QString association = QStringLiteral("ASSOCIAZIONE NAZIONALE VOLONTARI DI PROTEZIONE CIV");
        const QString name = QStringLiteral("DELLA VALLE BONAVENTURA MARIA GIUSEPPINA ANTONIETT");
        const QString course = QStringLiteral("CORSO DI AGGIORNAMENTO PER OPERATORI DI PRIMO SOCC");
        w.addAssociation(QStringLiteral("001"), association, QStringLiteral("0001"));
        w.addVolunteer(QStringLiteral("0010001"), name);
        w.addCourse(course, {QStringLiteral("05/03/2020")});
        w.enroll(course, QStringLiteral("05/03/2020"), QStringLiteral("0010001"), name, association);
        // The fixed day, set before the Session opens, is the one the expected banner text ends
        // with, so the result doesn't depend on the date of the run.
        w.setLastUsed(course, QStringLiteral("05/03/2020"), QStringLiteral("05/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        const QSize available(1024, 560);
        f.resize(available);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));

        readBadge(f, QStringLiteral("0010001"));
        QApplication::processEvents();
        // Confirms that the long text really is in the banner; with a shorter outcome the size
        // checks below would prove little.
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Presenza registrata: %1 (%2) — 05/03/2020").arg(name, association));
        // A label that doesn't wrap asks for the width of its whole text, which would raise the
        // window's minimum. The hint is checked as well as the size, to catch a minimum that has
        // outgrown the screen.
        QVERIFY2(f.minimumSizeHint().width() <= available.width(),
                 qPrintable(QString::number(f.minimumSizeHint().width())));
        QCOMPARE(f.size(), available);
        QVERIFY(f.rect().contains(inWindow(ui(f).lblesito, &f)));
        QVERIFY(ui(f).lblesito->geometry().right() < ui(f).cmdannultima->geometry().left());
        // The height the wrapped text needs at the banner's present width, against the height the
        // layout gave it.
        QVERIFY2(ui(f).lblesito->heightForWidth(ui(f).lblesito->width()) <= ui(f).lblesito->height(),
                 qPrintable(QString::number(ui(f).lblesito->height())));
        // Two lines have room on this screen: the outcome keeps its full size.
        QCOMPARE(ui(f).lblesito->font().pointSizeF(), 14.0);
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // On the laptop at twice the scale the banner has no room for more lines: a refused
    // reading of a long name still shows every word, in a smaller font.
    void aLongOutcomeStaysWholeAtTwiceTheScale()
    {
        const QSize screen(683, 384);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        const QSize available = screen - QSize(0, 40);
        f.resize(available);
        QApplication::processEvents();
        const QString text = QStringLiteral(
            "0010003: Server dell'archivio non raggiungibile: la presenza di "
            "VERDI GIUSEPPE ANTONIO MARIA DE LUCA BIANCHI ROSSI (0010003) "
            "NON è stata registrata.");
        // The text is handed straight to the banner, so no failing archive server has to be set
        // up.
        ui(f).lblesito->say(BannerKind::Failure, text);
        QApplication::processEvents();
        QVERIFY2(
            f.minimumSizeHint().width() <= available.width() && f.minimumSizeHint().height() <= available.height(),
            qPrintable(QStringLiteral("%1x%2").arg(f.minimumSizeHint().width()).arg(f.minimumSizeHint().height())));
        QCOMPARE(f.size(), available);
        const QRect banner = inWindow(ui(f).lblesito, &f);
        QVERIFY(inWindow(f.centralWidget(), &f).contains(banner));
        QVERIFY(ui(f).lblesito->geometry().right() < ui(f).cmdannultima->geometry().left());
        // Every word shown: the text needs no more room than the banner has.
        const QRect room = ui(f).lblesito->contentsRect().adjusted(ui(f).lblesito->indent(), 0, 0, 0);
        // Measured with the banner's current font, so a reduced size is taken into account. The
        // height of 10000 is just ample room: the text wraps at the real width and the result
        // tells how tall it becomes.
        const QRect needed =
            ui(f).lblesito->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text);
        QVERIFY2(needed.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(room.height())));
        QVERIFY(ui(f).lblesito->geometry().bottom() < ui(f).List1->geometry().top());
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

// The tests build real widgets, so they need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(WindowSizeTest)
#include "test_windowsize.moc"
