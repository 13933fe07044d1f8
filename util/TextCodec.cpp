// The text codecs shared by Windows and POSIX: UTF-8 and UTF-16 decoding
// and encoding, byte-order-mark detection, the NUL and line-break scans of
// encoded bytes, and the public conversions built on them (and on the
// platform's ANSI code page).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Platform.h"
#include "PlatformDetail.h"
#include "TextCodec.h"
#include "Utf16Units.h"

namespace q418::platform {

namespace {

// Utf8Length counts three bytes for a lone surrogate because this character takes three in UTF-8;
// a replacement of another length would make PutUtf8 disagree with it.
constexpr char16_t kReplacement = 0xFFFD;

// The 128 units stand for the bytes 0x80 to 0xFF, as 0xDC00 + byte. They lie among the low
// surrogates, so a caller tests for a surrogate pair first, or it would take the second half of a
// pair for a byte.
bool IsByteEscape(char16_t u) { return u >= 0xDC80 && u <= 0xDCFF; }

// Allowed range of the second byte of a UTF-8 sequence for lead byte b, and
// the number of continuation bytes; false for a byte that cannot lead.
bool Utf8Lead(unsigned char b, int& more, unsigned char& lo, unsigned char& hi) {
  lo = 0x80;
  hi = 0xBF;
  // C0 and C1 are left out: they could only spell values below 0x80, which have a one-byte form.
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2;
    // A smaller second byte would be an overlong form: E0 9F BF spells 0x7FF, which fits in two
    // bytes.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3;
    // The same for four bytes: F0 8F BF BF would spell 0xFFFF, which fits in three.
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return false;
  }
  return true;
}

// Decodes UTF-16 code units; lone surrogates stay (they are code units like
// any other), an odd last byte becomes U+FFFD.
void AppendUtf16(std::u16string& out, std::string_view bytes, bool bigEndian) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  // The one unit more is for the U+FFFD of an odd last byte.
  out.reserve(out.size() + units + 1);
  for (std::size_t k = 0; k < units; ++k) {
    const unsigned a = p[2 * k], b = p[2 * k + 1];
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
  }
  if (bytes.size() % 2 != 0) out.push_back(kReplacement);
}

// Code unit at byte offset k of UTF-16 text.
char16_t UnitAt(std::string_view text, std::size_t k, bool bigEndian) {
  // Plain char may be signed; without the casts a byte from 0x80 up would spread its sign bits
  // over the other half of the unit. Both k and k + 1 must lie inside text.
  const unsigned a = static_cast<unsigned char>(text[k]), b = static_cast<unsigned char>(text[k + 1]);
  return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
}

// Offset of the first CR or LF byte at or after from, or size; eight bytes
// at a time, since this scan runs over every byte of a file.
std::size_t FindCrOrLf(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  // Subtracting one from each byte sets the high bit of a zero byte, and ~v drops bytes that had
  // it set already. Borrows can mark a byte above a zero one as well, so the result tells whether
  // there is a zero byte, not where.
  const auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    // The XOR turns each byte equal to the one sought into zero.
    if (hasZeroByte(w ^ (kOnes * '\n')) || hasZeroByte(w ^ (kOnes * '\r'))) break;
  }
  // Finds the exact place within the eight bytes that stopped the loop above, or searches the last
  // bytes, fewer than eight.
  for (; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') return i;
  }
  return text.size();
}

}  // namespace

namespace detail {

// Takes the same decisions in the same order as PutUtf8, since ToUtf8 and PathToBytes size their
// buffers by this count. A change to one that is not made in the other writes past the end or
// leaves NULs behind.
template <bool kBytes>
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
    } else if (kBytes && IsByteEscape(u)) {
      n += 1;
    } else {
      n += 3;
    }
  }
  return n;
}

