// q418-cli: the OK path of the dialog, run on a file without any window.
//
//   q418-cli --find TEXT [--replace TEXT] [--partial] [--ignore-case]
//            [--ignore-width] [--output OUT] [--dry-run] [--threads N]
//            [--quiet] FILE
//   q418-cli --pairs PAIRS [--partial] [--ignore-case] [--ignore-width]
//            [--output OUT] [--dry-run] [--threads N] [--quiet] FILE
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace q418 {

class TJGdata;

// Exit statuses of the command.
enum CliStatus : int {
  kCliOk = 0,
  kCliFileError = 1,  // FILE missing or unreadable, or the result not written
  kCliUsage = 2,
};

// Runs the command with args (the program name excluded). What it has to
// say goes to out (help, version, the list of --dry-run) and err (messages),
// as text; the caller prints them. Returns the exit status. With kept, the
// document read (if any) is handed to *kept instead of freed, for a caller
// that ends the process right after (LeaveToProcessEnd).
int RunCli(const std::vector<std::u16string>& args, std::u16string& out, std::u16string& err,
           std::unique_ptr<TJGdata>* kept = nullptr);

}  // namespace q418
