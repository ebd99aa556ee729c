/*
 * Turns the certificate data file of one course edition into a PDF for each association.
 * makeCertificates drives the run: it loads the template, parses the names, has readAttendance
 * match them to the enrollments, releases the store, and only then draws. The match is recorded
 * once, in each volunteer's certificate flag, and the cover, the outcome texts, the certificate
 * pages and the counts all go by that flag. Finished PDFs wait as uncommitted save files until the
 * last one is complete. What goes wrong before that is thrown as PackError or TemplateError.
 */
#include "certificatepack.h"

#include "records/alphabetical.h"
#include "records/archivelocation.h"
#include "records/enrollments.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/sidefiles.h"
#include "records/store.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <memory>

namespace quendra::attestati {

namespace {

constexpr int kNameWidth = 31; // the name as the certificates window writes it
// Dots per inch, shared by the PDF writer, mm() and the page rectangles. If one of them used
// another value, the drawing would no longer fit the sheet.
constexpr int kResolution = 600;
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kSans = QStringLiteral("Liberation Sans");

// Strips only the plain space, where QString::trimmed would also take tabs and no-break spaces; a
// text made of blanks alone comes out empty. readAttendance compares the result byte for byte, so
// stripping more or less here changes which names match.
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

// For messages only. certificateNames accepts the line "||" as an empty name, and without the
// placeholder the problem text would begin with a bare colon.
QString shown(const QByteArray& name)
{
    return name.isEmpty() ? QStringLiteral("(nome vuoto)") : fromWindows1252(name);
}

// Rounds to the nearest whole number: 2 days of 3 are 66.67 and give "67%". The guard covers a
// course with no dates, where the division would have a zero divisor.
QString percentage(int attended, int total)
{
    if (total <= 0)
        return QStringLiteral("0%");
    return QString::number(qRound(100.0 * attended / total)) + QLatin1Char('%');
}

// Puts a hyphen in place of each control character and of the nine characters Windows refuses in
// file names, so "A/B: 1" becomes "A-B- 1". Different texts can end up equal, as "A/B" and "A:B"
// do; makeCertificates numbers the files when that happens.
QString safeForFileName(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('-');
    }
    return out;
}

// Both packFileName and the removal of old files in makeCertificates build on this prefix. If the
// two ever differed, files of an earlier run would no longer be recognised as belonging to the
// course edition.
QString coursePrefix(const QString& course, const QString& start)
{
    return QStringLiteral("Attestati %1 %2 - ").arg(safeForFileName(course), safeForFileName(start));
}

// Converts to the writer's units: 25.4 mm are 600 units, so the 20 mm margin of the cover is about
// 472.
double mm(double millimetres)
{
    return millimetres * kResolution / 25.4;
}

QFont font(const QString& family, double points, bool bold = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// With zero margins the painter's origin is the corner of the sheet, which is what the drawing
// functions assume when they add their own margins with mm().
QPageLayout a4(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0));
}

// The keys have to be the names in knownFields(): parseTemplate lets a template use any of those,
// and one left out here would have no value to print. For a course with no dates, value(0) gives
// an empty text by itself, while last() needs the check because it may not be called on an empty
// list.
FieldValues fieldValues(const CourseAttendance& course, const QString& association, const Volunteer& v)
{
    const int total = static_cast<int>(course.days.size());
    const int attended = static_cast<int>(v.daysAttended.size());
    return {
        {QStringLiteral("NOME"), v.name},
        {QStringLiteral("ASSOCIAZIONE"), association},
        {QStringLiteral("CORSO"), course.course},
        {QStringLiteral("GIORNI"), v.daysAttended.join(QStringLiteral(", "))},
        {QStringLiteral("PRESENZE"), QString::number(attended)},
        {QStringLiteral("TOTALE"), QString::number(total)},
        {QStringLiteral("PERCENTUALE"), percentage(attended, total)},
        {QStringLiteral("DATAINIZIO"), course.days.value(0)},
        {QStringLiteral("DATAFINE"), course.days.isEmpty() ? QString() : course.days.last()},
    };
}

