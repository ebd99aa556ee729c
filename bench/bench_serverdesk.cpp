// The attendance desk on the large archive kept on a PostgreSQL server (a cluster of the
// benchmark's own, syncing every commit, reached through its Unix socket): a badge read
// into the real main window, beside the same store work done minimally with libpq (the
// floor: indexed lookup, one UPDATE committed, the course's rows) in the same run.
#include "archivecopy.h"
#include "benchserver.h"
#include "deskbench.h"

#include "desk/form1.h"
#include "records/pgconnection.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <libpq-fe.h>

using namespace quendra;
using namespace quendra::bench;

namespace {

// The large archive moved to the server once, with the tool's own copy; every
// measurement starts on a database made from it.
QString freshDatabase()
{
    static int made = 0;
    static const bool copied = [] {
        const QString modello = server().conninfo(QStringLiteral("modello"));
        server().exec(server().conninfo(QStringLiteral("postgres")), QStringLiteral("CREATE DATABASE modello"));
        PgConnection c(modello);
        copyArchive(archiveFolder(Size::Large), c);
        c.run(QStringLiteral("VACUUM ANALYZE"));
        return true;
    }();
    Q_UNUSED(copied);
    const QString name = QStringLiteral("banco%1").arg(++made);
    server().exec(server().conninfo(QStringLiteral("postgres")),
                  QStringLiteral("CREATE DATABASE %1 TEMPLATE modello").arg(name));
    return server().conninfo(name);
}

double floorP99 = 0;

PGresult* run(PGconn* c, const char* name, std::initializer_list<const char*> params)
{
    const std::vector<const char*> values(params);
    return PQexecPrepared(c, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
}

void BM_ServerBadgeFloor(benchmark::State& state)
{
    const QByteArray info = freshDatabase().toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    PQclear(PQprepare(c, "find", "SELECT rowid FROM presenze WHERE prescod = $1 AND prescorso = $2", 2, nullptr));
    PQclear(PQprepare(c, "update", "UPDATE presenze SET presgg3 = $1 WHERE rowid = $2::bigint", 2, nullptr));
    PQclear(PQprepare(c, "rows", "SELECT * FROM presenze WHERE prescorso = $1", 1, nullptr));
    const DeskCourse& course = deskCourse(Size::Large);
    const QByteArray name = course.name.toUtf8(), day = course.day.toUtf8();
    std::vector<double> ms;
    size_t i = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray code = codeInTurn(course, i);
        const auto t0 = Clock::now();
        PGresult* found = run(c, "find", {code.constData(), name.constData()});
        const QByteArray rowid = PQntuples(found) > 0 ? QByteArray(PQgetvalue(found, 0, 0)) : QByteArray("0");
        PQclear(found);
        PQclear(run(c, "update", {day.constData(), rowid.constData()}));
        PGresult* rows = run(c, "rows", {name.constData()});
        for (int r = 0; r < PQntuples(rows); ++r)
            for (int f = 0; f < PQnfields(rows); ++f)
                bytes += PQgetlength(rows, r, f);
        PQclear(rows);
        const double t = millisecondsSince(t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    benchmark::DoNotOptimize(bytes);
    PQfinish(c);
    reportPercentiles(state, ms);
    floorP99 = percentile(ms, 99);
}
BENCHMARK(BM_ServerBadgeFloor)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// 7th character -> presence committed on the server -> roster rebuilt.
void BM_ServerBadge(benchmark::State& state)
{
    const QString info = freshDatabase();
    auto dir = std::make_unique<QTemporaryDir>();
    QFile ini(QDir(dir->path()).filePath(QStringLiteral("quendra.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[archivio]\nserver=" + info.toUtf8() + '\n') <= 0)
        qFatal("cannot write quendra.ini");
    ini.close();
    // The desk's own last choice, as the copy left it in the archive's folder.
    QFile::copy(QDir(archiveFolder(Size::Large)).filePath(QStringLiteral("last.mdb")),
                QDir(dir->path()).filePath(QStringLiteral("last.mdb")));
    Desk desk(std::move(dir), deskCourse(Size::Large));
    const std::vector<double> ms = timeBadges(desk, state);
    reportPercentiles(state, ms);
    const double p99 = percentile(ms, 99);
    if (floorP99 > 0)
        state.counters["p99_over_floor_p99"] = p99 / floorP99;
    state.counters["roster_rows"] = ui(desk.form1()).List1->count();
    state.counters["messages"] = static_cast<double>(desk.messages.shown.size());
    PgConnection c(info);
    state.counters["on_server"] = static_cast<double>(
        c.exec(QStringLiteral("SELECT count(*) FROM presenze WHERE prescorso = $1 AND presgg3 = $2"),
               {deskCourse(Size::Large).name, deskCourse(Size::Large).day})
            .number(0, 0));
}
BENCHMARK(BM_ServerBadge)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
