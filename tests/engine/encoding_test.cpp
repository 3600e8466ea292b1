// Script and text files in either encoding: code page 936 from Windows and the program's own
// files, UTF-8 (with or without a byte-order mark) from Linux editors. The literals of this
// file are code page 936; u8"" literals stay UTF-8.
#include <gtest/gtest.h>

#include "engine/encoding.h"

namespace tavrel {
namespace {

std::string Utf8(std::u8string_view text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size()); }

const std::string kBom = "\xEF\xBB\xBF";

TEST(EncodingTest, FilesAreReadInTheirOwnEncoding) {
  struct Case {
    const char* name;
    std::string fileBytes;
    FileEncoding encoding;
    std::string gbk;   // what the engine reads
    std::string utf8;  // what the editor shows
  } cases[] = {
      {"ascii only", "a=1\r\n", FileEncoding::kCodePage936, "a=1\r\n", "a=1\r\n"},
      {"code page 936", "控台输出(\"你好\")", FileEncoding::kCodePage936, "控台输出(\"你好\")", Utf8(u8"控台输出(\"你好\")")},
      {"utf-8 from echo", Utf8(u8"控台输出(\"你好\")\n"), FileEncoding::kUtf8, "控台输出(\"你好\")\n",
       Utf8(u8"控台输出(\"你好\")\n")},
      {"utf-8 with a byte-order mark", kBom + Utf8(u8"前进(10)"), FileEncoding::kUtf8WithBom, "前进(10)",
       Utf8(u8"前进(10)")},
      {"byte-order mark before ascii", kBom + "a=1", FileEncoding::kUtf8WithBom, "a=1", "a=1"},
      // The six bytes of 中文 in UTF-8 are three code page 936 characters as well; valid
      // UTF-8 with non-ASCII bytes wins.
      {"valid in both", "\xE4\xB8\xAD\xE6\x96\x87", FileEncoding::kUtf8, "中文", Utf8(u8"中文")},
      // Code page 936 text that is not valid UTF-8 (here a lone continuation byte).
      {"code page 936, invalid utf-8", "\xC4\xE3\xBA\xC3", FileEncoding::kCodePage936, "你好", Utf8(u8"你好")},
      {"overlong utf-8 is code page 936", "\xC0\xAF", FileEncoding::kCodePage936, "\xC0\xAF", Utf8(u8"蜡")},
      {"utf-16 surrogate is code page 936", "\xED\xA0\x80", FileEncoding::kCodePage936, "\xED\xA0\x80",
       Utf8(u8"頎€")},
      {"utf-8 cut in the middle of a character", Utf8(u8"中").substr(0, 2), FileEncoding::kCodePage936,
       Utf8(u8"中").substr(0, 2), Utf8(u8"涓")},
      {"a zero byte ends the text", Utf8(u8"写(1)") + std::string("\0\xFF\xFE", 3), FileEncoding::kUtf8, "写(1)",
       Utf8(u8"写(1)")},
      // Running a script takes a character that code page 936 lacks as "?", as for the
      // editor's text.
      {"utf-8 character outside code page 936", Utf8(u8"a=\"😀\""), FileEncoding::kUtf8, "a=\"?\"", Utf8(u8"a=\"😀\"")},
  };
  for (const Case& c : cases) {
    const FileText text = FileText::FromFileBytes(c.fileBytes);
    EXPECT_EQ(text.encoding, c.encoding) << c.name;
    EXPECT_EQ(text.AsGbk(), c.gbk) << c.name;
    EXPECT_EQ(text.AsUtf8(), c.utf8) << c.name;
  }
}

TEST(EncodingTest, SavingKeepsTheEncodingAndNeverWritesAQuestionMark) {
  struct Case {
    const char* name;
    std::string utf8;  // the editor's text
    FileEncoding encoding;
    std::string bytes;  // "" when the save must be refused
    size_t problemLine;
    std::string problemCharacter;
    char32_t problemCodePoint;
  } cases[] = {
      {"code page 936", Utf8(u8"前进(10)\r\n右转(90)"), FileEncoding::kCodePage936, "前进(10)\r\n右转(90)", 0, "", 0},
      {"utf-8", Utf8(u8"前进(10)\n"), FileEncoding::kUtf8, Utf8(u8"前进(10)\n"), 0, "", 0},
      {"utf-8 keeps its mark", Utf8(u8"前进(10)"), FileEncoding::kUtf8WithBom, kBom + Utf8(u8"前进(10)"), 0, "", 0},
      {"utf-8 keeps what code page 936 lacks", Utf8(u8"写(\"😀\")"), FileEncoding::kUtf8, Utf8(u8"写(\"😀\")"), 0, "", 0},
      {"emoji in code page 936", Utf8(u8"a=1\r\nb=\"😀\"\r\n"), FileEncoding::kCodePage936, "", 2, Utf8(u8"😀"),
       0x1F600},
      {"latin letter without a form", Utf8(u8"\n\n\"Erdős\""), FileEncoding::kCodePage936, "", 3, Utf8(u8"ő"), 0x151},
      {"euro sign has a form", Utf8(u8"\"€\""), FileEncoding::kCodePage936, "\"\x80\"", 0, "", 0},
      {"utf-16 keeps its mark and order", Utf8(u8"写(1)\r\n😀"), FileEncoding::kUtf16Le,
       std::string("\xFF\xFE\x99\x51(\0" "1\0)\0\r\0\n\0\x3D\xD8\x00\xDE", 18), 0, "", 0},
      {"utf-16 big-endian", Utf8(u8"写"), FileEncoding::kUtf16Be, std::string("\xFE\xFF\x51\x99", 4), 0, "", 0},
  };
  for (const Case& c : cases) {
    std::string bytes;
    UnencodableCharacter problem;
    const bool saved = EncodeFileText(c.utf8, c.encoding, bytes, problem);
    EXPECT_EQ(saved, !c.bytes.empty()) << c.name;
    if (saved) {
      EXPECT_EQ(bytes, c.bytes) << c.name;
      // What was saved reads back as the same text in the same encoding.
      const FileText again = FileText::FromFileBytes(bytes);
      EXPECT_EQ(again.AsUtf8(), c.utf8) << c.name;
      EXPECT_EQ(again.encoding, c.encoding) << c.name;
    } else {
      EXPECT_EQ(problem.line, c.problemLine) << c.name;
      EXPECT_EQ(problem.character, c.problemCharacter) << c.name;
      EXPECT_EQ(problem.CodePoint(), c.problemCodePoint) << c.name;
    }
  }
}

// A file that only looks like code page 936 because it is in another encoding, or because a
// few of its bytes are broken, must not run as nonsense: UTF-16 is read as what it is, and
// a broken file says which encoding it is in and on which line the first bad byte stands.
TEST(EncodingTest, FilesThatAreNotCodePage936AreNotReadAsIt) {
  const std::string utf8Script =
      Utf8(u8"// 小海龟先问好，再画一个正方形\r\n控台输出(\"你好\")\r\n前进(10)\r\n右转(90)\r\n");
  // A byte 0xFF inside 右转 (appended in pieces: GCC 12 warns of a false overlap in insert).
  const size_t broken = utf8Script.find(Utf8(u8"右转")) + 3;
  std::string badOnLine4 = utf8Script.substr(0, broken);
  badOnLine4 += '\xFF';
  badOnLine4.append(utf8Script, broken);
  struct Case {
    const char* name;
    std::string fileBytes;
    std::string problem;  // "" when the file reads
    std::string gbk;      // what the engine reads when it does
  } cases[] = {
      {"utf-16 little-endian", std::string("\xFF\xFE\x99\x51(\0" "1\0)\0", 10), "", "写(1)"},
      {"utf-16 big-endian", std::string("\xFE\xFF\x51\x99\0(\0" "1\0)", 10), "", "写(1)"},
      {"utf-16 taken up to a zero character", std::string("\xFF\xFE" "a\0\0\0b\0", 8), "", "a"},
      {"utf-16 with half a character", std::string("\xFF\xFE" "a\0b", 5), "不支持的文件编码：UTF-16", ""},
      {"utf-16 with a lone surrogate", std::string("\xFF\xFE" "a\0\x00\xD8", 6), "不支持的文件编码：UTF-16", ""},
      {"utf-8 mark before a bad byte", kBom + "a=1\r\nb=\"\xC4\xE3\"", "文件编码有误：UTF-8，第2行", ""},
      {"utf-8 but for one byte", badOnLine4, "文件编码有误：UTF-8，第4行", ""},
      {"utf-8 cut short at the end", utf8Script + Utf8(u8"中").substr(0, 2), "文件编码有误：UTF-8，第5行", ""},
      // Chinese code page 936 text forms UTF-8 sequences only here and there.
      {"code page 936 prose", "// 小海龟画一个正方形，再画一个圆形。\r\n控台输出(\"你好，世界\")\r\n", "",
       "// 小海龟画一个正方形，再画一个圆形。\r\n控台输出(\"你好，世界\")\r\n"},
  };
  for (const Case& c : cases) {
    const FileText text = FileText::FromFileBytes(c.fileBytes);
    EXPECT_EQ(text.problem, c.problem) << c.name;
    if (c.problem.empty()) {
      EXPECT_EQ(text.AsGbk(), c.gbk) << c.name;
    }
  }
}

}  // namespace
}  // namespace tavrel
