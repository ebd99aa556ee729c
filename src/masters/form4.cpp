/*
 * Runs the window in which an association's volunteers are picked, added, changed, deleted and
 * given a badge. It works on three cursors shared through the workspace: associations in Data2,
 * volunteers in Data3 and enrollments in Data4. The current association is kept as a code in
 * codass_, which selects the names listed and tells namesakes of different associations apart.
 * Picking a volunteer stores the name in ws_.state.partsel, and findVolunteer then puts the cursor
 * on the row that modify and remove act on. insert narrows two of the cursors to filters and must
 * widen them again on each way out.
 */
#include "masters/form4.h"

#include "deskapi/navigator.h"
#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "masters/masterform.h"
#include "platform/formcombo.h"
#include "platform/readerkeys.h"
#include "records/labelspool.h"
#include "records/codes.h"
#include "records/enrollments.h"
#include "records/names.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"
#include "platform/formwidgets.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra {

namespace {

const QString kAssoc = fields::ASSOC;
const QString kNome = fields::NOMEPART;

QString chooseAssociation()
{
    return QStringLiteral("Scegli l'associazione");
}

} // namespace

Form4::Form4(Workspace& ws, WindowServices& ui, Navigator& nav) : QWidget(nullptr), ws_(ws), ui_(ui), nav_(nav)
{
    MasterLayout layout(this, QStringLiteral("Form4"), QStringLiteral("QUENDRA - Partecipanti"),
                        QStringLiteral("Partecipanti (Aggiornamento volontari)"));
    QGridLayout* grid = layout.grid();
    cmbass = addComboRow(grid, QStringLiteral("Label1"), QStringLiteral("Associazione"), QStringLiteral("cmbass"),
                         QStringLiteral("Scegliere l'associazione di appartenenza del volontario."));
    cmbpart = addComboRow(grid, QStringLiteral("Label2"), QStringLiteral("Partecipante"), QStringLiteral("cmbpart"),
                          QStringLiteral("Cognome e nome del volontario."));
    addTextRows(grid, {
                          {indir, QStringLiteral("Label7"), QStringLiteral("Indirizzo"), QStringLiteral("indir"),
                           QStringLiteral("Indirizzo del volontario.")},
                          {loc, QStringLiteral("Label6"), QStringLiteral("Località"), QStringLiteral("loc"),
                           QStringLiteral("CAP e comune del volontario.")},
                          {tel, QStringLiteral("Label4"), QStringLiteral("Telefono"), QStringLiteral("tel"),
                           QStringLiteral("Telefono del volontario.")},
                          {mail, QStringLiteral("Label5"), QStringLiteral("Mail"), QStringLiteral("mail"),
                           QStringLiteral("Indirizzo mail del volontario.")},
                          {codpart, QStringLiteral("Label3"), QStringLiteral("Cod. Partecipante"),
                           QStringLiteral("codpart"), QStringLiteral("Codice assegnato dal sistema al volontario.")},
                      });
    QFont big = codpart->font();
    big.setBold(true);
    // pointSizeF is -1 for a font sized in pixels, and setting a negative size would be invalid,
    // so such a font only becomes bold. A 10 point font becomes 15 points.
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 1.5);
    codpart->setFont(big);
    // A badge read here is the code typed: it stays in the box.
    codpart->setProperty(kTakesBadgesAsText, true);
    // Found by object name, so it must come after addTextRows and use the same name as the codpart
    // row; hideCode, insert and printBadge use the pointer without testing it.
    Label3 = findChild<QLabel*>(QStringLiteral("Label3"));
    layout.addButtons({
        {cmdcodbar, QStringLiteral("cmdcodbar"), QStringLiteral("Stampa Etichetta"),
         QStringLiteral("Premere per stampare una etichetta con codice a barre del volontario."),
         [this] { printBadge(); }},
        {cmdins, QStringLiteral("cmdins"), QStringLiteral("Inserimento"),
         QStringLiteral("Premere per inserire il nuovo volontario."), [this] { insert(); }},
        {cmdmod, QStringLiteral("cmdmod"), QStringLiteral("Modifica"),
         QStringLiteral("Premere per modificare i dati del volontario."), [this] { modify(); }},
        {cmdann, QStringLiteral("cmdann"), QStringLiteral("Elimina"),
         QStringLiteral("Premere per eliminare il volontario."), [this] { remove(); }},
        {cmdesci, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
         QStringLiteral("Premere per uscire dall'aggiornamento volontari."), [this] { hide(); }},
    });
    connect(cmbass, &FormCombo::clicked, this, [this] { associationPicked(); });
    connect(cmbpart, &FormCombo::clicked, this, [this] { volunteerPicked(); });

    ui_.activation.watch(this, [this] { activate(); });
    // The window starts on the association under the shared cursor at this moment. Later moves of
    // that cursor do not change codass_; only associationPicked and insert do.
    codass_ = readAssociation(ws_.Data2()).code;
}

