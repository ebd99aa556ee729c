#include "records/archivelocation.h"

#include "records/pgconnection.h"
#include "records/postgresdriver.h"
#include "records/sqlitedriver.h"
#include "records/store.h"
#include "records/storestatus.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace quendra {

QString ArchiveLocation::description() const
{
    if (onServer())
        return QStringLiteral("server %1").arg(serverLabel(server));
    return QStringLiteral("cartella %1").arg(QDir::toNativeSeparators(folder));
}

namespace {

constexpr qsizetype kLongestIniLine = 4096;

[[noreturn]] void badIni(const QString& path, int line, const QString& what)
{
    throw StoreOpenError(QDir::toNativeSeparators(path), StoreOpenError::Reason::BadSettings,
                         line > 0 ? QStringLiteral("riga %1: %2").arg(line).arg(what) : what);
}

// A name as the file has it, cut short: a garbled line must not make the box wider than the screen.
QString shown(const QString& text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

} // namespace

ArchiveLocation archiveLocation(const QString& folder)
{
    ArchiveLocation where{folder, {}};
    const QString path = QDir(folder).filePath(QString::fromLatin1(kArchiveIni));
    QFile ini(path);
    if (!ini.exists())
        return where;
    if (!ini.open(QIODevice::ReadOnly))
        badIni(path, 0, QStringLiteral("il file non si può leggere (%1).").arg(ini.errorString()));
    // Read by hand: QSettings would split a connection string at its commas and eat the
    // backslashes of a quoted value, and would say nothing of a misspelled section. A
    // desk meant for the server must never start on the folder's own files because of a
    // slip in this file: anything but one [archivio] with one server= stops the start.
    int number = 0;
    int sectionLine = 0;  // where [archivio] is
    int serverLine = 0;   // where its server= is
    int strangerLine = 0; // the first other section, perhaps [archivio] misspelled
    QString stranger;
    bool inSection = false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    while (!ini.atEnd()) {
        ++number;
        // Four bytes a character at most: a longer read is a longer line.
        QByteArray bytes = ini.readLine(kLongestIniLine * 4 + 3);
        const bool whole = bytes.endsWith('\n') || ini.atEnd();
        if (number == 1 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3); // as Notepad saves UTF-8
        QString text = utf8.decode(bytes);
        if (utf8.hasError())
            badIni(path, number, QStringLiteral("il testo non è leggibile (non è testo UTF-8)."));
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        if (!whole || text.size() > kLongestIniLine)
            badIni(path, number, QStringLiteral("la riga è più lunga di %1 caratteri.").arg(kLongestIniLine));
        for (const QChar c : std::as_const(text))
            if (c.category() == QChar::Other_Control && c != QLatin1Char('\t'))
                badIni(path, number,
                       QStringLiteral("la riga contiene caratteri di controllo: non è un file di testo."));
        const QString line = text.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                badIni(path, number, QStringLiteral("la sezione non è chiusa da \"]\"."));
            const QString name = line.mid(1, line.size() - 2).trimmed();
            inSection = name.compare(QLatin1String("archivio"), Qt::CaseInsensitive) == 0;
            if (inSection && sectionLine)
                badIni(path, number,
                       QStringLiteral("la sezione [archivio] compare una seconda volta (la prima è alla riga %1): "
                                      "ne va scritta una sola.")
                           .arg(sectionLine));
            if (inSection)
                sectionLine = number;
            else if (!strangerLine) {
                strangerLine = number;
                stranger = name;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            badIni(path, number, QStringLiteral("la riga non è né una sezione [nome] né un'impostazione nome=valore."));
        if (!sectionLine && !strangerLine)
            badIni(path, number, QStringLiteral("l'impostazione precede la sezione [archivio]."));
        if (!inSection)
            continue; // another section's, not ours
        const QString key = line.left(eq).trimmed();
        if (key.compare(QLatin1String("server"), Qt::CaseInsensitive) != 0)
            badIni(path, number,
                   QStringLiteral("la sezione [archivio] non conosce l'impostazione \"%1\" (conosce solo server=).")
                       .arg(shown(key)));
        if (serverLine)
            badIni(path, number,
                   QStringLiteral("secondo server= nella sezione [archivio] (il primo è alla riga %1): "
                                  "ne va indicato uno solo.")
                       .arg(serverLine));
        serverLine = number;
        where.server = line.mid(eq + 1).trimmed();
        // As a settings editor may have written it.
        if (where.server.size() >= 2 && where.server.startsWith(QLatin1Char('"'))
            && where.server.endsWith(QLatin1Char('"')))
            where.server = where.server.mid(1, where.server.size() - 2);
        if (where.server.trimmed().isEmpty())
            badIni(path, number, QStringLiteral("la sezione [archivio] non indica il server (server=...)."));
    }
    if (!sectionLine && strangerLine)
        badIni(path, strangerLine,
               QStringLiteral("la sezione [%1] non è [archivio]: manca la sezione [archivio] con il server.")
                   .arg(shown(stranger)));
    if (!sectionLine)
        badIni(path, 0,
               QStringLiteral("manca la sezione [archivio] con il server (una riga [archivio], poi server=...)."));
    if (!serverLine)
        badIni(path, sectionLine, QStringLiteral("la sezione [archivio] non indica il server (server=...)."));
    return where;
}

} // namespace quendra

namespace quendra {

std::unique_ptr<Store> openArchive(const ArchiveLocation& where, int busyTimeoutMs)
{
    if (!where.onServer())
        return std::make_unique<Store>(where.folder, busyTimeoutMs);
    return std::make_unique<Store>(
        std::make_unique<PostgresDriver>(where.server, busyTimeoutMs), where.folder,
        std::make_unique<SqliteDriver>(where.folder, busyTimeoutMs, std::vector<TableId>{TableId::Tabella1}));
}

} // namespace quendra
