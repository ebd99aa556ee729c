#include "housekeeping/archivereset.h"

#include "deskapi/deskview.h"
#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "platform/formcombo.h"
#include "records/fields.h"
#include "records/numbering.h"
#include "records/scan.h"
#include "records/sidefiles.h"
#include "records/records.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <vector>

namespace quendra {

namespace {

bool asked(WindowServices& ui, const QString& question)
{
    return ui.msg(question, Buttons::OkCancelDefaultCancel) != Answer::Cancel;
}

// Deletes every row of the cursors' tables, in one commit, and nothing else. A cursor may
// stand on a filter or an ordered source another window left; the whole table goes all
// the same, and the source in force comes back afterwards.
void emptyTables(Workspace& ws, WindowServices& ui, std::initializer_list<TableId> tables)
{
    ui.pointer.hourglass();
    std::vector<RecordSource> kept;
    for (TableId table : tables) {
        Cursor& c = ws.store().cursor(table);
        kept.push_back(c.recordSource());
        c.setRecordSource(RecordSource::table(table));
    }
    {
        Transaction t(ws.store());
        bool ok = t.ok();
        for (TableId table : tables)
            ok = ok && deleteWhere(ws.store().cursor(table), [](const Cursor&) { return true; }) == StoreStatus::Ok;
        if (ok)
            t.commit();
    }
    size_t i = 0;
    for (TableId table : tables) {
        Cursor& c = ws.store().cursor(table);
        c.setRecordSource(kept[i++]);
        c.refresh();
    }
    ui.pointer.normal();
}

void emptyTable(Workspace& ws, WindowServices& ui, TableId table)
{
    emptyTables(ws, ui, {table});
}

void resetNumbering(Workspace& ws, WindowServices& ui)
{
    ui.pointer.hourglass();
    const QString counter = QStringLiteral("0").leftJustified(3, QLatin1Char(' '));
    const QString path = QDir(ws.workingFolder()).filePath(ws.state.filenumass);
    const bool written = writeNumbering(ws.store(), path, counter);
    ui.pointer.normal();
    if (!written) {
        ui.msg(QStringLiteral("Impossibile scrivere il file di numerazione delle associazioni \"%1\": "
                              "la numerazione non è stata azzerata.")
                   .arg(ws.state.filenumass));
        return;
    }
    ws.state.numass = counter;
}

void emptyLastUsed(Workspace& ws, WindowServices& ui, DeskView& desk)
{
    ui.pointer.hourglass();
    Cursor& d5 = ws.Data5();
    d5.refresh();
    if (!d5.bof()) {
        d5.moveFirst();
        d5.edit();
        writeLastChoice(d5, {});
        const StoreStatus st = d5.update();
        d5.refresh();
        if (st != StoreStatus::Ok) {
            ui.pointer.normal();
            return; // the store has told the user; the window keeps what the table keeps
        }
        d5.moveFirst();
    }
    const LastChoice last = readLastChoice(d5);
    desk.setDeskChoice({last.course, last.start, last.day});
    desk.clearRoster();
    ui.pointer.normal();
}

} // namespace

void archiveReset(Workspace& ws, WindowServices& ui, DeskView& desk)
{
    if (asked(ui, QStringLiteral("Azzeramento archivio Iscrizioni premi OK o Annulla."))) {
        // The journal of readings goes with the enrollments it speaks of, and so does
        // what the desk could undo.
        emptyTables(ws, ui, {TableId::Presenze, TableId::Letture});
        desk.clearUndo();
    }
    if (asked(ui, QStringLiteral("Azzeramento archivio Volontari premi OK o Annulla.")))
        emptyTable(ws, ui, TableId::Part);
    if (asked(ui, QStringLiteral("Azzeramento archivio Associazioni premi OK o Annulla.")))
        emptyTable(ws, ui, TableId::Associazioni);
    if (asked(ui, QStringLiteral("Azzeramento archivio Corsi premi OK o Annulla.")))
        emptyTable(ws, ui, TableId::Corsi);
    if (asked(ui, QStringLiteral("Azzeramento numerazione associazioni premi OK o Annulla.")))
        resetNumbering(ws, ui);
    if (asked(ui, QStringLiteral("Azzeramento ultimi dati usati premi OK o Annulla.")))
        emptyLastUsed(ws, ui, desk);
}

} // namespace quendra
