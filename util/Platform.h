// Everything that differs between Windows and POSIX, behind one small
// interface: locale-aware upper-casing, the ANSI code page, whole-file text
// loading and atomic saving, path delimiters and file queries, the Escape
// key and the executable's path. Paths are UTF-16 like every other text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace q418::platform {

// Upper-cases in the user's locale; never changes the length in code units
// (a character whose upper case has another length stays as it is).
std::u16string UpperCase(std::u16string_view s);

// The system's ANSI code page (Windows numbering: 932, 1252, ...).
unsigned AnsiCodePage();
// Decodes bytes in the ANSI code page as Windows does: a lead byte takes
// the byte after it unless that is a NUL, and what the code page does not
// map (a pair, a lead byte alone) becomes its default character, U+30FB in
// code page 932 and "?" in the others.
std::u16string DecodeAnsi(std::string_view bytes);
// Encodes in the ANSI code page; unrepresentable characters become "?".
// Code page 932 writes the JIS forms 〜 ‖ − ¢ £ ¬ as its own forms
// (Cp932Forms.h).
std::string EncodeAnsi(std::u16string_view text);
// The same, appended to out: a text converted piece by piece reuses the room.
void AppendAnsi(std::string& out, std::u16string_view text);
// Whether the ANSI code page can hold the character cp (a code point): its
// encoding would put no default character in its place, and it decodes
// back to cp rather than to a look-alike. False for a surrogate and for
// anything beyond U+10FFFF.
bool AnsiCanHold(char32_t cp);
// Whether the ANSI code page writes every character below U+0080 as that
// one byte, as the code pages of Windows do; asked of the conversion once.
bool AnsiKeepsAscii();

// Conversions used at the edges (arguments, paths, messages).
std::u16string FromUtf8(std::string_view bytes);   // invalid input -> U+FFFD
std::string ToUtf8(std::u16string_view text);      // lone surrogates -> U+FFFD

// File-system names as POSIX has them: bytes, mostly UTF-8, but any byte
// except NUL may appear. PathFromBytes decodes UTF-8 and keeps each byte that
// is not part of a valid sequence as a lone low surrogate U+DC80 to U+DCFF
// (0xDC00 + the byte); PathToBytes writes those back as their bytes, so
// bytes -> UTF-16 -> bytes gives the same bytes and such a folder still
// works. For names only: as text, such a surrogate means nothing (ToUtf8
// writes it as U+FFFD). Windows names are UTF-16 and need neither.
std::u16string PathFromBytes(std::string_view bytes);
std::string PathToBytes(std::u16string_view path);

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The reasons a TextLineReader gives for a text that a NUL cuts short: one
// after some text, and one where the text begins (a file of NULs too).
inline constexpr char kNulInText[] = "a NUL character cuts the text short";
inline constexpr char kNulAtStart[] = "the text begins with a NUL character";

// The reason an atomic write gives for a target it leaves alone because
// the file is read-only: no write permission for its owner (POSIX, also
// for root) or the read-only attribute (Windows).
inline constexpr char kReadOnlyFile[] = "the file is read-only";

// The reason given for work that ran out of memory. Short enough to be held
// without allocating, so that it can be reported when nothing more can be.
inline constexpr char kOutOfMemory[] = "out of memory";
// Inside a handler, the reason the exception being handled stands for:
// kOutOfMemory for std::bad_alloc and for a size past what a string or a
// table can hold (std::length_error), what() of any other std::exception,
// "" for anything else.
std::string CaughtReason() noexcept;

enum class LoadStatus {
  Ok,          // read and decoded
  Missing,     // no file of that name (or it is a folder)
  Unreadable,  // it exists but could not be opened or read
};

// The reasons given with Missing: nothing of that name, and a folder.
inline constexpr char kNoSuchFile[] = "no such file";
inline constexpr char kNotRegularFile[] = "not a regular file";

