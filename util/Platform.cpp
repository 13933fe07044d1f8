// Platform code shared by Windows and POSIX: the UTF-8 and UTF-16 codecs,
// byte-order-mark detection, line splitting, loading and saving text.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Platform.h"
#include "PlatformDetail.h"

namespace q418::platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Exact length of the UTF-8 form (a lone surrogate becomes U+FFFD, three bytes).
std::size_t Utf8Length(std::u16string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u < 0x80) {
      n += 1;
    } else if (u < 0x800) {
      n += 2;
    } else if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      n += 4;
      ++i;
    } else {
      n += 3;
    }
  }
  return n;
}

// Writes the UTF-8 form of text at dst (Utf8Length(text) bytes); returns its end.
char* PutUtf8(char* dst, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp < 0x80) {
      *dst++ = static_cast<char>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
      } else {
        cp = kReplacement;
      }
    }
    if (cp < 0x800) {
      *dst++ = static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      *dst++ = static_cast<char>(0xE0 | (cp >> 12));
      *dst++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
      *dst++ = static_cast<char>(0xF0 | (cp >> 18));
      *dst++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *dst++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *dst++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return dst;
}

// Allowed range of the second byte of a UTF-8 sequence for lead byte b, and
// the number of continuation bytes; false for a byte that cannot lead.
bool Utf8Lead(unsigned char b, int& more, unsigned char& lo, unsigned char& hi) {
  lo = 0x80;
  hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return false;
  }
  return true;
}

// Decodes UTF-8; every maximal invalid subsequence becomes one U+FFFD.
void AppendUtf8(std::u16string& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const std::size_t start = out.size();
  out.resize(start + n);  // never more units than bytes
  char16_t* dst = out.data() + start;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      const std::size_t run = detail::AsciiRun(p + i, n - i);
      for (std::size_t k = 0; k < run; ++k) dst[k] = p[i + k];
      dst += run;
      i += run;
      continue;
    }
    // Well-formed two- and three-byte forms (all of Japanese) go straight.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      *dst++ = static_cast<char16_t>((b & 0x1F) << 6 | (p[i + 1] & 0x3F));
      i += 2;
      continue;
    }
    if ((b & 0xF0) == 0xE0 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
      const char32_t c3 = (b & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
      if (c3 >= 0x800 && (c3 < 0xD800 || c3 > 0xDFFF)) {
        *dst++ = static_cast<char16_t>(c3);
        i += 3;
        continue;
      }
    }
    int more = 0;
    unsigned char lo = 0, hi = 0;
    if (!Utf8Lead(b, more, lo, hi) || i + 1 >= n || p[i + 1] < lo || p[i + 1] > hi) {
      *dst++ = kReplacement;
      ++i;
      continue;
    }
    char32_t cp = b & (0x3F >> more);
    std::size_t j = i + 1;
    int k = 0;
    for (; k < more && j < n && (k == 0 || (p[j] >= 0x80 && p[j] <= 0xBF)); ++k, ++j) {
      cp = cp << 6 | (p[j] & 0x3F);
    }
    if (k < more) {
      *dst++ = kReplacement;
    } else if (cp < 0x10000) {
      *dst++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    i = j;
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
}

// Decodes UTF-16 code units; lone surrogates stay (they are code units like
// any other), an odd last byte becomes U+FFFD.
void AppendUtf16(std::u16string& out, std::string_view bytes, bool bigEndian) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  out.reserve(out.size() + units + 1);
  for (std::size_t k = 0; k < units; ++k) {
    const unsigned a = p[2 * k], b = p[2 * k + 1];
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
  }
  if (bytes.size() % 2 != 0) out.push_back(kReplacement);
}

void AppendDecoded(std::u16string& out, std::string_view bytes, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: AppendUtf8(out, bytes); break;
    case TextEncoding::Utf16LE: AppendUtf16(out, bytes, false); break;
    case TextEncoding::Utf16BE: AppendUtf16(out, bytes, true); break;
    case TextEncoding::Ansi: detail::AppendDecodedAnsi(out, bytes); break;
  }
}

