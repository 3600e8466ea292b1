// Both sounds go through one SDL_mixer device: the sound file is the mixer's music
// stream (it streams and loops wave, MIDI through FluidSynth, Ogg and more), and the MP3
// player is decoded by libmpg123 and added to the mixed output in SDL_mixer's post-mix
// hook, so it streams too and can play, pause and end independently of the music.
//
// The three libraries are opened when a script first plays a sound, not linked: with their
// decoders, synthesiser and sound servers they are some fifty shared libraries, whose
// loading would cost every program start, and every run of a graded script, more than
// most scripts take to run. A library that is missing makes every sound one that cannot
// be played.
#include "builtins/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// The functions taken from the sound libraries. Each is named as the headers name it, so
// that a header's renaming (mpg123_param is mpg123_param2) gives the symbol the linker
// would have used.
#define TAVREL_SOUND_FUNCTIONS(X)                                                                \
  X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_NewAudioStream)                \
  X(SDL_FreeAudioStream) X(SDL_AudioStreamPut) X(SDL_AudioStreamGet) X(SDL_AudioStreamAvailable) \
  X(SDL_AudioStreamFlush) X(SDL_MixAudioFormat)                                                  \
  X(Mix_Init) X(Mix_Quit) X(Mix_SetSoundFonts) X(Mix_OpenAudio) X(Mix_CloseAudio)                 \
  X(Mix_QuerySpec) X(Mix_SetPostMix) X(Mix_LoadMUS) X(Mix_FreeMusic) X(Mix_PlayMusic)             \
  X(Mix_HaltMusic) X(Mix_PlayingMusic)                                                           \
  X(mpg123_new) X(mpg123_delete) X(mpg123_close) X(mpg123_param) X(mpg123_format_none)           \
  X(mpg123_rates) X(mpg123_format) X(mpg123_replace_reader_handle) X(mpg123_open_handle)         \
  X(mpg123_getformat) X(mpg123_read)

#define TAVREL_SYMBOL_NAME(function) TAVREL_SYMBOL_NAME_TEXT(function)
#define TAVREL_SYMBOL_NAME_TEXT(function) #function

struct SoundLibraries {
#define TAVREL_SOUND_POINTER(function) decltype(&::function) function = nullptr;
  TAVREL_SOUND_FUNCTIONS(TAVREL_SOUND_POINTER)
#undef TAVREL_SOUND_POINTER
};

// The libraries by the names that Debian's runtime packages give them (libsdl2-2.0-0,
// libsdl2-mixer-2.0-0, libmpg123-0): the names the linker would have recorded.
constexpr const char* kSoundLibraryNames[] = {"libSDL2-2.0.so.0", "libSDL2_mixer-2.0.so.0", "libmpg123.so.0"};

// Opens the libraries once and looks up every function; nullptr when one of them is
// missing. They stay loaded for the rest of the program: the audio thread runs their code.
const SoundLibraries* LoadSoundLibraries() {
  static const SoundLibraries* loaded = []() -> const SoundLibraries* {
    void* handles[std::size(kSoundLibraryNames)];
    for (size_t i = 0; i < std::size(kSoundLibraryNames); ++i) {
      handles[i] = dlopen(kSoundLibraryNames[i], RTLD_NOW | RTLD_LOCAL);
      if (!handles[i]) return nullptr;
    }
    auto find = [&](const char* name) -> void* {
      for (void* handle : handles) {
        if (void* address = dlsym(handle, name)) return address;
      }
      return nullptr;
    };
    static SoundLibraries libraries;
#define TAVREL_SOUND_LOOKUP(function)                                                     \
  libraries.function = reinterpret_cast<decltype(libraries.function)>(find(TAVREL_SYMBOL_NAME(function))); \
  if (!libraries.function) return nullptr;
    TAVREL_SOUND_FUNCTIONS(TAVREL_SOUND_LOOKUP)
#undef TAVREL_SOUND_LOOKUP
    return &libraries;
  }();
  return loaded;
}

// The loaded libraries; only called once LoadSoundLibraries has succeeded.
const SoundLibraries& Sound() { return *LoadSoundLibraries(); }

enum Mp3PlayState : int { kMp3Stopped = 0, kMp3Playing = 1, kMp3Paused = -1 };

// A sound file is played only when it is a regular file: opening a named pipe or a
// device could block the script for ever.
bool IsRegularFile(const std::string& path, off_t* size = nullptr) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = st.st_size;
  return true;
}

