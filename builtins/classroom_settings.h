// The teacher's switch for the classroom profile: a system-wide configuration file that the
// workbench and tavrel-run read at start-up.
//
//   [classroom]
//   enabled=1          ; 1, yes, true or on turns the profile on
//   disk_limit_mb=64   ; what the scripts of one program run may add to their folder
#pragma once

#include <cstdint>
#include <string>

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
};

// The settings in the file at path; a missing or unreadable file leaves the profile off.
ClassroomSettings ReadClassroomSettings(const std::string& path);

// The settings that hold: those of the system-wide file when it switches the profile on,
// else those of the extra file (none when extraPath is ""). The environment can only add
// the profile: a learner who sets the variable cannot switch off what the system-wide file
// switched on, nor change its disk limit.
ClassroomSettings ResolveClassroomSettings(const std::string& systemPath, const std::string& extraPath);

// Turns the profile on when the teacher's system-wide file or the file named by the
// environment says so, or when `force` asks for it (the grader). True when the profile is on.
bool ApplyClassroomSettings(bool force = false);

}  // namespace tavrel
