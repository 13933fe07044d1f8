// The command-line companion: parses its arguments, then reads, replaces and
// writes exactly as OK in the dialog does, but reports what went wrong and
// never deletes or half-writes a file.
#include "Cli.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "DazGaibu.h"
#include "MyFunc.h"
#include "OkPath.h"
#include "PairsFile.h"
#include "Platform.h"
#include "Replace.h"

#ifndef Q418_VERSION
#define Q418_VERSION "0"
#endif

namespace q418 {

namespace {

constexpr char16_t kProgram[] = u"q418-cli";

constexpr char16_t kUsage[] =
    u"usage: q418-cli --find TEXT [--replace TEXT] [--partial] [--ignore-case]\n"
    u"                [--ignore-width] [--skip LIST] [--output OUT]\n"
    u"                [--dry-run [--numbered]] [--threads N] [--quiet] FILE\n"
    u"       q418-cli --pairs PAIRS [--partial] [--ignore-case] [--ignore-width]\n"
    u"                [--skip LIST] [--output OUT] [--dry-run [--numbered]]\n"
    u"                [--threads N] [--quiet] FILE\n";

constexpr char16_t kHelp[] =
    u"Replaces TEXT in the strings of the text entities of the interchange file FILE\n"
    u"and writes the file back, as OK in the dialog does; with --pairs, once per\n"
    u"pair before the one save.\n"
    u"\n"
    u"  --find TEXT      the text to search for (not empty)\n"
    u"  --replace TEXT   the replacement (default: the empty text)\n"
    u"  --pairs PAIRS    instead of --find and --replace: the file PAIRS holds one\n"
    u"                   FIND<TAB>REPLACE per line, applied in its order to every\n"
    u"                   text before one save; empty lines and lines that begin\n"
    u"                   with # are skipped; UTF-8 (with or without the mark) or\n"
    u"                   UTF-16 with the mark\n"
    u"  --partial        replace every occurrence inside a string, not only whole strings\n"
    u"  --ignore-case    compare upper-cased in the user's locale\n"
    u"  --ignore-width   full-width and half-width forms compare equal (１Ｆ and 1F,\n"
    u"                   ｶﾞｽ and ガス); only the matched parts change width\n"
    u"  --skip LIST      leave these texts as they are: text numbers (1 = the first\n"
    u"                   text entity of FILE, as --numbered shows them) and ranges,\n"
    u"                   separated by commas: 3,7-9; a number that is not a text of\n"
    u"                   FILE is an error (exit status 2, nothing written)\n"
    u"  --output OUT     write the result to OUT and leave FILE as it is\n"
    u"  --dry-run        write nothing; list each text that would change on stdout\n"
    u"                   as OLD<TAB>NEW in UTF-8 (a tab as \\t, a backslash as \\\\)\n"
    u"                   and refuse what the run would refuse, with its status\n"
    u"  --numbered       with --dry-run: each line starts with the text's number,\n"
    u"                   N<TAB>OLD<TAB>NEW\n"
    u"  --threads N      use up to N threads (N at least 1; default: the number of\n"
    u"                   processors); 1 does everything on one thread. A large FILE\n"
    u"                   is read and written back on several; the result is the\n"
    u"                   same for every N\n"
    u"  --quiet          no summary line\n"
    u"  --help           this text\n"
    u"  --version        the program's version\n"
    u"\n"
    u"Every option with a value also takes it as --option=VALUE; only that form\n"
    u"takes a value that is one of these option words (--find=--dry-run).\n"
    u"\n"
    u"A pairs file:\n"
    u"  # one pair a line, a tab between the two texts\n"
    u"  平面図<TAB>平面図（改）\n"
    u"  株式会社<TAB>(株)\n"
    u"\n"
    u"A text counts as changed when its final string differs from the one read:\n"
    u"one that a later pair changes back counts as unchanged.\n"
    u"\n"
    u"The result is written in UTF-8 with the mark when FILE is UTF-8 or UTF-16,\n"
    u"in the ANSI code page when it has no mark; numbers always with a point.\n"
    u"A replacement that would put a character the code page cannot hold into a\n"
    u"text is refused (exit status 1, nothing written), with --dry-run too.\n"
    u"\n"
    u"FILE and OUT: a symbolic link stays and the file it points to is replaced;\n"
    u"a read-only file is not replaced; an OUT that is a FIFO or a device is\n"
    u"written straight into. FILE is locked from the read to the rename, and is\n"
    u"replaced only while it is the file read, unchanged (else exit status 1,\n"
    u"nothing written).\n"
    u"\n"
    u"Streams: FILE - reads the standard input; a FILE that is no regular file\n"
    u"(a pipe, /dev/stdin, /proc/self/fd/N, even one that leads to a regular\n"
    u"file) is read as a stream and needs --output. OUT - (and /dev/stdout,\n"
    u"/dev/fd/1) writes the standard output as it stands, appending after >>.\n"
    u"PAIRS may be a pipe, a FIFO or -, but not with FILE from the standard input.\n"
    u"\n"
    u"Exit status: 0 done, 1 FILE or PAIRS could not be read (also: FILE is a\n"
    u"folder), a stream FILE without --output, the result could not be written (also: the target is\n"
    u"read-only, a full disk or a file size limit; nothing on disk changed) or\n"
    u"the --dry-run listing could not be written, 2 wrong arguments (also: a\n"
    u"--find or --replace TEXT that is not valid UTF-8) or a PAIRS line that is\n"
    u"not a pair (then nothing is read or written).\n";

// A run of text numbers, first to last: 1 is the first text entity of FILE.
struct TextRange {
  std::uint64_t first = 0, last = 0;
};

struct CliOptions {
  std::optional<std::u16string> find;
  std::optional<std::u16string> replace;
  std::optional<std::u16string> pairs;  // the pairs file
  ReplaceOptions replaceOptions;
  std::optional<std::u16string> output;
  bool dryRun = false;
  bool numbered = false;
  std::vector<TextRange> skip;  // --skip, as given
  int threads = TJGdata::ProcessorCount();
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::optional<std::u16string> file;
};

// A thread count: decimal digits making 1 to INT_MAX, nothing else.
bool ParseThreadCount(std::u16string_view text, int& threads) {
  if (text.empty() || text.size() > 10) return false;
  long long n = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
  }
  if (n < 1 || n > 0x7FFFFFFF) return false;
  threads = static_cast<int>(n);
  return true;
}

// The option words q418-cli knows. A value given as the next argument may
// not be one of them: "--find $EMPTY --dry-run" must not search for
// "--dry-run" and then rewrite the file. use: what the value is, for the
// hint on how to give such a value all the same ("" for a flag).
struct OptionWord {
  std::u16string_view name;
  std::u16string_view use;
};
constexpr OptionWord kOptionWords[] = {
    {u"--find", u"to search for"}, {u"--replace", u"to replace with"}, {u"--pairs", u"to read the pairs from"},
    {u"--output", u"to write to"},  {u"--threads", u"as the thread count"}, {u"--skip", u"as the texts to skip"},
    {u"--numbered", u""},           {u"--partial", u""},
    {u"--ignore-case", u""},        {u"--ignore-width", u""},             {u"--dry-run", u""},
    {u"--quiet", u""},              {u"--help", u""},                     {u"-h", u""},
    {u"--version", u""},            {u"--", u""},
};

// Whether text is one of the option words, alone or with "=value".
bool IsOptionWord(std::u16string_view text) {
  const std::u16string_view name = text.substr(0, text.find(u'='));
  for (const OptionWord& w : kOptionWords)
    if (w.name == name && (name.size() == text.size() || name != u"--")) return true;
  return false;
}

// "--find needs a value (to search for "--dry-run", write --find=--dry-run)".
std::u16string NeedsValue(std::u16string_view name, std::u16string_view given) {
  std::u16string why = std::u16string(name) + u" needs a value";
  if (given.empty()) return why;
  std::u16string_view use = u"to use";
  for (const OptionWord& w : kOptionWords)
    if (w.name == name) use = w.use;
  return why + u" (" + std::u16string(use) + u" \"" + std::u16string(given) + u"\", write " + std::u16string(name) +
         u"=" + std::u16string(given) + u")";
}

// A text number: decimal digits, at least 1. Longer than any count of
// texts a file can have is no number either.
bool ParseTextNumber(std::u16string_view text, std::uint64_t& n) {
  if (text.empty() || text.size() > 18) return false;
  n = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  return n >= 1;
}

// --skip's LIST: numbers and ranges A-B (A at most B), separated by commas.
bool ParseTextRanges(std::u16string_view list, std::vector<TextRange>& ranges) {
  for (std::size_t from = 0; from <= list.size();) {
    std::size_t comma = list.find(u',', from);
    if (comma == std::u16string_view::npos) comma = list.size();
    const std::u16string_view item = list.substr(from, comma - from);
    const std::size_t dash = item.find(u'-');
    TextRange r;
    if (!ParseTextNumber(item.substr(0, dash), r.first)) return false;
    r.last = r.first;
    if (dash != std::u16string_view::npos && !ParseTextNumber(item.substr(dash + 1), r.last)) return false;
    if (r.last < r.first) return false;
    ranges.push_back(r);
    from = comma + 1;
  }
  return true;
}

// Parses args into options; on a usage error returns false and sets why.
bool ParseArgs(const std::vector<std::u16string>& args, CliOptions& o, std::u16string& why) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::u16string_view a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != u'-') {
      if (o.file) {
        why = u"more than one FILE given";
        return false;
      }
      o.file = std::u16string(a);
      continue;
    }
    if (a == u"--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value" or "--name value"; only the first form takes a value
    // that is itself an option word.
    std::u16string_view name = a;
    std::optional<std::u16string> inlineValue;
    if (const auto eq = a.find(u'='); eq != std::u16string_view::npos) {
      name = a.substr(0, eq);
      inlineValue = std::u16string(a.substr(eq + 1));
    }
    const auto takeValue = [&](std::u16string& into) {
      if (inlineValue) {
        into = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size() || IsOptionWord(args[i + 1])) {
        why = NeedsValue(name, i + 1 < args.size() ? std::u16string_view(args[i + 1]) : std::u16string_view());
        return false;
      }
      into = args[++i];
      return true;
    };
    const auto flag = [&](bool& into) {
      if (inlineValue) {
        why = std::u16string(name) + u" takes no value";
        return false;
      }
      into = true;
      return true;
    };
    bool ok = true;
    std::u16string value;
    if (name == u"--find") {
      ok = takeValue(value);
      o.find = value;
    } else if (name == u"--replace") {
      ok = takeValue(value);
      o.replace = value;
    } else if (name == u"--pairs") {
      ok = takeValue(value);
      o.pairs = value;
    } else if (name == u"--output") {
      ok = takeValue(value);
      o.output = value;
    } else if (name == u"--threads") {
      ok = takeValue(value);
      if (ok && !ParseThreadCount(value, o.threads)) {
        why = u"--threads needs a whole number of at least 1, not '" + value + u"'";
        return false;
      }
    } else if (name == u"--skip") {
      ok = takeValue(value);
      if (ok && !ParseTextRanges(value, o.skip)) {
        why = u"--skip needs text numbers and ranges such as 3,7-9, not '" + value + u"'";
        return false;
      }
    } else if (name == u"--numbered") {
      ok = flag(o.numbered);
    } else if (name == u"--partial") {
      ok = flag(o.replaceOptions.partial);
    } else if (name == u"--ignore-case") {
      ok = flag(o.replaceOptions.ignoreCase);
    } else if (name == u"--ignore-width") {
      ok = flag(o.replaceOptions.ignoreWidth);
    } else if (name == u"--dry-run") {
      ok = flag(o.dryRun);
    } else if (name == u"--quiet") {
      ok = flag(o.quiet);
    } else if (name == u"--help" || name == u"-h") {
      ok = flag(o.help);
    } else if (name == u"--version") {
      ok = flag(o.version);
    } else {
      why = u"unknown option " + std::u16string(a);
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

// What the arguments come as: bytes taken as UTF-8, where a byte that is
// not part of a valid sequence becomes a lone surrogate (PathFromBytes), or
// UTF-16 (Windows), where a lone surrogate is no character either.
#ifdef _WIN32
constexpr char16_t kArgumentEncoding[] = u"UTF-16";
#else
constexpr char16_t kArgumentEncoding[] = u"UTF-8";
#endif

bool HasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u < 0xD800 || u > 0xDFFF) continue;
    if (u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    return true;
  }
  return false;
}