struct LoadedText {
  LoadStatus status = LoadStatus::Missing;
  TextEncoding encoding = TextEncoding::Ansi;  // from the byte-order mark
  std::u16string text;  // decoded, without the mark, cut at the first NUL
  std::string error;    // why, when status is not Ok (kNoSuchFile, kNotRegularFile or the system's reason)
  // LoadUtf8TextFile only: where in text the U+FFFD stands that the first
  // invalid UTF-8 sequence became, or, in UTF-16, the first lone surrogate
  // (half of a pair without its other half); npos when there is none.
  std::size_t badTextAt = std::u16string::npos;
};

// The process's standard input and output.
enum class StandardStream { Input, Output };
// Whether path leads to that standard stream through its descriptor's link
// (/dev/stdin, /dev/fd/1, /proc/self/fd/0 on Linux); never on Windows.
bool NamesStandardStream(const std::u16string& path, StandardStream which);
// Whether SourceFile::Open with streams would read path as a stream: "-",
// a name of no regular file (and no folder), or one reached through a
// descriptor. Asked of the name without opening it, so that a FIFO is not
// waited for only to be refused.
bool NamesStream(const std::u16string& path);

// The reason a write gives for a target that was read as a stream.
inline constexpr char kStreamInPlace[] = "cannot rewrite a stream in place";

// The reason a write gives when the file it would replace is no longer the
// one that was read: its name leads elsewhere or nowhere, or it was
// written to since.
inline constexpr char kChangedSinceRead[] = "it was changed by another program after it was read";

// What a file was when it was opened: which file (device and inode, or
// volume and file ID), its size and its modification time. A write to the
// file, a truncation or a file renamed over its name makes another stamp.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t id = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own unit
  bool SameFile(const FileStamp& other) const { return volume == other.volume && id == other.id; }
  bool operator==(const FileStamp&) const = default;
};

