// The output line buffer of TJGdata: the queued lines as one contiguous UTF-8
// text, each line followed by CR LF and the whole preceded by the UTF-8
// byte-order mark, plus the start offset of every line. The file to write is
// then (nearly always) this text itself, so saving a million lines costs no
// copy, and a line costs its bytes and one offset instead of a string object
// and a heap block of its own.
//
// Seen from outside it behaves like the array of strings it stands for:
// size() is the array length (grown by the caller in steps of 1000), [i] is
// line i, and entries past the stored lines read as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "Platform.h"

namespace q418 {

namespace detail {

// The start offsets of the lines, in units of Narrow while every offset
// fits (4 bytes a line with 32 bits instead of 8: half the memory and half
// the page faults), in std::size_t from the first offset that does not fit:
// then every offset is widened once and stays wide until clear(). So a
// buffer past 4 GiB still works; it costs a copy of the offsets once.
template <class Narrow>
class LineStarts {
 public:
  std::size_t size() const noexcept { return wide_ ? wideStarts_.size() : narrow_.size(); }
  bool Wide() const noexcept { return wide_; }
  std::size_t operator[](std::size_t i) const noexcept { return wide_ ? wideStarts_[i] : narrow_[i]; }
  void push_back(std::size_t offset) {
    if (!wide_ && offset > std::numeric_limits<Narrow>::max()) Widen();
    if (wide_)
      wideStarts_.push_back(offset);
    else
      narrow_.push_back(static_cast<Narrow>(offset));
  }
  // Drops the offsets from n on.
  void Truncate(std::size_t n) noexcept {
    if (n >= size()) return;
    if (wide_)
      wideStarts_.resize(n);
    else
      narrow_.resize(n);
  }
  // Room for n offsets in all (those that fit Narrow); the memory it
  // takes, for AdviseLargeBuffer.
  void Reserve(std::size_t n) {
    if (wide_)
      wideStarts_.reserve(n);
    else
      narrow_.reserve(n);
  }
  void* Data() noexcept { return wide_ ? static_cast<void*>(wideStarts_.data()) : narrow_.data(); }
  std::size_t CapacityBytes() const noexcept {
    return wide_ ? wideStarts_.capacity() * sizeof(std::size_t) : narrow_.capacity() * sizeof(Narrow);
  }
  void clear() noexcept {
    std::vector<Narrow>().swap(narrow_);
    std::vector<std::size_t>().swap(wideStarts_);
    wide_ = false;
  }

 private:
  void Widen() {
    wideStarts_.reserve(narrow_.capacity() > narrow_.size() ? narrow_.capacity() : narrow_.size() * 2);
    wideStarts_.assign(narrow_.begin(), narrow_.end());
    std::vector<Narrow>().swap(narrow_);
    wide_ = true;
  }

  std::vector<Narrow> narrow_;
  std::vector<std::size_t> wideStarts_;
  bool wide_ = false;
};

}  // namespace detail

class LineBuffer {
 public:
  LineBuffer() = default;
  ~LineBuffer();
  LineBuffer(LineBuffer&& other) noexcept;
  LineBuffer& operator=(LineBuffer&& other) noexcept;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Array length: 0 or what resize() set.
  std::size_t size() const noexcept { return length_; }
  bool empty() const noexcept { return length_ == 0; }
  // Sets the array length; stored lines from n on are dropped.
  void resize(std::size_t n);
  // Drops every line and gives the memory back; ends streaming.
  void clear() noexcept;

  // Line i as queued (empty past the stored lines, and for lines already
  // handed on while streaming).
  std::u16string operator[](std::size_t i) const;

  // Stores line i. The lines are stored in order: lines between the last
  // stored one and i are stored empty, and storing at an earlier position
  // drops the lines from there on, as overwriting entry i of an array whose
  // later entries are empty would.
  void Store(std::size_t i, std::u16string_view line);
  // Stores lines i to i + count - 1 as Store would, with the bytes that
  // count held lines of from have from `first` on (from must not be
  // streaming), in one copy: lines made in another buffer, on another
  // thread, cost their copy and no second encoding. While streaming they
  // cost no copy either: they go to the sink at once, after the lines held,
  // straight from from's text (converted where the encoding needs it).
  void StoreCopies(std::size_t i, const LineBuffer& from, std::size_t first, std::size_t count);
  // Drops every line but keeps the room, for a buffer filled again and
  // again; ends nothing else (no streaming is expected).
  void Rewind() noexcept;

