#pragma once
// The certificate page as the office sets it in "attestato.ini" in the working folder:
// title, lines of text with fields, place and date, signature captions, logo, orientation.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>

namespace quendra::attestati {

inline constexpr const char* kTemplateFile = "attestato.ini";
inline constexpr int kMaxSignatures = 3;

struct CertificateTemplate {
    QString title;
    QStringList body; // one centred line each; an empty one leaves a gap
    QString placeAndDate;
    QStringList signatures; // captions, at most three
    QString logoFile;       // as written; empty for none
    QImage logo;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
};

// The fields a text may hold, without their braces: NOME, ASSOCIAZIONE, …
const QStringList& knownFields();

// What the office finds at first use: the Italian defaults, with notes on every line.
QByteArray defaultTemplateText();

// A template that cannot be used; message() is Italian and names the file and line.
class TemplateError {
public:
    explicit TemplateError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Reads text as the template file of folder (where its logo is looked for). Throws
// TemplateError for an unknown line, field or value and for a logo that cannot be read.
CertificateTemplate parseTemplate(const QByteArray& text, const QString& folder);

// The template of folder, written with the defaults first when it is missing. Throws
// TemplateError, also when the file cannot be read or written.
CertificateTemplate loadTemplate(const QString& folder);

// Each {FIELD} of text replaced by its value.
using FieldValues = QHash<QString, QString>;
QString fillFields(const QString& text, const FieldValues& values);
// The same as rich text: the values in bold, everything escaped.
QString fillFieldsAsHtml(const QString& text, const FieldValues& values);
// Whether the line is one field alone ("{NOME}"), which the page sets larger.
bool isFieldAlone(const QString& line);

} // namespace quendra::attestati
