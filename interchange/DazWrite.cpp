// Output line buffer and writing the interchange file.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "CountedTable.h"
#include "DazGaibu.h"
#include "MyFunc.h"
#include "Platform.h"

namespace q418 {

void TJGdata::ReserveOutput() {
  // Output lines are some 30 bytes long; the offsets reserved for lines of
  // 16 are rarely outgrown and cost nothing where they stay unused.
  if (r_ReadBytes > 0) t_Mem.Reserve(r_ReadBytes + r_ReadBytes / 16, r_ReadBytes / 16);
}

std::size_t TJGdata::CountMemLines(std::size_t count) {
  if (t_Mem.Lines() == 0 && !t_Mem.Streaming()) ReserveOutput();
  if (t_MemN < 0) t_MemN = 0;
  const auto first = static_cast<std::size_t>(t_MemN);
  if (count == 0) return first;
  const std::size_t last = first + count;
  // Counted line by line, the array is set to the end of a line's thousand
  // at the lines 1, 1001, 2001, ... and at a line past its end. The last
  // such step wins, and after it no line is past the end: so the array
  // ends at the last line's thousand when some line is 1, 1001, ... (its
  // number less one a multiple of 1000) or past the end, as it stands
  // otherwise.
  const bool thousandStarts = (last - 1) / 1000 * 1000 >= first;
  if (thousandStarts || last > t_Mem.size()) t_Mem.resize((last + 999) / 1000 * 1000);
  t_MemN = static_cast<int>(last);
  return first;
}

void TJGdata::SendMemLines(const LineBuffer& from) {
  // Counted line by line as each would be, then stored with one copy: in
  // between, the counting only grows the array past every stored line, so
  // the lines land where line-by-line queueing puts them.
  const std::size_t count = from.Lines();
  t_Mem.StoreCopies(CountMemLines(count), from, 0, count);
}

void TJGdata::SendMemView(std::u16string_view s) { t_Mem.Store(CountMemLines(1), s); }

void TJGdata::SendMem(const std::u16string& s) { SendMemView(s); }

void TJGdata::SendMem(std::u16string&& s) { SendMemView(s); }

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

namespace {

// What the host gets when nothing is queued: there is nothing to do.
std::string_view NothingToDo(bool utf8) {
  return utf8 ? std::string_view("\xEF\xBB\xBFhq\r\n") : std::string_view("hq\r\n");
}

bool Refuse(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

}  // namespace

bool TJGdata::WriteTempFile(const std::u16string& fn, std::string* error) { return SaveTempFile(platform::WriteTarget{fn}, error); }

bool TJGdata::SaveTempFile(const platform::WriteTarget& target, std::string* error) {
  try {
    return WriteQueuedLines(target, error);
  } catch (...) {
    // Out of memory: the write under way has removed its temporary file as
    // it was let go, and the old file is as it was.
    return Refuse(error, platform::CaughtReason());
  }
}

bool TJGdata::WriteQueuedLines(const platform::WriteTarget& target, std::string* error) {
  if (t_Stream) return SaveStreamed(target, error);
  // A streamed save wrote the first lines out and forgot them.
  if (t_Mem.LinesHandedOn() > 0) return Refuse(error, "the output was written already and is no longer held");
  if (t_MemN <= 0) {
    const std::string_view nothing = NothingToDo(WritesUtf8());
    bool given = false;
    return platform::WriteFileAtomicPieces(
        target,
        [&](std::string_view& piece) {
          piece = nothing;
          return !std::exchange(given, true);
        },
        error);
  }
  return platform::WriteFileAtomicPieces(target, t_Mem.Pieces(static_cast<std::size_t>(t_MemN), WritesUtf8()),
                                         error);
}

// The atomic write already leaves the old file whole when it fails; deleting
// it would lose the host's data.
bool TJGdata::SaveTempFile(const std::u16string& fn, std::string* error) { return SaveTempFile(platform::WriteTarget{fn}, error); }

bool TJGdata::StreamTempFile(const std::u16string& fn, std::string* error, std::size_t pieceBytes) {
  return StreamTempFile(platform::WriteTarget{fn}, error, pieceBytes);
}

bool TJGdata::StreamTempFile(const platform::WriteTarget& target, std::string* error, std::size_t pieceBytes) {
  try {
    return StartStream(target, error, pieceBytes);
  } catch (...) {
    // Out of memory: no stream, and its temporary file goes with it.
    t_Mem.StreamTo(nullptr, false);
    t_Stream.reset();
    return Refuse(error, platform::CaughtReason());
  }
}

bool TJGdata::StartStream(const platform::WriteTarget& target, std::string* error, std::size_t pieceBytes) {
  auto stream = std::make_unique<OutputStream>();
  if (!stream->file.Open(target)) {
    if (error != nullptr) *error = stream->file.Error();
    return false;
  }
  stream->utf8 = WritesUtf8();
  stream->pieceBytes = pieceBytes;
  t_Stream = std::move(stream);
  StreamQueuedLines();
  return true;
}

void TJGdata::StreamQueuedLines() {
  // A write that failed part way has removed its file and ignores the rest;
  // the lines still go, so that memory stays as small as it would have.
  t_Mem.StreamTo([this](const platform::BytePieces& pieces) { t_Stream->file.WritePieces(pieces); }, t_Stream->utf8,
                 t_Stream->pieceBytes);
}

void TJGdata::DropQueuedLines() {
  const bool written = t_Mem.LinesHandedOn() > 0;
  t_MemN = 0;
  detail::Release(t_Mem);
  if (!t_Stream) return;
  // Lines in the temporary file are thrown away with it; what is queued from
  // now on is saved as without streaming. Before any line went there, the
  // stream just goes on.
  if (written)
    t_Stream.reset();
  else
    StreamQueuedLines();
}

bool TJGdata::SaveStreamed(const platform::WriteTarget& target, std::string* error) {
  const std::u16string& fn = target.path;
  // The stream ends with this save, whatever comes of it.
  const std::unique_ptr<OutputStream> stream = std::move(t_Stream);
  t_Mem.StreamTo(nullptr, false);
  platform::AtomicFileWriter& file = stream->file;
  const std::size_t written = t_Mem.LinesHandedOn();
  if (written == 0 && (fn != file.Target() || stream->utf8 != WritesUtf8() || !file.IsOpen())) {
    // Nothing went to that file: an ordinary save does.
    file.Abort();
    return WriteQueuedLines(target, error);
  }
  // A write that failed part way has its reason; the others write nothing.
  if (!file.IsOpen()) return Refuse(error, file.Error());
  const char* refused = nullptr;
  if (fn != file.Target())
    refused = "the output was being written to another file";
  else if (stream->utf8 != WritesUtf8())
    refused = "the encoding changed after part of the file was written";
  else if (t_Mem.LostHandedOnLines() || t_MemN < 0 || static_cast<std::size_t>(t_MemN) < written)
    refused = "lines already written to the file were changed";
  if (refused != nullptr) {
    file.Abort();
    return Refuse(error, refused);
  }
  const bool ok = t_MemN <= 0 ? file.Write(NothingToDo(WritesUtf8()))
                              : file.WritePieces(t_Mem.Pieces(static_cast<std::size_t>(t_MemN), WritesUtf8()));
  if (ok && file.Commit()) return true;
  if (error != nullptr) *error = file.Error();
  return false;
}

}  // namespace q418
