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
    Gone,          // the row was removed by another desk since it was read; nothing changed
};

// Why the engine refused, as far as it tells: the message names it in Italian.
enum class StoreCause {
    Unknown,
    DiskFull,
    ReadOnly, // the folder or the file may not be written
    Locked,
    PermissionDenied,
    IoError,
    NotDatabase,
    Damaged,
    ServerReadOnly, // the server takes no writes: a standby, or read-only sessions
};

// The cause in a few Italian words ("disco pieno"); empty when unknown.
QString causeWords(StoreCause cause);

struct StoreFailure {
    StoreStatus status = StoreStatus::Ok;
    QString file;        // the database file concerned, e.g. "PRESENZE.mdb"
    QString description; // an Italian description for the user
    StoreCause cause = StoreCause::Unknown;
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
        BadSettings,
        CannotCreate, // a missing file could not be made (nothing was left behind)
    };
    // detail is the engine's own words: shown only for WrongContent and a ServerRefused
    // with no explanation; the others go to standard error.
    StoreOpenError(QString file, Reason reason, QString detail, StoreCause cause = StoreCause::Unknown);
    const QString& file() const { return file_; }
    Reason reason() const { return reason_; }
    const QString& detail() const { return detail_; }
    StoreCause cause() const { return cause_; }
    // For the server's reasons: what is wrong and the way out, in one Italian sentence
    // for the box (detail, the engine's own words, goes to standard error only).
    StoreOpenError& explained(QString sentence)
    {
        explanation_ = std::move(sentence);
        return *this;
    }
    const QString& explanation() const { return explanation_; }
    // The Italian message for the user.
    QString message() const;

private:
    QString file_;
    Reason reason_;
    QString detail_;
    StoreCause cause_;
    QString explanation_;
};

// Italian description of a store condition, for messages.
QString describeStoreStatus(StoreStatus status, const QString& file, StoreCause cause = StoreCause::Unknown);

} // namespace quendra