// Lasts only until a code has to be seen: insert and printBadge show the label and the box again,
// and showVolunteer shows the box.
void Form4::hideCode()
{
    Label3->hide();
    codpart->hide();
}

// Only the list changes. codass_ stays as it is, so the volunteers listed next are still those of
// the association already current.
void Form4::caricaassociazioni()
{
    cmbass->clearAll();
    cmbass->addEntries(columnOf(ws_.Data2(), kAssoc));
    ui_.pointer.normal();
}

void Form4::addAssociationVolunteers()
{
    // The names are gathered during the walk and handed to the combo in one call once the walk is
    // over. Namesakes within the association would appear as equal entries.
    QStringList names;
    // Only the association's rows, through the index on the association part of the codes:
    // a walk over every volunteer reads them all (two hundred thousand at the largest).
    ws_.Data3().walkMatching(LeadingMatch{fields::CODPART, kAssocCodeLength, codass_},
                             [&](Cursor& c) { names << readVolunteer(c).name; });
    cmbpart->addEntries(names);
}

// Clearing first keeps a reload from listing the names twice, and it removes the volunteers of a
// previously current association.
void Form4::caricapartecipanti()
{
    cmbpart->clearAll();
    addAssociationVolunteers();
    ui_.pointer.normal();
}

// An activation ends the pending badge of the last insertion and empties the volunteer's boxes.
// The association list is reloaded only when modopartecipanti asks for it, and the flag is dropped
// at once so that the next activation does not repeat it. The volunteers are reloaded each time,
// since their table is shared with other windows.
void Form4::activate()
{
    inserted_.reset();
    if (ws_.state.modopartecipanti) {
        ws_.state.modopartecipanti = false;
        caricaassociazioni();
    }
    caricapartecipanti();
    codpart->clear();
    indir->clear();
    loc->clear();
    tel->clear();
    mail->clear();
}

// The text is cleaned before the search because the box can also hold typed text. If no
// association has that name, codass_ and the volunteers listed stay those of the association
// current before.
void Form4::associationPicked()
{
    inserted_.reset();
    Cursor& assoc = ws_.Data2();
    if (scanFor(assoc, kAssoc, cleanName(cmbass->text()))) {
        codass_ = readAssociation(assoc).code;
        cmbpart->clearAll();
        addAssociationVolunteers();
    }
    ui_.pointer.normal();
}

// On success the volunteer cursor stands on the row found, and modify and remove rely on that when
// they write or delete. A namesake from another association never counts as a match.
bool Form4::findVolunteer(const QString& name)
{
    Cursor& volunteers = ws_.Data3();
    // The first of that name whose code is the association's, among those of that name
    // (the name's index) rather than a scan of every volunteer.
    std::vector<std::pair<RowKey, QString>> named;
    if (volunteers.keysMatching({{fields::NOMEPART, name}}, fields::CODPART, &named)) {
        // With two volunteers of the same name whose codes begin with 003 and 012, and codass_ at
        // 012, the first is skipped and the cursor goes to the second. The result is still that of
        // seekKey, so a row that can no longer be reached counts as not found.
        for (const auto& [key, code] : named)
            if (associationPart(code) == codass_)
                return volunteers.seekKey(key);
        // Leaves the cursor on no row, so that a failed search does not leave an unrelated
        // volunteer current.
        volunteers.movePastEnd();
        return false;
    }
    // Reached when keysMatching returns false; it applies the same two tests, name and
    // association, row by row.
    return scanFirst(volunteers, [&](const Cursor& c) {
        const Volunteer v = readVolunteer(c);
        return v.name == name && associationPart(v.code) == codass_;
    });
}

