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

namespace quendra {

namespace {

bool asked(Session& s, const QString& question)
{
    return s.msg(question, Buttons::OkCancelDefaultCancel) != Answer::Cancel;
}

// Deletes every row of the cursor's table and nothing else. The cursor may stand on a
// filter or an ordered source another window left; the whole table goes all the same,
// and the source in force comes back afterwards.
void emptyTable(Session& s, TableId table)
{
    Cursor& c = s.store().cursor(table);
    s.pointer.hourglass();
    const RecordSource kept = c.recordSource();
    c.setRecordSource(RecordSource::table(table));
    {
        Transaction t(s.store());
        if (t.ok() && deleteWhere(c, [](const Cursor&) { return true; }) == StoreStatus::Ok)
            t.commit();
    }
    c.setRecordSource(kept);
    c.refresh();
    s.pointer.normal();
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
    if (asked(s, QStringLiteral("Azzeramento archivio Iscrizioni premi OK o cancel.")))
        emptyTable(s, TableId::Presenze);
    if (asked(s, QStringLiteral("Azzeramento archivio Volontari premi OK o cancel.")))
        emptyTable(s, TableId::Part);
    if (asked(s, QStringLiteral("Azzeramento archivio Associazioni premi OK o cancel.")))
        emptyTable(s, TableId::Associazioni);
    if (asked(s, QStringLiteral("Azzeramento archivio Corsi premi OK o cancel.")))
        emptyTable(s, TableId::Corsi);
    if (asked(s, QStringLiteral("Azzeramento numerazione associazioni premi OK o cancel.")))
        resetNumbering(s);
    if (asked(s, QStringLiteral("Azzeramento ultimi dati usati premi OK o cancel.")))
        emptyLastUsed(s);
}

} // namespace quendra
