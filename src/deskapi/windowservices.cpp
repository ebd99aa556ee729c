/*
 * Keeps the sound switch in the desk's settings and reads it again for each tone.
 */
#include "deskapi/windowservices.h"

#include "platform/usersettings.h"

namespace quendra {

WindowServices::WindowServices(Services services) : services_(services), settings_(userSettings(services.settingsFile))
{
}

WindowServices::~WindowServices() = default;

bool WindowServices::soundsOn() const
{
    // Sounds are on until a choice is stored.
    return settings_->value(QStringLiteral("suoni"), true).toBool();
}

void WindowServices::setSoundsOn(bool on)
{
    settings_->setValue(QStringLiteral("suoni"), on);
    // Writes the choice out now rather than at QSettings' own later moment.
    settings_->sync();
}

void WindowServices::playTone(Tone tone)
{
    if (services_.tones && soundsOn())
        services_.tones->play(tone);
}

} // namespace quendra
