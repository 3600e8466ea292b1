// Comparison and logic: texts compare byte for byte, the orderings compare numbers within
// the tolerance, and logic operands are true exactly when they read as the whole number 1.
#include "builtins/arguments.h"
#include "builtins/groups.h"

namespace tavrel {

namespace {

void Truth(ExecutorIndex e, bool yes) { SetResultValue(e, TruthText(yes)); }
double Difference(ExecutorIndex e) { return NumberArgument(e, 1) - NumberArgument(e, 2); }

void Equal(ExecutorIndex e) { Truth(e, ArgumentValue(e, 1) == ArgumentValue(e, 2)); }
void NotEqual(ExecutorIndex e) { Truth(e, ArgumentValue(e, 1) != ArgumentValue(e, 2)); }
void Less(ExecutorIndex e) { Truth(e, Difference(e) < -NumericTolerance); }
void Greater(ExecutorIndex e) { Truth(e, Difference(e) > NumericTolerance); }
void LessOrEqual(ExecutorIndex e) { Truth(e, Difference(e) <= NumericTolerance); }
void GreaterOrEqual(ExecutorIndex e) { Truth(e, Difference(e) >= -NumericTolerance); }
void BeginsWith(ExecutorIndex e) {
  std::string a = ArgumentValue(e, 1), b = ArgumentValue(e, 2);
  Truth(e, b.size() <= a.size() && a.compare(0, b.size(), b) == 0);
}
void And(ExecutorIndex e) { Truth(e, IsTrue(ArgumentValue(e, 1)) && IsTrue(ArgumentValue(e, 2))); }
void Or(ExecutorIndex e) { Truth(e, IsTrue(ArgumentValue(e, 1)) || IsTrue(ArgumentValue(e, 2))); }
void Not(ExecutorIndex e) { Truth(e, !IsTrue(ArgumentValue(e, 1))); }

const BuiltinRow kCompareBuiltins[] = {
    {"等于", Equal},
    {"不等于", NotEqual},
    {"小于", Less},
    {"大于", Greater},
    {"小于等于", LessOrEqual},
    {"大于等于", GreaterOrEqual},
    {"近似等于", BeginsWith},
    {"并且", And},
    {"或者", Or},
    {"取反", Not},
};

}  // namespace

void RegisterCompareBuiltins() { RegisterRows(kCompareBuiltins); }

}  // namespace tavrel
