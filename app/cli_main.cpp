// Entry of q418-cli: the arguments as UTF-16 (wmain on Windows, UTF-8 argv
// elsewhere), the user's locale as the dialog has it, and the messages
// printed in a form the console shows.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "Cli.h"
#include "DazGaibu.h"
#include "Platform.h"
#include "ProcessEnd.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Writes text to stream; false when it could not all be written.
bool Print(std::FILE* stream, const std::u16string& text) {
  if (text.empty()) return true;
#ifdef _WIN32
  // A console shows UTF-16 as it is; a pipe or a file gets UTF-8.
  HANDLE h = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
    DWORD written = 0;
    return WriteConsoleW(h, reinterpret_cast<const wchar_t*>(text.data()), static_cast<DWORD>(text.size()),
                         &written, nullptr) != 0 &&
           written == text.size();
  }
#endif
  const std::string bytes = q418::platform::ToUtf8(text);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  return std::fflush(stream) == 0 && written;
}

int Main(const std::vector<std::u16string>& args) {
  std::u16string out, err;
  int status = q418::kCliOk;
  // The document read lives on until the process ends: the summary comes
  // first, and no time goes into freeing it.
  std::unique_ptr<q418::TJGdata> document;
  try {
    status = q418::RunCli(args, out, err, &document);
  } catch (...) {
    // Out of memory before anything was read (the run reports its own).
    std::fputs("q418-cli: out of memory\n", stderr);
    return q418::kCliFileError;
  }
  try {
    // What stdout carries (a --dry-run listing, the help) is the result: one
    // that did not get there is a failure. A summary that cannot be shown
    // changes nothing.
    if (!Print(stdout, out) && status == q418::kCliOk) {
      err += u"q418-cli: cannot write to the standard output: " + q418::platform::FromUtf8(std::strerror(errno)) + u"\n";
      status = q418::kCliFileError;
    }
    Print(stderr, err);
  } catch (...) {
    // No memory left to print in: the status still tells what happened.
  }
  q418::LeaveToProcessEnd(std::move(document));
  return status;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv);  // the entry -municode links to

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return Main(args);
}
#else
int main(int argc, char** argv) {
  // The decimal separator and the upper-casing follow the environment, as
  // they do for the dialog.
  std::setlocale(LC_ALL, "");
  // Past a file size limit a write then fails with its reason, and the
  // temporary file goes, instead of the signal ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // Converted as file names, so that FILE and --output in a folder whose name
  // is not valid UTF-8 come back as the same bytes. Valid UTF-8 converts as
  // text does; invalid bytes in a search text are written as U+FFFD or "?"
  // either way.
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(q418::platform::PathFromBytes(argv[i]));
  return Main(args);
}
#endif
