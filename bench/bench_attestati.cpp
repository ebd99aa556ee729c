// 500 certificates of one course: the real quendra-attestati on xcb under an X server of
// the benchmark's own, timed from its start until its summary window shows (what the
// office waits for after "Stampa tutti"); beside it, in the same run, Qt writing 500 empty
// PDF pages, the least any PDF of 500 pages costs.
#include "deskbench.h"
#include "printing/certificates.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/sidefiles.h"
#include "records/store.h"
#include "xserver.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace quendra;
using namespace quendra::bench;

namespace {

constexpr int kCertificates = 500;

struct Prepared {
    std::unique_ptr<QTemporaryDir> dir;
    DeskCourse course;
    int names = 0;
};

// The small archive's desk course has 500 volunteers: every one of them in the file.
Prepared prepare()
{
    Prepared p;
    p.dir = archiveCopy(Size::Small);
    p.course = deskCourse(Size::Small);
    Store store(p.dir->path());
    QByteArray bytes;
    store.Data4.setRecordSource(kEnrollmentsByName);
    walkCourseEnrollments(store.Data4, p.course.name, [&](Cursor& c) {
        if (c.field(fields::PRESCODATA) != p.course.start)
            return;
        bytes += certificateBlock(c.field(fields::PRESNOME));
        ++p.names;
    });
    writeFileDurably(QDir(p.dir->path()).filePath(QStringLiteral("volcert02.txt")), bytes);
    return p;
}

void BM_Attestati500(benchmark::State& state)
{
    XServer x;
    if (!x.ok()) {
        state.SkipWithError(qPrintable(x.error()));
        return;
    }
    const Prepared p = prepare();
    int certificates = 0;
    for (auto _ : state) {
        QDir(QDir(p.dir->path()).filePath(QStringLiteral("Attestati"))).removeRecursively();
        QProcess run;
        run.setProcessEnvironment(x.environment());
        run.setWorkingDirectory(p.dir->path());
        const Clock::time_point t0 = Clock::now();
        run.start(QStringLiteral(QUENDRA_ATTESTATI),
                  {p.dir->path(), p.course.name, p.course.start, QStringLiteral("0")});
        const QString window = x.waitForWindow(QStringLiteral("Attestati pronti"), 60000);
        const double ms = millisecondsSince(t0);
        if (window.isEmpty()) {
            run.kill();
            run.waitForFinished();
            state.SkipWithError("no summary window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        x.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        if (!run.waitForFinished(20000)) {
            run.kill();
            run.waitForFinished();
        }
        certificates = QString::fromUtf8(run.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0).toInt();
    }
    state.counters["certificates"] = certificates;
    state.counters["names"] = p.names;
}

// The floor: 500 empty A4 pages through QPdfWriter into a file.
void BM_Floor500EmptyPdfPages(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        QPdfWriter writer(dir.filePath(QStringLiteral("vuote.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        for (int i = 1; i < kCertificates; ++i)
            writer.newPage();
        painter.end();
        state.SetIterationTime(millisecondsSince(t0) / 1000.0);
    }
}

BENCHMARK(BM_Attestati500)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor500EmptyPdfPages)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
