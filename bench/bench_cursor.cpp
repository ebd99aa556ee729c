// How long the desk's scans take on a large enrollment table.
#include "records/scan.h"
#include "records/store.h"
#include "records/fields.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quendra;

// Courses repeat every 20 rows and associations every 50, so 1000 rows put 50 enrollments in each
// course, while every code is unique.
static void fill(Store& store, int rows)
{
    Transaction t(store);
    for (int i = 0; i < rows; ++i) {
        store.Data4.addNew();
        store.Data4.setField(fields::PRESCORSO, QStringLiteral("CORSO %1").arg(i % 20));
        store.Data4.setField(fields::PRESCOD, QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')));
        store.Data4.setField(fields::PRESNOME, QStringLiteral("VOLONTARIO %1").arg(i));
        store.Data4.setField(fields::PRESASS, QStringLiteral("ASSOCIAZIONE %1").arg(i % 50));
        store.Data4.update();
    }
    t.commit();
}

static void BM_RefreshAndScanEnrollments(benchmark::State& state)
{
    // Declared before the store, so it is destroyed after it and the folder outlasts the store.
    QTemporaryDir dir;
    Store store(dir.path());
    fill(store, static_cast<int>(state.range(0)));
    // The code fill() gave its last row, padded to seven digits in the same way so that it can
    // match: 1000 rows give 0000999.
    const QString last = QStringLiteral("%1").arg(state.range(0) - 1, 7, 10, QLatin1Char('0'));
    for (auto _ : state) {
        store.Data4.refresh();
        // Keeps the compiler from dropping the unused result.
        benchmark::DoNotOptimize(scanFor(store.Data4, fields::PRESCOD, last));
    }
}
BENCHMARK(BM_RefreshAndScanEnrollments)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
