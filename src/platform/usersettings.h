#pragma once
// The user's settings of the program: one file, ~/.config/QUENDRA/QUENDRA.conf on Linux,
// for the printers picked, the sounds and whatever else is kept between starts.
#include <QSettings>
#include <QString>
#include <memory>

namespace quendra {

// The user's settings; a settings file of its own when one is named (tests). The first
// time, the values an earlier version kept in quendra.conf beside it move into it.
std::unique_ptr<QSettings> userSettings(const QString& file = {});

} // namespace quendra
