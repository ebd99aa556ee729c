#include "records/labelspool.h"

#include "records/sidefiles.h"

#include <QFile>

namespace quendra {

namespace {

QByteArray encodeValue(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = toWindows1252(value);
    // The reader skips a value's leading blanks: blanks at either end of a value that
    // holds more than blanks are kept by the quotes (a course "  SPAZI  " prints so).
    const bool onlyBlanks = bytes.count(' ') == bytes.size();
    const bool blankEnds = !onlyBlanks && (bytes.startsWith(' ') || bytes.endsWith(' '));
    if (!blankEnds && !bytes.contains(',') && !bytes.contains('"'))
        return bytes;
    QByteArray quoted;
    quoted.reserve(bytes.size() + 4);
    quoted += '"';
    for (char c : bytes) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Reads one value from line at pos; pos ends after the comma that closes it, or at the
// end of the line.
QString decodeValue(const QByteArray& line, qsizetype& pos)
{
    const qsizetype n = line.size();
    while (pos < n && line[pos] == ' ')
        ++pos;
    QByteArray out;
    if (pos < n && line[pos] == '"') {
        ++pos;
        while (pos < n) {
            const char c = line[pos++];
            if (c == '"') {
                if (pos < n && line[pos] == '"') {
                    out += '"';
                    ++pos;
                    continue;
                }
                break;
            }
            out += c;
        }
        // Whatever stands between the closing quote and the comma is not part of it.
        while (pos < n && line[pos] != ',')
            ++pos;
    } else {
        while (pos < n && line[pos] != ',')
            out += line[pos++];
    }
    if (pos < n)
        ++pos; // the comma
    return fromWindows1252(out);
}

} // namespace

QByteArray encodeLabelRecord(const LabelRecord& record)
{
    QByteArray line = encodeValue(record.value1);
    line += ',';
    line += encodeValue(record.value2);
    line += ',';
    line += encodeValue(record.value3);
    line += ',';
    line += encodeValue(record.value4);
    line += "\r\n";
    return line;
}

LabelRecord decodeLabelRecord(const QByteArray& line)
{
    qsizetype pos = 0;
    LabelRecord r;
    r.value1 = decodeValue(line, pos);
    r.value2 = decodeValue(line, pos);
    r.value3 = decodeValue(line, pos);
    r.value4 = decodeValue(line, pos);
    return r;
}

bool emptySpool(const QString& path)
{
    return writeFileDurably(path, QByteArray());
}

bool rewriteSpool(const QString& path, const LabelRecord& record)
{
    return writeFileDurably(path, encodeLabelRecord(record));
}

bool appendToSpool(const QString& path, const LabelRecord& record)
{
    return writeFileDurably(path, encodeLabelRecord(record), true);
}

QList<LabelRecord> readSpool(const QString& path)
{
    QList<LabelRecord> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = f.readAll();
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        out << decodeLabelRecord(line);
    }
    return out;
}

QString spoolNotWritableText()
{
    return QStringLiteral("Impossibile scrivere il file delle etichette.");
}

} // namespace quendra
