#pragma once
// Conditions the store reports; windows turn them into Italian messages.
#include <QString>
#include <stdexcept>

namespace quendra {

enum class StoreStatus {
    Ok,
    DuplicateKey,  // a unique value repeated (a course name already present)
    FieldTooSmall, // a text longer than its field (CORSO, ASSOC: 50 characters)
    Locked,        // another program kept the database busy past the wait
    Failed,        // anything else: disk full, file damaged, row vanished
    Unreachable,   // the archive's server did not answer; nothing was stored
};

struct StoreFailure {
    StoreStatus status = StoreStatus::Ok;
    QString file;        // the database file concerned, e.g. "PRESENZE.mdb"
    QString description; // an Italian description for the user
};

// A database file that exists but cannot be used. The file is left untouched.
class StoreOpenError : public std::runtime_error {
public:
    // ServerUnreachable: file() is the server as "host/database", detail() libpq's words.
    // ServerRefused: the server answers but its database cannot hold our archive.
    // BadSettings: file() is the settings file that does not say where the archive is.
    enum class Reason {
        Empty,
        NotDatabase,
        Damaged,
        WrongContent,
        Locked,
        Unreadable,
        ServerUnreachable,
        ServerRefused,
        BadSettings
    };
    StoreOpenError(QString file, Reason reason, QString detail);
    const QString& file() const { return file_; }
    Reason reason() const { return reason_; }
    const QString& detail() const { return detail_; }
    // The Italian message for the user.
    QString message() const;

private:
    QString file_;
    Reason reason_;
    QString detail_;
};

// Italian description of a store condition, for messages.
QString describeStoreStatus(StoreStatus status, const QString& file);

} // namespace quendra