// Address, locality, phone and mail are put in upper case here, while the name is taken as given,
// so callers pass it already cleaned and in upper case.
Volunteer Form4::entered(const QString& code, const QString& name) const
{
    return {code, name, indir->text().toUpper(), loc->text().toUpper(), tel->text().toUpper(), mail->text().toUpper()};
}

// Needs Data3 to stand on a row; volunteerPicked calls it only after a successful search. The box
// is shown as well as filled because hideCode may have hidden it.
void Form4::showVolunteer()
{
    const Cursor& c = ws_.Data3();
    const Volunteer v = readVolunteer(c);
    codpart->setText(v.code);
    codpart->show();
    indir->setText(v.address);
    loc->setText(v.locality);
    tel->setText(v.phone);
    mail->setText(v.mail);
}

// partsel is set before the search and keeps the picked name, so modify can find the old row after
// the name in the box has been edited. When nothing is found, the message appears and the boxes
// keep their contents.
void Form4::volunteerPicked()
{
    inserted_.reset();
    ws_.state.partsel = cmbpart->text();
    ui_.pointer.hourglass();
    if (findVolunteer(ws_.state.partsel)) {
        showVolunteer();
        ui_.pointer.normal();
        return;
    }
    ui_.pointer.normal();
    ui_.msg(QStringLiteral("Partecipante non trovato"));
}

// Empties the texts but not the lists, and leaves codass_ and partsel unchanged, so the same
// association stays current.
void Form4::clearAll()
{
    cmbass->setText(QString());
    cmbpart->setText(QString());
    codpart->clear();
    indir->clear();
    loc->clear();
    tel->clear();
    mail->clear();
}

// Undoes the filters set by insert. The sources are changed before the refresh that reads them,
// and the association is then looked up again by name because the cursor has gone from a filtered
// set of rows to the whole table. A null name skips that lookup.
void Form4::wholeTables(const QString& assocName)
{
    Cursor& assoc = ws_.Data2();
    Cursor& volunteers = ws_.Data3();
    assoc.setRecordSource(kAllAssociations);
    volunteers.setRecordSource(kAllVolunteers);
    assoc.refresh();
    volunteers.refresh();
    if (!assocName.isNull())
        scanFor(assoc, kAssoc, assocName);
}

