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

// Reads folder/quendra.ini. Throws StoreOpenError (BadSettings, file "quendra.ini") when
// the file has an [archivio] section whose server is missing or empty, so that a desk
// meant for the server never starts on an empty archive of its own.
ArchiveLocation archiveLocation(const QString& folder);

inline constexpr const char* kArchiveIni = "quendra.ini";

class Store;
// Opens the archive where it is: the folder's files, or the server with Tabella1 kept in
// the folder. Throws StoreOpenError (a server that does not answer: ServerUnreachable).
std::unique_ptr<Store> openArchive(const ArchiveLocation& where, int busyTimeoutMs = 5000);

} // namespace quendra