// A file that is read and then replaced, known from its opening on by its
// handle: the name is resolved once, by opening it, so the system follows
// the links with its own protections, and what is read and what the write
// replaces is that one file, whatever the name leads to meanwhile. Its path
// comes from the handle, never from following the links by hand.
class SourceFile {
 public:
  SourceFile() = default;
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Opens path for reading, as OpenForReading (a folder counts as missing;
  // Error() says why it is not Ok). lock: also takes the advisory lock
  // (see Lock) and, should the name meanwhile lead to another file (the
  // one that the lock's last holder renamed over it), opens that one.
  // streams: a pipe, a device and "-" (the standard input) are read too,
  // as a stream (IsStream), which is never replaced or locked.
  LoadStatus Open(const std::u16string& path, bool lock = false, bool streams = false);
  // Read as a stream: no regular file, or one reached through a
  // descriptor ("-", /dev/stdin, /proc/self/fd/N), which is not replaced
  // in place even when it leads to a regular file.
  bool IsStream() const noexcept { return stream_; }
  // Closes the file (which ends the lock) and keeps what is known of it,
  // for a write that reopens it later (Reopen), as the dialog does: a file
  // held open could not be replaced by another program on Windows.
  void Close() noexcept;
  // Opens the file of the last successful Open again; false with
  // kChangedSinceRead when its name leads to nothing any more (else the
  // system's reason). Unchanged tells whether it is still that file.
  bool Reopen();
  bool IsOpen() const noexcept { return handle_ != -1; }
  // Whether an Open succeeded, so that the file is known.
  bool WasOpened() const noexcept { return opened_; }
  // Whether the last Open found nothing of that name: a write to it then
  // makes a new file only while there still is none.
  bool WasMissing() const noexcept { return missing_; }
  std::intptr_t Handle() const noexcept { return handle_; }
  // The name given to Open, and the file's own full path as the system
  // gives it for the handle.
  const std::u16string& Path() const noexcept { return path_; }
  const std::u16string& FinalPath() const noexcept { return final_; }
  const FileStamp& Stamp() const noexcept { return stamp_; }
  const std::string& Error() const noexcept { return error_; }

  // Takes an exclusive advisory lock on the file, waiting while another
  // process holds one; it lasts until Close. Other instances of this
  // program honour it; nothing else is kept out. True at once when held,
  // and on a file system that has no locks (nothing is locked then).
  bool Lock();
  // Whether the file is still as it was opened: its name leads to it, and
  // its size and modification time are those of the opening. False with
  // the reason in error: kChangedSinceRead, or the system's.
  bool Unchanged(std::string& error) const;

 private:
  LoadStatus OpenOnce(bool lock);
  std::intptr_t handle_ = -1;
  std::u16string path_;
  std::u16string final_;
  FileStamp stamp_;
  std::string error_;
  bool locked_ = false;
  bool opened_ = false;
  bool missing_ = false;
  bool streams_ = false;
  bool stream_ = false;
};

// Where a write goes: a name, and, when the write replaces the file that
// was read from that name, that file (open until the write ends), so that
// nothing but that file is ever replaced.
struct WriteTarget {
  // A name alone converts: most writes replace whatever it leads to.
  WriteTarget(std::u16string name, SourceFile* read = nullptr) : path(std::move(name)), source(read) {}
  // The process's standard output as it stands: its offset and append mode
  // kept, never emptied or opened again by a name.
  static WriteTarget StandardOutput() {
    WriteTarget target(u"-");
    target.standardOutput = true;
    return target;
  }
  std::u16string path;
  SourceFile* source;
  bool standardOutput = false;
};

// Reads a whole text file in one piece and decodes it: UTF-8, UTF-16 LE or
// UTF-16 BE by the byte-order mark, otherwise the ANSI code page. Invalid
// sequences decode to U+FFFD (in the ANSI code page as DecodeAnsi has
// them); decoding never fails as a whole.
LoadedText LoadTextFile(const std::u16string& path);

// Reads a text file that a person wrote rather than the host: UTF-8, UTF-16
// LE or UTF-16 BE by the byte-order mark as LoadTextFile, but UTF-8 without
// one (encoding says Utf8 then), whatever the ANSI code page. Nothing is cut
// at a NUL: it stays in the text as U+0000, for the caller to refuse rather
// than silently lose what follows it. streams: as for SourceFile::Open.
LoadedText LoadUtf8TextFile(const std::u16string& path, bool streams = false);

// Reads a text file piece by piece and hands out its decoded lines one at a
// time, so that a large file is never held whole, neither as bytes nor
// decoded. Same decoding and line rules as LoadTextFile: the byte-order
// mark decides the encoding, the text ends at its first NUL. Unlike
// LoadTextFile it refuses a text that a NUL cuts short: a NUL at the start
// of the text, or one followed by anything but NULs, makes the read fail
// (Failed(), with kNulAtStart or kNulInText as the reason); NULs that only pad the end of
// the file just end the text.
class TextLineReader {
 public:
  // chunkBytes: the size of each read (tests use tiny ones).
  explicit TextLineReader(std::size_t chunkBytes = std::size_t{1} << 20);
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  LoadStatus Open(const std::u16string& path);
  // Reads file, which stays open when the reader is done (file outlives it).
  LoadStatus Open(const SourceFile& file);
  TextEncoding Encoding() const { return encoding_; }
  // The system's reason after Open gave Unreadable, or after Failed().
  const std::string& Error() const { return error_; }
  // Decodes the next line into line (its buffer is reused); false at the end
  // of the text, at the first NUL, or when a read failed.
  bool NextLine(std::u16string& line) { return NextLine(line, std::string::npos); }
  // The same, but of a line longer than maxBytes bytes only the first
  // maxBytes (whole code units) are decoded; the rest is read past, up to
  // the line's break, without being held, so that a line of any length
  // costs no more memory than its start.
  bool NextLine(std::u16string& line, std::size_t maxBytes);
  // Hands out the next lines whole, as their bytes in Encoding(), for a
  // caller that decodes them elsewhere (AppendPieceLine), so that pieces of
  // a large file can be decoded on several threads: the lines that end
  // within maxBytes, or the first line alone when it is longer, or the rest
  // of the text. A piece ends after a line break (a CR only once the next
  // unit is known, as CR LF is one break) or at the end of the text; its
  // lines are those NextLine would hand out. piece's buffer is reused;
  // offset is the file position of its first byte. False at the end of the
  // text, as NextLine; the two may take turns.
  bool NextPiece(std::string& piece, std::uint64_t& offset, std::size_t maxBytes);
  // A read after Open failed: the lines handed out are not the whole text.
  bool Failed() const { return failed_; }
  // Progress in bytes: how far the lines handed out reach, of how many
  // (the size of the file when it was opened).
  std::size_t BytesDone() const { return static_cast<std::size_t>(base_ + pos_); }
  std::size_t BytesTotal() const { return static_cast<std::size_t>(size_); }

