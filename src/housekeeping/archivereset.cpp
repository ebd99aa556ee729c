#include "housekeeping/archivereset.h"

#include "desk/form1.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "records/fields.h"
#include "records/numbering.h"
#include "records/scan.h"
#include "records/sidefiles.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <vector>

namespace quendra {

namespace {

bool asked(Session& s, const QString& question)
{
    return s.msg(question, Buttons::OkCancelDefaultCancel) != Answer::Cancel;
}

// Deletes every row of the cursors' tables, in one commit, and nothing else. A cursor may
// stand on a filter or an ordered source another window left; the whole table goes all
// the same, and the source in force comes back afterwards.
void emptyTables(Session& s, std::initializer_list<TableId> tables)
{
    s.pointer.hourglass();
    std::vector<RecordSource> kept;
    for (TableId table : tables) {
        Cursor& c = s.store().cursor(table);
        kept.push_back(c.recordSource());
        c.setRecordSource(RecordSource::table(table));
    }
    {
        Transaction t(s.store());
        bool ok = t.ok();
        for (TableId table : tables)
            ok = ok && deleteWhere(s.store().cursor(table), [](const Cursor&) { return true; }) == StoreStatus::Ok;
        if (ok)
            t.commit();
    }
    size_t i = 0;
    for (TableId table : tables) {
        Cursor& c = s.store().cursor(table);
        c.setRecordSource(kept[i++]);
        c.refresh();
    }
    s.pointer.normal();
}

void emptyTable(Session& s, TableId table)
{
    emptyTables(s, {table});
}

void resetNumbering(Session& s)
{
    s.pointer.hourglass();
    const QString counter = QStringLiteral("0").leftJustified(3, QLatin1Char(' '));
    const QString path = QDir(s.workingFolder()).filePath(s.state.filenumass);
    const bool written = writeNumbering(s.store(), path, counter);
    s.pointer.normal();
    if (!written) {
        s.msg(QStringLiteral("Impossibile scrivere il file di numerazione delle associazioni \"%1\": "
                             "la numerazione non è stata azzerata.")
                  .arg(s.state.filenumass));
        return;
    }
    s.state.numass = counter;
}

void emptyLastUsed(Session& s)
{
    s.pointer.hourglass();
    Cursor& d5 = s.Data5();
    d5.refresh();
    if (!d5.bof()) {
        d5.moveFirst();
        d5.edit();
        d5.setField(fields::CORSO, QString());
        d5.setField(fields::DATAIN, QString());
        d5.setField(fields::DATAATT, QString());
        const StoreStatus st = d5.update();
        d5.refresh();
        if (st != StoreStatus::Ok) {
            s.pointer.normal();
            return; // the store has told the user; the window keeps what the table keeps
        }
        d5.moveFirst();
    }
    Form1& f = s.form1();
    s.setDeskChoice({d5.field(fields::CORSO), d5.field(fields::DATAIN), d5.field(fields::DATAATT)});
    f.List1->clear();
    f.List2->clear(); // the codes behind List1's rows go with them
    s.pointer.normal();
}

} // namespace

void archiveReset(Session& s)
{
    if (asked(s, QStringLiteral("Azzeramento archivio Iscrizioni premi OK o Annulla."))) {
        // The journal of readings goes with the enrollments it speaks of, and so does
        // what the desk could undo.
        emptyTables(s, {TableId::Presenze, TableId::Letture});
        s.form1().changes.clear();
        s.form1().cmdannultima->setEnabled(false);
    }
    if (asked(s, QStringLiteral("Azzeramento archivio Volontari premi OK o Annulla.")))
        emptyTable(s, TableId::Part);
    if (asked(s, QStringLiteral("Azzeramento archivio Associazioni premi OK o Annulla.")))
        emptyTable(s, TableId::Associazioni);
    if (asked(s, QStringLiteral("Azzeramento archivio Corsi premi OK o Annulla.")))
        emptyTable(s, TableId::Corsi);
    if (asked(s, QStringLiteral("Azzeramento numerazione associazioni premi OK o Annulla.")))
        resetNumbering(s);
    if (asked(s, QStringLiteral("Azzeramento ultimi dati usati premi OK o Annulla.")))
        emptyLastUsed(s);
}

} // namespace quendra
