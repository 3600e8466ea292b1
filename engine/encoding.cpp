#include "engine/encoding.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <unordered_map>

#include "engine/errors.h"

namespace tavrel {

namespace {

// The length of the UTF-8 sequence that starts with c, within what is left.
size_t Utf8SequenceLength(unsigned char c, size_t left) {
  size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return n <= left ? n : left;
}

// An iconv descriptor for one direction, opened once per thread and reset before use.
class Converter {
 public:
  // One side is code page 936, which glibc knows as "CP936" (never "GB": that is British
  // ASCII there) and musl, the browser build's C library, as "GBK".
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) return;
    const std::string_view codePage = "CP936";
    handle_ = iconv_open(to == codePage ? "GBK" : to, from == codePage ? "GBK" : from);
  }
  ~Converter() {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts text; at an input sequence that cannot be converted, writes "?" and skips
  // one character of the input (judged by what is left over, not by iconv's result).
  // With `failure` given, stops there instead and sets it to the sequence's offset.
  std::string Convert(std::string_view text, bool inputIsUtf8, size_t* failure = nullptr) {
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
      if (failure) {
        *failure = static_cast<size_t>(in - text.data());
        return out;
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
  static size_t GbkSequenceLength(unsigned char c, size_t left) {
    return (c >= 0x81 && left >= 2) ? 2 : 1;
  }
  iconv_t handle_;

 public:
  bool Opened() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
};

bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// musl, the browser build's C library, decodes code page 936 but cannot encode it: there
// the encoder is the inverse of its decoder, made on first use. The first code of two
// for one character wins, as iconv's own tables keep the first.
class InverseDecoder {
 public:
  InverseDecoder() {
    iconv_t decoder = iconv_open("UTF-32LE", "GBK");
    if (decoder == reinterpret_cast<iconv_t>(-1)) return;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 2, outLeft = sizeof out;
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
        if (iconv(decoder, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || outLeft != 4) continue;
        char32_t code = 0;
        for (int i = 3; i >= 0; --i) code = (code << 8) | static_cast<unsigned char>(out[i]);
        codes_.emplace(code, static_cast<uint16_t>(lead << 8 | trail));
      }
    }
    iconv_close(decoder);
  }

  // As Converter::Convert from UTF-8.
  std::string Convert(std::string_view text, size_t* failure) const {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
      if (p[i] < 0x80) {
        out.push_back(static_cast<char>(p[i++]));
        continue;
      }
      const size_t length = Utf8SequenceLength(p[i], text.size() - i);
      char32_t code = length > 1 ? p[i] & (0x7F >> length) : 0;
      for (size_t k = 1; k < length; ++k) code = (code << 6) | (p[i + k] & 0x3F);
      const auto found = length > 1 ? codes_.find(code) : codes_.end();
      if (found == codes_.end()) {
        if (failure) {
          *failure = i;
          return out;
        }
        out.push_back('?');
      } else {
        out.push_back(static_cast<char>(found->second >> 8));
        out.push_back(static_cast<char>(found->second & 0xFF));
      }
      i += length;
    }
    return out;
  }

 private:
  std::unordered_map<char32_t, uint16_t> codes_;
};

Converter& Utf8ToGbkConverter() {
  thread_local Converter converter("CP936", "UTF-8");
  return converter;
}

// UTF-8 to code page 936 by iconv, or by the inverse of the decoder where iconv cannot.
std::string ConvertUtf8ToGbk(std::string_view utf8, size_t* failure = nullptr) {
  Converter& converter = Utf8ToGbkConverter();
  if (converter.Opened()) return converter.Convert(utf8, true, failure);
  static const InverseDecoder inverse;
  return inverse.Convert(utf8, failure);
}

Converter& GbkToUtf8Converter() {
  thread_local Converter converter("UTF-8", "CP936");
  return converter;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";


// The length of the well-formed UTF-8 sequence at p (Unicode's definition: no overlong
// forms, no surrogates, nothing beyond U+10FFFF), 0 when none starts there.
size_t Utf8SequenceAt(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = *p;
  if (c < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return length;
}

// The offset of the first byte that is not part of well-formed UTF-8; text.size() when
// there is none.
size_t FirstBadUtf8Byte(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  for (const unsigned char* p = begin; p < end;) {
    const size_t length = Utf8SequenceAt(p, end);
    if (length == 0) return static_cast<size_t>(p - begin);
    p += length;
  }
  return text.size();
}

bool IsValidUtf8(std::string_view text) { return FirstBadUtf8Byte(text) == text.size(); }

// UTF-8 with a few bad bytes (a file cut and pasted together, a byte lost in a copy), not
// code page 936: at least sixteen of every seventeen bytes above 0x7F are part of well-formed
// UTF-8 sequences. Chinese code page 936 text forms such sequences only by chance, for a
// small part of its bytes.
bool MostlyUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  size_t inSequences = 0, outside = 0;
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const size_t length = Utf8SequenceAt(p, end);
    if (length == 0) {
      ++outside;
      ++p;
    } else {
      inSequences += length;
      p += length;
    }
  }
  return inSequences > 0 && inSequences >= 16 * outside;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return ConvertUtf8ToGbk(utf8);
}

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return GbkToUtf8Converter().Convert(gbk, false);
}

