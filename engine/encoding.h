// The one place where texts cross between code page 936 (everything inside the engine)
// and UTF-8 (the editor, Qt, file names, standard output), and where the encoding of a
// script or text file is told from its bytes.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// A character that the target cannot hold becomes "?"; so does an invalid input sequence.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);
// The same without any replacement: false when a byte of the text is not part of a whole
// code page 936 character (a lone lead byte, a lead byte before a byte that no character
// continues with, 0xFF).
bool GbkToUtf8Exactly(std::string_view gbk, std::string& utf8);

// How a script or text file is stored. The program's own files and those written on
// Windows are code page 936; files written with a Linux editor or `echo` are usually UTF-8.
// Some editors on Windows save "Unicode" text as UTF-16 with a byte-order mark.
enum class FileEncoding { kCodePage936, kUtf8, kUtf8WithBom, kUtf16Le, kUtf16Be };

// A file is UTF-16 when it starts with a UTF-16 byte-order mark, UTF-8 when it starts with
// a UTF-8 byte-order mark, or when it is valid UTF-8 and holds a byte of 0x80 or above;
// anything else is code page 936. A file of ASCII bytes only reads the same either way and
// counts as code page 936.
FileEncoding DetectFileEncoding(std::string_view bytes);

// A script file's text: its bytes up to the first zero byte, with the encoding they are in.
// A UTF-16 file's bytes are its text converted to UTF-8, without the byte-order mark.
struct FileText {
  std::string bytes;
  FileEncoding encoding = FileEncoding::kCodePage936;
  // Why the text cannot be run as it stands, "" when it can: a UTF-8 file (one with a
  // byte-order mark, or one that is UTF-8 but for a few bytes) with bytes that are no
  // UTF-8, or a UTF-16 file that does not convert. Read as code page 936 it would run as
  // nonsense, so the text names the encoding and the line of the first bad byte.
  std::string problem;
  // The line of the problem, from 1.
  size_t problemLine = 1;

  static FileText FromFileBytes(std::string_view fileBytes);
  // The text as code page 936, for the engine; a UTF-8 character that code page 936
  // cannot hold becomes "?".
  std::string AsGbk() const;
  // The text as UTF-8, for the editor; the byte-order mark is not part of the text.
  std::string AsUtf8() const;
};

// The first character of a UTF-8 text that code page 936 cannot hold: its line (from 1)
// and the character itself in UTF-8.
struct UnencodableCharacter {
  size_t line = 0;
  std::string character;
  // The character's Unicode code point, for the message that names it.
  char32_t CodePoint() const;
};

// The bytes that a file stored in `encoding` holds for a UTF-8 text. UTF-8 files get the
// text as it is (after the byte-order mark when they had one). For code page 936 the
// result is false when a character has no form there, with that character in `problem`:
// a file is never written with "?" in place of what the user typed.
bool EncodeFileText(std::string_view utf8, FileEncoding encoding, std::string& bytes, UnencodableCharacter& problem);

}  // namespace tavrel
