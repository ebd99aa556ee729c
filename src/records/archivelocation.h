#pragma once
// Where a working folder keeps its archive: its own database files, or the PostgreSQL
// server its "quendra.ini" names ([archivio] server=<libpq connection string>).
#include <QString>
#include <memory>

namespace quendra {

struct ArchiveLocation {
    QString folder;
    QString server; // libpq connection string; empty for the folder's own files

    bool onServer() const { return !server.isEmpty(); }
    // For the status bar: "server ufficio/quendra" or "cartella /home/sportello/corsi".
    QString description() const;
};

// Reads folder/quendra.ini. When the file exists it must hold exactly one [archivio]
// section with exactly one non-empty server= line (other sections are left alone), as
// UTF-8 text with no line over 4,096 characters; else throws StoreOpenError
// (BadSettings, file the ini's path, detail "riga N: what is wrong"), so that a desk
// meant for the server never starts on the folder's own files.
ArchiveLocation archiveLocation(const QString& folder);

inline constexpr const char* kArchiveIni = "quendra.ini";

class Store;
// Opens the archive where it is: the folder's files, or the server with Tabella1 kept in
// the folder. Throws StoreOpenError (a server that does not answer: ServerUnreachable).
std::unique_ptr<Store> openArchive(const ArchiveLocation& where, int busyTimeoutMs = 5000);

} // namespace quendra
