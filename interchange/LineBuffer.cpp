#include "LineBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "AsciiRun.h"
#include "Platform.h"

namespace q418 {

namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kMarkSize = 3;
// Lines converted at once, to the code page or (with an unpaired surrogate)
// to proper UTF-8: large enough that the calls cost nothing, small enough
// that the copy stays small.
constexpr std::size_t kChunkBytes = 256u << 10;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes what AppendLine encoded: UTF-8, where an unpaired surrogate has
// the three-byte form of its own value, so every line reads back unchanged.
// Writes at most end - p units at dst; returns the end of what it wrote.
char16_t* DecodeTo(char16_t* dst, const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    // Codes and numbers are ASCII: a run at a time.
    const std::size_t run = AsciiRun(p, static_cast<std::size_t>(end - p));
    for (std::size_t k = 0; k < run; ++k) dst[k] = p[k];
    dst += run;
    p += run;
    if (p == end) break;
    const unsigned c = *p;
    if (c < 0x80) {
      *dst++ = static_cast<char16_t>(c);
      p += 1;
    } else if (c < 0xE0) {
      *dst++ = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (c < 0xF0) {
      *dst++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    } else {
      const unsigned cp = ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                          (p[3] & 0x3Fu);
      *dst++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      p += 4;
    }
  }
  return dst;
}

// In a UTF-8 file an unpaired surrogate becomes U+FFFD, as every UTF-8
// encoder writes it; its stored form ED A0..BF xx has the same length.
void ReplaceLoneSurrogates(std::string& bytes) {
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) == 0xED &&
        static_cast<unsigned char>(bytes[i + 1]) >= 0xA0) {
      bytes[i] = '\xEF';
      bytes[i + 1] = '\xBF';
      bytes[i + 2] = '\xBD';
      i += 2;
    }
  }
}

// Appends the ANSI code page's bytes for the held text [p, end). Runs of
// ASCII go as they are where the code page keeps ASCII so (codes, numbers
// and breaks are most of a drawing); the rest is decoded and converted a
// stretch at a time, which gives the bytes that converting the whole text
// gives, as each character converts on its own. units: room for the
// decoded stretches, which only grows, so it is cleared once.
void AppendAnsiOf(std::string& bytes, std::u16string& units, const unsigned char* p, const unsigned char* end) {
  const bool asciiKept = platform::AnsiKeepsAscii();
  while (p < end) {
    if (asciiKept) {
      const std::size_t run = AsciiRun(p, static_cast<std::size_t>(end - p));
      bytes.append(reinterpret_cast<const char*>(p), run);
      p += run;
      if (p == end) break;
    }
    const unsigned char* stretch = p;
    if (asciiKept) {
      while (stretch < end && *stretch >= 0x80) ++stretch;
    } else {
      stretch = end;
    }
    const auto n = static_cast<std::size_t>(stretch - p);
    if (units.size() < n) units.resize(n);
    const char16_t* const decodedEnd = DecodeTo(units.data(), p, stretch);
    platform::AppendAnsi(bytes, std::u16string_view(units.data(), static_cast<std::size_t>(decodedEnd - units.data())));
    p = stretch;
  }
}

}  // namespace

LineBuffer::~LineBuffer() { std::free(data_); }

LineBuffer::LineBuffer(LineBuffer&& other) noexcept { Swap(other); }

LineBuffer& LineBuffer::operator=(LineBuffer&& other) noexcept {
  if (this != &other) {
    clear();
    Swap(other);
  }
  return *this;
}

void LineBuffer::clear() noexcept {
  // The old contents go with the empty buffer they are swapped into.
  LineBuffer empty;
  Swap(empty);
}

void LineBuffer::Swap(LineBuffer& other) noexcept {
  using std::swap;
  swap(data_, other.data_);
  swap(used_, other.used_);
  swap(capacity_, other.capacity_);
  swap(starts_, other.starts_);
  swap(length_, other.length_);
  swap(ascii_, other.ascii_);
  swap(loneSurrogate_, other.loneSurrogate_);
  swap(scratchUnits_, other.scratchUnits_);
  swap(scratchBytes_, other.scratchBytes_);
  swap(sink_, other.sink_);
  swap(sinkUtf8_, other.sinkUtf8_);
  swap(pieceBytes_, other.pieceBytes_);
  swap(handedOn_, other.handedOn_);
  swap(lost_, other.lost_);
}

void LineBuffer::resize(std::size_t n) {
  if (n < handedOn_) lost_ = true;
  if (n < Lines()) Truncate(n);
  length_ = n;
}

std::size_t LineBuffer::EndOf(std::size_t held) const noexcept {
  return held + 1 < starts_.size() ? starts_[held + 1] : used_;
}

void LineBuffer::Truncate(std::size_t lines) noexcept {
  const std::size_t held = lines > handedOn_ ? lines - handedOn_ : 0;
  if (held >= starts_.size()) return;
  used_ = starts_[held];
  starts_.Truncate(held);
}

