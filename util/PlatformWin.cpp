// Windows implementation of the platform layer. Every file call takes a wide
// (UTF-16) path, so names outside the ANSI code page work.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "Cp932Forms.h"
#include "Platform.h"
#include "PlatformDetail.h"

namespace q418::platform {

namespace {

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The name a file call gets for path: long ones in the extended form.
struct FileName {
  explicit FileName(const std::u16string& path) : name(detail::ExtendedLengthPath(path)) {}
  const wchar_t* get() const { return Wide(name); }
  std::u16string name;
};

DWORD AttributesOf(const std::u16string& path) { return GetFileAttributesW(FileName(path).get()); }

// Whether err says that another program has file open in a way that keeps
// this call out, which usually lasts a moment only. Access denied counts
// only for an existing file that is not read-only (Wine reports a rename
// over a file held without delete sharing that way); for anything else it
// is final.
bool HeldByAnother(DWORD err, const std::u16string& file) {
  if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) return true;
  if (err != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = AttributesOf(file);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// Runs call until it succeeds, or fails otherwise than by another program
// holding file, or the waits of HeldFileRetryWait are spent; err is the
// last failure's code.
template <class Call>
bool RetryWhileHeld(const std::u16string& file, DWORD& err, Call call) {
  for (unsigned retry = 0;; ++retry) {
    if (call()) return true;
    err = GetLastError();
    const unsigned wait = detail::HeldFileRetryWait(retry);
    if (wait == 0 || !HeldByAnother(err, file)) return false;
    Sleep(wait);
  }
}

// CreateFileW on path, tried again while another program holds the file.
HANDLE OpenFileNamed(const std::u16string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                     DWORD& err) {
  const FileName name(path);
  HANDLE h = INVALID_HANDLE_VALUE;
  RetryWhileHeld(path, err, [&] {
    h = CreateFileW(name.get(), access, share, nullptr, disposition, flags, nullptr);
    return h != INVALID_HANDLE_VALUE;
  });
  return h;
}

std::string SystemMessage(DWORD err) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message;
  if (n != 0 && text != nullptr) message.assign(reinterpret_cast<const char16_t*>(text), n);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' ')) {
    message.pop_back();
  }
  if (message.empty()) return "system error " + std::to_string(err);
  return ToUtf8(message);
}

std::atomic<EscapeProvider> g_escapeProvider{nullptr};

bool WriteAll(HANDLE file, std::string_view bytes, DWORD& err) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr)) {
      err = GetLastError();
      return false;
    }
    if (written == 0) {
      err = ERROR_WRITE_FAULT;
      return false;
    }
    p += written;
    left -= written;
  }
  return true;
}

// The length limit of one name in a folder, in UTF-16 units.
constexpr std::size_t kNameMax = 255;

// Where target's name starts in it.
std::size_t LeafStart(const std::u16string& target) {
  std::size_t start = target.size();
  while (start > 0 && !IsPathDelimiter(target[start - 1])) --start;
  return start;
}

// What the temporary files of target are named after (TempFileStem).
std::u16string StemOf(const std::u16string& target) {
  return detail::TempFileStem(std::u16string_view(target).substr(LeafStart(target)), kNameMax, false);
}