// The certificate flag is tested first, so a volunteer named in the data file counts as
// "attestato" even with fewer days than the minimum. The minimum only explains why someone has
// none: with a minimum of 3, an unnamed volunteer with 2 days is below it, and one with 4 was not
// included in the printing.
QString outcome(const Volunteer& v, int total, int minimum)
{
    const int attended = static_cast<int>(v.daysAttended.size());
    if (v.certificate)
        return QStringLiteral("attestato");
    if (attended < minimum)
        return QStringLiteral("nessun attestato: %1 presenze su %2, minimo richiesto %3")
            .arg(attended)
            .arg(total)
            .arg(minimum);
    return QStringLiteral("nessun attestato: non compreso nella stampa");
}

// The association's cover: the course and its days, then every enrolled volunteer with
// the days attended and whether a certificate follows; further pages when it is long.
void drawCover(QPainter& p, QPdfWriter& writer, const CourseAttendance& course, const Association& association,
               int minimum)
{
    const QRectF page = a4(QPageLayout::Portrait).fullRectPixels(kResolution);
    const double left = mm(20);
    const double width = page.width() - 2 * mm(20);
    const double bottom = page.height() - mm(20);
    double y = mm(20);
    // Draws one wrapped paragraph at y and moves y below it, so the order of the calls is the
    // order on the page. It never starts a new page; only row does.
    auto text = [&](const QString& s, const QFont& f, double gapAfter) {
        p.setFont(f);
        const QRectF r(left, y, width, bottom - y);
        const QRectF used = p.boundingRect(r, Qt::TextWordWrap, s);
        p.drawText(r, Qt::TextWordWrap, s);
        y += used.height() + gapAfter;
    };
    const int total = static_cast<int>(course.days.size());
    int given = 0;
    for (const Volunteer& v : association.volunteers)
        given += v.certificate ? 1 : 0;

    p.setPen(Qt::black);
    text(QStringLiteral("Attestati di partecipazione"), font(kSans, 11), mm(2));
    text(association.name, font(kSans, 20, true), mm(4));
    text(QStringLiteral("Corso: %1").arg(course.course), font(kSans, 14, true), mm(2));
    text(QStringLiteral("Dal %1 al %2, %3 %4: %5.")
             .arg(course.days.value(0), course.days.isEmpty() ? QString() : course.days.last())
             .arg(total)
             .arg(total == 1 ? QStringLiteral("giornata") : QStringLiteral("giornate"),
                  course.days.join(QStringLiteral(", "))),
         font(kSans, 10), mm(1));
    text(QStringLiteral("Minimo di presenze per l'attestato: %1. In questo fascicolo %2 %3 per %4 %5.")
             .arg(minimum)
             .arg(given)
             .arg(given == 1 ? QStringLiteral("attestato") : QStringLiteral("attestati"))
             .arg(association.volunteers.size())
             .arg(association.volunteers.size() == 1 ? QStringLiteral("iscritto") : QStringLiteral("iscritti")),
         font(kSans, 10), mm(6));

    // Columns: volunteer, code, days attended, outcome.
    const double columns[] = {left, left + width * 0.36, left + width * 0.48, left + width * 0.62, left + width};
    const QFont cell = font(kSans, 9.5);
    // Measures the four cells before drawing any of them, because the tallest one sets the height
    // of the row and decides whether it still fits. If it does not, the whole row moves to a new
    // page, so its cells stay side by side. The five column edges bound four cells, each ending 2
    // mm short of the next.
    auto row = [&](const QStringList& cells, const QFont& f) {
        p.setFont(f);
        double height = 0;
        for (int c = 0; c < 4; ++c) {
            const QRectF r(columns[c], y, columns[c + 1] - columns[c] - mm(2), bottom);
            height = std::max(height, p.boundingRect(r, Qt::TextWordWrap, cells[c]).height());
        }
        if (y + height > bottom) {
            writer.newPage();
            y = mm(20);
        }
        for (int c = 0; c < 4; ++c)
            p.drawText(QRectF(columns[c], y, columns[c + 1] - columns[c] - mm(2), height), Qt::TextWordWrap, cells[c]);
        y += height + mm(1.5);
    };
    const QStringList header{QStringLiteral("Volontario"), QStringLiteral("Codice"), QStringLiteral("Presenze"),
                             QStringLiteral("Esito")};
    row(header, font(kSans, 9.5, true));
    // row has already left 1.5 mm below the header, so going back 1 mm puts the line half a
    // millimetre under the header's text.
    p.drawLine(QPointF(left, y - mm(1)), QPointF(left + width, y - mm(1)));
    for (const Volunteer& v : association.volunteers) {
        const int attended = static_cast<int>(v.daysAttended.size());
        row({v.name, v.code, QStringLiteral("%1 su %2 (%3)").arg(attended).arg(total).arg(percentage(attended, total)),
             outcome(v, total, minimum)},
            cell);
    }
}

