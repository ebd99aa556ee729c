/*
 * Plays one of three wave files from the program's resources for each tone asked for. The three
 * are loaded together at the first tone that finds an audio output, and kept for the later ones.
 */
#include "platform/tones.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace quendra {

namespace {

std::unique_ptr<QSoundEffect> effect(const char* file)
{
    auto e = std::make_unique<QSoundEffect>();
    e->setSource(QUrl(QStringLiteral("qrc:/sounds/%1").arg(QLatin1String(file))));
    e->setVolume(0.8f);
    return e;
}

} // namespace

QtToneService::QtToneService() = default;
QtToneService::~QtToneService() = default;

void QtToneService::play(Tone tone)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    // Loaded at the first tone, so that a start without sound costs nothing.
    if (!registered_) {
        registered_ = effect("registrata.wav");
        failure_ = effect("errore.wav");
        queued_ = effect("attesa.wav");
    }
    QSoundEffect* e = tone == Tone::Registered ? registered_.get()
                      : tone == Tone::Queued   ? queued_.get()
                                               : failure_.get();
    // A tone still sounding is cut, so the same one asked for twice starts over.
    e->stop();
    e->play();
}

} // namespace quendra
