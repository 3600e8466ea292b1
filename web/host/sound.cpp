// Sound in the browser: the page has no sound device the built-ins could open, so every
// sound is one that cannot be played, as on a computer without sound.
#include "builtins/sound.h"

namespace tavrel {

bool PlaySoundFile(const std::string&, bool) { return false; }
void StopSoundFile() {}
bool SoundFileIsPlaying() { return false; }
void PlayMp3(const std::string&, int) {}
void PauseMp3() {}
void ResumeMp3() {}
int Mp3PlayerState() { return 0; }
void CloseSoundDevice() {}

}  // namespace tavrel
