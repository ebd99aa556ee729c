#pragma once
// The certificates list of Form6 and the certificate data file the merge program reads.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class QListWidget;

namespace quendra {

class Workspace;
class WindowServices;
struct DeskChoice;

// Fills Form6's list: the title rows and one row per volunteer enrolled in the main
// window's course, with the number of days attended and a mark for each day.
void listaattestati(Workspace& ws, const DeskChoice& choice, QListWidget* list);

// Writes the certificate data file for modoattestati (all rows, or the selected ones)
// and minpresenze. For all rows it starts the merge program too; for the selected ones
// it shows the count. False, after a message, when the file could not be written.
bool stampaattestati(Workspace& ws, WindowServices& ui, const DeskChoice& choice, const QListWidget* list);

// Starts the merge program on the written file: the office's own when it is on the
// search path, else QUENDRA's, with the folder, course, start date and minimum; a message
// when it cannot be started.
void startMerge(Workspace& ws, WindowServices& ui, const DeskChoice& choice);

// Empties the certificate data file; false when it cannot be written.
bool emptyCertificateFile(const QString& path);

// The number of the minimum box: a whole number in the 16-bit range, blanks around it
// allowed; a fraction ("2,5" or "2.5") is rounded, a half to the even neighbour.
// Nothing for any other text.
std::optional<std::int16_t> minimumPresences(const QString& text);

// The four lines of one certificate, for a row of the list, in the merge program's bytes.
QByteArray certificateBlock(const QString& listRow);

// The days attended that a row of the list shows in positions 33-34; a row without a
// number there (the title rows) reads 0.
int attendedDays(const QString& listRow);
inline constexpr int kFirstVolunteerRow = 4;

inline constexpr const char* kMergeProgram = "duduzoruz4";
// QUENDRA's own merge program, for an office that has none.
inline constexpr const char* kOwnMergeProgram = "quendra-attestati";

} // namespace quendra
