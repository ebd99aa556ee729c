#include "printing/certificates.h"

#include "desk/form1.h"
#include "desk/roster.h"
#include "desk/rostertext.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "printing/form6.h"
#include "records/codes.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/roundednumber.h"
#include "records/scan.h"
#include "records/sidefiles.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>

namespace quendra {

namespace {

constexpr int kNameWidth = 31;

QString volunteerRow(const Cursor& course, const Cursor& enrollment)
{
    int attended = 0;
    const QString marks = presenceMarks(course, enrollment, &attended);
    return enrollment.field(fields::PRESNOME).leftJustified(kNameWidth, QLatin1Char(' '), true) + QLatin1Char('(')
           + QStringLiteral("%1").arg(attended, 2, 10, QLatin1Char('0')) + QLatin1Char(')') + marks;
}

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

void writeFailed(Session& s)
{
    s.pointer.normal();
    s.msg(QStringLiteral("Impossibile scrivere il file degli attestati %1. Nessun attestato stampato.")
              .arg(s.state.fileattestati));
}

} // namespace

int attendedDays(const QString& listRow)
{
    return leadingNumber(listRow.mid(32, 2)).value_or(0);
}

QByteArray certificateBlock(const QString& listRow)
{
    const QString name = trimBlanks(listRow.left(kNameWidth));
    const QString crlf = QStringLiteral("\r\n");
    return toWindows1252(QLatin1Char('|') + name + QLatin1Char('|') + crlf + QStringLiteral("| |") + crlf
                         + QStringLiteral("| |") + crlf + QStringLiteral("| |") + crlf);
}

bool emptyCertificateFile(const QString& path)
{
    return writeFileDurably(path, QByteArray());
}

std::optional<std::int16_t> minimumPresences(const QString& text)
{
    const std::optional<int> value = roundedWholeNumber(text, 5);
    if (!value || *value < -32768 || *value > 32767)
        return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

void listaattestati(Session& s)
{
    const DeskChoice choice = s.deskChoice();
    QListWidget* list = s.form6().List1;
    standOnDeskCourse(s);
    const Cursor& course = s.Data1();
    list->clear();
    list->addItem(choice.course + QStringLiteral(" del ") + choice.start);
    list->addItem(QString());
    list->addItem(dayHeaderRow(course));
    list->addItem(QString());

    Cursor& d4 = s.Data4();
    d4.setRecordSource(kEnrollmentsByName);
    d4.refresh();
    if (d4.bof())
        return;
    const QString name = choice.course;
    const bool sameEdition = course.field(fields::DATACORSO) == choice.start;
    walkCourseEnrollments(d4, name, [&](Cursor& c) {
        if (sameEdition)
            list->addItem(volunteerRow(course, c));
    });
}

bool stampaattestati(Session& s)
{
    QListWidget* list = s.form6().List1;
    const std::int16_t minimum = s.state.minpresenze;
    s.pointer.hourglass();
    // The whole file is made first and written once, so that the merge program never
    // finds half of it.
    QByteArray bytes;
    if (s.state.modoattestati == QLatin1String("T")) {
        for (int i = kFirstVolunteerRow; i < list->count(); ++i) {
            const QString row = list->item(i)->text();
            if (attendedDays(row) >= minimum)
                bytes += certificateBlock(row);
        }
        if (!writeFileDurably(s.state.fileattestati, bytes)) {
            writeFailed(s);
            return false;
        }
        startMerge(s);
    } else {
        int printed = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            if (item->isSelected() && attendedDays(item->text()) >= minimum) {
                bytes += certificateBlock(item->text());
                ++printed;
            }
        }
        if (!writeFileDurably(s.state.fileattestati, bytes)) {
            writeFailed(s);
            return false;
        }
        s.pointer.normal();
        s.msg(QStringLiteral("Attestati stampati:  ") + QString::number(printed));
    }
    s.pointer.normal();
    return true;
}

void startMerge(Session& s)
{
    const QString office = QString::fromLatin1(kMergeProgram);
    Launcher& launcher = s.launcher();
    if (launcher.onSearchPath(office)) {
        if (launcher.startProgram(office))
            return;
        s.pointer.normal();
        s.msg(QStringLiteral("Impossibile avviare il programma %1. Il file degli attestati %2 resta scritto: "
                             "la stampa degli attestati si può avviare a mano.")
                  .arg(office, s.state.fileattestati));
        return;
    }
    const QString own = QString::fromLatin1(kOwnMergeProgram);
    const DeskChoice choice = s.deskChoice();
    if (launcher.startCompanion(own,
                                {QDir::toNativeSeparators(s.workingFolder()), choice.course, choice.start,
                                 QString::number(s.state.minpresenze)},
                                s.workingFolder()))
        return;
    s.pointer.normal();
    s.msg(QStringLiteral("Impossibile avviare il programma degli attestati: %1 non è nel PATH e %2 non si trova. "
                         "Il file degli attestati %3 resta scritto: la stampa degli attestati si può avviare a mano.")
              .arg(office, own, s.state.fileattestati));
}

} // namespace quendra
