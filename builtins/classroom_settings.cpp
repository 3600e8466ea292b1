/*
 * Decides whether the classroom profile goes on, from one or two INI files. ReadClassroomSettings
 * turns one file into a ClassroomSettings. A file that does not exist leaves the defaults, with
 * the profile off. A file that cannot be read turns the profile on. Otherwise the enabled and
 * disk_limit_mb values of the [classroom] section are checked, and each problem adds a warning.
 * ResolveClassroomSettings reads the extra file only when the system file leaves the profile off.
 * ApplyClassroomSettings prints every warning, then switches the profile on.
 */
#include "builtins/classroom_settings.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "builtins/ini_file.h"
#include "engine/paths.h"

namespace tavrel {

namespace {

constexpr const char* kDefaultSettingsPath = "/etc/tavrel/classroom.ini";
constexpr const char* kSection = "classroom";
// A settings file is a few lines; anything larger is not one.
constexpr uint64_t kLargestSettingsFile = 1 << 20;
// Nine digits of mebibytes is more than any disk holds, and cannot overflow.
constexpr size_t kLongestLimit = 9;

enum class Switch { kOn, kOff, kUnknown };

// The value is taken by copy so it can be lowercased in place; "Yes" and "ON" both give kOn, and
// anything in neither list gives kUnknown.
Switch ReadSwitch(std::string value) {
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (value == "1" || value == "yes" || value == "true" || value == "on") return Switch::kOn;
  if (value == "0" || value == "no" || value == "false" || value == "off") return Switch::kOff;
  return Switch::kUnknown;
}

// The limit in mebibytes when the text is a whole number above 0 and nothing else.
bool ReadLimit(std::string_view text, uint64_t& megabytes) {
  // The length is checked before parsing: nine digits reach at most 999,999,999, and even shifted
  // left by 20 into bytes that stays far below 2^64. "0" and "000" pass the digit loop but fail
  // the final test.
  if (text.empty() || text.size() > kLongestLimit) return false;
  megabytes = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    megabytes = megabytes * 10 + static_cast<uint64_t>(c - '0');
  }
  return megabytes > 0;
}

const char* ProgramName() {
#ifdef __GLIBC__
  // The name the process was started under prefixes each warning on standard error.
  return program_invocation_short_name;
#else
  return "tavrel";
#endif
}

}  // namespace

std::string SystemClassroomSettingsPath() { return kDefaultSettingsPath; }

std::string ExtraClassroomSettingsPath() {
  const char* path = std::getenv("TAVREL_CLASSROOM_INI");
  return path && *path ? std::string(path) : std::string();
}

ClassroomSettings ReadClassroomSettings(const std::string& path) {
  ClassroomSettings settings;
  struct stat status;
  // Only a stat failure with ENOENT counts as no file; any other stat failure goes on to the read,
  // so failing closed still applies.
  if (stat(path.c_str(), &status) != 0 && errno == ENOENT) return settings;
  std::string contents;
  if (!ReadRegularFile(path, contents, kLargestSettingsFile)) {
    settings.enabled = true;
    settings.warnings.push_back("classroom settings " + path + " cannot be read: the classroom profile is on");
    return settings;
  }
  const std::string enabled = ProfileValue(contents, kSection, "enabled", "");
  const Switch state = ReadSwitch(enabled);
  // Both kOn and kUnknown enable the profile; only kOff leaves it off.
  settings.enabled = state != Switch::kOff;
  if (state == Switch::kUnknown) {
    settings.warnings.push_back("classroom settings " + path + ": enabled=" + enabled +
                                " is not understood (write enabled=1 or enabled=0, and a comment on a line of its "
                                "own): the classroom profile is on");
  }
  const std::string limit = ProfileValue(contents, kSection, "disk_limit_mb", "");
  uint64_t megabytes = 0;
  if (ReadLimit(limit, megabytes)) {
    // MiB to bytes: 64 << 20 = 67,108,864. An absent key fails ReadLimit but is empty, so the
    // default stays with no warning.
    settings.diskCapBytes = megabytes << 20;
  } else if (!limit.empty()) {
    settings.warnings.push_back("classroom settings " + path + ": disk_limit_mb=" + limit +
                                " is not a whole number of MiB: the limit stays " +
                                std::to_string(kDefaultClassroomDiskCap >> 20) + " MiB");
  }
  return settings;
}

ClassroomSettings ResolveClassroomSettings(const std::string& systemPath, const std::string& extraPath) {
  ClassroomSettings system = ReadClassroomSettings(systemPath);
  if (system.enabled || extraPath.empty()) return system;
  ClassroomSettings extra = ReadClassroomSettings(extraPath);
  // The system file's warnings go before the extra file's, so they print in the order the files
  // were read.
  extra.warnings.insert(extra.warnings.begin(), system.warnings.begin(), system.warnings.end());
  return extra;
}

bool ApplyClassroomSettings(bool force, const std::string& systemPath) {
  const ClassroomSettings settings = ResolveClassroomSettings(systemPath, ExtraClassroomSettingsPath());
  for (const std::string& warning : settings.warnings) std::fprintf(stderr, "%s: %s\n", ProgramName(), warning.c_str());
  if (settings.enabled || force) TurnOnClassroomProfile(settings.diskCapBytes);
  // The state comes from ClassroomProfileIsOn rather than settings.enabled, so a forced profile
  // also reports true.
  return ClassroomProfileIsOn();
}

}  // namespace tavrel
