// Writes the small, the large or the XL benchmark archive into a folder (created when missing).
//
// Usage: quendra-benchmark-archive FOLDER small|large|xl [SEED]
#include "archivegenerator.h"
#include "records/storestatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    quendra::ArchiveSize size;
    // The count is tested first, so args[2] is read only when it exists. size has no value of its
    // own and is used only after archiveNamed has accepted the name.
    if (args.size() < 3 || !quendra::archiveNamed(args[2], &size)) {
        err << "Uso: quendra-benchmark-archive CARTELLA small|large|xl [SEME]" << Qt::endl;
        return 2;
    }
    // mkpath also succeeds for a folder that already exists, so the second test is the one that
    // keeps a folder with files from being written into.
    if (!QDir().mkpath(args[1]) || !QDir(args[1]).isEmpty()) {
        err << "La cartella deve essere nuova o vuota: " << args[1] << Qt::endl;
        return 1;
    }
    try {
        // Without a seed the value is 1, the same on each run. A seed that is not a number becomes
        // 0, as toUInt gives on failure.
        const auto desk = quendra::writeArchive(args[1], size, args.size() > 3 ? args[3].toUInt() : 1);
        QTextStream(stdout) << "Corso dello sportello: " << desk.name << " del " << desk.start << ", giorno "
                            << desk.day << ", iscritti " << desk.codes.size() << Qt::endl;
    } catch (const quendra::StoreOpenError& e) {
        // Kept apart from the general case because its text comes from message() rather than
        // what().
        err << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        err << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
