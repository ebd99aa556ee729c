/*
 * Reads the text file that shapes the certificates and later fills in its fields. loadTemplate
 * makes sure the file exists and hands its bytes to parseTemplate, which stops at the first line
 * it cannot accept and names it in a TemplateError. Checking, filling and isFieldAlone share one
 * field pattern, so what was accepted as a field on loading is what gets replaced on printing.
 * fillFields and fillFieldsAsHtml both run through replaceFields and differ only in how they treat
 * each piece.
 */
#include "certificatetemplate.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace quendra::attestati {

namespace {

// Compiled once and shared. "{NOME}" captures NOME; "{}" captures an empty name, which
// parseTemplate refuses; a brace without its partner does not match and stays ordinary text.
const QRegularExpression& fieldPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{([^{}]*)\\}"));
    return pattern;
}

QString fieldList()
{
    QStringList braced;
    for (const QString& f : knownFields())
        braced << QLatin1Char('{') + f + QLatin1Char('}');
    return braced.join(QStringLiteral(", "));
}

// The office may save the file from an editor that writes Windows-1252.
QString decode(QByteArray text)
{
    // The byte order mark would otherwise stick to the first line, which would then no longer
    // start with ";" or "[".
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(text);
    // UTF-8 is tried first because it can fail: an accented Windows-1252 letter followed by a
    // plain one is not valid UTF-8. In the opposite order, UTF-8 text would be accepted and come
    // out with wrong accents. hasError() has a meaning only after decode().
    if (!utf8.hasError())
        return decoded;
    QStringDecoder ansi("windows-1252");
    return ansi.decode(text);
}

// Passes the pieces to fill from left to right, with true for a field's value and false for the
// template's own text: "dal {DATAINIZIO} al" gives "dal ", the date, " al". Values are not
// searched again, so braces inside a course name are printed as they are.
template <typename Fill>
QString replaceFields(const QString& text, const FieldValues& values, Fill fill)
{
    QString out;
    qsizetype from = 0;
    auto it = fieldPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += fill(text.mid(from, m.capturedStart() - from), false);
        out += fill(values.value(m.captured(1)), true);
        from = m.capturedEnd();
    }
    out += fill(text.mid(from), false);
    return out;
}

} // namespace

// The names are compared with regard to case, so "{nome}" is refused. A name added here also needs
// a value in fieldValues of certificatepack.cpp.
const QStringList& knownFields()
{
    static const QStringList fields{
        QStringLiteral("NOME"),        QStringLiteral("ASSOCIAZIONE"), QStringLiteral("CORSO"),
        QStringLiteral("GIORNI"),      QStringLiteral("PRESENZE"),     QStringLiteral("TOTALE"),
        QStringLiteral("PERCENTUALE"), QStringLiteral("DATAINIZIO"),   QStringLiteral("DATAFINE")};
    return fields;
}

// loadTemplate parses this text right after writing it, so it has to satisfy parseTemplate itself.
// The notes may hold anything, since lines starting with ";" are skipped before fields are
// checked.
QByteArray defaultTemplateText()
{
    return QStringLiteral(
               "; Modello degli attestati di QUENDRA, usato da quendra-attestati.\n"
               "; Si modifica con un editor di testo; vale dalla stampa successiva.\n"
               "; Ogni riga è nome=valore; le righe che cominciano con ; sono note.\n"
               ";\n"
               "; titolo        il titolo in cima alla pagina\n"
               "; testo         una riga del testo, centrata; più righe testo= vanno una sotto\n"
               ";               l'altra, una riga testo= vuota lascia uno spazio; una riga\n"
               ";               fatta di un solo campo (testo={NOME}) è scritta più grande\n"
               "; luogo_e_data  la riga in basso a sinistra\n"
               "; firma         la didascalia di una firma; fino a tre righe firma=\n"
               "; logo          un'immagine PNG o JPEG in cima alla pagina (il nome del file,\n"
               ";               nella cartella di lavoro); vuoto: nessun logo\n"
               "; orientamento  orizzontale oppure verticale\n"
               ";\n"
               "; I campi, sostituiti per ogni volontario:\n"
               ";   {NOME} il volontario, {ASSOCIAZIONE} la sua associazione, {CORSO} il corso,\n"
               ";   {GIORNI} le date delle presenze, {PRESENZE} quante sono, {TOTALE} le giornate\n"
               ";   del corso, {PERCENTUALE} le presenze in percentuale, {DATAINIZIO} e\n"
               ";   {DATAFINE} la prima e l'ultima giornata del corso.\n"
               "[attestato]\n"
               "titolo=Attestato di partecipazione\n"
               "testo=Si attesta che\n"
               "testo={NOME}\n"
               "testo=dell'associazione {ASSOCIAZIONE}\n"
               "testo=ha partecipato al corso di formazione\n"
               "testo={CORSO}\n"
               "testo=svoltosi dal {DATAINIZIO} al {DATAFINE},\n"
               "testo=giornate di presenza {PRESENZE} su {TOTALE} ({PERCENTUALE}): {GIORNI}.\n"
               "luogo_e_data=Luogo e data: ______________________, {DATAFINE}\n"
               "firma=Il responsabile del corso\n"
               "firma=Il presidente\n"
               "logo=\n"
               "orientamento=orizzontale\n")
        .toUtf8();
}

