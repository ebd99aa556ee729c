#include "desk/roster.h"
#include "deskapi/deskcourse.h"
#include "deskapi/rostertext.h"

#include "desk/follower.h"
#include "desk/form1.h"
#include "desk/lookup.h"
#include "desk/registration.h"
#include "desk/queue.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "platform/fixedpitchrows.h"
#include "platform/formwidgets.h"
#include "records/alphabetical.h"
#include "records/attendance.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"
#include "records/schema.h"
#include "records/store.h"

#include <QLineEdit>
#include <QListWidget>
#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace quendra {

namespace {

struct RosterRow {
    QString text;
    QString code;
    QString name;
    QString association;
    bool givenUp = false; // can no longer reach the certificates' minimum
};

// Everything the roster's rows are drawn from: while all of it stays the same, building
// the roster again would give the very rows it shows.
struct RosterSource {
    QString course;
    QString start;
    QString day;
    QStringList courseRow; // DATACORSO and GIORNO1..10 of the course cursor's row
    QString enrollmentSource;
    quint64 changes = 0;
    int minimum = 0; // the certificates' minimum the given-up rows are marked for
    bool operator==(const RosterSource&) const = default;
};

// The roster shown in List1, keyed by the enrollment rows it was drawn from, so that a
// row this desk rewrote is drawn again alone. Kept beside the list it fills.
class RosterModel : public QObject {
public:
    struct Entry {
        RowKey key = 0;
        int order = 0; // place in the walk: equal texts keep it
        int present = 0;
        QListWidgetItem* item = nullptr;
    };

    explicit RosterModel(QListWidget* list) : QObject(list) { setObjectName(QStringLiteral("rostermodel")); }
    static RosterModel& of(QListWidget* list)
    {
        if (auto* m = list->findChild<RosterModel*>(QStringLiteral("rostermodel"), Qt::FindDirectChildrenOnly))
            return *m;
        return *new RosterModel(list);
    }

    // Whether the list still shows the rows built from source (no other list replaced them).
    bool shows(const Form1& f, const RosterSource& source) const
    {
        return valid_ && source == source_ && f.mainList().count() == static_cast<int>(entries_.size()) + 4
               && f.mainListCodes().count() == f.mainList().count() && f.mainList().item(0) == title_
               && title_->data(kRosterBuildRole).toULongLong() == builds_;
    }

    // read: the enrollments as walked, kept only when the walk read them all.
    void built(const RosterSource& source, const MinimumReach& reach, quint64 writes, QListWidgetItem* title,
               std::vector<Entry> entries, std::optional<ReadRoster> read)
    {
        valid_ = true;
        reach_ = reach;
        if (read)
            read_ = std::move(*read);
        title->setData(kRosterBuildRole, static_cast<qulonglong>(++builds_));
        source_ = source;
        writes_ = writes;
        title_ = title;
        entries_ = std::move(entries);
        byKey_.clear();
        byCode_.clear();
        present_ = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            byKey_.insert(entries_[i].key, i);
            byCode_.insert(entries_[i].item->data(kRosterCodeRole).toString(), i);
            present_ += entries_[i].present;
        }
    }

    // The first row, in the list's order, of the volunteer with code; nullptr when the list
    // no longer shows this model's rows or none is code's.
    QListWidgetItem* rowOf(const Form1& f, const QString& code) const
    {
        if (!valid_ || f.mainList().count() != static_cast<int>(entries_.size()) + 4 || f.mainList().item(0) != title_
            || title_->data(kRosterBuildRole).toULongLong() != builds_)
            return nullptr;
        QListWidgetItem* first = nullptr;
        int firstRow = -1;
        for (auto it = byCode_.constFind(code); it != byCode_.constEnd() && it.key() == code; ++it) {
            QListWidgetItem* item = entries_[it.value()].item;
            const int row = f.mainList().row(item);
            if (row >= 0 && (!first || row < firstRow)) {
                first = item;
                firstRow = row;
            }
        }
        return first;
    }

