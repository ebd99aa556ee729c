#pragma once
// Writes a realistic archive of a given size through the program's own store, the same
// for the same seed: associations, their volunteers, courses with up to ten days, and
// enrollments with some presences; the desk's course has deskEnrolled volunteers and the
// last used data open the main window on it, on its third day.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace quendra {

struct ArchiveSize {
    int associations = 0;
    int volunteers = 0;
    int courses = 0;
    int enrollments = 0;
    int deskEnrolled = 0;
    int deskCourse = 0; // number of the desk's course, 1-based
};

// The archives the performance figures are measured on; the XL one has as many
// associations as the three-digit codes allow.
ArchiveSize smallArchive();
ArchiveSize largeArchive();
ArchiveSize xlArchive();
// "small", "large" or "xl"; false for any other name.
bool archiveNamed(const QString& name, ArchiveSize* size);

struct DeskCourse {
    QString name;
    QString start;
    QString day;       // the day's date the main window opens on
    QStringList codes; // the volunteers enrolled in it, in table order
};

// Writes the archive into an empty folder. Throws StoreOpenError as the store does.
DeskCourse writeArchive(const QString& folder, const ArchiveSize& size, std::uint32_t seed = 1);
// The desk's course of an archive already written, as writeArchive returned it.
DeskCourse deskCourseOf(const QString& folder);

} // namespace quendra
