// The real program on a real desktop: its own Xvfb with openbox as window manager, the
// program exec'd on the xcb platform, clicks and a reader's keys sent through XTest, the
// windows' stacking and sizes read from the X server (the window manager's own lists).
#include "support/privatecups.h"
#include "support/programrun.h"
#include "xserver.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sqlite3.h>
#include <vector>

using namespace quendra;
using namespace quendra::test;

namespace {

// A connection of the test's own to the X server: what the window manager says of the
// windows, and the keys and clicks of a user.
class Desktop {
public:
    explicit Desktop(const QString& name) : dpy_(XOpenDisplay(name.toLatin1().constData()))
    {
        // A window listed a moment ago may be gone (a program just stopped): Xlib's own
        // handler would end the test there.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~Desktop()
    {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    bool ok() const { return dpy_ != nullptr; }

    // The managed windows, bottom to top.
    std::vector<Window> stacking() { return windows(rootProperty("_NET_CLIENT_LIST_STACKING")); }
    Window activeWindow()
    {
        const std::vector<Window> w = windows(rootProperty("_NET_ACTIVE_WINDOW"));
        return w.empty() ? 0 : w.front();
    }
    Window transientFor(Window w)
    {
        Window parent = 0;
        return XGetTransientForHint(dpy_, w, &parent) ? parent : 0;
    }
    QString title(Window w)
    {
        const QByteArray utf8 = property(w, "_NET_WM_NAME", XInternAtom(dpy_, "UTF8_STRING", False));
        return QString::fromUtf8(utf8);
    }
    bool viewable(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    }
    QSize size(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, w, &a) ? QSize(a.width, a.height) : QSize();
    }
    // The managed window with this title once it is on the screen; 0 when none came.
    Window waitForWindow(const QString& wanted, int timeoutMs = 30000, int pollMs = 5)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            for (Window w : stacking())
                if (title(w) == wanted && viewable(w))
                    return w;
            QThread::msleep(static_cast<unsigned long>(pollMs));
        }
        return 0;
    }
    // As a barcode reader types: a key every 2 ms, timed by the server itself (XTest's
    // delay) so that a busy test machine cannot space the keys out; each key's release
    // and the next key's press come together, as a reader's often do.
    void type(const QString& text)
    {
        for (QChar c : text) {
            const KeySym sym = c == QLatin1Char('\n') ? XK_Return : KeySym(c.unicode());
            const KeyCode code = XKeysymToKeycode(dpy_, sym);
            XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy_, code, False, 2);
        }
        XSync(dpy_, False);
    }
    void key(KeySym modifier, KeySym sym)
    {
        const KeyCode m = modifier ? XKeysymToKeycode(dpy_, modifier) : 0;
        if (m)
            XTestFakeKeyEvent(dpy_, m, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), True, CurrentTime);
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), False, CurrentTime);
        if (m)
            XTestFakeKeyEvent(dpy_, m, False, CurrentTime);
        XSync(dpy_, False);
    }
    void click(int x, int y)
    {
        XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
    }
    // Where a window lies on the screen, its frame left out.
    QRect geometry(Window w)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, w, &a))
            return {};
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

private:
    QByteArray property(Window w, const char* name, Atom type)
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        QByteArray out;
        if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, name, False), 0, 1 << 16, False, type, &actual, &format,
                               &count, &after, &data)
                == Success
            && data) {
            // Xlib hands 32-bit items as longs.
            const size_t item = format == 32 ? sizeof(long) : size_t(format / 8);
            out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count * item));
            XFree(data);
        }
        return out;
    }
    QByteArray rootProperty(const char* name) { return property(DefaultRootWindow(dpy_), name, XA_WINDOW); }
    static std::vector<Window> windows(const QByteArray& data)
    {
        std::vector<Window> out;
        const auto* ids = reinterpret_cast<const unsigned long*>(data.constData());
        for (size_t i = 0; i < size_t(data.size()) / sizeof(long); ++i)
            out.push_back(Window(ids[i]));
        return out;
    }
    ::Display* dpy_;
};

struct Reading {
    QString code;
    QString outcome;
    QString text;
};