// Checks what the options must hold once parsed; returns the reason or "".
std::u16string CheckOptions(const CliOptions& o) {
  if (o.pairs) {
    if (o.find || o.replace) return u"--pairs cannot be combined with --find or --replace";
    if (o.pairs->empty()) return u"the pairs file name is empty";
  } else {
    if (!o.find) return u"--find or --pairs is required";
    if (o.find->empty()) return u"the search text is empty";
    // A line break would split the text record and make the rest of it
    // records of their own; a NUL would end the file for the host.
    if (HasLineBreakOrNul(*o.find)) return u"the search text contains a line break or NUL";
    if (o.replace && HasLineBreakOrNul(*o.replace))
      return u"the replacement text contains a line break or NUL";
    // Bytes that are not UTF-8 (text typed in another encoding) would be
    // searched for, or written, as characters nobody typed.
    if (HasLoneSurrogate(*o.find)) return u"the search text is not valid " + std::u16string(kArgumentEncoding);
    if (o.replace && HasLoneSurrogate(*o.replace))
      return u"the replacement text is not valid " + std::u16string(kArgumentEncoding);
  }
  if (o.numbered && !o.dryRun) return u"--numbered needs --dry-run";
  if (!o.file) return u"no FILE given";
  if (o.output && o.output->empty()) return u"the output file name is empty";
  return u"";
}

