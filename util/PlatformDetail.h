// Private seams between the shared platform code (TextCodec.cpp,
// TextFile.cpp, TempFileName.cpp) and the Windows or POSIX implementation.
// Not for callers outside util/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "AsciiRun.h"
#include "Platform.h"

// Whether this is an address sanitizer build (gcc says so by a macro,
// clang by a feature).
#if defined(__SANITIZE_ADDRESS__)
#define Q418_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q418_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef Q418_ADDRESS_SANITIZER
#define Q418_ADDRESS_SANITIZER 0
#endif

namespace q418::platform::detail {

// Opens a file for reading: Missing for no such file or a folder;
// Unreadable with the system's reason in error for anything else that is
// not a readable regular file. handle (valid only with Ok) goes to
// ReadSome and CloseReading; size is the file's size at opening.
// streams: a FIFO, a device or a socket is opened too (blocking), and "-"
// gives a copy of the standard input's handle.
LoadStatus OpenForReading(const std::u16string& path, std::intptr_t& handle, std::uint64_t& size,
                          std::string& error, bool streams = false);
// Reads up to n bytes: their count, 0 at the end, -1 with error set.
std::ptrdiff_t ReadSome(std::intptr_t handle, char* dst, std::size_t n, std::string& error);
void CloseReading(std::intptr_t handle);

// Reads the whole file into bytes with as few system calls as its size
// allows; Missing and Unreadable as OpenForReading.
LoadStatus ReadWholeFile(const std::u16string& path, std::string& bytes, std::string& error, bool streams = false);

// A copy of the handle of the standard stream, -1 with error set when there is none.
std::intptr_t CopyOfStandardStream(StandardStream which, std::string& error);

// The name a command line gives the standard input or output.
inline bool IsDash(const std::u16string& path) { return path == u"-"; }

// Runs the test's seam, if one is installed, at point of an atomic write.
void AtWritePoint(WritePoint point);

// Appends the decoding of ANSI bytes to out (no NUL, CR or LF handling).
void AppendDecodedAnsi(std::u16string& out, std::string_view bytes);

// The Windows ANSI code page for a POSIX locale name such as "ja_JP.UTF-8"
// or "sr_RS@latin": the one Windows uses for that language; 1252 for every
// other language and for C and POSIX.
unsigned AnsiCodePageForLocale(std::string_view localeName);

// Temporary files of atomic writes are named after their target and the
// writing process: "<target>.<pid>.q418tmp", or "<target>.<pid>-<n>.q418tmp"
// (n from 1) when that name is taken, so that a later write can tell a file
// a killed run left behind from one a running process still writes.
// TempFileSuffix makes what follows the target's name; the number of names
// tried before a write gives up is kTempNameAttempts.
constexpr unsigned kTempNameAttempts = 100;
std::u16string TempFileSuffix(std::uint32_t pid, unsigned attempt);
// The process id in name when name is stem followed by a suffix of that
// form; 0 for any other name.
std::uint32_t TempFileOwner(std::u16string_view name, std::u16string_view stem);
// What a temporary file's name starts with: the target's name, or, when
// that and the longest suffix would not fit in a name of maxName units, as
// much of the target's name as leaves room for it, whole characters only,
// followed by "~". The same for the write and for the clean-up, which
// finds the files of a target by it. utf8Units: the file system counts a
// name's length in UTF-8 bytes (POSIX, where a lone U+DC80 to U+DCFF is the
// one byte it stands for) rather than in UTF-16 units (Windows).
std::u16string TempFileStem(std::u16string_view targetName, std::size_t maxName, bool utf8Units);

// Appends the ANSI encoding of text to out; "?" for each code unit the code
// page cannot hold.
void AppendEncodedAnsi(std::string& out, std::u16string_view text);
// Whether the ANSI code page holds the code point cp, a scalar value (no
// surrogate, at most U+10FFFF), as AppendEncodedAnsi writes it.
bool AnsiHoldsScalar(char32_t cp);

// True for a path that no file call should see: empty, or with a NUL that
// would silently cut it short.
inline bool IsUnusablePath(const std::u16string& path) {
  return path.empty() || path.find(u'\0') != std::u16string::npos;
}

#ifdef _WIN32
// The Windows file calls' seams, pure so that tests can check them.

// How long to wait, in milliseconds, before retry number retry (0 the
// first) of a file call that another program keeps out for a moment (a
// virus scanner, an indexer, the host still closing the file); 0 when the
// call is not to be tried again. The waits grow and add up to about two
// seconds.
constexpr unsigned HeldFileRetryWait(unsigned retry) { return retry < 4 ? 125u << retry : 0u; }

// path as the file calls should see it: an absolute path of MAX_PATH units
// or more in the extended form that lifts the limit ("\\?\C:\..." or
// "\\?\UNC\server\share\..."), with "/" turned into "\" and "." and ".."
// resolved, since that form takes every name literally. Shorter, relative
// and already prefixed paths come back unchanged.
std::u16string ExtendedLengthPath(const std::u16string& path);

// path, written as GetModuleFileNameW should give it: Wine gives a program
// started from a share as "UNC\server\share\..." instead of
// "\\server\share\...", which no file call finds.
std::u16string RepairedModulePath(std::u16string path);

// The native form of a full path that a rename through an open handle
// takes: "\??\C:\...", or "\??\UNC\server\share\..." for a share;
// the extended form "\\?\..." becomes "\??\...".
std::u16string NativePath(const std::u16string& fullPath);
#endif

}  // namespace q418::platform::detail