// Reads what there is of count bytes at offset; a short read leaves the rest zero, as the
// mixer's own reads of a file's end give zero.
struct FileBytes {
  int fd = -1;
  off_t size = 0;
  std::vector<unsigned char> At(off_t offset, size_t count) const {
    std::vector<unsigned char> bytes(count, 0);
    if (offset >= 0 && offset < size) {
      ssize_t got = pread(fd, bytes.data(), count, offset);
      (void)got;
    }
    return bytes;
  }
};

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Chunks larger than this, of the kinds the mixer reads whole (format, sampler, list), are
// not looked into; the mixer then fails to read them or reads them safely.
constexpr uint32_t kLargestCheckedChunk = 1u << 24;

// The mixer's LIST reader scans an INFO list for four field names and copies each field's
// text with strlen: a list shorter than its name, a field length that runs past the list,
// or a text without its terminating zero makes it read past its buffer.
bool ListChunkIsSafe(const std::vector<unsigned char>& d) {
  const size_t length = d.size();
  if (length < 4) return false;
  if (std::memcmp(d.data(), "INFO", 4) != 0) return true;
  for (size_t i = 4; i < length - 4;) {
    const unsigned char* tag = d.data() + i;
    if (std::memcmp(tag, "INAM", 4) != 0 && std::memcmp(tag, "IART", 4) != 0 && std::memcmp(tag, "IALB", 4) != 0 &&
        std::memcmp(tag, "BCPR", 4) != 0) {
      ++i;
      continue;
    }
    i += 4;
    if (i + 4 > length) return false;
    const uint32_t fieldLength = Le32(d.data() + i);
    if (fieldLength > length) continue;
    i += 4;
    if (std::find(d.begin() + static_cast<std::ptrdiff_t>(i), d.end(), 0) == d.end()) return false;
    i += fieldLength;
  }
  return true;
}

