// Output line buffer and writing the interchange file.
#include <string>
#include <string_view>

#include "DazGaibu.h"
#include "MyFunc.h"
#include "Platform.h"

namespace q418 {

void TJGdata::ReserveOutput() {
  // Output lines are some 30 bytes long; the offsets reserved for lines of
  // 16 are rarely outgrown and cost nothing where they stay unused.
  if (r_ReadBytes > 0) t_Mem.Reserve(r_ReadBytes + r_ReadBytes / 16, r_ReadBytes / 16);
}

void TJGdata::SendMem(const std::u16string& s) {
  if (t_Mem.Lines() == 0) ReserveOutput();
  if (t_MemN < 0) t_MemN = 0;
  ++t_MemN;
  const auto n = static_cast<std::size_t>(t_MemN);
  // The array grows in steps of 1000 entries, at the lines 1, 1001, 2001, ...
  if (t_MemN % 1000 == 1 || n > t_Mem.size()) t_Mem.resize((n + 999) / 1000 * 1000);
  t_Mem.Store(n - 1, s);
}

void TJGdata::SendMem(std::u16string&& s) { SendMem(static_cast<const std::u16string&>(s)); }

std::u16string& TJGdata::BeginLine(std::u16string_view code) {
  t_Line.assign(code);
  return t_Line;
}

void TJGdata::SendLine() { SendMem(t_Line); }

void TJGdata::S_Init() {
  // The per-entity state of reading (index-point number, attribute bits,
  // polyline number and modes) stays as it is.
  ResetWorkingAttributes();
}

void TJGdata::S_Comment(const std::u16string& s) {
  BeginLine(u"h#") += s;
  SendLine();
}

void TJGdata::S_Area() {
  std::u16string& s = BeginLine(u"hn");
  for (double v : {AreaX1, AreaY1, AreaX2, AreaY2}) {
    s.push_back(u' ');
    AppendFloat(s, v);
  }
  SendLine();
}

bool TJGdata::WriteTempFile(const std::u16string& fn, std::string* error) {
  if (t_MemN <= 0) {
    // Nothing queued: the host is told that there is nothing to do.
    return platform::WriteFileAtomic(
        fn, MojiCode ? std::string_view("\xEF\xBB\xBFhq\r\n") : std::string_view("hq\r\n"), error);
  }
  return t_Mem.WriteFile(static_cast<std::size_t>(t_MemN), MojiCode, [&](const platform::BytePieces& pieces) {
    return platform::WriteFileAtomicPieces(fn, pieces, error);
  });
}

// The atomic write already leaves the old file whole when it fails; deleting
// it would lose the host's data.
bool TJGdata::SaveTempFile(const std::u16string& fn, std::string* error) { return WriteTempFile(fn, error); }

}  // namespace q418
