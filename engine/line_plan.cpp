// Compiling a line into its plan, and running plans: the calls of the plan, the engine's
// own 赋值 and &点 without a call frame, x = x $ y appending in place, and the rewriting
// of a line whose course a value changed.
#include "engine/line_plan.h"

#include <cmath>
#include <utility>

#include "engine/builtin_groups.h"
#include "engine/context.h"
#include "engine/conventions.h"
#include "engine/gbk_text.h"
#include "engine/memory_limit.h"
#include "engine/script_calls.h"

namespace tavrel {

// Indexed by a Fail step's target. FailIndex gives the position of a listed text, and 0, the
// expression error, for any other text.
const std::string_view kFailTexts[3] = {kErrorExpression, kErrorDot, kErrorNegate};

namespace {

// What a flow keyword called without arguments is given.
const Operand kNoArgument;

int32_t FailIndex(std::string_view text) {
  for (int32_t i = 0; i < 3; ++i)
    if (kFailTexts[i] == text) return i;
  return 0;
}

// Two names count as one variable when SplitName gives them the same base. The rest of each name
// is not compared.
bool SameVariable(const Operand& a, const Operand& b) {
  SplitNameResult first, second;
  SplitName(a.value.Text(), first);
  SplitName(b.value.Text(), second);
  return first.base == second.base;
}

}  // namespace

// An unregistered name leaves kind, trait and numeric form at their defaults, with only the name
// set. Handlers are told apart by identity: an entry whose handler is DotBuiltin or AssignBuiltin
// is carried out by the engine whatever its name. The eight flow handlers also receive their
// FlowKeyword.
CallTarget ResolveCallTarget(std::string name) {
  CallTarget target;
  const RegistryEntry* entry = FindRegistryEntry(name);
  target.name = std::move(name);
  if (!entry) return target;
  target.trait = entry->trait;
  target.numeric = entry->numeric;
  if (!entry->handler) {
    target.kind = CallTarget::Kind::NoHandler;
  } else if (entry->handler == DotBuiltin) {
    target.kind = CallTarget::Kind::MemberOf;
  } else if (entry->handler == AssignBuiltin) {
    target.kind = CallTarget::Kind::Assignment;
  } else if (IsFlowKeywordHandler(entry->handler, target.flow)) {
    target.kind = CallTarget::Kind::Flow;
    target.handler = entry->handler;
  } else {
    target.kind = CallTarget::Kind::Handler;
    target.handler = entry->handler;
  }
  return target;
}

// Writes down the calls that the reducer makes, as the steps of a plan.
class PlanRecorder {
 public:
  // -1 marks an operator whose built-in has not yet been looked up for this line.
  explicit PlanRecorder(CompiledLine& line) : line_(line) {
    for (int32_t& target : operatorTargets_) target = -1;
  }

  // At compile time no error exists yet. The recorder therefore leaves a CheckError step, where
  // the run stops if an error has been set, and tells the reducer to carry on as if there were
  // none.
  bool ErrorSet() {
    Add({.kind = PlanStep::Kind::CheckError});
    return false;
  }
  void Fail(std::string_view text) { Add({.kind = PlanStep::Kind::Fail, .target = FailIndex(text)}); }
  int32_t Call(Builtin builtin, std::span<const int32_t> operands) {
    return AddCall(OperatorTarget(builtin), operands);
  }
  int32_t CallNamed(int32_t function, std::span<const int32_t> operands) {
    // Function names are looked up lower-cased, so ASCII case does not matter. Each named call
    // gets a target of its own, even when the same name repeats on the line.
    line_.targets_.push_back(ResolveCallTarget(ToLowerText(line_.literals_[static_cast<size_t>(function)].value.Text())));
    return AddCall(static_cast<int32_t>(line_.targets_.size()) - 1, operands);
  }
  // A token's text is known now; a result's only when the line runs, so the plan checks it
  // then, and goes on as if it is not "-".
  bool IsMinusSign(int32_t operand) {
    if (operand < line_.FirstResult()) return line_.literals_[static_cast<size_t>(operand)].value.IsMinusSign();
    Add({.kind = PlanStep::Kind::CheckMinus, .first = operand});
    return false;
  }
  // While 赋值 resolves to the engine's own assignment, the plan gets an Assign step. If another
  // handler is registered under that name, the assignment becomes an ordinary call to it, with a
  // result of its own.
  void Assign(int32_t target, int32_t value) {
    const int32_t assignment = OperatorTarget(Builtin::Assign);
    if (line_.targets_[static_cast<size_t>(assignment)].kind == CallTarget::Kind::Assignment) {
      Add({.kind = PlanStep::Kind::Assign, .first = target, .result = value});
    } else {
      const int32_t operands[] = {target, value};
      AddCall(assignment, operands);
    }
  }
  void Finish(int32_t operand) { Add({.kind = PlanStep::Kind::Finish, .first = operand}); }
  // The '+' literal that the constructor appends after the tokens, at index TokenCount.
  int32_t PlusOperand() const { return line_.TokenCount(); }

