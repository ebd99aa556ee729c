#include "platform/usersettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quendra {

std::unique_ptr<QSettings> userSettings(const QString& file)
{
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("QUENDRA"), QStringLiteral("QUENDRA"));
    // An earlier version kept the desk's own settings in a second file: its values come
    // over, without replacing one kept here, and the file goes.
    const QString old = QFileInfo(settings->fileName()).dir().filePath(QStringLiteral("quendra.conf"));
    if (QFileInfo(old).fileName() != QFileInfo(settings->fileName()).fileName() && QFileInfo::exists(old)) {
        {
            const QSettings earlier(old, QSettings::IniFormat);
            for (const QString& key : earlier.allKeys())
                if (!settings->contains(key))
                    settings->setValue(key, earlier.value(key));
        }
        settings->sync();
        if (settings->status() == QSettings::NoError)
            QFile::remove(old);
    }
    return settings;
}

} // namespace quendra
