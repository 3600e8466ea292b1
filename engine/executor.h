// The statement executor: runs one script line by line with its block stack, and the
// pool of 1000 executors that nested script calls draw from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/builtin_groups.h"
#include "engine/context.h"
#include "engine/inspection.h"
#include "engine/loaded_script.h"

namespace tavrel {

enum class BlockKind : uint8_t { If, Loop };

// An open 如果 or 循环 block of the running script.
struct BlockRecord {
  BlockKind kind = BlockKind::If;
  int32_t depth = 0;        // the executor's depth at the block's head
  bool condition = false;   // 如果: the branch in progress runs; 循环: the head's condition held
  bool closed = false;      // 如果: a branch has run, the others are skipped; 循环: it ends at its foot
  bool skipToEnd = false;   // 循环: 到循环尾 skips the rest of this pass
  int32_t startLine = 0;    // 循环: the line of its head
  int32_t endLine = 0;      // 循环: the line of its foot, once a pass has reached it
};

class ScriptExecutor : public ScriptContext {
 public:
  void Reset();
  void SetScriptName(std::string name) { scriptName_ = std::move(name); }
  bool IsBusy() const { return busy_; }

  // Runs a loaded script; the value given to 返回, or "".
  std::string Run(std::shared_ptr<LoadedScript> script);
  bool ShouldSkipLine();

  void BeginIf(bool condition);
  void ElseIf(bool condition);
  void Else();
  void EndIf();
  void BeginLoop(bool condition);
  void EndLoop(bool continueFlag);
  void ContinueLoop();
  void BreakLoop();
  void ReturnFromScript(std::string value);

  void SetScriptArgs(std::vector<std::string> args) { scriptArgs_ = std::move(args); }
  int32_t ScriptArgCount() const { return static_cast<int32_t>(scriptArgs_.size()); }
  std::string ScriptArg(int32_t n) const;

  // Where the script stands, for the line observer and the debugger's view.
  LinePosition Position() const;
  // The innermost open block, or nullptr: an error's explanation tells an 如果 left open
  // in a loop from a missing 循环.
  const BlockRecord* InnermostBlock() const { return blocks_.empty() ? nullptr : &blocks_.back(); }
  // Set by DispatchScript before Run.
  void SetCallDepth(int32_t depth) { callDepth_ = depth; }
  void SetLineObserver(LineObserver* observer) { observer_ = observer; }

 protected:
  bool RunFlowKeyword(FlowKeyword keyword, const Value& argument) override;

 private:
  bool PopIfBlocksToLoop();

  std::string scriptName_;
  bool busy_ = false;
  std::shared_ptr<LoadedScript> script_;
  int32_t currentLine_ = 0;
  int32_t lineCount_ = 0;
  LineHead head_ = LineHead::Plain;  // of the line last examined by Run
  int32_t depth_ = 0;
  std::vector<BlockRecord> blocks_;
  std::vector<std::string> scriptArgs_;
  std::string returnValue_;
  int32_t callDepth_ = 0;
  LineObserver* observer_ = nullptr;
};

// The executor at an index of the pool (1 to 1000); the pool must exist.
ScriptExecutor& ExecutorAt(ExecutorIndex index);
inline constexpr int32_t kExecutorCount = 1000;
// Destroys the executors and creates 1000 new ones, which tell the observer (if any) of
// every line they run.
void RebuildExecutorPool(LineObserver* observer);
// Empties the pool (the engine at rest).
void EmptyExecutorPool();
bool ExecutorPoolExists();

// Runs a script in the first free executor of the pool; "" when none is free.
std::string DispatchScript(std::string name, std::shared_ptr<LoadedScript> script, std::vector<std::string> args);
// The same for a normalised script text.
std::string DispatchScript(std::string name, std::string_view text, std::vector<std::string> args);

}  // namespace tavrel