 private:
  int32_t OperatorTarget(Builtin builtin) {
    int32_t& target = operatorTargets_[static_cast<int>(builtin)];
    if (target < 0) {
      line_.targets_.push_back(ResolveCallTarget(std::string(kBuiltinNames[static_cast<int>(builtin)])));
      target = static_cast<int32_t>(line_.targets_.size()) - 1;
    }
    return target;
  }

  // Operands go into one flat list shared by all of the line's calls; each step keeps where its
  // slice starts and how long it is. Results are numbered from FirstResult in the order the calls
  // are recorded.
  int32_t AddCall(int32_t target, std::span<const int32_t> operands) {
    const auto first = static_cast<int32_t>(line_.callOperands_.size());
    line_.callOperands_.insert(line_.callOperands_.end(), operands.begin(), operands.end());
    const int32_t result = line_.FirstResult() + line_.resultCount_++;
    Add({.kind = PlanStep::Kind::Call,
         .target = target,
         .first = first,
         .count = static_cast<int32_t>(operands.size()),
         .result = result});
    return result;
  }

  void Add(PlanStep step) { line_.steps_.push_back(step); }

  CompiledLine& line_;
  // The target of each operator's built-in, resolved once per line; -1 before.
  int32_t operatorTargets_[kBuiltinCount];
};

// Each token gets a literal operand. When a counter is given, names are numbered from it, so the
// numbers run on across all lines compiled with that counter. The reducer then walks the tokens,
// and the recorder turns its calls into steps.
CompiledLine::CompiledLine(const std::vector<Token>& tokens, int32_t* nameCount) {
  tokens_.reserve(tokens.size());
  literals_.reserve(tokens.size() + 1);
  for (const Token& token : tokens) {
    LineToken lineToken{token.kind, OperatorCode::None};
    if (token.kind == TokenKind::Operator) lineToken.op = OperatorCodeOf(token.text);
    tokens_.push_back(lineToken);
    Operand& literal = literals_.emplace_back();
    literal.kind = token.kind;
    literal.value.SetText(token.text);
    if (token.kind == TokenKind::Name && nameCount) literal.nameNumber = (*nameCount)++;
    literal.global = literal.NamesGlobal();
  }
  Operand& plus = literals_.emplace_back();
  plus.kind = TokenKind::Operator;
  plus.value.SetText("+");
  PlanRecorder recorder(*this);
  Reducer<PlanRecorder>(recorder, tokens_).Run();

  // x = x $ y: the join and the assignment that end the plan may append to x in place.
  const size_t n = steps_.size();
  // Matches a plan that ends Call, CheckError, Assign, Finish, where the call is a text join of
  // two operands whose result is the assigned value. The join's left operand and the assignee must
  // be name tokens of the same variable. For x = x $ y, the step AppendAssign(x, y) goes in front
  // of the Call, with its count field holding the right operand rather than a count. The four
  // original steps stay in place for when appending in place is refused.
  if (n >= 4 && steps_[n - 1].kind == PlanStep::Kind::Finish && steps_[n - 2].kind == PlanStep::Kind::Assign &&
      steps_[n - 3].kind == PlanStep::Kind::CheckError && steps_[n - 4].kind == PlanStep::Kind::Call) {
    const PlanStep& join = steps_[n - 4];
    const PlanStep& assign = steps_[n - 2];
    const CallTarget& target = targets_[static_cast<size_t>(join.target)];
    const int32_t assignee = assign.first;
    if (target.kind == CallTarget::Kind::Handler && target.trait == HandlerTrait::JoinsTexts && join.count == 2 &&
        assign.result == join.result) {
      const int32_t left = callOperands_[static_cast<size_t>(join.first)];
      const int32_t right = callOperands_[static_cast<size_t>(join.first) + 1];
      if (left < TokenCount() && assignee < TokenCount() && literals_[static_cast<size_t>(left)].kind == TokenKind::Name &&
          literals_[static_cast<size_t>(assignee)].kind == TokenKind::Name &&
          SameVariable(literals_[static_cast<size_t>(left)], literals_[static_cast<size_t>(assignee)])) {
        // join and assign are not read after this insert, which may move the vector's elements.
        steps_.insert(steps_.end() - 4, {.kind = PlanStep::Kind::AppendAssign, .first = assignee, .count = right});
      }
    }
  }

  // The calls that the engine carries out itself get steps of their own.
  for (PlanStep& step : steps_) {
    // Numeric handlers with two or one operands, text comparisons with two, member access with
    // two, and every flow keyword become steps that RunLine carries out inline. Anything else
    // stays a Call, including a numeric handler called with a different number of operands.
    if (step.kind != PlanStep::Kind::Call) continue;
    const CallTarget& target = targets_[static_cast<size_t>(step.target)];
    if (target.kind == CallTarget::Kind::Handler && target.numeric.binary && step.count == 2) {
      step.kind = PlanStep::Kind::Binary;
    } else if (target.kind == CallTarget::Kind::Handler && target.numeric.unary && step.count == 1) {
      step.kind = PlanStep::Kind::Unary;
    } else if (target.kind == CallTarget::Kind::Handler && step.count == 2 &&
               (target.trait == HandlerTrait::SameTexts || target.trait == HandlerTrait::DifferentTexts)) {
      step.kind = PlanStep::Kind::TextEquality;
    } else if (target.kind == CallTarget::Kind::MemberOf && step.count == 2) {
      step.kind = PlanStep::Kind::Member;
    } else if (target.kind == CallTarget::Kind::Flow) {
      step.kind = PlanStep::Kind::Flow;
    }
  }
  // A plan is kept as long as its script: without the room that growing left over.
  steps_.shrink_to_fit();
  targets_.shrink_to_fit();
  callOperands_.shrink_to_fit();
}

// Rewrites a line from its start while it runs, taking the results of the calls that the
// plan made already.
class LiveRewriter {
 public:
  // Used when a result the plan took for a value turns out to be a minus sign. The reducer runs
  // again from the first token. Each call numbered below callsMade is not made again; its result
  // operand is returned as the plan left it. Later calls resolve their targets afresh and go
  // through MakeCall.
  LiveRewriter(ScriptContext& context, const CompiledLine& line, int32_t callsMade)
      : context_(context), line_(line), callsMade_(callsMade) {}

