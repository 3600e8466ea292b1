// The call frame of one script line (ScriptContext), the script text operations, and the
// routing of variable names to the local tables and the one global table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "engine/variables.h"

namespace tavrel {

class ScriptContext : public VariableTable {
 public:
  ScriptContext() = default;
  virtual ~ScriptContext() = default;
  ScriptContext(const ScriptContext&) = default;
  ScriptContext& operator=(const ScriptContext&) = default;

  // Call frame.
  int32_t ArgCount() const { return static_cast<int32_t>(arguments_.size()); }
  // Argument n (1-based), or nullptr when there is none.
  const Token* ArgToken(int32_t n) const {
    return (n >= 1 && n <= ArgCount()) ? &arguments_[static_cast<size_t>(n - 1)] : nullptr;
  }
  void PushArgToken(const Token& token) { arguments_.push_back(token); }
  void BeginCall() {
    arguments_.clear();
    result_.kind = TokenKind::Value;
    result_.text.clear();
  }
  void SetResultToken(TokenKind kind, std::string text) {
    result_.kind = kind;
    result_.text = std::move(text);
  }

  // Error state of the line in progress.
  bool HasError() const { return errorFlag_; }
  const std::string& ErrorText() const { return errorText_; }
  void SetError(std::string text) {
    errorText_ = std::move(text);
    errorFlag_ = true;
  }
  // Clears the error and every local variable.
  void ResetError() {
    errorFlag_ = false;
    errorText_.clear();
    Clear();
  }

  void SetExecutorIndex(ExecutorIndex index) { executorIndex_ = index; }
  ExecutorIndex GetExecutorIndex() const { return executorIndex_; }

  // Reduces the token list in place (the list is consumed); see evaluator.cpp.
  std::string Evaluate(std::vector<Token>& tokens);
  // Calls the built-in registered under the name (lower-cased first).
  void CallByName(std::string_view name);

 private:
  void CallHandler(const RegistryEntry* entry, std::string_view name);

  std::vector<Token> arguments_;
  Token result_;
  ExecutorIndex executorIndex_ = 0;
  bool errorFlag_ = false;
  std::string errorText_;
};

// Script text operations (they need no executor).
std::string NormaliseText(std::string_view text, bool tidy);
std::string NormaliseLine(std::string_view line, bool tidy);
std::vector<Token> Lex(std::string_view line);
std::string RespaceLine(std::string_view line);
bool IsPlainNumber(std::string_view text);
std::string IndentText(int32_t n);

// The context of an executor of the pool; an index outside the pool gives a scratch
// context whose writes go nowhere that matters.
ScriptContext& ContextAt(ExecutorIndex executor);

// The table of "#" names, shared by every script of a run.
VariableTable& GlobalTable();

// Routing: a name that begins with "#" goes to the global table, any other name to the
// locals of the executor at that index.
std::string LookupVariable(ExecutorIndex executor, std::string_view name);
void AssignVariable(ExecutorIndex executor, std::string_view name, std::string_view text);
void DefineArrayVariable(ExecutorIndex executor, std::string_view name, int32_t n);
int32_t CountMembers(ExecutorIndex executor, std::string_view name);
VariableTable& TableFor(ExecutorIndex executor, std::string_view name);

}  // namespace tavrel
