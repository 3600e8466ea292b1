#include "engine/compiled.h"

#include <array>
#include <utility>

#include "engine/context.h"
#include "engine/paths.h"
#include "engine/random.h"

namespace tavrel {

std::string Rc4(std::string_view key, std::string_view data) {
  std::array<unsigned char, 256> s;
  for (int i = 0; i < 256; ++i) s[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
  std::string out(data);
  // With an empty key the data comes back unchanged, and the key's size is never divided by.
  if (key.empty()) return out;
  unsigned j = 0;
  for (unsigned i = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
    std::swap(s[i], s[j]);
  }
  unsigned a = 0;
  j = 0;
  for (char& c : out) {
    a = (a + 1) & 0xFF;
    j = (j + s[a]) & 0xFF;
    std::swap(s[a], s[j]);
    c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[a] + s[j]) & 0xFF]);
  }
  return out;
}

std::string CompiledScriptPassword(unsigned char k1, unsigned char k2, unsigned char k3, unsigned char k4) {
  // The forms are joined with no separator: key bytes 7, 42, 200, 1 give "7422001".
  return std::to_string(k1) + std::to_string(k2) + std::to_string(k3) + std::to_string(k4);
}

std::string EncodeCompiledScript(std::string_view text) {
  // Seeding from the clock first gives each encoding fresh key bytes.
  SeedRandomFromClock();
  unsigned char k[4];
  for (auto& byte : k) byte = static_cast<unsigned char>(RandomBetween(1, 255));
  std::string plain = NormaliseText(text, false);
  std::string out(1, '\0');
  out.append(reinterpret_cast<const char*>(k), 4);
  out += Rc4(CompiledScriptPassword(k[0], k[1], k[2], k[3]), plain);
  return out;
}

bool WriteCompiledScript(const std::string& fileSystemPath, std::string_view text) {
  return WriteFileReplacing(fileSystemPath, EncodeCompiledScript(text));
}

std::string ReadCompiledScript(std::string_view bytes) {
  // Fewer than 5 bytes leave no room for the lead byte and four key bytes, and give ""; the lead
  // byte's value is not checked.
  if (bytes.size() < 5) return std::string();
  auto k = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::string text = Rc4(CompiledScriptPassword(k(1), k(2), k(3), k(4)), bytes.substr(5));
  // Deciphering runs to the end of the bytes; the text stops at the first zero byte in it.
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

}  // namespace tavrel
