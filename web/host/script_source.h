// A script's file bytes as the engine runs them: a compiled script (it starts with a zero
// byte) deciphered, a text script (code page 936, or UTF-8 with or without a byte-order
// mark) in code page 936, taken up to its first zero byte.
#pragma once

#include <string>

namespace tavrel {

struct ScriptSource {
  std::string text;
  bool compiled = false;

  static ScriptSource FromBytes(const std::string& bytes);
};

}  // namespace tavrel
