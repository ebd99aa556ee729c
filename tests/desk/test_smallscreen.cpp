// Every window on a 1366 x 768 laptop at twice the scale (683 x 384 logical pixels), the
// smallest desk screen: the main window fills it and each other window opens whole on
// it, with room left for a title bar.
#include "desk/deskworld.h"
#include "desk/form1.h"
#include "enrollment/form11.h"
#include "housekeeping/helpwindow.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "masters/form4.h"
#include "printing/form13.h"
#include "printing/form6.h"
#include "printing/form7.h"
#include "printing/form8.h"
#include "printing/form9.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

// A title bar of the desktop at this scale.
constexpr int kTitleBar = 32;

QString sizeText(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

} // namespace

// Checks each window in a data row of its own. The sizes hold only on the screen that main sets
// up, so initTestCase checks that first; when it fails, Qt Test runs none of the rows.
class SmallScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The 1366 x 768 screen divided by the scale factor 2 gives 683 x 384, the unit of the
        // window sizes measured below.
        QCOMPARE(screen->devicePixelRatio(), 2.0);
        QCOMPARE(screen->availableGeometry().size(), QSize(683, 384));
    }

    void everyWindowFitsTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        // Each name must also be a key in the test's table: value() on an unknown key returns an
        // empty function, and calling that throws.
        for (const char* name :
             {"Form1", "Form2", "Form3", "Form4", "Form6", "Form7", "Form8", "Form9", "Form11", "Form13", "HelpWindow"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyWindowFitsTheScreen()
    {
        QFETCH(QString, window);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        // The getters sit in lambdas so that a row asks the session for its own window only,
        // besides Form1, which the comparisons below use.
        const QHash<QString, std::function<QWidget*()>> windows{
            {QStringLiteral("Form1"), [&] { return static_cast<QWidget*>(&s.form1()); }},
            {QStringLiteral("Form2"), [&] { return static_cast<QWidget*>(&s.form2()); }},
            {QStringLiteral("Form3"), [&] { return static_cast<QWidget*>(&s.form3()); }},
            {QStringLiteral("Form4"), [&] { return static_cast<QWidget*>(&s.form4()); }},
            {QStringLiteral("Form6"), [&] { return static_cast<QWidget*>(&s.form6()); }},
            {QStringLiteral("Form7"), [&] { return static_cast<QWidget*>(&s.form7()); }},
            {QStringLiteral("Form8"), [&] { return static_cast<QWidget*>(&s.form8()); }},
            {QStringLiteral("Form9"), [&] { return static_cast<QWidget*>(&s.form9()); }},
            {QStringLiteral("Form11"), [&] { return static_cast<QWidget*>(&s.form11()); }},
            {QStringLiteral("Form13"), [&] { return static_cast<QWidget*>(&s.form13()); }},
            {QStringLiteral("HelpWindow"), [&] { return static_cast<QWidget*>(&s.helpWindow()); }},
        };
        QWidget* shown = windows.value(window)();
        const QRect screen = shown->screen()->availableGeometry();
        if (shown == &s.form1()) {
            s.form1().showMaximized();
        } else {
            s.showWindow(shown);
        }
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // Handles events still queued after the window is exposed, before its geometry is read.
        QApplication::processEvents();

        // Takes the larger of hint and set minimum in each direction: 600 x 300 against 640 x 200
        // gives 640 x 300. With the title bar added, a height up to 384 - 32 = 352 passes.
        const QSize least = shown->minimumSizeHint().expandedTo(shown->minimumSize());
        QVERIFY2(least.width() <= screen.width() && least.height() + kTitleBar <= screen.height(),
                 qPrintable(sizeText(least)));
        // Position counts as well as size: a small window hanging over an edge fails.
        QVERIFY2(screen.contains(shown->frameGeometry()), qPrintable(sizeText(shown->frameGeometry().size())));
        if (shown == &s.form1())
            QCOMPARE(shown->frameGeometry().size(), screen.size());
        else
            QVERIFY2(shown->frameGeometry().height() + kTitleBar <= screen.height(),
                     qPrintable(sizeText(shown->frameGeometry().size())));
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

// The laptop's screen for the offscreen platform, before the application starts.
int main(int argc, char* argv[])
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)
        || f.write(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1366,"height":768,)"
                   R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
               < 0)
        return 1;
    // Closing writes out the buffered text, so the platform plugin finds the whole file when it
    // opens it by name.
    f.close();
    // Both variables must be set before QApplication is constructed, which loads the platform
    // plugin and reads the scale. The file keeps dpr at 1, so the ratio of 2 comes from
    // QT_SCALE_FACTOR.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    SmallScreenTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_smallscreen.moc"