std::u16string LineBuffer::operator[](std::size_t i) const {
  std::u16string line;
  if (i >= handedOn_ && i - handedOn_ < starts_.size()) {
    const std::size_t k = i - handedOn_;
    const auto* p = reinterpret_cast<const unsigned char*>(data_);
    line.resize(EndOf(k) - 2 - starts_[k]);  // never more units than bytes
    line.resize(static_cast<std::size_t>(DecodeTo(line.data(), p + starts_[k], p + EndOf(k) - 2) - line.data()));
  }
  return line;
}

bool LineBuffer::Reallocate(std::size_t capacity) noexcept {
  void* p = std::realloc(data_, capacity);
  if (p == nullptr) return false;
  data_ = static_cast<char*>(p);
  capacity_ = capacity;
  return true;
}

void LineBuffer::Grow(std::size_t extra) {
  if (capacity_ - used_ >= extra) return;
  std::size_t want = capacity_ < 4096 ? 4096 : capacity_ * 2;
  if (want - used_ < extra) want = used_ + extra;
  if (!Reallocate(want)) throw std::bad_alloc();
  platform::AdviseLargeBuffer(data_, capacity_);
}

void LineBuffer::Reserve(std::size_t bytes, std::size_t lines) noexcept {
  if (bytes > capacity_ && Reallocate(bytes)) platform::AdviseLargeBuffer(data_, capacity_);
  if (lines > starts_.size()) {
    try {
      starts_.Reserve(lines);
      platform::AdviseLargeBuffer(starts_.Data(), starts_.CapacityBytes());
    } catch (...) {
      // Too much for this machine: the offsets grow step by step instead.
    }
  }
}

bool LineBuffer::Place(std::size_t i) {
  if (i < handedOn_) {
    // That line is in the file already: what the buffer holds can no
    // longer become the file the lines describe.
    lost_ = true;
    Truncate(handedOn_);
    return false;
  }
  if (i < Lines()) Truncate(i);
  while (Lines() < i) AppendLine({});
  return true;
}

void LineBuffer::Store(std::size_t i, std::u16string_view line) {
  if (!Place(i)) return;
  AppendLine(line);
  if (length_ < Lines()) length_ = Lines();
}

void LineBuffer::StoreCopies(std::size_t i, const LineBuffer& from, std::size_t first, std::size_t count) {
  if (count == 0 || !Place(i)) return;
  if (sink_) {
    HandOnWith(from, first, count);
    if (length_ < Lines()) length_ = Lines();
    return;
  }
  const std::size_t begin = from.starts_[first], end = from.EndOf(first + count - 1);
  Grow(end - begin + kMarkSize);
  if (used_ == 0) {
    std::memcpy(data_, kMark, kMarkSize);
    used_ = kMarkSize;
  }
  std::memcpy(data_ + used_, from.data_ + begin, end - begin);
  // Each line keeps its place relative to the first.
  for (std::size_t k = first; k < first + count; ++k) starts_.push_back(used_ + (from.starts_[k] - begin));
  used_ += end - begin;
  // What from knows of all its lines: a flag set needlessly only makes the
  // save convert lines that would have gone as they are, to the same bytes.
  if (!from.ascii_) ascii_ = false;
  if (from.loneSurrogate_) loneSurrogate_ = true;
  Appended();
  if (length_ < Lines()) length_ = Lines();
}

void LineBuffer::Rewind() noexcept {
  starts_.Truncate(0);
  used_ = used_ > 0 ? kMarkSize : 0;
  length_ = 0;
  ascii_ = true;
  loneSurrogate_ = false;
}

void LineBuffer::AppendLine(std::u16string_view line) {
  // At most three bytes per code unit (a pair gives four for two), the
  // mark before the first line and CR LF after every line.
  Grow(line.size() * 3 + kMarkSize + 2);
  if (used_ == 0) {
    std::memcpy(data_, kMark, kMarkSize);
    used_ = kMarkSize;
  }
  starts_.push_back(used_);
  char* out = data_ + used_;
  const std::size_t n = line.size();
  const char16_t* const u = line.data();
  for (std::size_t k = 0; k < n; ++k) {
    // Numbers and codes are ASCII: four units at a time while they last.
    while (k + 4 <= n && (u[k] | u[k + 1] | u[k + 2] | u[k + 3]) < 0x80) {
      out[0] = static_cast<char>(u[k]);
      out[1] = static_cast<char>(u[k + 1]);
      out[2] = static_cast<char>(u[k + 2]);
      out[3] = static_cast<char>(u[k + 3]);
      out += 4;
      k += 4;
    }
    if (k == n) break;
    const char16_t c = line[k];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      continue;
    }
    ascii_ = false;
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (IsHigh(c) && k + 1 < n && IsLow(line[k + 1])) {
      const unsigned cp = 0x10000 + ((unsigned(c) - 0xD800) << 10) + (unsigned(line[k + 1]) - 0xDC00);
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
      ++k;
    } else {
      if (IsHigh(c) || IsLow(c)) loneSurrogate_ = true;
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  *out++ = '\r';
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - data_);
  Appended();
}

void LineBuffer::Appended() {
  if (sink_ && used_ - kMarkSize >= pieceBytes_) HandOn();
}

