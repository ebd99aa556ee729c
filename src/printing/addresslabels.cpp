/*
 * Fills the address label window with associations or volunteers, adds one of them to the label
 * spool, and prints a label. List rows are plain text with the code at a fixed column, so it can
 * be read back from the row alone. The volunteer list depends on the association Data2 stands on;
 * queueing takes the current row of Data2 or Data3, so the cursor must be placed first.
 */
#include "printing/addresslabels.h"

#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "platform/formcombo.h"
#include "printing/form8.h"
#include "records/labelspool.h"
#include "records/codes.h"
#include "records/fields.h"
#include "records/scan.h"
#include "records/records.h"

#include <QListWidget>

namespace quendra {

namespace {

constexpr int kNameColumns = 50;
// The name columns and the two blanks after them: 50 + 2 = 52.
constexpr int kCodeStart = 52; // character 53, counted from 0
constexpr int kFrameWidth = 5100;
constexpr int kFrameHeight = 2000;
constexpr int kTextLeft = 150;
constexpr int kTextTop = 300;
constexpr int kLandscape = 2;
constexpr int kPortrait = 1;

QString nameColumn(const QString& name)
{
    // Long names are cut and short ones filled up, as the code must start at the same column in
    // each row: a name of 60 characters loses 10, one of 20 gets 30 blanks.
    return name.left(kNameColumns).leftJustified(kNameColumns, QLatin1Char(' '));
}

bool append(Workspace& ws, WindowServices& ui, const LabelRecord& record)
{
    ui.pointer.hourglass();
    const bool ok = appendToSpool(ws.state.fileetichette, record);
    ui.pointer.normal();
    return ok;
}

} // namespace

QString associationRow(const QString& assoc, const QString& codass, const QString& locass)
{
    return nameColumn(assoc) + QStringLiteral("  ") + codass + QStringLiteral("  ") + locass;
}

QString volunteerRow(const QString& nomepart, const QString& codpart)
{
    return nameColumn(nomepart) + QStringLiteral("  ") + codpart;
}

QString associationCodeOfRow(const QString& row)
{
    // The length stops the cut before the locality that follows the code; a row of 52 characters
    // or fewer gives an empty text.
    return row.mid(kCodeStart, kAssocCodeLength);
}

QString volunteerCodeOfRow(const QString& row)
{
    return row.mid(kCodeStart, kCodeLength);
}

void listaassociazioni(Workspace& ws, Form8& f)
{
    f.setWindowTitle(QStringLiteral("Stampa etichette indirizzi - Elenco Associazioni"));
    f.List1->clear();
    // A roster click may have left Data2 filtered to one association: always list all,
    // but keep an order another listing left for everyone after it.
    Cursor& d2 = ws.Data2();
    if (d2.recordSource().isFilter())
        d2.setRecordSource(kAllAssociations);
    d2.refresh();
    walk(d2, [&](Cursor& c) {
        const Association a = readAssociation(c);
        insertSorted(f.List1, associationRow(a.name, a.code, a.locality));
    });
}

void listavolontari(Workspace& ws, Form8& f)
{
    f.setWindowTitle(QStringLiteral("Stampa etichette indirizzi - Elenco Volontari"));
    f.List1->clear();
    Cursor& d3 = ws.Data3();
    d3.setRecordSource(QStringLiteral("select * from PART order by NOMEPART"));
    d3.refresh();
    // Whatever Data2 stands on; on no row its code reads empty and no volunteer matches.
    const QString codass = readAssociation(ws.Data2()).code;
    // The query takes in every volunteer; those of other associations are passed over here by the
    // association part of their code.
    walk(d3, [&](Cursor& c) {
        const Volunteer v = readVolunteer(c);
        if (associationPart(v.code) == codass)
            insertSorted(f.List1, volunteerRow(v.name, v.code));
    });
}

bool accodaassociazione(Workspace& ws, WindowServices& ui)
{
    const Association a = readAssociation(ws.Data2());
    return append(ws, ui, LabelRecord{a.name, a.address, a.locality, QStringLiteral(" ")});
}

bool accodavolontario(Workspace& ws, WindowServices& ui)
{
    const Volunteer v = readVolunteer(ws.Data3());
    return append(ws, ui, LabelRecord{v.name, v.address, v.locality, QStringLiteral(" ")});
}

void stampaindirizzo(Workspace& ws, WindowServices& ui, const LabelRecord& record)
{
    // No printer, or Annulla at the prompt, leaves before anything is drawn or the orientation
    // changes.
    Printer* printer = ui.printerFor(PrintJob::Labels);
    if (!printer || ui.msg(QStringLiteral("Monta modulo e premi OK o Annulla."), Buttons::OkCancel) == Answer::Cancel)
        return;
    Printer& p = *printer;
    const int left = ws.state.poslat;
    const int top = ws.state.posalt;
    p.setOrientation(kLandscape);
    // Frame and text shift together: with left at 200 the frame runs from 200 to 5300 and the text
    // starts at 350.
    p.line(left, top, left + kFrameWidth, top + kFrameHeight, LineStyle::Box);
    p.setCurrentX(left + kTextLeft);
    p.setCurrentY(top + kTextTop);
    p.print(record.value1);
    p.print(QStringLiteral(" "));
    p.setCurrentX(left + kTextLeft);
    p.print(record.value2);
    p.print(QStringLiteral(" "));
    p.setCurrentX(left + kTextLeft);
    p.print(record.value3);
    // One label, one page: the form is mounted again for the next one.
    p.endDoc();
    // Only after endDoc, so that the label's own document stays landscape throughout.
    p.setOrientation(kPortrait);
}

} // namespace quendra