// Resolves the association, works out the next code, refuses a namesake, stores the advanced
// counter and then the volunteer. Once the association has been found, each refusal goes through
// refuse, which puts both cursors back on their whole tables.
void Form4::insert()
{
    inserted_.reset();
    if (cleanName(cmbass->text()).isEmpty()) {
        ui_.msg(chooseAssociation());
        return;
    }
    if (cleanName(cmbpart->text()).isEmpty())
        return;
    ui_.pointer.hourglass();
    Cursor& assoc = ws_.Data2();
    Cursor& volunteers = ws_.Data3();
    // Remembered so that wholeTables can return to the association that was current if the filter
    // finds none.
    const QString before = readAssociation(assoc).name;
    // Names are stored in upper case and the store folds only unaccented letters, so the
    // filters get the upper-cased text: "città" must still find "CITTÀ".
    assoc.setRecordSource(RecordSource::filter(TableId::Associazioni, kAssoc, cleanName(cmbass->text()).toUpper()));
    assoc.refresh();
    // Standing before the first row straight after a refresh means that the filter selected
    // nothing.
    if (assoc.bof()) {
        // A typed name that is no association: no code can be made for it.
        wholeTables(before);
        ui_.msg(chooseAssociation());
        ui_.pointer.normal();
        return;
    }
    const Association found = readAssociation(assoc);
    const QString assocName = found.name;
    const QString codass = found.code;
    // The association may have been typed and not picked, so the window takes over the code of the
    // one found. The list reloaded at the end then belongs to the association that received the
    // volunteer.
    codass_ = codass;
    // The tables are restored before the message is shown. An empty text means that the store has
    // already told the operator, so only the restoring is done.
    const auto refuse = [&](const QString& text) {
        wholeTables(assocName);
        if (!text.isEmpty())
            ui_.msg(text);
        ui_.pointer.normal();
    };

    // The counter is stored as text and can hold something that is not a number. Taking that as
    // zero would start the numbering again and give codes already in use, so the insertion is
    // refused.
    const std::optional<int> last = leadingNumber(found.volunteers);
    if (!last) {
        refuse(QStringLiteral("Il numero progressivo dei partecipanti dell'associazione \"%1\" non è un numero: "
                              "correggerlo nella finestra delle associazioni. Il partecipante non è stato inserito.")
                   .arg(assocName));
        return;
    }
    // A counter of 0041 gives 42, and the code is made from the association's code and that
    // number. At 9999 the next number would need five digits, so participantCode gives no code and
    // the insertion stops.
    const int next = *last + 1;
    const std::optional<QString> code = participantCode(codass, next);
    if (!code) {
        refuse(QStringLiteral("L'associazione \"%1\" ha già 9999 volontari numerati: il codice partecipante non può "
                              "superare le quattro cifre. Il partecipante non è stato inserito.")
                   .arg(assocName));
        return;
    }
    codpart->setText(*code);

    const QString duplicate = QStringLiteral("Errore. Partecipante già presente");
    volunteers.setRecordSource(RecordSource::filter(TableId::Part, kNome, cleanName(cmbpart->text()).toUpper()));
    volunteers.refresh();
    // The filter finds the name in all associations, so the association part of each code is
    // compared as well: the same name is refused within one association but allowed in two.
    if (scanFirst(volunteers, [&](const Cursor& c) { return associationPart(readVolunteer(c).code) == codass; })) {
        refuse(duplicate);
        return;
    }

    // The whole record is read and only the counter changed, because writeAssociation writes all
    // the fields; a record built from scratch would wipe the address and the others.
    Association counted = readAssociation(assoc);
    counted.volunteers = progressive(next);
    assoc.edit();
    writeAssociation(assoc, counted);
    // The counter is stored before the volunteer. If storing the volunteer then fails, its number
    // is skipped and leaves a gap, which does no harm, whereas the opposite order could give one
    // code twice.
    StoreStatus st = assoc.update();
    if (st != StoreStatus::Ok) {
        // Conditions the store has already described need no second, misleading message.
        refuse(windowReports(st) ? duplicate : QString());
        return;
    }
    assoc.refresh();

    // The cursor is still limited to the name just checked, so it goes back to the whole table
    // before the new row is added.
    volunteers.setRecordSource(kAllVolunteers);
    volunteers.refresh();
    volunteers.addNew();
    writeVolunteer(volunteers, entered(*code, cleanName(cmbpart->text()).toUpper()));
    st = volunteers.update();
    if (st != StoreStatus::Ok) {
        refuse(windowReports(st) ? duplicate : QString());
        return;
    }
    volunteers.refresh();
    wholeTables(assocName);

    Label3->show();
    codpart->show();
    ui_.pointer.normal();
    // Taken while the boxes still hold the volunteer: the lines below empty them, starting with
    // the reload of the list. printBadge compares these texts with the form to see whether it
    // still stands for this insertion.
    inserted_ = Inserted{cmbass->text(), cmbpart->text().toUpper(), *code};
    ui_.msg(QStringLiteral("Partecipante inserito"));
    caricapartecipanti();
    cmbpart->setText(QString());
    codpart->clear();
    // The association stays chosen and the focus goes to the name box, so several volunteers of
    // one association can be entered in a row.
    cmbpart->setFocus(Qt::OtherFocusReason);
    indir->clear();
    loc->clear();
    tel->clear();
    mail->clear();
}

void Form4::modify()
{
    inserted_.reset();
    if (cmbass->text().isEmpty()) {
        ui_.msg(chooseAssociation());
        return;
    }
    ui_.pointer.hourglass();
    Cursor& volunteers = ws_.Data3();
    Cursor& enrollments = ws_.Data4();
    // The search uses the picked name, not the box, which by now may hold the corrected one. A
    // name typed without a pick is therefore not what is looked for.
    if (!findVolunteer(ws_.state.partsel)) {
        ui_.msg(QStringLiteral("Modifica impossibile"));
        ui_.pointer.normal();
        return;
    }
    const QString code = readVolunteer(volunteers).code;
    const QString newName = cleanName(cmbpart->text()).toUpper();
    // The volunteer cursor still stands on the found volunteer.
    const bool done = rewriteMasterRow(
        ws_.store(), ui_, volunteers, enrollments,
        [&] {
            // Enrollments are matched by the volunteer's code, so those of a namesake keep their
            // own name, and the match does not depend on the name being changed.
            const StoreStatus st = rewriteWhere(enrollments, {{fields::PRESCOD, code}},
                                                changeEnrollment([&](Enrollment& e) { e.name = newName; }));
            if (st == StoreStatus::Ok) {
                enrollments.refresh();
                // The row written below takes its code from this box. Putting the stored code back
                // here first keeps an edited or emptied box from changing the volunteer's code.
                codpart->setText(code);
                codpart->show();
            }
            return st;
        },
        [&](Cursor& row) { writeVolunteer(row, entered(codpart->text(), newName)); });
    if (!done)
        return;
    ui_.msg(QStringLiteral("Partecipante modificato"));
    caricapartecipanti();
    clearAll();
    ui_.pointer.normal();
}

