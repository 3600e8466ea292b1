/*
 * Decides from the first byte whether a script is compiled, and converts either kind to the text
 * the engine runs.
 */
#include "web/host/script_source.h"

#include "engine/compiled.h"
#include "engine/encoding.h"

namespace tavrel {

ScriptSource ScriptSource::FromBytes(const std::string& bytes) {
  ScriptSource source;
  source.compiled = !bytes.empty() && bytes.front() == '\0';
  if (source.compiled) {
    // Compiled data shorter than six bytes leaves the text empty.
    if (bytes.size() >= 6) source.text = ReadCompiledScript(bytes);
  } else {
    source.text = FileText::FromFileBytes(bytes).AsGbk();
  }
  return source;
}

}  // namespace tavrel
