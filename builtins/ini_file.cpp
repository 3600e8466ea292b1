#include "builtins/ini_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "builtins/disk_files.h"
#include "engine/gbk_text.h"
#include "engine/paths.h"

namespace tavrel {

namespace {

// The blanks that the profile service trims around names and values: white space, and
// the DOS end-of-file mark that some old files carry.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Names match when they are equal after ASCII letters are made lower case; the trail byte
// of a two-byte character can be an ASCII letter and is left alone.
bool NamesMatch(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ToLowerText(a) == ToLowerText(b);
}

// The text cut to at most `limit` bytes without splitting a two-byte character.
std::string_view CutToWholeCharacters(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = 0;
  while (end < limit) {
    size_t length = CharLength(text, end);
    if (end + length > limit) break;
    end += length;
  }
  return text.substr(0, end);
}

// One line of the file as the profile service sees it.
struct ProfileLine {
  enum class Kind { Blank, Section, Item, Other };
  Kind kind = Kind::Blank;
  size_t begin = 0;       // first byte of the line
  size_t contentEnd = 0;  // end of the line without its CR LF or LF
  size_t next = 0;        // first byte of the next line
  bool endsWithNewline = false;
  std::string_view name;  // section or item name, blanks trimmed
  std::string_view value;  // item value, blanks trimmed
};

// The position of the last "]" of the text; a "]" that is the trail byte of a two-byte
// character does not count.
size_t LastClosingBracket(std::string_view text) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (text[i] == ']') found = i;
  }
  return found;
}

ProfileLine ReadLine(std::string_view contents, size_t begin) {
  ProfileLine line;
  line.begin = begin;
  size_t newline = contents.find('\n', begin);
  line.next = newline == std::string_view::npos ? contents.size() : newline + 1;
  line.endsWithNewline = newline != std::string_view::npos;
  line.contentEnd = newline == std::string_view::npos ? contents.size() : newline;
  if (line.contentEnd > begin && contents[line.contentEnd - 1] == '\r') --line.contentEnd;

  std::string_view text = TrimBlanks(contents.substr(begin, line.contentEnd - begin));
  if (text.empty()) return line;
  if (text.front() == '[') {
    size_t close = LastClosingBracket(text);
    if (close != std::string_view::npos) {
      line.kind = ProfileLine::Kind::Section;
      line.name = TrimBlanks(text.substr(1, close - 1));
      return line;
    }
  }
  size_t equals = text.find('=');  // "=" is never the trail byte of a two-byte character
  if (equals == std::string_view::npos) {
    line.kind = ProfileLine::Kind::Other;
    line.name = text;
    return line;
  }
  line.kind = ProfileLine::Kind::Item;
  line.name = TrimBlanks(text.substr(0, equals));
  line.value = TrimBlanks(text.substr(equals + 1));
  return line;
}

// Calls visit(line) for every line in order until it returns false.
// A byte-order mark that an editor put before the first line is not part of it.
template <typename F>
void ForEachLine(std::string_view contents, F&& visit) {
  size_t start = contents.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (size_t at = start; at < contents.size();) {
    ProfileLine line = ReadLine(contents, at);
    if (!visit(line)) return;
    at = line.next;
  }
}

// Where an item stands in the file, if it does.
struct ItemPlace {
  bool sectionFound = false;
  bool itemFound = false;
  ProfileLine item;           // the item's line, when found
  size_t afterSection = 0;    // just after the section's last non-blank line
  bool afterSectionHasNewline = true;
};

// Looks for the item in the first section of that name, as the profile service does: a
// later section of the same name is never searched.
ItemPlace FindItem(std::string_view contents, std::string_view section, std::string_view item) {
  ItemPlace place;
  bool inSection = false;
  ForEachLine(contents, [&](const ProfileLine& line) {
    if (line.kind == ProfileLine::Kind::Section) {
      if (inSection) return false;
      if (!line.name.empty() && NamesMatch(line.name, section)) {
        inSection = true;
        place.sectionFound = true;
        place.afterSection = line.next;
        place.afterSectionHasNewline = line.endsWithNewline;
      }
      return true;
    }
    if (!inSection) return true;
    if (line.kind == ProfileLine::Kind::Item && !place.itemFound && NamesMatch(line.name, item)) {
      place.itemFound = true;
      place.item = line;
    }
    if (line.kind != ProfileLine::Kind::Blank) {
      place.afterSection = line.next;
      place.afterSectionHasNewline = line.endsWithNewline;
    }
    return true;
  });
  return place;
}

// A value in matching single or double quotes is handed back without them.
std::string_view WithoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string_view LineEnding(std::string_view contents) {
  size_t newline = contents.find('\n');
  if (newline != std::string_view::npos && (newline == 0 || contents[newline - 1] != '\r')) return "\n";
  return "\r\n";
}

