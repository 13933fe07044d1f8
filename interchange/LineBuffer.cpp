#include "LineBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "Platform.h"

namespace q418 {

namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kMarkSize = 3;
// Lines handed to the code-page conversion at once: large enough that the
// calls cost nothing, small enough that the UTF-16 copy stays small.
constexpr std::size_t kAnsiChunkBytes = 1u << 20;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes what AppendLine encoded: UTF-8, where an unpaired surrogate has
// the three-byte form of its own value, so every line reads back unchanged.
// Writes at most end - p units at dst; returns the end of what it wrote.
char16_t* DecodeTo(char16_t* dst, const unsigned char* p, const unsigned char* end) {
  while (p < end) {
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

}  // namespace

LineBuffer::~LineBuffer() { std::free(data_); }

LineBuffer::LineBuffer(LineBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      used_(std::exchange(other.used_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      starts_(std::move(other.starts_)),
      length_(std::exchange(other.length_, 0)),
      ascii_(std::exchange(other.ascii_, true)),
      loneSurrogate_(std::exchange(other.loneSurrogate_, false)) {
  other.starts_ = {};
}

LineBuffer& LineBuffer::operator=(LineBuffer&& other) noexcept {
  if (this != &other) {
    clear();
    std::swap(data_, other.data_);
    std::swap(used_, other.used_);
    std::swap(capacity_, other.capacity_);
    std::swap(starts_, other.starts_);
    std::swap(length_, other.length_);
    std::swap(ascii_, other.ascii_);
    std::swap(loneSurrogate_, other.loneSurrogate_);
  }
  return *this;
}

void LineBuffer::clear() noexcept {
  std::free(data_);
  data_ = nullptr;
  used_ = capacity_ = length_ = 0;
  starts_.clear();
  ascii_ = true;
  loneSurrogate_ = false;
}

void LineBuffer::resize(std::size_t n) {
  if (n < starts_.size()) Truncate(n);
  length_ = n;
}

std::size_t LineBuffer::EndOf(std::size_t line) const noexcept {
  return line + 1 < starts_.size() ? starts_[line + 1] : used_;
}

void LineBuffer::Truncate(std::size_t lines) noexcept {
  if (lines >= starts_.size()) return;
  used_ = starts_[lines];
  starts_.Truncate(lines);
}

std::u16string LineBuffer::operator[](std::size_t i) const {
  std::u16string line;
  if (i < starts_.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(data_);
    line.resize(EndOf(i) - 2 - starts_[i]);  // never more units than bytes
    line.resize(static_cast<std::size_t>(DecodeTo(line.data(), p + starts_[i], p + EndOf(i) - 2) - line.data()));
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

void LineBuffer::Store(std::size_t i, std::u16string_view line) {
  if (i < starts_.size()) Truncate(i);
  while (starts_.size() < i) AppendLine({});
  AppendLine(line);
  if (length_ < starts_.size()) length_ = starts_.size();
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
}

bool LineBuffer::DirectBytes(std::size_t n, bool utf8, std::string_view& bytes) const {
  if (n == 0 || n > starts_.size()) return false;
  const std::size_t end = n < starts_.size() ? starts_[n] : used_;
  if (utf8 && !loneSurrogate_) {
    bytes = std::string_view(data_, end);
    return true;
  }
  // Every ANSI code page keeps ASCII as it is.
  if (!utf8 && ascii_) {
    bytes = std::string_view(data_ + kMarkSize, end - kMarkSize);
    return true;
  }
  return false;
}

std::string LineBuffer::FileBytes(std::size_t n, bool utf8) const {
  const std::size_t stored = n < starts_.size() ? n : starts_.size();
  const std::size_t end = stored < starts_.size() ? starts_[stored] : used_;
  std::string bytes;
  if (utf8) {
    bytes.reserve((stored ? end : kMarkSize) + 2 * (n - stored));
    if (stored == 0) {
      bytes.assign(kMark, kMarkSize);
    } else {
      bytes.assign(data_, end);
      if (loneSurrogate_) ReplaceLoneSurrogates(bytes);
    }
  } else {
    bytes = AnsiBytes(stored);
  }
  for (std::size_t k = stored; k < n; ++k) bytes += "\r\n";
  return bytes;
}

std::size_t LineBuffer::AppendAnsiChunk(std::size_t line, std::size_t n, std::u16string& chunk,
                                         std::string& out) const {
  // Whole lines only: no character is split between two conversions.
  std::size_t last = line + 1;
  while (last < n && starts_[last] - starts_[line] < kAnsiChunkBytes) ++last;
  const std::size_t to = last < starts_.size() ? starts_[last] : used_;
  // The chunk's buffer only grows, so it is cleared once, not per chunk.
  if (chunk.size() < to - starts_[line]) chunk.resize(to - starts_[line]);
  const auto* p = reinterpret_cast<const unsigned char*>(data_);
  const char16_t* const decodedEnd = DecodeTo(chunk.data(), p + starts_[line], p + to);
  out += platform::EncodeAnsi(std::u16string_view(chunk.data(), static_cast<std::size_t>(decodedEnd - chunk.data())));
  return last;
}

std::string LineBuffer::AnsiBytes(std::size_t n) const {
  std::string bytes;
  if (n == 0) return bytes;
  const std::size_t end = n < starts_.size() ? starts_[n] : used_;
  if (ascii_) return std::string(data_ + kMarkSize, end - kMarkSize);
  // An ANSI character never takes more bytes than its UTF-8 form.
  bytes.reserve(end - kMarkSize);
  std::u16string chunk;
  for (std::size_t line = 0; line < n;) line = AppendAnsiChunk(line, n, chunk, bytes);
  return bytes;
}

bool LineBuffer::WriteFile(std::size_t n, bool utf8, const std::function<bool(const platform::BytePieces&)>& write) const {
  std::string_view direct;
  std::string whole;
  if (!DirectBytes(n, utf8, direct) && utf8) {
    whole = FileBytes(n, utf8);
    direct = whole;
  }
  if (utf8 || !direct.empty() || n == 0) {
    bool given = false;
    return write([&](std::string_view& piece) {
      if (given) return false;
      piece = direct;
      given = true;
      return true;
    });
  }
  // Converted to the code page a chunk of lines at a time, so the converted
  // text is never held whole beside the stored one; then the empty lines
  // past the stored ones.
  const std::size_t stored = n < starts_.size() ? n : starts_.size();
  std::size_t line = 0, empties = n - stored;
  std::u16string chunk;
  std::string bytes;
  return write([&](std::string_view& piece) {
    bytes.clear();
    if (line < stored) {
      line = AppendAnsiChunk(line, stored, chunk, bytes);
    } else if (empties > 0) {
      const std::size_t k = empties < 65536 ? empties : 65536;
      for (std::size_t i = 0; i < k; ++i) bytes += "\r\n";
      empties -= k;
    } else {
      return false;
    }
    piece = bytes;
    return true;
  });
}

}  // namespace q418