 private:
  LoadStatus Start(LoadStatus status);
  bool Fill();
  void CutAtNul();
  // True, with the buffer given back, when every byte was handed out.
  bool Exhausted();
  bool RestIsNul(std::size_t from, std::size_t held);
  void Finish();

  std::size_t chunk_;
  std::string buf_;          // bytes base_ to base_ + end_ of the file
  std::size_t pos_ = 0;      // start of the next line in buf_
  std::size_t end_ = 0;      // bytes in buf_
  std::size_t scanned_ = 0;  // bytes of buf_ searched for a NUL
  std::uint64_t base_ = 0;
  std::uint64_t size_ = 0;
  std::size_t markLength_ = 0;  // bytes of the byte-order mark
  std::intptr_t file_ = -1;
  bool ownsFile_ = false;
  TextEncoding encoding_ = TextEncoding::Ansi;
  std::string error_;
  bool atEnd_ = true;  // no further bytes come: end of file, a NUL or a failed read
  bool failed_ = false;
};

// Decodes the line of piece (bytes TextLineReader::NextPiece handed out, in
// encoding) that starts at byte pos, appends it to line and moves pos past
// its break; false when pos is at the end of piece. Line by line, the same
// text NextLine gives.
bool AppendPieceLine(std::string_view piece, TextEncoding encoding, std::size_t& pos, std::u16string& line);

// Splits decoded text into lines at CR LF, lone CR and lone LF. A last line
// without a break counts; a text that ends with a break has no empty line
// after it. The views point into text.
std::vector<std::u16string_view> SplitLines(std::u16string_view text);

// Writes bytes atomically: to a new temporary file in the same folder,
// flushed to disk, then renamed over the target. On failure the target is
// untouched, no temporary file is left behind, and error says why.
bool WriteFileAtomic(const std::u16string& path, std::string_view bytes, std::string* error = nullptr);
// Hands out a file's bytes piece by piece: sets piece to the next bytes
// (valid until the next call) and returns true, or returns false at the end.
using BytePieces = std::function<bool(std::string_view& piece)>;
// WriteFileAtomic with the bytes handed out piece by piece, so that a
// converted copy of a large text is never held whole. A piece that cannot
// be made (out of memory) fails the write like a failed write call.
bool WriteFileAtomicPieces(const std::u16string& path, const BytePieces& next, std::string* error = nullptr);
bool WriteFileAtomicPieces(const WriteTarget& target, const BytePieces& next, std::string* error = nullptr);

// The points of an atomic write at which a test's seam runs (SetWriteSeam),
// so that another program's change to the target can be made to land
// between two steps: the temporary file created; every byte written, at the
// start of Commit; the target checked, just before the rename; renamed.
enum class WritePoint { Opened, Committing, Checked, Renamed };
using WriteSeam = void (*)(WritePoint point);
// Installs seam (nullptr: none) for every write; returns the one it replaces.
WriteSeam SetWriteSeam(WriteSeam seam);

// The atomic write in steps, for output that is written while it is being
// made, so that it is never held whole: Open creates a new temporary file
// beside the target (after removing those that killed runs left there),
// readable by its owner only, Write appends to it, Commit gives it the
// target's permissions (and, for root, its owner and group), flushes it to
// disk and renames it over the target. The target is touched only by a
// Commit that succeeds. Abort, or destruction before Commit, removes the
// temporary file. The first failure ends the write at once: the temporary
// file is removed, every later step fails, and Error() gives the system's
// reason. WriteFileAtomic and WriteFileAtomicPieces are this writer.
//
// The target is the file the path names in the end: a symbolic link stays
// and the file it points to is replaced (created, for a link to nothing),
// with the temporary file in that file's folder. A read-only target is
// refused (kReadOnlyFile) and a folder too. On POSIX a target that is no
// regular file (a FIFO, a device) is written straight through: no
// temporary file, flush or rename.
//
// A write that replaces a SourceFile (a WriteTarget with its source) opens
// it again when it was closed, takes the source's lock (until Commit
// ends; on Windows until just before the rename, which no file open
// elsewhere would let through), replaces the file the source has open, in its folder
// (on POSIX through a handle of that folder, so no name is looked up
// twice), and only while it is unchanged (SourceFile::Unchanged, and the
// name in the folder still that file): checked at Open and again just
// before the rename; otherwise it fails with kChangedSinceRead, writing
// nothing, also when the file was deleted. A source that was missing when
// it was opened is made only while there still is no file of its name.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Starts a write of path; a write still open is aborted first.
  bool Open(const std::u16string& path);
  bool Open(const WriteTarget& target);
  // Why Open would refuse path as it stands (a folder, a read-only file),
  // asked without creating or opening anything, for a run that only tells
  // what it would do; "" when it would not.
  static std::string Refusal(const std::u16string& path);
  bool Write(std::string_view bytes);
  // Writes every piece next hands out; a piece that cannot be made (out of
  // memory) fails the write as a failed write call does.
  bool WritePieces(const BytePieces& next);
  bool Commit();
  void Abort() noexcept;
  // From a successful Open until Commit, Abort or a failure.
  bool IsOpen() const noexcept { return handle_ != -1; }
  // The target of the last Open.
  const std::u16string& Target() const noexcept { return target_; }
  // The bytes Write took; on POSIX the last of them, less than 64 KiB, may
  // reach the file only with the next Write or Commit (a failure to write
  // them shows there).
  std::uint64_t BytesWritten() const noexcept { return written_; }
  const std::string& Error() const noexcept { return error_; }