// A missing file reads as an empty one; any other failure to read is a failure. Only a
// regular file is read: opening a named pipe would wait for a writer for ever, and a
// device such as /dev/zero never ends.
bool ReadProfileFile(const std::string& path, std::string& contents, bool& missing) {
  missing = false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    missing = true;
    contents.clear();
    return true;
  }
  return ReadRegularFile(path, contents);
}

}  // namespace

std::string ProfileValue(std::string_view contents, std::string_view section, std::string_view item,
                         std::string_view defaultValue, size_t bufferSize) {
  if (bufferSize == 0) return std::string();
  section = TrimBlanks(section);
  item = TrimBlanks(item);
  std::string_view answer;
  ItemPlace place = FindItem(contents, section, item);
  if (place.itemFound) {
    answer = place.item.value;
  } else {
    // The service drops trailing spaces of the default before it hands it back.
    answer = defaultValue;
    while (!answer.empty() && answer.back() == ' ') answer.remove_suffix(1);
  }
  // The service hands the answer back as a zero-terminated text: a zero byte in the file
  // ends the value there.
  answer = WithoutQuotes(answer);
  answer = answer.substr(0, answer.find('\0'));
  return std::string(CutToWholeCharacters(answer, bufferSize - 1));
}

std::vector<std::string> ProfileSectionNames(std::string_view contents, size_t bufferSize) {
  std::vector<std::string> names;
  if (bufferSize < 2) return names;
  // Each name takes its length plus a terminator; one byte stays for the list's end.
  size_t room = bufferSize - 1;
  ForEachLine(contents, [&](const ProfileLine& line) {
    // Each name is a zero-terminated text in the list: one with a zero byte ends there.
    const std::string_view name = line.name.substr(0, line.name.find('\0'));
    if (line.kind != ProfileLine::Kind::Section || name.empty()) return true;
    if (name.size() + 1 > room) {
      // The rest of the buffer takes the start of the name and its terminator, when the
      // names before have left any rest at all.
      std::string_view cut = room > 0 ? CutToWholeCharacters(name, room - 1) : std::string_view();
      if (!cut.empty()) names.emplace_back(cut);
      return false;
    }
    names.emplace_back(name);
    room -= name.size() + 1;
    return true;
  });
  return names;
}

std::string WithProfileValue(std::string_view contents, std::string_view section, std::string_view item,
                             std::string_view value) {
  section = TrimBlanks(section);
  item = TrimBlanks(item);
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  std::string_view newline = LineEnding(contents);
  ItemPlace place = FindItem(contents, section, item);

  std::string result;
  result.reserve(contents.size() + section.size() + item.size() + value.size() + 8);
  if (place.itemFound) {
    if (place.item.value == value) return std::string(contents);
    // The line keeps its own line end; its name keeps the spelling it has in the file.
    result.append(contents.substr(0, place.item.begin));
    result.append(place.item.name);
    result += '=';
    result.append(value);
    result.append(contents.substr(place.item.contentEnd));
    return result;
  }
  if (place.sectionFound) {
    result.append(contents.substr(0, place.afterSection));
    if (!place.afterSectionHasNewline) result.append(newline);
    result.append(item);
    result += '=';
    result.append(value);
    result.append(newline);
    result.append(contents.substr(place.afterSection));
    return result;
  }
  result.append(contents);
  if (!result.empty() && result.back() != '\n') result.append(newline);
  result += '[';
  result.append(section);
  result += ']';
  result.append(newline);
  result.append(item);
  result += '=';
  result.append(value);
  result.append(newline);
  return result;
}

std::string ReadProfileValue(const std::string& path, std::string_view section, std::string_view item,
                             std::string_view defaultValue) {
  std::string contents;
  bool missing = false;
  if (!ReadProfileFile(path, contents, missing)) contents.clear();
  return ProfileValue(contents, section, item, defaultValue);
}

std::vector<std::string> ReadProfileSectionNames(const std::string& path) {
  std::string contents;
  bool missing = false;
  if (!ReadProfileFile(path, contents, missing)) return {};
  return ProfileSectionNames(contents);
}

bool WriteProfileValue(const std::string& path, std::string_view section, std::string_view item,
                       std::string_view value) {
  // A line break would end the line early and turn the rest into lines of their own:
  // other items or sections, overriding what the file says elsewhere.
  for (std::string_view text : {section, item, value}) {
    if (text.find_first_of("\r\n") != std::string_view::npos) return false;
  }
  std::string contents;
  bool missing = false;
  if (!ReadProfileFile(path, contents, missing)) return false;
  // A read-only file is not written, as the profile service refuses to open it for
  // writing. Replacing it through a new file needs only the folder's permission and would
  // get round the file's own; a file without any write permission is read-only for the
  // administrator too. A name that is a link stays a link: the file it names, which was
  // read, is the one that changes.
  std::string target = path;
  if (!missing && (!ReplaceableFile(path, target) || access(target.c_str(), W_OK) != 0)) return false;
  std::string updated = WithProfileValue(contents, section, item, value);
  if (!missing && updated == contents) return true;
  return RewriteFile(target, updated);
}

}  // namespace tavrel