// SDL_mixer's reader of wave and AIFF files trusts their chunks: a format chunk that
// declares no channels (the count is kept in one byte, so 256 is none too) makes it divide
// by zero, and a sampler, list or name chunk whose counts run past its end makes it read or
// write past its buffer. Either ends the program, so such a file is refused before the
// mixer sees it. The chunks are walked as the mixer walks them.
bool MixerReadsSafely(const std::string& path) {
  FileBytes file;
  file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return false;
  struct stat st;
  bool safe = fstat(file.fd, &st) == 0;
  file.size = safe ? st.st_size : 0;
  const std::vector<unsigned char> magic = file.At(0, 4);
  if (safe && std::memcmp(magic.data(), "RIFF", 4) == 0) {
    // Wave chunks follow each other without padding, up to one of length zero.
    for (off_t at = 12; safe && at + 8 <= file.size;) {
      const std::vector<unsigned char> head = file.At(at, 8);
      const uint32_t length = Le32(head.data() + 4);
      if (length == 0) break;
      const off_t body = at + 8;
      const bool whole = length <= kLargestCheckedChunk && body + static_cast<off_t>(length) <= file.size;
      if (whole && std::memcmp(head.data(), "fmt ", 4) == 0 && length >= 16) {
        safe = file.At(body + 2, 1)[0] != 0;
      } else if (whole && std::memcmp(head.data(), "smpl", 4) == 0) {
        // A sampler chunk is 36 bytes and then 24 for each loop it counts.
        safe = length >= 36 && Le32(file.At(body + 28, 4).data()) <= (length - 36) / 24;
      } else if (whole && std::memcmp(head.data(), "LIST", 4) == 0) {
        safe = ListChunkIsSafe(file.At(body, length));
      }
      at = body + static_cast<off_t>(length);
    }
  } else if (safe && std::memcmp(magic.data(), "FORM", 4) == 0) {
    // AIFF chunks are padded to an even length; the walk ends at the end of the file.
    for (off_t at = 12; safe;) {
      const std::vector<unsigned char> head = file.At(at, 10);
      const uint32_t length = Be32(head.data() + 4);
      if (std::memcmp(head.data(), "COMM", 4) == 0) {
        safe = head[9] != 0;
      } else if (std::memcmp(head.data(), "NAME", 4) == 0 || std::memcmp(head.data(), "AUTH", 4) == 0 ||
                 std::memcmp(head.data(), "(c) ", 4) == 0) {
        // The text is read into a buffer of length + 1 bytes, which is none for the largest.
        safe = length != UINT32_MAX;
      }
      const off_t next = at + 8 + static_cast<off_t>(length) + (length & 1);
      if (next >= file.size) break;
      at = next;
    }
  }
  close(file.fd);
  return safe;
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
    if (converter_) Sound().SDL_FreeAudioStream(converter_);
    if (decoder_) {
      Sound().mpg123_close(decoder_);
      Sound().mpg123_delete(decoder_);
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
    int got = Sound().SDL_AudioStreamGet(converter_, scratch.data(), length);
    if (got > 0) Sound().SDL_MixAudioFormat(out, scratch.data(), format, static_cast<Uint32>(got), SDL_MIX_MAXVOLUME);
    if (decoded_ && Sound().SDL_AudioStreamAvailable(converter_) == 0) {
      int playing = kMp3Playing;
      state.compare_exchange_strong(playing, kMp3Stopped);
    }
  }

 private:
  explicit Mp3Stream(std::string data) : data_(std::move(data)) {}

  bool Start(int rate, SDL_AudioFormat format, int channels) {
    int error = MPG123_OK;
    decoder_ = Sound().mpg123_new(nullptr, &error);
    if (!decoder_) return false;
    Sound().mpg123_param(decoder_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Signed 16-bit samples at the file's own rate; the converter does the rest.
    Sound().mpg123_format_none(decoder_);
    const long* rates = nullptr;
    size_t rateCount = 0;
    Sound().mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
      Sound().mpg123_format(decoder_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (Sound().mpg123_replace_reader_handle(decoder_, &Mp3Stream::Read, &Mp3Stream::Seek, nullptr) != MPG123_OK) {
      return false;
    }
    if (Sound().mpg123_open_handle(decoder_, this) != MPG123_OK) return false;
    long fileRate = 0;
    int fileChannels = 0;
    int encoding = 0;
    if (Sound().mpg123_getformat(decoder_, &fileRate, &fileChannels, &encoding) != MPG123_OK) return false;
    converter_ = Sound().SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(fileChannels), static_cast<int>(fileRate),
                                    format, static_cast<Uint8>(channels), rate);
    return converter_ != nullptr;
  }

  // Decodes until the converter holds `length` bytes or the file has ended.
  void Decode(int length) {
    unsigned char pcm[16384];
    int idleReads = 0;
    while (!decoded_ && Sound().SDL_AudioStreamAvailable(converter_) < length) {
      size_t done = 0;
      int result = Sound().mpg123_read(decoder_, pcm, sizeof pcm, &done);
      if (done > 0) {
        idleReads = 0;
        if (Sound().SDL_AudioStreamPut(converter_, pcm, static_cast<int>(done)) != 0) result = MPG123_ERR;
      } else if (result == MPG123_OK && ++idleReads > 16) {
        result = MPG123_ERR;  // a decoder that makes no progress has nothing more to give
      }
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
        Sound().SDL_AudioStreamFlush(converter_);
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
    Sound().Mix_SetPostMix(nullptr, nullptr);
    Sound().Mix_CloseAudio();
    Sound().Mix_Quit();
    Sound().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
  }

  bool PlayMusic(const std::string& path, bool loop) {
    StopMusic();
    if (path.empty() || !IsRegularFile(path) || !MixerReadsSafely(path) || !EnsureOpen()) return false;
    Mix_Music* music = Sound().Mix_LoadMUS(path.c_str());
    if (!music) return false;
    if (Sound().Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
      Sound().Mix_FreeMusic(music);
      return false;
    }
    music_ = music;
    return true;
  }

  void StopMusic() {
    if (!music_) return;
    Sound().Mix_HaltMusic();
    Sound().Mix_FreeMusic(music_);
    music_ = nullptr;
  }

  bool MusicPlaying() const { return music_ && Sound().Mix_PlayingMusic(); }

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
    if (!LoadSoundLibraries()) return false;
    // The mixer must not take over SIGINT and SIGTERM: nothing here reads SDL's events,
    // so the program could no longer be interrupted.
    Sound().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (Sound().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Decoders that are not installed are simply left out.
    Sound().Mix_Init(MIX_INIT_MID | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_OPUS);
    if (access(kSoundFont, R_OK) == 0) Sound().Mix_SetSoundFonts(kSoundFont);
    if (Sound().Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
      Sound().Mix_Quit();
      Sound().SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Uint16 format = 0;
    Sound().Mix_QuerySpec(&frequency_, &format, &channels_);
    format_ = format;
    scratch_.resize(16384);
    Sound().Mix_SetPostMix(&SoundDevice::PostMix, this);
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
