// POSIX implementation of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif
#ifdef __linux__
#include <linux/openat2.h>
#endif

#include "Platform.h"
#include "PlatformDetail.h"
#include "Cp932Forms.h"
#include "PosixAnsiTables.h"

namespace q418::platform {

namespace {

std::string SystemMessage(int err) { return std::system_category().message(err); }

// The locale name the environment gives for a category: LC_ALL, then the
// category's own variable, then LANG.
std::string EnvironmentLocale(const char* categoryVariable) {
  for (const char* var : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool IsPlainCLocale(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("POSIX.", 0) == 0;
}

// The user's LC_CTYPE as the environment set it at start; the C locale and a
// locale that is not installed fall back to C.UTF-8, whose rules still
// upper-case full-width Latin and Greek letters. Null when even that fails.
locale_t MakeCtypeLocale() {
  locale_t loc = static_cast<locale_t>(nullptr);
  if (!IsPlainCLocale(EnvironmentLocale("LC_CTYPE"))) loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

locale_t CtypeLocale() {
  static const locale_t loc = MakeCtypeLocale();
  return loc;
}

char32_t UpperCodePoint(char32_t cp, locale_t loc) {
  if (loc == static_cast<locale_t>(nullptr)) return (cp >= U'a' && cp <= U'z') ? cp - 32 : cp;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc));
}

constexpr char16_t kInvalid = detail::kAnsiInvalid;
constexpr char16_t kLead = detail::kAnsiLead;

using detail::CodeProbe;
using detail::Unencodable;

// What Windows decodes a byte sequence to that its code page does not map
// (the code page's default Unicode character): KATAKANA MIDDLE DOT in code
// page 932, a question mark in the others.
char16_t UndecodableUnit(unsigned codePage) { return codePage == 932 ? u'\u30FB' : u'?'; }

// The encoding of unit where the code page writes it otherwise than iconv
// does: the JIS forms of code page 932 (Cp932Forms.h); false for the rest.
bool OwnEncoding(unsigned codePage, unsigned unit, std::array<char, 2>& code) {
  const detail::Cp932Form* form = detail::Cp932FormOf(codePage, static_cast<char16_t>(unit));
  if (form == nullptr) return false;
  code = {static_cast<char>(form->lead), static_cast<char>(form->trail)};
  return true;
}

// What Windows decodes single bytes to where iconv knows nothing: the
// private-use characters of its tables (kept so that such a byte is written
// back as it came) and one Hebrew point iconv lacks. An undefined byte 0x80
// to 0x9F of a single-byte code page is the C1 control of the same number
// (see AddWindowsSingles); the double-byte pages list theirs here.
struct WindowsSingle {
  unsigned codePage;
  unsigned char first, last;  // a run of bytes ...
  char16_t unit;              // ... decoding to unit, unit + 1, ...
};
constexpr WindowsSingle kWindowsSingles[] = {
    {874, 0xDB, 0xDE, 0xF8C1},  {874, 0xFC, 0xFF, 0xF8C5},  {1253, 0xAA, 0xAA, 0xF8F9},
    {1253, 0xD2, 0xD2, 0xF8FA}, {1253, 0xFF, 0xFF, 0xF8FB}, {1255, 0xCA, 0xCA, 0x05BA},
    {1255, 0xD9, 0xDF, 0xF88D}, {1255, 0xFB, 0xFC, 0xF894}, {1255, 0xFF, 0xFF, 0xF896},
    {1257, 0xA1, 0xA1, 0xF8FC}, {1257, 0xA5, 0xA5, 0xF8FD}, {932, 0x80, 0x80, 0x0080},
    {932, 0xA0, 0xA0, 0xF8F0},  {932, 0xFD, 0xFF, 0xF8F1},  {936, 0xFF, 0xFF, 0xF8F5},
    {949, 0x80, 0x80, 0x0080},  {949, 0xFF, 0xFF, 0xF8F7},  {950, 0xFF, 0xFF, 0xF8F8},
};

// Fills the single bytes iconv left undefined as Windows decodes them.
void AddWindowsSingles(std::array<char16_t, 256>& single, bool anyLead, unsigned codePage) {
  if (!anyLead) {
    for (unsigned b = 0x80; b < 0xA0; ++b) {
      if (single[b] == kInvalid) single[b] = static_cast<char16_t>(b);
    }
  }
  for (const WindowsSingle& w : kWindowsSingles) {
    if (w.codePage != codePage) continue;
    for (unsigned b = w.first; b <= w.last; ++b) {
      if (single[b] == kInvalid) single[b] = static_cast<char16_t>(w.unit + (b - w.first));
    }
  }
}

// Decodes every single byte with probe (kLead for a lead byte) and the ones
// iconv leaves undefined as Windows does; where nothing knows the code page,
// each byte is its own code unit. Returns whether the code page has lead
// bytes.
bool DecodeSingles(CodeProbe& probe, unsigned codePage, std::array<char16_t, 256>& single) {
  if (!probe.Decodes()) {
    for (unsigned b = 0; b < 256; ++b) single[b] = static_cast<char16_t>(b);
    return false;
  }
  bool anyLead = false;
  for (unsigned b = 0; b < 256; ++b) {
    single[b] = probe.Single(static_cast<unsigned char>(b));
    anyLead = anyLead || single[b] == kLead;
  }
  AddWindowsSingles(single, anyLead, codePage);
  return anyLead;
}

detail::AnsiTables& Tables() {
  static detail::AnsiTables tables(AnsiCodePage());
  return tables;
}

// The whole tables at once, for the tests of the piecewise ones: every
// pair of every lead byte, then the encoding of every code unit checked
// against the finished decoding tables.
void BuildWholeDecodeTables(detail::WholeAnsiTables& t, unsigned codePage) {
  CodeProbe probe(codePage, false);
  const bool anyLead = DecodeSingles(probe, codePage, t.single);
  if (anyLead) {
    t.pairs.assign(256 * 256, kInvalid);
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (t.single[lead] != kLead) continue;
      for (unsigned trail = 0; trail < 256; ++trail) t.pairs[lead * 256 + trail] = probe.Pair(lead, trail);
    }
  }
}

char16_t WholeDecodedUnit(const detail::WholeAnsiTables& t, const std::array<char, 2>& code, std::size_t n) {
  const auto lead = static_cast<unsigned char>(code[0]);
  if (n == 1) return t.single[lead];
  if (t.single[lead] != kLead) return kInvalid;
  return t.pairs[lead * 256u + static_cast<unsigned char>(code[1])];
}

void BuildWholeEncodeTable(detail::WholeAnsiTables& t, unsigned codePage) {
  t.encoded.assign(0x10000, {'?', '\0'});
  t.encodedLength.assign(0x10000, 0);
  CodeProbe probe(codePage, false);
  if (probe.Encodes()) {
    for (unsigned u = 0; u < 0x10000; ++u) {
      if (Unencodable(u)) continue;
      std::array<char, 2>& code = t.encoded[u];
      const std::size_t n = probe.Encoding(static_cast<char16_t>(u), code);
      if (n != 0 && WholeDecodedUnit(t, code, n) == u) t.encodedLength[u] = static_cast<unsigned char>(n);
    }
  }
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (OwnEncoding(codePage, u, t.encoded[u])) t.encodedLength[u] = 2;
  }
  for (unsigned b = 0; b < 256; ++b) {
    const char16_t u = t.single[b];
    if (u >= kLead || t.encodedLength[u] != 0) continue;
    t.encoded[u] = {static_cast<char>(b), '\0'};
    t.encodedLength[u] = 1;
  }
}

std::atomic<EscapeProvider> g_escapeProvider{nullptr};

// Writes all of first and then all of second to fd in as few calls as the
// system allows, continuing after partial writes and signals.
bool WriteAll(int fd, std::string_view first, std::string_view second, int& err) {
  while (!first.empty() || !second.empty()) {
    iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                      {const_cast<char*>(second.data()), second.size()}};
    const ssize_t n = writev(fd, parts, 2);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) {
      err = EIO;
      return false;
    }
    const auto done = static_cast<std::size_t>(n);
    const std::size_t fromFirst = done < first.size() ? done : first.size();
    first.remove_prefix(fromFirst);
    second.remove_prefix(done - fromFirst);
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes, int& err) { return WriteAll(fd, {}, bytes, err); }