    quint64 writes() const { return writes_; }
    // Who can still reach the minimum, for the course days and day's date it was built for.
    const MinimumReach& reach() const { return *reach_; }
    int enrolled() const { return static_cast<int>(entries_.size()); }
    int present() const { return present_; }
    void addPresent(int n) { present_ += n; }
    void setWrites(quint64 w) { writes_ = w; }
    Entry* find(RowKey key)
    {
        const auto it = byKey_.constFind(key);
        return it == byKey_.constEnd() ? nullptr : &entries_[it.value()];
    }
    Entry* entryOf(const QListWidgetItem* item)
    {
        const qsizetype i = item->data(kRosterOrderRole).toLongLong();
        return i >= 0 && i < static_cast<qsizetype>(entries_.size()) ? &entries_[static_cast<size_t>(i)] : nullptr;
    }

    void decorate(QListWidgetItem* item) const
    {
        if (decorator)
            decorator(item, item->data(kRosterCodeRole).toString());
    }
    RosterRowDecorator decorator;

    // The enrollments as last read whole, days included, kept up to date with this desk's
    // own writes: what the queue checks a reading against while the archive is away. It
    // reads them in place and takes a copy of its own only then.
    const ReadRoster& read() const { return read_; }
    void readAgain(const QString& code, const QString& assoc, const QStringList& days)
    {
        const auto it = read_.byCode.constFind(code);
        if (it != read_.byCode.constEnd() && it->assoc == assoc && it->presences != days)
            read_.byCode[code].presences = days;
    }

    static constexpr int kRosterOrderRole = Qt::UserRole + 6;
    static constexpr int kRosterBuildRole = Qt::UserRole + 7;

private:
    bool valid_ = false;
    quint64 builds_ = 0;
    RosterSource source_;
    quint64 writes_ = 0;
    int present_ = 0;
    QListWidgetItem* title_ = nullptr;
    std::vector<Entry> entries_;
    QHash<RowKey, size_t> byKey_;
    QMultiHash<QString, size_t> byCode_; // a code's rows: a row rewritten keeps its code
    ReadRoster read_;
    std::optional<MinimumReach> reach_;
};

RosterSource rosterSource(Session& s)
{
    Form1& f = s.form1();
    const Cursor& course = s.Data1();
    RosterSource source{f.course(),
                        f.courseStart(),
                        f.dayDate(),
                        {},
                        s.Data4().recordSource().text(),
                        s.store().changeStamp(TableId::Presenze)};
    const Course shown = readCourse(course);
    source.courseRow << shown.start;
    for (const QString& day : shown.day)
        source.courseRow << day;
    source.minimum = s.state.certificateMinimum;
    return source;
}

int presentOn(const QStringList& days, const QString& day)
{
    int n = 0;
    for (const QString& d : days)
        n += d == day ? 1 : 0;
    return n;
}

