// Both sounds go through one SDL_mixer device: the sound file is the mixer's music
// stream (it streams and loops wave, MIDI through FluidSynth, Ogg and more), and the MP3
// player is decoded by libmpg123 and added to the mixed output in SDL_mixer's post-mix
// hook, so it streams too and can play, pause and end independently of the music.
#include "builtins/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/paths.h"

namespace tavrel {

namespace {

// The General MIDI sound font that Debian's timgm6mb-soundfont installs; SDL_SOUNDFONTS
// in the environment still wins over it.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// After the device failed to open, calls within this time do not try again, so that a
// script that plays a sound in a loop on a computer without sound stays fast.
constexpr auto kRetryAfterFailure = std::chrono::seconds(2);

// MP3 files are read into memory whole; a file beyond this is taken as unplayable.
constexpr off_t kLargestMp3File = off_t(512) << 20;

enum Mp3PlayState : int { kMp3Stopped = 0, kMp3Playing = 1, kMp3Paused = -1 };

// A sound file is played only when it is a regular file: opening a named pipe or a
// device could block the script for ever.
bool IsRegularFile(const std::string& path, off_t* size = nullptr) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = st.st_size;
  return true;
}

// One MP3 file being decoded. Created on the script's thread; from then on only the
// audio thread decodes, while the script's thread changes the state.
class Mp3Stream {
 public:
  static std::unique_ptr<Mp3Stream> Open(std::string data, int rate, SDL_AudioFormat format, int channels) {
    std::unique_ptr<Mp3Stream> stream(new Mp3Stream(std::move(data)));
    if (!stream->Start(rate, format, channels)) return nullptr;
    return stream;
  }

  ~Mp3Stream() {
    if (converter_) SDL_FreeAudioStream(converter_);
    if (decoder_) {
      mpg123_close(decoder_);
      mpg123_delete(decoder_);
    }
  }
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  std::atomic<int> state{kMp3Playing};

  // Audio thread: adds the next `length` bytes of the file to the device's buffer.
  void MixInto(Uint8* out, int length, SDL_AudioFormat format, std::vector<Uint8>& scratch) {
    if (state.load() != kMp3Playing) return;
    Decode(length);
    if (scratch.size() < static_cast<size_t>(length)) scratch.resize(static_cast<size_t>(length));
    int got = SDL_AudioStreamGet(converter_, scratch.data(), length);
    if (got > 0) SDL_MixAudioFormat(out, scratch.data(), format, static_cast<Uint32>(got), SDL_MIX_MAXVOLUME);
    if (decoded_ && SDL_AudioStreamAvailable(converter_) == 0) {
      int playing = kMp3Playing;
      state.compare_exchange_strong(playing, kMp3Stopped);
    }
  }

 private:
  explicit Mp3Stream(std::string data) : data_(std::move(data)) {}

  bool Start(int rate, SDL_AudioFormat format, int channels) {
    int error = MPG123_OK;
    decoder_ = mpg123_new(nullptr, &error);
    if (!decoder_) return false;
    mpg123_param(decoder_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Signed 16-bit samples at the file's own rate; the converter does the rest.
    mpg123_format_none(decoder_);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
      mpg123_format(decoder_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_replace_reader_handle(decoder_, &Mp3Stream::Read, &Mp3Stream::Seek, nullptr) != MPG123_OK) {
      return false;
    }
    if (mpg123_open_handle(decoder_, this) != MPG123_OK) return false;
    long fileRate = 0;
    int fileChannels = 0;
    int encoding = 0;
    if (mpg123_getformat(decoder_, &fileRate, &fileChannels, &encoding) != MPG123_OK) return false;
    converter_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(fileChannels), static_cast<int>(fileRate),
                                    format, static_cast<Uint8>(channels), rate);
    return converter_ != nullptr;
  }

  // Decodes until the converter holds `length` bytes or the file has ended.
  void Decode(int length) {
    unsigned char pcm[16384];
    int idleReads = 0;
    while (!decoded_ && SDL_AudioStreamAvailable(converter_) < length) {
      size_t done = 0;
      int result = mpg123_read(decoder_, pcm, sizeof pcm, &done);
      if (done > 0) {
        idleReads = 0;
        if (SDL_AudioStreamPut(converter_, pcm, static_cast<int>(done)) != 0) result = MPG123_ERR;
      } else if (result == MPG123_OK && ++idleReads > 16) {
        result = MPG123_ERR;  // a decoder that makes no progress has nothing more to give
      }
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
        SDL_AudioStreamFlush(converter_);
        decoded_ = true;
      }
    }
  }

  // The decoder reads the file from memory, so the audio thread never waits for a disk.
  static mpg123_ssize_t Read(void* handle, void* buffer, size_t count) {
    auto* self = static_cast<Mp3Stream*>(handle);
    size_t left = self->data_.size() - self->position_;
    if (count > left) count = left;
    std::memcpy(buffer, self->data_.data() + self->position_, count);
    self->position_ += count;
    return static_cast<mpg123_ssize_t>(count);
  }