int UsageError(std::u16string& err, const std::u16string& why) {
  err += std::u16string(kProgram) + u": " + why + u"\n" + kUsage +
         u"Try 'q418-cli --help' for more.\n";
  return kCliUsage;
}

std::u16string Reason(const std::string& systemError, std::u16string_view fallback) {
  return systemError.empty() ? std::u16string(fallback) : platform::FromUtf8(systemError);
}

// "-", or a name that leads to the standard input's descriptor.
bool ReadsStandardInput(const std::u16string& name) {
  return name == u"-" || platform::NamesStandardStream(name, platform::StandardStream::Input);
}

// Why a write failed, as the message gives it.
std::u16string WriteFailure(const std::string& systemError) {
  if (systemError == platform::kChangedSinceRead) return platform::FromUtf8(systemError) + u"; nothing written";
  return Reason(systemError, u"write failed");
}

int FileError(std::u16string& err, std::u16string_view what, const std::u16string& file,
              const std::u16string& reason) {
  err += std::u16string(kProgram) + u": " + std::u16string(what) + u" " + file + u": " + reason +
         u"\n";
  return kCliFileError;
}

// FILE is a stream, and no --output takes the result.
int StreamInPlace(std::u16string& err, const std::u16string& file) {
  return FileError(err, u"cannot write", file, platform::FromUtf8(platform::kStreamInPlace) + u"; give --output");
}

