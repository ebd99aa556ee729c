/*
 * Turns the enrollments of the course chosen on the desk into a participation workbook, then opens
 * it. Title, dates and rows are first gathered in one ParticipationTable and only then handed to
 * the workbook writer, so a failed read or an empty result leaves no file. A failure ends the run
 * early, and the closing OK is shown only once the file has been both written and opened.
 */
#include "statistics/statistica.h"

#include "deskapi/deskview.h"
#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "platform/formcombo.h"
#include "records/enrollments.h"
#include "records/records.h"
#include "records/scan.h"
#include "statistics/workbook.h"

#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QLocale>

namespace quendra {

void statistica(Workspace& ws, WindowServices& ui, const DeskChoice& choice)
{
    statistica(ws, ui, choice, QLocale::system().decimalPoint());
}

void statistica(Workspace& ws, WindowServices& ui, const DeskChoice& choice, const QString& decimalSeparator)
{
    const QString course = choice.course;
    if (course.isEmpty()) {
        ui.msg(QStringLiteral("Scegli il corso"));
        return;
    }

    // Title, dates and the start-date filter come from the course row the course box
    // positioned; the rows from the box's text.
    Cursor& d1 = ws.Data1();
    ParticipationTable table;
    const Course edition = readCourse(d1);
    table.title = edition.name;
    for (int k = 0; k < kCourseDays; ++k)
        table.dates[k] = edition.day[k];
    const bool startMatches = edition.start == choice.start;

    Cursor& d4 = ws.Data4();
    d4.setRecordSource(kEnrollmentsByAssociation);
    // Rows of the course only; the cursor ends past its last row all the same.
    const StoreStatus read = walkCourseEnrollments(d4, course, [&](Cursor& row) {
        // With another start date no row is counted, blocks stays empty and the run ends at the
        // no-enrollments message.
        if (!startMatches)
            return;
        const Enrollment e = readEnrollment(row);
        // Only the last block is compared, so rows must come grouped by association: the order A,
        // B, A would give two blocks named A.
        if (table.blocks.empty() || table.blocks.back().name != e.association)
            table.blocks.push_back(AssociationBlock{e.association, 0, {}});
        AssociationBlock& b = table.blocks.back();
        ++b.enrolled;
        // Any text in the day counts as a presence, even one that differs from the course's date
        // for it.
        for (int k = 0; k < kCourseDays; ++k)
            if (!e.day[k].isEmpty())
                ++b.present[k];
    });
    if (read != StoreStatus::Ok)
        return; // the store has told the user

    if (table.blocks.empty()) {
        ui.msg(QStringLiteral("Nessun iscritto al corso con questa data di inizio: la statistica non è stata creata."));
        return;
    }

    const QString path = newWorkbookPath(ws.workingFolder(), course, QDateTime::currentDateTime());
    const QString shown = QDir::toNativeSeparators(path);
    if (!writeParticipationWorkbook(path, table, decimalSeparator)) {
        ui.msg(QStringLiteral("Impossibile scrivere il file della statistica:\n%1").arg(shown));
        return;
    }
    if (!ui.launcher().openDocument(path)) {
        ui.msg(
            QStringLiteral("La statistica è stata salvata nel file\n%1\nma nessun programma può aprirlo.").arg(shown));
        return;
    }
    ui.msg(QStringLiteral("OK"));
}

} // namespace quendra
