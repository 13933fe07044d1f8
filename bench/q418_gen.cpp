// q418-gen COUNT ENCODING PATH: writes an interchange file of about COUNT
// entities in ENCODING (utf8: UTF-8 with the mark; cp932: code page 932).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "InterchangeGen.h"

int main(int argc, char** argv) {
  using q418::bench::GenEncoding;
  if (argc != 4) {
    std::fprintf(stderr, "usage: q418-gen COUNT utf8|cp932 PATH\n");
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  const std::string enc = argv[2];
  if (count <= 0 || count > 100000000 || (enc != "utf8" && enc != "cp932")) {
    std::fprintf(stderr, "usage: q418-gen COUNT utf8|cp932 PATH\n");
    return 2;
  }
  q418::bench::GenStats stats;
  if (!q418::bench::WriteInterchangeFile(argv[3], static_cast<int>(count),
                                         enc == "utf8" ? GenEncoding::Utf8WithMark : GenEncoding::Cp932,
                                         1, &stats)) {
    std::perror(argv[3]);
    return 1;
  }
  std::printf("%s: %d entities (%d texts), %lld bytes\n", argv[3], stats.entities, stats.texts,
              stats.bytes);
  return 0;
}
