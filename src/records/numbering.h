#pragma once
// Where the association numbering is kept: the working folder's numbering file, or the
// archive's server when the engine keeps it (desks on several PCs share no folder).
#include <QString>

namespace quendra {

class Store;

enum class NumberingRead { Missing, Read, Unreadable };

// The numbering's line, without its line end. Missing: never written (the first code is 001).
NumberingRead readNumbering(Store& store, const QString& filePath, QString* line);
// Replaces the numbering with line, durably; false when it could not be written.
bool writeNumbering(Store& store, const QString& filePath, const QString& line);

} // namespace quendra
