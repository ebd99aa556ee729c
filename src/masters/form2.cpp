/*
 * Lets the user pick, add, change and delete courses through a combo box and ten date boxes.
 * pick() copies the chosen name and its stored start date into ws_.state, and modify() and
 * remove() find their rows by that pair, not by what the boxes say by then; insert() needs no
 * pick. Enrollments carry the same name and date, so a change or a deletion touches both tables
 * within one transaction. After a success the combo is refilled and the dates are emptied.
 */
#include "masters/form2.h"

#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "masters/masterform.h"
#include "platform/formcombo.h"
#include "records/datecheck.h"
#include "records/names.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"
#include "platform/formwidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra {

namespace {

const QString kCorso = fields::CORSO;
// modify() measures the cleaned name against this before it writes; insert() leaves it to the
// store's FieldTooSmall. The message in tooLong() holds the same figure, so the two change
// together.
constexpr int kMaxName = 50;

QString tooLong()
{
    return QStringLiteral("Descrizione corso troppo lunga. Massimo 50 caratteri.");
}

} // namespace

Form2::Form2(Workspace& ws, WindowServices& ui) : QWidget(nullptr), ws_(ws), ui_(ui)
{
    MasterLayout layout(this, QStringLiteral("Form2"), QStringLiteral("Aggiornamento corsi"),
                        QStringLiteral("Corsi (Aggiornamento corsi)"));
    QGridLayout* grid = layout.grid();
    // Eleven rows that a laptop at twice the scale still shows whole.
    grid->setVerticalSpacing(4);
    Combo1 = addComboRow(grid, QStringLiteral("Label1"), QStringLiteral("Corso"), QStringLiteral("Combo1"),
                         QStringLiteral("Descrizione del corso."));
    // Labels and object names count from 1, the array from 0: "Giorno 1" is dat[0], the start date
    // of the course.
    for (int k = 1; k <= 10; ++k) {
        const QString tip = k == 1 ? QStringLiteral("Data di inizio del corso nel formato GG/MM/AAAA.")
                                   : QStringLiteral("Data nel formato GG/MM/AAAA.");
        dat[k - 1] = addTextRow(grid, QStringLiteral("lblgiorno%1").arg(k), QStringLiteral("Giorno %1").arg(k),
                                QStringLiteral("dat%1").arg(k), tip);
    }
    layout.addButtons({
        {cmdins, QStringLiteral("cmdins"), QStringLiteral("Inserimento"),
         QStringLiteral("Premere per inserire un nuovo corso."), [this] { insert(); }},
        {cmdmod, QStringLiteral("cmdmod"), QStringLiteral("Modifica"),
         QStringLiteral("Premere per modificare il corso."), [this] { modify(); }},
        {cmdann, QStringLiteral("cmdann"), QStringLiteral("Elimina"), QStringLiteral("Premere per eliminare il corso."),
         [this] { remove(); }},
        {cmdesci, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
         QStringLiteral("Premere per uscire dall'aggiornamento corsi."), [this] { hide(); }},
    });
    connect(Combo1, &FormCombo::clicked, this, [this] { pick(); });

    ui_.activation.watch(this, [this] { activate(); });
    caricacorsi();
}

// The list is filled once at creation and after this window's own changes.
void Form2::activate() {}

void Form2::caricacorsi()
{
    Combo1->clearAll();
    Combo1->addEntries(columnOf(ws_.Data1(), kCorso));
    ui_.pointer.normal();
}

void Form2::clearDates()
{
    for (QLineEdit* d : dat)
        d->clear();
}

// controlladata takes the date from state.datacontrollo and answers in state.erroredata, so the
// one is set before each call and the other read before the next.
bool Form2::datesAccepted()
{
    for (QLineEdit* d : dat) {
        ws_.state.datacontrollo = d->text();
        controlladata(ws_.state, [this](const QString& text) { ui_.msg(text); });
        if (ws_.state.erroredata)
            return false;
    }
    return true;
}

