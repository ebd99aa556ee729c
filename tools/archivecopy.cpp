/*
 * Copies an archive of SQLite files into empty PostgreSQL tables, all inside one server
 * transaction. copyArchive checks the folder, prepares the server's archive, opens the transaction
 * with its lock and hands over to copyLocked. That function first looks for reasons to refuse,
 * namely rows already on the server or names the server would merge, and only then streams each
 * file through a FileReader into COPY, adds the numbering line and commits. Failures surface as
 * CopyError, which copyArchive answers with a rollback before passing it on, so the checks and the
 * copying must stay between its BEGIN and the COMMIT.
 */
#include "archivecopy.h"

#include "records/pgconnection.h"
#include "records/serverschema.h"
#include "records/sidefiles.h"
#include "records/storestatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <sqlite3.h>

namespace quendra {

namespace {

// COPY's text format: backslash escapes for the characters that delimit it.
void appendEscaped(QByteArray& out, const char* text, int length)
{
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        // A raw tab would start a new field and a raw line break a new row. The backslash needs
        // doubling because COPY reads it as the start of an escape: a field holding the two
        // characters \N would otherwise arrive as NULL.
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// One database file read without writing to it.
class FileReader {
public:
    // Leaves the statement prepared but not stepped, so chunk() starts at the first row. Throws
    // CopyError if the file is not SQLite, cannot be opened or lacks a field that def does not
    // list as added.
    FileReader(const QString& path, const TableDef& def) : def_(def)
    {
        QFile f(path);
        // SQLite does not read the file while opening it, so a wrong file would only show up at
        // the first statement. The explicit length 16 keeps the closing zero byte in the
        // comparison. A file shorter than the header, even an empty one, is refused here too.
        if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
            throw CopyError(
                QStringLiteral("Il file \"%1\" non è un archivio di QUENDRA: la copia non è stata eseguita.")
                    .arg(QDir::toNativeSeparators(path)));
        f.close();
        const QByteArray native = QFile::encodeName(path);
        int rc = sqlite3_open_v2(native.constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK) {
            // Waits up to five seconds for a lock held by another connection before a statement
            // fails as busy.
            sqlite3_busy_timeout(db_, 5000);
            // A file from before a field was added gives it empty.
            QStringList present;
            sqlite3_stmt* info = nullptr;
            if (sqlite3_prepare_v2(db_, QStringLiteral("PRAGMA table_info(%1)").arg(def.table).toUtf8().constData(), -1,
                                   &info, nullptr)
                == SQLITE_OK)
                while (sqlite3_step(info) == SQLITE_ROW)
                    present << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            sqlite3_finalize(info);
            QStringList selected;
            // The literal '' holds the place of an absent added field, so that result columns
            // still line up with the column list of COPY. With fields A and B, B added and absent,
            // the query selects rowid, A, ''. Names are compared without case, as SQLite does. A
            // missing field that is not in addedFields stays in the query and makes the prepare
            // fail.
            for (const QString& f : def.fields)
                selected << (def.addedFields.contains(f) && !present.contains(f, Qt::CaseInsensitive)
                                 ? QStringLiteral("''")
                                 : f);
            const QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                                    .arg(selected.join(QStringLiteral(", ")), def.table);
            rc = sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt_, nullptr);
        }
        // Covers both a failed open and a failed prepare, since rc holds the result of the last
        // step reached.
        if (rc != SQLITE_OK)
            throw CopyError(QStringLiteral("Il file \"%1\" non si può leggere (%2): la copia non è stata eseguita.")
                                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errmsg(db_))));
        path_ = path;
    }
    ~FileReader()
    {
        sqlite3_finalize(stmt_);
        sqlite3_close(db_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The next rows in COPY's text format; empty at the end.
    QByteArray chunk()
    {
        QByteArray out;
        const int n = static_cast<int>(def_.fields.size());
        // The size is tested between rows, so a chunk holds whole rows and may run past 1 MiB by
        // part of the last one. The final rows are returned together with done_ set; the next call
        // then skips the loop and returns the empty array that marks the end.
        while (!done_ && out.size() < (1 << 20)) {
            const int rc = sqlite3_step(stmt_);
            // Stepping past the end would start the statement again.
            done_ = rc == SQLITE_DONE;
            if (done_)
                break;
            if (rc != SQLITE_ROW)
                throw CopyError(QStringLiteral("Il file \"%1\" non si può leggere (%2): la copia non è stata eseguita.")
                                    .arg(QDir::toNativeSeparators(path_), QString::fromUtf8(sqlite3_errmsg(db_))));
            out += QByteArray::number(sqlite3_column_int64(stmt_, 0));
            for (int i = 1; i <= n; ++i) {
                out += '\t';
                // A NULL gives a null pointer with length 0, so nothing is appended and the server
                // receives an empty text, not a NULL.
                appendEscaped(out, reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                              sqlite3_column_bytes(stmt_, i));
            }
            out += '\n';
            ++rows_;
        }
        return out;
    }
    qint64 rows() const { return rows_; }

private:
    // Held by reference: the definition must outlive the reader.
    const TableDef& def_;
    QString path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    qint64 rows_ = 0;
    bool done_ = false;
};

// Turns a failed server result into a CopyError, which is what makes copyArchive roll back once
// the transaction is open.
void check(PgConnection& server, const PgResult& r)
{
    if (!r.ok())
        throw CopyError(QStringLiteral("Il server \"%1\" ha rifiutato la copia (%2): la copia non è stata eseguita.")
                            .arg(server.label(), r.error()));
}

// The values of one field of a database file, read without writing to it.
QStringList fieldValues(const QString& path, const TableDef& def, const QString& field)
{
    QStringList out;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        rc = sqlite3_prepare_v2(db, QStringLiteral("SELECT %1 FROM %2").arg(field, def.table).toUtf8().constData(), -1,
                                &stmt, nullptr);
    }
    // The loop ends on the first code that is not a row. Only SQLITE_DONE means that all values
    // were read; an error midway leaves its own code in rc and is reported below instead of
    // returning a partial list.
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                     sqlite3_column_bytes(stmt, 0));
    // Taken before the close, because the message belongs to the connection.
    const QString why = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc != SQLITE_DONE)
        throw CopyError(QStringLiteral("Il file \"%1\" non si può leggere (%2): la copia non è stata eseguita.")
                            .arg(QDir::toNativeSeparators(path), why));
    return out;
}

