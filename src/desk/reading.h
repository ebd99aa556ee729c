#pragma once
// One reading at the desk: a code read into the code box (by a reader or by hand),
// "Registra", "Annulla" or an undo. Every message shown while it runs also goes to the
// banner, after the code read; the reading ends on one outcome.
#include "desk/banner.h"
#include "platform/messages.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quendra {

class Session;
struct ReadingState;

class DeskReading {
public:
    // Opens a reading, or joins the one under way (a lookup inside the trigger, the
    // trigger inside a roster click): the outermost scope ends it.
    explicit DeskReading(Session& s);
    ~DeskReading();
    DeskReading(const DeskReading&) = delete;
    DeskReading& operator=(const DeskReading&) = delete;

    // Session::msg while a reading runs: a failure, on the banner in red.
    static Answer failure(Session& s, const QString& text, Buttons buttons);
    // A message of the reading that reports no failure ("Presenza annullata.").
    Answer notice(const QString& text);
    // The reading's outcome, shown on the banner.
    void conclude(BannerKind kind, const QString& text);

    // The reading under way was refused because the archive's server was lost: said
    // once, however many steps of the reading find it lost.
    static bool refusedForLostServer(Session& s);
    static void markRefusedForLostServer(Session& s);

    // "NOME (ASSOCIAZIONE)" of the volunteer the main window shows.
    static QString who(Session& s);

private:
    Session& s_;
    ReadingState* state_;
    bool owner_;
};

} // namespace quendra
