/*
 * Lists a course's enrollments under their associations and turns chosen rows into badge labels.
 * Activation empties the spool and rebuilds the list from the desk's choice and the course and
 * enrollment tables. A print run checks the sheet origin, empties the spool again, finds each
 * row's enrollment by the code at the front of its text, and appends it to the spool, which is
 * printed at the end. The Data4 cursor is shared state: the lookup must leave it on the right
 * enrollment before the queuing step reads it.
 */
#include "printing/form7.h"

#include "deskapi/rostertext.h"
#include "deskapi/workspace.h"
#include "deskapi/windowservices.h"
#include "deskapi/deskview.h"
#include "platform/fixedpitchrows.h"
#include "platform/formcombo.h"
#include "platform/formwidgets.h"
#include "printing/badgesheet.h"
#include "records/labelspool.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/scan.h"
#include "records/records.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra {

namespace {

// Goes to both the origin check and the sheet printing, which must work with the same sheet size.
constexpr int kLabelsPerSheet = 10;
// Rows 0 to 3 are the title, a blank, the day header and a blank, as listaetichette adds them.
// Change that head and this number together.
constexpr int kFirstVolunteerRow = 4;
// The length cut from the front of a row to get the code back. A five-character code would come
// out with the two separator blanks behind it.
constexpr int kCodeLength = 7;

// The row builder and the test in queueRow share this text, so a heading is recognised by the same
// prefix it was built with.
const QString& associationPrefix()
{
    static const QString p = QStringLiteral("Ass: ");
    return p;
}

} // namespace

QString courseAssociationRow(const QString& presass)
{
    return associationPrefix() + presass;
}

// The code must stay first: findEnrollment takes it back from the row's text, as the items carry
// no other key.
QString courseVolunteerRow(const QString& prescod, const QString& presnome)
{
    return prescod + QStringLiteral("  ") + presnome;
}

// Queues whatever enrollment Data4 stands on, so the caller must place the cursor first. The
// values go in the order course, association, name, code.
bool accodacorso(Workspace& ws, WindowServices& ui)
{
    ui.pointer.hourglass();
    const Enrollment e = readEnrollment(ws.Data4());
    const bool ok = appendToSpool(ws.state.fileetichette, {e.course, e.association, e.name, e.code});
    ui.pointer.normal();
    return ok;
}

