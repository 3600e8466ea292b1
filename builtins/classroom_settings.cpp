#include "builtins/classroom_settings.h"

#include <cctype>
#include <cstdlib>

#include "builtins/ini_file.h"
#include "engine/conventions.h"

namespace tavrel {

namespace {

constexpr const char* kDefaultSettingsPath = "/etc/tavrel/classroom.ini";
constexpr const char* kSection = "classroom";

bool SaysYes(std::string value) {
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "1" || value == "yes" || value == "true" || value == "on";
}

}  // namespace

std::string SystemClassroomSettingsPath() { return kDefaultSettingsPath; }

std::string ExtraClassroomSettingsPath() {
  const char* path = std::getenv("TAVREL_CLASSROOM_INI");
  return path && *path ? std::string(path) : std::string();
}

ClassroomSettings ReadClassroomSettings(const std::string& path) {
  ClassroomSettings settings;
  settings.enabled = SaysYes(ReadProfileValue(path, kSection, "enabled", "0"));
  // A limit that is not a positive number of mebibytes keeps the default.
  const int64_t megabytes = TextToWhole(ReadProfileValue(path, kSection, "disk_limit_mb", ""));
  if (megabytes > 0) settings.diskCapBytes = static_cast<uint64_t>(megabytes) << 20;
  return settings;
}

ClassroomSettings ResolveClassroomSettings(const std::string& systemPath, const std::string& extraPath) {
  const ClassroomSettings system = ReadClassroomSettings(systemPath);
  if (system.enabled || extraPath.empty()) return system;
  return ReadClassroomSettings(extraPath);
}

bool ApplyClassroomSettings(bool force) {
  const ClassroomSettings settings = ResolveClassroomSettings(SystemClassroomSettingsPath(), ExtraClassroomSettingsPath());
  if (settings.enabled || force) TurnOnClassroomProfile(settings.diskCapBytes);
  return ClassroomProfileIsOn();
}

}  // namespace tavrel
