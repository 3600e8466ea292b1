// What the program around the engine lends to the built-ins, as one value installed for a
// scope. The engine's part is the host; the layers above derive their own bindings from
// it and add what their built-ins reach (the clock, the turtle panel), so that a program
// fills one value and cannot leave a part of it behind when it goes.
#pragma once

#include "engine/host.h"

namespace tavrel {

struct EngineBindings {
  virtual ~EngineBindings() = default;
  // The host of the console, the dialogs and waiting; nullptr: a quiet host that shows
  // nothing and answers every box with its default.
  Host* host = nullptr;
};

// Installs the bindings until the scope ends; the innermost scope's bindings are the
// current ones. The value is referred to, not copied: a program may fill in a part later
// (the workbench links its console window once it opens). A scope that ends before a
// scope inside it leaves the inner one current.
class BindingsScope {
 public:
  explicit BindingsScope(const EngineBindings& bindings);
  ~BindingsScope();
  BindingsScope(const BindingsScope&) = delete;
  BindingsScope& operator=(const BindingsScope&) = delete;

 private:
  friend const EngineBindings* CurrentBindings();
  const EngineBindings& bindings_;
  BindingsScope* outer_;
};

// The bindings of the innermost scope, or nullptr outside every scope. A layer reaches
// its own part with dynamic_cast to its bindings type.
const EngineBindings* CurrentBindings();

// The host of the current bindings, or the quiet host.
Host& CurrentHost();

}  // namespace tavrel
