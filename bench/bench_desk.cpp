// The attendance desk on the small and the large archive: a badge read into the real main
// window, the same store work done minimally with the sqlite3 C API (the floor), a burst
// of 100 badges at reader speed, and coming back to the main window.
#include "deskbench.h"
#include "storefloor.h"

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

// Badge after badge of the desk's course through the floor; with the journal, the
// presence and its line land in one commit. Returns the p99.
double timeFloor(benchmark::State& state, bool withJournal)
{
    const Size size = sizeOf(state);
    const auto dir = archiveCopy(size);
    const DeskCourse& course = deskCourse(size);
    StoreFloor floor(dir->path(), 3, withJournal);
    const QByteArray name = course.name.toUtf8(), day = course.day.toUtf8();
    std::vector<double> ms;
    size_t i = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray code = codeInTurn(course, i);
        const auto t0 = Clock::now();
        if (withJournal) {
            floor.begin();
            floor.presence(code, name, day);
            floor.journalLine(code, name, day);
            floor.commit();
        } else {
            floor.presence(code, name, day);
        }
        bytes += floor.readRoster(name);
        const double t = millisecondsSince(t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    benchmark::DoNotOptimize(bytes);
    reportPercentiles(state, ms);
    return percentile(ms, 99);
}

// The same store work done minimally: indexed lookup of the enrollment, one durable
// UPDATE in the same journal mode, reading the course's 500 rows.
void BM_BadgeFloor(benchmark::State& state)
{
    floorP99[static_cast<size_t>(sizeOf(state))] = timeFloor(state, false);
}
BENCHMARK(BM_BadgeFloor)->Apply(onTwoArchives)->Iterations(300);

// The same, with what the desk now also commits with each presence: its line in the
// readings' journal (letture.mdb), in the same transaction, so the commit spans two files.
void BM_BadgeFloorWithJournal(benchmark::State& state)
{
    journalFloorP99[static_cast<size_t>(sizeOf(state))] = timeFloor(state, true);
}
BENCHMARK(BM_BadgeFloorWithJournal)->Apply(onTwoArchives)->Iterations(300);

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
    state.counters["roster_rows"] = ui(f).List1->count();
    state.counters["messages"] = static_cast<double>(desk.messages.shown.size());
    state.counters["on_disk"] = presencesOn(desk.folder(), desk.course().name, 3, desk.course().day);
}
BENCHMARK(BM_Badge)->Apply(onTwoArchives)->Iterations(300);

// 100 badges as a reader sends them: a key every 2 ms (seven characters and Return),
// queued like the window system queues them, whether or not the program keeps up.
// Reported: how long after the last key the last presence is on disk, and how many of
// the 100 are there.
void BM_ReaderBurst(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Desk desk(sizeOf(state));
        FormCombo* cmbcod = ui(desk.form1()).cmbcod;
        cmbcod->focusAndSelect();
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
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : cmbcod;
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
BENCHMARK(BM_BackToMainWindow)->Apply(onThreeArchives)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