  // Number of lines stored (entries 0 to Lines() - 1 may be non-empty),
  // those handed on while streaming included.
  std::size_t Lines() const noexcept { return handedOn_ + starts_.size(); }

  // Room for about bytes of text in about lines lines, taken once before
  // the lines are stored, so that the buffer does not grow step by step
  // (each step of the offsets copies them and holds them twice for a
  // moment). Pages reserved but never filled cost no memory. Only ever
  // grows the room; a request the system refuses is ignored.
  void Reserve(std::size_t bytes, std::size_t lines) noexcept;

  // The bytes of the file that holds lines 0 to n - 1, each followed by
  // CR LF: UTF-8 after its byte-order mark when utf8, else the ANSI code
  // page, with lines past the stored ones written empty. Handed out as
  // pieces (see platform::BytePieces): the stored text itself where it
  // already is the file, else converted a chunk of lines at a time, so no
  // converted copy of the whole text is ever held. While streaming only the
  // lines not yet handed on remain: the pieces then start there, and the
  // mark is left out once it was handed on. The pieces stay valid while the
  // buffer does not change; one Pieces is used at a time.
  platform::BytePieces Pieces(std::size_t n, bool utf8) const;

  // Streaming: for a caller that writes the lines once and never reads them
  // back. From now on, whenever the lines held reach pieceBytes, and with
  // every StoreCopies, their file bytes (in the encoding utf8 selects, as
  // Pieces gives them) go to sink, and the buffer forgets those lines, so
  // it never holds much more than one piece. The lines stay counted (Lines(), size()); the ones handed on
  // read as empty and cannot be changed any more: a Store or resize that
  // would change or drop one sets LostHandedOnLines(). clear() ends it.
  using PieceSink = std::function<void(const platform::BytePieces& pieces)>;
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
  void StreamTo(PieceSink sink, bool utf8, std::size_t pieceBytes = kPieceBytes);
  bool Streaming() const noexcept { return static_cast<bool>(sink_); }
  // Lines 0 to LinesHandedOn() - 1 went to the sink and are gone.
  std::size_t LinesHandedOn() const noexcept { return handedOn_; }
  bool LostHandedOnLines() const noexcept { return lost_; }

 private:
  class PieceMaker;
  // Exchanges every member with other's: the one list of them that the
  // moves and clear() use.
  void Swap(LineBuffer& other) noexcept;
  std::size_t EndOf(std::size_t held) const noexcept;  // after its CR LF
  void Grow(std::size_t extra);
  bool Reallocate(std::size_t capacity) noexcept;
  void Truncate(std::size_t lines) noexcept;
  // Makes line i the next to append (see Store); false when it was handed on.
  bool Place(std::size_t i);
  void AppendLine(std::u16string_view line);
  void Appended();
  void HandOn();
  // Hands on the held lines and then count lines of from, from its line
  // first on, as they stand in from's text: no copy into this buffer.
  void HandOnWith(const LineBuffer& from, std::size_t first, std::size_t count);
  // After a hand-on: no line held, the room kept.
  void ForgetHeld() noexcept;
  // The held lines from held to at most end - 1 whose bytes stay below a
  // conversion chunk (at least one line); returns the first held line after them.
  std::size_t ChunkEnd(std::size_t held, std::size_t end) const noexcept;

  // The text: the byte-order mark, then the lines held. Grown with realloc:
  // a large block then usually grows in place or is remapped, so the buffer
  // is never held twice while it grows.
  char* data_ = nullptr;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  // Where each held line starts in data_: entry k is line handedOn_ + k.
  detail::LineStarts<std::uint32_t> starts_;
  std::size_t length_ = 0;
  bool ascii_ = true;          // no byte above 0x7F in the lines held
  bool loneSurrogate_ = false;  // some line held has an unpaired surrogate
  // The room the conversions of Pieces use, kept from one piece to the
  // next while streaming (fresh room would cost its page faults again with
  // every piece). So only one Pieces at a time converts.
  mutable std::u16string scratchUnits_;
  mutable std::string scratchBytes_;
  // Streaming.
  PieceSink sink_;
  bool sinkUtf8_ = false;
  std::size_t pieceBytes_ = kPieceBytes;
  std::size_t handedOn_ = 0;
  bool lost_ = false;
};

}  // namespace q418