// The length limit of one name in a folder.
constexpr std::size_t kNameMax = NAME_MAX;

// Where target's name starts in it.
std::size_t LeafStart(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// What the temporary files of target are named after (TempFileStem).
std::u16string StemOf(const std::string& target) {
  return detail::TempFileStem(PathFromBytes(std::string_view(target).substr(LeafStart(target))), kNameMax, true);
}

// Creates a new file beside target, in its folder (open as folder), that
// no one else has, for writing, readable by its owner only until it gets
// the target's permissions. tempName: its full path.
int CreateTempIn(int folder, const std::string& target, std::string& tempName, int& err) {
  const auto pid = static_cast<std::uint32_t>(getpid());
  const std::string stem = PathToBytes(StemOf(target));
  for (unsigned attempt = 0; attempt < detail::kTempNameAttempts; ++attempt) {
    const std::string leaf = stem + PathToBytes(detail::TempFileSuffix(pid, attempt));
    tempName = target.substr(0, LeafStart(target)) + leaf;
    const int fd = openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  err = errno;
  return -1;
}

std::string FolderOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
}

// The contents of the symbolic link name.
bool ReadLink(const std::string& name, std::string& link, int& err) {
  link.assign(256, '\0');
  for (;;) {
    const ssize_t n = readlink(name.c_str(), link.data(), link.size());
    if (n < 0) {
      err = errno;
      return false;
    }
    if (static_cast<std::size_t>(n) < link.size()) {
      link.resize(static_cast<std::size_t>(n));
      return true;
    }
    link.resize(link.size() * 2);
  }
}

// name with each symbolic link its last part names followed, up to the
// name of a file that is no link or of nothing at all (a link to a file
// yet to be made). Links among the folders above need nothing: the calls
// go through them.
// viaDescriptor: one of the links was the link of an open descriptor
// (/proc/self/fd/1, where /dev/stdout leads).
bool FollowLinks(std::string& name, bool& viaDescriptor, int& err) {
  viaDescriptor = false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    viaDescriptor = viaDescriptor || name.starts_with("/proc/");
    std::string link;
    if (!ReadLink(name, link, err)) return false;
    name = link.starts_with('/') ? link : name.substr(0, LeafStart(name)) + link;
  }
  err = ELOOP;
  return false;
}

