#include "enrollment/form11.h"

#include "deskapi/workspace.h"
#include "deskapi/windowservices.h"
#include "deskapi/navigator.h"
#include "platform/formcombo.h"
#include "platform/formwidgets.h"
#include "records/labelspool.h"
#include "records/codes.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"

#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <deque>
#include <functional>
#include <optional>

namespace quendra {

namespace {

const QString kEnrolledOrder = kEnrollmentsByName;

// A list whose every tick or untick by the user is one click: on the tick box or on the
// text (which ticks too), by mouse or by the space bar. onClick runs after the tick
// has changed, once per click.
class TickList : public QListWidget {
public:
    explicit TickList(QWidget* parent) : QListWidget(parent) {}
    std::function<void(QListWidgetItem*)> onClick;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        pressed_ = QPersistentModelIndex(indexAt(e->position().toPoint()));
        if (QListWidgetItem* item = itemFromIndex(pressed_))
            stateAtPress_ = item->checkState();
        QListWidget::mousePressEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPersistentModelIndex pressed = pressed_;
        pressed_ = QPersistentModelIndex();
        // The tick box toggles itself here; a click on the text does not.
        QListWidget::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton || !pressed.isValid() || indexAt(e->position().toPoint()) != pressed)
            return;
        QListWidgetItem* item = itemFromIndex(pressed);
        if (!item)
            return;
        if (item->checkState() == stateAtPress_)
            item->setCheckState(stateAtPress_ == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        if (onClick)
            onClick(item);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        const QPersistentModelIndex current(currentIndex());
        QListWidgetItem* before = itemFromIndex(current);
        const Qt::CheckState state = before ? before->checkState() : Qt::Unchecked;
        QListWidget::keyPressEvent(e);
        QListWidgetItem* item = current.isValid() ? itemFromIndex(current) : nullptr;
        if (item && item->checkState() != state && onClick)
            onClick(item);
    }

private:
    QPersistentModelIndex pressed_;
    Qt::CheckState stateAtPress_ = Qt::Unchecked;
};

QLabel* boldCaption(const QString& name, const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

QPushButton* button(const QString& name, const QString& text, const QString& tip, QWidget* parent)
{
    return formButton(parent, name, text, tip);
}

// The volunteer of the association the association cursor stands on whose name is
// name: the first in the volunteer cursor's order, asked of the indexes at once (a name
// held only elsewhere would otherwise walk every later volunteer).
bool findVolunteer(Workspace& ws, const QString& name)
{
    const QString codass = readAssociation(ws.Data2()).code;
    return ws.Data3().seek({{fields::NOMEPART, name}}, LeadingMatch{fields::CODPART, kAssocCodeLength, codass});
}

} // namespace

Form11::Form11(Workspace& ws, WindowServices& ui, Navigator& nav) : QWidget(nullptr), ws_(ws), ui_(ui), nav_(nav)
{
    setHelpSection(this, QStringLiteral("Iscrizione ai corsi"));
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Iscrizione ai corsi"));
    buildControls();
    ui_.activation.watch(this, [this] { activate(); });
}

void Form11::buildControls()
{
    cmbcorso = new FormCombo(QStringLiteral("cmbcorso"), this);
    cmbcorso->setToolTip(QStringLiteral("Scegliere il corso."));
    Label1 = boldCaption(QStringLiteral("Label1"), QStringLiteral("Corso"), cmbcorso, this);
    cmbass = new FormCombo(QStringLiteral("cmbass"), this);
    cmbass->setToolTip(QStringLiteral("Scegliere l'associazione."));
    Label2 = boldCaption(QStringLiteral("Label2"), QStringLiteral("Associazione"), cmbass, this);

    auto* list = new TickList(this);
    list->setObjectName(QStringLiteral("List1"));
    list->setAccessibleName(QStringLiteral("Volontari"));
    list->onClick = [this](QListWidgetItem* item) { nameClicked(item); };
    List1 = list;

    cmdcodbar = button(QStringLiteral("cmdcodbar"), QStringLiteral("Stampa Etichetta"),
                       QStringLiteral("Premere per stampare l'etichetta con codice a barre del volontario."), this);
    cmdiscr = button(QStringLiteral("cmdiscr"), QStringLiteral("Iscrizione"),
                     QStringLiteral("Premere per registrare l'iscrizione."), this);
    cmdann = button(QStringLiteral("cmdann"), QStringLiteral("Annullamento"),
                    QStringLiteral("Premere per annullare una iscrizione."), this);
    cmdesci = button(QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                     QStringLiteral("Premere per uscire dalla registrazione delle iscrizioni."), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cmbcorso, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cmbass, 1, 1);
    grid->addWidget(List1, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdcodbar, cmdiscr, cmdann, cmdesci})
        buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    resize(620, 520);

