// Comparison and logic: texts compare byte for byte, the orderings compare numbers within
// the tolerance, and logic operands are true exactly when they read as the whole number 1.
#include "builtins/arguments.h"
#include "builtins/groups.h"

namespace tavrel {

namespace {

// "1" or "0", kept as the number so that a condition tests it without reading a text.
void Truth(ExecutorIndex e, bool yes) { SetResultNumber(e, yes ? 1.0 : 0.0); }

void Equal(ExecutorIndex e) { Truth(e, ArgumentText(e, 1) == ArgumentText(e, 2)); }
void NotEqual(ExecutorIndex e) { Truth(e, ArgumentText(e, 1) != ArgumentText(e, 2)); }
// The orderings as computations on the two numbers, which the evaluator makes itself for
// the operators: 1 or 0.
double IsLess(double a, double b) { return a - b < -NumericTolerance ? 1.0 : 0.0; }
double IsGreater(double a, double b) { return a - b > NumericTolerance ? 1.0 : 0.0; }
double IsLessOrEqual(double a, double b) { return a - b <= NumericTolerance ? 1.0 : 0.0; }
double IsGreaterOrEqual(double a, double b) { return a - b >= -NumericTolerance ? 1.0 : 0.0; }

template <double (*Ordering)(double, double)>
void Compare(ExecutorIndex e) {
  Truth(e, Ordering(NumberArgument(e, 1), NumberArgument(e, 2)) == 1.0);
}
void BeginsWith(ExecutorIndex e) {
  const std::string &a = ArgumentText(e, 1), &b = ArgumentText(e, 2);
  Truth(e, b.size() <= a.size() && a.compare(0, b.size(), b) == 0);
}
// IsTrue of the argument's text, from the whole number the value keeps.
bool TrueArgument(ExecutorIndex e, int32_t n) { return ArgumentWhole(e, n) == 1; }
void And(ExecutorIndex e) { Truth(e, TrueArgument(e, 1) && TrueArgument(e, 2)); }
void Or(ExecutorIndex e) { Truth(e, TrueArgument(e, 1) || TrueArgument(e, 2)); }
void Not(ExecutorIndex e) { Truth(e, !TrueArgument(e, 1)); }

const BuiltinRow kCompareBuiltins[] = {
    {"等于", Equal, HandlerTrait::SameTexts},
    {"不等于", NotEqual, HandlerTrait::DifferentTexts},
    {"小于", Compare<IsLess>, HandlerTrait::None, {.binary = IsLess}},
    {"大于", Compare<IsGreater>, HandlerTrait::None, {.binary = IsGreater}},
    {"小于等于", Compare<IsLessOrEqual>, HandlerTrait::None, {.binary = IsLessOrEqual}},
    {"大于等于", Compare<IsGreaterOrEqual>, HandlerTrait::None, {.binary = IsGreaterOrEqual}},
    {"近似等于", BeginsWith},
    {"并且", And},
    {"或者", Or},
    {"取反", Not},
};

}  // namespace

void RegisterCompareBuiltins() { RegisterRows(kCompareBuiltins); }

}  // namespace tavrel
