// Writes the C++ source of the raw tables of AnsiRawTable.h: what this
// system's iconv answers about every code of each code page named on the
// command line, asked as IconvProbe.h asks at run time. A code page iconv
// does not know is left out, and a run then asks iconv itself.
// Usage: q418-ansi-raw-tables OUTPUT.cpp CODEPAGE...
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AnsiRawTable.h"
#include "IconvProbe.h"

namespace {

using namespace q418::platform::detail;

struct Raw {
  unsigned codePage;
  std::array<char16_t, 256> singles{};
  std::array<unsigned char, 256> leadRows{};
  std::vector<char16_t> pairs;
  std::vector<std::uint16_t> encodings;
};

// The answers of the two descriptors about every code; false when the code
// page has more lead bytes than rows or an encoding the table cannot tell
// apart, which no code page built in has.
bool ProbeAll(iconv_t decoder, iconv_t encoder, Raw& raw) {
  unsigned rows = 0;
  for (unsigned b = 0; b < 256; ++b) {
    const char code = static_cast<char>(b);
    raw.singles[b] = ProbeCode(decoder, &code, 1);
    raw.leadRows[b] = kNoLeadRow;
    if (raw.singles[b] != kAnsiLead) continue;
    if (rows == kNoLeadRow) return false;
    raw.leadRows[b] = static_cast<unsigned char>(rows++);
    for (unsigned trail = 0; trail < 256; ++trail) raw.pairs.push_back(ProbePair(decoder, b, trail));
  }
  raw.encodings.assign(0x10000, kNoEncoding);
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (Unencodable(u)) continue;
    std::array<char, 2> bytes{};
    const std::size_t n = ProbeEncoding(encoder, static_cast<char16_t>(u), bytes);
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const auto trail = static_cast<unsigned char>(bytes[1]);
    if (n == 1) raw.encodings[u] = lead;
    if (n != 2) continue;
    // A pair's lead byte is never 0, so a pair never reads as one byte;
    // FF FF would read as no encoding.
    if (lead == 0 || (lead == 0xFF && trail == 0xFF)) return false;
    raw.encodings[u] = static_cast<std::uint16_t>(lead << 8 | trail);
  }
  return true;
}

// The raw table of codePage; false when iconv does not know it.
bool Probe(unsigned codePage, Raw& raw) {
  raw.codePage = codePage;
  iconv_t decoder = iconv_open("UTF-32LE", IconvName(codePage));
  iconv_t encoder = iconv_open(IconvName(codePage), "UTF-16LE");
  const bool known = Opened(decoder) && Opened(encoder) && ProbeAll(decoder, encoder, raw);
  if (Opened(decoder)) iconv_close(decoder);
  if (Opened(encoder)) iconv_close(encoder);
  return known;
}

template <class T>
void WriteArray(std::FILE* out, const char* type, const std::string& name, const T* values, std::size_t n) {
  std::fprintf(out, "const %s %s[%zu] = {", type, name.c_str(), n);
  for (std::size_t i = 0; i < n; ++i) std::fprintf(out, "%s0x%X,", i % 16 == 0 ? "\n" : "", static_cast<unsigned>(values[i]));
  std::fprintf(out, "\n};\n");
}

void WriteTable(std::FILE* out, const Raw& raw) {
  const std::string cp = std::to_string(raw.codePage);
  WriteArray(out, "char16_t", "kSingles" + cp, raw.singles.data(), raw.singles.size());
  WriteArray(out, "unsigned char", "kLeadRows" + cp, raw.leadRows.data(), raw.leadRows.size());
  WriteArray(out, "char16_t", "kPairs" + cp, raw.pairs.data(), raw.pairs.size());
  WriteArray(out, "std::uint16_t", "kEncodings" + cp, raw.encodings.data(), raw.encodings.size());
  std::fprintf(out, "const AnsiRawTable kTable%s = {kSingles%s, kLeadRows%s, kPairs%s, kEncodings%s};\n", cp.c_str(),
               cp.c_str(), cp.c_str(), cp.c_str(), cp.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: q418-ansi-raw-tables OUTPUT.cpp CODEPAGE...\n");
    return 2;
  }
  std::vector<Raw> tables;
  for (int i = 2; i < argc; ++i) {
    Raw raw;
    if (Probe(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)), raw)) tables.push_back(std::move(raw));
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Written by q418-ansi-raw-tables from this system's iconv when the program was built.\n");
  std::fprintf(out, "#include <cstdint>\n\n#include \"AnsiRawTable.h\"\n\nnamespace q418::platform::detail {\n\nnamespace {\n\n");
  for (const Raw& raw : tables) WriteTable(out, raw);
  std::fprintf(out, "\n}  // namespace\n\nconst AnsiRawTable* BuiltInRawTable(unsigned codePage) noexcept {\n");
  std::fprintf(out, "  switch (codePage) {\n");
  for (const Raw& raw : tables) std::fprintf(out, "    case %u: return &kTable%u;\n", raw.codePage, raw.codePage);
  std::fprintf(out, "    default: return nullptr;\n  }\n}\n\n}  // namespace q418::platform::detail\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
