#pragma once
// SoundPlayer over libcanberra with its PulseAudio backend.
#include "platform/sound/retry_backoff.h"
#include "platform/sound_player.h"

struct ca_context;

namespace brivana {

class CanberraSoundPlayer : public SoundPlayer {
  public:
    CanberraSoundPlayer();
    ~CanberraSoundPlayer() override;
    CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
    CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

    // Starts the file and returns; a sound still playing is cut off first.
    // Without a sound server, or for a file that is no sound, nothing is heard;
    // a server that could not be reached is asked again only after a wait
    // that grows with every failure (10 s up to 5 min).
    void play(const QString& path) override;

  private:
    void reset();
    ca_context* context_ = nullptr;
    RetryBackoff connect_{std::chrono::seconds(10), std::chrono::minutes(5)};
};

} // namespace brivana
