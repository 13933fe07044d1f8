// The tables behind the POSIX conversions of the ANSI code page (iconv per
// line is far too slow for large files). POSIX only; not for callers outside
// util/ and its tests.
#pragma once

#include <iconv.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "AnsiRawTable.h"
#include "IconvProbe.h"

namespace q418::platform::detail {

// The encoding of one code unit: length bytes (one or two), or length 0 when
// the code page cannot hold the unit.
struct AnsiCode {
  std::array<char, 2> bytes;
  unsigned char length;
};

// Where the answers about the codes of a code page come from: the table of
// the build's iconv built in (AnsiRawTable.h) where there is one and
// builtIn asks for it, else iconv at run time. Either way the answers are
// iconv's, as IconvProbe.h gives them. The iconv descriptors are for one
// thread at a time; the table for any.
class CodeProbe {
 public:
  CodeProbe(unsigned codePage, bool builtIn);
  ~CodeProbe();
  CodeProbe(const CodeProbe&) = delete;
  CodeProbe& operator=(const CodeProbe&) = delete;

  // Whether the code page's bytes, and its encodings, are known at all.
  bool Decodes() const { return raw_ != nullptr || Opened(decoder_); }
  bool Encodes() const { return raw_ != nullptr || Opened(encoder_); }
  // ProbeCode of one byte alone, ProbePair and ProbeEncoding (Decodes() and
  // Encodes() must be true).
  char16_t Single(unsigned char byte);
  char16_t Pair(unsigned lead, unsigned trail);
  std::size_t Encoding(char16_t unit, std::array<char, 2>& out);

 private:
  const AnsiRawTable* raw_;
  iconv_t decoder_;  // code page to UTF-32LE; (iconv_t)-1 when not opened
  iconv_t encoder_;  // UTF-16LE to code page
};

// Decoding and encoding tables of one code page, filled from its CodeProbe
// as codes come up, with what Windows does otherwise applied: the single bytes when the tables are made, the pairs and the
// encodings kBlock codes at a time, at the first use of one of them. Asking
// iconv about every code at once, some 80,000 conversions, would cost every
// run milliseconds however small its file; small blocks keep the cost to
// about what the file uses, as the characters of a text lie scattered over
// the code space. Several threads may use the tables at once: blocks are
// built under a mutex (an iconv descriptor is for one thread at a time) and
// published by a flag that readers load with acquire.
class AnsiTables {
 public:
  static constexpr unsigned kBlock = 16;

  explicit AnsiTables(unsigned codePage);
  ~AnsiTables();
  AnsiTables(const AnsiTables&) = delete;
  AnsiTables& operator=(const AnsiTables&) = delete;

  // A byte's character, kAnsiLead for a lead byte, kAnsiInvalid for none.
  char16_t Single(unsigned char byte) const { return single_[byte]; }
  // What Windows decodes bytes of this code page to that it cannot decode.
  char16_t Undecodable() const { return undecodable_; }
  // Whether every byte below 0x80 decodes to itself.
  bool AsciiSame() const { return asciiSame_; }
  // Whether every code unit below 0x80 encodes as that one byte; asked of
  // the encodings the first time, then remembered.
  bool AsciiEncodesSame() {
    int known = asciiEncodes_.load(std::memory_order_acquire);
    if (known < 0) {
      known = 1;
      for (char16_t u = 0; u < 0x80; ++u) {
        const AnsiCode& code = Encoding(u);
        if (code.length != 1 || static_cast<unsigned char>(code.bytes[0]) != u) known = 0;
      }
      asciiEncodes_.store(known, std::memory_order_release);
    }
    return known == 1;
  }

  // The character of a lead byte followed by trail; kAnsiInvalid for none
  // and after a byte that is no lead byte.
  char16_t Pair(unsigned char lead, unsigned char trail) {
    const unsigned code = lead << 8 | trail;
    if (!pairsReady_[code / kBlock].load(std::memory_order_acquire)) BuildPairs(code / kBlock);
    return pairs_[code];
  }

  const AnsiCode& Encoding(char16_t unit) {
    if (!encodedReady_[unit / kBlock].load(std::memory_order_acquire)) BuildEncodings(unit / kBlock);
    return encoded_[unit];
  }

 private:
  void BuildPairs(unsigned block);
  void BuildEncodings(unsigned block);
  char16_t DecodedUnit(const std::array<char, 2>& code, std::size_t n);

  unsigned codePage_;
  char16_t undecodable_;
  CodeProbe probe_;
  std::array<char16_t, 256> single_{};
  bool asciiSame_ = false;
  std::mutex mutex_;  // held while a block is built
  std::array<std::atomic<bool>, 0x10000 / kBlock> pairsReady_{};
  std::array<std::atomic<bool>, 0x10000 / kBlock> encodedReady_{};
  // Left uninitialised: a block is written whole before its flag is set,
  // and the memory of the blocks never used is never touched.
  std::array<char16_t, 0x10000> pairs_;    // lead * 256 + trail
  std::array<AnsiCode, 0x10000> encoded_;  // by code unit
  std::atomic<int> asciiEncodes_{-1};      // AsciiEncodesSame: -1 not yet known
};

// The same tables built whole, asking iconv about every code up front, as
// they were once made at start: for tests that compare the two.
struct WholeAnsiTables {
  std::array<char16_t, 256> single{};
  std::vector<char16_t> pairs;  // lead * 256 + trail, for lead bytes only
  // Encoding of every BMP code unit: up to two bytes, length 0 for none.
  std::vector<std::array<char, 2>> encoded;
  std::vector<unsigned char> encodedLength;
};
WholeAnsiTables BuildWholeAnsiTables(unsigned codePage);

}  // namespace q418::platform::detail
