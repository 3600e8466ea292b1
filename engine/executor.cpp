#include "engine/executor.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

#include "engine/bindings.h"
#include "engine/errors.h"
#include "engine/run.h"
#include "engine/run_state.h"

namespace tavrel {

namespace {

// Line heads compared by Run and ShouldSkipLine (a keyword and its bracket).
constexpr std::string_view kHeadIf = "如果(";
constexpr std::string_view kHeadLoop = "循环(";
constexpr std::string_view kHeadElseIf = "又如(";
constexpr std::string_view kHeadElse = "否则(";
constexpr std::string_view kHeadEndIf = "如果尾(";
constexpr std::string_view kHeadEndLoop = "循环尾(";

struct ExecutorPool {
  std::vector<ScriptExecutor> executors;
  LineObserver* observer = nullptr;
  // How many scripts DispatchScript has running, one inside the other.
  int32_t scriptsOnStack = 0;
};

ExecutorPool& Pool() {
  static ExecutorPool pool;
  return pool;
}

// A script that keeps the thread busy lets the host answer its window system this often;
// the clock is read once in so many lines, which keeps the cost per line to a count.
constexpr auto kResponsiveInterval = std::chrono::milliseconds(20);
constexpr uint32_t kLinesPerClockReading = 64;

void KeepHostResponsive() {
  static uint32_t lines = 0;
  static auto last = std::chrono::steady_clock::now();
  if (++lines % kLinesPerClockReading != 0) return;
  if (std::chrono::steady_clock::now() - last < kResponsiveInterval) return;
  CurrentHost().KeepResponsive();
  last = std::chrono::steady_clock::now();
}

}  // namespace

ScriptContext& ContextAt(ExecutorIndex executor) {
  auto& executors = Pool().executors;
  if (executor >= 1 && executor <= static_cast<int32_t>(executors.size()))
    return executors[static_cast<size_t>(executor - 1)];
  static ScriptContext scratch;
  return scratch;
}

ScriptExecutor& ExecutorAt(ExecutorIndex index) { return Pool().executors[static_cast<size_t>(index - 1)]; }

void RebuildExecutorPool(LineObserver* observer) {
  ExecutorPool& pool = Pool();
  pool.executors.clear();
  pool.executors.resize(kExecutorCount);
  pool.observer = observer;
  pool.scriptsOnStack = 0;
}

void EmptyExecutorPool() {
  ExecutorPool& pool = Pool();
  pool.executors.clear();
  pool.executors.shrink_to_fit();
  pool.observer = nullptr;
  pool.scriptsOnStack = 0;
}

bool ExecutorPoolExists() { return !Pool().executors.empty(); }

std::string DispatchScript(std::string name, std::string_view text, std::vector<std::string> args) {
  ExecutorPool& pool = Pool();
  for (size_t i = 0; i < pool.executors.size(); ++i) {
    ScriptExecutor& executor = pool.executors[i];
    if (executor.IsBusy()) continue;
    executor.SetScriptName(std::move(name));
    executor.SetScriptArgs(std::move(args));
    executor.SetExecutorIndex(static_cast<ExecutorIndex>(i + 1));
    executor.SetLineObserver(pool.observer);
    // Counted down however the script ends, 结束程序's unwinding included.
    struct OnStack {
      explicit OnStack(int32_t& count) : count_(count) { ++count_; }
      ~OnStack() { --count_; }
      int32_t& count_;
    } onStack(pool.scriptsOnStack);
    executor.SetCallDepth(pool.scriptsOnStack);
    return executor.Run(text);
  }
  return std::string();
}

std::vector<RunningScript> RunningScripts() {
  std::vector<RunningScript> scripts;
  for (const ScriptExecutor& executor : Pool().executors) {
    if (!executor.IsBusy()) continue;
    scripts.push_back({executor.Position(), &executor});
  }
  return scripts;
}

LinePosition ScriptExecutor::Position() const {
  return {GetExecutorIndex(), scriptName_, currentLine_, callDepth_, depth_};
}

void ScriptExecutor::Reset() {
  scriptName_.clear();
  busy_ = false;
  ResetError();
  scriptArgs_.clear();
  // The script's lines are dropped with it; the executor may serve another call.
  lines_.clear();
  lexed_.clear();
  blocks_.clear();
}

std::string ScriptExecutor::ScriptArg(int32_t n) const {
  if (n < 1 || n > ScriptArgCount()) return std::string();
  return scriptArgs_[static_cast<size_t>(n - 1)];
}

std::string ScriptExecutor::Run(std::string_view text) {
  busy_ = true;
  returnValue_.clear();
  lines_.clear();
  // Lines are separated by CR LF; an empty piece after the last one is dropped.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines_.emplace_back(text.substr(start));
      break;
    }
    lines_.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  lineCount_ = static_cast<int32_t>(lines_.size());
  lexed_.assign(lines_.size(), {});
  currentLine_ = 0;
  blocks_.clear();
  depth_ = 0;

