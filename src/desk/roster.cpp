#include "desk/roster.h"
#include "deskapi/deskcourse.h"
#include "deskapi/rostertext.h"

#include "desk/follower.h"
#include "desk/form1.h"
#include "desk/lookup.h"
#include "desk/registration.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "platform/formwidgets.h"
#include "records/alphabetical.h"
#include "records/attendance.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"

#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <vector>

namespace quendra {

namespace {

struct RosterRow {
    QString text;
    QString code;
    QString name;
    QString association;
    bool givenUp = false; // can no longer reach the certificates' minimum
};

} // namespace

void markGivenUp(QListWidgetItem* item, int minimum)
{
    item->setForeground(belowMinimumColour());
    // Said in words too, for whoever does not tell the colour.
    item->setToolTip(QStringLiteral("Non può più raggiungere il minimo di %1 presenze per l'attestato.").arg(minimum));
    item->setData(kRosterGivenUpRole, true);
}

bool isRosterRow(const QListWidgetItem* item)
{
    return item && item->data(kRosterCodeRole).isValid();
}

void listapresenze(Session& s)
{
    Form1& f = s.form1();
    const QString day = f.dayDate();
    if (day.isEmpty()) {
        s.msg(QStringLiteral("Inserire la data del giorno."));
        return;
    }
    s.state.modolista = ListMode::Enrolled;
    // Before reading: a commit of another desk from now on moves the counters again.
    if (f.follower)
        f.follower->rosterRead();
    int enrolled = 0;
    int present = 0;
    f.List1->clear();
    f.List2->clear();

    const Cursor& course = s.Data1();
    addCodedRow(f, f.cmbcorso->text() + QStringLiteral(" del ") + f.datain->text(), QString());
    addCodedRow(f, QString(), QString());
    addCodedRow(f, dayHeaderRow(course), QString());
    addCodedRow(f, QString(), QString());

    const QString name = f.cmbcorso->text();
    const bool sameEdition = course.field(fields::DATACORSO) == f.datain->text();
    QStringList courseDays;
    for (int k = 1; k <= 10; ++k)
        courseDays << course.field(fields::GIORNO(k));
    const int minimum = s.state.certificateMinimum;
    std::vector<RosterRow> rows;
    walkCourseEnrollments(s.Data4(), name, [&](Cursor& c) {
        if (!sameEdition)
            return;
        ++enrolled;
        QStringList presences;
        for (int k = 1; k <= 10; ++k) {
            presences << c.field(fields::PRESGG(k));
            if (presences.last() == day)
                ++present;
        }
        rows.push_back({volunteerRosterRow(course, c), c.field(fields::PRESCOD), c.field(fields::PRESNOME),
                        c.field(fields::PRESASS), !canStillReachMinimum(courseDays, presences, day, minimum)});
    });
    // Stable, so rows with the same text stay in table order.
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(rows.size()));
    for (const RosterRow& r : rows)
        texts << r.text;
    for (const qsizetype i : alphabeticalOrder(texts)) {
        const RosterRow& r = rows[static_cast<size_t>(i)];
        addCodedRow(f, r.text, r.code, r.name, r.association);
        if (r.givenUp)
            markGivenUp(f.List1->item(f.List1->count() - 1), minimum);
    }

    s.state.numiscritti = QString::number(enrolled);
    s.state.numpresenti = QString::number(present);
    f.textiscr->setText(s.state.numiscritti);
    f.textpres->setText(s.state.numpresenti);
}

void standOnDeskCourse(Session& s)
{
    standOnDeskCourse(s.Data1(), s.form1().cmbcorso->text());
}

void coursePicked(Session& s)
{
    Form1& f = s.form1();
    s.pointer.hourglass();
    Cursor& d1 = s.Data1();
    if (!scanFor(d1, fields::CORSO, f.cmbcorso->text())) {
        s.pointer.normal();
        s.msg(QStringLiteral("Corso non trovato"));
        return;
    }
    f.datain->setText(d1.field(fields::DATACORSO));
    f.List1->clear();
    listapresenze(s);
    s.pointer.normal();
    checkCourseDay(s);
    // The course chosen, the next key is a badge's.
    focusCodeBox(s);
}

void printList(Session& s)
{
    Form1& f = s.form1();
    Printer* printer = s.printerFor(PrintJob::Lists);
    if (!printer)
        return;
    s.pointer.hourglass();
    Printer& p = *printer;
    p.setFontName(QStringLiteral("courier new"));
    p.setFontSize(10);
    p.setOrientation(2);
    for (int i = 0; i < f.List1->count(); ++i)
        p.print(f.List1->item(i)->text());
    p.endDoc();
    s.pointer.normal();
}

void addCodedRow(Form1& f, const QString& text, const QString& code, const QString& name, const QString& association)
{
    auto* item = new QListWidgetItem(text);
    item->setData(kRosterCodeRole, code);
    if (!code.isEmpty()) {
        item->setData(kRosterNameRole, name);
        item->setData(kRosterAssociationRole, association);
    }
    f.List1->addItem(item);
    f.List2->addItem(code);
}

} // namespace quendra