// Expects the writer to be on a fresh page in the template's orientation. The logo and the title
// push y downwards, the signatures hang at a fixed distance from the bottom edge, and the body
// text gets the room left between them.
void drawCertificate(QPainter& p, QPdfWriter& writer, const CertificateTemplate& t, const FieldValues& values)
{
    const QRectF page = a4(t.orientation).fullRectPixels(kResolution);
    const double margin = mm(22);
    const double width = page.width() - 2 * margin;
    p.setPen(QPen(Qt::black, mm(0.6)));
    p.drawRect(page.adjusted(mm(10), mm(10), -mm(10), -mm(10)));
    p.setPen(QPen(Qt::black, mm(0.2)));
    p.drawRect(page.adjusted(mm(12), mm(12), -mm(12), -mm(12)));

    double y = margin;
    if (!t.logo.isNull()) {
        // Fits the logo into a box as wide as the text and 28 mm high, keeping its proportions;
        // small images are enlarged too. A square logo comes out 28 by 28 mm.
        const QSizeF size = QSizeF(t.logo.size()).scaled(QSizeF(width, mm(28)), Qt::KeepAspectRatio);
        p.drawImage(QRectF(page.center().x() - size.width() / 2, y, size.width(), size.height()), t.logo);
        y += size.height() + mm(6);
    }
    if (!t.title.isEmpty()) {
        p.setFont(font(kSerif, 30, true));
        const QString title = fillFields(t.title, values);
        const QRectF r(margin, y, width, page.height());
        const QRectF used = p.boundingRect(r, Qt::AlignHCenter | Qt::TextWordWrap, title);
        p.drawText(r, Qt::AlignHCenter | Qt::TextWordWrap, title);
        y += used.height() + mm(8);
    }

    QString html;
    for (const QString& line : t.body) {
        // An empty paragraph would have no height of its own, so a non-breaking space keeps the
        // blank line the template asked for.
        if (line.isEmpty())
            html += QStringLiteral("<p align=\"center\" style=\"margin:0\">&nbsp;</p>");
        else if (isFieldAlone(line))
            html += QStringLiteral("<p align=\"center\" style=\"margin-top:6pt;margin-bottom:6pt;font-size:22pt\">")
                    + fillFieldsAsHtml(line, values) + QStringLiteral("</p>");
        else
            html += QStringLiteral("<p align=\"center\" style=\"margin:0\">") + fillFieldsAsHtml(line, values)
                    + QStringLiteral("</p>");
    }
    // The text stands in the middle of the room between the title and the signatures.
    const double signatureTop = page.height() - margin - mm(22);
    QTextDocument doc;
    // Makes the document measure its fonts at the writer's resolution. Without it the text would
    // be laid out for the screen while its width is given in 600 dpi units, and would come out far
    // too small.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(font(kSerif, 16));
    // Removes the document's own margin, so the text is centred over exactly the width used by the
    // title.
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    doc.setTextWidth(width);
    // Keeps 6 mm free above the signatures. Half of the spare room goes above the text: with 100
    // mm of room and 60 mm of text it starts 20 mm down. A text taller than the room starts right
    // at y, never above it, where it would cover the title.
    const double room = signatureTop - mm(6) - y;
    p.save();
    p.translate(margin, y + std::max(0.0, (room - doc.size().height()) / 2));
    doc.drawContents(&p);
    p.restore();

    // Place and date on the left, the signatures beside one another on the right.
    p.setFont(font(kSerif, 12));
    p.setPen(QPen(Qt::black, mm(0.2)));
    if (!t.placeAndDate.isEmpty())
        p.drawText(QRectF(margin, signatureTop, width * 0.45, mm(20)), Qt::TextWordWrap,
                   fillFields(t.placeAndDate, values));
    QStringList captions;
    for (const QString& s : t.signatures)
        captions << fillFields(s, values);
    if (!captions.isEmpty()) {
        // With a place and date line on the left, the signatures share the right 55% of the width,
        // otherwise all of it. On a landscape sheet the width is 297 - 44 = 253 mm, so two
        // signatures get about 69.6 mm each, less 3 mm on either side.
        const double area = t.placeAndDate.isEmpty() ? width : width * 0.55;
        const double each = area / captions.size();
        double x = margin + width - area;
        for (const QString& caption : captions) {
            const QRectF cell(x + mm(3), signatureTop, each - mm(6), mm(20));
            p.drawText(cell, Qt::AlignHCenter | Qt::TextWordWrap, caption);
            p.drawLine(QPointF(cell.left(), cell.bottom()), QPointF(cell.right(), cell.bottom()));
            x += each;
        }
    }
}

} // namespace

