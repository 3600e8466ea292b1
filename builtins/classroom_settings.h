// The teacher's switch for the classroom profile: a system-wide configuration file that the
// workbench and tavrel-run read at start-up.
//
//   [classroom]
//   enabled=1
//   disk_limit_mb=64
//
// enabled takes 1, yes, true or on, and 0, no, false or off. The file is read as every
// configuration file is: a ";" after a value is part of the value, so a comment belongs
// on a line of its own. The switch fails closed: a file that is there but cannot be read,
// or whose enabled is missing or not one of those words, turns the profile on with a
// warning; only a clear "off" word, or no file at all, leaves it off. disk_limit_mb is how
// many mebibytes the scripts of one program run may add to their folder: a whole number
// above 0, else the default stays, with a warning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/classroom.h"

namespace tavrel {

// The teacher's system-wide file, /etc/tavrel/classroom.ini.
std::string SystemClassroomSettingsPath();
// The file that TAVREL_CLASSROOM_INI names (for tests and for schools that keep their
// settings elsewhere), "" when the variable is unset or empty.
std::string ExtraClassroomSettingsPath();

struct ClassroomSettings {
  bool enabled = false;
  uint64_t diskCapBytes = kDefaultClassroomDiskCap;
  // What was wrong with the files, one sentence each, for standard error.
  std::vector<std::string> warnings;
};

// The settings in the file at path, failing closed as above.
ClassroomSettings ReadClassroomSettings(const std::string& path);

// The settings that hold: those of the system-wide file when it switches the profile on,
// else those of the extra file (none when extraPath is ""). The environment can only add
// the profile: a learner who sets the variable cannot switch off what the system-wide file
// switched on, nor change its disk limit.
ClassroomSettings ResolveClassroomSettings(const std::string& systemPath, const std::string& extraPath);

// Turns the profile on when the system-wide file (systemPath; tests give their own) or
// the file named by the environment says so, or when `force` asks for it (the grader),
// and writes the warnings to standard error. True when the profile is on.
bool ApplyClassroomSettings(bool force = false, const std::string& systemPath = SystemClassroomSettingsPath());

}  // namespace tavrel
