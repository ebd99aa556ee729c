#pragma once
// The certificates of one course edition: the names of the certificate data file found
// among the course's enrollments, one PDF per association in "Attestati" (a cover with
// the attendance of every enrolled volunteer, then one page per certificate).
#include "certificatetemplate.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace quendra {
class Store;
}

namespace quendra::attestati {

inline constexpr const char* kOutputFolder = "Attestati";

struct Request {
    QString folder; // the working folder
    QString course;
    QString start; // GG/MM/AAAA
    int minimum = 1;
};

// A failure that leaves every output file as it was; message() is Italian.
class PackError {
public:
    explicit PackError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct Volunteer {
    QString name;
    QString code;
    QStringList daysAttended; // the course dates the volunteer attended
    bool certificate = false; // named in the certificate data file
};

struct Association {
    QString name;
    std::vector<Volunteer> volunteers; // in name order
};

struct CourseAttendance {
    QString course;
    QString start;
    QStringList days;                      // the course's dates, in order
    std::vector<Association> associations; // every association with volunteers enrolled, by name
    QStringList problems;                  // the file's names given no certificate, and why
    int certificates = 0;
};

// The names of the certificate data file, as its bytes hold them (Windows-1252). Throws
// PackError, naming the line, for a file that is not blocks of four such lines.
QList<QByteArray> certificateNames(const QByteArray& file);

// The course edition from the archive and the file's names matched to its enrollments
// (by the name as the certificates window wrote it). Throws PackError when the course
// edition is not in the archive.
CourseAttendance readAttendance(Store& store, const Request& request, const QList<QByteArray>& names);

// "Attestati CORSO 01-03-2021 - ASSOCIAZIONE.pdf", with nothing a file name cannot hold.
QString packFileName(const QString& course, const QString& start, const QString& association);

// Writes the PDF of one association into device; false when the device refused.
bool writeAssociationPdf(QIODevice* device, const CourseAttendance& course, const Association& association,
                         const CertificateTemplate& page, int minimum);

struct PackFile {
    QString path;
    QString association;
    int certificates = 0;
};

struct Result {
    QString outputFolder;
    std::vector<PackFile> files; // in association order
    int certificates = 0;
    QStringList problems;
};

// The whole run: template, certificate data file, archive, PDFs. Each run replaces the
// course edition's files in "Attestati" and leaves every other file there alone; when a
// file cannot be written, none is replaced. Throws TemplateError or PackError.
Result makeCertificates(const Request& request);

} // namespace quendra::attestati
