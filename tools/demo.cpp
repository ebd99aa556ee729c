// Writes a small demo archive into a folder: two associations, six volunteers, two
// courses and their enrollments. The first course has a day today, and the main window
// opens on it, so that codes can be typed or scanned at once.
//
// Usage: quendra-demo FOLDER
#include "records/codes.h"
#include "records/records.h"
#include "records/sidefiles.h"
#include "records/store.h"
#include "startup/commandline.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTextStream>

using namespace quendra;

namespace {

// Built at the first call and shared by later ones, so all output passes through one buffer in
// order. The text appears when Qt::endl or Qt::flush empties that buffer.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// Stores one row: addNew opens it, write fills the fields from the row, update saves it. The row
// type ties the writer to the record, so a Course cannot be passed with writeVolunteer. A refusal
// prints the cursor's own error and returns false, which makes the caller skip what follows.
template <typename Row>
bool add(Cursor& c, const Row& row, void (*write)(Cursor&, const Row&))
{
    c.addNew();
    write(c, row);
    if (c.update() != StoreStatus::Ok) {
        err() << "Riga rifiutata: " << c.lastError() << Qt::endl;
        return false;
    }
    c.refresh();
    return true;
}

// Relies on a refreshed cursor standing before the first row only when there is no row to stand
// on.
bool isEmpty(Cursor& c)
{
    c.refresh();
    return c.bof();
}

// The first three digits of code are those of the association's code, as in 0010001 for 001, while
// assoc holds the association's name. The two must be kept in agreement by hand in the list below.
struct Member {
    QString code;
    QString name;
    QString assoc;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const ProgramUsage usage{
        QStringLiteral("quendra-demo"),
        QStringLiteral("Scrive un archivio dimostrativo di QUENDRA (due associazioni, sei volontari, due corsi con "
                       "le iscrizioni) da aprire con \"quendra CARTELLA\"."),
        QStringLiteral("la cartella in cui scriverlo, creata se manca; non deve contenere già dati"),
        true,
    };
    const CommandLine line = parseCommandLine(usage, QCoreApplication::arguments());
    // Everything but Run returns here, before the folder is created or the store opened.
    switch (line.action) {
    case CommandLine::Action::Error:
        err() << line.error << Qt::endl;
        return kUsageExitStatus;
    case CommandLine::Action::Help:
        out() << helpText(usage) << Qt::flush;
        return 0;
    case CommandLine::Action::Version:
        out() << versionText(usage) << Qt::flush;
        return 0;
    case CommandLine::Action::Run:
        break;
    }
    // Made absolute so that the messages name the full path even when the user typed a relative
    // one.
    const QString folder = QDir(line.folder).absolutePath();
    if (!QDir().mkpath(folder)) {
        err() << "Impossibile creare la cartella " << folder << Qt::endl;
        return 1;
    }
    try {
        Store store(folder);
        // All four tables must be empty before the first row is written. Data5 is not among them,
        // so a folder that holds only a last choice is accepted, and that row is then edited
        // further down.
        for (Cursor* c : {&store.Data1, &store.Data2, &store.Data3, &store.Data4}) {
            if (!isEmpty(*c)) {
                err() << "La cartella " << folder << " contiene già dati: scegliere una cartella vuota." << Qt::endl;
                return 1;
            }
        }

        const QString green = QStringLiteral("CROCE VERDE");
        const QString civil = QStringLiteral("PROTEZIONE CIVILE");
        const QList<Member> volunteers{
            {QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), green},
            {QStringLiteral("0010002"), QStringLiteral("BIANCHI ANNA"), green},
            {QStringLiteral("0010003"), QStringLiteral("VERDI GIUSEPPE ANTONIO MARIA DE LUCA"), green},
            {QStringLiteral("0020001"), QStringLiteral("NERI LUCA"), civil},
            {QStringLiteral("0020002"), QStringLiteral("GIALLI PAOLA"), civil},
            {QStringLiteral("0020003"), QStringLiteral("ESPOSITO CHIARA"), civil},
        };

        // First course: yesterday, today, a gap, then two more weeks. Second: next month.
        const QDate today = QDate::currentDate();
        // Dates are stored as text, and courses, enrollments and the last choice have to agree on
        // them, so they all take their strings from this one function.
        auto text = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
        // The empty third entry is a day without a date between dated ones. The first entry is
        // also the start date that identifies the course in its enrollments.
        const QStringList firstAid{text(today.addDays(-1)), text(today), QString(), text(today.addDays(7)),
                                   text(today.addDays(14))};
        // addMonths stops at the end of a shorter month: from 31 January of a common year the two
        // days are 28 February and 1 March.
        const QStringList fire{text(today.addMonths(1)), text(today.addMonths(1).addDays(1))};
        const QString firstAidName = QStringLiteral("PRIMO SOCCORSO");
        const QString fireName = QStringLiteral("ANTINCENDIO");

