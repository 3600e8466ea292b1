#include "engine/encoding.h"

#include <cerrno>
#include <iconv.h>

namespace tavrel {

namespace {

// An iconv descriptor for one direction, opened once per thread and reset before use.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts text; at an input sequence that cannot be converted, writes "?" and skips
  // one character of the input (judged by what is left over, not by iconv's result).
  std::string Convert(std::string_view text, bool inputIsUtf8) {
    std::string out;
    if (handle_ == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    out.resize(text.size() * 2 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
      size_t r = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        size_t used = static_cast<size_t>(outPtr - out.data());
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      // EILSEQ or EINVAL: replace one input character by "?".
      size_t skip = inputIsUtf8 ? Utf8SequenceLength(static_cast<unsigned char>(*in), inLeft)
                                : GbkSequenceLength(static_cast<unsigned char>(*in), inLeft);
      in += skip;
      inLeft -= skip;
      if (outLeft < 1) {
        size_t used = static_cast<size_t>(outPtr - out.data());
        out.resize(out.size() * 2 + 1);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
      }
      *outPtr++ = '?';
      --outLeft;
      iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<size_t>(outPtr - out.data()));
    return out;
  }

 private:
  static size_t Utf8SequenceLength(unsigned char c, size_t left) {
    size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return n <= left ? n : left;
  }
  static size_t GbkSequenceLength(unsigned char c, size_t left) {
    return (c >= 0x81 && left >= 2) ? 2 : 1;
  }
  iconv_t handle_;
};

bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  thread_local Converter converter("CP936", "UTF-8");
  return converter.Convert(utf8, true);
}

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  thread_local Converter converter("UTF-8", "CP936");
  return converter.Convert(gbk, false);
}

}  // namespace tavrel