// Only prepares the row; the caller has to call update(). The first date goes in as start and
// again as day[0], so the two agree. kCourseDays must not exceed the ten boxes of dat.
void Form2::fillNewCourse(const QString& name)
{
    Cursor& c = ws_.Data1();
    c.addNew();
    Course course{name, dat[0]->text(), {}};
    for (int k = 0; k < kCourseDays; ++k)
        course.day[k] = dat[k]->text();
    writeCourse(c, course);
}

void Form2::pick()
{
    ui_.pointer.hourglass();
    ws_.state.corsosel = Combo1->text();
    Cursor& c = ws_.Data1();
    if (scanFor(c, kCorso, ws_.state.corsosel)) {
        const Course course = readCourse(c);
        // Kept from the stored row, because the user may retype dat[0] before "Modifica" while the
        // enrollments still carry the old date.
        ws_.state.datacorsosel = course.start;
        for (int k = 0; k < kCourseDays; ++k)
            dat[k]->setText(course.day[k]);
    }
    ui_.pointer.normal();
}

// Written back into the boxes, so that the checks and fillNewCourse() work on the same text.
void Form2::trimDates()
{
    for (QLineEdit* d : dat)
        d->setText(trimmedDate(d->text()));
}

void Form2::insert()
{
    trimDates();
    if (dat[0]->text().isEmpty()) {
        ui_.msg(QStringLiteral("Prima data obbligatoria."));
        ui_.pointer.normal();
        return;
    }
    if (!datesAccepted()) {
        ui_.pointer.normal();
        return;
    }
    Cursor& c = ws_.Data1();
    fillNewCourse(cleanName(Combo1->text()).toUpper());
    const StoreStatus st = c.update();
    // A refusal returns before caricacorsi() and clearDates(), so the typed name and dates are
    // still there for another try.
    if (st != StoreStatus::Ok) {
        if (st == StoreStatus::DuplicateKey)
            ui_.msg(QStringLiteral("Corso già presente"));
        else if (st == StoreStatus::FieldTooSmall)
            ui_.msg(tooLong());
        ui_.pointer.normal();
        return;
    }
    c.refresh();
    ui_.msg(QStringLiteral("Corso inserito"));
    caricacorsi();
    clearDates();
    ui_.pointer.normal();
}

