// Start-up on the small and the large archive, until the main window has drawn the
// roster, beside a bare Qt Widgets window drawing a 500-row list: each start is a process
// of its own (this program started again), timed from its main() and with its peak memory.
#include "deskbench.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace quendra;
using namespace quendra::bench;

namespace {

Clock::time_point processStart;

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void drawn(QWidget* w)
{
    if (!QTest::qWaitForWindowExposed(w, 2000))
        std::fputs("window not exposed\n", stderr);
    QApplication::processEvents();
    QApplication::processEvents();
}

// One start of the program on folder, until the roster is drawn.
int startOnce(int argc, char** argv, const char* folder)
{
    QApplication app(argc, argv);
    QuietMessages messages;
    RecordingPrinter printer;
    QuietLauncher launcher;
    Session session(QString::fromLocal8Bit(folder), Services{&messages, &printer, &launcher, nullptr, nullptr, {}});
    // The session runs the main window's first activation (the roster) as it starts.
    Form1& f = session.form1();
    ActivationTracker::showWindow(&f);
    drawn(&f);
    const double ms = millisecondsSince(processStart);
    std::printf("%f %ld %d\n", ms, peakKilobytes(), ui(f).List1->count());
    return 0;
}

// A bare window with a list of 500 rows like the roster's.
int bareOnce(int argc, char** argv)
{
    QApplication app(argc, argv);
    QListWidget list;
    for (int i = 0; i < 500; ++i)
        list.addItem(QStringLiteral("%1 ROSSI MARIO %2    X      X      X  ").arg(i, 7, 10, QLatin1Char('0')).arg(i));
    list.show();
    drawn(&list);
    std::printf("%f %ld %d\n", millisecondsSince(processStart), peakKilobytes(), list.count());
    return 0;
}

struct Run {
    double ms = 0;
    double peakMB = 0;
    int rows = 0;
};

Run runChild(const QStringList& args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(120000);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    Run run;
    if (parts.size() == 3) {
        run.ms = parts[0].toDouble();
        run.peakMB = parts[1].toDouble() / 1024.0;
        run.rows = parts[2].toInt();
    }
    return run;
}

double bareP50 = 0;

void report(benchmark::State& state, const std::vector<Run>& runs)
{
    std::vector<double> ms;
    double peak = 0;
    for (const Run& r : runs) {
        ms.push_back(r.ms);
        peak = std::max(peak, r.peakMB);
    }
    state.counters["p50_ms"] = percentile(ms, 50);
    state.counters["peak_MB"] = peak;
    state.counters["rows"] = runs.empty() ? 0 : runs.back().rows;
}

void BM_BareWindow500Rows(benchmark::State& state)
{
    std::vector<Run> runs;
    for (auto _ : state) {
        const Run run = runChild({QStringLiteral("--bare-once")});
        state.SetIterationTime(run.ms / 1000);
        runs.push_back(run);
    }
    report(state, runs);
    std::vector<double> ms;
    for (const Run& r : runs)
        ms.push_back(r.ms);
    bareP50 = percentile(ms, 50);
}
BENCHMARK(BM_BareWindow500Rows)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUntilRosterDrawn(benchmark::State& state)
{
    const Size size = static_cast<Size>(state.range(0));
    std::vector<Run> runs;
    for (auto _ : state) {
        const auto dir = archiveCopy(size);
        const Run run = runChild({QStringLiteral("--start-once"), dir->path()});
        state.SetIterationTime(run.ms / 1000);
        runs.push_back(run);
    }
    report(state, runs);
    if (bareP50 > 0)
        state.counters["p50_over_bare_p50"] = state.counters["p50_ms"] / bareP50;
}
BENCHMARK(BM_StartUntilRosterDrawn)->Apply(onTwoArchives)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    processStart = Clock::now();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && std::strcmp(argv[1], "--start-once") == 0)
        return startOnce(argc, argv, argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "--bare-once") == 0)
        return bareOnce(argc, argv);
    return runBenchmarks(argc, argv);
}
