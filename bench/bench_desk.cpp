// The attendance desk on the small and the large archive: a badge read into the real main
// window, the same store work done minimally with the sqlite3 C API (the floor), a burst
// of 100 badges at reader speed, and coming back to the main window.
#include "deskbench.h"

#include "desk/form1.h"
#include "masters/form2.h"
#include "platform/formcombo.h"
#include "records/fields.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <array>
#include <sqlite3.h>

using namespace quendra;
using namespace quendra::bench;

namespace {

Size sizeOf(const benchmark::State& state)
{
    return static_cast<Size>(state.range(0));
}

// p99 of the floor and of the badge per archive, for the ratios printed beside them.
std::array<double, 2> floorP99{};
std::array<double, 2> journalFloorP99{};
std::array<double, 2> badgeP99{};

// How many enrollments of the course hold date as the presence of day (1-based), read
// from the file by a connection of its own.
int presencesOn(const QString& folder, const QString& course, int day, const QString& date)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(QStringLiteral("PRESENZE.mdb"))).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        QStringLiteral("SELECT count(*) FROM PRESENZE WHERE PRESCORSO = ?1 AND PRESGG%1 = ?2").arg(day).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    const QByteArray c = course.toUtf8(), d = date.toUtf8();
    sqlite3_bind_text(st, 1, c.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, d.constData(), -1, SQLITE_TRANSIENT);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// The floor's lookup of the enrollment by code and course, and its UPDATE of the day.
