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

// /etc/tavrel/classroom.ini, or the file that TAVREL_CLASSROOM_INI names (for tests and
// for schools that keep their settings elsewhere).
std::string ClassroomSettingsPath();

struct ClassroomSettings {
  bool enabled = false;
  uint64_t diskCapBytes = kDefaultClassroomDiskCap;
};

// The settings in the file at path; a missing or unreadable file leaves the profile off.
ClassroomSettings ReadClassroomSettings(const std::string& path);

// Turns the profile on when the teacher's file says so, or when `force` asks for it (the
// grader), with the file's disk limit. True when the profile is on.
bool ApplyClassroomSettings(bool force = false);

}  // namespace tavrel