// A name as the operator can find it: blanks at the ends and invisible characters shown.
QString visible(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        // A zero width space inside a name comes out as <U+200B> and a tab as <U+0009>, padded to
        // four hex digits. The quotes added at the end make outer blanks noticeable.
        if (c.category() == QChar::Other_Format || c.category() == QChar::Other_Control)
            out += QStringLiteral("<U+%1>").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
        else
            out += c;
    }
    return QStringLiteral("\"%1\"").arg(out);
}

// Names the files keep apart and the server takes for one (its unique names ignore case
// and invisible characters): the copy would stop halfway on them. Checked before any row
// is written, and every group is listed, so that all can be mended at once.
void refuseCollidingNames(const QDir& dir, PgConnection& server)
{
    QStringList groups;
    for (const TableDef* def : serverTableDefs()) {
        const QString path = dir.filePath(def->file);
        if (def->uniqueNames.isEmpty() || !QFileInfo::exists(path))
            continue;
        QJsonArray names;
        for (const QString& n : fieldValues(path, *def, def->uniqueNames.first()))
            names.append(n);
        // The server does the grouping, so the comparison follows its own collation. All names
        // travel as one JSON parameter, which spares any quoting. ROSSI and Rossi fall into one
        // group with count 2 and come back as one JSON array holding both spellings; a name that
        // stands alone is dropped by HAVING.
        const PgResult r =
            server.exec(QStringLiteral("SELECT json_agg(n ORDER BY n) FROM json_array_elements_text($1::json) AS n "
                                       "GROUP BY n COLLATE %1 HAVING count(*) > 1 ORDER BY min(n)")
                            .arg(QString::fromLatin1(kServerNocase)),
                        {QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact))});
        check(server, r);
        for (int i = 0; i < r.rows(); ++i) {
            QStringList same;
            for (const QJsonValue v : QJsonDocument::fromJson(r.utf8(i, 0).toByteArray()).array())
                same << visible(v.toString());
            groups << QStringLiteral("  %1: %2").arg(def->table.toLower(), same.join(QStringLiteral(" = ")));
        }
    }
    if (!groups.isEmpty())
        throw CopyError(QStringLiteral("Nella cartella ci sono nomi diversi solo per maiuscole o caratteri "
                                       "invisibili, che il server considera uguali:\n%1\nCorreggerli (o unirli) "
                                       "nella cartella con QUENDRA: la copia non è stata eseguita, il server non è "
                                       "stato modificato.")
                            .arg(groups.join(QLatin1Char('\n'))));
}

