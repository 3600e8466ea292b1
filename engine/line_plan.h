// A line compiled once, when it first runs, into the calls that reducing it makes: which
// built-in, with which operands (tokens of the line or results of earlier calls), where
// each cycle tests the error flag, and where the evaluator's own errors end it. The plan
// follows the rewriting cycle by cycle (reduction.h), so running it makes exactly the calls
// that rewriting the tokens would make, in the same order.
//
// One thing in a line's course depends on values: a minus sign followed by a call's result
// whose text is "-" is a double minus. The plan assumes it is not and checks the result
// when the line runs; where the check fails, the line is rewritten from its start, taking
// the results of the calls already made instead of making them again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/builtin_groups.h"
#include "engine/operand.h"
#include "engine/operators.h"
#include "engine/reduction.h"

namespace tavrel {

// What a call of the plan reaches, looked up when the line is compiled.
struct CallTarget {
  enum class Kind : uint8_t {
    Handler,       // a registered handler
    Unregistered,  // no entry: "#7" with the name
    NoHandler,     // an entry without a handler: "#3" with the name
    MemberOf,      // the engine's own &点
    Assignment,    // the engine's own 赋值
    Flow,          // a flow keyword's registered handler, whose work a running script does itself
  };
  Kind kind = Kind::Unregistered;
  BuiltinHandler handler = nullptr;
  HandlerTrait trait = HandlerTrait::None;
  FlowKeyword flow = FlowKeyword::If;
  NumericForm numeric;
  std::string name;  // lower-cased, for the error texts
};

struct PlanStep {
  enum class Kind : uint8_t {
    CheckError,    // a cycle starts: the line ends if a handler reported an error
    Call,          // target, operands[first, first + count) -> operand `result`
    // Calls whose target the engine carries out itself, each like a Call of that target:
    Binary,        // a numeric form of two operands
    Unary,         // a numeric form of one operand
    Member,        // &点 of two operands
    TextEquality,  // a comparison of two operands' texts
    Flow,          // a flow keyword
    CheckMinus,    // operand `first` must not be "-", else the line is rewritten
    Fail,          // the evaluator's error `target` (kFailTexts) ends the line
    Assign,        // the line's "=" by the engine's own 赋值: operand `first` gets `result`
    AppendAssign,  // x = x $ y: the Call before it, CheckError and Assign, appending in place
    Finish,        // the line ends; it gives the text of operand `first` (-1: "")
  };
  Kind kind = Kind::CheckError;
  int32_t target = 0;
  int32_t first = 0;
  int32_t count = 0;
  int32_t result = 0;
};

class CompiledLine {
 public:
  // The lexed tokens, in order. Names get their numbers from *nameCount (counted up);
  // nullptr leaves them without.
  CompiledLine(const std::vector<Token>& tokens, int32_t* nameCount);

  int32_t TokenCount() const { return static_cast<int32_t>(tokens_.size()); }
  // Operands: the tokens, then the plus token, then one per call of the plan.
  int32_t FirstResult() const { return TokenCount() + 1; }
  int32_t ResultCount() const { return resultCount_; }

  const std::vector<LineToken>& Tokens() const { return tokens_; }
  const std::vector<Operand>& Literals() const { return literals_; }
  const std::vector<PlanStep>& Steps() const { return steps_; }
  const std::vector<CallTarget>& Targets() const { return targets_; }
  const std::vector<int32_t>& CallOperands() const { return callOperands_; }

 private:
  friend class PlanRecorder;

  std::vector<LineToken> tokens_;
  std::vector<Operand> literals_;
  std::vector<PlanStep> steps_;
  std::vector<CallTarget> targets_;
  std::vector<int32_t> callOperands_;
  int32_t resultCount_ = 0;
};

// The evaluator's own error texts, by PlanStep::target of a Fail step.
extern const std::string_view kFailTexts[3];

// What a call of the lower-cased name reaches: the registry's entry for exactly that name.
CallTarget ResolveCallTarget(std::string name);

}  // namespace tavrel