// The pairs to apply: the one from --find and --replace, or those of the
// pairs file. On failure returns the exit status with err set; else kCliOk.
int TakePairs(const CliOptions& o, std::vector<ReplacePair>& pairs, std::u16string& err) {
  if (!o.pairs) {
    pairs = {{*o.find, o.replace.value_or(u"")}};
    return kCliOk;
  }
  const std::u16string& path = *o.pairs;
  PairsFile read = ReadPairsFile(path);
  switch (read.status) {
    case PairsFile::Status::Ok:
      pairs = std::move(read.pairs);
      return kCliOk;
    case PairsFile::Status::Missing:
      return FileError(err, u"cannot read pairs file", path, u"no such file");
    case PairsFile::Status::Unreadable:
      return FileError(err, u"cannot read pairs file", path, Reason(read.error, u"read failed"));
    case PairsFile::Status::Refused:
      break;
  }
  const std::u16string line = read.line > 0 ? u":" + IntToText(read.line) : u"";
  err += std::u16string(kProgram) + u": " + path + line + u": " + read.why + u"\n";
  return kCliUsage;
}

// "U+20BB7": the code point cp as the Unicode standard names it, with at
// least four hex digits.
std::u16string CodePointName(char32_t cp) {
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string digits;
  for (; cp != 0 || digits.size() < 4; cp >>= 4) digits.insert(digits.begin(), kHex[cp & 0xF]);
  return u"U+" + digits;
}

