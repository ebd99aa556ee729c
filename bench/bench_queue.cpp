// The desk while its archive's server is away: a badge's acknowledgment once the reading
// is synced into the desk's queue (coda.mdb), beside a floor that inserts one row into a
// local SQLite file with synchronous=FULL, in the same run; and the look at the other
// desks' changes that the desk takes four times a second, on the files and on a server.
#include "archivecopy.h"
#include "benchserver.h"
#include "deskbench.h"

#include "desk/follower.h"
#include "desk/form1.h"
#include "desk/queue.h"
#include "records/pgconnection.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <sqlite3.h>

using namespace quendra;
using namespace quendra::bench;

namespace {

// A desk on the small archive moved to a server of the benchmark's own.
std::unique_ptr<Desk> serverDesk()
{
    const QString info = server().createDatabase();
    auto dir = archiveCopy(Size::Small);
    {
        PgConnection c(info);
        copyArchive(dir->path(), c);
    }
    QFile ini(QDir(dir->path()).filePath(QStringLiteral("quendra.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[archivio]\nserver=" + info.toUtf8() + '\n') <= 0)
        qFatal("cannot write quendra.ini");
    ini.close();
    return std::make_unique<Desk>(std::move(dir), deskCourse(Size::Small));
}

double floorP99 = 0;

void BM_QueueFloor(benchmark::State& state)
{
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("floor.db"))).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; CREATE TABLE t (a TEXT, b TEXT, c TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?1, ?2, ?3)", -1, &st, nullptr);
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        const QByteArray v = QByteArray::number(++i);
        const auto t0 = Clock::now();
        sqlite3_bind_text(st, 1, v.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "0010001", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, "05/03/2020", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
        const double t = millisecondsSince(t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    reportPercentiles(state, ms);
    floorP99 = percentile(ms, 99);
}
BENCHMARK(BM_QueueFloor)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// 7th character -> the reading synced into the queue -> the amber banner, with the
// server stopped.
void BM_QueuedBadge(benchmark::State& state)
{
    std::unique_ptr<Desk> desk = serverDesk();
    if (!server().stop())
        qFatal("the server did not stop");
    const std::vector<double> ms = timeBadges(*desk, state);
    reportPercentiles(state, ms);
    const double p99 = percentile(ms, 99);
    if (floorP99 > 0)
        state.counters["p99_over_floor_p99"] = p99 / floorP99;
    state.counters["queued"] = desk->session().deskQueue()->readings();
    state.counters["messages"] = static_cast<double>(desk->messages.shown.size());
    if (!server().start())
        qFatal("the server did not start again");
}
BENCHMARK(BM_QueuedBadge)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// One look at the other desks' changes, when there is none (the usual case).
void followerCheck(benchmark::State& state, Desk& desk)
{
    RosterFollower* follower = desk.form1().follower();
    std::vector<double> ms;
    int reread = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        reread += follower->check() ? 1 : 0;
        const double t = millisecondsSince(t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    reportPercentiles(state, ms);
    state.counters["reread"] = reread;
}

void BM_FollowerCheckFiles(benchmark::State& state)
{
    Desk desk(Size::Large);
    followerCheck(state, desk);
}
BENCHMARK(BM_FollowerCheckFiles)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FollowerCheckServer(benchmark::State& state)
{
    std::unique_ptr<Desk> desk = serverDesk();
    followerCheck(state, *desk);
}
BENCHMARK(BM_FollowerCheckServer)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