// Draws again the rows this desk rewrote since the roster was built, each where a new
// build would put it; false when what was written calls for building it again (a row
// added, removed, moved to another course or renamed, or more writes than are kept).
bool redrawWrittenRows(Session& s, RosterModel& model, const RosterSource& source)
{
    Store& store = s.store();
    const quint64 now = store.writeStamp(TableId::Presenze);
    if (now == model.writes())
        return true;
    const std::deque<Store::Write>& writes = store.lastWrites(TableId::Presenze);
    if (writes.empty() || writes.front().stamp > model.writes() + 1)
        return false;
    QListWidget& list = s.form1().mainList();
    QListWidget& codes = s.form1().mainListCodes();
    for (const Store::Write& w : writes) {
        if (w.stamp <= model.writes())
            continue;
        const Enrollment written = enrollmentOf(w.fields);
        RosterModel::Entry* e = model.find(w.key);
        if (!e) {
            // A row that was none of the roster's and is none now changes nothing here.
            if (w.removed || written.course != source.course)
                continue;
            return false;
        }
        QListWidgetItem* item = e->item;
        if (w.removed || w.added || written.course != source.course
            || written.name != item->data(kRosterNameRole).toString()
            || written.code != item->data(kRosterCodeRole).toString()
            || written.association != item->data(kRosterAssociationRole).toString())
            return false;
        const QStringList days(written.day.begin(), written.day.end());
        model.readAgain(written.code, written.association, days);
        const QString text = volunteerRosterRow(source.courseRow.mid(1), written.name, days);
        const int here = presentOn(days, source.day);
        model.addPresent(here - e->present);
        e->present = here;
        const bool givenUp = !model.reach().canStillReach(days);
        if (givenUp != item->data(kRosterGivenUpRole).toBool()) {
            if (givenUp) {
                markGivenUp(item, source.minimum);
            } else {
                item->setData(Qt::ForegroundRole, QVariant());
                item->setToolTip(QString());
                item->setData(kRosterGivenUpRole, QVariant());
            }
        }
        if (text == item->text())
            continue;
        const auto redrawn = qScopeGuard([&] { model.decorate(item); });
        // Whether the row at position row comes before this one in the stable sort.
        const auto before = [&](int row) {
            QListWidgetItem* other = list.item(row);
            const int c = compareAlphabetically(other->text(), text);
            return c < 0 || (c == 0 && model.entryOf(other)->order < e->order);
        };
        const int from = list.row(item);
        const int last = list.count() - 1;
        if ((from == 4 || before(from - 1)) && (from == last || !before(from + 1))) {
            FixedPitchList::setRowText(item, text); // its place stays: only this row is drawn again
            continue;
        }
        list.takeItem(from);
        QListWidgetItem* code = codes.takeItem(from);
        int lo = 4, hi = list.count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (before(mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        item->setText(text);
        list.insertItem(lo, item);
        codes.insertItem(lo, code);
    }
    model.setWrites(now);
    return true;
}

// Builds the roster whole from the enrollments.
void buildRoster(Session& s, RosterModel& model, const RosterSource& source)
{
    Form1& f = s.form1();
    f.clearRoster();

    const Cursor& course = s.Data1();
    QListWidgetItem* title = addCourseHeading(s);
    addCodedRow(f, QString(), QString());

    const QString& day = source.day;
    // Read once: the course cursor stays where it is while the walk goes.
    const Course shown = readCourse(course);
    const bool sameEdition = shown.start == f.courseStart();
    std::vector<RosterRow> rows;
    std::vector<RosterModel::Entry> entries;
    ReadRoster read;
    read.course = source.course;
    read.start = f.courseStart();
    read.days = source.courseRow.mid(1);
    const MinimumReach reach(read.days, day, source.minimum);
    const quint64 failuresBefore = s.store().failureCount();
    walkCourseEnrollments(s.Data4(), source.course, [&](Cursor& c) {
        if (!sameEdition)
            return;
        const Enrollment e = readEnrollment(c);
        const QStringList presences(e.day.begin(), e.day.end());
        if (!read.byCode.contains(e.code))
            read.byCode.insert(e.code, {e.name, e.association, presences});
        entries.push_back({c.key(), static_cast<int>(entries.size()), presentOn(presences, day), nullptr});
        rows.push_back(
            {volunteerRosterRow(shown.day, e), e.code, e.name, e.association, !reach.canStillReach(presences)});
    });
    // Stable, so rows with the same text stay in table order.
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(rows.size()));
    for (const RosterRow& r : rows)
        texts << r.text;
    for (const qsizetype i : alphabeticalOrder(texts)) {
        const RosterRow& r = rows[static_cast<size_t>(i)];
        addCodedRow(f, r.text, r.code, r.name, r.association);
        QListWidgetItem* item = f.mainList().item(f.mainList().count() - 1);
        if (r.givenUp)
            markGivenUp(item, source.minimum);
        item->setData(RosterModel::kRosterOrderRole, static_cast<qlonglong>(i));
        entries[static_cast<size_t>(i)].item = item;
        model.decorate(item);
    }
    // A walk the archive broke off is no reading of the enrollments: the last whole one stays.
    std::optional<ReadRoster> whole;
    if (s.store().failureCount() == failuresBefore)
        whole = std::move(read);
    model.built(source, reach, s.store().writeStamp(TableId::Presenze), title, std::move(entries), std::move(whole));
}

} // namespace

void markGivenUp(QListWidgetItem* item, int minimum)
{
    item->setForeground(belowMinimumColour());
    // Said in words too, for whoever does not tell the colour.
    item->setToolTip(QStringLiteral("Non può più raggiungere il minimo di %1 presenze per l'attestato.").arg(minimum));
    item->setData(kRosterGivenUpRole, true);
}

