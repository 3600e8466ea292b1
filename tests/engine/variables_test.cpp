/*
 * Checks VariableTable: names match whatever their letter case, and a name may carry .index to
 * reach one member. Array operations resize, insert, delete, sort and append members. Indexes out
 * of range or not numeric are ignored on writing and read as empty.
 */
#include <gtest/gtest.h>

#include "engine/variables.h"

namespace tavrel {
namespace {

using Members = std::vector<std::string>;

TEST(VariableTableTest, NamesAreCaseBlindAndIndexed) {
  VariableTable t;
  t.SetValue("X", "1");
  EXPECT_EQ(t.GetValue("x"), "1");
  // A variable without members reads as its own member 1.
  EXPECT_EQ(t.GetValue("x.1"), "1");
  EXPECT_EQ(t.VariableCount(), 1u);
  // A leading # makes a different name, not an alias.
  EXPECT_EQ(t.GetValue("#x"), "");

  VariableTable u;
  u.SetValue("x.5", "7");  // a variable without members takes one, whatever the index
  EXPECT_EQ(u.GetValue("x.5"), "");
  EXPECT_EQ(u.GetValue("x"), "7");
  u.SetMembers("y", {"a", "b", "c"});
  // Writes at 5, 0 or a non-number leave the three members as they were.
  u.SetValue("y.5", "z");
  u.SetValue("y.0", "z");
  u.SetValue("y.a", "z");
  EXPECT_EQ(u.GetMembers("y"), (Members{"a", "b", "c"}));
  EXPECT_EQ(u.GetValue("y.4"), "");
  EXPECT_EQ(u.GetValue("Y.2.7"), "b");  // parts after the second are ignored
}

TEST(VariableTableTest, ArrayOperations) {
  VariableTable t;
  t.SetMembers("a", {"1", "2", "3", "4", "5"});
  t.DefineArray("a", 3);
  EXPECT_EQ(t.GetMembers("a"), (Members{"1", "2", "3"}));
  t.SetValue("b", "q");
  // The index in b.9 is ignored, and b grows to three members with its value q first.
  t.DefineArray("b.9", 3);
  EXPECT_EQ(t.GetMembers("b"), (Members{"q", "", ""}));
  t.DefineArray("c", -4);
  EXPECT_EQ(t.MemberCount("c"), 0);

  t.SetMembers("d", {"p", "q"});
  // Position 3 is one past the end and appends, 5 lies further out and is ignored, and 1 inserts
  // at the front.
  t.InsertMember("d", 3, "r");
  t.InsertMember("d", 5, "x");
  t.InsertMember("d", 1, "z");
  EXPECT_EQ(t.GetMembers("d"), (Members{"z", "p", "q", "r"}));
  // From position 2 only three members exist, so the 10 is cut to 3, and the number deleted is
  // returned.
  EXPECT_EQ(t.DeleteMembers("d", 2, 10), 3);
  EXPECT_EQ(t.DeleteMembers("d", 2, 1), 0);
  EXPECT_EQ(t.DeleteMembers("missing", 1, 1), 0);
  EXPECT_EQ(t.GetMembers("d"), (Members{"z"}));

  t.SetMembers("s", {"10", "9", "abc", "1.0"});
  // Numeric sorting rewrites each member as a number: abc becomes 0 and 1.0 becomes 1.
  t.SortMembers("s", true);
  EXPECT_EQ(t.GetMembers("s"), (Members{"0", "1", "9", "10"}));
  t.SortMembers("s", false);
  EXPECT_EQ(t.GetMembers("s"), (Members{"10", "9", "1", "0"}));

  // Appending to a name that has no members adds nothing.
  t.AppendMember("nothing", "1");
  EXPECT_EQ(t.MemberCount("nothing"), 0);
  t.SetMembers("empty", t.GetMembers("nothing"));
  EXPECT_EQ(t.MemberCount("empty"), 0);
  t.SetValue("empty", "7");
  EXPECT_EQ(t.GetValue("empty"), "7");
}

}  // namespace
}  // namespace tavrel
