#pragma once
#include <QString>

namespace brivana {

// Plays a WAV file asynchronously. A new sound replaces one still playing;
// a file that cannot be played gives silence, never a default sound.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& path) = 0;
};

} // namespace brivana