QList<Reading> journal(const QString& folder)
{
    QList<Reading> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(QStringLiteral("letture.mdb"))).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select LETCOD, LETESITO, LETTESTO from LETTURE order by rowid", -1, &st, nullptr)
            == SQLITE_OK) {
            const auto text = [st](int c) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            };
            while (sqlite3_step(st) == SQLITE_ROW)
                out << Reading{text(0), text(1), text(2)};
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The day fields of a volunteer's enrollment in the first aid course.
QStringList presences(const QString& folder, const QString& code)
{
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(QStringLiteral("PRESENZE.mdb"))).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "select PRESGG1, PRESGG2, PRESGG3 from PRESENZE where PRESCOD = ? and PRESCORSO = "
                               "'PRIMO SOCCORSO'",
                               -1, &st, nullptr)
            == SQLITE_OK) {
            const QByteArray c = code.toUtf8();
            sqlite3_bind_text(st, 1, c.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < 3; ++i)
                    out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

    XServer x_;
    std::unique_ptr<Desktop> display_;
    QTemporaryDir demo_;
    QTemporaryDir settings_;
    QProcess program_;

    // The demo archive in a folder of its own.
    QString freshArchive(QTemporaryDir& dir)
    {
        for (const QString& name : QDir(demo_.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::copy(QDir(demo_.path()).filePath(name), dir.filePath(name));
        return dir.path();
    }

    bool startProgram(const QString& folder, const QString& cupsServer = QString())
    {
        QProcessEnvironment env = x_.environment();
        if (!cupsServer.isEmpty())
            env.insert(QStringLiteral("CUPS_SERVER"), cupsServer);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        env.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program_.setProcessEnvironment(env);
        program_.setProgram(QStringLiteral(QUENDRA_PROGRAM));
        program_.setArguments({folder});
        program_.setStandardOutputFile(QProcess::nullDevice());
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start();
        return program_.waitForStarted();
    }

    void stopProgram()
    {
        if (program_.state() == QProcess::NotRunning)
            return;
        program_.terminate();
        if (!program_.waitForFinished(10000)) {
            program_.kill();
            program_.waitForFinished();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(x_.ok(), qPrintable(x_.error()));
        display_ = std::make_unique<Desktop>(x_.display());
        QVERIFY(display_->ok());
        const ProgramRun demo = runProgram(QStringLiteral(QUENDRA_DEMO), {demo_.path()}, demo_.path());
        QVERIFY2(demo.finished && demo.exitCode == 0, qPrintable(demo.err));
    }

    void cleanup() { stopProgram(); }

    // A window of the program stays above the maximised main window when the user clicks
    // on the main window, and the journal opens wide enough for its columns.
    void windowsStayAboveTheMainWindow()
    {
        QTemporaryDir dir;
        QVERIFY(startProgram(freshArchive(dir)));
        const Window main = display_->waitForWindow(QStringLiteral("Gestione corsi"));
        QVERIFY(main);
        QTRY_COMPARE_WITH_TIMEOUT(display_->activeWindow(), main, 10000);
        // "Partecipanti" → "Giornale letture", from the keyboard.
        display_->key(XK_Alt_L, XK_p);
        QThread::msleep(300);
        display_->key(0, XK_g);
        const Window journalWindow = display_->waitForWindow(QStringLiteral("Giornale delle letture"));
        QVERIFY(journalWindow);
        QCOMPARE(display_->transientFor(journalWindow), main);
        QTRY_COMPARE_WITH_TIMEOUT(display_->activeWindow(), journalWindow, 10000);
        // Opened at the width its columns want, not at its smallest.
        QTest::qWait(500);
        const QSize opened = display_->size(journalWindow);
        QVERIFY2(opened.width() >= 1000, qPrintable(QStringLiteral("%1x%2").arg(opened.width()).arg(opened.height())));
        QVERIFY(opened.width() <= 1280);

        // A click on the main window beside the journal: the main window has the
        // keyboard, the journal stays in front of it.
        const QRect j = display_->geometry(journalWindow);
        const QRect m = display_->geometry(main);
        QVERIFY(j.isValid() && m.isValid());
        const QPoint spot = j.bottom() + 40 < m.bottom() ? QPoint(m.center().x(), j.bottom() + 30)
                                                         : QPoint(m.left() + 5, m.bottom() - 40);
        QVERIFY(!j.contains(spot));
        display_->click(spot.x(), spot.y());
        QTRY_COMPARE_WITH_TIMEOUT(display_->activeWindow(), main, 10000);
        QTest::qWait(300);
        const std::vector<Window> order = display_->stacking();
        const auto at = [&](Window w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
        QVERIFY(at(main) < qsizetype(order.size()) && at(journalWindow) < qsizetype(order.size()));
        QVERIFY2(at(journalWindow) > at(main), "the journal went behind the main window");
        // And it opens at the same width the next time.
        display_->key(XK_Alt_L, XK_p);
        QThread::msleep(300);
        display_->key(0, XK_g);
        QTRY_COMPARE_WITH_TIMEOUT(display_->activeWindow(), journalWindow, 10000);
        QCOMPARE(display_->size(journalWindow).width(), opened.width());
    }

    // A badge read a tenth of a second after the main window appears is registered,
    // start after start.
    void aBadgeReadAsTheWindowAppears()
    {
        constexpr int kStarts = 12;
        for (int start = 0; start < kStarts; ++start) {
            QTemporaryDir dir;
            const QString folder = freshArchive(dir);
            QVERIFY(startProgram(folder));
            const Window main = display_->waitForWindow(QStringLiteral("Gestione corsi"));
            QVERIFY(main);
            QThread::msleep(100);
            display_->type(QStringLiteral("0010001\n"));
            QList<Reading> lines;
            const QDeadlineTimer deadline(20000);
            while (!deadline.hasExpired() && (lines = journal(folder)).isEmpty())
                QThread::msleep(50);
            QThread::msleep(300); // a second line would come as fast
            lines = journal(folder);
            const QString where = QStringLiteral("start %1: ").arg(start + 1);
            QVERIFY2(lines.size() == 1, qPrintable(where + QString::number(lines.size()) + QStringLiteral(" lines")));
            QCOMPARE(lines.front().code, QStringLiteral("0010001"));
            QVERIFY2(lines.front().outcome == QStringLiteral("Presenza registrata"),
                     qPrintable(where + lines.front().outcome + QStringLiteral(": ") + lines.front().text));
            // The demo's course has its second day today.
            QCOMPARE(presences(folder, QStringLiteral("0010001")).value(1),
                     QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
            stopProgram();
        }
    }

    // A question of another window stays in front of the main window while a badge is
    // read: "Monta modulo" of the address labels printed on a CUPS queue, asked when no
    // window of the program is active yet.
    void aQuestionStaysInFrontWhileABadgeIsRead()
    {
        PrivateCups cups;
        QVERIFY2(cups.start(), qPrintable(cups.error()));
        const QString labels = cups.addPdfQueue(QStringLiteral("etichette"));
        QVERIFY2(!labels.isEmpty(), qPrintable(cups.error()));
        const QString conf = QDir(settings_.path()).filePath(QStringLiteral("QUENDRA/QUENDRA.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
        {
            QFile f(conf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[stampanti]\netichette=%1\nelenchi=%1\n").arg(labels).toUtf8());
        }
        const auto forget = qScopeGuard([&conf] { QFile::remove(conf); });
        QTemporaryDir dir;
        const QString folder = freshArchive(dir);
        QVERIFY(startProgram(folder, cups.server()));
        const Window main = display_->waitForWindow(QStringLiteral("Gestione corsi"));
        QVERIFY(main);
        QTRY_COMPARE_WITH_TIMEOUT(display_->activeWindow(), main, 10000);
        // "Etichette" -> "Stampa etichette indirizzi" -> "per associazioni", "Stampa tutti".
        display_->key(XK_Alt_L, XK_e);
        QThread::msleep(300);
        display_->key(0, XK_i);
        QThread::msleep(300);
        display_->key(0, XK_a);
        const Window addresses =
            display_->waitForWindow(QStringLiteral("Stampa etichette indirizzi - Elenco Associazioni"));
        QVERIFY(addresses);
        QTRY_COMPARE_WITH_TIMEOUT(display_->activeWindow(), addresses, 10000);
        display_->key(0, XK_Tab);
        display_->key(0, XK_Tab);
        display_->key(0, XK_space);
        // "Etichette stampate:  2", then the first label's question.
        const auto boxes = [this] {
            std::vector<Window> out;
            for (Window w : display_->stacking())
                if (display_->title(w) == QStringLiteral("QUENDRA") && display_->viewable(w))
                    out.push_back(w);
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), size_t(1), 10000);
        const Window count = boxes().front();
        QTRY_COMPARE_WITH_TIMEOUT(display_->activeWindow(), count, 10000);
        display_->key(0, XK_Return);
        // The next box may take the same window: the question is the box while no label is
        // printed yet.
        QTest::qWait(800);
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), size_t(1), 10000);
        QVERIFY(cups.waitForPdfs(labels, 1, 0).isEmpty());
        const Window question = boxes().front();
        QTRY_COMPARE_WITH_TIMEOUT(display_->activeWindow(), question, 10000);
        display_->type(QStringLiteral("0010001\n"));
        QTRY_COMPARE_WITH_TIMEOUT(journal(folder).size(), 1, 10000);
        QCOMPARE(journal(folder).front().outcome, QStringLiteral("Presenza registrata"));
        QTest::qWait(500);
        // Still asked, and in front of the main window that shows the badge.
        const std::vector<Window> order = display_->stacking();
        const auto at = [&](Window w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
        QVERIFY(display_->viewable(question));
        QVERIFY(at(question) < qsizetype(order.size()) && at(main) < qsizetype(order.size()));
        QVERIFY2(at(question) > at(main), "the question went behind the main window");
    }

    void cleanupTestCase() { stopProgram(); }
};

QTEST_GUILESS_MAIN(WindowManagerTest)
#include "test_windowmanager.moc"
