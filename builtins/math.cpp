// Arithmetic and mathematics. The evaluator calls several of these for its operators, so
// their rules are the operators' rules too.
#include <cmath>
#include <cstdint>

#include "builtins/arguments.h"
#include "builtins/groups.h"
#include "engine/random.h"

namespace tavrel {

namespace {

double A(ExecutorIndex e) { return NumberArgument(e, 1); }
double B(ExecutorIndex e) { return NumberArgument(e, 2); }
// The text NumberToText(value), written only when someone reads the result as a text.
void Result(ExecutorIndex e, double value) { SetResultNumber(e, value); }

// Reads divisor then dividend; a divisor within the tolerance of zero gives "".
template <double (*Op)(double, double)>
void GuardedDivision(ExecutorIndex e) {
  double b = B(e);
  double a = A(e);
  if (std::fabs(b) <= NumericTolerance) {
    SetResultValue(e, std::string());
    return;
  }
  Result(e, Op(a, b));
}

double Multiplied(double a, double b) { return a * b; }
double Added(double a, double b) { return a + b; }
double Negated(double a) { return -a; }
double Divide(double a, double b) { return a / b; }
double WholeDivide(double a, double b) { return std::trunc(a / b); }
// fmod, which glibc computes by a long division costing hundreds of instructions. For
// whole numbers that a double holds exactly the remainder of the whole numbers is the same
// (its sign the dividend's, as fmod's is, a zero one included).
double Remainder(double a, double b) {
  constexpr double kExactWholes = 9007199254740992.0;  // 2^53
  if (std::fabs(a) < kExactWholes && std::fabs(b) < kExactWholes) {
    const auto wholeA = static_cast<int64_t>(a);
    const auto wholeB = static_cast<int64_t>(b);
    if (static_cast<double>(wholeA) == a && static_cast<double>(wholeB) == b && wholeB != 0) {
      const auto remainder = static_cast<double>(wholeA % wholeB);
      return remainder == 0 ? std::copysign(0.0, a) : remainder;
    }
  }
  return std::fmod(a, b);
}

// A value whose fraction is within 1e-12 of the next whole number away from zero counts
// as that number.
double SnapNearWhole(double a) {
  double whole;
  double fraction = std::modf(a, &whole);
  if (std::fabs(fraction) > 0.999999999999) return a > 0 ? whole + 1 : whole - 1;
  return a;
}

// The low 32 bits of a whole value, read as signed.
int32_t Low32Bits(double whole) {
  if (!std::isfinite(whole)) return 0;
  double wrapped = std::fmod(whole, 4294967296.0);
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

void Multiply(ExecutorIndex e) { Result(e, Multiplied(A(e), B(e))); }
void Add(ExecutorIndex e) { Result(e, Added(A(e), B(e))); }
void Subtract(ExecutorIndex e) { Result(e, A(e) - B(e)); }
void Negate(ExecutorIndex e) { Result(e, Negated(A(e))); }
void Absolute(ExecutorIndex e) {
  double a = A(e);
  Result(e, a >= 0 ? a : -a);
}
void Floor(ExecutorIndex e) { SetResultValue(e, WholeToText(Low32Bits(std::floor(SnapNearWhole(A(e)))))); }
void Truncate(ExecutorIndex e) { SetResultValue(e, WholeToText(Low32Bits(std::trunc(SnapNearWhole(A(e)))))); }

void Round(ExecutorIndex e) {
  double a = A(e);
  int32_t places = WholeArgument(e, 2);
  if (a == 0) return Result(e, a);
  double m = std::fabs(a);
  auto roundHalfUp = [](double v) {
    double whole;
    double fraction = std::modf(v + 1e-12, &whole);
    return fraction >= 0.5 ? whole + 1 : whole;
  };
  double r;
  if (places > 0) {
    double s = std::pow(10.0, places);
    r = roundHalfUp(m * s) / s;
  } else if (places == 0) {
    r = roundHalfUp(m);
  } else {
    double s = std::pow(10.0, -static_cast<double>(places));
    r = roundHalfUp(m / s) * s;
  }
  Result(e, a < 0 ? -r : r);
}

void Power(ExecutorIndex e) { Result(e, std::pow(A(e), B(e))); }
void SquareRoot(ExecutorIndex e) { Result(e, std::sqrt(A(e))); }
void Sine(ExecutorIndex e) { Result(e, std::sin(A(e))); }
void Cosine(ExecutorIndex e) { Result(e, std::cos(A(e))); }
void Tangent(ExecutorIndex e) { Result(e, std::tan(A(e))); }
void ArcTangent(ExecutorIndex e) { Result(e, std::atan(A(e))); }
void NaturalLog(ExecutorIndex e) { Result(e, std::log(A(e))); }
void Exponential(ExecutorIndex e) { Result(e, std::exp(A(e))); }
void IsFiniteNumber(ExecutorIndex e) { SetResultValue(e, TruthText(std::isfinite(A(e)))); }

void SeedGenerator(ExecutorIndex e) {
  std::string seed = ArgumentValue(e, 1);
  if (seed.empty())
    SeedRandomFromClock();
  else
    SeedRandom(static_cast<uint32_t>(TextToWhole(seed)));
}

void Random(ExecutorIndex e) {
  int32_t low = WholeArgument(e, 1);
  std::string second = ArgumentValue(e, 2);
  int32_t high = second.empty() ? 2147483647 : TextToWhole(second);
  SetResultValue(e, WholeToText(RandomBetween(low, high)));
}

const BuiltinRow kMathBuiltins[] = {
    // The operators' built-ins name their computation, which the evaluator then makes itself.
    {"相乘", Multiply, HandlerTrait::None, {.binary = Multiplied}},
    {"相除", GuardedDivision<Divide>, HandlerTrait::None, {.binary = Divide, .guardsDivisor = true}},
    {"整除", GuardedDivision<WholeDivide>, HandlerTrait::None, {.binary = WholeDivide, .guardsDivisor = true}},
    {"求余数", GuardedDivision<Remainder>, HandlerTrait::None, {.binary = Remainder, .guardsDivisor = true}},
    {"相加", Add, HandlerTrait::None, {.binary = Added}},
    {"相减", Subtract},
    {"负", Negate, HandlerTrait::None, {.unary = Negated}},
    {"取绝对值", Absolute},
    {"取整", Floor},
    {"绝对取整", Truncate},
    {"四舍五入", Round},
    {"求次方", Power},
    {"求平方根", SquareRoot},
    {"求正弦", Sine},
    {"求余弦", Cosine},
    {"求正切", Tangent},
    {"求反正切", ArcTangent},
    {"求自然对数", NaturalLog},
    {"求反对数", Exponential},
    {"是否运算正确", IsFiniteNumber},
    {"置随机数种子", SeedGenerator},
    {"取随机数", Random},
};

}  // namespace

void RegisterMathBuiltins() { RegisterRows(kMathBuiltins); }

}  // namespace tavrel
