#include "builtins/disk_signature.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/statvfs.h>
#include <vector>

#include "engine/paths.h"

namespace tavrel {

namespace {

namespace fs = std::filesystem;

std::string_view TrimWhiteSpace(std::string_view text) {
  const char* blanks = " \t\r\n\v\f";
  size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(blanks);
  return text.substr(begin, end - begin + 1);
}

std::string ReadTrimmed(const std::string& path) {
  std::string contents;
  if (!ReadWholeFile(path, contents)) return std::string();
  return std::string(TrimWhiteSpace(contents));
}

// The value of a "E:NAME=value" line of a udev record, or "".
std::string UdevProperty(const std::string& record, std::string_view name) {
  std::string_view rest = record;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.size() > name.size() + 3 && line.substr(0, 2) == "E:" && line.substr(2, name.size()) == name &&
        line[2 + name.size()] == '=') {
      return std::string(TrimWhiteSpace(line.substr(3 + name.size())));
    }
  }
  return std::string();
}

// The first block device that is a real, fixed disk, or "".
std::string FirstDisk(const std::string& blockDevices) {
  std::error_code ec;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(blockDevices, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string device = blockDevices + "/" + name;
    // Loop, RAM, zram and device-mapper devices live under the virtual devices.
    fs::path target = fs::canonical(device, ec);
    if (ec || target.string().find("/virtual/") != std::string::npos) continue;
    if (ReadTrimmed(device + "/removable") == "1") continue;
    return device;
  }
  return std::string();
}

std::string DiskSerial(const DiskSignatureSources& sources) {
  std::string device = FirstDisk(sources.blockDevices);
  if (device.empty()) return std::string();
  // SATA and SCSI disks show their serial through the device, virtio disks on the block
  // device itself, NVMe disks also as a world-wide id.
  for (const char* file : {"/device/serial", "/serial", "/device/wwid"}) {
    std::string serial = ReadTrimmed(device + file);
    if (!serial.empty()) return serial;
  }
  // udev reads the serial of disks that the kernel does not show, and keeps it readable
  // for everyone.
  std::string numbers = ReadTrimmed(device + "/dev");
  if (numbers.empty()) return std::string();
  std::string record;
  if (!ReadWholeFile(sources.udevData + "/b" + numbers, record)) return std::string();
  std::string serial = UdevProperty(record, "ID_SERIAL_SHORT");
  return serial.empty() ? UdevProperty(record, "ID_SERIAL") : serial;
}

std::string FileSystemId(const std::string& path) {
  if (path.empty()) return std::string();
  struct statvfs info;
  if (statvfs(path.c_str(), &info) != 0) return std::string();
  unsigned long id = info.f_fsid;
  if (id == 0) return std::string();
  std::string bytes(sizeof id, '\0');
  std::memcpy(bytes.data(), &id, sizeof id);
  return bytes;
}

}  // namespace

int32_t SignatureHash(std::string_view bytes) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 16777619u;
  }
  if (hash == 0) hash = 1;
  return static_cast<int32_t>(hash);
}

int32_t ReadDiskSignature(const DiskSignatureSources& sources) {
  std::string serial = DiskSerial(sources);
  if (!serial.empty()) return SignatureHash(serial);
  std::string fileSystem = FileSystemId(sources.fileSystemPath);
  if (!fileSystem.empty()) return SignatureHash(fileSystem);
  std::string machine = ReadTrimmed(sources.machineIdFile);
  if (!machine.empty()) return SignatureHash(machine);
  return 0;
}

}  // namespace tavrel