bool IsUtf16(TextEncoding e) { return e == TextEncoding::Utf16LE || e == TextEncoding::Utf16BE; }

// The encoding by the byte-order mark, and the mark's length.
TextEncoding DetectEncoding(std::string_view bytes, std::size_t& markLength) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    markLength = 3;
    return TextEncoding::Utf8;
  }
  if (bytes.substr(0, 2) == "\xFF\xFE") {
    markLength = 2;
    return TextEncoding::Utf16LE;
  }
  if (bytes.substr(0, 2) == "\xFE\xFF") {
    markLength = 2;
    return TextEncoding::Utf16BE;
  }
  markLength = 0;
  return TextEncoding::Ansi;
}

// Offset (from the text's start) of the first NUL character, or size.
std::size_t FindNul(std::string_view text, TextEncoding encoding) {
  if (!IsUtf16(encoding)) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
  }
  for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
    if (text[k] == 0 && text[k + 1] == 0) return k;
  }
  return text.size();
}

// Code unit at byte offset k of UTF-16 text.
char16_t UnitAt(std::string_view text, std::size_t k, bool bigEndian) {
  const unsigned a = static_cast<unsigned char>(text[k]), b = static_cast<unsigned char>(text[k + 1]);
  return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
}

// Offset of the first CR or LF byte at or after from, or size; eight bytes
// at a time, since this scan runs over every byte of a file.
std::size_t FindCrOrLf(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (hasZeroByte(w ^ (kOnes * '\n')) || hasZeroByte(w ^ (kOnes * '\r'))) break;
  }
  for (; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') return i;
  }
  return text.size();
}

// Byte offset of the next CR or LF at or after from, or size; breakLength
// receives the length of the break (CR LF counts as one break).
std::size_t FindBreak(std::string_view text, std::size_t from, TextEncoding encoding, std::size_t& breakLength) {
  if (!IsUtf16(encoding)) {
    const std::size_t at = FindCrOrLf(text, from);
    if (at == text.size()) {
      breakLength = 0;
      return text.size();
    }
    breakLength = (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
    return at;
  }
  const bool be = encoding == TextEncoding::Utf16BE;
  for (std::size_t k = from; k + 1 < text.size(); k += 2) {
    const char16_t u = UnitAt(text, k, be);
    if (u == u'\n') {
      breakLength = 2;
      return k;
    }
    if (u == u'\r') {
      breakLength = (k + 3 < text.size() && UnitAt(text, k + 2, be) == u'\n') ? 4 : 2;
      return k;
    }
  }
  breakLength = 0;
  return text.size();
}

// Whether the break at byte offset k is a CR.
bool IsCr(std::string_view text, std::size_t k, TextEncoding encoding) {
  if (!IsUtf16(encoding)) return text[k] == '\r';
  return UnitAt(text, k, encoding == TextEncoding::Utf16BE) == u'\r';
}

// Checks the mark and cuts the text at its first NUL; bytes keeps the text
// from 'begin' on.
TextEncoding PrepareText(std::string& bytes, std::size_t& begin) {
  const TextEncoding encoding = DetectEncoding(bytes, begin);
  const std::string_view text = std::string_view(bytes).substr(begin);
  bytes.resize(begin + FindNul(text, encoding));
  return encoding;
}

}  // namespace

