// tavrel-mdbgen SOURCE OUTPUT: builds a function reference database (.mdb) from its text
// source. Run by the build for every data/reference/*.txt; a fault in a source stops the
// build with the file name, the line and what is wrong.
#include <fstream>
#include <iostream>
#include <sstream>

#include "builtins/pinyin.h"
#include "engine/encoding.h"
#include "tools/mdb/jet4_writer.h"
#include "tools/mdb/reference_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tavrel-mdbgen SOURCE.txt OUTPUT.mdb\n";
    return 2;
  }
  const std::string source_name = argv[1];
  std::ifstream in(source_name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << source_name << ": cannot be read\n";
    return 1;
  }
  // The pinyin table knows the hanzi of code page 936, where the names of built-ins live.
  auto initials = [](std::string_view name) { return tavrel::CapitalInitials(tavrel::Utf8ToGbk(name)); };
  try {
    const auto source = tavrel::mdb::ParseReferenceSource(text.str());
    tavrel::mdb::WriteDatabase(argv[2], tavrel::mdb::ReferenceTables(source, initials));
  } catch (const tavrel::mdb::SourceError& error) {
    std::cerr << source_name << ":" << error.line() << ": " << error.what() << "\n";
    return 1;
  } catch (const tavrel::mdb::WriteError& error) {
    std::cerr << source_name << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
