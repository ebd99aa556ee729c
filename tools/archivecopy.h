#pragma once
// Moves an archive of database files into an empty archive on a PostgreSQL server.
#include <QString>
#include <stdexcept>
#include <vector>

namespace quendra {

class PgConnection;

// A copy that did not happen; what() is the Italian text for the user.
class CopyError : public std::runtime_error {
public:
    explicit CopyError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct CopyCounts {
    std::vector<std::pair<QString, qint64>> rows; // table name, rows copied
    bool hasNumbering = false;
    QString numbering; // the numbering file's line
};

// Copies the shared tables, the journal and the numbering of folder in one transaction;
// refuses a server archive that already holds a row. Row keys keep the files' rowids,
// so every table keeps its order. Throws CopyError; the server is then unchanged.
CopyCounts copyArchive(const QString& folder, PgConnection& server);

} // namespace quendra