bool GbkToUtf8Exactly(std::string_view gbk, std::string& utf8) {
  if (IsAscii(gbk)) {
    utf8 = std::string(gbk);
    return true;
  }
  size_t failure = std::string_view::npos;
  utf8 = GbkToUtf8Converter().Convert(gbk, false, &failure);
  return failure == std::string_view::npos;
}

FileEncoding DetectFileEncoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LeMark)) return FileEncoding::kUtf16Le;
  if (bytes.starts_with(kUtf16BeMark)) return FileEncoding::kUtf16Be;
  if (bytes.starts_with(kByteOrderMark)) return FileEncoding::kUtf8WithBom;
  if (!IsAscii(bytes) && IsValidUtf8(bytes)) return FileEncoding::kUtf8;
  return FileEncoding::kCodePage936;
}

FileText FileText::FromFileBytes(std::string_view fileBytes) {
  FileText text;
  text.encoding = DetectFileEncoding(fileBytes);
  if (text.encoding == FileEncoding::kUtf16Le || text.encoding == FileEncoding::kUtf16Be) {
    // Every ASCII character of UTF-16 has a zero byte: the text is converted whole, and
    // then taken up to its first zero character like any other.
    size_t failure = std::string_view::npos;
    Converter converter("UTF-8", text.encoding == FileEncoding::kUtf16Le ? "UTF-16LE" : "UTF-16BE");
    const std::string_view units = fileBytes.substr(kUtf16LeMark.size());
    text.bytes = converter.Convert(units, false, &failure);
    if (failure != std::string_view::npos || units.size() % 2 != 0) {
      text.bytes.clear();
      text.problem = std::string(kErrorUnsupportedEncoding) + "UTF-16";
    }
    text.bytes.erase(std::min(text.bytes.find('\0'), text.bytes.size()));
    return text;
  }
  text.bytes = std::string(fileBytes.substr(0, fileBytes.find('\0')));
  text.encoding = DetectFileEncoding(text.bytes);
  const size_t markSize = text.encoding == FileEncoding::kUtf8WithBom ? kByteOrderMark.size() : 0;
  const std::string_view body = std::string_view(text.bytes).substr(markSize);
  const size_t bad = text.encoding == FileEncoding::kCodePage936 || markSize > 0 ? FirstBadUtf8Byte(body) : body.size();
  if (bad < body.size() && (markSize > 0 || MostlyUtf8(body))) {
    text.problemLine = 1 + static_cast<size_t>(std::count(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
    text.problem = std::string(kErrorBadEncoding) + "UTF-8" + std::string(kErrorEncodingLineBefore) +
                   std::to_string(text.problemLine) +
                   std::string(kErrorEncodingLineAfter);
  }
  return text;
}

std::string FileText::AsGbk() const {
  if (encoding == FileEncoding::kCodePage936) return bytes;
  return Utf8ToGbk(AsUtf8());
}

std::string FileText::AsUtf8() const {
  if (encoding == FileEncoding::kCodePage936) return GbkToUtf8(bytes);
  if (encoding == FileEncoding::kUtf8WithBom) return bytes.substr(kByteOrderMark.size());
  return bytes;
}

char32_t UnencodableCharacter::CodePoint() const {
  if (character.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(character.data());
  const size_t length = Utf8SequenceLength(p[0], character.size());
  if (length == 1) return p[0];
  char32_t code = p[0] & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (p[i] & 0x3F);
  return code;
}

bool EncodeFileText(std::string_view utf8, FileEncoding encoding, std::string& bytes, UnencodableCharacter& problem) {
  if (encoding == FileEncoding::kUtf8WithBom) {
    bytes = std::string(kByteOrderMark) + std::string(utf8);
    return true;
  }
  if (encoding == FileEncoding::kUtf16Le || encoding == FileEncoding::kUtf16Be) {
    // The editor's text is valid UTF-8, and UTF-16 holds every character of it.
    const bool little = encoding == FileEncoding::kUtf16Le;
    bytes = std::string(little ? kUtf16LeMark : kUtf16BeMark) +
            Converter(little ? "UTF-16LE" : "UTF-16BE", "UTF-8").Convert(utf8, true);
    return true;
  }
  if (encoding == FileEncoding::kUtf8 || IsAscii(utf8)) {
    bytes = std::string(utf8);
    return true;
  }
  size_t failure = std::string_view::npos;
  std::string converted = ConvertUtf8ToGbk(utf8, &failure);
  if (failure == std::string_view::npos) {
    bytes = std::move(converted);
    return true;
  }
  const auto first = static_cast<unsigned char>(utf8[failure]);
  problem.line = 1 + static_cast<size_t>(std::count(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(failure), '\n'));
  problem.character = std::string(utf8.substr(failure, Utf8SequenceLength(first, utf8.size() - failure)));
  return false;
}

}  // namespace tavrel