namespace detail {

LoadStatus ReadWholeFile(const std::u16string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  std::intptr_t handle = -1;
  std::uint64_t size = 0;
  const LoadStatus status = OpenForReading(path, handle, size, error);
  if (status != LoadStatus::Ok) return status;
  // One read of the size reported; more reads only if the file grew.
  std::size_t used = 0;
  bytes.resize(static_cast<std::size_t>(size) + 1);
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const std::ptrdiff_t got = ReadSome(handle, bytes.data() + used, bytes.size() - used, error);
    if (got < 0) {
      CloseReading(handle);
      bytes.clear();
      return LoadStatus::Unreadable;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  CloseReading(handle);
  bytes.resize(used);
  return LoadStatus::Ok;
}

unsigned AnsiCodePageForLocale(std::string_view name) {
  const std::size_t langEnd = std::min(name.find_first_of("_.@"), name.size());
  const std::string_view lang = name.substr(0, langEnd);
  std::string_view territory;
  if (langEnd < name.size() && name[langEnd] == '_') {
    territory = name.substr(langEnd + 1);
    territory = territory.substr(0, std::min(territory.find_first_of(".@"), territory.size()));
  }
  const std::size_t at = name.find('@');
  const std::string_view modifier = at == std::string_view::npos ? std::string_view() : name.substr(at + 1);
  struct Entry {
    const char* lang;
    unsigned codePage;
  };
  static constexpr Entry kByLanguage[] = {
      {"ja", 932},   {"ko", 949},   {"th", 874},   {"vi", 1258},  {"cs", 1250},  {"hu", 1250},
      {"pl", 1250},  {"sk", 1250},  {"sl", 1250},  {"hr", 1250},  {"ro", 1250},  {"sq", 1250},
      {"bs", 1250},  {"ru", 1251},  {"uk", 1251},  {"be", 1251},  {"bg", 1251},  {"mk", 1251},
      {"kk", 1251},  {"el", 1253},  {"tr", 1254},  {"az", 1254},  {"he", 1255},  {"ar", 1256},
      {"fa", 1256},  {"ur", 1256},  {"et", 1257},  {"lv", 1257},  {"lt", 1257},
  };
  if (lang == "zh") {
    if (territory == "TW" || territory == "HK" || territory == "MO") return 950;
    return 936;
  }
  if (lang == "sr") return modifier == "latin" ? 1250 : 1251;  // Serbian is Cyrillic unless marked Latin
  for (const Entry& e : kByLanguage) {
    if (lang == e.lang) return e.codePage;
  }
  return 1252;
}

}  // namespace detail

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  AppendUtf8(out, bytes);
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out(Utf8Length(text), '\0');
  PutUtf8(out.data(), text);
  return out;
}

std::u16string DecodeAnsi(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  detail::AppendDecodedAnsi(out, bytes);
  return out;
}

LoadedText LoadTextFile(const std::u16string& path) {
  LoadedText result;
  std::string bytes;
  result.status = detail::ReadWholeFile(path, bytes, result.error);
  if (result.status != LoadStatus::Ok) return result;
  std::size_t begin = 0;
  result.encoding = PrepareText(bytes, begin);
  const std::string_view text = std::string_view(bytes).substr(begin);
  result.text.reserve(IsUtf16(result.encoding) ? text.size() / 2 + 1 : text.size());
  AppendDecoded(result.text, text, result.encoding);
  return result;
}

TextLineReader::TextLineReader(std::size_t chunkBytes) : chunk_(chunkBytes < 4 ? 4 : chunkBytes) {}

TextLineReader::~TextLineReader() { detail::CloseReading(file_); }

void TextLineReader::Finish() {
  atEnd_ = true;
  detail::CloseReading(file_);
  file_ = -1;
}

LoadStatus TextLineReader::Open(const std::u16string& path) {
  Finish();
  error_.clear();
  failed_ = false;
  pos_ = end_ = scanned_ = 0;
  base_ = size_ = 0;
  encoding_ = TextEncoding::Ansi;
  const LoadStatus status = detail::OpenForReading(path, file_, size_, error_);
  if (status != LoadStatus::Ok) {
    file_ = -1;
    std::string().swap(buf_);
    return status;
  }
  atEnd_ = false;
  // A file shorter than a piece gets a buffer of its size, and one byte more
  // so that the end shows in the next read, rather than a whole piece to
  // zero-fill. The size is only a hint: a file that grew since is read on
  // in pieces of that size, a longer line doubles the buffer as before.
  buf_.resize(size_ > 0 && size_ < chunk_ ? static_cast<std::size_t>(size_) + 1 : chunk_);
  // Enough bytes for the longest mark, unless the file is shorter.
  while (end_ < 3 && Fill()) {
  }
  if (failed_) {
    std::string().swap(buf_);
    return LoadStatus::Unreadable;
  }
  std::size_t markLength = 0;
  encoding_ = DetectEncoding(std::string_view(buf_.data(), end_), markLength);
  pos_ = scanned_ = markLength;
  CutAtNul();
  return LoadStatus::Ok;
}