// The process's umask. Linux shows it in /proc; elsewhere it can only be
// read by setting it, for a moment.
mode_t CurrentUmask() {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    const std::string_view status(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::size_t at = status.find("Umask:");
    if (at != std::string_view::npos) {
      mode_t mask = 0;
      std::size_t i = at + 6;
      while (i < status.size() && (status[i] == '\t' || status[i] == ' ')) ++i;
      const std::size_t digits = i;
      while (i < status.size() && status[i] >= '0' && status[i] <= '7') mask = mask * 8 + (status[i++] - '0');
      if (i > digits) return mask;
    }
  }
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// The mode a file created with 0666 gets, as a plain write would create it.
std::uint32_t NewFileMode() { return 0666u & ~static_cast<std::uint32_t>(CurrentUmask()); }

// Whether no process of that id runs any more.
bool ProcessEnded(std::uint32_t pid) {
  if (pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;  // not one of ours
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files that earlier writes of target left when their
// process was killed: only names made for target, only plain files (a link
// is never followed), only of processes that no longer run.
void RemoveStaleTemps(int folder, const std::string& target) {
  if (LeafStart(target) == target.size()) return;
  const std::u16string stem = StemOf(target);
  const std::string stemBytes = PathToBytes(stem);
  const int listed = dup(folder);
  DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
  if (dir == nullptr) {
    if (listed >= 0) close(listed);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    if (!std::string_view(entry->d_name).starts_with(stemBytes)) continue;
    const std::uint32_t pid = detail::TempFileOwner(PathFromBytes(entry->d_name), stem);
    if (pid == 0 || !ProcessEnded(pid)) continue;
    struct stat st{};
    if (fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      unlinkat(folder, entry->d_name, 0);
    }
  }
  closedir(dir);
}

// Whether the name's lookup passes through the link of an open descriptor
// (/dev/stdin, /proc/self/fd/N), which the system resolves to the file the
// descriptor has open rather than by a name.
bool LeadsThroughDescriptor(const std::string& name) {
#if defined(__linux__) && defined(SYS_openat2)
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_NO_MAGICLINKS;
  const long fd = syscall(SYS_openat2, AT_FDCWD, name.c_str(), &how, sizeof how);
  if (fd >= 0) close(static_cast<int>(fd));
  if (fd >= 0 || errno != ENOSYS) return fd < 0 && errno == ELOOP && access(name.c_str(), F_OK) == 0;
#endif
  // Without openat2: the names the system gives those links.
  for (const char* start : {"/dev/stdin", "/dev/stdout", "/dev/stderr", "/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"})
    if (name.starts_with(start)) return true;
  return false;
}

FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.volume = static_cast<std::uint64_t>(st.st_dev);
  stamp.id = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
#ifdef __APPLE__
  stamp.modified = static_cast<std::int64_t>(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
  stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
  return stamp;
}

// The full path of the file fd has open, as the system keeps it for the
// descriptor; fallback where it does not say.
std::string PathOfDescriptor(int fd, const std::string& fallback) {
#ifdef __linux__
  std::string path;
  int err = 0;
  if (ReadLink("/proc/self/fd/" + std::to_string(fd), path, err) && path.starts_with('/')) return path;
#elif defined(F_GETPATH)
  char path[PATH_MAX];
  if (fcntl(fd, F_GETPATH, path) != -1) return path;
#else
  (void)fd;
#endif
  return fallback;
}

// Waits until fd, a FIFO opened for reading without waiting, has bytes to
// read or has had a writer that has gone again: then reading it gives what
// the writers wrote, up to the end once the last of them has gone. (A FIFO
// that no writer has opened yet since it was opened reports neither.)
bool WaitForWriter(int fd, std::string& error) {
  pollfd wait{fd, POLLIN, 0};
  for (;;) {
    if (poll(&wait, 1, -1) >= 0) return true;
    if (errno == EINTR) continue;
    error = SystemMessage(errno);
    return false;
  }
}

}  // namespace

namespace detail {

LoadStatus OpenForReading(const std::u16string& path, std::intptr_t& handle, std::uint64_t& size,
                          std::string& error, bool streams) {
  handle = -1;
  size = 0;
  if (IsUnusablePath(path)) return LoadStatus::Missing;
  if (streams && IsDash(path)) {
    handle = CopyOfStandardStream(StandardStream::Input, error);
    return handle == -1 ? LoadStatus::Unreadable : LoadStatus::Ok;
  }
  const std::string name = PathToBytes(path);
  // A FIFO read as a stream is opened waiting for its writer, as cat does;
  // anything else without waiting, so that a FIFO that is not to be read
  // as a stream is refused rather than waited for.
  struct stat named{};
  const bool fifo = streams && stat(name.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | (fifo ? 0 : O_NONBLOCK));
  if (fd < 0) {
    // Only a name that leads to nothing is missing; a loop of links, a name
    // too long, "file.txt/" or a folder without search permission is a
    // file that cannot be read, for the system's own reason.
    const int err = errno;
    error = err == ENOENT ? kNoSuchFile : SystemMessage(err);
    return err == ENOENT ? LoadStatus::Missing : LoadStatus::Unreadable;
  }
  struct stat st{};
  if (streams && fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
    // A name that became a FIFO after the look above: read before a writer
    // came, it would end at once, so wait for one on this descriptor
    // (opening it again, waiting, would wait forever for a writer that
    // came, wrote and went meanwhile).
    if (!fifo && S_ISFIFO(st.st_mode) && !WaitForWriter(fd, error)) {
      close(fd);
      return LoadStatus::Unreadable;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle = fd;
    error.clear();
    return LoadStatus::Ok;
  }
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
    const int err = errno;
    const bool folder = S_ISDIR(st.st_mode);
    close(fd);
    error = st.st_mode != 0 ? kNotRegularFile : SystemMessage(err);
    return folder ? LoadStatus::Missing : LoadStatus::Unreadable;
  }
  handle = fd;
  size = static_cast<std::uint64_t>(st.st_size);
  error.clear();
  return LoadStatus::Ok;
}

std::intptr_t CopyOfStandardStream(StandardStream which, std::string& error) {
  const int fd = fcntl(which == StandardStream::Input ? STDIN_FILENO : STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) error = SystemMessage(errno);
  return fd;
}

std::ptrdiff_t ReadSome(std::intptr_t handle, char* dst, std::size_t n, std::string& error) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(handle), dst, n);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    error = SystemMessage(errno);
    return -1;
  }
}