// A replacement that the output's code page cannot hold: nothing is written.
int UnwritableError(std::u16string& err, const std::u16string& target, char32_t cp) {
  const std::u16string codePage = IntToText(static_cast<std::int32_t>(platform::AnsiCodePage()));
  return FileError(err, u"cannot write", target,
                   u"the replacement holds " + CharacterText(cp) + u" (" + CodePointName(cp) +
                       u"), which the file's code page " + codePage + u" cannot hold; nothing written");
}

// A text as one field of a tab-separated line.
std::u16string TabField(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u'\\')
      out += u"\\\\";
    else if (c == u'\t')
      out += u"\\t";
    else
      out.push_back(c);
  }
  return out;
}

// The texts --skip names, as places among the text entities of doc (the
// dialog's unticked texts are kept the same way). A number past the last
// text is a usage error: returns false with why set.
bool SkippedTexts(const std::vector<TextRange>& ranges, const TJGdata& doc, const std::u16string& file,
                  TextSet& skip, std::u16string& why) {
  const std::uint64_t texts = TextCount(doc);
  for (const TextRange& r : ranges) {
    if (r.last <= texts) continue;
    const std::uint64_t bad = r.first > texts ? r.first : texts + 1;
    why = u"--skip: " + platform::FromUtf8(std::to_string(bad)) + u" is not a text of " + file + u" (it has " +
          platform::FromUtf8(std::to_string(texts)) + u" texts)";
    return false;
  }
  for (const TextRange& r : ranges)
    for (std::uint64_t n = r.first; n <= r.last; ++n) skip.insert(static_cast<std::size_t>(n - 1));
  return true;
}

// --dry-run: the replacements without the save; each text that would
// change goes to out as OLD<TAB>NEW, after its number with --numbered.
int DryRun(const CliOptions& o, TJGdata& doc, const std::vector<ReplacePair>& pairs, const TextSet& skip,
           const std::u16string& target, std::u16string& out, std::u16string& err) {
  std::vector<TextChange> changes;
  const std::vector<ReplacePair> single = SingleLinePairs(pairs);
  const int changed = ReplacePairs(doc, single, o.replaceOptions, &changes, &skip);
  // The run would be refused: the listing of what it would change is none.
  if (const char32_t cp = UnwritableReplacement(doc, single, changes); cp != 0)
    return UnwritableError(err, target, cp);
  if (const std::string refused = platform::AtomicFileWriter::Refusal(target); !refused.empty())
    return FileError(err, u"cannot write", target, platform::FromUtf8(refused));
  for (const TextChange& c : changes) {
    if (o.numbered) out += platform::FromUtf8(std::to_string(c.text + 1)) + u"\t";
    out += TabField(c.before) + u"\t" + TabField(c.after) + u"\n";
  }
  if (!o.quiet)
    err += std::u16string(kProgram) + u": " + IntToText(changed) + u" of " + IntToText(doc.EntTextN) +
           u" texts would change (dry run, " + target + u" not written)\n";
  return kCliOk;
}

// Keeps the Escape key out of a scripted run while it lives: a key held in
// another window must not drop the output, and q418-cli has no window.
class EscapeIgnored {
 public:
  EscapeIgnored() : saved_(platform::SetEscapeProvider(nullptr)) {}
  ~EscapeIgnored() { platform::SetEscapeProvider(saved_); }
  EscapeIgnored(const EscapeIgnored&) = delete;
  EscapeIgnored& operator=(const EscapeIgnored&) = delete;

 private:
  platform::EscapeProvider saved_;
};

// What Run is doing, for the message when memory runs out on the way: the
// failure as FileError words it and its file; nothing is left to fail once
// the result is written.
struct Step {
  std::u16string_view failure;
  const std::u16string* file;
  bool done = false;
};