void LineBuffer::StreamTo(PieceSink sink, bool utf8, std::size_t pieceBytes) {
  sink_ = std::move(sink);
  sinkUtf8_ = utf8;
  pieceBytes_ = pieceBytes == 0 ? 1 : pieceBytes;
  if (sink_ && used_ > kMarkSize && used_ - kMarkSize >= pieceBytes_) HandOn();
}

void LineBuffer::HandOn() {
  sink_(Pieces(Lines(), sinkUtf8_));
  handedOn_ += starts_.size();
  ForgetHeld();
}

void LineBuffer::ForgetHeld() noexcept {
  starts_.Truncate(0);
  // The mark stays at the front of the text, where the next line follows it.
  if (used_ > 0) used_ = kMarkSize;
  ascii_ = true;
  loneSurrogate_ = false;
}

std::size_t LineBuffer::ChunkEnd(std::size_t held, std::size_t end) const noexcept {
  // Whole lines only: no character is split between two conversions.
  std::size_t last = held + 1;
  while (last < end && starts_[last] - starts_[held] < kChunkBytes) ++last;
  return last;
}

// The bytes of some held lines of one buffer's text: the mark (only with
// first 0, as it sits right before the first line), then the held lines
// first to end - 1 (the text itself, or converted a chunk at a time in the
// room of room, the buffer being written), then empties empty lines.
class LineBuffer::PieceMaker {
 public:
  PieceMaker(const LineBuffer& text, const LineBuffer& room, std::size_t first, std::size_t end,
             std::size_t empties, bool mark, bool utf8)
      : b_(&text),
        room_(&room),
        utf8_(utf8),
        mark_(mark),
        direct_(utf8 ? !text.loneSurrogate_ : text.ascii_),
        line_(first),
        end_(end),
        empties_(empties) {}

  bool Next(std::string_view& piece) {
    const bool more = Make(piece);
    // Streaming keeps the room for the next piece; a whole save is done.
    if (!more && !room_->sink_) {
      std::u16string().swap(room_->scratchUnits_);
      std::string().swap(room_->scratchBytes_);
    }
    return more;
  }

 private:
  bool Make(std::string_view& piece) {
    if (line_ < end_ && direct_) {
      // The mark sits right before the first line.
      const std::size_t begin = mark_ ? 0 : b_->starts_[line_];
      piece = std::string_view(b_->data_ + begin, To(end_) - begin);
      mark_ = false;
      line_ = end_;
      return true;
    }
    if (mark_) {
      piece = std::string_view(kMark, kMarkSize);
      mark_ = false;
      return true;
    }
    std::string& bytes = room_->scratchBytes_;
    bytes.clear();
    if (line_ < end_) {
      const std::size_t last = b_->ChunkEnd(line_, end_);
      const std::size_t from = b_->starts_[line_], to = To(last);
      if (utf8_) {
        bytes.assign(b_->data_ + from, to - from);
        ReplaceLoneSurrogates(bytes);
      } else {
        const auto* p = reinterpret_cast<const unsigned char*>(b_->data_);
        AppendAnsiOf(bytes, room_->scratchUnits_, p + from, p + to);
      }
      line_ = last;
    } else if (empties_ > 0) {
      const std::size_t k = empties_ < 65536 ? empties_ : 65536;
      for (std::size_t i = 0; i < k; ++i) bytes += "\r\n";
      empties_ -= k;
    } else {
      return false;
    }
    piece = bytes;
    return true;
  }

  // Where held line `held` starts, or the end of the text past the last.
  std::size_t To(std::size_t held) const { return held < b_->starts_.size() ? b_->starts_[held] : b_->used_; }

  const LineBuffer* b_;     // the text
  const LineBuffer* room_;  // whose room the conversions use
  bool utf8_;
  bool mark_;
  bool direct_;
  std::size_t line_;  // the next held line
  std::size_t end_;   // the held line after the last to write
  std::size_t empties_;
};

platform::BytePieces LineBuffer::Pieces(std::size_t n, bool utf8) const {
  const std::size_t wanted = n > handedOn_ ? n - handedOn_ : 0;
  const std::size_t end = wanted < starts_.size() ? wanted : starts_.size();
  return [maker = PieceMaker(*this, *this, 0, end, wanted - end, utf8 && handedOn_ == 0, utf8)](
             std::string_view& piece) mutable { return maker.Next(piece); };
}

void LineBuffer::HandOnWith(const LineBuffer& from, std::size_t first, std::size_t count) {
  // The held lines first, so the order stays; the copied lines then go from
  // from's own text, and only the ones the encoding must change are
  // converted, in this buffer's room.
  PieceMaker held(*this, *this, 0, starts_.size(), 0, sinkUtf8_ && handedOn_ == 0, sinkUtf8_);
  PieceMaker copied(from, *this, first, first + count, 0, false, sinkUtf8_);
  bool heldDone = false;
  sink_([&](std::string_view& piece) {
    if (!heldDone && held.Next(piece)) return true;
    heldDone = true;
    return copied.Next(piece);
  });
  handedOn_ += starts_.size() + count;
  ForgetHeld();
}

}  // namespace q418
