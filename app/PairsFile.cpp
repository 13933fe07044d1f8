/*
 * Turns a text file into an ordered list of replacements, or into the reason why it cannot. The
 * loaded text is walked line by line as views into one buffer; PairFault judges each line that is
 * not skipped, and the first fault ends the read through Refused. A failed load is reported by its
 * status and the system's reason instead, without a line number.
 */
#include "PairsFile.h"

#include <string_view>

#include "Platform.h"

namespace q418 {

namespace {

// What keeps a line that is not skipped from being a pair, or "".
std::u16string_view PairFault(std::u16string_view line) {
  if (line.find(u'\0') != std::u16string_view::npos) return u"a NUL character in the line";
  const std::size_t tab = line.find(u'\t');
  if (tab == std::u16string_view::npos) return u"no tab between the search text and the replacement";
  if (line.find(u'\t', tab + 1) != std::u16string_view::npos) return u"more than one tab";
  if (tab == 0) return u"the search text is empty";
  return {};
}

// Builds a fresh result, so pairs gathered before the fault are dropped and no caller runs half a
// list.
PairsFile Refused(int line, std::u16string_view why) {
  PairsFile result;
  result.status = PairsFile::Status::Refused;
  result.line = line;
  result.why = std::u16string(why);
  return result;
}

}  // namespace

PairsFile ReadPairsFile(const std::u16string& path) {
  // A pipe or "-" (the standard input) as well as a file.
  const platform::LoadedText loaded = platform::LoadUtf8TextFile(path, true);
  PairsFile result;
  if (loaded.status != platform::LoadStatus::Ok) {
    result.status = loaded.status == platform::LoadStatus::Missing ? PairsFile::Status::Missing
                                                                   : PairsFile::Status::Unreadable;
    result.error = loaded.error;
    return result;
  }
  const std::u16string_view text = loaded.text;
  int number = 0;
  for (const std::u16string_view line : platform::SplitLines(text)) {
    ++number;
    // The line is a view into text, so the pointer difference is its offset there, which badTextAt
    // is compared with.
    const auto at = static_cast<std::size_t>(line.data() - text.data());
    if (loaded.badTextAt >= at && loaded.badTextAt < at + line.size())
      return Refused(number, loaded.encoding == platform::TextEncoding::Utf8
                                 ? u"not UTF-8 text (save the file as UTF-8 or UTF-16)"
                                 : u"half of a UTF-16 surrogate pair without the other half");
    if (line.empty() || line.front() == u'#') continue;
    const std::u16string_view why = PairFault(line);
    if (!why.empty()) return Refused(number, why);
    // PairFault let through exactly one tab, never in first place. With nothing after the tab, the
    // replacement is empty.
    const std::size_t tab = line.find(u'\t');
    result.pairs.push_back({std::u16string(line.substr(0, tab)), std::u16string(line.substr(tab + 1))});
  }
  if (result.pairs.empty()) return Refused(0, u"no pairs in the file");
  return result;
}

}  // namespace q418