// Does no bounds check: dst must have room for Utf8Length of the same text with the same kBytes.
template <bool kBytes>
char* PutUtf8(char* dst, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp < 0x80) {
      *dst++ = static_cast<char>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // The increment skips the low half, which would otherwise be seen again as a lone
        // surrogate.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
      } else if (kBytes && IsByteEscape(text[i])) {
        *dst++ = static_cast<char>(text[i] - 0xDC00);
        continue;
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

// Sizes out for the worst case, writes through dst and trims at the end. ASCII runs and the common
// valid forms take short cuts; what they refuse falls through to the general path, which alone
// decides how invalid bytes are replaced.
template <bool kBytes>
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
      const std::size_t run = AsciiRun(p + i, n - i);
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
      // Overlong forms and surrogates go on to the general path, where the range from Utf8Lead
      // refuses their second byte.
      if (c3 >= 0x800 && (c3 < 0xD800 || c3 > 0xDFFF)) {
        *dst++ = static_cast<char16_t>(c3);
        i += 3;
        continue;
      }
    }
    int more = 0;
    unsigned char lo = 0, hi = 0;
    // Only the lead byte is used up, since the byte after it may start a character of its own: C3
    // 41 gives U+FFFD and then A.
    if (!Utf8Lead(b, more, lo, hi) || i + 1 >= n || p[i + 1] < lo || p[i + 1] > hi) {
      *dst++ = kBytes ? static_cast<char16_t>(0xDC00 + b) : kReplacement;
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: five, four or three for one, two or three
    // continuation bytes.
    char32_t cp = b & (0x3F >> more);
    std::size_t j = i + 1;
    int k = 0;
    // The second byte has already passed its narrower range, so only later ones are tested. The
    // loop stops at the first byte that does not fit, leaving j on it.
    for (; k < more && j < n && (k == 0 || (p[j] >= 0x80 && p[j] <= 0xBF)); ++k, ++j) {
      cp = cp << 6 | (p[j] & 0x3F);
    }
    // The sequence broke off after a good start. E3 81 41 gives one U+FFFD for E3 81, or DCE3 DC81
    // with kBytes, and 41 is then decoded by itself.
    if (k < more && kBytes) {
      for (std::size_t m = i; m < j; ++m) *dst++ = static_cast<char16_t>(0xDC00 + p[m]);
    } else if (k < more) {
      *dst++ = kReplacement;
    } else if (cp < 0x10000) {
      *dst++ = static_cast<char16_t>(cp);
    } else {
      // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten 0x200 give DE00.
      cp -= 0x10000;
      *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    i = j;
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
}

// The plain forms, for the text-file code; the byte forms are only used
// here, by PathFromBytes and PathToBytes.
template std::size_t Utf8Length<false>(std::u16string_view text);
template char* PutUtf8<false>(char* dst, std::u16string_view text);
template void AppendUtf8<false>(std::u16string& out, std::string_view bytes);

void AppendDecoded(std::u16string& out, std::string_view bytes, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: AppendUtf8(out, bytes); break;
    case TextEncoding::Utf16LE: AppendUtf16(out, bytes, false); break;
    case TextEncoding::Utf16BE: AppendUtf16(out, bytes, true); break;
    case TextEncoding::Ansi: detail::AppendDecodedAnsi(out, bytes); break;
  }
}

// Accepts just what AppendUtf8 decodes without a replacement, so LoadUtf8TextFile can cut here and
// decode both parts separately. A sequence cut short by the end is not counted: for 41 E3 81 the
// result is 1.
std::size_t ValidUtf8Length(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    unsigned char lo = 0, hi = 0;
    // The length test comes before the reads of p[i + 1] and, below, p[i + k], which rely on it.
    if (!Utf8Lead(p[i], more, lo, hi) || n - i <= static_cast<std::size_t>(more) || p[i + 1] < lo ||
        p[i + 1] > hi)
      return i;
    for (int k = 2; k <= more; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return i;
    i += static_cast<std::size_t>(more) + 1;
  }
  return n;
}

bool IsUtf16(TextEncoding e) { return e == TextEncoding::Utf16LE || e == TextEncoding::Utf16BE; }

TextEncoding DetectEncoding(std::string_view bytes, std::size_t& markLength) {
  // substr shortens to what is there, so input shorter than a mark, even empty, compares unequal.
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
  // Without a mark the bytes are not examined: UTF-8 text that lacks one is reported as Ansi too.
  return TextEncoding::Ansi;
}

std::size_t FindNul(std::string_view text, TextEncoding encoding) {
  if (!IsUtf16(encoding)) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
  }
  // Steps by whole units, as two zero bytes in a row may belong to different characters: 41 00 00
  // 42 in little endian is U+0041 U+4200. An odd last byte is not looked at.
  for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
    if (text[k] == 0 && text[k + 1] == 0) return k;
  }
  return text.size();
}

// Judges only the bytes held: a CR at their end is reported as a break by itself, and callers that
// expect more bytes ask BreakMayGrow before they trust it. For UTF-16, from must be the start of a
// unit.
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
      // The LF needs both its bytes held, at k + 2 and k + 3; otherwise the CR counts alone.
      breakLength = (k + 3 < text.size() && UnitAt(text, k + 2, be) == u'\n') ? 4 : 2;
      return k;
    }
  }
  breakLength = 0;
  return text.size();
}

