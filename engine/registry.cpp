/*
 * A single process-wide table of builtins, created on first use, keeps its entries in registration
 * order, with a hash index from normalised name to position. Registering a known name again
 * replaces its handler, trait and form in place. Each registration and each clear raises the
 * version. The Argument and SetResult functions reach a call's operands and result through the
 * executor's context.
 */
#include "engine/registry.h"

#include <unordered_map>

#include "engine/conventions.h"
#include "engine/executor.h"
#include "engine/gbk_text.h"

namespace tavrel {

namespace {

// Hashes a string_view, so that the index, together with std::equal_to<>, can be searched by a
// string_view without building a std::string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Registry {
  std::vector<RegistryEntry> entries;
  // Lookup by name; the entries keep their registration order.
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index;
  uint32_t version = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::string NormaliseBuiltinName(std::string_view name) {
  return ToLowerText(HalfWidthFold(RemoveAllSpaces(name)));
}

void RegisterBuiltin(std::string_view name, BuiltinHandler handler, HandlerTrait trait, NumericForm numeric) {
  Registry& r = TheRegistry();
  ++r.version;
  std::string normalised = NormaliseBuiltinName(name);
  // Entries are stored and found under their normalised form, so names that differ only in spaces,
  // width or letter case share one entry.
  auto found = r.index.find(std::string_view(normalised));
  if (found != r.index.end()) {
    r.entries[found->second].handler = handler;
    r.entries[found->second].trait = trait;
    r.entries[found->second].numeric = numeric;
    return;
  }
  r.index.emplace(normalised, r.entries.size());
  r.entries.push_back({std::move(normalised), handler, trait, numeric});
}

const std::vector<RegistryEntry>& RegistryEntries() { return TheRegistry().entries; }

const RegistryEntry* FindRegistryEntry(std::string_view normalisedName) {
  Registry& r = TheRegistry();
  auto found = r.index.find(normalisedName);
  // The pointer points into the entries vector, so it holds only until the next registration of a
  // new name, or a clear.
  return found == r.index.end() ? nullptr : &r.entries[found->second];
}

void ClearRegistry() {
  Registry& r = TheRegistry();
  r.entries.clear();
  r.index.clear();
  ++r.version;
}

uint32_t RegistryVersion() { return TheRegistry().version; }

namespace {

// The value that argument n stands for, or the empty value.
const Value& ArgumentValueOf(ExecutorIndex executor, int32_t n) {
  ScriptContext& context = ContextAt(executor);
  // When the context gives no operand for n, the shared empty value stands in, so the getters
  // below always have a value to read.
  const Operand* operand = context.Arg(n);
  return operand ? context.ValueOf(*operand) : EmptyValue();
}

}  // namespace

std::string ArgumentValue(ExecutorIndex executor, int32_t n) { return ArgumentValueOf(executor, n).Text(); }

const std::string& ArgumentText(ExecutorIndex executor, int32_t n) { return ArgumentValueOf(executor, n).Text(); }

double ArgumentNumber(ExecutorIndex executor, int32_t n) { return ArgumentValueOf(executor, n).Number(); }

int32_t ArgumentWhole(ExecutorIndex executor, int32_t n) { return ArgumentValueOf(executor, n).Whole(); }

bool ArgumentIsOne(ExecutorIndex executor, int32_t n) { return ArgumentValueOf(executor, n).IsOne(); }

std::string ArgumentName(ExecutorIndex executor, int32_t n) {
  const Operand* operand = ContextAt(executor).Arg(n);
  // Only an operand of kind Name gives its text; a value operand, or none, gives an empty string.
  if (!operand || operand->kind != TokenKind::Name) return std::string();
  return operand->value.Text();
}

int32_t ArgumentCount(ExecutorIndex executor) { return ContextAt(executor).ArgCount(); }

void SetResultValue(ExecutorIndex executor, std::string text) {
  ContextAt(executor).SetResult(TokenKind::Value, std::move(text));
}

void SetResultNumber(ExecutorIndex executor, double value) { ContextAt(executor).SetResultNumber(value); }

void SetResultName(ExecutorIndex executor, std::string text) {
  ContextAt(executor).SetResult(TokenKind::Name, std::move(text));
}

void ReportError(ExecutorIndex executor, std::string text) { ContextAt(executor).SetError(std::move(text)); }

}  // namespace tavrel