  static off_t Seek(void* handle, off_t offset, int whence) {
    auto* self = static_cast<Mp3Stream*>(handle);
    off_t base = whence == SEEK_SET ? 0
                 : whence == SEEK_CUR ? static_cast<off_t>(self->position_)
                                      : static_cast<off_t>(self->data_.size());
    off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(self->data_.size())) return -1;
    self->position_ = static_cast<size_t>(target);
    return target;
  }

  std::string data_;
  size_t position_ = 0;
  mpg123_handle* decoder_ = nullptr;
  SDL_AudioStream* converter_ = nullptr;
  bool decoded_ = false;
};

class SoundDevice {
 public:
  static SoundDevice& Instance() {
    // Never destroyed: the audio thread may still run while static objects go away;
    // CloseSoundDevice, registered with atexit, stops it first.
    static SoundDevice* device = new SoundDevice;
    return *device;
  }

  bool EnsureOpen() {
    if (open_) return true;
    auto now = std::chrono::steady_clock::now();
    if (failedBefore_ && now - lastFailure_ < kRetryAfterFailure) return false;
    if (!TryOpen()) {
      failedBefore_ = true;
      lastFailure_ = now;
      return false;
    }
    failedBefore_ = false;
    open_ = true;
    if (!closeAtExitRegistered_) {
      closeAtExitRegistered_ = true;
      std::atexit(CloseSoundDevice);
    }
    return true;
  }

  void Close() {
    failedBefore_ = false;
    if (!open_) return;
    RemoveMp3();
    StopMusic();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
  }

  bool PlayMusic(const std::string& path, bool loop) {
    StopMusic();
    if (path.empty() || !IsRegularFile(path) || !EnsureOpen()) return false;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) return false;
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
      Mix_FreeMusic(music);
      return false;
    }
    music_ = music;
    return true;
  }

  void StopMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }

  bool MusicPlaying() const { return music_ && Mix_PlayingMusic(); }

  void PlayMp3(const std::string& path) {
    RemoveMp3();
    off_t size = 0;
    if (path.empty() || !IsRegularFile(path, &size) || size > kLargestMp3File || !EnsureOpen()) return;
    std::string data;
    if (!ReadWholeFile(path, data)) return;
    std::unique_ptr<Mp3Stream> stream = Mp3Stream::Open(std::move(data), frequency_, format_, channels_);
    if (!stream) return;
    std::lock_guard<std::mutex> lock(mp3Mutex_);
    mp3_ = std::move(stream);
  }

  // The player is changed only on this thread, so reading the pointer here needs no lock;
  // the audio thread reads it under the lock.
  Mp3Stream* Mp3() const { return mp3_.get(); }

 private:
  bool TryOpen() {
    // The mixer must not take over SIGINT and SIGTERM: nothing here reads SDL's events,
    // so the program could no longer be interrupted.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Decoders that are not installed are simply left out.
    Mix_Init(MIX_INIT_MID | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_OPUS);
    if (access(kSoundFont, R_OK) == 0) Mix_SetSoundFonts(kSoundFont);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &channels_);
    format_ = format;
    scratch_.resize(16384);
    Mix_SetPostMix(&SoundDevice::PostMix, this);
    return true;
  }

  void RemoveMp3() {
    std::unique_ptr<Mp3Stream> old;
    {
      std::lock_guard<std::mutex> lock(mp3Mutex_);
      old = std::move(mp3_);
    }
    // Destroyed here, outside the lock, after the audio thread has let go of it.
  }

  static void SDLCALL PostMix(void* self, Uint8* stream, int length) {
    auto* device = static_cast<SoundDevice*>(self);
    std::lock_guard<std::mutex> lock(device->mp3Mutex_);
    if (device->mp3_) device->mp3_->MixInto(stream, length, device->format_, device->scratch_);
  }

  bool open_ = false;
  bool failedBefore_ = false;
  bool closeAtExitRegistered_ = false;
  std::chrono::steady_clock::time_point lastFailure_;
  int frequency_ = MIX_DEFAULT_FREQUENCY;
  int channels_ = 2;
  SDL_AudioFormat format_ = MIX_DEFAULT_FORMAT;
  Mix_Music* music_ = nullptr;
  std::mutex mp3Mutex_;
  std::unique_ptr<Mp3Stream> mp3_;
  std::vector<Uint8> scratch_;
};

}  // namespace

bool PlaySoundFile(const std::string& path, bool loop) { return SoundDevice::Instance().PlayMusic(path, loop); }

void StopSoundFile() { SoundDevice::Instance().StopMusic(); }

bool SoundFileIsPlaying() { return SoundDevice::Instance().MusicPlaying(); }

void PlayMp3(const std::string& path, int) { SoundDevice::Instance().PlayMp3(path); }

void PauseMp3() {
  if (Mp3Stream* mp3 = SoundDevice::Instance().Mp3()) {
    int playing = kMp3Playing;
    mp3->state.compare_exchange_strong(playing, kMp3Paused);
  }
}

void ResumeMp3() {
  if (Mp3Stream* mp3 = SoundDevice::Instance().Mp3()) {
    int paused = kMp3Paused;
    mp3->state.compare_exchange_strong(paused, kMp3Playing);
  }
}

int Mp3PlayerState() {
  Mp3Stream* mp3 = SoundDevice::Instance().Mp3();
  return mp3 ? mp3->state.load() : kMp3Stopped;
}

void CloseSoundDevice() { SoundDevice::Instance().Close(); }

}  // namespace tavrel