  bool ErrorSet() const { return context_.HasError(); }
  void Fail(std::string_view text) { context_.SetError(std::string(text)); }
  int32_t Call(Builtin builtin, std::span<const int32_t> operands) {
    return MakeCall(ResolveCallTarget(std::string(kBuiltinNames[static_cast<int>(builtin)])), operands);
  }
  int32_t CallNamed(int32_t function, std::span<const int32_t> operands) {
    return MakeCall(ResolveCallTarget(ToLowerText(context_.OperandOf(line_, function).value.Text())), operands);
  }
  bool IsMinusSign(int32_t operand) { return context_.OperandOf(line_, operand).value.IsMinusSign(); }
  void Assign(int32_t target, int32_t value) {
    const int32_t operands[] = {target, value};
    MakeCall(ResolveCallTarget(std::string(kBuiltinNames[static_cast<int>(Builtin::Assign)])), operands);
  }
  // The final operand is taken in written form, so an unwritten member name becomes text before
  // RunLine hands it back.
  void Finish(int32_t operand) { finished_ = operand < 0 ? nullptr : &context_.WrittenOperandOf(line_, operand); }
  int32_t PlusOperand() const { return line_.TokenCount(); }

  const Operand* Finished() const { return finished_; }

 private:
  int32_t MakeCall(const CallTarget& target, std::span<const int32_t> operands) {
    const int32_t index = calls_++;
    const int32_t result = line_.FirstResult() + index;
    if (index < callsMade_) return result;
    context_.MakeCall(line_, target, operands, context_.ResultOperand(line_, result));
    return result;
  }