    connect(cmbass, &FormCombo::clicked, this, [this] { associationPicked(); });
    connect(cmdcodbar, &QPushButton::clicked, this, [this] { printBadges(); });
    connect(cmdiscr, &QPushButton::clicked, this, [this] { enroll(); });
    connect(cmdann, &QPushButton::clicked, this, [this] { cancel(); });
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });
}

void Form11::activate()
{
    caricacorsi();
    caricaassociazioni();
    List1->clear();
}

// This window's fillers start from an empty box: no course or association stays chosen.
void Form11::caricacorsi()
{
    cmbcorso->clearAll();
    cmbcorso->addEntries(columnOf(ws_.Data1(), fields::CORSO));
    ui_.pointer.normal();
}

void Form11::caricaassociazioni()
{
    cmbass->clearAll();
    cmbass->addEntries(columnOf(ws_.Data2(), fields::ASSOC));
    ui_.pointer.normal();
}

void Form11::associationPicked()
{
    // Badges queued for the previous association go with it; if they cannot, the badge
    // button would print them for the new one, so say so.
    if (!emptySpool(ws_.state.fileetichette))
        ui_.msg(spoolNotWritableText());
    if (scanFor(ws_.Data2(), fields::ASSOC, cmbass->text())) {
        List1->clear();
        const QString codass = readAssociation(ws_.Data2()).code;
        // Only the association's rows, through the index on the association part of the codes.
        ws_.Data3().walkMatching(LeadingMatch{fields::CODPART, kAssocCodeLength, codass}, [&](Cursor& c) {
            const Volunteer v = readVolunteer(c);
            QListWidgetItem* item = insertSorted(List1, v.name);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        });
    }
    ui_.pointer.normal();
}

void Form11::nameClicked(QListWidgetItem* item)
{
    if (cmbcorso->text().isEmpty()) {
        ui_.msg(QStringLiteral("Impostare il corso"));
        return;
    }
    ui_.pointer.hourglass();
    if (!scanFor(ws_.Data2(), fields::ASSOC, cmbass->text())) {
        ui_.pointer.normal();
        ui_.msg(QStringLiteral("Associazione non trovata"));
        return;
    }
    if (!findVolunteer(ws_, item->text())) {
        ui_.pointer.normal();
        ui_.msg(QStringLiteral("Partecipante non trovato"));
        return;
    }
    accodaiscritto();
    ui_.pointer.normal();
}

void Form11::accodaiscritto()
{
    ui_.pointer.hourglass();
    const Volunteer v = readVolunteer(ws_.Data3());
    const bool queued =
        appendToSpool(ws_.state.fileetichette, {cmbcorso->text(), readAssociation(ws_.Data2()).name, v.name, v.code});
    ui_.pointer.normal();
    // A badge that did not reach the spool would be missing from the sheet unnoticed.
    if (!queued)
        ui_.msg(spoolNotWritableText());
}

void Form11::eachTicked(
    const std::function<std::optional<QString>(const QString& course, const QString& assoc, const QString& name)>& step,
    const QString& done)
{
    const QString course = cmbcorso->text();
    const QString assoc = cmbass->text();
    if (course.isEmpty()) {
        ui_.msg(QStringLiteral("Scegliere il corso"));
        return;
    }
    if (assoc.isEmpty()) {
        ui_.msg(QStringLiteral("Scegliere l'associazione"));
        return;
    }
    ui_.pointer.hourglass();
    int counter = 0;
    std::optional<QString> stop;
    {
        // One commit for the whole click (and the write lock held only meanwhile); the rows
        // written before a stop stay, as each was committed on its own before.
        Transaction t(ws_.store());
        if (!t.ok()) {
            ui_.pointer.normal();
            return; // the store has said why
        }
        for (int i = 0; i < List1->count() && !stop; ++i) {
            const QListWidgetItem* item = List1->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            stop = step(course, assoc, item->text());
            if (!stop)
                ++counter;
        }
        if (t.commit() != StoreStatus::Ok) {
            ui_.pointer.normal();
            return; // nothing was written, and the store has said why
        }
    }
    ui_.pointer.normal();
    if (stop) {
        if (!stop->isEmpty())
            ui_.msg(*stop);
        return;
    }
    ui_.msg(done.arg(counter));
}

