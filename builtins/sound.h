// Sound for scripts: one sound file at a time (播放音乐: wave, MIDI and whatever else the
// mixer streams), and beside it the one MP3 player (播放MP3), so both can sound at once.
// The audio device is opened on first use; without one, nothing plays, every call
// returns at once and reports what it could not do.
#pragma once

#include <string>

namespace tavrel {

// Plays a sound file (a file-system path), looping until stopped when asked. Stops what
// played before, whether or not the new file can be played. False when the file cannot
// be read or played or there is no audio device.
bool PlaySoundFile(const std::string& path, bool loop);
void StopSoundFile();
// True while the sound file plays (for tests).
bool SoundFileIsPlaying();

// The MP3 player: PlayMp3 removes the player there was and, for a readable MP3 file,
// makes a new one that plays the file once. The play mode is kept with the player; this
// player plays every file the same way, so it changes nothing.
void PlayMp3(const std::string& path, int playMode);
// Pausing acts only on a playing player, resuming only on a paused one.
void PauseMp3();
void ResumeMp3();
// 1 while the player plays, -1 while it is paused, 0 when it has finished or there is none.
int Mp3PlayerState();

// Stops everything and closes the audio device; the next call opens it again. Runs by
// itself when the program exits.
void CloseSoundDevice();

}  // namespace tavrel