// The copy itself, under the write lock of the transaction begun by the caller.
CopyCounts copyLocked(const QDir& dir, PgConnection& server)
{
    QStringList tables;
    for (const TableDef* d : serverTableDefs())
        tables << d->table;
    tables << QString::fromLatin1(kNumberingTable);
    // The numbering table is checked along with the others. Counting happens under the lock, so a
    // desk that takes the same lock cannot add rows between this check and the copy.
    for (const QString& t : tables) {
        const PgResult r = server.run(QStringLiteral("SELECT count(*) FROM %1").arg(t));
        check(server, r);
        if (r.number(0, 0) > 0)
            throw CopyError(
                QStringLiteral("Il database del server \"%1\" contiene già un archivio (tabella %2: %3 righe): "
                               "la copia non è stata eseguita. Indicare un database vuoto.")
                    .arg(server.label(), t.toLower())
                    .arg(r.number(0, 0)));
    }

    // Must come before the first COPY, since its message tells the user that the server was not
    // modified.
    refuseCollidingNames(dir, server);

    CopyCounts counts;
    for (const TableDef* d : serverTableDefs()) {
        const QString path = dir.filePath(d->file);
        if (!QFileInfo::exists(path)) {
            counts.rows.push_back({d->table, 0}); // a desk would start it empty too
            continue;
        }
        FileReader reader(path, *d);
        // The rowids come from the file, so COPY does not advance the server's sequence and it has
        // to be set afterwards. With false as last argument the next key is exactly the given
        // value: 1201 after a highest rowid of 1200, and 1 for a file without rows.
        check(server,
              server.copyIn(
                  QStringLiteral("COPY %1 (rowid, %2) FROM STDIN").arg(d->table, d->fields.join(QStringLiteral(", "))),
                  [&] { return reader.chunk(); }));
        // New rows go after the copied ones.
        check(server, server.run(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rowid'), "
                                                "coalesce(max(rowid), 0) + 1, false) FROM %1")
                                     .arg(d->table.toLower())));
        // rows() is final only now, after copyIn has drawn all the chunks.
        counts.rows.push_back({d->table, reader.rows()});
    }

    QFile numbering(dir.filePath(sideFileNames(dir.path()).filenumass));
    if (numbering.exists()) {
        if (!numbering.open(QIODevice::ReadOnly))
            throw CopyError(QStringLiteral("Il file \"%1\" non si può leggere: la copia non è stata eseguita.")
                                .arg(QDir::toNativeSeparators(numbering.fileName())));
        // Only the first line counts, without its line ending. An empty file still sets
        // hasNumbering and inserts a row.
        QByteArray line = numbering.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        counts.hasNumbering = true;
        counts.numbering = fromWindows1252(line);
        check(server, server.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ($1)")
                                      .arg(QString::fromLatin1(kNumberingTable), QString::fromLatin1(kNumberingField)),
                                  {counts.numbering}));
    }
    // A refused COMMIT throws like any other failure, so the counts are returned only for a copy
    // that is really stored.
    check(server, server.run(QStringLiteral("COMMIT")));
    return counts;
}

} // namespace

CopyCounts copyArchive(const QString& folder, PgConnection& server)
{
    const QDir dir(folder);
    bool anyFile = false;
    for (const TableDef* d : serverTableDefs())
        anyFile |= QFileInfo::exists(dir.filePath(d->file));
    // One table file is enough to accept the folder; copyLocked counts the absent ones as zero
    // rows.
    if (!QFileInfo(folder).isDir() || !anyFile)
        throw CopyError(QStringLiteral("La cartella \"%1\" non contiene un archivio di QUENDRA: la copia non è stata "
                                       "eseguita.")
                            .arg(QDir::toNativeSeparators(folder)));
    try {
        prepareServerArchive(server);
    } catch (const StoreOpenError& e) {
        // Keeps only the first line of the message.
        throw CopyError(e.message().section(QLatin1Char('\n'), 0, 0));
    }
    // The advisory lock belongs to the transaction: the server releases it at COMMIT or ROLLBACK,
    // and no explicit unlock is needed.
    check(server, server.run(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1)").arg(kWriteLockKey)));
    try {
        return copyLocked(dir, server);
    } catch (const CopyError&) {
        // After an error PostgreSQL refuses further statements until the transaction ends, so this
        // also makes the connection usable again. The result is not checked, and the user gets the
        // original error.
        server.run(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace quendra