  ScriptContext& context_;
  const CompiledLine& line_;
  const int32_t callsMade_;
  int32_t calls_ = 0;
  const Operand* finished_ = nullptr;
};

// Operands below FirstResult are the line's literals; the others index this context's result
// slots.
const Operand& ScriptContext::OperandOf(const CompiledLine& line, int32_t operand) const {
  if (operand < line.FirstResult()) return line.Literals()[static_cast<size_t>(operand)];
  return results_[static_cast<size_t>(operand - line.FirstResult())];
}

namespace {

// A member reference may carry its base and index instead of a name text. This spells the name out
// through MemberName and clears the base, so the work happens once per result. The attribute keeps
// this path out of line in its callers.
[[gnu::noinline]] void WriteName(Operand& reference) {
  reference.value.SetText(MemberName(*reference.unwrittenBase, reference.unwrittenIndex));
  reference.unwrittenBase = nullptr;
}

}  // namespace

const Operand& ScriptContext::WrittenOperandOf(const CompiledLine& line, int32_t operand) {
  if (operand < line.FirstResult()) return line.Literals()[static_cast<size_t>(operand)];
  Operand& result = results_[static_cast<size_t>(operand - line.FirstResult())];
  if (result.unwrittenBase) WriteName(result);
  return result;
}

// Appends only to a variable that PlaceOf finds and whose member 1 MemberToChange returns;
// otherwise it returns false, and RunLine runs the planned join and assignment. For example, a
// 10-byte text with room for 15 that gains 8 bytes needs 18, which exceeds its room, so
// EnsureScriptMemory is asked for 18 before the append.
bool ScriptContext::AppendInPlace(const Operand& name, const Operand& piece) {
  const VariablePlace place = PlaceOf(name, false);
  if (!place.variable) return false;
  Value* member = place.variable->MemberToChange(1);
  if (!member) return false;
  // The piece may be the member itself (x = x $ x); appending a string to itself is safe.
  const std::string& text = member->Text();
  const std::string& addition = ValueOf(piece).Text();
  // As 相连 does, a text that must grow asks for the memory first.
  if (text.size() + addition.size() > text.capacity())
    EnsureScriptMemory(uint64_t{text.size()} + addition.size(), kTextCopies);
  member->AppendText(addition);
  return true;
}

// Grows the result slots on demand, because a rewritten line may make calls that its plan never
// counted.
Operand& ScriptContext::ResultOperand(const CompiledLine& line, int32_t operand) {
  const auto index = static_cast<size_t>(operand - line.FirstResult());
  if (index >= results_.size()) results_.resize(index + 1);
  return results_[index];
}

namespace {

// Clears the reference fields, so a reused slot keeps no variable or unwritten name from its
// earlier use.
void SetNumberResult(Operand& result, double number) {
  result.kind = TokenKind::Value;
  result.nameNumber = -1;
  result.variable = nullptr;
  result.unwrittenBase = nullptr;
  result.value.SetNumber(number);
}

}  // namespace

// When the form guards its divisor and the second number lies within NumericTolerance of zero, the
// result is empty and the form's function is not called.
void ScriptContext::ComputeBinary(const NumericForm& form, const Operand& first, const Operand& second, Operand& result) {
  const double a = ValueOf(first).Number();
  const double b = ValueOf(second).Number();
  if (form.guardsDivisor && std::fabs(b) <= NumericTolerance) {
    result.SetEmpty();
    return;
  }
  SetNumberResult(result, form.binary(a, b));
}

void ScriptContext::ComputeUnary(const NumericForm& form, const Operand& operand, Operand& result) {
  SetNumberResult(result, form.unary(ValueOf(operand).Number()));
}

// Returns false when the form has no function for this number of operands; MakeCall then calls the
// registered handler instead.
bool ScriptContext::ComputeNumber(const NumericForm& form, const CompiledLine& line, std::span<const int32_t> operands,
                                  Operand& result) {
  if (form.binary && operands.size() == 2) {
    ComputeBinary(form, OperandOf(line, operands[0]), OperandOf(line, operands[1]), result);
  } else if (form.unary && operands.size() == 1) {
    ComputeUnary(form, OperandOf(line, operands[0]), result);
  } else {
    return false;
  }
  return true;
}

// Kinds the engine handles itself are tried first: member references, assignments (whose result is
// left empty), numeric forms, and flow keywords the executor takes. Everything else goes through a
// call frame: BeginCall, then pointers to the written operands in arguments_, then the handler
// called with this context's executor index. A handler without the StaysInEngine trait is first
// noted as outside work.
void ScriptContext::MakeCall(const CompiledLine& line, const CallTarget& target, std::span<const int32_t> operands,
                             Operand& result) {
  auto operandAt = [&](size_t i) -> const Operand& {
    return i < operands.size() ? OperandOf(line, operands[i]) : EmptyOperand();
  };
  switch (target.kind) {
    case CallTarget::Kind::MemberOf:
      BuildMemberReference(operandAt(0), operandAt(1), result);
      return;
    case CallTarget::Kind::Assignment:
      AssignOperand(operandAt(0), Value(ValueOf(operandAt(1))));
      result = Operand();
      return;
    case CallTarget::Kind::Handler:
      if (ComputeNumber(target.numeric, line, operands, result)) return;
      break;
    case CallTarget::Kind::Flow:
      if (RunFlowKeyword(target.flow, ValueOf(operandAt(0)))) {
        result = Operand();
        return;
      }
      break;
    default:
      break;
  }
  BeginCall();
  for (int32_t operand : operands) arguments_.push_back(&WrittenOperandOf(line, operand));
  switch (target.kind) {
    case CallTarget::Kind::Handler:
    case CallTarget::Kind::Flow:
      if (target.trait != HandlerTrait::StaysInEngine) NoteOutsideWork();
      target.handler(executorIndex_);
      break;
    case CallTarget::Kind::NoHandler:
      SetError(std::string(kErrorRegistration) + target.name);
      break;
    default:
      SetError(std::string(kErrorUnknownFunction) + target.name);
      break;
  }
  // The handler leaves its result in result_. The swap moves it into the step's slot and leaves
  // the slot's former operand in result_.
  std::swap(result, result_);
}

// Runs the steps in order and returns the operand named by Finish. It returns nullptr when an
// error stops the line or no Finish is reached. callsMade counts the steps that produced a result,
// so a rewrite after CheckMinus knows which results already stand.
const Operand* ScriptContext::RunLine(const CompiledLine& line) {
  if (results_.size() < static_cast<size_t>(line.ResultCount())) results_.resize(static_cast<size_t>(line.ResultCount()));
  const std::vector<PlanStep>& steps = line.Steps();
  const std::vector<int32_t>& callOperands = line.CallOperands();
  int32_t callsMade = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const PlanStep& step = steps[i];
    switch (step.kind) {
      case PlanStep::Kind::CheckError:
        // The line stops at the first CheckError that follows a set error.
        if (errorFlag_) return nullptr;
        break;
      case PlanStep::Kind::Call:
        MakeCall(line, line.Targets()[static_cast<size_t>(step.target)],
                 std::span<const int32_t>(callOperands.data() + step.first, static_cast<size_t>(step.count)),
                 results_[static_cast<size_t>(step.result - line.FirstResult())]);
        ++callsMade;
        break;
      case PlanStep::Kind::Binary: {
        const int32_t* operands = callOperands.data() + step.first;
        ComputeBinary(line.Targets()[static_cast<size_t>(step.target)].numeric, OperandOf(line, operands[0]),
                      OperandOf(line, operands[1]), results_[static_cast<size_t>(step.result - line.FirstResult())]);
        ++callsMade;
        break;
      }
      case PlanStep::Kind::Unary:
        ComputeUnary(line.Targets()[static_cast<size_t>(step.target)].numeric,
                     OperandOf(line, callOperands[static_cast<size_t>(step.first)]),
                     results_[static_cast<size_t>(step.result - line.FirstResult())]);
        ++callsMade;
        break;
      case PlanStep::Kind::TextEquality: {
        const int32_t* operands = callOperands.data() + step.first;
        const bool same = ValueOf(OperandOf(line, operands[0])).SameText(ValueOf(OperandOf(line, operands[1])));
        const bool wanted = line.Targets()[static_cast<size_t>(step.target)].trait == HandlerTrait::SameTexts;
        SetNumberResult(results_[static_cast<size_t>(step.result - line.FirstResult())], same == wanted ? 1.0 : 0.0);
        ++callsMade;
        break;
      }
      case PlanStep::Kind::Member: {
        const int32_t* operands = callOperands.data() + step.first;
        BuildMemberReference(OperandOf(line, operands[0]), OperandOf(line, operands[1]),
                             results_[static_cast<size_t>(step.result - line.FirstResult())]);
        ++callsMade;
        break;
      }
      case PlanStep::Kind::Flow: {
        const CallTarget& target = line.Targets()[static_cast<size_t>(step.target)];
        Operand& result = results_[static_cast<size_t>(step.result - line.FirstResult())];
        // A flow keyword without operands is given kNoArgument's value. When the executor does not
        // take it, the registered handler runs as an ordinary call.
        const Value& argument =
            step.count > 0 ? ValueOf(OperandOf(line, callOperands[static_cast<size_t>(step.first)])) : kNoArgument.value;
        if (RunFlowKeyword(target.flow, argument)) {
          result.SetEmpty();
        } else {
          MakeCall(line, target,
                   std::span<const int32_t>(callOperands.data() + step.first, static_cast<size_t>(step.count)), result);
        }
        ++callsMade;
        break;
      }
      case PlanStep::Kind::CheckMinus:
        // The plan went on as if this result were not "-". When it is, the whole line is reduced
        // again with the rewriter, and the rewriter's final operand is returned.
        if (OperandOf(line, step.first).value.IsMinusSign()) {
          LiveRewriter rewriter(*this, line, callsMade);
          Reducer<LiveRewriter>(rewriter, line.Tokens()).Run();
          return rewriter.Finished();
        }
        break;
      case PlanStep::Kind::Fail:
        SetError(std::string(kFailTexts[step.target]));
        return nullptr;
      case PlanStep::Kind::Assign: {
        const Operand& target = OperandOf(line, step.first);
        // A call's result is used once: its text can move into the variable.
        if (step.result >= line.FirstResult()) {
          Operand& value = results_[static_cast<size_t>(step.result - line.FirstResult())];
          if (value.kind == TokenKind::Value) {
            AssignOperand(target, std::move(value.value));
            break;
          }
        }
        AssignOperand(target, Value(ValueOf(OperandOf(line, step.result))));
        break;
      }
      case PlanStep::Kind::AppendAssign:
        // The join, the error test and the assignment after this step are done here.
        if (AppendInPlace(OperandOf(line, step.first), OperandOf(line, step.count))) i += 3;
        break;
      case PlanStep::Kind::Finish:
        // A negative operand means the line has no value.
        return step.first < 0 ? nullptr : &WrittenOperandOf(line, step.first);
    }
  }
  return nullptr;
}

}  // namespace tavrel