int rosterRowOf(Session& s, const QString& code)
{
    Form1& f = s.form1();
    if (code.isEmpty())
        return -1;
    const RosterModel& model = RosterModel::of(&f.mainList());
    if (const QListWidgetItem* item = model.rowOf(f, code)) {
        const int row = f.mainList().row(item);
        if (row < f.mainListCodes().count() && f.mainListCodes().item(row)->text() == code)
            return row;
    }
    // Another list, or a roster this model did not build: its rows one by one.
    for (int row = 0; row < f.mainListCodes().count() && row < f.mainList().count(); ++row)
        if (f.mainListCodes().item(row)->text() == code)
            return row;
    return -1;
}

void setRosterRowDecorator(QListWidget* list, RosterRowDecorator decorate)
{
    RosterModel::of(list).decorator = std::move(decorate);
}

bool isRosterRow(const QListWidgetItem* item)
{
    return item && item->data(kRosterCodeRole).isValid();
}

QString enrolledListDay(Session& s)
{
    const QString day = s.form1().dayDate();
    if (day.isEmpty()) {
        s.msg(QStringLiteral("Inserire la data del giorno."));
        return day;
    }
    s.state.modolista = ListMode::Enrolled;
    return day;
}

QListWidgetItem* addCourseHeading(Session& s)
{
    Form1& f = s.form1();
    addCodedRow(f, f.course() + QStringLiteral(" del ") + f.courseStart(), QString());
    QListWidgetItem* title = f.mainList().item(f.mainList().count() - 1);
    addCodedRow(f, QString(), QString());
    addCodedRow(f, dayHeaderRow(s.Data1()), QString());
    return title;
}

void showEnrolledCounts(Session& s, int enrolled, int present)
{
    s.state.numiscritti = QString::number(enrolled);
    s.state.numpresenti = QString::number(present);
    s.form1().showCounts(s.state.numiscritti, s.state.numpresenti);
}

void listapresenze(Session& s)
{
    Form1& f = s.form1();
    if (enrolledListDay(s).isEmpty())
        return;
    // Before reading: a commit of another desk from now on moves the counters again.
    if (f.follower())
        f.follower()->rosterRead();
    RosterModel& model = RosterModel::of(&f.mainList());
    const RosterSource source = rosterSource(s);
    if (!model.shows(f, source) || !redrawWrittenRows(s, model, source)) {
        buildRoster(s, model, source);
    } else {
        // Only this desk's own writes since, drawn again row by row; the list is left as
        // a new build leaves it, with no row chosen.
        f.mainList().setCurrentItem(nullptr);
        f.mainList().clearSelection();
        s.Data4().movePastEnd();
    }
    // What the desk knows of the course, for the readings while the archive is away: the
    // enrollments as last read, with their codes, names and days.
    if (DeskQueue* queue = s.deskQueue(); queue && s.store().driver().online())
        queue->rosterRead(&model.read());
    showEnrolledCounts(s, model.enrolled(), model.present());
}

void standOnDeskCourse(Session& s)
{
    standOnDeskCourse(s.Data1(), s.form1().course());
}

void coursePicked(Session& s)
{
    Form1& f = s.form1();
    s.pointer.hourglass();
    Cursor& d1 = s.Data1();
    if (!scanFor(d1, fields::CORSO, f.course())) {
        s.pointer.normal();
        s.msg(QStringLiteral("Corso non trovato"));
        return;
    }
    f.setCourseStart(readCourse(d1).start);
    f.mainList().clear();
    listapresenze(s);
    s.pointer.normal();
    checkCourseDay(s);
    // The course chosen, the next key is a badge's.
    focusCodeBox(s);
}

void printList(Session& s)
{
    Form1& f = s.form1();
    Printer* printer = s.printerFor(PrintJob::Lists);
    if (!printer)
        return;
    s.pointer.hourglass();
    Printer& p = *printer;
    p.setFontName(QStringLiteral("courier new"));
    p.setFontSize(10);
    p.setOrientation(2);
    for (int i = 0; i < f.mainList().count(); ++i)
        p.print(f.mainList().item(i)->text());
    p.endDoc();
    s.pointer.normal();
}

void addCodedRow(Form1& f, const QString& text, const QString& code, const QString& name, const QString& association)
{
    auto* item = new QListWidgetItem(text);
    item->setData(kRosterCodeRole, code);
    if (!code.isEmpty()) {
        item->setData(kRosterNameRole, name);
        item->setData(kRosterAssociationRole, association);
    }
    f.mainList().addItem(item);
    f.mainListCodes().addItem(code);
}

} // namespace quendra
