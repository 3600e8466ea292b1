// The function registry through which every keyword, operator and built-in is called,
// and the functions with which a built-in handler talks to the line that called it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

enum class TokenKind : uint8_t { Value = 1, Operator = 2, Name = 3, Function = 4 };

struct Token {
  TokenKind kind = TokenKind::Value;
  std::string text;
};

// The number of the executor whose line is calling a handler (1 to 1000).
using ExecutorIndex = int32_t;

// Every built-in has this one signature: it reads its arguments and sets its result
// through the handler functions below.
using BuiltinHandler = void (*)(ExecutorIndex);

// What the evaluator may rely on about a handler besides calling it.
enum class HandlerTrait : uint8_t {
  None,
  // Its result is the text of its first argument followed by that of its second, and it
  // does nothing else: x = x $ y may then append to x in place.
  JoinsTexts,
  // It reads and changes nothing but the engine's own state (blocks, variables, the called
  // script's arguments): no file, no program, no host. 调用 keeps trusting its last look at
  // a script file across such calls (script_calls.h).
  StaysInEngine,
  // Its result is 1 when the texts of its two arguments are the same, else 0 (SameTexts),
  // or the other way round (DifferentTexts), and it does nothing else.
  SameTexts,
  DifferentTexts,
};

// A handler whose result is NumberToText of a number computed from the numbers of its
// arguments (TextToNumber of their texts), and which does nothing else, may name that
// computation: the evaluator then computes it without a call frame when the call has
// exactly the arguments the computation takes. A guarded one gives "" instead when the
// second number is within NumericTolerance of zero.
struct NumericForm {
  double (*binary)(double a, double b) = nullptr;
  double (*unary)(double a) = nullptr;
  bool guardsDivisor = false;
};

struct RegistryEntry {
  std::string name;  // spaces removed, full-width forms folded, lower case
  BuiltinHandler handler = nullptr;
  HandlerTrait trait = HandlerTrait::None;
  NumericForm numeric;
};

// Normalises the name and registers it; a name registered again keeps its first place
// and takes the new handler, trait and numeric form.
void RegisterBuiltin(std::string_view name, BuiltinHandler handler, HandlerTrait trait = HandlerTrait::None,
                     NumericForm numeric = {});

// The registry in registration order.
const std::vector<RegistryEntry>& RegistryEntries();

// The entry registered under exactly this (already normalised) name, or nullptr.
const RegistryEntry* FindRegistryEntry(std::string_view normalisedName);

// Empties the registry (for tests that register their own handlers).
void ClearRegistry();

// Changes whenever the registry does, so that lines compiled against it can tell.
uint32_t RegistryVersion();

// The normalisation of RegisterBuiltin: spaces removed, half-width fold, lower case.
std::string NormaliseBuiltinName(std::string_view name);

// A row of a group's registration table.
struct BuiltinRow {
  const char* name;
  BuiltinHandler handler;
  HandlerTrait trait = HandlerTrait::None;
  NumericForm numeric = {};
};

template <size_t N>
void RegisterRows(const BuiltinRow (&rows)[N]) {
  for (const auto& row : rows) RegisterBuiltin(row.name, row.handler, row.trait, row.numeric);
}

// Handler functions. Each works on the executor at the given index.
// The value of argument n (1-based): a literal's text, or the value of the variable a
// name argument refers to; "" when the argument is missing.
std::string ArgumentValue(ExecutorIndex executor, int32_t n);
// The variable name written at argument n ("#" and index part included); "" for
// anything that is not a variable reference.
std::string ArgumentName(ExecutorIndex executor, int32_t n);
int32_t ArgumentCount(ExecutorIndex executor);
// The text of ArgumentValue without a copy; it stays valid until the handler changes a
// variable or returns.
const std::string& ArgumentText(ExecutorIndex executor, int32_t n);
// TextToNumber, TextToWhole and the flag test of ArgumentValue, without parsing a number
// that is known already.
double ArgumentNumber(ExecutorIndex executor, int32_t n);
int32_t ArgumentWhole(ExecutorIndex executor, int32_t n);
bool ArgumentIsOne(ExecutorIndex executor, int32_t n);
void SetResultValue(ExecutorIndex executor, std::string text);
// The result NumberToText(value), written only when someone reads it as a text.
void SetResultNumber(ExecutorIndex executor, double value);
void SetResultName(ExecutorIndex executor, std::string text);
void ReportError(ExecutorIndex executor, std::string text);

}  // namespace tavrel
