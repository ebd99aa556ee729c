// The windows that work on one course or association, on the small, the large and the XL
// archive: "Iscrizione" of 50 ticked volunteers, the certificates window opening,
// "Visualizza iscritti", "Statistica Excel", a course rename and an association delete
// (both with their cascades over the enrollments), and every window of the menus opening.
#include "deskbench.h"

#include "desk/form1.h"
#include "enrollment/form11.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "platform/formcombo.h"
#include "printing/form6.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <iterator>

using namespace quendra;
using namespace quendra::bench;

namespace {

bool choose(FormCombo* box, const QString& entry)
{
    const int i = box->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    emit box->activated(i);
    QApplication::processEvents();
    return true;
}

void typeInto(FormCombo* box, const QString& text)
{
    box->lineEdit()->selectAll();
    box->lineEdit()->del();
    QTest::keyClicks(box->lineEdit(), text);
}

template <typename Fn>
double timed(Fn&& fn)
{
    const auto t0 = Clock::now();
    fn();
    QApplication::processEvents();
    return millisecondsSince(t0);
}

void finish(benchmark::State& state, const std::vector<double>& ms, const Desk& desk)
{
    reportPercentiles(state, ms);
    state.counters["messages"] = static_cast<double>(desk.messages.shown.size());
    if (!desk.messages.shown.isEmpty())
        state.SetLabel(desk.messages.shown.last().left(40).toStdString());
}

// Ticks the first 50 volunteers of the second association and enrolls them in the
// first course (not the desk's), then cancels them again ("Annullamento"); both timed.
void BM_IscrizioneAndAnnullamento50(benchmark::State& state)
{
    Desk desk(sizeOf(state));
    Session& s = desk.session();
    Form11& w = s.form11();
    desk.activateBy([&] { desk.trigger("mniscr"); });
    QString course = w.cmbcorso->itemText(0);
    if (course == desk.course().name)
        course = w.cmbcorso->itemText(1);
    choose(w.cmbcorso, course);
    choose(w.cmbass, w.cmbass->itemText(1));
    for (int i = 0; i < 50 && i < w.List1->count(); ++i)
        w.List1->item(i)->setCheckState(Qt::Checked);
    std::vector<double> ms, cancelMs;
    for (auto _ : state) {
        const double t = timed([&] { w.cmdiscr->click(); });
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        cancelMs.push_back(timed([&] { w.cmdann->click(); }));
    }
    finish(state, ms, desk);
    const auto count = [&](qsizetype fromEnd) {
        const QStringList& shown = desk.messages.shown;
        return shown.size() < fromEnd
                   ? 0
                   : shown.at(shown.size() - fromEnd).section(QLatin1Char(':'), 1).trimmed().toDouble();
    };
    state.counters["enrolled"] = count(2);
    state.counters["annullamento_p50_ms"] = percentile(cancelMs, 50);
    state.counters["annullamento_p99_ms"] = percentile(cancelMs, 99);
    state.counters["cancelled"] = count(1);
}
BENCHMARK(BM_IscrizioneAndAnnullamento50)->Apply(onThreeArchives)->Iterations(5);

// "Iscrizione" of one ticked volunteer of the second association after the third one's
// name was typed over it by hand: the volunteer is looked for in an association that does
// not hold it, and refused. The floor is the same click with the second association back.
void BM_IscrizioneOfAnotherAssociation(benchmark::State& state)
{
    Desk desk(sizeOf(state));
    Session& s = desk.session();
    Form11& w = s.form11();
    desk.activateBy([&] { desk.trigger("mniscr"); });
    QString course = w.cmbcorso->itemText(0);
    if (course == desk.course().name)
        course = w.cmbcorso->itemText(1);
    choose(w.cmbcorso, course);
    const QString assoc = w.cmbass->itemText(1);
    const QString other = w.cmbass->itemText(2);
    choose(w.cmbass, assoc);
    if (w.List1->count() > 0)
        w.List1->item(0)->setCheckState(Qt::Checked);
    std::vector<double> ms, floorMs;
    for (auto _ : state) {
        typeInto(w.cmbass, other);
        const double t = timed([&] { w.cmdiscr->click(); });
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        // The floor: found in its own association, enrolled, then cancelled untimed.
        typeInto(w.cmbass, assoc);
        floorMs.push_back(timed([&] { w.cmdiscr->click(); }));
        w.cmdann->click();
    }
    const QString refused =
        desk.messages.shown.size() >= 3 ? desk.messages.shown.at(desk.messages.shown.size() - 3) : QString();
    finish(state, ms, desk);
    state.SetLabel(refused.left(40).toStdString());
    state.counters["floor_p50_ms"] = percentile(floorMs, 50);
    state.counters["ratio_p50"] = percentile(ms, 50) / std::max(percentile(floorMs, 50), 1e-3);
}
BENCHMARK(BM_IscrizioneOfAnotherAssociation)->Apply(onThreeArchives)->Iterations(3);

// "Stampa attestati partecipanti": the window opens and lists the desk's course.
void BM_CertificatesWindow(benchmark::State& state)
{
    Desk desk(sizeOf(state));
    Session& s = desk.session();
    std::vector<double> ms;
    int rows = 0;
    for (auto _ : state) {
        const double t = timed([&] { desk.activateBy([&] { desk.trigger("mnattsvol"); }); });
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        rows = s.form6().List1->count();
        s.form6().hide();
        desk.activate(&desk.form1());
    }
    finish(state, ms, desk);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CertificatesWindow)->Apply(onThreeArchives)->Iterations(20);

// Each iteration triggers the main window's menu entry and waits for what it drew.
std::vector<double> timeMenuEntry(benchmark::State& state, Desk& desk, const char* action)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const double t = timed([&] { desk.trigger(action); });
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    return ms;
}

