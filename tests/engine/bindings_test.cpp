#include <gtest/gtest.h>

#include <optional>

#include "engine/bindings.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

TEST(BindingsTest, TheInnermostScopeIsCurrentUntilItEnds) {
  CapturingHost& harnessHost = PrepareEngine();
  CapturingHost a, b;
  EngineBindings first, second;
  first.host = &a;
  second.host = &b;
  {
    BindingsScope outer(first);
    EXPECT_EQ(&CurrentHost(), &a);
    {
      BindingsScope inner(second);
      EXPECT_EQ(CurrentBindings(), &second);
      EXPECT_EQ(&CurrentHost(), &b);
    }
    EXPECT_EQ(&CurrentHost(), &a);
    // A part filled in later is seen at once: the scope refers to the value.
    first.host = &b;
    EXPECT_EQ(&CurrentHost(), &b);
    first.host = nullptr;
    EXPECT_NE(dynamic_cast<CapturingHost*>(&CurrentHost()), &harnessHost) << "a missing host is the quiet one";
    EXPECT_EQ(CurrentHost().MessageBox("?", 4 + 256, ""), 6) << "which answers with the default button";
  }
  EXPECT_EQ(&CurrentHost(), &harnessHost);

  // A scope that ends before the one inside it leaves the inner one current.
  std::optional<BindingsScope> outer(std::in_place, first);
  std::optional<BindingsScope> inner(std::in_place, second);
  outer.reset();
  EXPECT_EQ(CurrentBindings(), &second);
  inner.reset();
  EXPECT_EQ(&CurrentHost(), &harnessHost);
}

}  // namespace
}  // namespace tavrel::testing
