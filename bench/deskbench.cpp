/*
 * Prepares archives and a live desk for the benchmarks, then times readings and turns the samples
 * into percentiles. An archive is written or found once per process for its size and remembered; a
 * Desk made by size works on a copy, so its writes never reach the original. The Desk hooks the
 * session's activation to learn when a window it opened has been activated. runBenchmarks creates
 * the Qt application first, since widgets cannot exist without one.
 */
#include "deskbench.h"

#include "platform/formcombo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>

namespace quendra::bench {

// The name is also the key given to archiveNamed and the folder name under QUENDRA_BENCH_ARCHIVES,
// so changing one leaves an archive already kept there unfound.
const char* sizeName(Size size)
{
    return size == Size::Small ? "small" : size == Size::Large ? "large" : "xl";
}

Answer QuietMessages::show(const QString& text, Buttons buttons)
{
    shown << text;
    // A box whose default is No is answered Yes too.
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::Yes : Answer::Ok;
}

namespace {

struct Written {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    DeskCourse course;
};

// An empty path marks a size not prepared yet. The array is static, so the references handed out
// stay valid and a temporary folder lasts until the program exits.
Written& written(Size size)
{
    static std::array<Written, 3> archives;
    Written& w = archives[static_cast<size_t>(size)];
    if (!w.path.isEmpty())
        return w;
    ArchiveSize wanted;
    archiveNamed(QString::fromLatin1(sizeName(size)), &wanted);
    const QString kept = qEnvironmentVariable("QUENDRA_BENCH_ARCHIVES");
    if (kept.isEmpty()) {
        w.dir = std::make_unique<QTemporaryDir>();
        w.path = w.dir->path();
    } else {
        w.path = QDir(kept).filePath(QString::fromLatin1(sizeName(size)));
    }
    // last.mdb tells whether the folder already holds an archive. A new temporary folder never has
    // it, so only a kept archive skips the writing and has its course read back.
    if (!QFileInfo::exists(QDir(w.path).filePath(QStringLiteral("last.mdb")))) {
        QDir().mkpath(w.path);
        w.course = writeArchive(w.path, wanted, 1);
        // Opened once, as the program opens it, so every copy starts alike.
        Store settle(w.path);
    } else {
        w.course = deskCourseOf(w.path);
    }
    return w;
}

} // namespace

const QString& archiveFolder(Size size)
{
    return written(size).path;
}

const DeskCourse& deskCourse(Size size)
{
    return written(size).course;
}

std::unique_ptr<QTemporaryDir> archiveCopy(Size size)
{
    auto dir = std::make_unique<QTemporaryDir>();
    const QDir from(archiveFolder(size));
    // Only the files directly in the folder are copied, not subfolders.
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), QDir(dir->path()).filePath(name));
    return dir;
}

Desk::Desk(Size size) : Desk(archiveCopy(size), deskCourse(size)) {}

// The session is given pointers to messages, printer and launcher, which are declared before it
// and so are already built.
Desk::Desk(std::unique_ptr<QTemporaryDir> dir, DeskCourse course) : dir_(std::move(dir)), course_(std::move(course))
{
    session_ = std::make_unique<Session>(dir_->path(), Services{&messages, &printer, &launcher, nullptr, nullptr, {}});
    const auto before = session_->activation.beforeActivation;
    // The hook already installed still runs first; the flag is only added after it.
    session_->activation.beforeActivation = [this, before] {
        if (before)
            before();
        activated_ = true;
    };
    // The session has run the main window's first activation already.
    Form1& f = form1();
    ActivationTracker::showWindow(&f);
    if (!QTest::qWaitForWindowExposed(&f, 5000))
        qWarning("main window not exposed");
    QApplication::processEvents();
}

Desk::~Desk()
{
    // The session goes first, while its folder and the doubles it points to still exist.
    session_.reset();
    QApplication::processEvents();
}

void Desk::activate(QWidget* w)
{
    activateBy([w] { ActivationTracker::showWindow(w); });
}

void Desk::trigger(const char* action)
{
    form1().findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

void Desk::activateBy(const std::function<void()>& open)
{
    // Cleared before open runs, because the activation may happen inside that call. After 5
    // seconds without one the wait ends anyway.
    activated_ = false;
    open();
    // The activation runs inside the event that makes the window active.
    const auto t0 = Clock::now();
    while (!activated_ && millisecondsSince(t0) < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
}

// Needs at least one code, each of 7 characters or more: six are typed off the clock, and the one
// at index 6 starts the timed part.
std::vector<double> timeBadges(Desk& desk, benchmark::State& state)
{
    FormCombo* cmbcod = ui(desk.form1()).cmbcod;
    const QStringList& codes = desk.course().codes;
    cmbcod->focusAndSelect();
    std::vector<double> ms;
    size_t i = 0;
    for (auto _ : state) {
        const QString code = codes[static_cast<qsizetype>(i++ % static_cast<size_t>(codes.size()))];
        QTest::keyClicks(cmbcod, code.left(6));
        const auto t0 = Clock::now();
        QTest::keyClick(cmbcod, code.at(6).toLatin1());
        QApplication::processEvents(); // the roster drawn
        const double t = millisecondsSince(t0);
        // The library takes seconds: 12 ms is passed as 0.012.
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        QTest::keyClick(cmbcod, Qt::Key_Return); // the reader's suffix
    }
    return ms;
}

double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // The rank counts from 1. With 10 samples, p 99 gives 9.9, rounded up to rank 10, index 9; p 0
    // gives rank 0, raised to 1, the smallest sample.
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

void reportPercentiles(benchmark::State& state, const std::vector<double>& ms)
{
    state.counters["p50_ms"] = percentile(ms, 50);
    state.counters["p99_ms"] = percentile(ms, 99);
}

int runBenchmarks(int argc, char** argv, bool widgets)
{
    // Qt reads the variable when the application is constructed, so it must be set before that.
    if (widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (widgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

namespace {

void archives(benchmark::internal::Benchmark* b, int count, const char* name)
{
    // Arguments run from 0 to count - 1. Manual time makes the library use what SetIterationTime
    // reports.
    for (int i = 0; i < count; ++i)
        b->Arg(i);
    b->ArgName(name)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

void onTwoArchives(benchmark::internal::Benchmark* b)
{
    archives(b, 2, "archive");
}

void onThreeArchives(benchmark::internal::Benchmark* b)
{
    archives(b, 3, "archive");
}

void onLargeAndXl(benchmark::internal::Benchmark* b)
{
    // sizeOf would read these arguments, 0 and 1, as Small and Large.
    archives(b, 2, "xl");
}

} // namespace quendra::bench
