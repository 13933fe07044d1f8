// Text files: loading whole or line by line, splitting into lines, saving
// lines, and the atomic write of bytes, whole or in pieces, through
// AtomicFileWriter. The decoding is the codecs' (TextCodec.h); the file
// calls are the platform's (PlatformDetail.h).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "Platform.h"
#include "PlatformDetail.h"
#include "TextCodec.h"
#include "Utf16Units.h"

namespace q418::platform {

namespace {

// Checks the mark and cuts the text at its first NUL; bytes keeps the text
// from 'begin' on.
TextEncoding PrepareText(std::string& bytes, std::size_t& begin) {
  const TextEncoding encoding = detail::DetectEncoding(bytes, begin);
  const std::string_view text = std::string_view(bytes).substr(begin);
  bytes.resize(begin + detail::FindNul(text, encoding));
  return encoding;
}

// Where the first surrogate without its other half stands in text; npos
// for none.
std::size_t FirstLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
      continue;
    }
    if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) return i;
  }
  return std::u16string_view::npos;
}

}  // namespace

namespace detail {

LoadStatus ReadWholeFile(const std::u16string& path, std::string& bytes, std::string& error, bool streams) {
  bytes.clear();
  std::intptr_t handle = -1;
  std::uint64_t size = 0;
  const LoadStatus status = OpenForReading(path, handle, size, error, streams);
  if (status != LoadStatus::Ok) return status;
  // One read of the size reported; more reads only if the file grew.
  std::size_t used = 0;
  bytes.resize(static_cast<std::size_t>(size) + 1);
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const std::ptrdiff_t got = ReadSome(handle, bytes.data() + used, bytes.size() - used, error);
    if (got < 0) {
      CloseReading(handle);
      bytes.clear();
      return LoadStatus::Unreadable;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  CloseReading(handle);
  bytes.resize(used);
  return LoadStatus::Ok;
}

}  // namespace detail

LoadedText LoadTextFile(const std::u16string& path) {
  LoadedText result;
  std::string bytes;
  result.status = detail::ReadWholeFile(path, bytes, result.error);
  if (result.status != LoadStatus::Ok) return result;
  std::size_t begin = 0;
  result.encoding = PrepareText(bytes, begin);
  const std::string_view text = std::string_view(bytes).substr(begin);
  result.text.reserve(detail::IsUtf16(result.encoding) ? text.size() / 2 + 1 : text.size());
  detail::AppendDecoded(result.text, text, result.encoding);
  return result;
}

LoadedText LoadUtf8TextFile(const std::u16string& path, bool streams) {
  LoadedText result;
  std::string bytes;
  result.status = detail::ReadWholeFile(path, bytes, result.error, streams);
  if (result.status != LoadStatus::Ok) return result;
  std::size_t begin = 0;
  result.encoding = detail::DetectEncoding(bytes, begin);
  const std::string_view text = std::string_view(bytes).substr(begin);
  if (detail::IsUtf16(result.encoding)) {
    detail::AppendDecoded(result.text, text, result.encoding);
    result.badTextAt = FirstLoneSurrogate(result.text);
    return result;
  }
  result.encoding = TextEncoding::Utf8;
  const std::size_t valid = detail::ValidUtf8Length(text);
  detail::AppendUtf8(result.text, text.substr(0, valid));
  if (valid < text.size()) {
    result.badTextAt = result.text.size();
    detail::AppendUtf8(result.text, text.substr(valid));
  }
  return result;
}

TextLineReader::TextLineReader(std::size_t chunkBytes) : chunk_(chunkBytes < 4 ? 4 : chunkBytes) {}

TextLineReader::~TextLineReader() { Finish(); }

void TextLineReader::Finish() {
  atEnd_ = true;
  if (ownsFile_) detail::CloseReading(file_);
  file_ = -1;
  ownsFile_ = false;
}

LoadStatus TextLineReader::Open(const std::u16string& path) {
  Finish();
  error_.clear();
  size_ = 0;
  const LoadStatus status = detail::OpenForReading(path, file_, size_, error_);
  ownsFile_ = true;
  return Start(status);
}

LoadStatus TextLineReader::Open(const SourceFile& file) {
  Finish();
  error_ = file.Error();
  file_ = file.Handle();
  size_ = file.Stamp().size;
  return Start(file.IsOpen() ? LoadStatus::Ok : LoadStatus::Missing);
}

// Reads the first bytes of the file just opened (status) for its mark.
LoadStatus TextLineReader::Start(LoadStatus status) {
  failed_ = false;
  pos_ = end_ = scanned_ = 0;
  base_ = 0;
  encoding_ = TextEncoding::Ansi;
  if (status != LoadStatus::Ok) {
    file_ = -1;
    std::string().swap(buf_);
    return status;
  }
  atEnd_ = false;
  // A file shorter than a piece gets a buffer of its size, and one byte more
  // so that the end shows in the next read, rather than a whole piece to
  // zero-fill. The size is only a hint: a file that grew since is read on
  // in pieces of that size, a longer line doubles the buffer as before.
  buf_.resize(size_ > 0 && size_ < chunk_ ? static_cast<std::size_t>(size_) + 1 : chunk_);
  // Enough bytes for the longest mark, unless the file is shorter.
  while (end_ < 3 && Fill()) {
  }
  if (failed_) {
    std::string().swap(buf_);
    return LoadStatus::Unreadable;
  }
  std::size_t markLength = 0;
  encoding_ = detail::DetectEncoding(std::string_view(buf_.data(), end_), markLength);
  pos_ = scanned_ = markLength_ = markLength;
  CutAtNul();
  return LoadStatus::Ok;
}

// Reads the next piece behind the bytes held; false when nothing came.
bool TextLineReader::Fill() {
  if (atEnd_) return false;
  if (pos_ > 0) {
    // Lines start on a code unit, so the moved bytes keep their alignment.
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    base_ += pos_;
    end_ -= pos_;
    scanned_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than the buffer
  const std::ptrdiff_t got = detail::ReadSome(file_, buf_.data() + end_, buf_.size() - end_, error_);
  if (got <= 0) {
    failed_ = got < 0;
    Finish();
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

// The text ends at its first NUL. NULs that only pad the end of the file
// are harmless; a NUL at the very start or one with any other character
// after it would silently drop the rest of the text, so the read fails.
void TextLineReader::CutAtNul() {
  const std::string_view fresh(buf_.data() + scanned_, end_ - scanned_);
  const std::size_t nul = detail::FindNul(fresh, encoding_);
  if (nul < fresh.size()) {
    const std::size_t at = scanned_ + nul;
    const bool atStart = base_ + at == markLength_;
    const bool padding = !atStart && RestIsNul(at, end_);
    end_ = at;
    if (!padding) {
      failed_ = true;
      error_ = atStart ? kNulAtStart : kNulInText;
    }
    Finish();
  }
  // A UTF-16 unit split by the end of the piece is searched with the next one.
  scanned_ = detail::IsUtf16(encoding_) ? scanned_ + fresh.size() / 2 * 2 : end_;
}

// True when the bytes held from offset from to held and every byte of the
// file after them are zero; reads the rest of the file to know, into the
// buffer behind from.
bool TextLineReader::RestIsNul(std::size_t from, std::size_t held) {
  const auto allZero = [](const char* p, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
      if (p[k] != 0) return false;
    return true;
  };
  if (!allZero(buf_.data() + from, held - from)) return false;
  if (from == buf_.size()) buf_.resize(buf_.size() + chunk_);
  for (;;) {
    std::string ignored;
    const std::ptrdiff_t got = detail::ReadSome(file_, buf_.data() + from, buf_.size() - from, ignored);
    if (got < 0) return false;  // unread bytes might not be zero
    if (got == 0) return true;
    if (!allZero(buf_.data() + from, static_cast<std::size_t>(got))) return false;
  }
}

bool TextLineReader::Exhausted() {
  if (pos_ < end_ || !atEnd_) return false;
  std::string().swap(buf_);  // the bytes are no longer needed
  return true;
}

bool TextLineReader::NextLine(std::u16string& line, std::size_t maxBytes) {
  line.clear();
  const std::size_t unit = detail::IsUtf16(encoding_) ? 2 : 1;
  if (maxBytes != std::string::npos) maxBytes = maxBytes / unit * unit;
  std::string head;  // the start of a line longer than maxBytes
  bool passing = false;  // the rest of such a line is being read past
  for (;;) {
    if (Exhausted()) {
      if (!passing) return false;
      detail::AppendDecoded(line, head, encoding_);  // the text ended inside the long line
      return true;
    }
    const std::string_view text(buf_.data(), end_);
    std::size_t breakLength = 0;
    const std::size_t at = detail::FindBreak(text, pos_, encoding_, breakLength);
    if (!atEnd_ && detail::BreakMayGrow(text, at, breakLength, encoding_)) {
      // What is held of the line before a break that may still grow, or
      // its whole units when there is none, is line; past maxBytes it is
      // dropped, the start kept aside.
      const std::size_t lineEnd = breakLength == 0 ? pos_ + (end_ - pos_) / unit * unit : at;
      if (passing || lineEnd - pos_ > maxBytes) {
        if (!passing) head.assign(text.substr(pos_, maxBytes));
        passing = true;
        pos_ = lineEnd;
      }
      if (Fill()) CutAtNul();
      continue;
    }
    const std::string_view kept = passing ? std::string_view(head) : text.substr(pos_, std::min(at - pos_, maxBytes));
    detail::AppendDecoded(line, kept, encoding_);
    pos_ = breakLength == 0 ? end_ : at + breakLength;
    return true;
  }
}

bool TextLineReader::NextPiece(std::string& piece, std::uint64_t& offset, std::size_t maxBytes) {
  piece.clear();
  for (;;) {
    if (Exhausted()) return false;
    const std::string_view text(buf_.data(), end_);
    const std::size_t cut = detail::PieceEnd(text, pos_, maxBytes, atEnd_, encoding_);
    if (cut == std::string_view::npos) {
      if (Fill()) CutAtNul();
      continue;
    }
    piece.assign(text.substr(pos_, cut - pos_));
    offset = base_ + pos_;
    pos_ = cut;
    return true;
  }
}

bool AppendPieceLine(std::string_view piece, TextEncoding encoding, std::size_t& pos, std::u16string& line) {
  if (pos >= piece.size()) return false;
  // The piece ends after a whole break or at the end of the text, so every
  // break in it is found as NextLine finds it in the bytes it holds.
  std::size_t breakLength = 0;
  const std::size_t at = detail::FindBreak(piece, pos, encoding, breakLength);
  detail::AppendDecoded(line, piece.substr(pos, at - pos), encoding);
  pos = breakLength == 0 ? piece.size() : at + breakLength;
  return true;
}

std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  return lines;
}

// Encodes every line straight into one buffer (no joined copy of the text)
// and writes that buffer in one piece.
bool SaveTextLines(const std::u16string& path, const std::vector<std::u16string>& lines, bool utf8,
                   std::string* error) {
  std::string bytes;
  if (utf8) {
    std::size_t total = 3;
    for (const auto& l : lines) total += detail::Utf8Length(l) + 2;
    bytes.resize(total);
    char* dst = bytes.data();
    *dst++ = '\xEF';
    *dst++ = '\xBB';
    *dst++ = '\xBF';
    for (const auto& l : lines) {
      dst = detail::PutUtf8(dst, l);
      *dst++ = '\r';
      *dst++ = '\n';
    }
  } else {
    std::size_t most = 0;
    for (const auto& l : lines) most += 2 * l.size() + 2;
    bytes.reserve(most);
    for (const auto& l : lines) {
      detail::AppendEncodedAnsi(bytes, l);
      bytes += "\r\n";
    }
  }
  return WriteFileAtomic(path, bytes, error);
}

bool WriteFileAtomic(const std::u16string& path, std::string_view bytes, std::string* error) {
  bool given = false;
  return WriteFileAtomicPieces(
      path,
      [&](std::string_view& piece) {
        if (given) return false;
        piece = bytes;
        given = true;
        return true;
      },
      error);
}

bool WriteFileAtomicPieces(const std::u16string& path, const BytePieces& next, std::string* error) {
  return WriteFileAtomicPieces(WriteTarget{path}, next, error);
}

bool WriteFileAtomicPieces(const WriteTarget& target, const BytePieces& next, std::string* error) {
  AtomicFileWriter file;
  if (file.Open(target) && file.WritePieces(next) && file.Commit()) return true;
  if (error != nullptr) *error = file.Error();
  return false;
}

namespace {

std::atomic<WriteSeam> g_writeSeam{nullptr};

}  // namespace

WriteSeam SetWriteSeam(WriteSeam seam) { return g_writeSeam.exchange(seam); }

namespace detail {

void AtWritePoint(WritePoint point) {
  if (const WriteSeam seam = g_writeSeam.load()) seam(point);
}

}  // namespace detail

SourceFile::~SourceFile() { Close(); }

void SourceFile::Close() noexcept {
  // Closing the file ends the lock.
  detail::CloseReading(handle_);
  handle_ = -1;
  locked_ = false;
}

LoadStatus SourceFile::Open(const std::u16string& path, bool lock, bool streams) {
  Close();
  path_ = path;
  opened_ = false;
  streams_ = streams;
  stream_ = false;
  // A run that held the lock meanwhile has renamed its result over the
  // name: the lock then came with the file it replaced, and the one that
  // now has the name is read (and locked) instead.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const LoadStatus status = OpenOnce(lock);
    missing_ = status == LoadStatus::Missing && error_ == kNoSuchFile;
    if (status != LoadStatus::Ok || !lock || stream_ || Unchanged(error_)) return status;
    Close();
  }
  return LoadStatus::Unreadable;
}

bool SourceFile::Reopen() {
  if (IsOpen()) return true;
  std::uint64_t size = 0;
  const LoadStatus status = detail::OpenForReading(path_, handle_, size, error_);
  if (status == LoadStatus::Missing) error_ = kChangedSinceRead;
  return status == LoadStatus::Ok;
}

AtomicFileWriter::~AtomicFileWriter() { Abort(); }

bool AtomicFileWriter::Open(const std::u16string& path) { return Open(WriteTarget{path}); }

bool AtomicFileWriter::Begin(const std::u16string& path) {
  Abort();
  target_ = path;
  final_.clear();
  source_ = nullptr;
  mustBeNew_ = false;
  written_ = started_ = 0;
  error_.clear();
  if (detail::IsUnusablePath(path)) return Fail("invalid file name");
  return true;
}

// The first failure ends the write: the temporary file goes at once and the
// reason stays for Error().
bool AtomicFileWriter::Fail(std::string reason) {
  Abort();
  error_ = std::move(reason);
  return false;
}

bool AtomicFileWriter::WritePieces(const BytePieces& next) {
  while (IsOpen()) {
    std::string_view piece;
    try {
      if (!next(piece)) return true;
    } catch (...) {
      return Fail(CaughtReason());
    }
    if (!Write(piece)) return false;
  }
  return false;
}

}  // namespace q418::platform
