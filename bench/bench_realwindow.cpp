// The desk as the operator meets it: the real program (exec'd) on the xcb platform under
// an Xvfb of this run, the reader's keys typed through X (XTest), the window's repaint seen
// through the X server's damage reports, beside floors built in the same run: a bare Qt
// Widgets program showing 500 rows, started the same way, and the store's minimal work for
// a badge (the presence and its journal line in one two-file commit, with the sqlite3 API;
// on a PostgreSQL cluster of this run, the same in one commit with libpq).
//
// The archives are written by the archive generator into QUENDRA_BENCH_ARCHIVES (a folder
// of this run when unset) and kept there: the same seed writes the same archive, so a
// folder written once serves every later run. Each measurement works on a copy.
#include "archivecopy.h"
#include "archivegenerator.h"
#include "benchserver.h"
#include "deskbench.h"
#include "storefloor.h"
#include "records/pgconnection.h"
#include "records/store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <array>
#include <csignal>
#include <cstring>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quendra;
using namespace quendra::bench;

namespace {

enum class Archive { Large = 0, Xl = 1 };
const char* archiveName(Archive a)
{
    return a == Archive::Large ? "large" : "xl";
}

// ---------------------------------------------------------------- the archives

struct DeskOfArchive {
    QString folder;
    QString course;
    QString day;
    int dayIndex = 0; // the course day that is the day's date, 1-based
    QStringList codes;
};

sqlite3* openFile(const QString& path, int flags = SQLITE_OPEN_READONLY)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

QStringList column(sqlite3* db, const char* sql, const QStringList& params = {})
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    std::vector<QByteArray> keep;
    for (qsizetype i = 0; i < params.size(); ++i) {
        keep.push_back(params[i].toUtf8());
        sqlite3_bind_text(st, static_cast<int>(i + 1), keep.back().constData(), -1, SQLITE_TRANSIENT);
    }
    QStringList out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

const DeskOfArchive& archive(Archive a)
{
    static std::array<DeskOfArchive, 2> desks;
    static std::unique_ptr<QTemporaryDir> ownFolder;
    DeskOfArchive& d = desks[static_cast<size_t>(a)];
    if (!d.folder.isEmpty())
        return d;
    QString root = qEnvironmentVariable("QUENDRA_BENCH_ARCHIVES");
    if (root.isEmpty()) {
        ownFolder = std::make_unique<QTemporaryDir>();
        root = ownFolder->path();
    }
    d.folder = QDir(root).filePath(QString::fromLatin1(archiveName(a)));
    const QDir folder(d.folder);
    if (!folder.exists(QStringLiteral("last.mdb"))) {
        QDir().mkpath(d.folder);
        writeArchive(d.folder, a == Archive::Large ? largeArchive() : xlArchive(), 1);
        Store settle(d.folder); // opened once, as the program opens it
    }
    sqlite3* last = openFile(folder.filePath(QStringLiteral("last.mdb")));
    d.course = column(last, "SELECT CORSO FROM Tabella1").value(0);
    d.day = column(last, "SELECT DATAATT FROM Tabella1").value(0);
    sqlite3_close(last);
    sqlite3* courses = openFile(folder.filePath(QStringLiteral("corsi.mdb")));
    for (int k = 1; k <= 10 && d.dayIndex == 0; ++k)
        if (column(courses, QStringLiteral("SELECT GIORNO%1 FROM CORSI WHERE CORSO = ?1").arg(k).toUtf8().constData(),
                   {d.course})
                .value(0)
            == d.day)
            d.dayIndex = k;
    sqlite3_close(courses);
    sqlite3* enrollments = openFile(folder.filePath(QStringLiteral("PRESENZE.mdb")));
    d.codes = column(enrollments, "SELECT PRESCOD FROM PRESENZE WHERE PRESCORSO = ?1 ORDER BY rowid", {d.course});
    sqlite3_close(enrollments);
    return d;
}

std::unique_ptr<QTemporaryDir> copyOf(Archive a)
{
    auto dir = std::make_unique<QTemporaryDir>();
    const QDir from(archive(a).folder);
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), QDir(dir->path()).filePath(name));
    return dir;
}