void Form11::enroll()
{
    eachTicked(
        [this](const QString& course, const QString& assoc, const QString& name) -> std::optional<QString> {
            ui_.pointer.hourglass();
            if (!scanFor(ws_.Data1(), fields::CORSO, course) || !scanFor(ws_.Data2(), fields::ASSOC, assoc)
                || !findVolunteer(ws_, name))
                return QStringLiteral("Errore. Iscrizione non eseguita.");
            const QString start = readCourse(ws_.Data1()).start;
            Cursor& d4 = ws_.Data4();
            // Another desk may have enrolled the same volunteer since this one read the table.
            d4.refresh();
            const bool enrolled = d4.seek({{fields::PRESCORSO, course},
                                           {fields::PRESASS, assoc},
                                           {fields::PRESCODATA, start},
                                           {fields::PRESNOME, name}});
            if (enrolled)
                return QStringLiteral("Errore. Nominativo già iscritto.");
            d4.addNew();
            writeEnrollment(d4, Enrollment{course, start, readVolunteer(ws_.Data3()).code, name, assoc, {}});
            // Counting a refused row would claim an enrollment that is not on disk. Locked
            // and failed stores have already told the user.
            const StoreStatus stored = d4.update();
            if (stored != StoreStatus::Ok) {
                d4.refresh();
                if (stored == StoreStatus::DuplicateKey || stored == StoreStatus::FieldTooSmall)
                    return QStringLiteral("Errore. Iscrizione non eseguita.");
                return QString();
            }
            d4.refresh();
            d4.setRecordSource(kEnrolledOrder);
            return std::nullopt;
        },
        QStringLiteral("Volontari iscritti:  %1"));
}

void Form11::cancel()
{
    // Once the first row went, the cursor reads what is stored, and under the write lock
    // only this click changes it: the course and association's rows are read once, in
    // cursor order, and each ticked name takes the first of its rows left, the row its
    // seek would find, instead of a search over the course's rows of its own.
    bool first = true;
    std::optional<QHash<QString, std::deque<RowKey>>> rowsByName;
    eachTicked(
        [&](const QString& course, const QString& assoc, const QString& name) -> std::optional<QString> {
            Cursor& d4 = ws_.Data4();
            if (!first && !rowsByName) {
                std::vector<std::pair<RowKey, QString>> rows;
                rowsByName.emplace();
                if (d4.keysMatching({{fields::PRESCORSO, course}, {fields::PRESASS, assoc}}, fields::PRESNOME, &rows))
                    for (auto& [key, rowName] : rows)
                        (*rowsByName)[rowName].push_back(key);
                else
                    rowsByName.reset();
            }
            first = false;
            bool found = false;
            std::deque<RowKey>* left = rowsByName ? &(*rowsByName)[name] : nullptr;
            if (left && !left->empty()) {
                found = d4.seekKey(left->front());
                left->pop_front();
            }
            if (!found)
                found = d4.seek({{fields::PRESCORSO, course}, {fields::PRESASS, assoc}, {fields::PRESNOME, name}});
            if (!found)
                return QStringLiteral("Partecipante non trovato");
            // A refused delete has been reported by the store; the row is still there. One
            // another desk removed first was not found here.
            const StoreStatus deleted = d4.deleteAndRefresh();
            if (deleted == StoreStatus::Gone)
                return QStringLiteral("Partecipante non trovato");
            if (deleted != StoreStatus::Ok)
                return QString();
            return std::nullopt;
        },
        QStringLiteral("Iscrizioni annullate:  %1"));
}

void Form11::printBadges()
{
    nav_.printBadgeSheets(8);
    ui_.pointer.normal();
}

} // namespace quendra