void CloseReading(std::intptr_t handle) {
  if (handle >= 0) close(static_cast<int>(handle));
}

CodeProbe::CodeProbe(unsigned codePage, bool builtIn)
    : raw_(builtIn ? BuiltInRawTable(codePage) : nullptr),
      decoder_(raw_ != nullptr ? reinterpret_cast<iconv_t>(-1) : iconv_open("UTF-32LE", IconvName(codePage))),
      encoder_(raw_ != nullptr ? reinterpret_cast<iconv_t>(-1) : iconv_open(IconvName(codePage), "UTF-16LE")) {}

CodeProbe::~CodeProbe() {
  if (Opened(decoder_)) iconv_close(decoder_);
  if (Opened(encoder_)) iconv_close(encoder_);
}

char16_t CodeProbe::Single(unsigned char byte) {
  if (raw_ != nullptr) return raw_->singles[byte];
  const char code = static_cast<char>(byte);
  return ProbeCode(decoder_, &code, 1);
}

char16_t CodeProbe::Pair(unsigned lead, unsigned trail) {
  if (raw_ == nullptr) return ProbePair(decoder_, lead, trail);
  const unsigned row = raw_->leadRows[lead & 0xFF];
  // A byte that is no lead byte leaves its pair incomplete or invalid.
  return row == detail::kNoLeadRow ? kInvalid : raw_->pairs[row * 256 + (trail & 0xFF)];
}

std::size_t CodeProbe::Encoding(char16_t unit, std::array<char, 2>& out) {
  if (raw_ == nullptr) return ProbeEncoding(encoder_, unit, out);
  const std::uint16_t code = raw_->encodings[unit];
  if (code == detail::kNoEncoding) return 0;
  if (code < 0x100) {
    out = {static_cast<char>(code), '\0'};
    return 1;
  }
  out = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return 2;
}

AnsiTables::AnsiTables(unsigned codePage)
    : codePage_(codePage), undecodable_(UndecodableUnit(codePage)), probe_(codePage, true) {
  DecodeSingles(probe_, codePage, single_);
  asciiSame_ = true;
  for (unsigned b = 0; b < 0x80; ++b) asciiSame_ = asciiSame_ && single_[b] == b;
}

AnsiTables::~AnsiTables() = default;

void AnsiTables::BuildPairs(unsigned block) {
  const std::lock_guard lock(mutex_);
  if (pairsReady_[block].load(std::memory_order_relaxed)) return;
  for (unsigned code = block * kBlock; code < (block + 1) * kBlock; ++code) {
    const unsigned lead = code >> 8;
    pairs_[code] = single_[lead] == kLead ? probe_.Pair(lead, code & 0xFF) : kInvalid;
  }
  pairsReady_[block].store(true, std::memory_order_release);
}

// The unit an encoding of n bytes decodes back to, or kInvalid. Asks iconv
// about a pair directly rather than through the pairs' blocks: the encodings
// of neighbouring units lie all over the code page.
char16_t AnsiTables::DecodedUnit(const std::array<char, 2>& code, std::size_t n) {
  const auto lead = static_cast<unsigned char>(code[0]);
  if (n == 1) return single_[lead];
  if (single_[lead] != kLead) return kInvalid;
  return probe_.Pair(lead, static_cast<unsigned char>(code[1]));
}

// Only what decodes back to the same unit is kept, as Windows converts
// without best-fit look-alikes: iconv's one-way mappings (U+00A5 to a
// backslash in code page 932, say, or a precomposed letter to a letter and
// a combining mark) become "?" as they do there.
void AnsiTables::BuildEncodings(unsigned block) {
  const std::lock_guard lock(mutex_);
  if (encodedReady_[block].load(std::memory_order_relaxed)) return;
  const unsigned first = block * kBlock;
  for (unsigned unit = first; unit < first + kBlock; ++unit) {
    AnsiCode& code = encoded_[unit];
    code = {{'?', '\0'}, 0};
    if (OwnEncoding(codePage_, unit, code.bytes)) {
      code.length = 2;
      continue;
    }
    if (!probe_.Encodes() || Unencodable(unit)) continue;
    const std::size_t n = probe_.Encoding(static_cast<char16_t>(unit), code.bytes);
    if (n != 0 && DecodedUnit(code.bytes, n) == unit) code.length = static_cast<unsigned char>(n);
  }
  // Single bytes iconv cannot encode (or, without iconv, any) go back to
  // the byte they were decoded from.
  for (unsigned b = 0; b < 256; ++b) {
    const char16_t unit = single_[b];
    if (unit >= kLead || unit / kBlock != block || encoded_[unit].length != 0) continue;
    encoded_[unit] = {{static_cast<char>(b), '\0'}, 1};
  }
  encodedReady_[block].store(true, std::memory_order_release);
}

