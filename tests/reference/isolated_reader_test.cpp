// The reading of possibly damaged databases in tavrel-reference-reader: damaged files, and
// a reader program that is missing, crashes, fails or hangs, only make a database
// unreadable.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "reference/reference_loader.h"
#include "tests/reference/reference_test_support.h"

namespace tavrel::testing {
namespace {

// A database with one function, in a folder of its own.
class ReaderFixture {
 public:
  ReaderFixture() {
    std::filesystem::create_directory(folder_ / "函数库");
    mdb::WriteDatabase(database(), {ConfigurationTable("海龟"), GroupTable("海龟", {{"前进", "QJ", 1, "", "距离", "", ""}})});
  }
  std::filesystem::path reference_folder() const { return folder_ / "函数库"; }
  std::filesystem::path database() const { return reference_folder() / "好.mdb"; }

  // A stand-in for the reader program: a shell script with the given body, in which
  // $READER is the real reader.
  std::filesystem::path StandIn(const std::string& name, const std::string& body, bool executable = true) const {
    const std::filesystem::path program = folder_ / name;
    WriteFileBytes(program, "#!/bin/sh\nREADER=" + ShellQuoted(IsolatedReader::ProgramBesideThisOne().string()) + "\n" +
                                body + "\n");
    std::filesystem::permissions(program, executable ? std::filesystem::perms::owner_all : std::filesystem::perms::owner_read);
    return program;
  }

 private:
  ScratchFolder folder_;
};

TEST(IsolatedReaderTest, AReaderThatEndsBadlyMakesTheDatabaseUnreadable) {
  ReaderFixture fixture;
  ASSERT_TRUE(ReadReferenceDatabase(fixture.database())) << "the real reader reads the database";
  ASSERT_TRUE(LookUpFunctionHelp(fixture.database(), "海龟", "前进"));
  ASSERT_EQ(LoadReferenceDatabases(fixture.reference_folder()).size(), 1u);

  struct Case {
    const char* name;
    std::filesystem::path program;
  };
  const Case cases[] = {
      {"no program path", {}},
      {"missing", fixture.reference_folder() / "tavrel-reference-reader"},
      {"not executable", fixture.StandIn("not-executable", "exec \"$READER\" \"$@\"", false)},
      {"crashes", fixture.StandIn("crashes", "kill -SEGV $$")},
      {"crashes after replying", fixture.StandIn("crashes-late", "\"$READER\" \"$@\"; kill -SEGV $$")},
      {"fails after replying", fixture.StandIn("fails-late", "\"$READER\" \"$@\"; exit 1")},
      {"cuts its reply short", fixture.StandIn("short", "\"$READER\" \"$@\" | head -c 6")},
      {"adds to its reply", fixture.StandIn("long", "\"$READER\" \"$@\"; printf x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IsolatedReader reader(c.program);
    EXPECT_FALSE(ReadReferenceDatabase(fixture.database(), reader));
    EXPECT_FALSE(LookUpFunctionHelp(fixture.database(), "海龟", "前进", reader));
    EXPECT_TRUE(LoadReferenceDatabases(fixture.reference_folder(), reader).empty());
  }
}

TEST(IsolatedReaderTest, AReaderThatOverrunsItsTimeIsEnded) {
  ReaderFixture fixture;
  const std::pair<const char*, std::string> cases[] = {
      // perl sleeps in its own process, so that ending it leaves no sleeping child behind.
      {"replies too late", "exec perl -e 'sleep 60; exec @ARGV' \"$READER\" \"$@\""},
      {"stays on after replying", "\"$READER\" \"$@\"; exec 1>&-; exec sleep 60"},
  };
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    const IsolatedReader reader(fixture.StandIn(name, body), std::chrono::milliseconds(300));
    EXPECT_FALSE(ReadReferenceDatabase(fixture.database(), reader));
    EXPECT_FALSE(LookUpFunctionHelp(fixture.database(), "海龟", "前进", reader));
  }
}

TEST(IsolatedReaderTest, ANameWithAZeroByteIsNoOtherName) {
  // The reader takes its request on its command line, where a zero byte would end the name.
  ReaderFixture fixture;
  EXPECT_FALSE(LookUpFunctionHelp(fixture.database(), "海龟", std::string_view("前进\0x", 8)));
  EXPECT_FALSE(LookUpFunctionHelp(fixture.database(), std::string_view("海龟\0x", 8), "前进"));
}

TEST(IsolatedReaderTest, DamagedDatabasesAreLeftOutWithoutHarm) {
  ScratchFolder folder;
  const auto good = folder / "好.mdb";
  mdb::WriteDatabase(good, {ConfigurationTable("海龟,画图"), GroupTable("海龟", {{"前进", "QJ", 1, "", "距离", "", ""}}),
                            GroupTable("画图", {{"画圆", "HY", 1, "", "半径", LongChineseText(500), ""}})});
  const std::string bytes = ReadFileBytes(good);
  WriteFileBytes(folder / "空.mdb", "");
  WriteFileBytes(folder / "文字.mdb", "这不是数据库");
  WriteFileBytes(folder / "半截.mdb", bytes.substr(0, bytes.size() / 2));
  // A table definition that points its usage map at a row that does not exist makes libmdb
  // read far outside its buffers.
  std::string bad_maps = bytes;
  for (size_t page = 3; page < bad_maps.size() / 4096; ++page) {
    if (bad_maps[page * 4096] == 0x02) bad_maps[page * 4096 + 55] = static_cast<char>(0xC1);
  }
  WriteFileBytes(folder / "坏表.mdb", bad_maps);

  const auto databases = LoadReferenceDatabases(folder.path());
  const auto loaded = std::find_if(databases.begin(), databases.end(), [](const auto& d) { return d.display_name == "好"; });
  ASSERT_NE(loaded, databases.end());
  ASSERT_EQ(loaded->groups.size(), 2u);
  EXPECT_EQ(loaded->groups[1].functions.at(0).name, "画圆");
  for (const auto& database : databases) {
    EXPECT_NE(database.display_name, "空");
    EXPECT_NE(database.display_name, "文字");
  }
  EXPECT_FALSE(LookUpFunctionHelp(folder / "坏表.mdb", "海龟", "前进"));

  // Bytes changed at random anywhere past the first page.
  std::mt19937 random(20240501);
  for (int round = 0; round < 40; ++round) {
    std::string damaged = bytes;
    for (int k = 0; k < 4; ++k) damaged[4096 + random() % (damaged.size() - 4096)] = static_cast<char>(random());
    WriteFileBytes(folder / "乱.mdb", damaged);
    if (const auto database = ReadReferenceDatabase(folder / "乱.mdb")) {
      for (const auto& group : database->groups) {
        for (const auto& function : group.functions) LookUpFunctionHelp(folder / "乱.mdb", group.name, function.name);
      }
    }
  }
}

}  // namespace
}  // namespace tavrel::testing
