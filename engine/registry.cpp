#include "engine/registry.h"

#include <unordered_map>

#include "engine/conventions.h"
#include "engine/executor.h"
#include "engine/gbk_text.h"

namespace tavrel {

namespace {

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Registry {
  std::vector<RegistryEntry> entries;
  // Lookup by name; the entries keep their registration order.
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::string NormaliseBuiltinName(std::string_view name) {
  return ToLowerText(HalfWidthFold(RemoveAllSpaces(name)));
}

void RegisterBuiltin(std::string_view name, BuiltinHandler handler) {
  Registry& r = TheRegistry();
  std::string normalised = NormaliseBuiltinName(name);
  auto found = r.index.find(std::string_view(normalised));
  if (found != r.index.end()) {
    r.entries[found->second].handler = handler;
    return;
  }
  r.index.emplace(normalised, r.entries.size());
  r.entries.push_back({std::move(normalised), handler});
}

const std::vector<RegistryEntry>& RegistryEntries() { return TheRegistry().entries; }

const RegistryEntry* FindRegistryEntry(std::string_view normalisedName) {
  Registry& r = TheRegistry();
  auto found = r.index.find(normalisedName);
  return found == r.index.end() ? nullptr : &r.entries[found->second];
}

void ClearRegistry() {
  TheRegistry().entries.clear();
  TheRegistry().index.clear();
}

std::string ArgumentValue(ExecutorIndex executor, int32_t n) {
  const ScriptContext& context = ContextAt(executor);
  const Token* token = context.ArgToken(n);
  if (!token) return std::string();
  if (token->kind == TokenKind::Value) return token->text;
  return LookupVariable(executor, token->text);
}

std::string ArgumentName(ExecutorIndex executor, int32_t n) {
  const Token* token = ContextAt(executor).ArgToken(n);
  if (!token || token->kind != TokenKind::Name) return std::string();
  return token->text;
}

int32_t ArgumentCount(ExecutorIndex executor) { return ContextAt(executor).ArgCount(); }

void SetResultValue(ExecutorIndex executor, std::string text) {
  ContextAt(executor).SetResultToken(TokenKind::Value, std::move(text));
}

void SetResultName(ExecutorIndex executor, std::string text) {
  ContextAt(executor).SetResultToken(TokenKind::Name, std::move(text));
}

void ReportError(ExecutorIndex executor, std::string text) { ContextAt(executor).SetError(std::move(text)); }

}  // namespace tavrel
