/*
 * Runs the window in which associations are picked, added, changed and deleted. Data flows between
 * the text boxes and the row under the shared association cursor, ws_.Data2(): showCurrent copies
 * the row to the boxes, fillRecord copies the boxes to the row. The name last picked stays in
 * ws_.state.assocsel, and modify and remove find their row by it, so the name box is free to hold
 * a new name. Adding goes through the numbering file as well as the table. After a change the list
 * is loaded again and the boxes are emptied, so a pick has to come before the next change.
 */
#include "masters/form3.h"

#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "masters/form4.h"
#include "masters/masterform.h"
#include "platform/formcombo.h"
#include "records/codes.h"
#include "records/enrollments.h"
#include "records/names.h"
#include "records/fields.h"
#include "records/numbering.h"
#include "records/records.h"
#include "records/scan.h"
#include "records/sidefiles.h"
#include "platform/formwidgets.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra {

namespace {

const QString kAssoc = fields::ASSOC;
// Both the longest name accepted by insert and modify and the width to which activate pads names
// before comparing them; changing it affects both uses.
constexpr int kMaxName = 50;

// An association's enrollments are read through the index on the leading part of their
// association's name (the whole name).
LeadingMatch enrollmentsOf(const QString& assoc)
{
    return {fields::PRESASS, kAssociationNameLength, leadingCharacters(assoc, kAssociationNameLength)};
}

// True only for exactly length characters, each from 0 to 9. With length 3, "012" passes while
// "12", "0123" and "01A" fail. The range is compared by hand because QChar::isDigit would also
// accept the digits of other scripts.
bool allDigits(const QString& text, int length)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

// Shared by insert and modify. The 50 in the text is typed by hand, so it has to follow kMaxName.
QString tooLong()
{
    return QStringLiteral("Descrizione associazione troppo lunga. Massimo 50 caratteri.");
}

} // namespace

// The row and button helpers fill the widget pointers, which are null until then, so cmbass can be
// connected only after its row is added. "Esci" merely hides the window: the object, its
// connections and its box contents remain.
Form3::Form3(Workspace& ws, WindowServices& ui) : QWidget(nullptr), ws_(ws), ui_(ui)
{
    MasterLayout layout(this, QStringLiteral("Form3"), QStringLiteral("QUENDRA - Associazioni"),
                        QStringLiteral("Associazioni (Aggiornamento associazioni)"));
    QGridLayout* grid = layout.grid();
    cmbass = addComboRow(grid, QStringLiteral("Label1"), QStringLiteral("Associazione"), QStringLiteral("cmbass"),
                         QStringLiteral("Descrizione dell'associazione."));
    addTextRows(grid,
                {
                    {indir, QStringLiteral("Label2"), QStringLiteral("Indirizzo"), QStringLiteral("indir"),
                     QStringLiteral("Indirizzo dell'associazione.")},
                    {loc, QStringLiteral("Label3"), QStringLiteral("Località"), QStringLiteral("loc"),
                     QStringLiteral("CAP e comune dell'associazione.")},
                    {tel, QStringLiteral("Label4"), QStringLiteral("Telefono"), QStringLiteral("tel"),
                     QStringLiteral("Telefoni dell'associazione.")},
                    {mail, QStringLiteral("Label5"), QStringLiteral("Mail"), QStringLiteral("mail"),
                     QStringLiteral("Indirizzo mail dell'associazione.")},
                    {cod, QStringLiteral("Label6"), QStringLiteral("Cod. Ass,"), QStringLiteral("cod"),
                     QStringLiteral("Codice assegnato del sistema all'associazione.")},
                    {num, QStringLiteral("Label7"), QStringLiteral("N. Prog. partecipanti"), QStringLiteral("num"),
                     QStringLiteral("Numero progressivo dei volontari registrati in questa associazione.")},
                });
    layout.addButtons({
        {cmdins, QStringLiteral("cmdins"), QStringLiteral("Inserimento"),
         QStringLiteral("Premere per inserire la nuova associazione."), [this] { insert(); }},
        {cmdmod, QStringLiteral("cmdmod"), QStringLiteral("Modifica"),
         QStringLiteral("Premere per modificare i dati dell'associazione."), [this] { modify(); }},
        {cmdann, QStringLiteral("cmdann"), QStringLiteral("Elimina"),
         QStringLiteral("Premere per eliminare l'associazione."), [this] { remove(); }},
        {cmdesci, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
         QStringLiteral("Premere per uscire dall'aggiornamento associazioni."), [this] { hide(); }},
    });
    connect(cmbass, &FormCombo::clicked, this, [this] { pick(); });

    ui_.activation.watch(this, [this] { activate(); });
}

