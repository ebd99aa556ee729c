#pragma once
// Where the association numbering is kept: the working folder's numbering file, or the
// archive's server when the engine keeps it (desks on several PCs share no folder).
#include <QString>

namespace quendra {

class Store;
class Transaction;

enum class NumberingRead { Missing, Read, Unreadable };

// The numbering's line, without its line end. Missing: never written (the first code is 001).
NumberingRead readNumbering(Store& store, const QString& filePath, QString* line);
// Replaces the numbering with line, durably; false when it could not be written.
bool writeNumbering(Store& store, const QString& filePath, const QString& line);
// The same as part of t: on a server in its commit; on the files the file is written now
// and put back as it was (or removed) when t does not commit, so that the counter and the
// record it numbered land together.
bool writeNumbering(Transaction& t, Store& store, const QString& filePath, const QString& line);

} // namespace quendra