        // All rows go into one transaction. ok runs through each step with &&, so after the first
        // failure no further row is added and the commit is not tried.
        Transaction t(store);
        bool ok = t.ok();
        ok = ok
             && add(store.Data2,
                    Association{QStringLiteral("001"),
                                green,
                                QStringLiteral("VIA ROMA 1"),
                                QStringLiteral("10100 TORINO"),
                                {},
                                {},
                                QStringLiteral("0003")},
                    writeAssociation);
        ok = ok
             && add(store.Data2,
                    Association{QStringLiteral("002"),
                                civil,
                                QStringLiteral("PIAZZA GARIBALDI 5"),
                                QStringLiteral("10121 TORINO"),
                                {},
                                {},
                                QStringLiteral("0003")},
                    writeAssociation);
        // The empty braces leave the volunteer's other fields blank.
        for (const Member& v : volunteers)
            ok = ok && add(store.Data3, Volunteer{v.code, v.name, {}, {}, {}, {}}, writeVolunteer);
        for (const auto& [name, dates] : {std::pair{firstAidName, firstAid}, std::pair{fireName, fire}}) {
            Course course{name, dates.first(), {}};
            // value(k) gives an empty string past the end of the list, so a course with fewer
            // dates than kCourseDays gets blank days: the second course fills only days 0 and 1.
            for (int k = 0; k < kCourseDays; ++k)
                course.day[k] = dates.value(k);
            ok = ok && add(store.Data1, course, writeCourse);
        }
        // Everyone in the first course, present yesterday but the last; two in the second.
        for (qsizetype i = 0; i < volunteers.size(); ++i) {
            const Member& v = volunteers[i];
            // The course is referred to by name and start date, which must equal those of the
            // course row written above. The volunteer's name and association are copied into the
            // enrollment as well.
            Enrollment enrollment{firstAidName, firstAid.first(), v.code, v.name, v.assoc, {}};
            // A presence is recorded as the date of that day. With six volunteers, indexes 0 to 4
            // get yesterday's date and index 5 stays blank; today's entry is left empty for
            // everyone, ready for codes to be entered.
            if (i + 1 < volunteers.size())
                enrollment.day[0] = firstAid.first();
            ok = ok && add(store.Data4, enrollment, writeEnrollment);
        }
        // Indexes 0 and 4 are ROSSI MARIO and GIALLI PAOLA, one from each association, so both are
        // enrolled in two courses. They have no presences here, as the course is still to come.
        for (qsizetype i : {qsizetype(0), qsizetype(4)}) {
            const Member& v = volunteers[i];
            ok = ok
                 && add(store.Data4, Enrollment{fireName, fire.first(), v.code, v.name, v.assoc, {}}, writeEnrollment);
        }
        // The main window opens on the first course and today.
        Cursor& last = store.Data5;
        last.refresh();
        // The row is edited if one exists and added otherwise, so no second one appears. The add
        // helper would not do here, since it adds a row each time.
        if (last.bof())
            last.addNew();
        else
            last.edit();
        writeLastChoice(last, {firstAidName, firstAid.first(), text(today)});
        ok = ok && last.update() == StoreStatus::Ok;
        // Commits only if every row and the last choice were accepted; otherwise the message below
        // is printed and the run ends with 1.
        ok = ok && t.commit() == StoreStatus::Ok;
        if (!ok) {
            err() << "Archivio dimostrativo non scritto." << Qt::endl;
            return 1;
        }
        // The next association inserted gets code 003.
        if (!writeFileDurably(QDir(folder).filePath(QStringLiteral("numass.txt")),
                              toWindows1252(numberingText(2) + QStringLiteral("\r\n")))) {
            // The rows are already committed here, so a further run on this folder would be turned
            // away by the check for existing data.
            err() << "Impossibile scrivere numass.txt" << Qt::endl;
            return 1;
        }
    } catch (const StoreOpenError& e) {
        err() << e.message() << Qt::endl;
        return 1;
    }

    // The codes are written out by hand and must follow the volunteers list if that changes.
    out() << "Archivio dimostrativo scritto in " << folder << Qt::endl
          << "Corso PRIMO SOCCORSO, data del giorno " << QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
          << Qt::endl
          << "Codici: 0010001 0010002 0010003 0020001 0020002 0020003" << Qt::endl;
    return 0;
}