// The path is built again at each call, so a change of working folder or file name takes effect at
// the next use. QDir::filePath returns an absolute filenumass unchanged.
QString Form3::numberingPath() const
{
    return QDir(ws_.workingFolder()).filePath(ws_.state.filenumass);
}

// The old entries go first, or each reload would list the names twice. It ends with the normal
// pointer, so a caller that still has work to do must set the hourglass after this call, as
// activate does.
void Form3::caricaassociazioni()
{
    cmbass->clearAll();
    cmbass->addEntries(columnOf(ws_.Data2(), kAssoc));
    ui_.pointer.normal();
}

// Needs Data2 to stand on a row; activate and pick call it only after their scan has found one.
// The code and the counter shown here are what modify later writes back.
void Form3::showCurrent()
{
    const Cursor& c = ws_.Data2();
    const Association a = readAssociation(c);
    cmbass->setText(a.name);
    indir->setText(a.address);
    loc->setText(a.locality);
    tel->setText(a.phone);
    mail->setText(a.mail);
    cod->setText(a.code);
    num->setText(a.volunteers);
}

// Leaves cod alone on purpose of its callers: modify and remove have just put the numbering
// counter there, and insert clears it itself. The emptied num box makes modify refuse until a pick
// fills it again.
void Form3::clearFields()
{
    cmbass->setText(QString());
    indir->clear();
    loc->clear();
    tel->clear();
    mail->clear();
    num->clear();
}

// Reloads the names, then brings up a record only when the window was opened from a list. In the
// other modes it marks the window as filled and leaves the address boxes, code and counter as they
// were.
void Form3::activate()
{
    caricaassociazioni();
    if (ws_.state.modoassociazioni != AssociationsOpening::FromList) {
        ws_.state.modoassociazioni = AssociationsOpening::Filled;
        return;
    }
    ui_.pointer.hourglass();
    Cursor& c = ws_.Data2();
    // The selection is compared in a form padded with spaces to 50 characters, so the stored name
    // is padded likewise: a name of 10 letters gets 40 spaces. leftJustified does not cut a longer
    // name.
    if (scanFirst(c, [&](const Cursor& row) {
            return readAssociation(row).name.leftJustified(kMaxName, QLatin1Char(' ')) == ws_.state.assocsel;
        })) {
        showCurrent();
        // From here on the selection is the stored name without padding, the form in which modify
        // and remove compare it with the association and its enrollments.
        ws_.state.assocsel = readAssociation(c).name;
    }
    ui_.pointer.normal();
}

// Records the picked name before searching. If "ALFA" is picked and the box is then changed to
// "BETA", modify still looks for ALFA and renames it. When no row matches, the other boxes keep
// their contents.
void Form3::pick()
{
    ui_.pointer.hourglass();
    ws_.state.assocsel = cmbass->text();
    if (scanFor(ws_.Data2(), kAssoc, ws_.state.assocsel))
        showCurrent();
    ui_.pointer.normal();
}

// Calls the free function of the same name, which needs the quendra:: prefix because the member
// hides it. An empty result means that no number can be trusted, and insert turns it into its
// refusal text.
std::optional<int> Form3::readNumbering()
{
    QString line;
    switch (quendra::readNumbering(ws_.store(), numberingPath(), &line)) {
    case NumberingRead::Missing:
        return 0; // never reset yet: the first code is 001
    case NumberingRead::Read:
        // A file that was read but has no number at its start also gives an empty result, so it is
        // refused like an unreadable one and not taken as 0.
        return leadingNumber(line);
    case NumberingRead::Unreadable:
        break;
    }
    return std::nullopt;
}

// Writes into the row being built or edited, so the cursor must already be in that state: insert
// calls addNew first. The values go in the order code, name, address, locality, phone, mail,
// counter. Name, address and locality are stored in upper case, phone and mail as typed.
void Form3::fillRecord(const QString& code, const QString& numpart)
{
    Cursor& c = ws_.Data2();
    writeAssociation(c, {code, cleanName(cmbass->text()).toUpper(), indir->text().toUpper(), loc->text().toUpper(),
                         tel->text(), mail->text(), numpart});
}