 private:
  // Ends the write: removes the temporary file and keeps reason.
  bool Fail(std::string reason);
  // Ends any write under way and starts afresh for path; false (with the
  // reason set) for a path no file call may see.
  bool Begin(const std::u16string& path);
  // A target given by name only (POSIX: its links followed by hand, as a
  // link may lead to a file still to be made).
  bool OpenNamed(const std::u16string& path);
  // POSIX: opens a target that cannot be replaced by name (no regular
  // file) for writing in place; truncate: a regular file, emptied first.
  bool OpenDirect(const std::string& target, bool truncate);
  // Writes straight into the standard output, through a copy of its handle.
  bool OpenStandardOutput();
  // POSIX: gives the temporary file the mode (and owner) of the target.
  bool TakeTargetsPermissions();
  // Creates the temporary file beside final_ and notes what it takes on.
  bool OpenBeside(bool exists, std::uint32_t mode, std::uint32_t owner, std::uint32_t group);
  // The check before the rename of a write that replaces source_.
  bool SourceUnchanged();
  // The file the rename replaces: target_ with its links followed.
  std::u16string final_;
  std::intptr_t handle_ = -1;
  std::intptr_t folder_ = -1;  // POSIX: the folder of final_, open
  SourceFile* source_ = nullptr;
  bool mustBeNew_ = false;  // the rename may replace no file
  std::u16string target_;
  std::u16string temp_;
  bool direct_ = false;  // straight into a target that is no regular file
  // What the temporary file gets before the rename (POSIX).
  std::uint32_t mode_ = 0;
  bool keepOwner_ = false;
  std::uint32_t owner_ = 0, group_ = 0;
  std::uint64_t written_ = 0;  // bytes Write took, kept_ included
  // POSIX: the last bytes written, short of a block boundary of the file,
  // that the system gets with the next Write or at Commit.
  std::string kept_;
  static constexpr std::uint64_t kBlockBytes = std::uint64_t{64} << 10;
  // Linux: the bytes before started_ are being written to disk already.
  std::uint64_t started_ = 0;
  static constexpr std::uint64_t kStartWritebackBytes = std::uint64_t{1} << 20;
  void StartWriteback(std::uint64_t end);
  std::string error_;
};