void BM_VisualizzaIscritti(benchmark::State& state)
{
    Desk desk(sizeOf(state));
    finish(state, timeMenuEntry(state, desk, "mnvisiscr"), desk);
    state.counters["rows"] = ui(desk.form1()).List1->count();
}
BENCHMARK(BM_VisualizzaIscritti)->Apply(onThreeArchives)->Iterations(20);

void BM_StatisticaExcel(benchmark::State& state)
{
    Desk desk(sizeOf(state));
    finish(state, timeMenuEntry(state, desk, "mnstat1"), desk);
}
BENCHMARK(BM_StatisticaExcel)->Apply(onThreeArchives)->Iterations(20);

// The desk's course renamed (its 500 enrollments follow), then back, untimed.
void BM_CourseRename(benchmark::State& state)
{
    Desk desk(sizeOf(state));
    Session& s = desk.session();
    Form2& w = s.form2();
    desk.activate(&w);
    const QString name = desk.course().name;
    const QString renamed = name + QStringLiteral(" BIS");
    std::vector<double> ms;
    for (auto _ : state) {
        choose(w.Combo1, name);
        typeInto(w.Combo1, renamed);
        const double t = timed([&] { w.cmdmod->click(); });
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        choose(w.Combo1, renamed);
        typeInto(w.Combo1, name);
        w.cmdmod->click();
    }
    finish(state, ms, desk);
}
BENCHMARK(BM_CourseRename)->Apply(onThreeArchives)->Iterations(10);

// An association deleted with its volunteers and their enrollments, on a fresh copy each time.
void BM_AssociationDelete(benchmark::State& state)
{
    std::vector<double> ms;
    double messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto desk = std::make_unique<Desk>(sizeOf(state));
        Form3& w = desk->session().form3();
        desk->activate(&w);
        choose(w.cmbass, w.cmbass->itemText(1));
        state.ResumeTiming();
        const double t = timed([&] { w.cmdann->click(); });
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        state.PauseTiming();
        messages = static_cast<double>(desk->messages.shown.size());
        desk.reset();
        state.ResumeTiming();
    }
    reportPercentiles(state, ms);
    state.counters["messages"] = messages;
}
BENCHMARK(BM_AssociationDelete)->Apply(onThreeArchives)->Iterations(5);

// Every window of the main window's menus, from its menu entry until its activation has run
// (the first opening makes the window, the later ones show it again), then closed as "Esci"
// closes it and the main window active again, untimed. The printers window is not among
// them: it lists the system's printers, and the benchmarks' session has no printer choice.
const char* const kMenuWindows[] = {"mncorsoagg", "mnassagg",   "mnpartagg",   "mniscr",   "mngiornale",
                                    "mnstetic",   "mnstetinas", "mnstetinvol", "mnsetind", "mnattsvol"};

void BM_WindowOpens(benchmark::State& state)
{
    Desk desk(sizeOf(state));
    const char* entry = kMenuWindows[state.range(1)];
    std::vector<double> ms;
    for (auto _ : state) {
        const double t = timed([&] { desk.activateBy([&] { desk.trigger(entry); }); });
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        if (QWidget* shown = QApplication::activeWindow(); shown && shown != &desk.form1())
            shown->hide();
        desk.activate(&desk.form1());
    }
    finish(state, ms, desk);
    state.counters["first_ms"] = ms.empty() ? 0 : ms.front();
    state.SetLabel(entry);
}
BENCHMARK(BM_WindowOpens)
    ->ArgsProduct({{1, 2}, benchmark::CreateDenseRange(0, std::size(kMenuWindows) - 1, 1)})
    ->ArgNames({"archive", "window"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