void Form3::insert()
{
    // The length is measured on the cleaned name, the one that is stored, and before the
    // transaction opens, so a refusal here touches neither the table nor the file.
    if (cleanName(cmbass->text()).size() > kMaxName) {
        ui_.msg(tooLong());
        ui_.pointer.normal();
        return;
    }
    // The record and the advanced counter land together: a stored association whose
    // number the file did not keep would see its code given again. The counter is read
    // under the store's write lock, so two desks never take the same number.
    Cursor& c = ws_.Data2();
    QString refusal; // shown once the tables are free again
    const bool done = [&] {
        Transaction t(ws_.store());
        if (!t.ok())
            return false;
        const std::optional<int> last = readNumbering();
        if (!last) {
            refusal = QStringLiteral(
                          "Il file di numerazione delle associazioni \"%1\" è vuoto o illeggibile: "
                          "l'associazione non è stata inserita. Azzerare la numerazione o correggere il file.")
                          .arg(ws_.state.filenumass);
            return false;
        }
        // A counter behind the codes in use (a numbering reset with the associations
        // kept, a file edited by hand) must not give a code another association holds.
        c.refresh();
        // Collected after the refresh and inside the transaction, so that the codes compared are
        // the ones in use while this insertion holds the store.
        QSet<QString> held;
        walk(c, [&](Cursor& row) { held.insert(readAssociation(row).code); });
        // With 5 in the file and the codes 006 and 007 in use, next goes from 6 to 8 and the
        // association gets 008. The loop also ends when associationCode has no code for the
        // number, which leads to the refusal below.
        int next = *last + 1;
        while (associationCode(next) && held.contains(*associationCode(next)))
            ++next;
        const std::optional<QString> code = associationCode(next);
        if (!code) {
            refusal = QStringLiteral(
                "Sono già stati assegnati tutti i codici associazione, da 001 a 999: "
                "l'associazione non è stata inserita.");
            return false;
        }
        ws_.state.numass = numberingText(next);
        c.addNew();
        // The volunteers' counter starts at zero; Form4::insert adds one before making a code, so
        // the first volunteer is number 1.
        fillRecord(*code, QStringLiteral("0000"));
        const StoreStatus st = c.update();
        // windowReports tells whether this window has to show the error. Otherwise refusal stays
        // empty and the insertion ends without a message from here.
        if (st != StoreStatus::Ok) {
            if (windowReports(st))
                refusal = c.lastError();
            return false;
        }
        // The file is written after the row and before the commit, so a file that cannot be
        // written stops the insertion while the row is still uncommitted.
        if (!writeNumbering(t, ws_.store(), numberingPath(), ws_.state.numass)) {
            refusal = QStringLiteral(
                          "Impossibile scrivere il file di numerazione delle associazioni \"%1\": "
                          "l'associazione non è stata inserita.")
                          .arg(ws_.state.filenumass);
            return false;
        }
        return t.commit() == StoreStatus::Ok;
    }();
    // Done on success and on failure alike, because the cursor was last refreshed before the row
    // was added and has to show what the table now holds.
    c.refresh();
    if (!done) {
        if (!refusal.isEmpty())
            ui_.msg(refusal);
        ui_.pointer.normal();
        return;
    }
    // The new number and a zero counter are in the form when the message appears, so the operator
    // can read the number given; the boxes are emptied afterwards.
    cod->setText(ws_.state.numass);
    num->setText(QStringLiteral("0000"));
    ui_.msg(QStringLiteral("Associazione inserita"));
    caricaassociazioni();
    cod->clear();
    clearFields();
    ui_.pointer.normal();
}