// Joins lines, each followed by CR LF, encodes them once (UTF-8 with the
// byte-order mark, or the ANSI code page) and writes them with
// WriteFileAtomic.
bool SaveTextLines(const std::u16string& path, const std::vector<std::u16string>& lines,
                   bool utf8, std::string* error = nullptr);

// n bytes (n > 0) that read as zero, from the system's cleared pages: a
// page costs no memory and no clearing until it is first written. nullptr
// when there is no memory. Given back by FreeZeroed(p, n) alone. Address
// sanitizer builds take them from the heap instead (calloc), where the
// sanitizer sees every access.
void* AllocateZeroed(std::size_t n) noexcept;
void FreeZeroed(void* p, std::size_t n) noexcept;
// Gives the whole pages inside [p, p + n), memory from AllocateZeroed that
// holds zeros only, back to the system: they read as zero again and cost
// nothing until written (Linux; elsewhere, and in address sanitizer
// builds, nothing). For the room past a table's filled part that was
// backed ahead of its filling and will not be filled.
void ReleaseZeroedPages(void* p, std::size_t n) noexcept;

// Tells the system that [p, p + n) is one large buffer filled front to back:
// on Linux it may back it with huge pages, one page fault per 2 MiB instead
// of one per 4 KiB; elsewhere, and for buffers too small to hold a whole
// huge page, nothing. Only a hint: the memory behaves as before.
void AdviseLargeBuffer(void* p, std::size_t n) noexcept;
// Has the system back the whole pages inside [p, p + n) with memory now, as
// a first write to each would, without changing what they hold (Linux 5.14
// on; elsewhere nothing). For a thread that prepares pages ahead of another
// thread filling them, which then finds them ready instead of waiting for
// the system to clear each. Pages no longer mapped are passed over.
void PopulatePages(void* p, std::size_t n) noexcept;
// Whether PopulatePages does anything here, as the system answered a trial
// on one page (asked once): a thread that would call it for nothing need
// not start.
bool CanPopulatePages() noexcept;

// True for a character that separates a path's folders and file name:
// '/' on POSIX; '\\', '/' and ':' (as in "C:name") on Windows.
bool IsPathDelimiter(char16_t c) noexcept;

bool FileExists(const std::u16string& path);   // a file, not a folder; follows links
bool PathExists(const std::u16string& path);   // anything: a file, a folder, a device; follows links
bool RemoveFile(const std::u16string& path);

// Escape key held down right now, as the provider a front end installed
// says (the Win32 dialog asks the system, the Qt dialog its X11 display).
// Without a provider, as in q418-cli, always false: a key held in another
// window must not abort a scripted run.
bool EscapeKeyDown();
using EscapeProvider = bool (*)();
// Installs provider (nullptr: none) and returns the one it replaces.
EscapeProvider SetEscapeProvider(EscapeProvider provider);

// Full path of the running executable.
std::u16string ExecutablePath();

}  // namespace q418::platform