void presenceOnDay(sqlite3_stmt* find, sqlite3_stmt* update, const QByteArray& code, const QByteArray& name,
                   const QByteArray& day)
{
    sqlite3_bind_text(find, 1, code.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(find, 2, name.constData(), -1, SQLITE_STATIC);
    const sqlite3_int64 rowid = sqlite3_step(find) == SQLITE_ROW ? sqlite3_column_int64(find, 0) : 0;
    sqlite3_reset(find);
    sqlite3_bind_text(update, 1, day.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(update, 2, rowid);
    sqlite3_step(update);
    sqlite3_reset(update);
}

// The floor's reading of the course's rows, every field; returns the bytes read.
qint64 readRoster(sqlite3_stmt* rows, const QByteArray& name)
{
    qint64 bytes = 0;
    sqlite3_bind_text(rows, 1, name.constData(), -1, SQLITE_STATIC);
    while (sqlite3_step(rows) == SQLITE_ROW)
        for (int c = 0; c < 15; ++c)
            bytes += sqlite3_column_bytes(rows, c);
    sqlite3_reset(rows);
    return bytes;
}

// The same store work done minimally: indexed lookup of the enrollment, one durable
// UPDATE in the same journal mode, reading the course's 500 rows.
void BM_BadgeFloor(benchmark::State& state)
{
    const Size size = sizeOf(state);
    const auto dir = archiveCopy(size);
    const DeskCourse& course = deskCourse(size);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(QDir(dir->path()).filePath(QStringLiteral("PRESENZE.mdb"))).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt *find = nullptr, *update = nullptr, *rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM PRESENZE WHERE PRESCOD = ?1 AND PRESCORSO = ?2", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "UPDATE PRESENZE SET PRESGG3 = ?1 WHERE rowid = ?2", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM PRESENZE WHERE PRESCORSO = ?1", -1, &rows, nullptr);
    const QByteArray name = course.name.toUtf8(), day = course.day.toUtf8();
    std::vector<double> ms;
    size_t i = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray code =
            course.codes[static_cast<qsizetype>(i++ % static_cast<size_t>(course.codes.size()))].toUtf8();
        const auto t0 = Clock::now();
        presenceOnDay(find, update, code, name, day);
        bytes += readRoster(rows, name);
        const double t = millisecondsSince(t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    benchmark::DoNotOptimize(bytes);
    reportPercentiles(state, ms);
    floorP99[static_cast<size_t>(size)] = percentile(ms, 99);
    sqlite3_finalize(find);
    sqlite3_finalize(update);
    sqlite3_finalize(rows);
    sqlite3_close(db);
}
BENCHMARK(BM_BadgeFloor)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("archive")
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same, with what the desk now also commits with each presence: its line in the
// readings' journal (letture.mdb), in the same transaction, so the commit spans two files.
void BM_BadgeFloorWithJournal(benchmark::State& state)
{
    const Size size = sizeOf(state);
    const auto dir = archiveCopy(size);
    const DeskCourse& course = deskCourse(size);
    sqlite3* db = nullptr;
    const QDir folder(dir->path());
    sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("PRESENZE.mdb"))).constData(), &db);
    const QByteArray journal = QFile::encodeName(folder.filePath(QStringLiteral("letture.mdb")));
    sqlite3_stmt* attach = nullptr;
    sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS letture", -1, &attach, nullptr);
    sqlite3_bind_text(attach, 1, journal.constData(), -1, SQLITE_STATIC);
    sqlite3_step(attach);
    sqlite3_finalize(attach);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; "
                 "PRAGMA letture.journal_mode = DELETE; PRAGMA letture.synchronous = FULL",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *find = nullptr, *update = nullptr, *line = nullptr, *rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM PRESENZE WHERE PRESCOD = ?1 AND PRESCORSO = ?2", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "UPDATE PRESENZE SET PRESGG3 = ?1 WHERE rowid = ?2", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO letture.LETTURE (LETCOD, LETCORSO, LETDATA) VALUES (?1, ?2, ?3)", -1, &line,
                       nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM PRESENZE WHERE PRESCORSO = ?1", -1, &rows, nullptr);
    const QByteArray name = course.name.toUtf8(), day = course.day.toUtf8();
    std::vector<double> ms;
    size_t i = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray code =
            course.codes[static_cast<qsizetype>(i++ % static_cast<size_t>(course.codes.size()))].toUtf8();
        const auto t0 = Clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        presenceOnDay(find, update, code, name, day);
        sqlite3_bind_text(line, 1, code.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 2, name.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 3, day.constData(), -1, SQLITE_STATIC);
        sqlite3_step(line);
        sqlite3_reset(line);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        bytes += readRoster(rows, name);
        const double t = millisecondsSince(t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    benchmark::DoNotOptimize(bytes);
    reportPercentiles(state, ms);
    journalFloorP99[static_cast<size_t>(size)] = percentile(ms, 99);
    for (sqlite3_stmt* st : {find, update, line, rows})
        sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_BadgeFloorWithJournal)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("archive")
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 7th character -> presence durable -> roster rebuilt, through the real main window.
void BM_Badge(benchmark::State& state)
{
    Desk desk(sizeOf(state));
    Form1& f = desk.form1();
    const std::vector<double> ms = timeBadges(desk, state);
    reportPercentiles(state, ms);
    const auto size = static_cast<size_t>(sizeOf(state));
    badgeP99[size] = percentile(ms, 99);
    if (floorP99[size] > 0)
        state.counters["p99_over_floor_p99"] = badgeP99[size] / floorP99[size];
    if (journalFloorP99[size] > 0)
        state.counters["p99_over_journal_floor_p99"] = badgeP99[size] / journalFloorP99[size];
    if (size == 1 && badgeP99[0] > 0)
        state.counters["large_over_small_p99"] = badgeP99[1] / badgeP99[0];
    state.counters["roster_rows"] = f.List1->count();
    state.counters["messages"] = static_cast<double>(desk.messages.shown.size());
    state.counters["on_disk"] = presencesOn(desk.folder(), desk.course().name, 3, desk.course().day);
}
BENCHMARK(BM_Badge)->Arg(0)->Arg(1)->ArgName("archive")->Iterations(300)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// 100 badges as a reader sends them: a key every 2 ms (seven characters and Return),
// queued like the window system queues them, whether or not the program keeps up.
// Reported: how long after the last key the last presence is on disk, and how many of
// the 100 are there.
void BM_ReaderBurst(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Desk desk(sizeOf(state));
        Form1& f = desk.form1();
        f.cmbcod->focusAndSelect();
        QApplication::processEvents();
        struct Key {
            int key;
            QString text;
        };
        std::vector<Key> keys;
        for (qsizetype b = 0; b < 100; ++b) {
            for (const QChar ch : desk.course().codes[b])
                keys.push_back({Qt::Key_0 + ch.digitValue(), QString(ch)});
            keys.push_back({Qt::Key_Return, QStringLiteral("\r")});
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const auto due = [&](size_t k) { return t0 + std::chrono::microseconds(2000 * static_cast<qint64>(k)); };
        size_t next = 0;
        while (next < keys.size()) {
            // Every key whose time has come goes to the queue, even while the program is busy.
            while (next < keys.size() && Clock::now() >= due(next)) {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : f.cmbcod;
                QApplication::postEvent(
                    target, new QKeyEvent(QEvent::KeyPress, keys[next].key, Qt::NoModifier, keys[next].text));
                QApplication::postEvent(
                    target, new QKeyEvent(QEvent::KeyRelease, keys[next].key, Qt::NoModifier, keys[next].text));
                ++next;
            }
            QApplication::processEvents();
        }
        const auto lastKey = due(keys.size() - 1);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        const double latency = std::chrono::duration<double, std::milli>(Clock::now() - lastKey).count();
        state.PauseTiming();
        state.counters["last_on_disk_after_last_key_ms"] = latency;
        const int registered = presencesOn(desk.folder(), desk.course().name, 3, desk.course().day);
        state.counters["registered"] = registered;
        state.counters["lost"] = 100 - registered;
        state.counters["messages"] = static_cast<double>(desk.messages.shown.size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReaderBurst)->Arg(0)->Arg(1)->ArgName("archive")->Iterations(1)->Unit(benchmark::kMillisecond);

// Another window, then the main window again: its activation refills the boxes and
// rebuilds the roster.
void BM_BackToMainWindow(benchmark::State& state)
{
    Desk desk(sizeOf(state));
    Session& s = desk.session();
    std::vector<double> ms;
    for (auto _ : state) {
        desk.activate(&s.form2());
        const auto t0 = Clock::now();
        desk.activate(&desk.form1());
        const double t = millisecondsSince(t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    reportPercentiles(state, ms);
}
BENCHMARK(BM_BackToMainWindow)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("archive")
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