// Reads the next piece behind the bytes held; false when nothing came.
bool TextLineReader::Fill() {
  if (atEnd_) return false;
  if (pos_ > 0) {
    // Lines start on a code unit, so the moved bytes keep their alignment.
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    base_ += pos_;
    end_ -= pos_;
    scanned_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than the buffer
  const std::ptrdiff_t got = detail::ReadSome(file_, buf_.data() + end_, buf_.size() - end_, error_);
  if (got <= 0) {
    failed_ = got < 0;
    Finish();
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

// The text ends at its first NUL: nothing after it is read.
void TextLineReader::CutAtNul() {
  const std::string_view fresh(buf_.data() + scanned_, end_ - scanned_);
  const std::size_t nul = FindNul(fresh, encoding_);
  if (nul < fresh.size()) {
    end_ = scanned_ + nul;
    Finish();
  }
  // A UTF-16 unit split by the end of the piece is searched with the next one.
  scanned_ = IsUtf16(encoding_) ? scanned_ + fresh.size() / 2 * 2 : end_;
}

bool TextLineReader::NextLine(std::u16string& line) {
  line.clear();
  for (;;) {
    if (pos_ >= end_ && atEnd_) {
      std::string().swap(buf_);  // the bytes are no longer needed
      return false;
    }
    const std::string_view text(buf_.data(), end_);
    std::size_t breakLength = 0;
    const std::size_t at = FindBreak(text, pos_, encoding_, breakLength);
    // A CR at the end of the bytes held may be the first half of CR LF.
    const std::size_t unit = IsUtf16(encoding_) ? 2 : 1;
    const bool open = at == end_ || (breakLength == unit && at + 2 * unit > end_ && IsCr(text, at, encoding_));
    if (open && !atEnd_) {
      if (Fill()) CutAtNul();
      continue;
    }
    AppendDecoded(line, text.substr(pos_, at - pos_), encoding_);
    pos_ = breakLength == 0 ? end_ : at + breakLength;
    return true;
  }
}

std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  return lines;
}

// Encodes every line straight into one buffer (no joined copy of the text)
// and writes that buffer in one piece.
bool SaveTextLines(const std::u16string& path, const std::vector<std::u16string>& lines, bool utf8,
                   std::string* error) {
  std::string bytes;
  if (utf8) {
    std::size_t total = 3;
    for (const auto& l : lines) total += Utf8Length(l) + 2;
    bytes.resize(total);
    char* dst = bytes.data();
    *dst++ = '\xEF';
    *dst++ = '\xBB';
    *dst++ = '\xBF';
    for (const auto& l : lines) {
      dst = PutUtf8(dst, l);
      *dst++ = '\r';
      *dst++ = '\n';
    }
  } else {
    std::size_t most = 0;
    for (const auto& l : lines) most += 2 * l.size() + 2;
    bytes.reserve(most);
    for (const auto& l : lines) {
      detail::AppendEncodedAnsi(bytes, l);
      bytes += "\r\n";
    }
  }
  return WriteFileAtomic(path, bytes, error);
}

bool WriteFileAtomic(const std::u16string& path, std::string_view bytes, std::string* error) {
  bool given = false;
  return WriteFileAtomicPieces(
      path,
      [&](std::string_view& piece) {
        if (given) return false;
        piece = bytes;
        given = true;
        return true;
      },
      error);
}

std::string EncodeAnsi(std::u16string_view text) {
  std::string out;
  detail::AppendEncodedAnsi(out, text);
  return out;
}

}  // namespace q418::platform