  while (currentLine_ < lineCount_) {
    KeepHostResponsive();
    if (StopFlagIsSet()) return std::string();
    ++currentLine_;

    // Depth tracking from the line's first bytes.
    std::string_view line = lines_[static_cast<size_t>(currentLine_ - 1)];
    lineHead_ = line.substr(0, 5);
    if (lineHead_ == kHeadIf || lineHead_ == kHeadLoop) {
      ++depth_;
    } else if (lineHead_ != kHeadElseIf && lineHead_ != kHeadElse) {
      lineHead_ = line.substr(0, 7);
      if (lineHead_ == kHeadEndIf || lineHead_ == kHeadEndLoop) {
        --depth_;
      } else {
        lineHead_ = line.substr(0, 1);
        if (lineHead_ == "/") continue;
      }
    }

    if (!blocks_.empty() && ShouldSkipLine()) continue;

    if (observer_) {
      observer_->BeforeLine(Position());
      if (StopFlagIsSet()) return std::string();
    }

    const size_t at = static_cast<size_t>(currentLine_ - 1);
    // A script can ask for more memory than there is (a text doubled in a loop, an array of
    // two thousand million members). The line then fails like any other line, so that the
    // workbench keeps running and keeps the user's text.
    try {
      if (lexed_[at].empty()) lexed_[at] = Lex(lines_[at]);
      scratch_ = lexed_[at];
      Evaluate(scratch_);
    } catch (const std::bad_alloc&) {
      scratch_.clear();
      scratch_.shrink_to_fit();
      if (!HasError()) SetError(std::string(kErrorOutOfMemory));
    } catch (const std::length_error&) {
      scratch_.clear();
      if (!HasError()) SetError(std::string(kErrorOutOfMemory));
    }

    if (HasError()) {
      SetStopFlag();
      RecordFirstError(scriptName_, currentLine_, ErrorText());
      return std::string();
    }
  }
  std::string result = std::move(returnValue_);
  Reset();
  return result;
}

bool ScriptExecutor::ShouldSkipLine() {
  BlockRecord& top = blocks_.back();
  if (top.kind == BlockKind::Loop) {
    if (!top.closed && !top.skipToEnd) return false;
    if (top.endLine != 0) {
      // Jump straight to the loop's foot; the lines between are not examined.
      currentLine_ = top.endLine;
      return false;
    }
    return !(top.depth == depth_ + 1 && HeadIs(kHeadEndLoop));
  }
  if (top.closed) return !(top.depth == depth_ + 1 && HeadIs(kHeadEndIf));
  if (top.condition) {
    if (HeadIs(kHeadElseIf) || HeadIs(kHeadElse)) {
      top.closed = true;
      return true;
    }
    return false;
  }
  if (depth_ == top.depth && (HeadIs(kHeadElseIf) || HeadIs(kHeadElse))) return false;
  return !(top.depth == depth_ + 1 && HeadIs(kHeadEndIf));
}

void ScriptExecutor::BeginIf(bool condition) {
  blocks_.push_back({.kind = BlockKind::If, .depth = depth_, .condition = condition});
}

void ScriptExecutor::ElseIf(bool condition) {
  if (blocks_.empty() || blocks_.back().kind != BlockKind::If) return SetError(std::string(kErrorNoIf));
  blocks_.back().condition = condition;
}

void ScriptExecutor::Else() {
  if (blocks_.empty() || blocks_.back().kind != BlockKind::If) return SetError(std::string(kErrorNoIf));
  blocks_.back().condition = true;
}

void ScriptExecutor::EndIf() {
  if (blocks_.empty() || blocks_.back().kind != BlockKind::If) return SetError(std::string(kErrorNoIf));
  blocks_.pop_back();
}

void ScriptExecutor::BeginLoop(bool condition) {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    BlockRecord& block = blocks_[i];
    if (block.startLine == currentLine_) {
      // The loop's head runs again after a jump back from its foot.
      block.condition = condition;
      block.closed = !condition;
      depth_ = static_cast<int32_t>(i + 1);
      return;
    }
  }
  blocks_.push_back(
      {.kind = BlockKind::Loop, .depth = depth_, .condition = condition, .closed = !condition, .startLine = currentLine_});
}

void ScriptExecutor::EndLoop(bool continueFlag) {
  if (blocks_.empty() || blocks_.back().kind != BlockKind::Loop) return SetError(std::string(kErrorNoLoop));
  BlockRecord& top = blocks_.back();
  if (top.closed || !continueFlag) {
    // The loop is left: the depth is the level around it again. When the foot was reached
    // by a jump from the loop's head or from a 跳出循环 on a later pass, the foot's own
    // depth step was not taken, and without this the closing lines of the blocks around
    // the loop would no longer be recognised.
    depth_ = top.depth - 1;
    blocks_.pop_back();
    return;
  }
  top.endLine = currentLine_;
  currentLine_ = top.startLine - 1;
  top.skipToEnd = false;
}

bool ScriptExecutor::PopIfBlocksToLoop() {
  while (!blocks_.empty() && blocks_.back().kind != BlockKind::Loop) blocks_.pop_back();
  if (blocks_.empty()) {
    SetError(std::string(kErrorNoLoop));
    return false;
  }
  return true;
}

void ScriptExecutor::ContinueLoop() {
  if (PopIfBlocksToLoop()) blocks_.back().skipToEnd = true;
}

void ScriptExecutor::BreakLoop() {
  if (PopIfBlocksToLoop()) blocks_.back().closed = true;
}

void ScriptExecutor::ReturnFromScript(std::string value) {
  returnValue_ = std::move(value);
  currentLine_ = lineCount_;
}

}  // namespace tavrel
