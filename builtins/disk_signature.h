// The number that 取硬盘特征字 gives: a 32-bit hash that identifies the computer through
// its first hard disk, stable from run to run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// Where the signature is looked for; tests point these at a made-up tree.
struct DiskSignatureSources {
  std::string blockDevices = "/sys/block";      // one entry per block device
  std::string udevData = "/run/udev/data";      // udev's records, "b<major>:<minor>"
  std::string fileSystemPath = "/";             // "" leaves the file system id out
  std::string machineIdFile = "/etc/machine-id";
};

// The hash of the first disk's serial number; else of the id of the file system that
// holds fileSystemPath; else of the machine id; 0 when none of them can be read. The
// first disk is the first, by name, of the block devices that are neither virtual (loop,
// RAM, zram, device-mapper) nor removable.
int32_t ReadDiskSignature(const DiskSignatureSources& sources = DiskSignatureSources());

// FNV-1a over the bytes, never 0 (a hash of 0 becomes 1, since 0 means "unknown").
int32_t SignatureHash(std::string_view bytes);

}  // namespace tavrel