int RunSteps(const CliOptions& o, std::u16string& out, std::u16string& err, Step& step,
             std::unique_ptr<TJGdata>& held) {
  const EscapeIgnored noEscape;
  const std::u16string& file = *o.file;
  const std::u16string& target = o.output ? *o.output : file;
  // One standard input cannot hold two files.
  if (o.pairs && ReadsStandardInput(*o.pairs) && ReadsStandardInput(file))
    return UsageError(err, u"FILE and PAIRS cannot both come from the standard input");
  // The pairs first: a pairs file that cannot be used leaves FILE unopened.
  std::vector<ReplacePair> pairs;
  if (o.pairs) step = {u"cannot read pairs file", &*o.pairs};
  if (const int status = TakePairs(o, pairs, err); status != kCliOk) return status;
  step = {u"cannot read", &file};
  if (!o.output && platform::NamesStream(file)) return StreamInPlace(err, file);
  // FILE is opened once: what is read and what is replaced is that file.
  // Rewritten in place, it is locked from here to the rename, so that a
  // second run on it waits and then reads this one's result. The lock ends
  // with this function, the document may be kept longer.
  // A stream ("-", a pipe, /dev/stdin) is read as it comes, and its result
  // can only go elsewhere.
  platform::SourceFile source;
  const bool inPlace = !o.output && !o.dryRun;
  if (source.Open(file, inPlace, true) != platform::LoadStatus::Ok)
    return FileError(err, u"cannot read", file, Reason(source.Error(), u"read failed"));
  if (source.IsStream() && !o.output) return StreamInPlace(err, file);
  held = std::make_unique<TJGdata>();
  TJGdata& doc = *held;
  doc.SetThreadCount(o.threads);
  std::string error;
  if (!doc.OpenTempFile(source, &error))
    return FileError(err, u"cannot read", file, Reason(error, u"read failed"));
  // Written elsewhere, FILE need not stay open (on Windows an --output that
  // names it could not be renamed over it then).
  if (!inPlace) source.Close();
  doc.S_Init();
  TextSet skip;
  if (std::u16string why; !SkippedTexts(o.skip, doc, file, skip, why)) return UsageError(err, why);
  if (o.dryRun) {
    step = {u"cannot replace in", &file};
    return DryRun(o, doc, pairs, skip, target, out, err);
  }
  // Streamed: the output goes to disk while it is made, never held whole
  // beside the document.
  step = {u"cannot write", &target};
  const platform::WriteTarget where = inPlace                   ? platform::WriteTarget(file, &source)
                                      : *o.output == u"-" ? platform::WriteTarget::StandardOutput()
                                                          : platform::WriteTarget(target);
  const OkResult ok = RunOk(doc, pairs, o.replaceOptions, where, OkOutput::Streamed, &skip);
  if (ok.unwritable != 0) return UnwritableError(err, target, ok.unwritable);
  if (!ok.written) return FileError(err, u"cannot write", target, WriteFailure(ok.error));
  step.done = true;  // a summary that cannot be made is left out
  if (!o.quiet)
    err += std::u16string(kProgram) + u": " + IntToText(ok.changed) + u" of " +
           IntToText(doc.EntTextN) + u" texts changed, written to " + target + u"\n";
  return kCliOk;
}

// RunSteps, with running out of memory (or any other exception) on the way
// reported as the failure of the step it came in, once the document and
// the rest of what the step held are let go. Nothing on disk has changed
// then: the reading and the writing leave every file as it was.
int Run(const CliOptions& o, std::u16string& out, std::u16string& err, std::unique_ptr<TJGdata>* kept) {
  Step step{u"cannot read", &*o.file};
  std::unique_ptr<TJGdata> held;
  try {
    const int status = RunSteps(o, out, err, step, held);
    if (kept != nullptr) *kept = std::move(held);
    return status;
  } catch (...) {
    held.reset();
    const std::string reason = platform::CaughtReason();
    if (step.done) return kCliOk;
    out.clear();  // a list of changes cut short is no list
    return FileError(err, step.failure, *step.file, Reason(reason, u"failed"));
  }
}

}  // namespace

int RunCli(const std::vector<std::u16string>& args, std::u16string& out, std::u16string& err,
           std::unique_ptr<TJGdata>* kept) {
  CliOptions o;
  std::u16string why;
  if (!ParseArgs(args, o, why)) return UsageError(err, why);
  if (o.help) {
    out += std::u16string(kUsage) + u"\n" + kHelp;
    return kCliOk;
  }
  if (o.version) {
    out += std::u16string(kProgram) + u" " + platform::FromUtf8(Q418_VERSION) + u"\n";
    return kCliOk;
  }
  why = CheckOptions(o);
  if (!why.empty()) return UsageError(err, why);
  return Run(o, out, err, kept);
}

}  // namespace q418