WholeAnsiTables BuildWholeAnsiTables(unsigned codePage) {
  WholeAnsiTables t;
  BuildWholeDecodeTables(t, codePage);
  BuildWholeEncodeTable(t, codePage);
  return t;
}

void AppendDecodedAnsi(std::u16string& out, std::string_view bytes) {
  AnsiTables& t = Tables();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const std::size_t start = out.size();
  out.resize(start + n);
  char16_t* dst = out.data() + start;
  std::size_t i = 0;
  while (i < n) {
    if (t.AsciiSame() && p[i] < 0x80) {
      const std::size_t run = AsciiRun(p + i, n - i);
      for (std::size_t k = 0; k < run; ++k) dst[k] = p[i + k];
      dst += run;
      i += run;
      continue;
    }
    // As Windows decodes: a lead byte takes the byte after it, whatever it
    // is, but a NUL, and a pair the code page does not map is one default
    // character; a lead byte at the end or before a NUL is one too.
    const char16_t c = t.Single(p[i]);
    if (c < kLead) {
      *dst++ = c;
      ++i;
    } else if (c == kLead && i + 1 < n && p[i + 1] != 0) {
      const char16_t pair = t.Pair(p[i], p[i + 1]);
      *dst++ = pair != kInvalid ? pair : t.Undecodable();
      i += 2;
    } else {
      *dst++ = t.Undecodable();
      ++i;
    }
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
}

void AppendEncodedAnsi(std::string& out, std::u16string_view text) {
  // Each code unit the code page cannot hold is one "?", as Windows writes
  // it: a character outside the BMP becomes "??".
  AnsiTables& t = Tables();
  const std::size_t start = out.size();
  out.resize(start + 2 * text.size());
  char* dst = out.data() + start;
  // Codes and numbers are ASCII: where the code page keeps ASCII as it is,
  // their runs need no table.
  const bool ascii = t.AsciiEncodesSame();
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (ascii) {
      while (i < n && text[i] < 0x80) *dst++ = static_cast<char>(text[i++]);
      if (i == n) break;
    }
    const AnsiCode& code = t.Encoding(text[i++]);
    if (code.length == 0) {
      *dst++ = '?';
      continue;
    }
    *dst++ = code.bytes[0];
    if (code.length == 2) *dst++ = code.bytes[1];
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
}

bool AnsiHoldsScalar(char32_t cp) {
  // The code pages taken for a locale are those of Windows without UTF-8 or
  // GB 18030: none of them holds a character beyond the BMP.
  if (cp >= 0x10000) return false;
  return Tables().Encoding(static_cast<char16_t>(cp)).length != 0;
}

unsigned AnsiCodePageForLocale(std::string_view name) {
  const std::size_t langEnd = std::min(name.find_first_of("_.@"), name.size());
  const std::string_view lang = name.substr(0, langEnd);
  std::string_view territory;
  if (langEnd < name.size() && name[langEnd] == '_') {
    territory = name.substr(langEnd + 1);
    territory = territory.substr(0, std::min(territory.find_first_of(".@"), territory.size()));
  }
  const std::size_t at = name.find('@');
  const std::string_view modifier = at == std::string_view::npos ? std::string_view() : name.substr(at + 1);
  struct Entry {
    const char* lang;
    unsigned codePage;
  };
  static constexpr Entry kByLanguage[] = {
      {"ja", 932},   {"ko", 949},   {"th", 874},   {"vi", 1258},  {"cs", 1250},  {"hu", 1250},
      {"pl", 1250},  {"sk", 1250},  {"sl", 1250},  {"hr", 1250},  {"ro", 1250},  {"sq", 1250},
      {"bs", 1250},  {"ru", 1251},  {"uk", 1251},  {"be", 1251},  {"bg", 1251},  {"mk", 1251},
      {"kk", 1251},  {"el", 1253},  {"tr", 1254},  {"az", 1254},  {"he", 1255},  {"ar", 1256},
      {"fa", 1256},  {"ur", 1256},  {"et", 1257},  {"lv", 1257},  {"lt", 1257},
  };
  if (lang == "zh") {
    if (territory == "TW" || territory == "HK" || territory == "MO") return 950;
    return 936;
  }
  if (lang == "sr") return modifier == "latin" ? 1250 : 1251;  // Serbian is Cyrillic unless marked Latin
  for (const Entry& e : kByLanguage) {
    if (lang == e.lang) return e.codePage;
  }
  return 1252;
}

}  // namespace detail

std::u16string UpperCase(std::u16string_view s) {
  const locale_t loc = CtypeLocale();
  std::u16string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char16_t u = out[i];
    const bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF;
    if (!pair) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;  // a lone surrogate stays
      const char32_t up = UpperCodePoint(u, loc);
      if (up < 0x10000 && (up < 0xD800 || up > 0xDFFF)) out[i] = static_cast<char16_t>(up);
      continue;
    }
    const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (out[i + 1] - 0xDC00);
    const char32_t up = UpperCodePoint(cp, loc);
    if (up >= 0x10000 && up <= 0x10FFFF) {
      out[i] = static_cast<char16_t>(0xD800 + ((up - 0x10000) >> 10));
      out[i + 1] = static_cast<char16_t>(0xDC00 + ((up - 0x10000) & 0x3FF));
    }
    ++i;
  }
  return out;
}