// Unlike modify, it looks for the name now in the box, and stores that in partsel. Enrollments and
// volunteer are deleted in one transaction, so neither is meant to go without the other.
void Form4::remove()
{
    inserted_.reset();
    if (ui_.msg(
            QStringLiteral("L'annullamento del partecipante elimina anche tutte le iscrizioni di quel partecipante. "
                           "Vuoi proseguire?"),
            Buttons::YesNoDefaultNo)
        == Answer::No)
        return;
    if (cmbass->text().isEmpty()) {
        ui_.msg(chooseAssociation());
        return;
    }
    ui_.pointer.hourglass();
    ws_.state.partsel = cmbpart->text();
    Cursor& volunteers = ws_.Data3();
    Cursor& enrollments = ws_.Data4();
    if (!findVolunteer(ws_.state.partsel)) {
        ui_.msg(QStringLiteral("Annullamento impossibile"));
        ui_.pointer.normal();
        return;
    }
    // Read while the cursor stands on the volunteer, since it is needed to find the enrollments
    // before the row itself is deleted.
    const QString code = readVolunteer(volunteers).code;
    const bool done = [&] {
        Transaction t(ws_.store());
        if (!t.ok())
            return false;
        if (deleteWhere(enrollments, {{fields::PRESCOD, code}}) != StoreStatus::Ok)
            return false;
        enrollments.refresh();
        // The volunteer cursor still stands on the found volunteer.
        if (volunteers.deleteRow() != StoreStatus::Ok)
            return false;
        return t.commit() == StoreStatus::Ok;
    }();
    volunteers.refresh();
    // The enrollments were perhaps refreshed inside the transaction that did not go through, so
    // they are read again to show the rows still in the table. The form keeps its contents.
    if (!done) {
        enrollments.refresh();
        ui_.pointer.normal();
        return;
    }
    caricapartecipanti();
    ui_.msg(QStringLiteral("Partecipante eliminato"));
    ui_.pointer.normal();
    clearAll();
}

// Prints from what the form shows, not from the table. It first refills an emptied form from
// inserted_, then insists on a code, writes the label data to the spool file and only then starts
// the printing.
void Form4::printBadge()
{
    // Right after an insertion the form is emptied for the next name: the badge is the
    // new volunteer's, and the form shows whom it printed.
    if (inserted_ && codpart->text().isEmpty() && cmbass->text() == inserted_->assoc
        && (cmbpart->text().isEmpty() || cmbpart->text().toUpper() == inserted_->name)) {
        // Happens only if the code box is empty, the association is unchanged and the name box is
        // empty or holds the same name. If another name has been typed, the form is left alone and
        // the missing code stops the printing.
        cmbpart->setText(inserted_->name);
        codpart->setText(inserted_->code);
        Label3->show();
        codpart->show();
    }
    // A badge without a code is one no reader can scan.
    if (codpart->text().trimmed().isEmpty()) {
        ui_.msg(QStringLiteral("Scegliere il partecipante."));
        return;
    }
    ui_.pointer.hourglass();
    const LabelRecord record{QStringLiteral(" "), cmbass->text(), cmbpart->text(), codpart->text()};
    // The spool has to hold this record before printBadgeSheets is called. If it cannot be
    // written, the method returns without printing, so an earlier label left in the file is not
    // printed in its place.
    if (!rewriteSpool(ws_.state.fileetichette, record)) {
        ui_.pointer.normal();
        ui_.msg(QStringLiteral("Impossibile scrivere il file delle etichette \"%1\": l'etichetta non è stata stampata.")
                    .arg(QFileInfo(ws_.state.fileetichette).fileName()));
        return;
    }
    nav_.printBadgeSheets(8);
    ui_.pointer.normal();
}

} // namespace quendra
