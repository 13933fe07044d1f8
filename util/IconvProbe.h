// Asking iconv about one code of an ANSI code page at a time: what the POSIX
// conversions of the code page are made of, asked as a run needs it or, for
// the code pages built in, once when the program is built
// (tools/MakeAnsiRawTables.cpp, AnsiRawTable.h). POSIX only; not for callers
// outside util/ and its tests.
#pragma once

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstddef>

namespace q418::platform::detail {

inline constexpr char16_t kAnsiInvalid = 0xFFFF;  // noncharacters, never a decoding
inline constexpr char16_t kAnsiLead = 0xFFFE;

// iconv's names for the Windows code pages.
inline const char* IconvName(unsigned codePage) {
  switch (codePage) {
    case 874: return "WINDOWS-874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return "CP1252";
  }
}

inline bool Opened(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

// Converts one code with cd (to UTF-32LE): the one BMP character it gives,
// or kAnsiLead for an incomplete sequence, or kAnsiInvalid.
inline char16_t ProbeCode(iconv_t cd, const char* code, std::size_t length) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[32];
  char* in = const_cast<char*>(code);
  std::size_t inLeft = length;
  char* outPtr = out;
  std::size_t outLeft = sizeof out;
  const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  const int err = errno;
  if (r == static_cast<std::size_t>(-1)) return err == EINVAL ? kAnsiLead : kAnsiInvalid;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // a stateful code page may hold a character back
  if (outPtr - out != 4) return kAnsiInvalid;
  const auto* b = reinterpret_cast<const unsigned char*>(out);
  const char32_t cp = static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
  if (cp >= 0xD800 && (cp <= 0xDFFF || cp >= 0xFFFE)) return kAnsiInvalid;
  return static_cast<char16_t>(cp);
}

// The character of a lead and a trail byte, or kAnsiInvalid (also for a
// code that is still incomplete).
inline char16_t ProbePair(iconv_t cd, unsigned lead, unsigned trail) {
  const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  const char16_t c = ProbeCode(cd, code, 2);
  return c == kAnsiLead ? kAnsiInvalid : c;
}

// Encodes one code unit with cd (from UTF-16LE) into out; its length, or 0
// when the code page cannot hold it (or needs more than two bytes).
inline std::size_t ProbeEncoding(iconv_t cd, char16_t unit, std::array<char, 2>& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  char* inPtr = in;
  std::size_t inLeft = 2;
  char buf[16];
  char* outPtr = buf;
  std::size_t outLeft = sizeof buf;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return 0;
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return 0;
  const std::size_t n = static_cast<std::size_t>(outPtr - buf);
  if (n == 0 || n > 2) return 0;
  out = {buf[0], n == 2 ? buf[1] : '\0'};
  return n;
}

// Code units iconv is never asked to encode: surrogates and the two
// noncharacters the tables use as marks.
inline bool Unencodable(unsigned unit) { return (unit >= 0xD800 && unit <= 0xDFFF) || unit >= kAnsiLead; }

}  // namespace q418::platform::detail
