// The expression evaluator. A line is reduced by rewriting its tokens group by group
// (reduction.h), every operator and every call going to a registered built-in; a line is
// compiled once into the plan of the calls that the rewriting makes (line_plan.h), and the
// executor runs the plan each time the line runs.

#include "engine/context.h"
#include "engine/line_plan.h"

namespace tavrel {

std::string ScriptContext::Evaluate(const std::vector<Token>& tokens) {
  const CompiledLine line(tokens, nullptr);
  const Operand* left = RunLine(line);
  return left ? left->value.Text() : std::string();
}

}  // namespace tavrel
