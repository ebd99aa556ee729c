#include "desk/undo.h"

#include "desk/form1.h"
#include "desk/lookup.h"
#include "desk/pendingreadings.h"
#include "desk/reading.h"
#include "desk/registration.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "records/enrollments.h"
#include "records/fields.h"

#include <QLineEdit>
#include <QPushButton>

namespace quendra {

void undoLastReading(Session& s)
{
    Form1& f = s.form1();
    if (f.changes.empty())
        return;
    const PresenceChange c = f.changes.back();
    f.changes.pop_back();
    const Store::LockWait wait(s.store(), PendingReadings::kArchiveWaitMs);
    DeskReading reading(s);
    s.pointer.hourglass();
    const QString who = QStringLiteral("%1 (%2)").arg(c.name, c.assoc);
    JournalLine line = reading.line(QStringLiteral("Lettura annullata"), QStringLiteral("Lettura annullata: ") + who);
    line.code = c.code;
    line.course = c.course;
    line.name = c.name;
    line.assoc = c.assoc;
    bool changedMeanwhile = false;
    const bool written = reading.commit(
        [&] {
            // Read under the write lock: what another desk wrote since counts.
            Cursor& d4 = s.Data4();
            if (!findEnrollment(d4, c.assoc, c.code, c.course) || d4.field(fields::PRESGG(c.day)) != c.after) {
                changedMeanwhile = true;
                return false;
            }
            return setPresence(d4, c.day, c.before) == StoreStatus::Ok;
        },
        line);
    s.pointer.normal();
    if (written) {
        reading.conclude(BannerKind::Cancelled, line.text);
    } else if (changedMeanwhile) {
        const QString text =
            QStringLiteral("Impossibile annullare: la presenza di %1 è stata modificata nel frattempo.").arg(c.name);
        JournalLine refused = line;
        refused.outcome = QStringLiteral("Annullamento rifiutato");
        refused.text = text;
        reading.commit([] { return true; }, refused);
        reading.conclude(BannerKind::Failure, text);
    }
    f.cmdannultima->setEnabled(!f.changes.empty());
    if (!f.dataatt->text().isEmpty())
        listapresenze(s);
    showRosterRow(s, c.code);
    focusCodeBox(s);
}

} // namespace quendra
