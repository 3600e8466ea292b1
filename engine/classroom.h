// The classroom profile: a teacher's fence around learners' scripts. While it is on, the
// built-ins that reach outside the learner's own folder (the working directory) answer as
// when the system refuses them: starting programs, setting the clock, the volume label and
// the drive, and every file, folder and configuration built-in whose target lies outside
// that folder once ".." and symbolic links are resolved. Writes inside the folder may add
// at most a fixed number of bytes, so a script cannot fill the disk.
//
// The built-ins ask this module before they act; it never acts for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// How much a script may add to its folder while the profile is on, unless the teacher's
// settings say otherwise.
inline constexpr uint64_t kDefaultClassroomDiskCap = 64ull << 20;

// Turns the profile on with the cap on the bytes the scripts may add, counting from now.
void TurnOnClassroomProfile(uint64_t diskCapBytes = kDefaultClassroomDiskCap);
void TurnOffClassroomProfile();
bool ClassroomProfileIsOn();

// For 运行, 置现行时间, 置磁盘卷标 and 改变驱动器, which act on the whole system.
bool ClassroomRefusesSystemChange();

// A call the profile refused, as the observer is told of it: the script and line that made
// it, and the path it reached for ("" for a change to the whole system). The texts are
// valid only during the call.
struct ClassroomRefusal {
  std::string_view scriptName;  // code page 936; "" for the script that the run started
  int32_t line = 0;
  std::string_view path;        // a file-system path (UTF-8)
};
using ClassroomRefusalObserver = void (*)(const ClassroomRefusal& refusal);
// The observer is told of every refusal of a path outside the folder or of a system
// change (not of writes beyond the cap); nullptr tells nobody.
void SetClassroomRefusalObserver(ClassroomRefusalObserver observer);

// What a built-in does with its target. Looking at or into the folder itself is allowed;
// removing, creating or renaming an entry needs it strictly inside, since the folder's own
// entry belongs to the folder around it.
enum class ClassroomUse { kLookInside, kChangeEntry };

// True when the profile is on and the file-system path (relative to the current directory)
// resolves outside the working directory, or names nothing.
bool ClassroomRefusesPath(const std::string& path, ClassroomUse use = ClassroomUse::kChangeEntry);

// True when the write of a file of newSize bytes at path is refused: outside the folder,
// or beyond the cap. An accepted write is counted at once (a failed one then counts
// against the cap, which errs on the safe side).
bool ClassroomRefusesWrite(const std::string& path, uint64_t newSize);

// The same for a write that adds at most extraBytes to the file as it is (a configuration
// item).
bool ClassroomRefusesGrowth(const std::string& path, uint64_t extraBytes);

// Creating a directory costs a block of the cap; refused outside the folder too.
bool ClassroomRefusesNewDirectory(const std::string& path);

// Gives back the room of what a script removes (a file, or a directory with everything in
// it), so that scripts that write and delete in turn are not stopped: made before the
// removal, told when it succeeded.
class ClassroomRemoval {
 public:
  explicit ClassroomRemoval(const std::string& path);
  void Succeeded();

 private:
  int64_t bytes_ = 0;
};

// The absolute form of a path with every existing component's links followed and "." and
// ".." taken away; the components that do not exist are kept as written. "" when the
// links go round in circles, and for a path that names nothing: "" itself, or a text
// holding a zero byte (the system would stop reading it there). Takes time in proportion
// to the path's length and the links it meets, however deep the folders are.
std::string ResolvedPath(const std::string& path);

}  // namespace tavrel
