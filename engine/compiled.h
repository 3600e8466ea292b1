// Compiled script files: a zero byte, four key bytes, and the normalised script text
// enciphered with RC4 under a password made of the key bytes' decimal forms.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// The RC4 stream cipher as published, no keystream bytes discarded; the same call
// enciphers and deciphers.
std::string Rc4(std::string_view key, std::string_view data);

// The password of four key bytes: their decimal forms concatenated ("1", "20", "255" ...).
std::string CompiledScriptPassword(unsigned char k1, unsigned char k2, unsigned char k3, unsigned char k4);

// The bytes of a compiled file for a script text (normalised first), with fresh key bytes.
std::string EncodeCompiledScript(std::string_view text);

// Writes the compiled form of the text to a file (a UTF-8 file-system path), replacing it.
bool WriteCompiledScript(const std::string& fileSystemPath, std::string_view text);

// The script text of a compiled file's bytes (first byte 0, at least 6 bytes), up to its
// first zero byte.
std::string ReadCompiledScript(std::string_view bytes);

}  // namespace tavrel
