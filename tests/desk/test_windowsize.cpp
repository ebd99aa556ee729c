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

QRect inWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

} // namespace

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
        QList<QWidget*> shown;
        for (QWidget* c : f.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                shown << c;
        QCOMPARE(shown.size(), 23); // 14 controls, their 8 captions and the banner
        for (QWidget* c : shown) {
            const QRect r = inWindow(c, &f);
            QVERIFY2(controls.contains(r), qPrintable(c->objectName()));
            QVERIFY2(r.width() >= c->minimumSizeHint().width() || c == f.List1, qPrintable(c->objectName()));
            for (QWidget* other : shown)
                QVERIFY2(other == c || !r.intersects(inWindow(other, &f)),
                         qPrintable(c->objectName() + QStringLiteral(" / ") + other->objectName()));
        }
        // Each caption sits above its box; the rows keep their order.
        for (const char* name : {"Label4", "Label5", "Label6", "Label8", "Label3", "Label2", "Label7"}) {
            auto* label = f.findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY(label->geometry().bottom() < label->buddy()->geometry().top());
            QVERIFY(label->geometry().intersects(
                QRect(label->buddy()->geometry().left(), label->geometry().top(), label->buddy()->width(), 1)));
        }
        QVERIFY(f.cmbcod->geometry().bottom() < f.cmbass->geometry().top());
        QVERIFY(f.cmbass->geometry().bottom() < f.cmbcorso->geometry().top());
        QVERIFY(f.cmbcorso->geometry().bottom() < f.lblesito->geometry().top());
        QVERIFY(f.lblesito->geometry().bottom() < f.List1->geometry().top());
        QVERIFY(f.lblesito->width() >= controls.width() * 7 / 10);
        QVERIFY(f.lblesito->geometry().right() < f.cmdannultima->geometry().left());
        QVERIFY(f.List1->geometry().bottom() < f.cmdstampa->geometry().top());
        const QList<QWidget*> leftToRight{f.findChild<QLabel*>(QStringLiteral("Label1")), f.cmbcod, f.cmdregistra,
                                          f.cmdann, f.dataatt};
        for (qsizetype i = 1; i < leftToRight.size(); ++i)
            QVERIFY(leftToRight[i - 1]->geometry().right() < leftToRight[i]->geometry().left());
        QVERIFY(f.cmbcorso->geometry().right() < f.datain->geometry().left());
        QVERIFY(f.datain->geometry().right() < f.textiscr->geometry().left());
        QVERIFY(f.textiscr->geometry().right() < f.textpres->geometry().left());
        QVERIFY(f.cmdstampa->geometry().right() < f.cmdexit->geometry().left());

        // The roster takes the height the boxes leave; the boxes keep the design's
        // proportions across the width.
        const int boxes = f.cmdstampa->height() + f.lblesito->geometry().bottom();
        QVERIFY(f.List1->height() >= f.centralWidget()->height() - boxes - 60);
        QVERIFY(f.List1->width() >= controls.width() * 9 / 10);
        if (screen.width() >= 1024) {
            const double ratio = double(f.cmbass->width()) / f.cmbnome->width();
            QVERIFY2(qAbs(ratio - 5415.0 / 5175) < 0.05, qPrintable(QString::number(ratio)));
            QVERIFY(f.cmdexit->geometry().right() > controls.width() * 8 / 10);
        }
        QUENDRA_VERIFY_MESSAGES(w);
    }

    // The longest names the tables hold: the banner wraps its text in its full size
    // instead of widening the window past the netbook's screen.
    void aLongReadingKeepsTheWindowOnTheScreen()
    {
        TestWorld w;
        const QString association = QStringLiteral("ASSOCIAZIONE NAZIONALE VOLONTARI DI PROTEZIONE CIV");
        const QString name = QStringLiteral("DELLA VALLE BONAVENTURA MARIA GIUSEPPINA ANTONIETT");
        const QString course = QStringLiteral("CORSO DI AGGIORNAMENTO PER OPERATORI DI PRIMO SOCC");
        w.addAssociation(QStringLiteral("001"), association, QStringLiteral("0001"));
        w.addVolunteer(QStringLiteral("0010001"), name);
        w.addCourse(course, {QStringLiteral("05/03/2020")});
        w.enroll(course, QStringLiteral("05/03/2020"), QStringLiteral("0010001"), name, association);
        w.setLastUsed(course, QStringLiteral("05/03/2020"), QStringLiteral("05/03/2020"));
        Session& s = w.open();
        Form1& f = s.form1();
        const QSize available(1024, 560);
        f.resize(available);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));

        readBadge(f, QStringLiteral("0010001"));
        QApplication::processEvents();
        QCOMPARE(f.lblesito->text(),
                 QStringLiteral("Presenza registrata: %1 (%2) — 05/03/2020").arg(name, association));
        QVERIFY2(f.minimumSizeHint().width() <= available.width(),
                 qPrintable(QString::number(f.minimumSizeHint().width())));
        QCOMPARE(f.size(), available);
        QVERIFY(f.rect().contains(inWindow(f.lblesito, &f)));
        QVERIFY(f.lblesito->geometry().right() < f.cmdannultima->geometry().left());
        QVERIFY2(f.lblesito->heightForWidth(f.lblesito->width()) <= f.lblesito->height(),
                 qPrintable(QString::number(f.lblesito->height())));
        // Two lines have room on this screen: the outcome keeps its full size.
        QCOMPARE(f.lblesito->font().pointSizeF(), 14.0);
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
        f.lblesito->say(BannerKind::Failure, text);
        QApplication::processEvents();
        QVERIFY2(
            f.minimumSizeHint().width() <= available.width() && f.minimumSizeHint().height() <= available.height(),
            qPrintable(QStringLiteral("%1x%2").arg(f.minimumSizeHint().width()).arg(f.minimumSizeHint().height())));
        QCOMPARE(f.size(), available);
        const QRect banner = inWindow(f.lblesito, &f);
        QVERIFY(inWindow(f.centralWidget(), &f).contains(banner));
        QVERIFY(f.lblesito->geometry().right() < f.cmdannultima->geometry().left());
        // Every word shown: the text needs no more room than the banner has.
        const QRect room = f.lblesito->contentsRect().adjusted(f.lblesito->indent(), 0, 0, 0);
        const QRect needed =
            f.lblesito->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text);
        QVERIFY2(needed.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(room.height())));
        QVERIFY(f.lblesito->geometry().bottom() < f.List1->geometry().top());
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

QTEST_MAIN(WindowSizeTest)
#include "test_windowsize.moc"
