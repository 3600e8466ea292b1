/*
 * Turns the reader's replies into a flat byte string and parses them back: Packer appends
 * four-byte little-endian counts and length-prefixed texts, and Unpacker consumes them in the same
 * order. A failure in Unpacker sticks: once any read is malformed, it empties its input and
 * returns zeros, so the callers' loops stop and Complete rejects the whole reply.
 */
#include "reference/reader_protocol.h"

#include <algorithm>
#include <cstdint>

namespace tavrel::reader_protocol {

namespace {

class Packer {
 public:
  void Count(size_t count) {
    // Writes the four bytes low first, e.g. 300 becomes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((count >> shift) & 0xFF));
  }
  void Text(std::string_view text) {
    Count(text.size());
    bytes_.append(text);
  }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class Unpacker {
 public:
  explicit Unpacker(std::string_view bytes) : bytes_(bytes) {}
  // True when everything read so far was well formed and nothing is left over.
  bool Complete() const { return ok_ && bytes_.empty(); }
  bool ok() const { return ok_; }
  // A count above the bytes left cannot be honest; it ends the reading.
  size_t Count() {
    if (bytes_.size() < 4) return Fail();
    size_t count = 0;
    for (int i = 0; i < 4; ++i) count |= static_cast<size_t>(static_cast<unsigned char>(bytes_[i])) << (8 * i);
    bytes_.remove_prefix(4);
    // Every count is checked against the bytes left, not only text lengths, so a large group or
    // function count cannot drive the loops past the input: each iteration consumes at least four
    // bytes or fails.
    return count > bytes_.size() ? Fail() : count;
  }
  std::string Text() {
    const size_t length = Count();
    std::string text(bytes_.substr(0, length));
    // After a failed Count the length is 0 and bytes_ is already empty, so nothing is removed.
    bytes_.remove_prefix(std::min(length, bytes_.size()));
    return text;
  }

 private:
  size_t Fail() {
    ok_ = false;
    bytes_ = {};
    return 0;
  }
  std::string_view bytes_;
  bool ok_ = true;
};

}  // namespace

std::string PackGroups(const std::vector<ReferenceGroup>& groups) {
  Packer packer;
  packer.Count(groups.size());
  for (const ReferenceGroup& group : groups) {
    packer.Text(group.name);
    packer.Count(group.functions.size());
    for (const ReferenceFunction& function : group.functions) {
      packer.Text(function.name);
      packer.Text(function.initials);
    }
  }
  return packer.Take();
}

std::string PackHelp(const FunctionHelpColumns& help) {
  Packer packer;
  for (const std::string* text : {&help.initials, &help.result, &help.parameters, &help.description, &help.remarks}) {
    packer.Text(*text);
  }
  return packer.Take();
}

std::optional<std::vector<ReferenceGroup>> UnpackGroups(std::string_view bytes) {
  Unpacker unpacker(bytes);
  std::vector<ReferenceGroup> groups;
  // ok() is tested before each group so a failure partway stops at once; a zero count, packed as
  // four zero bytes, gives no groups.
  for (size_t count = unpacker.Count(); unpacker.ok() && count > 0; --count) {
    ReferenceGroup group{unpacker.Text(), {}};
    for (size_t functions = unpacker.Count(); unpacker.ok() && functions > 0; --functions) {
      std::string name = unpacker.Text();
      group.functions.push_back({std::move(name), unpacker.Text()});
    }
    groups.push_back(std::move(group));
  }
  if (!unpacker.Complete()) return std::nullopt;
  return groups;
}

std::optional<FunctionHelpColumns> UnpackHelp(std::string_view bytes) {
  Unpacker unpacker(bytes);
  FunctionHelpColumns help;
  for (std::string* text : {&help.initials, &help.result, &help.parameters, &help.description, &help.remarks}) {
    *text = unpacker.Text();
  }
  // Bytes left after the last value, or a reply cut short, make the whole reply count as
  // unreadable.
  if (!unpacker.Complete()) return std::nullopt;
  return help;
}

}  // namespace tavrel::reader_protocol
