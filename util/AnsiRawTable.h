// What the build's iconv answered about every code of a code page, built
// into the program (tools/MakeAnsiRawTables.cpp writes it when the program
// is built), so that a run reads the answers instead of loading iconv's
// converter and asking it code by code: for a small file that costs more
// than the file's own work. The answers are iconv's as they stand
// (IconvProbe.h); what Windows does otherwise is applied to them at run
// time, as to iconv's own. POSIX only; not for callers outside util/ and
// its tests.
#pragma once

#include <cstdint>

namespace q418::platform::detail {

inline constexpr unsigned char kNoLeadRow = 0xFF;
inline constexpr std::uint16_t kNoEncoding = 0xFFFF;

struct AnsiRawTable {
  const char16_t* singles;          // 256: ProbeCode of each byte alone
  const unsigned char* leadRows;    // 256: a lead byte's row of pairs, kNoLeadRow for none
  const char16_t* pairs;            // row * 256 + trail: ProbePair
  const std::uint16_t* encodings;   // 0x10000: ProbeEncoding of each unit: the byte,
                                    // lead << 8 | trail, or kNoEncoding
};

// The table of codePage, or nullptr where none is built in (the build's
// iconv lacked the code page, or it is not one of those built in).
const AnsiRawTable* BuiltInRawTable(unsigned codePage) noexcept;

}  // namespace q418::platform::detail
