#include "engine/executor.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

#include "engine/bindings.h"
#include "engine/errors.h"
#include "engine/memory_limit.h"
#include "engine/run.h"
#include "engine/run_state.h"

namespace tavrel {

namespace {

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

uint32_t g_linesSinceClockReading = 0;

void KeepHostResponsive() {
  if (++g_linesSinceClockReading < kLinesPerClockReading) return;
  g_linesSinceClockReading = 0;
  static auto last = std::chrono::steady_clock::now();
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
  return DispatchScript(std::move(name), std::make_shared<LoadedScript>(text), std::move(args));
}

std::string DispatchScript(std::string name, std::shared_ptr<LoadedScript> script, std::vector<std::string> args) {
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
    return executor.Run(std::move(script));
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
  // The script is dropped with it; the executor may serve another call.
  script_.reset();
  blocks_.clear();
}

std::string ScriptExecutor::ScriptArg(int32_t n) const {
  if (n < 1 || n > ScriptArgCount()) return std::string();
  return scriptArgs_[static_cast<size_t>(n - 1)];
}

std::string ScriptExecutor::Run(std::shared_ptr<LoadedScript> script) {
  busy_ = true;
  returnValue_.clear();
  script_ = std::move(script);
  LoadedScript& lines = *script_;
  // The plan of a line in its first run, kept while the line runs.
  std::unique_ptr<const CompiledLine> onceLinePlan;
  ForgetNamePlaces();
  lineCount_ = lines.LineCount();
  currentLine_ = 0;
  blocks_.clear();
  depth_ = 0;

  while (currentLine_ < lineCount_) {
    KeepHostResponsive();
    if (StopFlagIsSet()) return std::string();
    ++currentLine_;

    // Depth tracking from the line's first bytes.
    head_ = lines.Head(currentLine_);
    switch (head_) {
      case LineHead::If:
      case LineHead::Loop:
        ++depth_;
        break;
      case LineHead::EndIf:
      case LineHead::EndLoop:
        --depth_;
        break;
      case LineHead::Comment:
        continue;
      default:
        break;
    }

    if (!blocks_.empty() && ShouldSkipLine()) continue;

    if (observer_) {
      observer_->BeforeLine(Position());
      if (StopFlagIsSet()) return std::string();
    }

    // A script can ask for more memory than there is (a text doubled in a loop, an array of
    // two thousand million members), at once or a piece at a time. The line then fails like
    // any other line, so that the workbench keeps running and keeps the user's text.
    try {
      RunLine(lines.Compiled(currentLine_, onceLinePlan));
      CheckScriptMemory();
    } catch (const std::bad_alloc&) {
      ReleaseLineResults();
      if (!HasError()) SetError(std::string(kErrorOutOfMemory));
    } catch (const std::length_error&) {
      ReleaseLineResults();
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
    return !(top.depth == depth_ + 1 && head_ == LineHead::EndLoop);
  }
  if (top.closed) return !(top.depth == depth_ + 1 && head_ == LineHead::EndIf);
  if (top.condition) {
    if (head_ == LineHead::ElseIf || head_ == LineHead::Else) {
      top.closed = true;
      return true;
    }
    return false;
  }
  if (depth_ == top.depth && (head_ == LineHead::ElseIf || head_ == LineHead::Else)) return false;
  return !(top.depth == depth_ + 1 && head_ == LineHead::EndIf);
}

// What the flow keywords' handlers do to the executor at the calling line's index, which
// is this one while it runs a script.
bool ScriptExecutor::RunFlowKeyword(FlowKeyword keyword, const Value& argument) {
  if (!busy_) return false;
  switch (keyword) {
    case FlowKeyword::If:
      BeginIf(argument.IsOne());
      break;
    case FlowKeyword::ElseIf:
      ElseIf(argument.IsOne());
      break;
    case FlowKeyword::Else:
      Else();
      break;
    case FlowKeyword::EndIf:
      EndIf();
      break;
    case FlowKeyword::Loop:
      BeginLoop(argument.IsOne());
      break;
    case FlowKeyword::EndLoop:
      // Its text is "1" or "".
      EndLoop(argument.IsOne() || argument.IsEmpty());
      break;
    case FlowKeyword::ContinueLoop:
      ContinueLoop();
      break;
    case FlowKeyword::BreakLoop:
      BreakLoop();
      break;
  }
  return true;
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