unsigned AnsiCodePage() {
  static const unsigned codePage = detail::AnsiCodePageForLocale(EnvironmentLocale("LC_CTYPE"));
  return codePage;
}

bool IsPathDelimiter(char16_t c) noexcept { return c == u'/'; }

bool NamesStream(const std::u16string& path) {
  if (detail::IsDash(path)) return true;
  if (detail::IsUnusablePath(path)) return false;
  const std::string name = PathToBytes(path);
  struct stat st{};
  if (stat(name.c_str(), &st) != 0) return false;
  return (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) || LeadsThroughDescriptor(name);
}

bool NamesStandardStream(const std::u16string& path, StandardStream which) {
  if (detail::IsUnusablePath(path)) return false;
  const std::string name = PathToBytes(path);
  struct stat named{}, stream{};
  return LeadsThroughDescriptor(name) && stat(name.c_str(), &named) == 0 &&
         fstat(which == StandardStream::Input ? STDIN_FILENO : STDOUT_FILENO, &stream) == 0 &&
         named.st_dev == stream.st_dev && named.st_ino == stream.st_ino;
}

namespace {

// What keeps a write from replacing the file st describes: a folder, or
// no write permission for its owner (not access(): root may write anything).
std::string RefusalOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return SystemMessage(EISDIR);
  if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return kReadOnlyFile;
  return {};
}

}  // namespace

std::string AtomicFileWriter::Refusal(const std::u16string& path) {
  struct stat st{};
  if (detail::IsUnusablePath(path) || stat(PathToBytes(path).c_str(), &st) != 0) return {};
  return RefusalOf(st);
}

bool AtomicFileWriter::Open(const WriteTarget& target) {
  if (!Begin(target.path)) return false;
  if (target.standardOutput) return OpenStandardOutput();
  if (target.source != nullptr && target.source->IsStream()) return Fail(kStreamInPlace);
  mustBeNew_ = target.source != nullptr && target.source->WasMissing();
  if (target.source == nullptr || !target.source->WasOpened()) return OpenNamed(target.path);
  // The file that was read, by its handle: its own folder, its own mode
  // and owner, and no name followed again.
  source_ = target.source;
  if (!source_->Reopen()) return Fail(source_->Error());
  if (!source_->Lock()) return Fail(SystemMessage(errno));
  if (std::string changed; !source_->Unchanged(changed)) return Fail(std::move(changed));
  struct stat st{};
  if (fstat(static_cast<int>(source_->Handle()), &st) != 0) return Fail(SystemMessage(errno));
  if (std::string refused = RefusalOf(st); !refused.empty()) return Fail(std::move(refused));
  final_ = source_->FinalPath();
  return OpenBeside(true, st.st_mode & 07777, st.st_uid, st.st_gid);
}

bool AtomicFileWriter::OpenStandardOutput() {
  const std::intptr_t fd = detail::CopyOfStandardStream(StandardStream::Output, error_);
  if (fd == -1) return Fail(error_);
  handle_ = fd;
  direct_ = true;
  return true;
}

bool AtomicFileWriter::OpenNamed(const std::u16string& path) {
  // /dev/stdout, /dev/fd/1: the descriptor as it stands, not the file it
  // leads to opened again (which would empty a file the shell appends to).
  if (NamesStandardStream(path, StandardStream::Output)) return OpenStandardOutput();
  const std::string given = PathToBytes(path);
  struct stat st{};
  const bool exists = stat(given.c_str(), &st) == 0;
  if (std::string refused = exists ? RefusalOf(st) : std::string(); !refused.empty()) return Fail(std::move(refused));
  // Also what /dev/stdout leads to when it is a pipe or a terminal.
  if (exists && !S_ISREG(st.st_mode)) return OpenDirect(given, false);
  std::string target = given;
  bool viaDescriptor = false;
  int err = 0;
  // A name that is not opened first: it may lead to nothing yet (a link to
  // a file still to be made), which only the link itself can tell.
  if (!FollowLinks(target, viaDescriptor, err)) return Fail(SystemMessage(err));
  // An open descriptor's file (--output /dev/stdout with stdout redirected
  // to a file) is written where the descriptor is, emptied first, as the
  // shell writes there; and so is a file the links lead to whose name they
  // do not give (a deleted one).
  struct stat reached{};
  if (exists && (viaDescriptor || stat(target.c_str(), &reached) != 0 || reached.st_dev != st.st_dev ||
                 reached.st_ino != st.st_ino))
    return OpenDirect(given, true);
  final_ = PathFromBytes(target);
  return OpenBeside(exists, st.st_mode & 07777, st.st_uid, st.st_gid);
}

bool AtomicFileWriter::OpenBeside(bool exists, std::uint32_t mode, std::uint32_t owner, std::uint32_t group) {
  const std::string target = PathToBytes(final_);
  const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Fail(SystemMessage(errno));
  folder_ = folder;
  RemoveStaleTemps(folder, target);
  std::string temp;
  int err = 0;
  const int fd = CreateTempIn(folder, target, temp, err);
  if (fd < 0) return Fail(SystemMessage(err));
  handle_ = fd;
  temp_ = PathFromBytes(temp);
  mode_ = exists ? mode : NewFileMode();
  keepOwner_ = exists && geteuid() == 0;
  owner_ = exists ? owner : 0;
  group_ = exists ? group : 0;
  detail::AtWritePoint(WritePoint::Opened);
  return true;
}

