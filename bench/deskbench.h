#pragma once
// What the benchmark programs share: the two archives (written once per run by the
// archive generator and copied for every measurement that writes), a session on a copy
// with the main window shown and active, quiet doubles for messages and launcher, and
// the percentiles the figures are given in.
#include "archivegenerator.h"
#include "desk/form1.h"
#include "desk/session.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/recordingprinter.h"
#include "support/formcontrols.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quendra::bench {

using test::ui;

enum class Size { Small = 0, Large = 1, Xl = 2 };
const char* sizeName(Size size);

// Answers every box with Yes or OK and keeps the texts.
class QuietMessages : public MessageService {
public:
    Answer show(const QString& text, Buttons buttons) override;
    QStringList shown;
};

class QuietLauncher : public Launcher {
public:
    bool onSearchPath(const QString&) override { return true; }
    bool startProgram(const QString&) override { return true; }
    bool startCompanion(const QString&, const QStringList&, const QString&) override { return true; }
    bool openDocument(const QString&) override { return true; }
};

// The archive of that size as written by the generator, in a folder of this run, or
// kept in QUENDRA_BENCH_ARCHIVES/<size> when that is set (written there once).
const QString& archiveFolder(Size size);
const DeskCourse& deskCourse(Size size);
// A fresh copy of it, removed with the returned folder.
std::unique_ptr<QTemporaryDir> archiveCopy(Size size);

// A session on a copy of the archive, the main window shown and active with the roster drawn.
class Desk {
public:
    explicit Desk(Size size);
    // A session on an archive already in place (a folder whose quendra.ini names a server).
    Desk(std::unique_ptr<QTemporaryDir> dir, DeskCourse course);
    ~Desk();
    Session& session() { return *session_; }
    Form1& form1() { return session_->form1(); }
    const DeskCourse& course() const { return course_; }
    QString folder() const { return dir_->path(); }
    // Shows w and returns once its activation has run.
    void activate(QWidget* w);
    // Runs open (a menu entry, say) and returns once the window it shows is activated.
    void activateBy(const std::function<void()>& open);
    // Triggers a menu entry of the main window by its name.
    void trigger(const char* action);

    QuietMessages messages;
    RecordingPrinter printer;
    QuietLauncher launcher;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    DeskCourse course_;
    std::unique_ptr<Session> session_;
    bool activated_ = false;
};

using Clock = std::chrono::steady_clock;
inline double millisecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Badge after badge of the desk's course into the real main window, each iteration timed
// from its 7th character until the presence is durable and the roster redrawn.
std::vector<double> timeBadges(Desk& desk, benchmark::State& state);

// Percentile p (0..100) of the samples, nearest rank.
double percentile(std::vector<double> samples, double p);
// Counters p50 and p99 in milliseconds, and the iteration times for the report.
void reportPercentiles(benchmark::State& state, const std::vector<double>& ms);

// The archive a benchmark registered on archives runs on: its argument.
inline Size sizeOf(const benchmark::State& state)
{
    return static_cast<Size>(state.range(0));
}

// Registrations for Apply: on the small and large archives, on those and the XL one, or
// on the large one and the XL one (argument "xl" 0 and 1); each iteration timed by the
// benchmark itself, in milliseconds.
void onTwoArchives(benchmark::internal::Benchmark* b);
void onThreeArchives(benchmark::internal::Benchmark* b);
void onLargeAndXl(benchmark::internal::Benchmark* b);

// Runs the benchmarks with a Qt application of their own: with widgets (offscreen unless
// told), or a core one for a benchmark whose windows are another program's.
int runBenchmarks(int argc, char** argv, bool widgets = true);

// The course's codes one after the other, round and round; i counts the codes given.
inline QByteArray codeInTurn(const DeskCourse& course, size_t& i)
{
    return course.codes[static_cast<qsizetype>(i++ % static_cast<size_t>(course.codes.size()))].toUtf8();
}

} // namespace quendra::bench