// The folder serves only to find the logo. A repeated titolo, luogo_e_data, logo or orientamento
// replaces the earlier one, while testo and firma lines add up in file order. The section line is
// checked but not required.
CertificateTemplate parseTemplate(const QByteArray& bytes, const QString& folder)
{
    const QString file = QString::fromLatin1(kTemplateFile);
    const QStringList lines = decode(bytes).split(QLatin1Char('\n'));
    CertificateTemplate t;
    // Starts from an empty title, so a file without a titolo line prints none.
    t.title.clear();
    bool sawTitle = false;
    bool sawBody = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Builds the error with the line number counted from 1 and leaves the throw to the caller,
        // so each refusal below visibly ends the parsing.
        auto refuse = [&](const QString& why) {
            return TemplateError(QStringLiteral("%1, riga %2: %3").arg(file).arg(i + 1).arg(why));
        };
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            if (trimmed.mid(1, trimmed.size() - 2).trimmed().compare(QLatin1String("attestato"), Qt::CaseInsensitive)
                != 0)
                throw refuse(QStringLiteral("sezione sconosciuta %1 (c'è solo [attestato]).").arg(trimmed));
            continue;
        }
        // Only the first "=" separates name and value; later ones belong to the value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            throw refuse(QStringLiteral("\"%1\" non è nella forma nome=valore.").arg(trimmed));
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // Fields are checked for every key while loading, so a misspelt one stops the run before
        // any PDF is drawn.
        auto it = fieldPattern().globalMatch(value);
        while (it.hasNext()) {
            const QString field = it.next().captured(1);
            if (!knownFields().contains(field))
                throw refuse(QStringLiteral("campo sconosciuto {%1}; i campi sono %2.").arg(field, fieldList()));
        }
        if (key == QLatin1String("titolo")) {
            t.title = value;
            sawTitle = true;
        } else if (key == QLatin1String("testo")) {
            t.body << value;
            sawBody = true;
        } else if (key == QLatin1String("luogo_e_data")) {
            t.placeAndDate = value;
        } else if (key == QLatin1String("firma")) {
            // Tested before adding, so the fourth firma line is the one refused if the limit is
            // three; an empty firma line takes up a place too.
            if (t.signatures.size() == kMaxSignatures)
                throw refuse(QStringLiteral("al massimo %1 firme.").arg(kMaxSignatures));
            t.signatures << value;
        } else if (key == QLatin1String("logo")) {
            t.logoFile = value;
            t.logo = QImage();
            if (!value.isEmpty()) {
                // A plain file name is looked up in the working folder, while an absolute path is
                // used as it is.
                QImageReader reader(QDir(folder).absoluteFilePath(value));
                t.logo = reader.read();
                if (t.logo.isNull())
                    throw refuse(
                        QStringLiteral("il logo \"%1\" non si può leggere (%2).").arg(value, reader.errorString()));
            }
        } else if (key == QLatin1String("orientamento")) {
            if (value.compare(QLatin1String("orizzontale"), Qt::CaseInsensitive) == 0)
                t.orientation = QPageLayout::Landscape;
            else if (value.compare(QLatin1String("verticale"), Qt::CaseInsensitive) == 0)
                t.orientation = QPageLayout::Portrait;
            else
                throw refuse(
                    QStringLiteral("orientamento \"%1\" sconosciuto (orizzontale oppure verticale).").arg(value));
        } else {
            throw refuse(QStringLiteral("\"%1\" sconosciuto; si possono usare titolo, testo, luogo_e_data, firma, "
                                        "logo e orientamento.")
                             .arg(line.left(eq).trimmed()));
        }
    }
    // One of the two lines is enough. The flags record that the line was there, not that it held
    // any text.
    if (!sawTitle && !sawBody)
        throw TemplateError(
            QStringLiteral("%1: manca il testo dell'attestato (nessuna riga titolo= o testo=).").arg(file));
    return t;
}

// An existing template is never overwritten, so the office's changes last. A newly written one is
// read back through the same path as any other.
CertificateTemplate loadTemplate(const QString& folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(kTemplateFile));
    if (!QFile::exists(path)) {
        // The save file gives the template its name only on commit. A half-written one would be
        // found by the next run and taken for the office's own.
        QSaveFile out(path);
        const QByteArray text = defaultTemplateText();
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
            throw TemplateError(QStringLiteral("Impossibile scrivere il modello %1: %2.")
                                    .arg(QDir::toNativeSeparators(path), out.errorString()));
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("Impossibile leggere il modello %1: %2.")
                                .arg(QDir::toNativeSeparators(path), in.errorString()));
    return parseTemplate(in.readAll(), folder);
}

QString fillFields(const QString& text, const FieldValues& values)
{
    return replaceFields(text, values, [](const QString& piece, bool) { return piece; });
}

// Both the template's text and the values are escaped, so an "&" or "<" in a name is printed and
// not read as markup. Values are set in bold, except empty ones, which would leave an empty pair
// of tags.
QString fillFieldsAsHtml(const QString& text, const FieldValues& values)
{
    return replaceFields(text, values, [](const QString& piece, bool value) {
        const QString escaped = piece.toHtmlEscaped();
        return value && !piece.isEmpty() ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    });
}

// True only if the first field covers the whole line: "{NOME}" does, "{NOME}," and "{NOME}{CORSO}"
// do not. Blanks around the field do not matter for template lines, because parseTemplate has
// trimmed them.
bool isFieldAlone(const QString& line)
{
    const QRegularExpressionMatch m = fieldPattern().match(line);
    return m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == line.size();
}

} // namespace quendra::attestati
