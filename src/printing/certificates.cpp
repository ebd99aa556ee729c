/*
 * Lists a course's volunteers with their days attended, and turns the rows of that list into the
 * data file for the merge program. The row text is itself the data: volunteerRow puts the name and
 * the count at fixed positions, and attendedDays and certificateBlock read them back from there,
 * so the three must change together. stampaattestati takes the mode and the minimum from ws.state,
 * which the caller sets first. It starts the merge itself for all rows, but leaves that to the
 * caller for selected ones.
 */
#include "printing/certificates.h"

#include "deskapi/deskcourse.h"
#include "deskapi/deskview.h"
#include "deskapi/rostertext.h"
#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "platform/formcombo.h"
#include "records/codes.h"
#include "records/enrollments.h"
#include "records/records.h"
#include "records/roundednumber.h"
#include "records/scan.h"
#include "records/sidefiles.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>

namespace quendra {

namespace {

constexpr int kNameWidth = 31;

// The name is cut or padded to 31 characters, then come the bracketed two-digit count and the day
// marks. Five days attended gives "(05)", with the digits at indexes 32 and 33, where attendedDays
// looks for them.
QString volunteerRow(const CourseDays& course, const Enrollment& enrollment)
{
    int attended = 0;
    const QString marks = presenceMarks(course, enrollment.day, &attended);
    return enrollment.name.leftJustified(kNameWidth, QLatin1Char(' '), true) + QLatin1Char('(')
           + QStringLiteral("%1").arg(attended, 2, 10, QLatin1Char('0')) + QLatin1Char(')') + marks;
}

// Removes spaces only, not tabs or other white space; a text of nothing but spaces becomes empty.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

void writeFailed(Workspace& ws, WindowServices& ui)
{
    ui.pointer.normal();
    ui.msg(QStringLiteral("Impossibile scrivere il file degli attestati %1. Nessun attestato stampato.")
               .arg(ws.state.fileattestati));
}

} // namespace

int attendedDays(const QString& listRow)
{
    return leadingNumber(listRow.mid(32, 2)).value_or(0);
}

QByteArray certificateBlock(const QString& listRow)
{
    // The name comes from the padded column, so one longer than 31 characters reaches the
    // certificate already cut.
    const QString name = trimBlanks(listRow.left(kNameWidth));
    const QString crlf = QStringLiteral("\r\n");
    return toWindows1252(QLatin1Char('|') + name + QLatin1Char('|') + crlf + QStringLiteral("| |") + crlf
                         + QStringLiteral("| |") + crlf + QStringLiteral("| |") + crlf);
}

bool emptyCertificateFile(const QString& path)
{
    // The file stays in place with no content; it is not deleted.
    return writeFileDurably(path, QByteArray());
}

std::optional<std::int16_t> minimumPresences(const QString& text)
{
    const std::optional<int> value = roundedWholeNumber(text, 5);
    // Five digits can still exceed 16 bits: 32767 is accepted, 40000 is refused.
    if (!value || *value < -32768 || *value > 32767)
        return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

void listaattestati(Workspace& ws, const DeskChoice& choice, QListWidget* list)
{
    // readCourse reads the record Data1 stands on, so the cursor has to be moved first.
    standOnDeskCourse(ws.Data1(), choice.course);
    const Course course = readCourse(ws.Data1());
    list->clear();
    // These four title rows are what kFirstVolunteerRow counts; adding or removing one means
    // changing that constant.
    list->addItem(choice.course + QStringLiteral(" del ") + choice.start);
    list->addItem(QString());
    list->addItem(dayHeaderRow(course.day));
    list->addItem(QString());

    Cursor& d4 = ws.Data4();
    d4.setRecordSource(kEnrollmentsByName);
    d4.refresh();
    // No enrollments at all: the list keeps its title rows alone.
    if (d4.bof())
        return;
    const QString name = choice.course;
    // The walk goes by course name, so the start date is compared separately. When the course
    // record has another start date than the chosen one, no volunteer is listed.
    const bool sameEdition = course.start == choice.start;
    walkCourseEnrollments(d4, name, [&](Cursor& c) {
        if (sameEdition)
            list->addItem(volunteerRow(course.day, readEnrollment(c)));
    });
}

bool stampaattestati(Workspace& ws, WindowServices& ui, const DeskChoice& choice, const QListWidget* list)
{
    const std::int16_t minimum = ws.state.minpresenze;
    ui.pointer.hourglass();
    // The whole file is made first and written once, so that the merge program never
    // finds half of it.
    QByteArray bytes;
    if (ws.state.modoattestati == CertificateMode::All) {
        // Starts below the title rows, which would otherwise pass as volunteers with 0 days when
        // the minimum is 0 or negative.
        for (int i = kFirstVolunteerRow; i < list->count(); ++i) {
            const QString row = list->item(i)->text();
            if (attendedDays(row) >= minimum)
                bytes += certificateBlock(row);
        }
        // The file is written even when no row reaches the minimum, so names from an earlier print
        // do not remain in it.
        if (!writeFileDurably(ws.state.fileattestati, bytes)) {
            writeFailed(ws, ui);
            return false;
        }
        // A merge program that fails to start gives its own message but does not change the
        // result, which tells only whether the file was written.
        startMerge(ws, ui, choice);
    } else {
        int printed = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            if (item->isSelected() && attendedDays(item->text()) >= minimum) {
                bytes += certificateBlock(item->text());
                ++printed;
            }
        }
        if (!writeFileDurably(ws.state.fileattestati, bytes)) {
            writeFailed(ws, ui);
            return false;
        }
        // The pointer goes back to normal before the message, which would otherwise appear under
        // the hourglass.
        ui.pointer.normal();
        ui.msg(QStringLiteral("Attestati stampati:  ") + QString::number(printed));
    }
    ui.pointer.normal();
    return true;
}

void startMerge(Workspace& ws, WindowServices& ui, const DeskChoice& choice)
{
    const QString office = QString::fromLatin1(kMergeProgram);
    Launcher& launcher = ui.launcher();
    // The companion is tried only when the office program is not on the search path. If that one
    // is found but does not start, the user is told and nothing else is launched.
    if (launcher.onSearchPath(office)) {
        if (launcher.startProgram(office))
            return;
        ui.pointer.normal();
        ui.msg(QStringLiteral("Impossibile avviare il programma %1. Il file degli attestati %2 resta scritto: "
                              "la stampa degli attestati si può avviare a mano.")
                   .arg(office, ws.state.fileattestati));
        return;
    }
    const QString own = QString::fromLatin1(kOwnMergeProgram);
    // The working folder is passed twice: as the first argument, with native separators, and as
    // the last parameter of the call.
    if (launcher.startCompanion(own,
                                {QDir::toNativeSeparators(ws.workingFolder()), choice.course, choice.start,
                                 QString::number(ws.state.minpresenze)},
                                ws.workingFolder()))
        return;
    ui.pointer.normal();
    ui.msg(QStringLiteral("Impossibile avviare il programma degli attestati: %1 non è nel PATH e %2 non si trova. "
                          "Il file degli attestati %3 resta scritto: la stampa degli attestati si può avviare a mano.")
               .arg(office, own, ws.state.fileattestati));
}

} // namespace quendra
