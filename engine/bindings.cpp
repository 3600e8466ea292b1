/*
 * Keeps a stack of BindingsScope objects through g_innermost and their outer_ links.
 * CurrentBindings reads the top, and CurrentHost falls back to a static QuietHost when no scope or
 * host is set.
 */
#include "engine/bindings.h"

#include <chrono>
#include <thread>

namespace tavrel {

namespace {

class QuietHost final : public Host {
 public:
  void AppendConsoleText(std::string_view) override {}
  // Every message box is answered with its style's default button.
  int MessageBox(std::string_view, int style, std::string_view) override { return DefaultMessageBoxButton(style); }
  bool InputBox(std::string_view, std::string_view, std::string_view, int, std::string&) override { return false; }
  void Delay(int milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

// The scopes form a stack through their outer_ links.
BindingsScope* g_innermost = nullptr;

}  // namespace

BindingsScope::BindingsScope(const EngineBindings& bindings) : bindings_(bindings), outer_(g_innermost) {
  g_innermost = this;
}

BindingsScope::~BindingsScope() {
  BindingsScope** link = &g_innermost;
  while (*link && *link != this) link = &(*link)->outer_;
  if (*link) *link = outer_;
}

const EngineBindings* CurrentBindings() { return g_innermost ? &g_innermost->bindings_ : nullptr; }

Host& CurrentHost() {
  static QuietHost quiet;
  const EngineBindings* bindings = CurrentBindings();
  return bindings && bindings->host ? *bindings->host : quiet;
}

}  // namespace tavrel