// Each certificate is a block of four lines: the name between bars, then three lines holding "|
// |". Eight lines thus give two names, and an empty file gives none. Names keep the file's order
// and may repeat; readAttendance deals with repetitions.
QList<QByteArray> certificateNames(const QByteArray& file)
{
    const QString name = QStringLiteral("volcert02.txt");
    QList<QByteArray> lines = file.split('\n');
    // Splitting leaves an empty last element after a final newline. Only that one is dropped, so a
    // further blank line is still checked and refused.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    QList<QByteArray> names;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const bool first = i % 4 == 0;
        // The length check keeps out a single "|", which both starts and ends with a bar but has
        // no room for a name between two of them.
        const bool good = first ? line.size() >= 2 && line.startsWith('|') && line.endsWith('|') : line == "| |";
        if (!good)
            throw PackError(QStringLiteral("%1, riga %2: \"%3\" non è una riga di un attestato (%4).")
                                .arg(name)
                                .arg(i + 1)
                                .arg(fromWindows1252(line),
                                     first ? QStringLiteral("attesa |NOME|") : QStringLiteral("attesa | |")));
        if (first)
            names << line.mid(1, line.size() - 2);
    }
    if (lines.size() % 4 != 0)
        throw PackError(QStringLiteral("%1, riga %2: l'ultimo attestato è incompleto (ogni attestato è di 4 righe).")
                            .arg(name)
                            .arg(lines.size()));
    return names;
}

CourseAttendance readAttendance(Store& store, const Request& request, const QList<QByteArray>& names)
{
    Cursor& courses = store.Data1;
    courses.refresh();
    if (!courses.seek({{fields::CORSO, request.course}}))
        throw PackError(QStringLiteral("Il corso \"%1\" non è nell'archivio.").arg(request.course));
    const quendra::Course course = readCourse(courses);
    // The record is found by course name alone, so the start date is compared as well. Otherwise
    // the certificates of one edition could be filled with the days of another edition of the same
    // name.
    if (course.start != request.start)
        throw PackError(QStringLiteral("Il corso \"%1\" dell'archivio comincia il %2, non il %3.")
                            .arg(request.course, course.start, request.start));
    CourseAttendance out;
    out.course = request.course;
    out.start = request.start;
    // Unused day slots are left out, so the size of out.days is the number of course days that the
    // totals and percentages are based on.
    for (const QString& day : course.day)
        if (!day.isEmpty())
            out.days << day;

    // Keeps the association and the comparable name beside each volunteer until the matching is
    // done; only the Volunteer part goes into the result.
    struct Enrolled {
        Volunteer volunteer;
        QString association;
        QByteArray fileName;
    };
    std::vector<Enrolled> enrolled;
    Cursor& enrollments = store.Data4;
    // The grouping at the end keeps the rows in the order they arrive, so the order of the
    // volunteers on the covers comes from this record source.
    enrollments.setRecordSource(kEnrollmentsByName);
    const StoreStatus read = walkCourseEnrollments(enrollments, request.course, [&](Cursor& c) {
        const Enrollment row = readEnrollment(c);
        Enrolled e;
        e.volunteer.name = row.name;
        e.volunteer.code = row.code;
        e.association = row.association;
        // A day counts as attended when the enrollment holds the same date in the same slot as the
        // course. The test for an empty course day is needed because two empty slots are equal too
        // and would count as a presence.
        for (int k = 0; k < kCourseDays; ++k)
            if (!course.day[k].isEmpty() && row.day[k] == course.day[k])
                e.volunteer.daysAttended << course.day[k];
        // The name is cut to 31 characters first and trimmed afterwards, since the cut itself can
        // leave a blank at the end. It is then encoded as Windows-1252, because the names from the
        // file are still raw bytes in that encoding.
        e.fileName = toWindows1252(trimBlanks(e.volunteer.name.left(kNameWidth)));
        enrolled.push_back(std::move(e));
    });
    // Checked before any matching: with a list read only in part, names would be reported as not
    // enrolled although they are.
    if (read != StoreStatus::Ok)
        throw PackError(QStringLiteral("Impossibile leggere le iscrizioni: %1").arg(enrollments.lastError()));

    // A name earns a certificate only if exactly one enrollment matches it. With two matches
    // nothing tells whose it is, so neither gets one. The flag also marks names already used: if
    // the file holds the same name twice and one volunteer bears it, the first sets the flag and
    // the second becomes a problem line.
    for (const QByteArray& name : names) {
        std::vector<size_t> found;
        for (size_t i = 0; i < enrolled.size(); ++i)
            if (enrolled[i].fileName == name)
                found.push_back(i);
        if (found.empty()) {
            out.problems
                << QStringLiteral("%1: nessun iscritto al corso con questo nome, nessun attestato.").arg(shown(name));
        } else if (found.size() > 1) {
            out.problems << QStringLiteral("%1: %2 iscritti al corso con questo nome, nessun attestato.")
                                .arg(shown(name))
                                .arg(found.size());
        } else if (enrolled[found[0]].volunteer.certificate) {
            out.problems
                << QStringLiteral("%1: ripetuto nel file degli attestati, un solo attestato.").arg(shown(name));
        } else {
            enrolled[found[0]].volunteer.certificate = true;
            ++out.certificates;
        }
    }

    QStringList associations;
    for (const Enrolled& e : enrolled)
        if (!associations.contains(e.association))
            associations << e.association;
    // alphabeticalOrder yields positions in the list, not names. Each volunteer falls into exactly
    // one group, as the names in the list are distinct; an empty association name forms a group
    // like the others.
    for (const qsizetype i : alphabeticalOrder(associations)) {
        Association a{associations[i], {}};
        for (const Enrolled& e : enrolled)
            if (e.association == a.name)
                a.volunteers.push_back(e.volunteer);
        out.associations.push_back(std::move(a));
    }
    return out;
}