// How many enrollments of the desk's course hold the day's date on its day.
int presencesOn(const QString& folder, const DeskOfArchive& d)
{
    sqlite3* db = openFile(QDir(folder).filePath(QStringLiteral("PRESENZE.mdb")));
    const QStringList n = column(db,
                                 QStringLiteral("SELECT count(*) FROM PRESENZE WHERE PRESCORSO = ?1 AND PRESGG%1 = ?2")
                                     .arg(d.dayIndex)
                                     .toUtf8()
                                     .constData(),
                                 {d.course, d.day});
    sqlite3_close(db);
    return n.value(0).toInt();
}

// ---------------------------------------------------------------- the X server

// An Xvfb of this run (its display number chosen by the server itself), and a client
// connection that types through XTest and is told of every repaint on the screen.
class Screen {
public:
    static Screen& get()
    {
        static Screen screen;
        return screen;
    }
    QString display() const { return QStringLiteral(":%1").arg(number_); }
    Display* dpy() const { return dpy_; }
    bool ok() const { return dpy_ != nullptr; }

    // Every damage report and window map until the queue is empty or deadline passes;
    // onDamage returns true to stop.
    template <typename F>
    bool waitFor(Clock::time_point deadline, F&& onEvent)
    {
        for (;;) {
            while (XPending(dpy_) > 0) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (onEvent(ev))
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
        }
    }
    bool isDamage(const XEvent& ev) const { return ev.type == damageEvent_ + XDamageNotify; }

    // Waits until the screen has not changed for quietMs.
    void settle(int quietMs, int maxMs = 5000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(maxMs);
        while (Clock::now() < end) {
            if (!waitFor(Clock::now() + std::chrono::milliseconds(quietMs),
                         [&](const XEvent& ev) { return isDamage(ev); }))
                return;
        }
    }

    void key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        XFlush(dpy_);
    }
    static KeySym symOf(QChar c) { return c == u'\r' ? XK_Return : XK_0 + static_cast<KeySym>(c.digitValue()); }

    ~Screen()
    {
        if (dpy_) {
            XDamageDestroy(dpy_, damage_);
            XCloseDisplay(dpy_);
        }
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

private:
    Screen()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        server_ = fork();
        if (server_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives the benchmark
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t got = 0;
        while (got < static_cast<ssize_t>(sizeof buf) - 1) {
            const ssize_t n = read(fds[0], buf + got, 1);
            if (n <= 0 || buf[got] == '\n')
                break;
            ++got;
        }
        close(fds[0]);
        if (got == 0) {
            std::fputs("Xvfb did not start\n", stderr);
            return;
        }
        number_ = std::atoi(buf);
        dpy_ = XOpenDisplay(display().toLatin1().constData());
        if (!dpy_)
            return;
        int error = 0;
        int major = 0, minor = 0;
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &error)
            || !XTestQueryExtension(dpy_, &error, &error, &major, &minor)) {
            std::fputs("Xvfb lacks DAMAGE or XTEST\n", stderr);
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
            return;
        }
        const Window root = DefaultRootWindow(dpy_);
        // The root's damage reports every drawing on the screen, in screen coordinates.
        damage_ = XDamageCreate(dpy_, root, XDamageReportRawRectangles);
        XSelectInput(dpy_, root, SubstructureNotifyMask);
        // The software pointer draws on the screen: it waits in a corner no window covers.
        XTestFakeMotionEvent(dpy_, 0, 1279, 1023, CurrentTime);
        XSync(dpy_, False);
    }

    pid_t server_ = -1;
    int number_ = 0;
    Display* dpy_ = nullptr;
    int damageEvent_ = 0;
    Damage damage_ = 0;
};

// ---------------------------------------------------------------- a program on the screen

struct Started {
    double ms = -1;    // exec to the first drawing of its window
    double peakMB = 0; // its peak resident memory once drawn and settled
    XRectangle window{};
};

