// Generated lines run through the evaluator with handlers that write down every call they
// receive: which built-in, the name and the value of each argument, and what the handler
// answered. The record of each line is hashed and compared with the hashes of
// evaluator_corpus.hashes, which the rewriting evaluator gave when the corpus was made, so
// that any other way of reducing a line (plans, the fallback to rewriting, fast paths for
// the engine's own built-ins) must call the same built-ins with the same arguments in the
// same order, and fail with the same text.
//
// Two corpora: in the first, every operator's built-in, 赋值 and &点 record their calls and
// answer from the record so far (values, the text "-", names, errors), which drives the
// evaluator through the cases that depend on values; in the second, the real built-ins
// run and only f, g and h record, and the "#" variables after the run join the record.
//
// TAVREL_RECORD_EVALUATOR_CORPUS=1 writes the hashes of the engine at hand instead.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <utility>

#include "engine/context.h"
#include "engine/encoding.h"
#include "engine/inspection.h"
#include "engine/registry.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

constexpr int kLinesPerCorpus = 2000;

std::string* g_record = nullptr;

uint64_t Fnv1a(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// The names whose calls are written down. The first corpus records all of them; the second
// only the last three.
constexpr const char* kRecordedNames[] = {
    "相乘", "相除", "整除", "求余数", "相加", "相连", "等于", "不等于", "小于", "大于", "小于等于",
    "大于等于", "近似等于", "并且", "或者", "负", "取反", "&点", "赋值", "f", "g", "h",
};
constexpr size_t kRecordedCount = std::size(kRecordedNames);
constexpr size_t kFirstOwnFunction = kRecordedCount - 3;

template <size_t N>
void Recorded(ExecutorIndex e) {
  std::string& record = *g_record;
  record += kRecordedNames[N];
  record += '(';
  for (int32_t i = 1; i <= ArgumentCount(e); ++i) {
    record += ArgumentName(e, i);
    record += '|';
    record += ArgumentValue(e, i);
    record += ',';
  }
  record += ")=";
  // The answer follows from the record so far, so that a different order of calls gives a
  // different record from here on.
  const uint64_t h = Fnv1a(record);
  const std::string tag = std::to_string(h % 1000);
  switch (h / 1000 % 20) {
    case 0:
    case 1:
      SetResultValue(e, "-");
      record += "v:-";
      break;
    case 2:
      SetResultValue(e, "");
      record += "v:";
      break;
    case 3:
    case 4:
      SetResultName(e, "n" + tag);
      record += "n:n" + tag;
      break;
    case 5:
      SetResultName(e, "-");
      record += "n:-";
      break;
    case 6:
      ReportError(e, "E" + tag);
      record += "error";
      break;
    default:
      SetResultValue(e, "r" + tag);
      record += "v:r" + tag;
      break;
  }
  record += ';';
}

template <size_t... I>
void RegisterRecorded(size_t first, std::index_sequence<I...>) {
  constexpr BuiltinHandler handlers[] = {Recorded<I>...};
  for (size_t i = first; i < kRecordedCount; ++i) RegisterBuiltin(kRecordedNames[i], handlers[i]);
}

// Gives every name and operator text a value that shows where an argument was read as a
// variable: "<+>" for the variable "+", and so on.
constexpr const char* kMarkedNames[] = {"a", "b", "x1", "甲", "#g", "f", "g", "h", "n1",
                                        "+", "-", "(", ")", ",", "=", "!", ".", "*", "/", "\\", "%", "$",
                                        "<", ">", "==", "!=", "<=", ">=", "?=", "&&", "||", "&", "|", "?"};
void MarkVariables(ExecutorIndex e) {
  for (const char* name : kMarkedNames) {
    std::string marker = "<";
    marker.append(name).append(">");
    AssignVariable(e, name, marker);
  }
}

// Pieces of source text the lines are made of.
const std::vector<std::string> kRecordedAtoms = {
    "a", "b", "B", "x1", "甲", "#g", "#G", "1", "2", "0", "10", "2.5", "1.2.3", "7abc", "007",
    "\"-\"", "\"\"", "\"a b\"", "\"1\"", "-", "-", "-", "--", ".", ".", "!", "*", "/", "\\", "%", "+", "+",
    "$", "==", "!=", "<", ">", "<=", ">=", "?=", "&&", "||", "=", "=", ",", ",", "(", "(", ")", ")", ")",
    "[", "]", "{", "}", "&", "|", "?", "f(", "f(", "g(", "H(", "qwe(", "空函数(", "变量(",
};
const std::vector<std::string> kStockAtoms = {
    "#a", "#b", "#c", "#A", "x", "y", "z", "X", "1", "2", "0", "3", "2.5", "0.1", "1e3", "-0", "7abc",
    "\"-\"", "\"\"", "\"ab\"", "\"1\"", "-", "-", "-", ".", ".", "!", "*", "/", "\\", "%", "+", "+", "$", "$",
    "==", "!=", "<", ">", "<=", ">=", "?=", "&&", "||", "=", "=", ",", "(", "(", ")", ")", ")", "[", "]",
    "f(", "g(", "h(", "取绝对值(", "相连(", "变量(", "负(", "取文本长度(", "如果(", "#c.", "x.",
};

// A line: random pieces, or an expression from a small grammar with a piece dropped or
// added now and then.
class LineMaker {
 public:
  LineMaker(uint32_t seed, const std::vector<std::string>& atoms, std::vector<std::string> names)
      : random_(seed), atoms_(atoms), names_(std::move(names)) {}

  // Every piece is drawn in its own statement, so that the lines do not depend on the
  // order in which a compiler evaluates the operands of one expression.
  std::string Make() {
    std::string line;
    if (Pick(2) == 0) {
      const int n = 1 + Pick(14);
      for (int i = 0; i < n; ++i) line += Atom();
      return line;
    }
    if (Pick(3) != 0) {
      line = Name();
      if (Pick(4) == 0) {
        line += '.';
        line += Term(1);
      }
      line += '=';
    }
    line += Expression(0);
    if (Pick(4) == 0) {
      const size_t at = Pick(line.size() + 1);
      if (Pick(2) == 0 && at < line.size()) {
        line.erase(at, 1);
      } else {
        line.insert(at, Atom());
      }
    }
    return line;
  }

 private:
  uint32_t Pick(size_t n) { return static_cast<uint32_t>(random_() % n); }
  const std::string& Atom() { return atoms_[Pick(atoms_.size())]; }
  const std::string& Name() { return names_[Pick(names_.size())]; }

  std::string Expression(int depth) {
    static const char* const kOperators[] = {"+", "-", "*", "/", "\\", "%", "$", "==", "!=",
                                             "<", ">", "<=", ">=", "?=", "&&", "||", "--", "."};
    std::string text = Term(depth);
    const int n = Pick(4);
    for (int i = 0; i < n; ++i) {
      text += kOperators[Pick(std::size(kOperators))];
      text += Term(depth);
    }
    return text;
  }

  std::string Term(int depth) {
    const int choice = depth > 3 ? Pick(4) : Pick(9);
    std::string text;
    switch (choice) {
      case 0:
      case 1:
        return Name();
      case 2:
        return std::to_string(Pick(12));
      case 3:
        return Atom();
      case 4:
        text = "-";
        text += Term(depth + 1);
        return text;
      case 5:
        text = "!";
        text += Term(depth + 1);
        return text;
      case 6:
        text = "(";
        text += Expression(depth + 1);
        text += ')';
        return text;
      case 7:
        text = Name();
        text += '.';
        text += Term(depth + 1);
        return text;
      default: {
        static const char* const kCalls[] = {"f(", "g(", "h("};
        text = kCalls[Pick(3)];
        const int n = Pick(4);
        for (int i = 0; i < n; ++i) {
          if (i) text += ',';
          text += Expression(depth + 1);
        }
        text += ')';
        return text;
      }
    }
  }

  std::mt19937 random_;
  const std::vector<std::string>& atoms_;
  std::vector<std::string> names_;
};

std::string RecordOfRecordedLine(const std::string& line) {
  std::string record;
  g_record = &record;
  RunOutcome outcome = RunScript(Lines({"标记变量()", line}));
  g_record = nullptr;
  return record + "|" + outcome.lastError;
}

std::string RecordOfStockLine(const std::string& line) {
  std::string record;
  g_record = &record;
  RunOutcome outcome = RunScript(
      Lines({"#a=3", "#b=\"x\"", "定义数组(#c,3)", "#c.2=7", "x=2", "y=\"-\"", line, "#z=x$\"|\"$y$\"|\"$z$\"|\"$X"}));
  g_record = nullptr;
  record += "|" + outcome.lastError + "|";
  GlobalVariables().ForEachVariable([&](const Variable& v) {
    record += v.GetName() + "=";
    for (int32_t i = 1; i <= v.Count(); ++i) record += v.GetMember(i) + ",";
    record += ";";
  });
  return record;
}

std::string HashText(const std::string& record) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016" PRIx64, Fnv1a(record));
  return hash;
}

class EvaluatorCorpusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(HashesPath(), std::ios::binary);
    for (std::string hash; std::getline(in, hash);) expected_.push_back(hash);
  }

  static void TearDownTestSuite() {
    if (!Recording()) return;
    std::ofstream out(HashesPath(), std::ios::binary);
    for (const std::string& hash : recorded_) out << hash << '\n';
  }

  static bool Recording() { return std::getenv("TAVREL_RECORD_EVALUATOR_CORPUS") != nullptr; }

  static std::string HashesPath() {
    const char* source = std::getenv("TAVREL_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/engine/evaluator_corpus.hashes";
  }

  // Runs the corpus whose hashes stand at `first` in the file; the record function runs one line.
  void Check(size_t first, std::string (*record)(const std::string&), const std::function<std::string(int)>& make) {
    if (!Recording()) {
      ASSERT_GE(expected_.size(), first + kLinesPerCorpus) << "cannot read " << HashesPath();
    }
    int reported = 0;
    for (int i = 0; i < kLinesPerCorpus; ++i) {
      const std::string line = make(i);
      const std::string text = record(line);
      const std::string hash = HashText(text);
      if (Recording()) {
        recorded_.push_back(hash);
      } else if (hash != expected_[first + i] && reported++ < 10) {
        ADD_FAILURE() << "line " << i << ": " << GbkToUtf8(line) << "\n  record now: " << GbkToUtf8(text);
      }
    }
  }

  static std::vector<std::string> expected_;
  static std::vector<std::string> recorded_;
};

std::vector<std::string> EvaluatorCorpusTest::expected_;
std::vector<std::string> EvaluatorCorpusTest::recorded_;

TEST_F(EvaluatorCorpusTest, RecordingBuiltinsSeeTheCallsOfTheRewritingEvaluator) {
  PrepareEngine();
  RegisterRecorded(0, std::make_index_sequence<kRecordedCount>());
  RegisterBuiltin("标记变量", MarkVariables);
  RegisterBuiltin("空函数", nullptr);
  Check(0, RecordOfRecordedLine, [](int i) {
    return LineMaker(static_cast<uint32_t>(i), kRecordedAtoms, {"a", "b", "#g", "x1", "n1"}).Make();
  });
}

TEST_F(EvaluatorCorpusTest, RealBuiltinsLeaveTheVariablesOfTheRewritingEvaluator) {
  PrepareEngine();
  RegisterRecorded(kFirstOwnFunction, std::make_index_sequence<kRecordedCount>());
  Check(kLinesPerCorpus, RecordOfStockLine, [](int i) {
    return LineMaker(static_cast<uint32_t>(100000 + i), kStockAtoms, {"#a", "#b", "x", "y", "z", "#c"}).Make();
  });
}

}  // namespace
}  // namespace tavrel::testing