// Two associations can produce the same name once forbidden characters are replaced, so the caller
// has to check for that. An empty association is spelled out, or the name would end in a bare
// hyphen.
QString packFileName(const QString& course, const QString& start, const QString& association)
{
    QString date = start;
    date.replace(QLatin1Char('/'), QLatin1Char('-'));
    return coursePrefix(course, date)
           + (association.isEmpty() ? QStringLiteral("senza associazione") : safeForFileName(association))
           + QStringLiteral(".pdf");
}

// The resolution and the portrait layout are set before painting begins because the cover is the
// first page, which begin() opens. The caller keeps ownership of the device and must leave it open
// until this returns.
bool writeAssociationPdf(QIODevice* device, const CourseAttendance& course, const Association& association,
                         const CertificateTemplate& page, int minimum)
{
    QPdfWriter writer(device);
    writer.setResolution(kResolution);
    writer.setTitle(QStringLiteral("Attestati %1 del %2 - %3").arg(course.course, course.start, association.name));
    writer.setCreator(QStringLiteral("QUENDRA quendra-attestati"));
    writer.setPageLayout(a4(QPageLayout::Portrait));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    drawCover(p, writer, course, association, minimum);
    for (const Volunteer& v : association.volunteers) {
        if (!v.certificate)
            continue;
        // A new layout applies from the next page on, so it has to be set before newPage(); the
        // other way round, the first certificate would get the cover's orientation.
        writer.setPageLayout(a4(page.orientation));
        writer.newPage();
        drawCertificate(p, writer, page, fieldValues(course, association.name, v));
    }
    return p.end();
}