// A program of the screen: started, its window drawn, given the keyboard; killed at the end.
class OnScreen {
public:
    OnScreen(const QString& program, const QStringList& args, const QString& home)
    {
        Screen& x = Screen::get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        env.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        x.settle(20, 500);
        const auto t0 = Clock::now();
        process_.start(program, args);
        Window mapped = 0;
        const auto deadline = t0 + std::chrono::seconds(60);
        x.waitFor(deadline, [&](const XEvent& ev) {
            if (ev.type == MapNotify && !mapped && ev.xmap.event == DefaultRootWindow(x.dpy())) {
                XWindowAttributes a;
                XGetWindowAttributes(x.dpy(), ev.xmap.window, &a);
                if (a.width < 100)
                    return false;
                mapped = ev.xmap.window;
                started_.window = {static_cast<short>(a.x), static_cast<short>(a.y),
                                   static_cast<unsigned short>(a.width), static_cast<unsigned short>(a.height)};
                return false;
            }
            if (mapped && x.isDamage(ev) && inside(reinterpret_cast<const XDamageNotifyEvent&>(ev).area)) {
                started_.ms = millisecondsSince(t0);
                return true;
            }
            return false;
        });
        window_ = mapped;
        if (!mapped)
            return;
        // No window manager: the window gets the keyboard when it is given it.
        XSetInputFocus(x.dpy(), mapped, RevertToPointerRoot, CurrentTime);
        XSync(x.dpy(), False);
        x.settle(300, 10000);
        started_.peakMB = peakMB();
    }
    ~OnScreen()
    {
        process_.kill();
        process_.waitForFinished(10000);
        Screen::get().settle(50, 1000);
    }
    const Started& started() const { return started_; }
    bool ok() const { return window_ != 0 && started_.ms >= 0; }

    bool inside(const XRectangle& r) const
    {
        const XRectangle& w = started_.window;
        return r.x >= w.x && r.y >= w.y && r.x < w.x + w.width && r.y < w.y + w.height;
    }
    // A repaint of the roster's rows: wide, under the boxes and the banner, above the
    // buttons (the window's proportions are the design's, the list between 36% and 88%
    // of its height).
    bool inRoster(const XRectangle& r) const
    {
        const XRectangle& w = started_.window;
        return inside(r) && r.width >= w.width / 2 && r.y >= w.y + w.height * 36 / 100
               && r.y < w.y + w.height * 88 / 100;
    }

    double peakMB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        return 0;
    }

private:
    QProcess process_;
    Window window_ = 0;
    Started started_;
};

QString programPath()
{
    return QStringLiteral(QUENDRA_PROGRAM);
}

// ---------------------------------------------------------------- figures

std::array<double, 2> floorP99{};
std::array<double, 2> badgeP99{};
double bareP50 = 0;

Archive archiveOf(const benchmark::State& state)
{
    return static_cast<Archive>(state.range(0));
}