Form7::Form7(Workspace& ws, WindowServices& ui, DeskView& desk) : QWidget(nullptr), ws_(ws), ui_(ui), desk_(desk)
{
    setHelpSection(this, QStringLiteral("Stampa etichette dei corsi"));
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Stampa etichette"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Etichette"));
    List1->setToolTip(QStringLiteral("Cliccare per selezionare le etichette da stampare."));
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->setFont(fixedPitchFont());
    useFixedPitchRows(List1);
    // Room for the day header: 35 characters and ten days.
    roomForRows(List1, 110, 20);

    Label1 = new QLabel(QStringLiteral("Sinistro"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    sinistro = new QLineEdit(this);
    sinistro->setObjectName(QStringLiteral("sinistro"));
    Label1->setBuddy(sinistro);
    Label2 = new QLabel(QStringLiteral("Superiore"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    superiore = new QLineEdit(this);
    superiore->setObjectName(QStringLiteral("superiore"));
    Label2->setBuddy(superiore);

    auto button = [&](const QString& name, const QString& text, const QString& tip) {
        return formButton(this, name, text, tip);
    };
    cmdstampasel = button(QStringLiteral("cmdstampasel"), QStringLiteral("Stampa selezionati"),
                          QStringLiteral("Premere per stampare le etichette selezionate."));
    cmdstampa = button(QStringLiteral("cmdstampa"), QStringLiteral("Stampa tutti"),
                       QStringLiteral("Premere per stampare tutte le etichette contenute nella lista."));
    cmdesci = button(QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                     QStringLiteral("Premere per uscire dalla stampa etichette."));

    auto field = [&](QLabel* caption, QLineEdit* edit) {
        auto* box = new QVBoxLayout;
        box->addWidget(caption);
        box->addWidget(edit);
        return box;
    };
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(field(Label1, sinistro));
    bottom->addLayout(field(Label2, superiore));
    bottom->addStretch();
    bottom->addWidget(cmdstampasel, 0, Qt::AlignBottom);
    bottom->addWidget(cmdstampa, 0, Qt::AlignBottom);
    bottom->addWidget(cmdesci, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1, 1);
    layout->addLayout(bottom);

    connect(List1, &QListWidget::itemClicked, this, [this] { listClicked(); });
    onRowChosenByKey(List1, [this](int) { listClicked(); });
    connect(cmdstampasel, &QPushButton::clicked, this, [this] { stampaSelezionati(); });
    connect(cmdstampa, &QPushButton::clicked, this, [this] { stampaTutti(); });
    // Hiding keeps the window's fields alive, so the origin typed there is still present for the
    // next sheet.
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });

    ui_.activation.watch(this, [this] { activate(); });
}

void Form7::activate()
{
    // A refused spool is told but does not stop the listing, which reads the tables and not the
    // spool.
    if (!emptySpool(ws_.state.fileetichette))
        ui_.msg(spoolNotWritableText());
    listaetichette();
}

void Form7::listaetichette()
{
    const DeskChoice choice = desk_.deskChoice();
    const QString& course = choice.course;
    const QString& start = choice.start;
    // Taken from the row Data1 stands on; its start date is compared below with the one chosen on
    // the desk.
    const Course edition = readCourse(ws_.Data1());
    Cursor& d4 = ws_.Data4();

    List1->clear();
    List1->addItem(course + QStringLiteral(" del ") + start);
    List1->addItem(QString());
    List1->addItem(dayHeaderRow(edition.day));
    List1->addItem(QString());

    d4.setRecordSource(kEnrollmentsByAssociation);
    d4.refresh();
    if (d4.bof())
        return;
    // Decided once, before the walk. When the dates differ the callback adds nothing and the list
    // keeps just its four head rows.
    const bool courseRowMatches = edition.start == start;
    QString previous;
    walkCourseEnrollments(d4, course, [&](Cursor& row) {
        if (!courseRowMatches)
            return;
        const Enrollment e = readEnrollment(row);
        // A heading is added when the association changes from the row before, so equal
        // associations must arrive together: A, A, B gives heading A, two volunteers, heading B,
        // one volunteer. As previous starts empty, leading enrollments with no association get no
        // heading.
        if (e.association != previous) {
            List1->addItem(courseAssociationRow(e.association));
            previous = e.association;
        }
        List1->addItem(courseVolunteerRow(e.code, e.name));
    });
}

void Form7::listClicked()
{
    if (desk_.deskChoice().course.isEmpty())
        ui_.msg(QStringLiteral("Impostare il corso"));
}

bool Form7::findEnrollment(const QString& row)
{
    const QString course = desk_.deskChoice().course;
    const QString code = row.left(kCodeLength);
    // Course and code are matched together, since the code alone could also fit an enrollment in
    // another course.
    return scanFor(ws_.Data4(), {{fields::PRESCORSO, course}, {fields::PRESCOD, code}});
}

bool Form7::startSheet(bool& noEnrollments)
{
    // A bad origin is told before anything is queued, not after.
    if (!sheetOrigin(ui_, *this, kLabelsPerSheet))
        return false;
    if (!emptySpool(ws_.state.fileetichette)) {
        ui_.msg(spoolNotWritableText());
        return false;
    }
    Cursor& d4 = ws_.Data4();
    // The table as it is now: rows may have gone since the list was built.
    d4.refresh();
    // Tested right after the refresh, and handed to queueRow for the whole run.
    noEnrollments = d4.bof();
    return true;
}

Form7::Queued Form7::queueRow(const QString& row, bool noEnrollments)
{
    if (!noEnrollments && row.startsWith(associationPrefix()))
        return Queued::Skipped;
    if (!findEnrollment(row)) {
        // Both print loops set the hourglass before calling, so it is taken down before the
        // message.
        ui_.pointer.normal();
        ui_.msg(QStringLiteral("Partecipante non trovato"));
        return Queued::Skipped;
    }
    if (!accodacorso(ws_, ui_)) {
        ui_.msg(spoolNotWritableText());
        return Queued::SpoolRefused;
    }
    return Queued::Badge;
}

void Form7::stampaTutti()
{
    bool noEnrollments = false;
    if (!startSheet(noEnrollments))
        return;
    for (int i = kFirstVolunteerRow; i < List1->count(); ++i) {
        ui_.pointer.hourglass();
        // A refused spool ends the run before printing; a skipped row just lets the loop go on.
        if (queueRow(List1->item(i)->text(), noEnrollments) == Queued::SpoolRefused)
            return;
    }
    printSpoolSheets(ws_, ui_, *this, kLabelsPerSheet);
    ui_.pointer.normal();
}

void Form7::stampaSelezionati()
{
    bool noEnrollments = false;
    if (!startSheet(noEnrollments))
        return;
    int counter = 0;
    // Starts at row 0, unlike stampaTutti, because the user can select the head rows too; such a
    // row goes through the lookup like the others.
    for (int i = 0; i < List1->count(); ++i) {
        if (!List1->item(i)->isSelected())
            continue;
        if (desk_.deskChoice().course.isEmpty()) {
            ui_.pointer.normal();
            ui_.msg(QStringLiteral("Impostare il corso"));
            return;
        }
        ui_.pointer.hourglass();
        const Queued queued = queueRow(List1->item(i)->text(), noEnrollments);
        if (queued == Queued::SpoolRefused)
            return;
        if (queued == Queued::Skipped)
            continue;
        // Counts queued badges, not selected rows: an association heading selected with three
        // volunteers that are found gives 3.
        ++counter;
        ui_.pointer.normal();
    }
    ui_.pointer.normal();
    ui_.msg(QStringLiteral("Etichette stampate:  ") + QString::number(counter));
    printSpoolSheets(ws_, ui_, *this, kLabelsPerSheet);
    ui_.pointer.normal();
}

} // namespace quendra
