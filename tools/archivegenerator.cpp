/*
 * Fills an archive with invented associations, volunteers, courses and enrollments, drawn from
 * fixed word lists by a seeded generator. writeArchive does it in one transaction and in a fixed
 * order, because enrollments refer by index to the volunteers and courses produced before them.
 * One course, the desk's, gets a set number of enrollments and is saved as the last choice.
 * deskCourseOf later reads that choice back and collects the enrolled codes, so a caller can find
 * the same course without generating again.
 */
#include "archivegenerator.h"

#include "records/fields.h"
#include "records/records.h"
#include "records/store.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

namespace quendra {

namespace {

// Entries are picked by a random number modulo the length of the list, so adding or removing one
// changes the archive that a given seed produces. Some entries hold a space, an apostrophe or an
// accent, as in DE LUCA, D'ANGELO and NICOLÒ, and bring such names into the data.
const QStringList kSurnames{
    QStringLiteral("ROSSI"),      QStringLiteral("RUSSO"),     QStringLiteral("FERRARI"),  QStringLiteral("ESPOSITO"),
    QStringLiteral("BIANCHI"),    QStringLiteral("ROMANO"),    QStringLiteral("COLOMBO"),  QStringLiteral("RICCI"),
    QStringLiteral("MARINO"),     QStringLiteral("GRECO"),     QStringLiteral("BRUNO"),    QStringLiteral("GALLO"),
    QStringLiteral("CONTI"),      QStringLiteral("DE LUCA"),   QStringLiteral("MANCINI"),  QStringLiteral("COSTA"),
    QStringLiteral("GIORDANO"),   QStringLiteral("RIZZO"),     QStringLiteral("LOMBARDI"), QStringLiteral("MORETTI"),
    QStringLiteral("BARBIERI"),   QStringLiteral("FONTANA"),   QStringLiteral("SANTORO"),  QStringLiteral("MARIANI"),
    QStringLiteral("RINALDI"),    QStringLiteral("CARUSO"),    QStringLiteral("FERRARA"),  QStringLiteral("GALLI"),
    QStringLiteral("MARTINI"),    QStringLiteral("LEONE"),     QStringLiteral("LONGO"),    QStringLiteral("GENTILE"),
    QStringLiteral("MARTINELLI"), QStringLiteral("VITALE"),    QStringLiteral("LOMBARDO"), QStringLiteral("SERRA"),
    QStringLiteral("COPPOLA"),    QStringLiteral("DE SANTIS"), QStringLiteral("D'ANGELO"), QStringLiteral("MARCHETTI"),
    QStringLiteral("PARISI"),     QStringLiteral("VILLA"),     QStringLiteral("CONTE"),    QStringLiteral("FERRO"),
    QStringLiteral("FABBRI"),     QStringLiteral("BIANCO"),    QStringLiteral("MARINI"),   QStringLiteral("GRASSO"),
    QStringLiteral("VALENTINI"),  QStringLiteral("MESSINA")};
const QStringList kNames{
    QStringLiteral("MARIO"),      QStringLiteral("ANNA"),      QStringLiteral("GIUSEPPE"), QStringLiteral("MARIA"),
    QStringLiteral("LUCA"),       QStringLiteral("GIULIA"),    QStringLiteral("MARCO"),    QStringLiteral("SARA"),
    QStringLiteral("ANDREA"),     QStringLiteral("FRANCESCA"), QStringLiteral("PAOLO"),    QStringLiteral("CHIARA"),
    QStringLiteral("NICOLÒ"),     QStringLiteral("ELENA"),     QStringLiteral("DAVIDE"),   QStringLiteral("LAURA"),
    QStringLiteral("STEFANO"),    QStringLiteral("SILVIA"),    QStringLiteral("MATTEO"),   QStringLiteral("FEDERICA"),
    QStringLiteral("ALESSANDRO"), QStringLiteral("VALENTINA"), QStringLiteral("LORENZO"),  QStringLiteral("MARTINA"),
    QStringLiteral("SIMONE"),     QStringLiteral("ILARIA"),    QStringLiteral("FABIO"),    QStringLiteral("ELISA"),
    QStringLiteral("ROBERTO"),    QStringLiteral("CRISTINA")};
const QStringList kTowns{QStringLiteral("TORINO"),           QStringLiteral("MILANO"),  QStringLiteral("GENOVA"),
                         QStringLiteral("BOLOGNA"),          QStringLiteral("FIRENZE"), QStringLiteral("ROMA"),
                         QStringLiteral("NAPOLI"),           QStringLiteral("BARI"),    QStringLiteral("PALERMO"),
                         QStringLiteral("CITTÀ DI CASTELLO")};
const QStringList kTopics{
    QStringLiteral("PRIMO SOCCORSO"), QStringLiteral("ANTINCENDIO"),        QStringLiteral("PROTEZIONE CIVILE"),
    QStringLiteral("GUIDA SICURA"),   QStringLiteral("RADIOCOMUNICAZIONI"), QStringLiteral("LOGISTICA"),
    QStringLiteral("BLSD"),           QStringLiteral("TRASPORTO INFERMI")};

// Dates are stored as text with the day first, as in 13/01/2024.
QString date(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A new row of the cursor's table, written whole.
template <typename Row>
void add(Cursor& c, const Row& row, void (*write)(Cursor&, const Row&))
{
    // The order is fixed: addNew opens the row, write fills it and update stores it. A refused row
    // throws, which ends the generation before the commit.
    c.addNew();
    write(c, row);
    if (c.update() != StoreStatus::Ok)
        throw std::runtime_error("row refused: " + c.lastError().toStdString());
}

} // namespace

ArchiveSize smallArchive()
{
    return {10, 1000, 20, 1000, 500, 5};
}

ArchiveSize largeArchive()
{
    return {200, 20000, 2000, 100000, 500, 500};
}

ArchiveSize xlArchive()
{
    return {999, 199800, 5000, 1000000, 2000, 2500};
}

// The match is exact, case included. For an unknown name the result is false and *size keeps its
// value.
bool archiveNamed(const QString& name, ArchiveSize* size)
{
    if (name == QLatin1String("small"))
        *size = smallArchive();
    else if (name == QLatin1String("large"))
        *size = largeArchive();
    else if (name == QLatin1String("xl"))
        *size = xlArchive();
    else
        return false;
    return true;
}

DeskCourse writeArchive(const QString& folder, const ArchiveSize& size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n must be above zero. All draws share one generator: adding, removing
    // or moving a pick changes the values drawn after it for the same seed.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    Store store(folder);
    // Covers all the writing below; the commit at the end is reached only if every row was
    // accepted.
    Transaction t(store);
    if (!t.ok())
        throw std::runtime_error("archive locked");

    // Associations and their volunteers, numbered as the windows number them.
    QStringList assocNames, codes, names;
    // The division must leave no remainder. Volunteers are later drawn from 0 to size.volunteers -
    // 1, while only associations times perAssociation of them are created: 1000 over 10 gives 100
    // each and covers every index.
    const int perAssociation = size.volunteers / size.associations;
    for (int a = 1; a <= size.associations; ++a) {
        const QString codass = QStringLiteral("%1").arg(a, 3, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("%1 %2").arg(kTowns[pick(kTowns.size())]).arg(a);
        const QString assoc = QStringLiteral("CROCE %1").arg(name);
        assocNames << assoc;
        add(store.Data2,
            Association{codass, assoc, QStringLiteral("VIA ROMA %1").arg(a),
                        QStringLiteral("10100 %1").arg(kTowns[pick(kTowns.size())]),
                        QStringLiteral("011 %1").arg(1000000 + a), QStringLiteral("info%1@croce.it").arg(a),
                        QStringLiteral("%1").arg(perAssociation, 4, 10, QLatin1Char('0'))},
            writeAssociation);
        for (int v = 1; v <= perAssociation; ++v) {
            // Three digits of association and four of volunteer: the seventh volunteer of
            // association 3 gets 0030007. Numbers start again at 1 in each association, and the
            // prefix keeps the codes distinct.
            const QString code = codass + QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0'));
            // Surname, name and a number: names may look alike but never repeat.
            const QString volunteer = QStringLiteral("%1 %2 %3")
                                          .arg(kSurnames[pick(kSurnames.size())], kNames[pick(kNames.size())])
                                          .arg(codes.size() + 1);
            codes << code;
            names << volunteer;
            add(store.Data3,
                Volunteer{code, volunteer, QStringLiteral("VIA GARIBALDI %1").arg(v),
                          QStringLiteral("10100 %1").arg(kTowns[pick(kTowns.size())]),
                          QStringLiteral("333 %1").arg(1000000 + codes.size()),
                          QStringLiteral("V%1@POSTA.IT").arg(codes.size())},
                writeVolunteer);
        }
    }

    // Courses of one to ten days, a week apart, from 2024 on.
    struct Planned {
        QString name;
        QStringList days;
    };
    std::vector<Planned> courses;
    const QDate first(2024, 1, 8);
    for (int c = 1; c <= size.courses; ++c) {
        Planned course{QStringLiteral("%1 %2").arg(kTopics[pick(kTopics.size())]).arg(c, 4, 10, QLatin1Char('0')), {}};
        // The desk's course has a fixed ten days because its third day is needed for the result;
        // the others get 1 to 10.
        const int days = c == size.deskCourse ? 10 : 1 + pick(10);
        // Each course starts one day after the one before it, while its own days are seven apart.
        // Course 5 starts on 13/01/2024 and goes on with 20/01/2024 and 27/01/2024.
        const QDate start = first.addDays(c);
        for (int d = 0; d < days; ++d)
            course.days << date(start.addDays(7 * d));
        Course row{course.name, course.days[0], {}};
        for (int d = 0; d < days; ++d)
            row.day[d] = course.days[d];
        add(store.Data1, row, writeCourse);
        courses.push_back(course);
    }

    // Enrollments: the desk's course gets its share, the rest spread over the others;
    // one volunteer at most once per course; all shuffled, as years of use mix them.
    struct Pair {
        int course;
        int volunteer;
    };
    std::vector<Pair> enrollments;
    std::set<std::pair<int, int>> taken;
    const auto enroll = [&](int course, int volunteer) {
        // insert reports false for a pair already present, so nothing is added and the loops below
        // simply draw again.
        if (taken.insert({course, volunteer}).second) {
            enrollments.push_back({course, volunteer});
            return true;
        }
        return false;
    };
    // deskCourse counts from 1, the courses vector from 0.
    const int desk = size.deskCourse - 1;
    // Ends only if deskEnrolled is not above the number of volunteers, since each can join the
    // course once.
    while (static_cast<int>(enrollments.size()) < size.deskEnrolled)
        enroll(desk, pick(size.volunteers));
    // The count includes the desk's enrollments, so size.enrollments is the total. Draws that hit
    // the desk's course are discarded to keep its share exact. The other courses must have enough
    // free pairs for the loop to end.
    while (static_cast<int>(enrollments.size()) < size.enrollments) {
        const int course = pick(size.courses);
        if (course != desk)
            enroll(course, pick(size.volunteers));
    }
    // Without this the desk's enrollments would be the first rows of the table.
    std::shuffle(enrollments.begin(), enrollments.end(), random);
    // The day handed back is the third one, index 2, which matches the two earlier days that can
    // be marked as attended below.
    DeskCourse result{courses[desk].name, courses[desk].days[0], courses[desk].days[2], {}};
    for (const Pair& e : enrollments) {
        const Planned& course = courses[static_cast<size_t>(e.course)];
        const int v = e.volunteer;
        // Volunteers were appended association by association, so the division finds the right
        // one: with 100 each, volunteer index 250 belongs to association index 2, the third.
        Enrollment row{course.name, course.days[0], codes[v], names[v], assocNames[v / perAssociation], {}};
        // Earlier days attended by most; the desk's day itself is still to come.
        for (int d = 0; d < course.days.size(); ++d)
            if ((e.course != desk || d < 2) && pick(4) != 0)
                row.day[d] = course.days[d];
        add(store.Data4, row, writeEnrollment);
        if (e.course == desk)
            result.codes << codes[v];
    }

    store.Data5.refresh();
    store.Data5.edit();
    // This record is what deskCourseOf relies on to find the course again.
    writeLastChoice(store.Data5, {result.name, result.start, result.day});
    // The commit is not attempted if the update failed.
    if (store.Data5.update() != StoreStatus::Ok || t.commit() != StoreStatus::Ok)
        throw std::runtime_error("archive not written");
    return result;
}

// Returns whatever course is stored as last choice at the time of the call, with the codes of the
// enrollments whose course name equals it.
DeskCourse deskCourseOf(const QString& folder)
{
    Store store(folder);
    store.Data5.refresh();
    const LastChoice last = readLastChoice(store.Data5);
    DeskCourse course{last.course, last.start, last.day, {}};
    store.Data4.refresh();
    store.Data4.walkMatching({{fields::PRESCORSO, course.name}},
                             [&](Cursor& c) { course.codes << readEnrollment(c).code; });
    return course;
}

} // namespace quendra
