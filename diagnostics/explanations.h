// What a learner reads beside the engine's error message: which script and line failed,
// what the error means in plain Chinese and how to mend it, what the failing line itself
// shows, and for a name the engine does not know, the names that were probably meant.
// Every text is code page 936; the engine's own messages are never changed, only explained.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/suggestions.h"
#include "engine/run.h"

namespace tavrel {

// Every kind of error a run can end with.
enum class ErrorKind {
  UnknownFunction,   // #7,调用未知函数;NAME
  Registration,      // #3,注册函数错误;NAME
  Expression,        // #0,表达式错误
  Dot,               // #102,(点)运算错误
  Negate,            // #103_(负)运算错误
  UnmatchedIf,       // 未找到对应的  如果 ( )
  UnmatchedLoop,     // 未找到对应的  循环 ( )
  ScriptNotFound,    // 未找到指定脚本 PATH
  OutOfMemory,       // 内存不足
  Other,             // a text no row knows
};

ErrorKind ClassifyError(std::string_view errorText);
// What follows the fixed words of the error text: the name of an unknown function, the
// path of a missing script; "" for the other kinds.
std::string_view ErrorSubject(std::string_view errorText);
// What an error text means and how to mend it, from its text alone (for a reader that
// has neither the script nor its folder, as the grading report); "" for an unknown text.
std::string ExplainErrorText(std::string_view errorText);

// The innermost block still open in the failing script when the error came.
enum class OpenBlock { None, If, Loop };

// What is known around the error besides its text.
struct ErrorSurroundings {
  std::string lineText;                // the failing line as written; "" when unknown
  std::vector<std::string> variables;  // variable names the failing script uses
  OpenBlock innermostBlock = OpenBlock::None;
};

struct Diagnosis {
  ErrorKind kind = ErrorKind::Other;
  // For an error in a script started by 调用: that file and line.
  std::string where;
  // What went wrong and how to mend it.
  std::string explanation;
  // What the failing line itself shows (an unmatched bracket, a Chinese full stop, a
  // variable written as a call, an 如果 left open inside a loop).
  std::string hint;
  std::vector<Suggestion> suggestions;

  // "你是不是想写 前进？", or "" without suggestions.
  std::string SuggestionSentence() const;
  // The non-empty ones of: where, explanation, hint, suggestion sentence.
  std::vector<std::string> Lines() const;
};

// The names a mistyped function name is compared with: the registered built-ins that a
// script can write as a name.
std::vector<std::string> CallableBuiltinNames();

Diagnosis Diagnose(const ScriptError& error, const ErrorSurroundings& surroundings);

// The surroundings of the run's error as the engine leaves them after the run: the
// failing line (read from `topLevelText` for the script the run started, from the file
// for one started by 调用), the variable names of that script and the open block of the
// executor that failed. Valid until the next run rebuilds the executors.
ErrorSurroundings SurroundingsAfterRun(const ScriptError& error, std::string_view topLevelText);

}  // namespace tavrel
