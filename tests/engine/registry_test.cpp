/*
 * Checks the built-in registry through tiny handlers that return fixed values, only report an
 * error, or echo their argument counts, values and names. Registered names are normalised.
 * Registering the same name again replaces the handler but adds no entry. The core groups fill the
 * start of the table in a fixed order.
 */
#include <gtest/gtest.h>

#include "engine/context.h"
#include "engine/registry.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

void ReturnsOne(ExecutorIndex e) { SetResultValue(e, "1"); }
void ReturnsTwo(ExecutorIndex e) { SetResultValue(e, "2"); }
void OnlyReports(ExecutorIndex e) { ReportError(e, "custom failure"); }
void CountsArguments(ExecutorIndex e) {
  // Builds count:value 3:name 1:name 2:value 1, so a missing third argument and an argument
  // without a name both show as empty.
  SetResultValue(e, std::to_string(ArgumentCount(e)) + ":" + ArgumentValue(e, 3) + ":" + ArgumentName(e, 1) + ":" +
                        ArgumentName(e, 2) + ":" + ArgumentValue(e, 1));
}

TEST(RegistryTest, NormalisesNamesAndKeepsTheFirstPlace) {
  PrepareEngine();
  size_t before = RegistryEntries().size();
  // Full-width letters, upper case and blanks normalise to "testone", so the next registration
  // counts as the same name.
  RegisterBuiltin("Ｔest Ｏne ", ReturnsOne);
  RegisterBuiltin("testone", ReturnsTwo);
  ASSERT_EQ(RegistryEntries().size(), before + 1);
  EXPECT_EQ(RegistryEntries().back().name, "testone");
  EXPECT_EQ(Evaluate("TESTONE()"), "2");

  // A null handler is accepted here; the call then ends the run with error #3 naming the function.
  RegisterBuiltin("空", nullptr);
  EXPECT_EQ(RunScript("空()").lastError, ";1,行;#3,注册函数错误;空");
  RegisterBuiltin("报错", OnlyReports);
  EXPECT_EQ(RunScript("x=报错()").lastError, ";1,行;custom failure");
}

TEST(RegistryTest, HandlersReadArgumentsAsWritten) {
  PrepareEngine();
  RegisterBuiltin("看参数", CountsArguments);
  RunScript(Lines({"#g=\"x\"", "#g.2=\"y\"", "#r=看参数(#g.2,\"lit\")"}));
  // "2::#g.2::" shows the first argument passed as the written name #g.2 with an empty value, even
  // though #g.2 holds y, and the quoted literal carrying no name.
  EXPECT_EQ(GlobalTable().GetValue("#r"), "2::#g.2::");
  // Two empty arguments still count as two.
  EXPECT_EQ(Evaluate("看参数(,)"), "2::::");
}

TEST(RegistryTest, CoreGroupsRegisterInOrder) {
  PrepareEngine();
  const auto& entries = RegistryEntries();
  // Assumes groups of 12, 22 and 14 entries. Indexes 0 and 11 are the ends of the first group, 12
  // and 33 of the second, and 34 and 47 of the third.
  ASSERT_GE(entries.size(), 12u + 22u + 14u);
  EXPECT_EQ(entries[0].name, "如果");
  EXPECT_EQ(entries[11].name, "结束程序");
  EXPECT_EQ(entries[12].name, "相乘");
  EXPECT_EQ(entries[33].name, "取随机数");
  EXPECT_EQ(entries[34].name, "&点");
  EXPECT_EQ(entries[47].name, "参数值");
}

}  // namespace
}  // namespace tavrel::testing