// A FIFO or a device takes the bytes as they come; there is no file to
// replace, and a rename would put a plain file in place of the node.
bool AtomicFileWriter::OpenDirect(const std::string& target, bool truncate) {
  const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (truncate ? O_TRUNC : 0));
  if (fd < 0) return Fail(SystemMessage(errno));
  handle_ = fd;
  direct_ = true;
  return true;
}

// Bytes that reach a block boundary (kBlockBytes) go to the system up to
// the last boundary they reach, with the bytes kept from before in the
// same call, and the rest is kept for the next write: the system takes
// writes that end on a boundary markedly faster (on Linux about a fifth
// less time for pieces of some 150 KB, the runs of the threaded
// write-back). Bytes that reach no boundary go at once, so that small
// writes still meet a full disk at once.
bool AtomicFileWriter::Write(std::string_view bytes) {
  if (!IsOpen()) return false;
  const int fd = static_cast<int>(handle_);
  const std::uint64_t boundary = (written_ + bytes.size()) / kBlockBytes * kBlockBytes;
  const std::size_t now = !direct_ && boundary > written_ ? static_cast<std::size_t>(boundary - written_)
                                                           : bytes.size();
  int err = 0;
  if (!WriteAll(fd, kept_, bytes.substr(0, now), err)) return Fail(SystemMessage(err));
  try {
    kept_.assign(bytes.substr(now));
  } catch (...) {
    // No room for the bytes to keep: the write ends as a failed write call would.
    return Fail(CaughtReason());
  }
  written_ += bytes.size();
  StartWriteback(written_ - kept_.size());
  return true;
}

// Starts writing the pages before end to disk now, while the caller makes
// the next bytes, so that the fsync of Commit finds little left to wait
// for; a megabyte at a time, as each call costs about as much as writing
// back a megabyte does. Only a hint: a failure to write them shows there.
void AtomicFileWriter::StartWriteback(std::uint64_t end) {
#ifdef __linux__
  if (!direct_ && end - started_ >= kStartWritebackBytes) {
    sync_file_range(static_cast<int>(handle_), static_cast<off64_t>(started_), static_cast<off64_t>(end - started_),
                    SYNC_FILE_RANGE_WRITE);
    started_ = end;
  }
#else
  (void)end;
#endif
}

// The temporary file takes the target's owner first: a change of owner
// clears the set-user-ID and set-group-ID bits that the mode then sets.
bool AtomicFileWriter::TakeTargetsPermissions() {
  const int fd = static_cast<int>(handle_);
  if (keepOwner_ && fchown(fd, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0) return false;
  return fchmod(fd, static_cast<mode_t>(mode_)) == 0;
}

namespace {

// Renames from over to in folder; noReplace: only while to names nothing
// (where the file system cannot say, as a plain rename), else EEXIST.
bool RenameIn(int folder, const char* from, const char* to, bool noReplace) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (noReplace) {
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
  }
#else
  (void)noReplace;
#endif
  return renameat(folder, from, folder, to) == 0;
}

}  // namespace

