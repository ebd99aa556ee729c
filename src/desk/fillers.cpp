#include "desk/fillers.h"

#include "desk/form1.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "records/codes.h"
#include "records/fields.h"
#include "records/scan.h"

namespace quendra {

void caricapartecipanti(Session& s)
{
    Form1& f = s.form1();
    f.cmbnome->clearAll();
    f.cmbcod->clearAll();
    const bool all = f.cmbass->text().isEmpty();
    const QString codass = s.Data2().field(fields::CODASS);
    QStringList names, codes;
    Cursor& d3 = s.Data3();
    const int codpart = d3.column(fields::CODPART);
    const int nomepart = d3.column(fields::NOMEPART);
    walk(d3, [&](Cursor& c) {
        const QString code = c.field(codpart);
        if (all || associationPart(code) == codass) {
            names << c.field(nomepart);
            codes << code;
        }
    });
    f.cmbnome->addEntries(names);
    f.cmbcod->addEntries(codes);
    s.pointer.normal();
}

void caricaassociazioni(Session& s)
{
    Form1& f = s.form1();
    f.cmbass->clearAll();
    f.cmbass->addEntries(columnOf(s.Data2(), fields::ASSOC));
    s.pointer.normal();
}

void caricacorsi(Session& s)
{
    Form1& f = s.form1();
    const QString kept = f.cmbcorso->text();
    f.cmbcorso->clearAll();
    f.cmbcorso->addEntries(columnOf(s.Data1(), fields::CORSO));
    f.cmbcorso->setText(kept);
    s.pointer.normal();
}

} // namespace quendra
