// The call frame of one script line (ScriptContext), the script text operations, and the
// routing of variable names to the local tables and the one global table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/operand.h"
#include "engine/registry.h"
#include "engine/variables.h"

namespace tavrel {

class CompiledLine;
struct CallTarget;
enum class FlowKeyword : uint8_t;

// The table of "#" names, shared by every script of a run.
VariableTable& GlobalTable();

class ScriptContext : public VariableTable {
 public:
  ScriptContext() = default;
  virtual ~ScriptContext() = default;
  ScriptContext(const ScriptContext&) = default;
  ScriptContext& operator=(const ScriptContext&) = default;

  // Call frame: the arguments of the call being made are operands of the line, in source
  // order; the handler's result replaces the call.
  int32_t ArgCount() const { return static_cast<int32_t>(arguments_.size()); }
  // Argument n (1-based), or nullptr when there is none.
  const Operand* Arg(int32_t n) const {
    return (n >= 1 && n <= ArgCount()) ? arguments_[static_cast<size_t>(n - 1)] : nullptr;
  }
  void BeginCall() {
    arguments_.clear();
    result_.kind = TokenKind::Value;
    result_.value.Clear();
    result_.variable = nullptr;
    result_.unwrittenBase = nullptr;
  }
  void SetResult(TokenKind kind, std::string text) {
    result_.kind = kind;
    result_.value.SetText(std::move(text));
    result_.variable = nullptr;
    result_.unwrittenBase = nullptr;
  }
  void SetResultNumber(double value) {
    result_.kind = TokenKind::Value;
    result_.value.SetNumber(value);
    result_.unwrittenBase = nullptr;
  }

  // What an operand stands for: a Value its own value; any other kind the member of the
  // variable it names, or the empty value.
  const Value& ValueOf(const Operand& operand) {
    if (operand.kind == TokenKind::Value) return operand.value;
    const VariablePlace place = PlaceOf(operand, false);
    return place.variable ? place.variable->Member(place.member) : EmptyValue();
  }
  // 赋值: the variable that the target names (any target that is not a name names the
  // variable "") gets the value, and is created when needed.
  void AssignOperand(const Operand& target, Value&& value);
  // &点: the reference to member `index` of the variable that `name` names.
  void BuildMemberReference(const Operand& name, const Operand& index, Operand& result);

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

  // Reduces a lexed line; the text of what is left, or "" after an assignment or an error.
  std::string Evaluate(const std::vector<Token>& tokens);
  // Runs a compiled line; the token that is left, or nullptr after an assignment or an
  // error (line_plan.cpp).
  const Operand* RunLine(const CompiledLine& line);
  // Names of compiled scripts are numbered per script: a context that starts another
  // script forgets where it found their variables.
  void ForgetNamePlaces() { namePlaces_.clear(); }
  // Lets go of the results of the line in progress (after it ran out of memory).
  void ReleaseLineResults() {
    std::vector<Operand>().swap(results_);
    arguments_.clear();
    result_ = Operand();
  }

 protected:
  // The work of a flow keyword, with its first argument, on the block stack of the script
  // this context is running; false when it runs none (the keyword's handler is called).
  virtual bool RunFlowKeyword(FlowKeyword, const Value&) { return false; }

 private:
  friend class LiveRewriter;

  // Where the variable that a name operand names stands: its table, the variable (nullptr
  // when there is none and none was to be made) and the member.
  struct VariablePlace {
    VariableTable* table;
    Variable* variable;
    int32_t member;
  };
  // A name of the script whose variable this context has found before, or a member
  // reference, stands where it was found while its table's generation is the same; any
  // other name is looked up (FindPlace).
  VariablePlace PlaceOf(const Operand& name, bool create) {
    if (name.nameNumber >= 0) {
      VariableTable& table = name.global ? GlobalTable() : *this;
      const auto number = static_cast<size_t>(name.nameNumber);
      if (number < namePlaces_.size() && namePlaces_[number].generation == table.Generation())
        return {&table, namePlaces_[number].variable, 1};
    } else if (name.variable && name.generation == name.table->Generation()) {
      return {name.table, name.variable, name.member};
    }
    return FindPlace(name, create);
  }
  VariablePlace FindPlace(const Operand& name, bool create);
  const Operand& OperandOf(const CompiledLine& line, int32_t operand) const;
  // The operand with its name written, for those who read its text.
  const Operand& WrittenOperandOf(const CompiledLine& line, int32_t operand);
  Operand& ResultOperand(const CompiledLine& line, int32_t operand);
  void MakeCall(const CompiledLine& line, const CallTarget& target, std::span<const int32_t> operands,
                Operand& result);
  bool AppendInPlace(const Operand& name, const Operand& piece);
  // The handler's work by its numeric form, when the form fits the operands.
  bool ComputeNumber(const NumericForm& form, const CompiledLine& line, std::span<const int32_t> operands,
                     Operand& result);
  void ComputeBinary(const NumericForm& form, const Operand& first, const Operand& second, Operand& result);
  void ComputeUnary(const NumericForm& form, const Operand& operand, Operand& result);

  struct NamePlace {
    uint64_t generation = 0;  // of the table the name is in; 0: not found yet
    Variable* variable = nullptr;
  };

  std::vector<const Operand*> arguments_;
  Operand result_;
  // The results of the calls of the line in progress.
  std::vector<Operand> results_;
  // Where the variables of the compiled script's names stand, by name number.
  std::vector<NamePlace> namePlaces_;
  ExecutorIndex executorIndex_ = 0;
  bool errorFlag_ = false;
  std::string errorText_;
};

// The operand of an absent argument: the empty value.
const Operand& EmptyOperand();
// The name of member `index` (a number) of the variable `base`: "a.37".
std::string MemberName(std::string_view base, double index);

// Script text operations (they need no executor).
std::string NormaliseText(std::string_view text, bool tidy);
std::string NormaliseLine(std::string_view line, bool tidy);
std::vector<Token> Lex(std::string_view line);
// The lexer's character rules, for a reader that must see a line as the engine does
// (the editor's colouring). A delimiter byte ends a name or a number.
bool IsScriptDelimiter(char c);
// True for a character (code page 936, one or two bytes) at which normalisation splits a
// line into code and quoted texts: the ASCII quote and the curly quotes.
bool IsQuoteCharacter(std::string_view character);
// What normalisation makes of one character outside quoted texts: "" for a character it
// drops (spaces, TAB), the ASCII character of a full-width form, "." for "。", or the
// character itself.
std::string NormaliseCodeCharacter(std::string_view character);
// True when a line (as written, before normalisation) leaves a quoted text open: its text
// then runs to the end of the line. Comment lines have no texts.
bool HasUnclosedQuote(std::string_view line);
std::string RespaceLine(std::string_view line);
bool IsPlainNumber(std::string_view text);
std::string IndentText(int32_t n);

// The context of an executor of the pool; an index outside the pool gives a scratch
// context whose writes go nowhere that matters.
ScriptContext& ContextAt(ExecutorIndex executor);

// Routing: a name that begins with "#" goes to the global table, any other name to the
// locals of the executor at that index.
std::string LookupVariable(ExecutorIndex executor, std::string_view name);
void AssignVariable(ExecutorIndex executor, std::string_view name, std::string_view text);
void DefineArrayVariable(ExecutorIndex executor, std::string_view name, int32_t n);
int32_t CountMembers(ExecutorIndex executor, std::string_view name);
VariableTable& TableFor(ExecutorIndex executor, std::string_view name);

}  // namespace tavrel