// The name in the folder must still be the file that was read, and that
// file as it was read; what is renamed over it then is the name itself,
// never a file that a link swapped in since would lead to.
bool AtomicFileWriter::SourceUnchanged() {
  std::string why;
  if (!source_->Unchanged(why)) return Fail(std::move(why));
  const std::string target = PathToBytes(final_);
  struct stat st{};
  if (fstatat(static_cast<int>(folder_), target.c_str() + LeafStart(target), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !StampOf(st).SameFile(source_->Stamp()))
    return Fail(kChangedSinceRead);
  return true;
}

bool AtomicFileWriter::Commit() {
  if (!IsOpen()) return false;
  const int fd = static_cast<int>(handle_);
  int err = 0;
  if (!WriteAll(fd, kept_, err)) return Fail(SystemMessage(err));
  kept_.clear();
  if (direct_) {
    handle_ = -1;
    return close(fd) == 0 || Fail(SystemMessage(errno));
  }
  detail::AtWritePoint(WritePoint::Committing);
  if (!TakeTargetsPermissions()) return Fail(SystemMessage(errno));
  if (fsync(fd) != 0) return Fail(SystemMessage(errno));
  handle_ = -1;
  if (close(fd) != 0) return Fail(SystemMessage(errno));
  if (source_ != nullptr && !SourceUnchanged()) return false;
  detail::AtWritePoint(WritePoint::Checked);
  const std::string temp = PathToBytes(temp_);
  const std::string target = PathToBytes(final_);
  const int folder = static_cast<int>(folder_);
  if (!RenameIn(folder, temp.c_str() + LeafStart(temp), target.c_str() + LeafStart(target), mustBeNew_))
    return Fail(errno == EEXIST ? std::string(kChangedSinceRead) : SystemMessage(errno));
  temp_.clear();
  // Makes the rename itself durable; a failure here loses nothing already written.
  fsync(folder);
  close(folder);
  folder_ = -1;
  detail::AtWritePoint(WritePoint::Renamed);
  return true;
}

void AtomicFileWriter::Abort() noexcept {
  if (handle_ != -1) close(static_cast<int>(handle_));
  handle_ = -1;
  kept_.clear();
  direct_ = false;
  if (!temp_.empty()) {
    const std::string temp = PathToBytes(temp_);
    unlinkat(static_cast<int>(folder_), temp.c_str() + LeafStart(temp), 0);
  }
  temp_.clear();
  if (folder_ != -1) close(static_cast<int>(folder_));
  folder_ = -1;
}

LoadStatus SourceFile::OpenOnce(bool lock) {
  std::uint64_t size = 0;
  const LoadStatus status = detail::OpenForReading(path_, handle_, size, error_, streams_);
  if (status != LoadStatus::Ok) return status;
  opened_ = true;
  const int fd = static_cast<int>(handle_);
  struct stat st{};
  if (fstat(fd, &st) != 0) {
    error_ = SystemMessage(errno);
    Close();
    return LoadStatus::Unreadable;
  }
  stream_ = !S_ISREG(st.st_mode) || detail::IsDash(path_) || LeadsThroughDescriptor(PathToBytes(path_));
  if (stream_) {
    final_ = path_;
    return LoadStatus::Ok;
  }
  if (lock && !Lock()) {
    error_ = SystemMessage(errno);
    Close();
    return LoadStatus::Unreadable;
  }
  stamp_ = StampOf(st);
  final_ = PathFromBytes(PathOfDescriptor(fd, PathToBytes(path_)));
  return LoadStatus::Ok;
}

bool SourceFile::Lock() {
  if (locked_) return true;
  while (flock(static_cast<int>(handle_), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // A file system without locks (some network shares): the check before
    // the rename still keeps another run's result from being overwritten.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) break;
    return false;
  }
  locked_ = true;
  return true;
}

bool SourceFile::Unchanged(std::string& error) const {
  struct stat now{};
  if (fstat(static_cast<int>(handle_), &now) != 0) {
    error = SystemMessage(errno);
    return false;
  }
  struct stat named{};
  if (StampOf(now) != stamp_ || stat(PathToBytes(path_).c_str(), &named) != 0 || !StampOf(named).SameFile(stamp_)) {
    error = kChangedSinceRead;
    return false;
  }
  return true;
}

void* AllocateZeroed(std::size_t n) noexcept {
#if Q418_ADDRESS_SANITIZER
  return std::calloc(n, 1);
#else
  void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
#endif
}

void FreeZeroed(void* p, std::size_t n) noexcept {
#if Q418_ADDRESS_SANITIZER
  (void)n;
  std::free(p);
#else
  if (p != nullptr) munmap(p, n);
#endif
}

#if defined(__linux__)
namespace {

constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, which older headers lack

// Gives advice on the pages that lie wholly inside [p, p + n), as madvise
// takes whole pages, when they are at least `least` bytes.
void AdviseWholePages(void* p, std::size_t n, int advice, std::uintptr_t least = 1) noexcept {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + n) & ~(page - 1);
  if (end > begin && end - begin >= least) madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

}  // namespace
#endif

void ReleaseZeroedPages(void* p, std::size_t n) noexcept {
#if defined(__linux__) && !Q418_ADDRESS_SANITIZER
  // Private anonymous pages read as zero after MADV_DONTNEED, which is
  // what they held.
  AdviseWholePages(p, n, MADV_DONTNEED);
#else
  (void)p;
  (void)n;
#endif
}

void AdviseLargeBuffer(void* p, std::size_t n) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  AdviseWholePages(p, n, MADV_HUGEPAGE, std::uintptr_t{2} << 20);
#else
  (void)p;
  (void)n;
#endif
}

void PopulatePages(void* p, std::size_t n) noexcept {
#if defined(__linux__)
  // An unmapped range answers ENOMEM: its pages are left to their first
  // write, as without this.
  AdviseWholePages(p, n, kPopulateWrite);
#else
  (void)p;
  (void)n;
#endif
}

bool CanPopulatePages() noexcept {
#if defined(__linux__)
  // Asked once, on a page of its own: kernels before 5.14 answer EINVAL.
  static const bool can = [] {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* const p = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    const bool ok = madvise(p, page, kPopulateWrite) == 0;
    munmap(p, page);
    return ok;
  }();
  return can;
#else
  return false;
#endif
}

bool FileExists(const std::u16string& path) {
  if (detail::IsUnusablePath(path)) return false;
  struct stat st{};
  return stat(PathToBytes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::u16string& path) {
  if (detail::IsUnusablePath(path)) return false;
  struct stat st{};
  return stat(PathToBytes(path).c_str(), &st) == 0;
}

bool RemoveFile(const std::u16string& path) {
  if (detail::IsUnusablePath(path)) return false;
  return unlink(PathToBytes(path).c_str()) == 0;
}

bool EscapeKeyDown() {
  const EscapeProvider provider = g_escapeProvider.load();
  return provider != nullptr && provider();
}

EscapeProvider SetEscapeProvider(EscapeProvider provider) { return g_escapeProvider.exchange(provider); }

std::u16string ExecutablePath() {
#ifdef __APPLE__
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string buf(size, '\0');
  if (_NSGetExecutablePath(buf.data(), &size) != 0) return {};
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return PathFromBytes(buf);
#else
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      return PathFromBytes(buf);
    }
    buf.resize(buf.size() * 2);
  }
#endif
}

}  // namespace q418::platform
