/*
 * Builds the Italian sentences that tell the user why an archive could not be opened or an
 * operation was not carried out. An archive that fails to open goes through
 * StoreOpenError::message(), a later refusal through describeStoreStatus(), and both take the
 * short wording of the cause from causeWords(). Nothing is read, written or printed here: each
 * text depends only on the arguments or on what the constructor and explained() stored in the
 * error.
 */
#include "records/storestatus.h"

namespace quendra {

// The base class is initialised first, so what() is composed as "file: detail" while both strings
// are still whole; the members then move them away. The user's sentence comes from message(), not
// from what().
StoreOpenError::StoreOpenError(QString file, Reason reason, QString detail, StoreCause cause)
    : std::runtime_error(file.toStdString() + ": " + detail.toStdString()),
      file_(std::move(file)),
      reason_(reason),
      detail_(std::move(detail)),
      cause_(cause)
{
}

QString causeWords(StoreCause cause)
{
    // There is no default label, so a compiler that checks enum switches can point out a new cause
    // without words. Unknown leaves the switch and yields an empty string, which
    // describeStoreStatus() tests to drop the parentheses.
    switch (cause) {
    case StoreCause::Unknown:
        break;
    case StoreCause::DiskFull:
        return QStringLiteral("disco pieno");
    case StoreCause::ReadOnly:
        return QStringLiteral("archivio in sola lettura");
    case StoreCause::Locked:
        return QStringLiteral("archivio bloccato da un altro programma");
    case StoreCause::PermissionDenied:
        return QStringLiteral("permesso negato");
    case StoreCause::IoError:
        return QStringLiteral("errore di lettura o scrittura sul disco");
    case StoreCause::NotDatabase:
        return QStringLiteral("il file non è un archivio");
    case StoreCause::Damaged:
        return QStringLiteral("archivio danneggiato");
    case StoreCause::ServerReadOnly:
        return QStringLiteral("il server dell'archivio accetta solo letture");
    }
    return {};
}

QString StoreOpenError::message() const
{
    // The reasons with a sentence of their own return before the switch below, whose closing text
    // speaks of a file left unmodified. An explanation set through explained() takes precedence
    // over the general advice. Both strings go into one arg() call, so a "%2" inside a name is not
    // taken for a placeholder.
    if (reason_ == Reason::ServerUnreachable && !explanation_.isEmpty())
        return QStringLiteral(
                   "Impossibile collegarsi al server dell'archivio \"%1\": %2\nIl programma non può partire.")
            .arg(file_, explanation_);
    if (reason_ == Reason::ServerUnreachable)
        return QStringLiteral(
                   "Impossibile collegarsi al server dell'archivio \"%1\".\n"
                   "Il programma non può partire: controllare il server e la rete, "
                   "oppure il file quendra.ini della cartella di lavoro.")
            .arg(file_);
    // The engine's own words are shown only when no explanation was set.
    if (reason_ == Reason::ServerRefused)
        return QStringLiteral("Impossibile usare l'archivio sul server \"%1\": %2\nIl programma non può partire.")
            .arg(file_, explanation_.isEmpty() ? detail_ : explanation_);
    if (reason_ == Reason::BadSettings)
        return QStringLiteral("Il file \"%1\" della cartella di lavoro non è valido: %2\nIl programma non può partire.")
            .arg(file_, detail_);
    // The cause brings its own leading space and parentheses: DiskFull gives "… (disco pieno).
    // Nessun file…", while Unknown puts nothing between the name and the full stop.
    if (reason_ == Reason::CannotCreate)
        return QStringLiteral(
                   "Impossibile creare l'archivio \"%1\"%2. Nessun file è stato lasciato a metà: "
                   "il programma non può partire.")
            .arg(file_, cause_ == StoreCause::Unknown ? QString() : QStringLiteral(" (%1)").arg(causeWords(cause_)));
    // From here on the reason only selects the middle part, which the common sentence at the end
    // wraps with the file's name.
    QString why;
    switch (reason_) {
    case Reason::Empty:
        why = QStringLiteral("il file è vuoto e non contiene alcun archivio.");
        break;
    case Reason::NotDatabase:
        why = QStringLiteral("il file non è un archivio di QUENDRA (è di un altro formato o di un altro programma).");
        break;
    case Reason::Damaged:
        why = QStringLiteral("l'archivio è danneggiato.");
        break;
    case Reason::WrongContent:
        why = QStringLiteral("il file è un database, ma non contiene l'archivio atteso (%1).").arg(detail_);
        break;
    case Reason::Locked:
        why = QStringLiteral("l'archivio è bloccato da un altro programma. Riprovare più tardi.");
        break;
    // Only Unreadable gets this far. The other four have already returned and are listed so that
    // the switch covers the whole enum.
    case Reason::Unreadable:
    case Reason::ServerUnreachable:
    case Reason::ServerRefused:
    case Reason::BadSettings:
    case Reason::CannotCreate:
        why = cause_ == StoreCause::Unknown
                  ? QStringLiteral("il file non si può leggere o scrivere.")
                  : QStringLiteral("il file non si può leggere o scrivere (%1).").arg(causeWords(cause_));
        break;
    }
    return QStringLiteral(
               "Impossibile aprire l'archivio \"%1\": %2\nIl file non è stato modificato. "
               "Il programma non può partire.")
        .arg(file_, why);
}

// The order of the tests matters: Unreachable comes first because its sentence names no file, then
// the case without a file name, and only then the statuses that quote one. For example Failed,
// "PRESENZE.mdb" and DiskFull pass through the switch and give "Errore dell'archivio
// "PRESENZE.mdb" (disco pieno): …".
QString describeStoreStatus(StoreStatus status, const QString& file, StoreCause cause)
{
    const QString words = causeWords(cause);
    if (status == StoreStatus::Unreachable)
        return QStringLiteral("Server dell'archivio non raggiungibile: l'operazione non è stata eseguita.");
    if (file.isEmpty()) {
        // A change over several files: which one refused is not known.
        if (status == StoreStatus::Locked)
            return QStringLiteral(
                "Gli archivi sono bloccati da un altro programma: l'operazione non è stata eseguita. "
                "Riprovare tra qualche secondo.");
        // Without a file name only Locked has its own wording; DuplicateKey and FieldTooSmall also
        // end in this general sentence, since theirs would have to quote the file.
        if (!words.isEmpty())
            return QStringLiteral("Errore degli archivi (%1): l'operazione non è stata eseguita.").arg(words);
        return QStringLiteral("Errore degli archivi: l'operazione non è stata eseguita.");
    }
    switch (status) {
    case StoreStatus::Ok:
        return {};
    case StoreStatus::DuplicateKey:
        return QStringLiteral("Valore già presente nell'archivio \"%1\": la registrazione non è stata eseguita.")
            .arg(file);
    case StoreStatus::FieldTooSmall:
        return QStringLiteral(
                   "Testo troppo lungo per un campo dell'archivio \"%1\": la registrazione non è stata eseguita.")
            .arg(file);
    case StoreStatus::Locked:
        return QStringLiteral(
                   "L'archivio \"%1\" è bloccato da un altro programma: l'operazione non è stata eseguita. "
                   "Riprovare tra qualche secondo.")
            .arg(file);
    // These have no sentence of their own in the switch and go on to the general one below, with
    // the cause when it is known. Unreachable has already returned above.
    case StoreStatus::Failed:
    case StoreStatus::Unreachable:
    case StoreStatus::Gone:
        break;
    }
    if (!words.isEmpty())
        return QStringLiteral("Errore dell'archivio \"%1\" (%2): l'operazione non è stata eseguita.").arg(file, words);
    return QStringLiteral("Errore dell'archivio \"%1\": l'operazione non è stata eseguita.").arg(file);
}

} // namespace quendra