// Creates a new file beside target that no one else may open while the
// write lasts; with the right to rename and delete it through the handle,
// so that neither needs its name while another program might have it open.
HANDLE CreateTempBeside(const std::u16string& target, std::u16string& tempName, DWORD& err) {
  const std::u16string start = target.substr(0, LeafStart(target)) + StemOf(target);
  for (unsigned attempt = 0; attempt < detail::kTempNameAttempts; ++attempt) {
    tempName = start + detail::TempFileSuffix(GetCurrentProcessId(), attempt);
    HANDLE h = OpenFileNamed(tempName, GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, err);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// The file a write of path replaces: the final path of the file path opens
// (a symbolic link followed), or path itself when there is none yet.
std::u16string FinalPathOf(const std::u16string& path);

// The full path of the file h has open, as the system gives it; fallback
// when it does not.
std::u16string FinalPathOfHandle(HANDLE h, const std::u16string& path) {
  std::u16string final(MAX_PATH, u'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, reinterpret_cast<wchar_t*>(final.data()),
                                              static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) {
      final = path;
      break;
    }
    if (n < final.size()) {
      final.resize(n);
      break;
    }
    final.resize(n + 1);
  }
  return final;
}

std::u16string FinalPathOf(const std::u16string& path) {
  HANDLE h = CreateFileW(FileName(path).get(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::u16string final = FinalPathOfHandle(h, path);
  CloseHandle(h);
  return final;
}

// Which file h has open, its size and its last write time; false when the
// system cannot say.
bool StampOfHandle(HANDLE h, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.id = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  stamp.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  stamp.modified = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                             info.ftLastWriteTime.dwLowDateTime);
  return true;
}

// Which file path names now (a link followed); false when none.
bool StampOfName(const std::u16string& path, FileStamp& stamp) {
  HANDLE h = CreateFileW(FileName(path).get(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = StampOfHandle(h, stamp);
  CloseHandle(h);
  return ok;
}

// path as a full path, for a rename that needs one.
std::u16string FullPathOf(const std::u16string& path) {
  const FileName name(path);
  const DWORD n = GetFullPathNameW(name.get(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::u16string full(n, u'\0');
  const DWORD got = GetFullPathNameW(name.get(), n, reinterpret_cast<wchar_t*>(full.data()), nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  return full;
}

// Renames the open file h over target, tried again while another program
// holds the target (or, when there is none, the file itself). The handle
// stays open, so no other program can slip in between a close and the
// rename.
bool RenameOpenFile(HANDLE h, const std::u16string& temp, const std::u16string& target, DWORD& err,
                    bool replace = true) {
  const std::u16string name = detail::NativePath(FullPathOf(target));
  const std::size_t nameBytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, name.data(), nameBytes);
  const std::u16string& held = AttributesOf(target) != INVALID_FILE_ATTRIBUTES ? target : temp;
  return RetryWhileHeld(held, err, [&] {
    return SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
  });
}

// Marks the open file h to go when its last handle closes.
bool DeleteOnClose(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Removes a temporary file by name, tried again while another program has
// it open; failing that, marks it to go when that program closes it.
void RemoveTempNamed(const std::u16string& temp) {
  const FileName name(temp);
  DWORD err = 0;
  if (RetryWhileHeld(temp, err, [&] { return DeleteFileW(name.get()) != 0; })) return;
  if (err == ERROR_FILE_NOT_FOUND) return;
  HANDLE h = CreateFileW(name.get(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "\\?\...", "\\.\..." (also with "/") and "\??\...": names past the
// Win32 path rules, taken as they are.
bool IsDevicePath(std::u16string_view p) {
  if (p.size() < 4 || !IsSeparator(p[3])) return false;
  return (IsSeparator(p[0]) && IsSeparator(p[1]) && (p[2] == u'?' || p[2] == u'.')) ||
         (p[0] == u'\\' && p[1] == u'?' && p[2] == u'?');
}

// "C:\..." or "C:/...".
bool IsDriveAbsolute(std::u16string_view p) {
  const char16_t letter = p.size() >= 3 ? static_cast<char16_t>(p[0] | 0x20) : u'\0';
  return letter >= u'a' && letter <= u'z' && p[1] == u':' && IsSeparator(p[2]);
}

// "\\server\share..." (or with "/").
bool IsUncPath(std::u16string_view p) {
  return p.size() >= 3 && IsSeparator(p[0]) && IsSeparator(p[1]) && !IsSeparator(p[2]);
}

// The names between separators; runs of separators count as one.
std::vector<std::u16string_view> Segments(std::u16string_view s) {
  std::vector<std::u16string_view> segments;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    while (j < s.size() && !IsSeparator(s[j])) ++j;
    if (j > i) segments.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return segments;
}

// root (ending in "\") followed by segments with "." dropped and ".."
// taking back the segment before it, never the root.
std::u16string Resolved(std::u16string root, std::span<const std::u16string_view> segments, bool trailingSeparator) {
  const std::size_t rootLength = root.size();
  for (std::u16string_view segment : segments) {
    if (segment == u".") continue;
    if (segment == u"..") {
      if (root.size() > rootLength) root.resize(root.rfind(u'\\', root.size() - 2) + 1);
      continue;
    }
    root.append(segment);
    root.push_back(u'\\');
  }
  if (!trailingSeparator && root.size() > rootLength) root.pop_back();
  return root;
}

// Whether a name with a reparse point resolves to a file rather than a folder.
bool ResolvesToFile(const std::u16string& path) {
  HANDLE h = CreateFileW(FileName(path).get(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Whether no process of that id runs any more: there is none, or it has
// ended and only a handle to it is left.
bool ProcessEnded(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
  CloseHandle(h);
  return ended;
}

// Removes the temporary files that earlier writes of target left when their
// process was killed: only names made for target, only plain files, only of
// processes that no longer run.
void RemoveStaleTemps(const std::u16string& target) {
  const std::u16string folder = target.substr(0, LeafStart(target));
  if (folder.size() == target.size()) return;
  const std::u16string stem = StemOf(target);
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(FileName(folder + stem + u".*").get(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    const DWORD pid = detail::TempFileOwner(name, stem);
    const bool plain = (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (pid != 0 && plain && ProcessEnded(pid)) DeleteFileW(FileName(folder + name).get());
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

}  // namespace

namespace detail {

std::u16string ExtendedLengthPath(const std::u16string& path) {
  if (path.size() < MAX_PATH || IsDevicePath(path)) return path;
  const std::u16string_view p(path);
  const bool trailingSeparator = IsSeparator(p.back());
  if (IsDriveAbsolute(p)) {
    return Resolved(u"\\\\?\\" + path.substr(0, 2) + u"\\", Segments(p.substr(3)), trailingSeparator);
  }
  if (IsUncPath(p)) {
    const std::vector<std::u16string_view> segments = Segments(p.substr(2));
    if (segments.size() < 2) return path;  // no share: nothing to open
    std::u16string root = u"\\\\?\\UNC\\";
    root.append(segments[0]).append(u"\\").append(segments[1]).append(u"\\");
    return Resolved(std::move(root), std::span(segments).subspan(2), trailingSeparator);
  }
  return path;  // relative to the current folder or drive
}

std::u16string RepairedModulePath(std::u16string path) {
  if (path.starts_with(u"UNC\\")) path.replace(0, 3, u"\\");
  return path;
}

std::u16string NativePath(const std::u16string& fullPath) {
  const std::u16string_view p(fullPath);
  if (p.starts_with(u"\\??\\")) return fullPath;
  if (p.starts_with(u"\\\\?\\") || p.starts_with(u"\\\\.\\")) return u"\\??\\" + fullPath.substr(4);
  if (IsUncPath(p)) return u"\\??\\UNC\\" + fullPath.substr(2);
  return u"\\??\\" + fullPath;
}

LoadStatus OpenForReading(const std::u16string& path, std::intptr_t& handle, std::uint64_t& size,
                          std::string& error, bool streams) {
  handle = -1;
  size = 0;
  error = kNoSuchFile;
  if (IsUnusablePath(path)) return LoadStatus::Missing;
  if (streams && IsDash(path)) {
    handle = CopyOfStandardStream(StandardStream::Input, error);
    return handle == -1 ? LoadStatus::Unreadable : LoadStatus::Ok;
  }
  const DWORD attributes = AttributesOf(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = kNotRegularFile;
    return LoadStatus::Missing;
  }
  DWORD err = 0;
  HANDLE h = OpenFileNamed(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, err);
  if (h == INVALID_HANDLE_VALUE) {
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return LoadStatus::Missing;
    error = SystemMessage(err);
    return LoadStatus::Unreadable;
  }
  error.clear();
  LARGE_INTEGER length{};
  if (GetFileSizeEx(h, &length) && length.QuadPart > 0) size = static_cast<std::uint64_t>(length.QuadPart);
  handle = reinterpret_cast<std::intptr_t>(h);
  return LoadStatus::Ok;
}

std::intptr_t CopyOfStandardStream(StandardStream which, std::string& error) {
  HANDLE given = GetStdHandle(which == StandardStream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
  HANDLE copy = nullptr;
  if (given == nullptr || given == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), given, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    error = SystemMessage(given == nullptr ? ERROR_INVALID_HANDLE : GetLastError());
    return -1;
  }
  return reinterpret_cast<std::intptr_t>(copy);
}

std::ptrdiff_t ReadSome(std::intptr_t handle, char* dst, std::size_t n, std::string& error) {
  const DWORD chunk = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
  // A range another program has locked is usually free again in a moment,
  // as a file held open is.
  for (unsigned retry = 0;; ++retry) {
    DWORD got = 0;
    if (ReadFile(reinterpret_cast<HANDLE>(handle), dst, chunk, &got, nullptr)) return static_cast<std::ptrdiff_t>(got);
    const DWORD err = GetLastError();
    if (err == ERROR_BROKEN_PIPE) return 0;  // a pipe's writer is done: its end
    const unsigned wait = detail::HeldFileRetryWait(retry);
    if (err != ERROR_LOCK_VIOLATION || wait == 0) {
      error = SystemMessage(err);
      return -1;
    }
    Sleep(wait);
  }
}

void CloseReading(std::intptr_t handle) {
  if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

void AppendDecodedAnsi(std::u16string& out, std::string_view bytes) {
  // MultiByteToWideChar takes an int length: convert in pieces that end on
  // a line break, which never sits inside a double-byte character.
  while (!bytes.empty()) {
    std::size_t take = bytes.size();
    if (take > 0x10000000u) {
      const std::size_t cut = bytes.rfind('\n', 0x10000000u);
      take = cut == std::string_view::npos ? 0x10000000u : cut + 1;
    }
    const int n = static_cast<int>(take);
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), n, nullptr, 0);
    if (units > 0) {
      const std::size_t start = out.size();
      out.resize(start + static_cast<std::size_t>(units));
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), n, reinterpret_cast<wchar_t*>(out.data() + start), units);
    }
    bytes.remove_prefix(take);
  }
}

namespace {

void AppendSystemAnsi(std::string& out, std::u16string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t take = text.size() - done;
    if (take > 0x10000000u) {
      take = 0x10000000u;
      if (text[done + take - 1] >= 0xD800 && text[done + take - 1] <= 0xDBFF) --take;  // keep pairs whole
    }
    const auto* src = reinterpret_cast<const wchar_t*>(text.data() + done);
    const int n = static_cast<int>(take);
    // "?" for what the code page cannot hold, without best-fit look-alikes;
    // a UTF-8 system code page takes neither option.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    const char* fallback = "?";
    int bytes = WideCharToMultiByte(CP_ACP, flags, src, n, nullptr, 0, fallback, nullptr);
    if (bytes == 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
      flags = 0;
      fallback = nullptr;
      bytes = WideCharToMultiByte(CP_ACP, flags, src, n, nullptr, 0, fallback, nullptr);
    }
    if (bytes > 0) {
      const std::size_t start = out.size();
      out.resize(start + static_cast<std::size_t>(bytes));
      WideCharToMultiByte(CP_ACP, flags, src, n, out.data() + start, bytes, fallback, nullptr);
    }
    done += take;
  }
}

}  // namespace

// The JIS forms that code page 932 writes as its own forms go in between
// the runs the system converts: with WC_NO_BEST_FIT_CHARS it refuses them.
void AppendEncodedAnsi(std::string& out, std::u16string_view text) {
  const unsigned codePage = GetACP();
  std::size_t from = 0;
  for (std::size_t i = 0; codePage == 932 && i < text.size(); ++i) {
    const Cp932Form* form = Cp932FormOf(codePage, text[i]);
    if (form == nullptr) continue;
    AppendSystemAnsi(out, text.substr(from, i - from));
    out.push_back(static_cast<char>(form->lead));
    out.push_back(static_cast<char>(form->trail));
    from = i + 1;
  }
  AppendSystemAnsi(out, text.substr(from));
}

bool AnsiHoldsScalar(char32_t cp) {
  if (cp < 0x10000 && Cp932FormOf(GetACP(), static_cast<char16_t>(cp)) != nullptr) return true;
  wchar_t units[2];
  int n = 1;
  if (cp < 0x10000) {
    units[0] = static_cast<wchar_t>(cp);
  } else {
    units[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    n = 2;
  }
  // As AppendEncodedAnsi writes it: no best-fit look-alikes, and what the
  // code page lacks takes the default character, which the conversion
  // reports.
  char bytes[16];
  BOOL usedDefault = FALSE;
  const int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, n, bytes, sizeof bytes, nullptr,
                                          &usedDefault);
  if (written > 0) return usedDefault == FALSE;
  // UTF-8 and the other code pages that take neither the option nor the
  // report hold every character: only what they cannot convert at all
  // fails.
  if (GetLastError() != ERROR_INVALID_PARAMETER) return false;
  return WideCharToMultiByte(CP_ACP, 0, units, n, bytes, sizeof bytes, nullptr, nullptr) > 0;
}

}  // namespace detail

std::u16string UpperCase(std::u16string_view s) {
  std::u16string out(s);
  if (s.empty() || s.size() > 0x7FFFFFFF) return out;
  const int n = static_cast<int>(s.size());
  std::u16string mapped(s.size(), u'\0');
  const int got = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING,
                                reinterpret_cast<const wchar_t*>(s.data()), n,
                                reinterpret_cast<wchar_t*>(mapped.data()), n, nullptr, nullptr, 0);
  // A refused mapping leaves the text as it is rather than failing the caller.
  if (got == n) out.swap(mapped);
  return out;
}

bool IsPathDelimiter(char16_t c) noexcept { return c == u'\\' || c == u'/' || c == u':'; }

bool NamesStandardStream(const std::u16string&, StandardStream) { return false; }

bool NamesStream(const std::u16string& path) { return detail::IsDash(path); }

unsigned AnsiCodePage() { return GetACP(); }

namespace {

// What keeps a write from replacing the file of these attributes: a
// folder, or the read-only attribute.
std::string RefusalOf(DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SystemMessage(ERROR_ACCESS_DENIED);
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return kReadOnlyFile;
  return {};
}

}  // namespace

std::string AtomicFileWriter::Refusal(const std::u16string& path) {
  if (detail::IsUnusablePath(path)) return {};
  return RefusalOf(AttributesOf(FinalPathOf(path)));
}

bool AtomicFileWriter::Open(const WriteTarget& target) {
  if (!Begin(target.path)) return false;
  if (target.standardOutput) return OpenStandardOutput();
  if (target.source != nullptr && target.source->IsStream()) return Fail(kStreamInPlace);
  mustBeNew_ = target.source != nullptr && target.source->WasMissing();
  if (target.source == nullptr || !target.source->WasOpened()) return OpenNamed(target.path);
  source_ = target.source;
  if (!source_->Reopen()) return Fail(source_->Error());
  if (!source_->Lock()) return Fail(SystemMessage(GetLastError()));
  if (std::string changed; !source_->Unchanged(changed)) return Fail(std::move(changed));
  final_ = source_->FinalPath();
  return OpenNamed(final_);
}

bool AtomicFileWriter::OpenStandardOutput() {
  const std::intptr_t h = detail::CopyOfStandardStream(StandardStream::Output, error_);
  if (h == -1) return Fail(error_);
  handle_ = h;
  direct_ = true;
  return true;
}

bool AtomicFileWriter::OpenNamed(const std::u16string& path) {
  if (final_.empty()) final_ = FinalPathOf(path);
  if (std::string refused = RefusalOf(AttributesOf(final_)); !refused.empty()) return Fail(std::move(refused));
  RemoveStaleTemps(final_);
  std::u16string temp;
  DWORD err = 0;
  HANDLE h = CreateTempBeside(final_, temp, err);
  if (h == INVALID_HANDLE_VALUE) return Fail(SystemMessage(err));
  handle_ = reinterpret_cast<std::intptr_t>(h);
  temp_ = std::move(temp);
  detail::AtWritePoint(WritePoint::Opened);
  return true;
}

// The name must still lead to the file that was read, and that file be as
// it was read; the rename then goes to that name through the temporary
// file's handle.
bool AtomicFileWriter::SourceUnchanged() {
  std::string why;
  if (!source_->Unchanged(why)) return Fail(std::move(why));
  FileStamp named;
  if (!StampOfName(final_, named) || !named.SameFile(source_->Stamp())) return Fail(kChangedSinceRead);
  return true;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (!IsOpen()) return false;
  DWORD err = 0;
  if (!WriteAll(reinterpret_cast<HANDLE>(handle_), bytes, err)) return Fail(SystemMessage(err));
  written_ += bytes.size();
  return true;
}

bool AtomicFileWriter::Commit() {
  if (!IsOpen()) return false;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  if (direct_) {
    handle_ = -1;
    direct_ = false;
    CloseHandle(h);
    return true;
  }
  detail::AtWritePoint(WritePoint::Committing);
  if (!FlushFileBuffers(h)) return Fail(SystemMessage(GetLastError()));
  if (source_ != nullptr) {
    if (!SourceUnchanged()) return false;
    source_->Close();
  }
  detail::AtWritePoint(WritePoint::Checked);
  DWORD err = 0;
  if (!RenameOpenFile(h, temp_, final_, err, !mustBeNew_))
    return Fail(err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS ? std::string(kChangedSinceRead)
                                                                         : SystemMessage(err));
  // The file has the target's name now: closing it can only fail to close.
  temp_.clear();
  handle_ = -1;
  CloseHandle(h);
  detail::AtWritePoint(WritePoint::Renamed);
  return true;
}

void AtomicFileWriter::Abort() noexcept {
  bool gone = temp_.empty();
  if (handle_ != -1) {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    gone = gone || DeleteOnClose(h);
    CloseHandle(h);
  }
  handle_ = -1;
  direct_ = false;
  if (!gone) RemoveTempNamed(temp_);
  temp_.clear();
}

LoadStatus SourceFile::OpenOnce(bool lock) {
  std::uint64_t size = 0;
  const LoadStatus status = detail::OpenForReading(path_, handle_, size, error_, streams_);
  if (status != LoadStatus::Ok) return status;
  opened_ = true;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  // The standard input (a pipe, the console, or a file given with "<").
  stream_ = detail::IsDash(path_) || GetFileType(h) != FILE_TYPE_DISK;
  if (stream_) {
    final_ = path_;
    return LoadStatus::Ok;
  }
  if ((lock && !Lock()) || !StampOfHandle(h, stamp_)) {
    error_ = SystemMessage(GetLastError());
    Close();
    return LoadStatus::Unreadable;
  }
  final_ = FinalPathOfHandle(h, path_);
  return LoadStatus::Ok;
}

// The lock is on a byte far past any end of file: Windows locks are
// mandatory, and one on the text itself would keep every other program
// from reading it.
bool SourceFile::Lock() {
  if (locked_) return true;
  OVERLAPPED beyondEnd{};
  beyondEnd.Offset = 0xFFFFFFFEu;
  beyondEnd.OffsetHigh = 0x7FFFFFFFu;
  if (!LockFileEx(reinterpret_cast<HANDLE>(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &beyondEnd)) {
    // A file system without locks: the check before the rename still keeps
    // another run's result from being overwritten.
    const DWORD err = GetLastError();
    if (err != ERROR_NOT_SUPPORTED && err != ERROR_INVALID_FUNCTION) return false;
  }
  locked_ = true;
  return true;
}

bool SourceFile::Unchanged(std::string& error) const {
  FileStamp now, named;
  if (!StampOfHandle(reinterpret_cast<HANDLE>(handle_), now)) {
    error = SystemMessage(GetLastError());
    return false;
  }
  if (now != stamp_ || !StampOfName(path_, named) || !named.SameFile(stamp_)) {
    error = kChangedSinceRead;
    return false;
  }
  return true;
}

// Large pages on Windows need a privilege and memory of their own; ordinary
// buffers get nothing.
void* AllocateZeroed(std::size_t n) noexcept {
#if Q418_ADDRESS_SANITIZER
  return std::calloc(n, 1);
#else
  return VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#endif
}

void FreeZeroed(void* p, std::size_t n) noexcept {
  (void)n;
#if Q418_ADDRESS_SANITIZER
  std::free(p);
#else
  if (p != nullptr) VirtualFree(p, 0, MEM_RELEASE);
#endif
}

// Decommitting would give the pages back but could fail to commit them
// again; they stay as they are.
void ReleaseZeroedPages(void*, std::size_t) noexcept {}

void AdviseLargeBuffer(void*, std::size_t) noexcept {}

void PopulatePages(void*, std::size_t) noexcept {}

bool CanPopulatePages() noexcept { return false; }

bool FileExists(const std::u16string& path) {
  if (detail::IsUnusablePath(path)) return false;
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ResolvesToFile(path);
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool PathExists(const std::u16string& path) {
  return !detail::IsUnusablePath(path) && AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFile(const std::u16string& path) {
  if (detail::IsUnusablePath(path)) return false;
  return DeleteFileW(FileName(path).get()) != 0;
}

bool EscapeKeyDown() {
  const EscapeProvider provider = g_escapeProvider.load();
  return provider != nullptr && provider();
}

EscapeProvider SetEscapeProvider(EscapeProvider provider) { return g_escapeProvider.exchange(provider); }

std::u16string ExecutablePath() {
  std::u16string buf(MAX_PATH, u'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buf.data()), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return detail::RepairedModulePath(std::move(buf));
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace q418::platform
