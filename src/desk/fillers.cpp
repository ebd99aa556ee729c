#include "desk/fillers.h"

#include "desk/form1.h"
#include "desk/session.h"
#include "records/codes.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"
#include "records/store.h"

namespace quendra {

void caricapartecipanti(Session& s)
{
    Form1& f = s.form1();
    const bool all = f.association().isEmpty();
    const QString codass = readAssociation(s.Data2()).code;
    // The volunteers as the volunteer cursor's source delivers them now, read when a box's
    // list is first looked at, by a cursor of its own: the shared one stays where it is.
    const RecordSource source = s.Data3().recordSource();
    Store* store = &s.store();
    const auto column = [store, source, all, codass](const QString& field) {
        return [store, source, all, codass, field] {
            Cursor volunteers(store, TableId::Part);
            volunteers.setRecordSource(source);
            QStringList out;
            if (volunteers.refresh() != StoreStatus::Ok)
                return out;
            const int codpart = volunteers.column(fields::CODPART);
            const int wanted = volunteers.column(field);
            walk(volunteers, [&](Cursor& c) {
                if (all || associationPart(c.field(codpart)) == codass)
                    out << c.field(wanted);
            });
            return out;
        };
    };
    f.offerVolunteers(column(fields::NOMEPART), column(fields::CODPART));
    s.pointer.normal();
}

void caricaassociazioni(Session& s)
{
    s.form1().offerAssociations(columnOf(s.Data2(), fields::ASSOC));
    s.pointer.normal();
}

void caricacorsi(Session& s)
{
    s.form1().offerCourses(columnOf(s.Data1(), fields::CORSO));
    s.pointer.normal();
}

} // namespace quendra