// All the input is read and checked before the output folder is created, so a wrong template, name
// file or course leaves no trace in "Attestati".
Result makeCertificates(const Request& request)
{
    const QDir folder(request.folder);
    if (!folder.exists())
        throw PackError(QStringLiteral("La cartella %1 non esiste.").arg(QDir::toNativeSeparators(request.folder)));
    // Comes after the check on the folder because loadTemplate writes a default template there
    // when it finds none.
    const CertificateTemplate page = loadTemplate(request.folder);

    const QString dataPath = folder.filePath(QStringLiteral("volcert02.txt"));
    QFile data(dataPath);
    if (!data.open(QIODevice::ReadOnly))
        throw PackError(QStringLiteral("Manca il file degli attestati %1: lo scrive \"Stampa tutti\" o \"Stampa "
                                       "selezionati\" della finestra Stampa Attestati.")
                            .arg(QDir::toNativeSeparators(dataPath)));
    const QList<QByteArray> names = certificateNames(data.readAll());

    std::unique_ptr<Store> store;
    try {
        const ArchiveLocation where = archiveLocation(request.folder);
        // A folder with no archive gets none made here.
        if (!where.onServer())
            for (const char* file : {"corsi.mdb", "PRESENZE.mdb"})
                if (!folder.exists(QString::fromLatin1(file)))
                    throw PackError(QStringLiteral("Nella cartella %1 non c'è l'archivio di QUENDRA (manca %2).")
                                        .arg(QDir::toNativeSeparators(request.folder), QString::fromLatin1(file)));
        store = openArchive(where);
    } catch (const StoreOpenError& e) {
        throw PackError(e.message());
    }
    const CourseAttendance course = readAttendance(*store, request, names);
    // Everything the drawing needs has been copied into course, so the archive is not held open
    // while the PDFs are written.
    store.reset();

    Result result;
    result.outputFolder = folder.filePath(QString::fromLatin1(kOutputFolder));
    result.certificates = course.certificates;
    result.problems = course.problems;
    const QString shownFolder = QDir::toNativeSeparators(result.outputFolder);
    // mkpath also succeeds when the folder is already there; the second test confirms that the
    // path really is a folder.
    if (!QDir().mkpath(result.outputFolder) || !QFileInfo(result.outputFolder).isDir())
        throw PackError(
            QStringLiteral("Impossibile creare la cartella %1. Nessun attestato è stato scritto.").arg(shownFolder));

    // Every file is written whole under a temporary name first; only when all of them are
    // complete do they take their places, so a failure leaves the old ones as they were.
    QDir out(result.outputFolder);
    // Owns the files still waiting under temporary names. When an exception leaves this function,
    // their destructors discard whatever was not committed.
    std::vector<std::unique_ptr<QSaveFile>> pending;
    QStringList taken;
    for (const Association& a : course.associations) {
        QString name = packFileName(course.course, course.start, a.name);
        // Compared without regard to case, since on some file systems "Alfa.pdf" and "ALFA.pdf"
        // are one file. Associations "A/B" and "A:B" both give "A-B", so the second becomes "A-B
        // (2)".
        for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
            name = packFileName(course.course, course.start, a.name + QStringLiteral(" (%1)").arg(n));
        taken << name;
        auto file = std::make_unique<QSaveFile>(out.filePath(name));
        // flush comes last so that a write error, such as a full disk, shows up here, while no
        // file has taken its place yet.
        const bool written = file->open(QIODevice::WriteOnly)
                             && writeAssociationPdf(file.get(), course, a, page, request.minimum)
                             && file->error() == QFileDevice::NoError && file->flush();
        if (!written)
            throw PackError(QStringLiteral("Impossibile scrivere %1: %2. Nessun attestato è stato cambiato.")
                                .arg(QDir::toNativeSeparators(out.filePath(name)), file->errorString()));
        int given = 0;
        for (const Volunteer& v : a.volunteers)
            given += v.certificate ? 1 : 0;
        // files and pending grow together, one entry each per association; the commit loop relies
        // on equal indexes to name the file that failed.
        result.files.push_back({out.filePath(name), a.name, given});
        pending.push_back(std::move(file));
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!pending[i]->commit())
            throw PackError(QStringLiteral("Impossibile scrivere %1: %2.")
                                .arg(QDir::toNativeSeparators(result.files[i].path), pending[i]->errorString()));
    }
    // The course's files of an earlier run that this one did not write again.
    QString date = course.start;
    date.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString prefix = coursePrefix(course.course, date);
    // Runs after the commits, so an old PDF goes only once the new ones are in place. This
    // removes, for example, the file of an association that no longer has anyone enrolled. The
    // date and the " - " in the prefix keep the course "Base" from matching the files of "Base 2".
    for (const QString& old : out.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
        if (old.startsWith(prefix) && !taken.contains(old))
            out.remove(old);
    }
    return result;
}

} // namespace quendra::attestati
