#include "desk/fillers.h"

#include "desk/form1.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "records/codes.h"
#include "records/scan.h"

namespace quendra {

void caricapartecipanti(Session& s)
{
    Form1& f = s.form1();
    f.cmbnome->clearAll();
    f.cmbcod->clearAll();
    const bool all = f.cmbass->text().isEmpty();
    const QString codass = s.Data2().field(QStringLiteral("CODASS"));
    QStringList names, codes;
    walk(s.Data3(), [&](Cursor& c) {
        const QString code = c.field(QStringLiteral("CODPART"));
        if (all || associationPart(code) == codass) {
            names << c.field(QStringLiteral("NOMEPART"));
            codes << code;
        }
    });
    for (const QString& n : names)
        f.cmbnome->addEntry(n);
    for (const QString& c : codes)
        f.cmbcod->addEntry(c);
    s.pointer.normal();
}

void caricaassociazioni(Session& s)
{
    Form1& f = s.form1();
    f.cmbass->clearAll();
    walk(s.Data2(), [&](Cursor& c) { f.cmbass->addEntry(c.field(QStringLiteral("ASSOC"))); });
    s.pointer.normal();
}

void caricacorsi(Session& s)
{
    Form1& f = s.form1();
    const QString kept = f.cmbcorso->text();
    f.cmbcorso->clearAll();
    walk(s.Data1(), [&](Cursor& c) { f.cmbcorso->addEntry(c.field(QStringLiteral("CORSO"))); });
    f.cmbcorso->setText(kept);
    s.pointer.normal();
}

} // namespace quendra
