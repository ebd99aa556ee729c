#pragma once
// The desk's tones: a short one for a presence registered, a longer one for a failure,
// two short ones for a reading kept in the queue.
#include <memory>

class QSoundEffect;

namespace quendra {

enum class Tone { Registered, Failure, Queued };

class ToneService {
public:
    virtual ~ToneService() = default;
    virtual void play(Tone tone) = 0;
};

// Plays the tones shipped with the program through the default sound device; silent
// where there is none.
class QtToneService : public ToneService {
public:
    QtToneService();
    ~QtToneService() override;
    void play(Tone tone) override;

private:
    std::unique_ptr<QSoundEffect> registered_;
    std::unique_ptr<QSoundEffect> failure_;
    std::unique_ptr<QSoundEffect> queued_;
};

} // namespace quendra