// The store's part of a badge done minimally: the enrollment found by code and course,
// its day written, the reading's line in the journal, one durable commit over both files.
void BM_FloorPresenceAndJournalLine(benchmark::State& state)
{
    const Archive a = archiveOf(state);
    const DeskOfArchive& d = archive(a);
    const auto dir = copyOf(a);
    StoreFloor floor(dir->path(), d.dayIndex, true);
    const QByteArray course = d.course.toUtf8(), day = d.day.toUtf8();
    std::vector<double> ms;
    qsizetype i = 0;
    for (auto _ : state) {
        const QByteArray code = d.codes[i++ % d.codes.size()].toUtf8();
        const auto t0 = Clock::now();
        floor.begin();
        floor.presence(code, course, day);
        floor.journalLine(code, course, day);
        floor.commit();
        const double t = millisecondsSince(t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    reportPercentiles(state, ms);
    floorP99[static_cast<size_t>(a)] = percentile(ms, 99);
}
BENCHMARK(BM_FloorPresenceAndJournalLine)->Apply(onLargeAndXl)->Iterations(300);

// Badges typed as the reader types them (a key every 2 ms: seven characters and its
// Return), each timed from the 7th key's sending until the roster's row is repainted on
// the screen. The desk can tell the reading from a person's keys only once the Return
// has come, so the 2 ms before it are part of the wait.
std::vector<double> timeRealWindowBadges(benchmark::State& state, const OnScreen& desk, const QStringList& codes,
                                         int* missed)
{
    Screen& x = Screen::get();
    std::vector<double> ms;
    qsizetype i = 0;
    for (auto _ : state) {
        const QString code = codes[100 + i++ % (codes.size() - 100)];
        const auto first = Clock::now();
        for (int c = 0; c < 6; ++c) {
            x.key(Screen::symOf(code.at(c)));
            std::this_thread::sleep_until(first + std::chrono::milliseconds(2 * (c + 1)));
        }
        const auto t0 = Clock::now();
        x.key(Screen::symOf(code.at(6)));
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(2));
        x.key(XK_Return);
        const bool seen = x.waitFor(t0 + std::chrono::seconds(5), [&](const XEvent& ev) {
            return x.isDamage(ev) && desk.inRoster(reinterpret_cast<const XDamageNotifyEvent&>(ev).area);
        });
        const double t = millisecondsSince(t0);
        *missed += seen ? 0 : 1;
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        x.settle(30);
    }
    return ms;
}

void BM_RealWindowBadge(benchmark::State& state)
{
    Screen& x = Screen::get();
    const Archive a = archiveOf(state);
    const DeskOfArchive& d = archive(a);
    const auto dir = copyOf(a);
    QTemporaryDir home;
    OnScreen desk(programPath(), {dir->path()}, home.path());
    if (!x.ok() || !desk.ok()) {
        state.SkipWithError("the program's window did not appear");
        return;
    }
    int missed = 0;
    const std::vector<double> ms = timeRealWindowBadges(state, desk, d.codes, &missed);
    reportPercentiles(state, ms);
    const auto s = static_cast<size_t>(a);
    badgeP99[s] = percentile(ms, 99);
    if (floorP99[s] > 0)
        state.counters["p99_over_floor_p99"] = badgeP99[s] / floorP99[s];
    if (a == Archive::Xl && badgeP99[0] > 0)
        state.counters["xl_over_large_p99"] = badgeP99[1] / badgeP99[0];
    state.counters["repaint_not_seen"] = missed;
    state.counters["on_disk"] = presencesOn(dir->path(), d);
}
BENCHMARK(BM_RealWindowBadge)->Apply(onLargeAndXl)->Iterations(200);

// ---------------------------------------------------------------- on the server

// The large archive moved once with the tool's own copy to the program's cluster (durable
// as a real server); each measurement on a database made from it.
QString freshServerDatabase()
{
    static int made = 0;
    static const bool copied = [] {
        server().exec(server().conninfo(QStringLiteral("postgres")), QStringLiteral("CREATE DATABASE modello"));
        PgConnection c(server().conninfo(QStringLiteral("modello")));
        copyArchive(archive(Archive::Large).folder, c);
        c.run(QStringLiteral("VACUUM ANALYZE"));
        return true;
    }();
    Q_UNUSED(copied);
    const QString name = QStringLiteral("banco%1").arg(++made);
    server().exec(server().conninfo(QStringLiteral("postgres")),
                  QStringLiteral("CREATE DATABASE %1 TEMPLATE modello").arg(name));
    return server().conninfo(name);
}

double serverFloorP99 = 0;
double serverPacedFloorP99 = 0;

PGresult* runPrepared(PGconn* c, const char* name, std::initializer_list<const char*> params)
{
    const std::vector<const char*> values(params);
    return PQexecPrepared(c, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
}

// The server's part of a badge done minimally with libpq: the enrollment found by code
// and course, its day written and the reading's line added to the journal, in one commit;
// with pauseMs between two of them (untimed), as the badges come.
std::vector<double> timeServerFloor(benchmark::State& state, int pauseMs)
{
    const DeskOfArchive& d = archive(Archive::Large);
    const QByteArray conninfo = freshServerDatabase().toUtf8();
    PGconn* c = PQconnectdb(conninfo.constData());
    PQclear(PQprepare(c, "find", "SELECT rowid FROM presenze WHERE prescod = $1 AND prescorso = $2", 2, nullptr));
    PQclear(PQprepare(c, "update",
                      QStringLiteral("UPDATE presenze SET presgg%1 = $1 WHERE rowid = $2::bigint")
                          .arg(d.dayIndex)
                          .toUtf8()
                          .constData(),
                      2, nullptr));
    PQclear(PQprepare(c, "line", "INSERT INTO letture (letcod, letcorso, letdata) VALUES ($1, $2, $3)", 3, nullptr));
    const QByteArray course = d.course.toUtf8(), day = d.day.toUtf8();
    std::vector<double> ms;
    qsizetype i = 0;
    for (auto _ : state) {
        const QByteArray code = d.codes[i++ % d.codes.size()].toUtf8();
        const auto t0 = Clock::now();
        PQclear(PQexec(c, "BEGIN"));
        PGresult* found = runPrepared(c, "find", {code.constData(), course.constData()});
        const QByteArray rowid = PQntuples(found) > 0 ? QByteArray(PQgetvalue(found, 0, 0)) : QByteArray("0");
        PQclear(found);
        PQclear(runPrepared(c, "update", {day.constData(), rowid.constData()}));
        PQclear(runPrepared(c, "line", {code.constData(), course.constData(), day.constData()}));
        PQclear(PQexec(c, "COMMIT"));
        const double t = millisecondsSince(t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        if (pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    PQfinish(c);
    reportPercentiles(state, ms);
    return ms;
}

void BM_FloorServerPresenceAndJournalLine(benchmark::State& state)
{
    serverFloorP99 = percentile(timeServerFloor(state, 0), 99);
}
BENCHMARK(BM_FloorServerPresenceAndJournalLine)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same at the badges' pace: the real-window badges come one every 45-50 ms (seven keys,
// the repaint, 30 ms of a quiet screen), and a server left idle that long answers each
// round trip more slowly than one kept busy back to back.
void BM_FloorServerPresenceAndJournalLinePaced(benchmark::State& state)
{
    serverPacedFloorP99 = percentile(timeServerFloor(state, 45), 99);
}
BENCHMARK(BM_FloorServerPresenceAndJournalLinePaced)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// The badge in the real window of a desk whose archive is on the server (large archive).
void BM_RealWindowServerBadge(benchmark::State& state)
{
    Screen& x = Screen::get();
    const DeskOfArchive& d = archive(Archive::Large);
    const QString info = freshServerDatabase();
    QTemporaryDir dir;
    QFile ini(QDir(dir.path()).filePath(QStringLiteral("quendra.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[archivio]\nserver=" + info.toUtf8() + '\n') <= 0) {
        state.SkipWithError("cannot write quendra.ini");
        return;
    }
    ini.close();
    // The desk's own last choice, as the copy left it in the archive's folder.
    QFile::copy(QDir(d.folder).filePath(QStringLiteral("last.mdb")),
                QDir(dir.path()).filePath(QStringLiteral("last.mdb")));
    QTemporaryDir home;
    OnScreen desk(programPath(), {dir.path()}, home.path());
    if (!x.ok() || !desk.ok()) {
        state.SkipWithError("the program's window did not appear");
        return;
    }
    int missed = 0;
    const std::vector<double> ms = timeRealWindowBadges(state, desk, d.codes, &missed);
    reportPercentiles(state, ms);
    if (serverFloorP99 > 0)
        state.counters["p99_over_floor_p99"] = percentile(ms, 99) / serverFloorP99;
    if (serverPacedFloorP99 > 0)
        state.counters["p99_over_paced_floor_p99"] = percentile(ms, 99) / serverPacedFloorP99;
    state.counters["repaint_not_seen"] = missed;
    PgConnection c(info);
    state.counters["on_server"] = static_cast<double>(
        c.exec(QStringLiteral("SELECT count(*) FROM presenze WHERE prescorso = $1 AND presgg%1 = $2").arg(d.dayIndex),
               {d.course, d.day})
            .number(0, 0));
}
BENCHMARK(BM_RealWindowServerBadge)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100 badges typed at reader speed (a key every 2 ms: seven characters and Return) into
// the real window, whether or not the program keeps up; how long after the last key the
// last presence is on disk, and how many of the 100 are there.
void BM_RealWindowReaderBurst(benchmark::State& state)
{
    Screen& x = Screen::get();
    const Archive a = archiveOf(state);
    const DeskOfArchive& d = archive(a);
    for (auto _ : state) {
        state.PauseTiming();
        const auto dir = copyOf(a);
        QTemporaryDir home;
        OnScreen desk(programPath(), {dir->path()}, home.path());
        if (!x.ok() || !desk.ok()) {
            state.SkipWithError("the program's window did not appear");
            return;
        }
        const int before = presencesOn(dir->path(), d);
        QString keys;
        for (qsizetype b = 0; b < 100; ++b)
            keys += d.codes[b] + QLatin1Char('\r');
        state.ResumeTiming();
        const auto t0 = Clock::now();
        for (qsizetype k = 0; k < keys.size(); ++k) {
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(2000 * k));
            x.key(Screen::symOf(keys.at(k)));
        }
        const auto lastKey = t0 + std::chrono::microseconds(2000 * (keys.size() - 1));
        // The file looked at by a connection of its own, only when it changed.
        sqlite3* db = openFile(QDir(dir->path()).filePath(QStringLiteral("PRESENZE.mdb")));
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM PRESENZE WHERE PRESCORSO = ?1 AND PRESGG%1 = ?2")
                                   .arg(d.dayIndex)
                                   .toUtf8();
        sqlite3_stmt *count = nullptr, *version = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &count, nullptr);
        sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &version, nullptr);
        const QByteArray course = d.course.toUtf8(), day = d.day.toUtf8();
        int registered = before;
        sqlite3_int64 seen = -1;
        double latency = -1;
        while (millisecondsSince(lastKey) < 20000) {
            sqlite3_step(version);
            const sqlite3_int64 v = sqlite3_column_int64(version, 0);
            sqlite3_reset(version);
            if (v != seen) {
                seen = v;
                sqlite3_bind_text(count, 1, course.constData(), -1, SQLITE_STATIC);
                sqlite3_bind_text(count, 2, day.constData(), -1, SQLITE_STATIC);
                if (sqlite3_step(count) == SQLITE_ROW)
                    registered = sqlite3_column_int(count, 0);
                sqlite3_reset(count);
                if (registered - before >= 100) {
                    latency = millisecondsSince(lastKey);
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        sqlite3_finalize(count);
        sqlite3_finalize(version);
        sqlite3_close(db);
        state.PauseTiming();
        state.counters["last_on_disk_after_last_key_ms"] = latency;
        state.counters["registered"] = registered - before;
        state.counters["lost"] = 100 - (registered - before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RealWindowReaderBurst)->Arg(0)->Arg(1)->ArgName("xl")->Iterations(1)->Unit(benchmark::kMillisecond);

// Counters p50 and peak memory of the starts; returns the p50.
double reportStarts(benchmark::State& state, const std::vector<Started>& runs)
{
    std::vector<double> ms;
    double peak = 0;
    for (const Started& r : runs) {
        ms.push_back(r.ms);
        peak = std::max(peak, r.peakMB);
    }
    const double p50 = percentile(ms, 50);
    state.counters["p50_ms"] = p50;
    state.counters["peak_MB"] = peak;
    return p50;
}

// One start of program on the benchmark's screen, with a home of its own, timed as the
// iteration; false, the benchmark stopped with missing, when its window never showed.
bool timeStart(benchmark::State& state, const QString& program, const QStringList& args, const char* missing,
               std::vector<Started>& runs)
{
    QTemporaryDir home;
    OnScreen window(program, args, home.path());
    if (!window.ok()) {
        state.SkipWithError(missing);
        return false;
    }
    state.SetIterationTime(window.started().ms / 1000);
    runs.push_back(window.started());
    return true;
}

// The floor of a start: a bare Qt Widgets program showing a 500-row list like the
// roster's, exec'd on the same screen and timed the same way.
void BM_RealWindowBareStart(benchmark::State& state)
{
    std::vector<Started> runs;
    for (auto _ : state)
        if (!timeStart(state, QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")},
                       "the bare window did not appear", runs))
            return;
    bareP50 = reportStarts(state, runs);
}
BENCHMARK(BM_RealWindowBareStart)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The program's start, from exec until its window is drawn with the roster.
void BM_RealWindowStart(benchmark::State& state)
{
    const Archive a = archiveOf(state);
    std::vector<Started> runs;
    for (auto _ : state) {
        state.PauseTiming();
        const auto dir = copyOf(a);
        state.ResumeTiming();
        if (!timeStart(state, programPath(), {dir->path()}, "the program's window did not appear", runs))
            return;
    }
    const double p50 = reportStarts(state, runs);
    if (bareP50 > 0)
        state.counters["p50_over_bare_p50"] = p50 / bareP50;
}
BENCHMARK(BM_RealWindowStart)->Apply(onLargeAndXl)->Iterations(5);

int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QListWidget list;
    for (int i = 0; i < 500; ++i)
        list.addItem(QStringLiteral("%1 ROSSI MARIO %2    X      X      X  ").arg(i, 7, 10, QLatin1Char('0')).arg(i));
    list.resize(800, 550);
    list.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--bare") == 0)
        return bareWindow(argc, argv);
    return runBenchmarks(argc, argv, false);
}