// For "ab\ncd\nef" from 0, a maxBytes of 5 ends the piece at 3, after the first LF. With 2 no
// break fits, so the search onward from the limit finds that same LF and the piece is longer than
// maxBytes.
std::size_t PieceEnd(std::string_view text, std::size_t from, std::size_t maxBytes, bool atEnd,
                     TextEncoding encoding) {
  const std::size_t n = text.size();
  if (atEnd && n - from <= maxBytes) return n;
  const std::size_t unit = IsUtf16(encoding) ? 2 : 1;
  const bool be = encoding == TextEncoding::Utf16BE;
  const auto at = [&](std::size_t k) -> char16_t {
    return unit == 1 ? static_cast<unsigned char>(text[k]) : UnitAt(text, k, be);
  };
  // Whole units only: from is the start of one, and an odd byte at the end
  // of UTF-16 text is no unit.
  const std::size_t held = from + (n - from) / unit * unit;
  // At least one unit is tried however small maxBytes is, and the limit is rounded down to a whole
  // unit: 5 bytes of UTF-16 become 4.
  const std::size_t limit = from + std::min(std::max(maxBytes, unit), n - from) / unit * unit;
  // Backwards from the limit, so that a piece costs the length of its last
  // line rather than a scan of all its bytes.
  for (std::size_t k = limit; k > from;) {
    k -= unit;
    const char16_t c = at(k);
    if (c == u'\n') return k + unit;
    // A CR ends a line here only if the unit after it is known not to be LF, or if no more can
    // come. Otherwise the search goes on to an earlier break.
    if (c != u'\r') continue;
    if (k + unit < held) {
      if (at(k + unit) != u'\n') return k + unit;  // a lone CR
      // CR LF across the limit: it ends one unit past it, found below.
    } else if (atEnd) {
      return k + unit;
    }
  }
  std::size_t breakLength = 0;
  // Nothing before the limit served. If a CR LF straddles it, this finds the LF at the limit
  // itself, and the piece still ends after the whole pair.
  const std::size_t k = FindBreak(text, limit, encoding, breakLength);
  if (!atEnd && BreakMayGrow(text, k, breakLength, encoding)) return std::string_view::npos;
  return breakLength == 0 ? n : k + breakLength;
}

bool BreakMayGrow(std::string_view text, std::size_t at, std::size_t breakLength, TextEncoding encoding) {
  if (breakLength == 0) return true;
  const std::size_t unit = IsUtf16(encoding) ? 2 : 1;
  // A break longer than one unit is already CR LF, and with the next unit held FindBreak has
  // already seen whether it is LF.
  if (breakLength != unit || at + 2 * unit <= text.size()) return false;
  return unit == 1 ? text[at] == '\r' : UnitAt(text, at, encoding == TextEncoding::Utf16BE) == u'\r';
}

}  // namespace detail

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  detail::AppendUtf8(out, bytes);
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  // The string has its final size before PutUtf8 fills it, so nothing is appended or trimmed
  // afterwards.
  std::string out(detail::Utf8Length(text), '\0');
  detail::PutUtf8(out.data(), text);
  return out;
}

// Bytes that are not valid UTF-8 survive as byte escapes, so PathToBytes gives back the same name:
// 61 FF becomes U+0061 U+DCFF and then 61 FF again.
std::u16string PathFromBytes(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  detail::AppendUtf8<true>(out, bytes);
  return out;
}

std::string PathToBytes(std::u16string_view path) {
  // Both calls need the same kBytes: the plain length would count three bytes for an escape that
  // is written as one.
  std::string out(detail::Utf8Length<true>(path), '\0');
  detail::PutUtf8<true>(out.data(), path);
  return out;
}

std::u16string DecodeAnsi(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  detail::AppendDecodedAnsi(out, bytes);
  return out;
}

std::string EncodeAnsi(std::u16string_view text) {
  std::string out;
  detail::AppendEncodedAnsi(out, text);
  return out;
}

void AppendAnsi(std::string& out, std::u16string_view text) { detail::AppendEncodedAnsi(out, text); }

bool AnsiCanHold(char32_t cp) {
  // Surrogates and values above U+10FFFF are no characters, so the platform's AnsiHoldsScalar is
  // asked about scalar values only.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  return detail::AnsiHoldsScalar(cp);
}

// Encodes all 128 ASCII units in one call and compares the bytes with their positions. The answer
// is worked out at the first call and kept for the rest of the run; the static makes threads that
// arrive together wait for it.
bool AnsiKeepsAscii() {
  static const bool kept = [] {
    std::u16string ascii(0x80, u'\0');
    for (char16_t u = 0; u < 0x80; ++u) ascii[u] = u;
    std::string bytes;
    detail::AppendEncodedAnsi(bytes, ascii);
    // A different length already means some unit did not become one byte, and the loop below could
    // then index past 0x7F or miss units.
    if (bytes.size() != ascii.size()) return false;
    for (std::size_t k = 0; k < bytes.size(); ++k)
      if (static_cast<unsigned char>(bytes[k]) != k) return false;
    return true;
  }();
  return kept;
}

}  // namespace q418::platform
