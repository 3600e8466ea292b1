// The libmdb wrapper on real files made by Microsoft Access.
#include <gtest/gtest.h>

#include <algorithm>

#include "reference/access_database.h"
#include "reference/reference_loader.h"
#include "tests/reference/reference_test_support.h"

namespace tavrel::testing {
namespace {

// Real files made by Microsoft Access, kept beside the repository.
class AccessFixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SourceFolder().empty()) GTEST_SKIP() << "TAVREL_SOURCE_DIR is not set, so the Access fixtures cannot be found";
    folder_ = SourceFolder() / ".." / "shared" / "fixtures" / "access";
    if (!std::filesystem::is_directory(folder_)) GTEST_SKIP() << "no Access fixtures at " << folder_;
  }
  std::filesystem::path folder_;
};

TEST_F(AccessFixtureTest, ReadsAJet3File) {
  AccessDatabase database(folder_ / "nwind.mdb");
  ASSERT_TRUE(database.IsOpen());
  const auto tables = database.TableNames();
  for (const char* table : {"Customers", "Employees", "Products"}) {
    EXPECT_NE(std::find(tables.begin(), tables.end(), table), tables.end()) << table;
  }
  const auto customers = database.ReadRows("customers", {"CustomerID", "CompanyName", "NoSuchColumn"}, "CustomerID");
  ASSERT_TRUE(customers);
  EXPECT_EQ(customers->present, (std::vector<bool>{true, true, false}));
  ASSERT_EQ(customers->rows.size(), 91u);
  EXPECT_EQ(customers->rows[0], (std::vector<std::string>{"ALFKI", "Alfreds Futterkiste", ""}));

  const auto employees = database.ReadRows("Employees", {"LastName", "Notes"}, "EmployeeID");
  ASSERT_TRUE(employees);
  ASSERT_EQ(employees->rows.size(), 9u);
  EXPECT_EQ(employees->rows[0][0], "Davolio");
  EXPECT_TRUE(employees->rows[0][1].starts_with("Education includes a BA in psychology")) << employees->rows[0][1];

  // UnitPrice is a currency column: ordered by value, not by text.
  const auto products = database.ReadRows("Products", {"ProductName", "UnitPrice"}, "UnitPrice");
  ASSERT_TRUE(products);
  ASSERT_EQ(products->rows.size(), 77u);
  EXPECT_EQ(products->rows[0][0], "Geitost");
  EXPECT_EQ(products->rows[1][0], "Guaraná Fantástica");
  EXPECT_FALSE(database.ReadRows("NoSuchTable", {"A"}));
}

TEST_F(AccessFixtureTest, ReadsJet3TextsInTheCodePageTheFileRecords) {
  // The code page sits enciphered at 0x3C of page 0; the key stream is fixed, so changing
  // the recorded 1252 (E4 04) into 936 (A8 03) means flipping the bits that differ.
  std::string bytes = ReadFileBytes(folder_ / "nwind.mdb");
  bytes[0x3C] = static_cast<char>(bytes[0x3C] ^ (0xE4 ^ 0xA8));
  bytes[0x3D] = static_cast<char>(bytes[0x3D] ^ (0x04 ^ 0x03));
  ScratchFolder folder;
  WriteFileBytes(folder / "chinese.mdb", bytes);
  AccessDatabase database(folder / "chinese.mdb");
  ASSERT_TRUE(database.IsOpen());
  const auto products = database.ReadRows("Products", {"ProductName"}, "UnitPrice");
  ASSERT_TRUE(products);
  ASSERT_EQ(products->rows.size(), 77u);
  // "Fantástica" in code page 1252 bytes: "á" and "s" together are 醩 in code page 936.
  EXPECT_TRUE(products->rows[1][0].ends_with("Fant醩tica")) << products->rows[1][0];
}

TEST_F(AccessFixtureTest, ReadsAJet4File) {
  AccessDatabase database(folder_ / "DateTestDatabase.mdb");
  ASSERT_TRUE(database.IsOpen());
  EXPECT_EQ(database.TableNames(), std::vector<std::string>{"DateTest"});
  const auto rows = database.ReadRows("DateTest", {"IDCol", "LongTextCol", "ShortTextCol"}, "IDCol");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 6u);
  EXPECT_EQ(rows->rows[0], (std::vector<std::string>{"1", "Hello", "Hello"}));
  EXPECT_EQ(rows->rows[5][0], "6");
  EXPECT_EQ(rows->rows[5][1].substr(0, 8), "New line");
  EXPECT_EQ(rows->rows[5][2], "No new line");
}

TEST_F(AccessFixtureTest, OtherAccessFilesInTheFolderHaveNoGroups) {
  // Under the reference folder's name pattern every fixture is a database without 配置:
  // listed without groups, or left out where libmdb cannot read it (ACE files), never a crash.
  ScratchFolder folder;
  std::filesystem::copy_file(folder_ / "nwind.mdb", folder / "nwind.mdb");
  std::filesystem::copy_file(folder_ / "DateTestDatabase.mdb", folder / "DateTestDatabase.mdb");
  std::filesystem::copy_file(folder_ / "ASampleDatabase.accdb", folder / "ASampleDatabase.mdb");
  const auto databases = LoadReferenceDatabases(folder.path());
  EXPECT_GE(databases.size(), 2u);
  for (const auto& database : databases) EXPECT_TRUE(database.groups.empty()) << database.display_name;

  AccessDatabase ace(folder_ / "ASampleDatabase.accdb");
  if (ace.IsOpen()) {
    for (const std::string& table : ace.TableNames()) EXPECT_TRUE(ace.ReadRows(table, {"Asset No"})) << table;
  }
}

}  // namespace
}  // namespace tavrel::testing