// All the checks on name and dates come before the transaction opens, so a refused value has
// changed nothing in the tables. The course row is then replaced, not edited, and its enrollments
// take the new name and start date.
void Form2::modify()
{
    trimDates();
    ui_.pointer.hourglass();
    Cursor& courses = ws_.Data1();
    Cursor& enrollments = ws_.Data4();
    const QString corsosel = ws_.state.corsosel;
    const QString datacorsosel = ws_.state.datacorsosel;
    if (!standOnPicked(courses, kCorso, corsosel, ui_, QStringLiteral("Corso non trovato")))
        return;
    if (!datesAccepted()) {
        ui_.pointer.normal();
        return;
    }
    // The window empties the name after every change: a second "Modifica" would turn the
    // picked course into one with no name and no dates.
    if (cleanName(Combo1->text()).isEmpty()) {
        ui_.msg(QStringLiteral("Manca la descrizione del corso: il corso non è stato modificato."));
        ui_.pointer.normal();
        return;
    }
    if (cleanName(Combo1->text()).size() > kMaxName) {
        ui_.msg(tooLong());
        ui_.pointer.normal();
        return;
    }
    const QString newName = cleanName(Combo1->text()).toUpper();
    // Another course with that name, in the store's sense (case does not count).
    bool seenFound = false;
    // The picked row is left out once, by its exact name, so that saving under an unchanged name
    // is allowed. With the rows "INGLESE" and "Arte" and the first one picked, "INGLESE" passes,
    // while "ARTE" meets "Arte" and is refused.
    bool taken = false;
    walk(courses, [&](Cursor& row) {
        const QString name = readCourse(row).name;
        if (!seenFound && name == corsosel) {
            seenFound = true;
            return;
        }
        if (name.compare(newName, Qt::CaseInsensitive) == 0)
            taken = true;
    });
    if (taken) {
        ui_.msg(QStringLiteral("Corso già presente"));
        ui_.pointer.normal();
        return;
    }

    // Outside the lambda, to choose the message afterwards. It stays Ok when the transaction does
    // not open, the course is not found again or the commit fails.
    StoreStatus refused = StoreStatus::Ok;
    // commit() is the last step and each early return skips it, so done means that enrollments and
    // course were changed together.
    const bool done = [&] {
        Transaction t(ws_.store());
        if (!t.ok())
            return false;
        // One statement for the course's rows, however many: a row at a time costs a
        // statement each, and the rows are read for nothing.
        refused = enrollments.setMatching({{fields::PRESCORSO, corsosel}, {fields::PRESCODATA, datacorsosel}},
                                          {{fields::PRESCORSO, newName}, {fields::PRESCODATA, dat[0]->text()}});
        if (refused != StoreStatus::Ok)
            return false;
        enrollments.refresh();
        // walk() went over this same cursor, and deleteRow() takes the row it stands on, so the
        // old course is looked up again.
        if (!scanFor(courses, kCorso, corsosel))
            return false;
        // The old row goes before the new one is added; under an unchanged name the new row would
        // otherwise meet it as a duplicate.
        if ((refused = courses.deleteRow()) != StoreStatus::Ok)
            return false;
        courses.refresh();
        fillNewCourse(newName);
        if ((refused = courses.update()) != StoreStatus::Ok)
            return false;
        return t.commit() == StoreStatus::Ok;
    }();
    courses.refresh();
    if (!done) {
        enrollments.refresh();
        if (refused == StoreStatus::DuplicateKey)
            ui_.msg(QStringLiteral("Corso già presente"));
        else if (refused == StoreStatus::FieldTooSmall)
            ui_.msg(tooLong());
        ui_.pointer.normal();
        return;
    }
    ui_.pointer.normal();
    ui_.msg(QStringLiteral("Corso modificato"));
    caricacorsi();
    clearDates();
}

// Deletes the picked course and the enrollments that carry both its name and its start date; what
// the boxes hold plays no part.
void Form2::remove()
{
    if (ui_.msg(
            QStringLiteral("L'annullamento del corso elimina anche tutte le iscrizioni a quel corso. Vuoi proseguire?"),
            Buttons::YesNoDefaultNo)
        == Answer::No)
        return;
    ui_.pointer.hourglass();
    Cursor& courses = ws_.Data1();
    Cursor& enrollments = ws_.Data4();
    const QString corsosel = ws_.state.corsosel;
    const QString datacorsosel = ws_.state.datacorsosel;
    // A course that is not found ends the work here, before any enrollment is deleted. deleteRow()
    // further down relies on the position gained here.
    if (!standOnPicked(courses, kCorso, corsosel, ui_, QStringLiteral("Corso non trovato")))
        return;
    const bool done = [&] {
        Transaction t(ws_.store());
        if (!t.ok())
            return false;
        if (deleteWhere(enrollments, {{fields::PRESCORSO, corsosel}, {fields::PRESCODATA, datacorsosel}})
            != StoreStatus::Ok)
            return false;
        enrollments.refresh();
        // The course cursor still stands on the found course.
        if (courses.deleteRow() != StoreStatus::Ok)
            return false;
        return t.commit() == StoreStatus::Ok;
    }();
    courses.refresh();
    if (!done) {
        enrollments.refresh();
        ui_.pointer.normal();
        return;
    }
    ui_.pointer.normal();
    ui_.msg(QStringLiteral("Corso eliminato"));
    caricacorsi();
    clearDates();
}

} // namespace quendra