// Works with two names: assocsel, the stored one that finds the rows, and newName, taken from the
// box. Every check on the boxes comes before the first write.
void Form3::modify()
{
    // The window empties the name after every change and shows the counter as the code: a
    // second "Modifica" would give the association no name and that counter as its code.
    if (cleanName(cmbass->text()).isEmpty()) {
        ui_.msg(QStringLiteral("Manca il nome dell'associazione: l'associazione non è stata modificata."));
        return;
    }
    if (cleanName(cmbass->text()).size() > kMaxName) {
        ui_.msg(tooLong());
        ui_.pointer.normal();
        return;
    }
    ui_.pointer.hourglass();
    Cursor& assoc = ws_.Data2();
    Cursor& enrollments = ws_.Data4();
    // The old name. The enrollments still carry it, so it has to be used to find them even though
    // the box may already show another.
    const QString assocsel = ws_.state.assocsel;
    if (!standOnPicked(assoc, kAssoc, assocsel, ui_, QStringLiteral("Associazione non trovata")))
        return;
    // Code and counter are written as the boxes show them; after a change the boxes hold
    // the numbering counter and nothing, which would cut the association off its
    // volunteers' codes and restart their numbering.
    if (!allDigits(cod->text(), kAssocCodeLength) || !allDigits(num->text(), 4)) {
        ui_.pointer.normal();
        ui_.msg(
            QStringLiteral("Codice o numero progressivo dell'associazione non validi: scegliere "
                           "l'associazione dall'elenco. L'associazione non è stata modificata."));
        return;
    }
    const QString newName = cleanName(cmbass->text()).toUpper();
    // The association cursor still stands on the found association.
    const bool done = rewriteMasterRow(
        ws_.store(), ui_, assoc, enrollments,
        [&] {
            // Enrollments refer to their association by name, so a rename has to reach them too or
            // they would no longer be found under it. The status goes back to rewriteMasterRow,
            // and the cursor is refreshed only after a success.
            const StoreStatus st = rewriteWhere(enrollments, {{fields::PRESASS, assocsel}}, enrollmentsOf(assocsel),
                                                changeEnrollment([&](Enrollment& e) { e.association = newName; }));
            if (st == StoreStatus::Ok)
                enrollments.refresh();
            return st;
        },
        [&](Cursor&) { fillRecord(cod->text(), num->text()); });
    // After a failure the boxes and the list are left alone, so the typed data can be corrected
    // and sent again.
    if (!done)
        return;
    ui_.msg(QStringLiteral("Associazione modificata"));
    ui_.pointer.normal();
    caricaassociazioni();
    cod->setText(ws_.state.numass);
    clearFields();
}

// Deletes from the dependent rows upwards: enrollments by association name, volunteers by
// association code, then the association itself, in one transaction. The question comes first,
// with No as the default answer.
void Form3::remove()
{
    if (ui_.msg(QStringLiteral("L'annullamento dell'associazione elimina anche tutti i volontari e tutte le iscrizioni "
                               "di quella associazione. Vuoi proseguire?"),
                Buttons::YesNoDefaultNo)
        == Answer::No)
        return;
    ui_.pointer.hourglass();
    Cursor& assoc = ws_.Data2();
    Cursor& volunteers = ws_.Data3();
    Cursor& enrollments = ws_.Data4();
    const QString assocsel = ws_.state.assocsel;
    if (!standOnPicked(assoc, kAssoc, assocsel, ui_, QStringLiteral("Associazione non trovata")))
        return;
    // Read before anything is deleted: the volunteers hold no association name to search by here,
    // only this code at the start of their own.
    const QString codass = readAssociation(assoc).code;
    // Every volunteer of the association goes, even while a lookup left the volunteer
    // cursor on one volunteer only.
    if (volunteers.recordSource().isFilter()) {
        volunteers.setRecordSource(kAllVolunteers);
        volunteers.refresh();
    }
    const bool done = [&] {
        Transaction t(ws_.store());
        if (!t.ok())
            return false;
        if (deleteWhere(enrollments, {{fields::PRESASS, assocsel}}, enrollmentsOf(assocsel)) != StoreStatus::Ok)
            return false;
        enrollments.refresh();
        // The condition list is empty, so the leading part of the code alone chooses the rows: for
        // association 012, the volunteers whose code begins with 012.
        if (deleteWhere(volunteers, {}, LeadingMatch{fields::CODPART, kAssocCodeLength, codass}) != StoreStatus::Ok)
            return false;
        volunteers.refresh();
        // Sent before the commit, so a directly connected window refills while the transaction is
        // still open. The hourglass is set again after it because a refill may have restored the
        // normal pointer.
        emit volunteersChanged(); // the association's volunteers are gone
        ui_.pointer.hourglass();
        if (assoc.deleteRow() != StoreStatus::Ok)
            return false;
        return t.commit() == StoreStatus::Ok;
    }();
    assoc.refresh();
    if (!done) {
        enrollments.refresh();
        volunteers.refresh();
        // Listeners may already have refilled without these volunteers, so after a failure they
        // are told again and reload what the table really holds.
        emit volunteersChanged();
        ui_.pointer.normal();
        return;
    }
    ui_.msg(QStringLiteral("Associazione eliminata"));
    ui_.pointer.normal();
    caricaassociazioni();
    cod->setText(ws_.state.numass);
    clearFields();
}

} // namespace quendra
