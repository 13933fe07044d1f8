/*
 * Runs q418-cli through RunArgs or RunCli on interchange files in a scratch folder and checks the
 * exit status, both output streams and the bytes left on disk. The first half covers single
 * options and failures on one fixed host file. The second half covers pairs files and dry runs:
 * there a host file is built from a list of texts, run with --dry-run, then run again without it
 * on the same input. The expected bytes come from the program itself, by rewriting a file that
 * already holds the expected texts. Nearly every test also compares the folder, so that a stray or
 * half-written file shows up.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Cli.h"
#include "CliRun.h"
#include "DazGaibu.h"
#include "Platform.h"
#include "ScratchDir.h"
#include "ThreadCensus.h"
#include "ThreadPolicy.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace q418;
using namespace q418::test;

namespace {

// Holds two text entities, "abc" and "xabcx"; the quote opens the text and the line end closes it.
// One equals the search text used below and the other only contains it, so whole and partial
// matching give different counts, and messages say "of 2 texts".
constexpr char kHostFile[] =
    "lg1\r\nly2\r\nch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"xabcx\r\n1 2 3 4\r\n";

class CliTest : public ::testing::Test {
 protected:
  // The declaration order matters: file is initialised from dir, and file16 from file, and C++
  // initialises members in the order they are declared.
  ScratchDir dir;
  fs::path file = dir.Path("DAZ_TEMP.TXT");
  std::u16string file16 = file.u16string();

  void SetUp() override { WriteBytes(file, kHostFile); }
};

TEST_F(CliTest, UsageErrors) {
  // Each reason is a substring looked for in the error stream, so a row may give only the start of
  // a longer message.
  const struct {
    std::vector<std::u16string> args;
    std::string reason;
  } rows[] = {
      {{}, "--find or --pairs is required"},
      {{file16}, "--find or --pairs is required"},
      {{u"--find", u"", file16}, "search text is empty"},
      {{u"--find=", file16}, "search text is empty"},
      {{u"--find", u"abc"}, "no FILE"},
      {{u"--find", u"abc", file16, u"other"}, "more than one FILE"},
      {{u"--find", u"abc", u"--frobnicate", file16}, "unknown option --frobnicate"},
      {{u"--find"}, "--find needs a value"},
      {{u"--find", u"abc", u"--quiet=yes", file16}, "--quiet takes no value"},
      {{u"--find", u"a\nb", file16}, "search text contains a line break"},
      {{u"--find", u"abc", u"--replace", u"x\r\nlc5", file16},
       "replacement text contains a line break"},
      {{u"--find", u"abc", u"--replace", u"x\r", file16}, "replacement text contains a line break"},
      {{u"--find", u"abc", u"--replace", std::u16string(u"x\0y", 3), file16},
       "replacement text contains a line break or NUL"},
      {{u"--pairs", u"p.txt", u"--find", u"abc", file16}, "--pairs cannot be combined with --find"},
      {{u"--replace=x", u"--pairs", u"p.txt", file16}, "--pairs cannot be combined with --find or --replace"},
      {{u"--pairs=", file16}, "pairs file name is empty"},
      {{u"--pairs"}, "--pairs needs a value"},
      {{u"--find", u"abc", u"--dry-run=yes", file16}, "--dry-run takes no value"},
      // An option word where a value belongs is a value left out (an empty
      // variable in a script), never the value.
      {{u"--find", u"--dry-run", file16}, "--find needs a value (to search for \"--dry-run\", write --find=--dry-run)"},
      {{u"--find", u"abc", u"--replace", u"--quiet", file16}, "--replace needs a value (to replace with \"--quiet\""},
      {{u"--find", u"abc", u"--output", u"--dry-run", file16}, "--output needs a value (to write to \"--dry-run\""},
      {{u"--pairs", u"--partial", file16}, "--pairs needs a value"},
      {{u"--find", u"abc", u"--threads", u"--", file16}, "--threads needs a value"},
      {{u"--find", u"--output=o.txt", file16}, "--find needs a value (to search for \"--output=o.txt\""},
      {{u"--find", u"-h", file16}, "--find needs a value"},
      // A byte that is no part of valid UTF-8 comes as a lone surrogate.
      {{u"--find", u"a\xDC93" u"b", file16}, "the search text is not valid"},
      {{u"--find", u"abc", u"--replace", u"\xD842", file16}, "the replacement text is not valid"},
  };
  for (const auto& r : rows) {
    const CliRun run = RunArgs(r.args);
    EXPECT_EQ(run.status, kCliUsage) << r.reason;
    EXPECT_TRUE(Contains(run.err, r.reason)) << run.err;
    EXPECT_TRUE(Contains(run.err, "usage: q418-cli --find TEXT")) << run.err;
    // Standard output must stay empty even on a usage error, so that a script capturing it never
    // mistakes the usage text for results.
    EXPECT_EQ(run.out, "");
  }
  // Checked once after all rows: a single row that got as far as writing would have replaced the
  // host file, or added an entry to the folder.
  EXPECT_EQ(ReadBytes(file), kHostFile);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
}

TEST_F(CliTest, HelpAndVersion) {
  const CliRun help = RunArgs({u"--help"});
  EXPECT_EQ(help.status, kCliOk);
  // Help that was asked for goes to standard output with status kCliOk, whereas the usage text
  // after a mistake goes to the error stream, as UsageErrors checks.
  for (const char* part : {"--ignore-case", "--ignore-width", "--pairs PAIRS", "--dry-run", "FIND<TAB>REPLACE"})
    EXPECT_TRUE(Contains(help.out, part)) << help.out;
  EXPECT_EQ(help.err, "");
  const CliRun version = RunArgs({u"--version"});
  EXPECT_EQ(version.status, kCliOk);
  // rfind with position 0 can match only at the very start, so this tests for a prefix and leaves
  // the version after it open. The same idiom is used below for "hd\r\n".
  EXPECT_EQ(version.out.rfind("q418-cli ", 0), 0u) << version.out;
}

// --threads takes a count of at least 1; the file comes out the same for
// every count, also one large enough to be read in pieces.
TEST_F(CliTest, ThreadCount) {
  // Includes forms that a lenient number parser accepts: a leading blank, a plus sign, and digits
  // before a point. 99999999999 does not fit in 32 bits and must be refused rather than wrapped to
  // some other count. The empty string is a value that is present but not a number.
  for (const char16_t* bad : {u"0", u"-1", u"", u"x", u"1.5", u" 2", u"+2", u"99999999999"}) {
    const CliRun run = RunArgs({u"--find", u"abc", u"--threads", bad, file16});
    EXPECT_EQ(run.status, kCliUsage) << run.err;
    EXPECT_TRUE(Contains(run.err, "--threads needs a whole number of at least 1")) << run.err;
  }
  EXPECT_EQ(RunArgs({u"--find", u"abc", u"--threads"}).status, kCliUsage);
  std::string large;
  // Each round adds about 36 bytes, so the file comes to roughly 1.4 MB. The number after "abc"
  // makes every text different, so pieces put together in the wrong order would change the output.
  for (int i = 0; i < 40000; ++i) large += "lc" + std::to_string(i % 9) + "\r\nch 0 0 1 1 \"abc" + std::to_string(i) + "\r\n0 0 1 1\r\n";
  WriteBytes(file, large);
  // Filled by the run with one thread, which then compares with itself; the runs with 2 and 8
  // threads are held against those bytes.
  std::string first;
  // Each count gives the same bytes, and the threads it allows: none
  // started with one, and at most one less than the count with more.
  for (int threads : {1, 2, 8}) {
    const fs::path out = dir.Path("out.txt");
    // Clears the counts of earlier runs, so that what is read after this run belongs to it alone.
    ThreadCensus::Reset();
    const CliRun run = RunArgs({u"--find", u"abc", u"--replace", u"x", u"--partial", u"--threads",
                                platform::FromUtf8(std::to_string(threads)), u"--output", out.u16string(), file16});
    ASSERT_EQ(run.status, kCliOk) << run.err;
    EXPECT_TRUE(Contains(run.err, "40000 of 40000 texts changed")) << run.err;
    if (first.empty()) first = ReadBytes(out);
    EXPECT_EQ(ReadBytes(out), first);
    const ThreadCounts counts = ThreadCensus::Read();
    // The calling thread works too and is not counted: with 8 threads allowed, at most 7 others
    // may exist at once, and with 1 allowed, none.
    EXPECT_LE(counts.most, threads - 1);
    // The lower bound shows that the allowance is really used: 8 threads must start at least 7.
    // Where kThreads is false the bound is 0, and the next check then demands that no thread
    // starts at all.
    EXPECT_GE(counts.started, kThreads ? threads - 1 : 0);
    EXPECT_EQ(counts.started > 0, kThreads && threads > 1);
  }
  EXPECT_TRUE(Contains(RunArgs({u"--help"}).out, "--threads N"));
}

TEST_F(CliTest, ReplacesInPlace) {
  const CliRun run = RunArgs({u"--find", u"ABC", u"--replace", u"xyz", u"--partial", u"--ignore-case", file16});
  EXPECT_EQ(run.status, kCliOk) << run.err;
  EXPECT_TRUE(Contains(run.err, "2 of 2 texts changed")) << run.err;
  const std::string out = ReadBytes(file);
  // The input begins with "lg1", so a leading "hd" shows that the file is written anew from the
  // document, not patched in place.
  EXPECT_EQ(out.rfind("hd\r\n", 0), 0u) << out;
  // The opening quote and the line end are part of the pattern, so this matches only a text that
  // is exactly "xyz", not one that merely contains it.
  EXPECT_TRUE(Contains(out, "\"xyz\r\n")) << out;
  EXPECT_TRUE(Contains(out, "\"xxyzx\r\n")) << out;
  EXPECT_FALSE(Contains(out, "abc")) << out;
  // Writing in place must leave nothing beside the file, such as a temporary or backup copy.
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
}

// The entry point keeps the document to the end of the process: handed out
// after the run, with what was read and replaced.
TEST_F(CliTest, KeptDocumentIsTheOneRun) {
  std::u16string out, err;
  std::unique_ptr<TJGdata> kept;
  ASSERT_EQ(RunCli({u"--find", u"abc", u"--replace", u"xyz", file16}, out, err, &kept), kCliOk);
  ASSERT_NE(kept, nullptr);
  // An ASSERT, since the two lines below index EntText and must not run on a shorter list. Without
  // --partial only the first text equals "abc", so the second stays "xabcx".
  ASSERT_EQ(kept->EntTextN, 2);
  EXPECT_EQ(kept->EntText[0].st, u"xyz");
  EXPECT_EQ(kept->EntText[1].st, u"xabcx");
}

TEST_F(CliTest, OutputLeavesTheFileAlone) {
  WriteBytes(file, std::string(kBom) + "ch 0 0 1 0 \"文字の置換\r\n");
  const fs::path out = dir.Path("out.txt");
  const CliRun run = RunArgs({u"--find=文字", u"--replace=もじ", u"--partial", u"--quiet", u"--output",
                          out.u16string(), file16});
  EXPECT_EQ(run.status, kCliOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(file), std::string(kBom) + "ch 0 0 1 0 \"文字の置換\r\n");
  const std::string written = ReadBytes(out);
  // The byte order mark of the input must come back ahead of the header, so the output keeps the
  // encoding of the file it was made from.
  EXPECT_EQ(written.rfind(std::string(kBom) + "hd\r\n", 0), 0u) << written;
  EXPECT_TRUE(Contains(written, "\"もじの置換\r\n")) << written;
}

TEST_F(CliTest, NoMatchStillRewritesTheFile) {
  const CliRun run = RunArgs({u"--find", u"nothing", file16});
  EXPECT_EQ(run.status, kCliOk);
  EXPECT_TRUE(Contains(run.err, "0 of 2 texts changed")) << run.err;
  // The original starts with "lg1", so "hd" at the start proves that the file was written even
  // though no text changed. ReEmitted below relies on this.
  EXPECT_EQ(ReadBytes(file).rfind("hd\r\n", 0), 0u);
}

TEST_F(CliTest, MissingFile) {
  const fs::path out = dir.Path("out.txt");
  for (const fs::path& missing : {dir.Path("nothing.txt"), dir.Path("")}) {
    const CliRun run = RunArgs({u"--find", u"abc", u"--output", out.u16string(), missing.u16string()});
    EXPECT_EQ(run.status, kCliFileError);
    EXPECT_TRUE(Contains(run.err, "cannot read " + missing.string())) << run.err;
  }
  // The output file named on the command line must not exist afterwards: a failed read may not
  // leave an empty result behind.
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
}

TEST_F(CliTest, ResultThatCannotBeWrittenChangesNothing) {
  // Into a folder that does not exist, and over a folder.
  fs::create_directory(dir.Path("folder"));
  // The first path fails because its parent folders are missing and must not be created; the
  // second because a folder already has that name.
  for (const fs::path& out : {dir.Path("no/such/out.txt"), dir.Path("folder")}) {
    const CliRun run = RunArgs({u"--find", u"abc", u"--output", out.u16string(), file16});
    EXPECT_EQ(run.status, kCliFileError);
    EXPECT_TRUE(Contains(run.err, "cannot write " + out.string())) << run.err;
  }
  EXPECT_EQ(ReadBytes(file), kHostFile);
  // Together with the entry list below, this shows that no partial result is left either inside
  // the folder or next to it.
  EXPECT_TRUE(fs::is_empty(dir.Path("folder")));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT", "folder"}));
}

TEST_F(CliTest, UnreadableFile) {
#ifdef _WIN32
  // Opened by another without sharing: nobody else can read it.
  HANDLE lock = CreateFileW(reinterpret_cast<const wchar_t*>(file16.c_str()), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without the lock the file would be readable and the test would check nothing, so it stops
  // here.
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
#else
  // Permission bits do not stop root from reading, so the run would succeed and the checks below
  // would fail for no good reason.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  // Mode 0200 lets the owner write but not read, so the failure can come only from reading.
  ASSERT_EQ(chmod(file.c_str(), 0200), 0);
#endif
  const CliRun run = RunArgs({u"--find", u"abc", file16});
#ifdef _WIN32
  // Released before any check, because ReadBytes below has to open the file itself.
  CloseHandle(lock);
#else
  // Read permission has to be back before ReadBytes below compares the contents.
  chmod(file.c_str(), 0600);
#endif
  EXPECT_EQ(run.status, kCliFileError);
  EXPECT_TRUE(Contains(run.err, "cannot read " + file.string())) << run.err;
  EXPECT_EQ(ReadBytes(file), kHostFile);
}

#ifndef _WIN32
// Claims that Escape is held at every query, the worst case for a run that would ask.
bool EscapeDown() { return true; }

TEST_F(CliTest, EscapeHeldDownIsIgnored) {
  // Even with a front end's key query installed, a held Escape key must not
  // drop the output of a scripted run, and the query comes back afterwards.
  const CliRun reference = RunArgs({u"--find", u"abc", u"--output", (dir.Path("ref.txt")).u16string(), file16});
  ASSERT_EQ(reference.status, kCliOk) << reference.err;
  platform::SetEscapeProvider(&EscapeDown);
  const CliRun run = RunArgs({u"--find", u"abc", file16});
  // SetEscapeProvider returns the provider it replaces. One call therefore checks that the run put
  // EscapeDown back and also removes it, so that later tests do not run with Escape held.
  EXPECT_EQ(platform::SetEscapeProvider(nullptr), &EscapeDown);
  EXPECT_EQ(run.status, kCliOk) << run.err;
  EXPECT_EQ(ReadBytes(file), ReadBytes(dir.Path("ref.txt")));
}
#endif

// ---- Pairs files and dry runs ----

using Texts = std::vector<std::u16string>;
using Files = std::map<std::string, std::string>;

// An interchange file in UTF-8 whose text entities hold texts, followed by
// a dimension whose text is "a".
std::string HostWithTexts(const Texts& texts) {
  // Text number i lies at height i: the second becomes "ch 0 1 10 1". The closing dimension text
  // "a" is a trap for pairs that search for "a": changing or counting it would upset both the
  // bytes and the "of N texts" figure.
  std::string s = std::string(kBom) + "lg1\r\nly2\r\n";
  int y = 0;
  for (const std::u16string& t : texts) {
    const std::string at = std::to_string(y++);
    s += "ch 0 " + at + " 10 " + at + " \"" + platform::ToUtf8(t) + "\r\n";
  }
  return s + "msg\r\n0 0 10 0\r\ncs 1 2 3 4 \"a\r\n";
}

// What OK gives for a file whose texts already are texts: the bytes a
// replacement that ends with texts must give.
std::string ReEmitted(const Texts& texts) {
  // A folder of its own keeps this helper run away from the files of the calling test.
  const ScratchDir other;
  const fs::path f = other.Path("DAZ_TEMP.TXT");
  WriteBytes(f, HostWithTexts(texts));
  std::u16string out, err;
  // Without --partial only a text equal to the whole phrase would match, so the run changes
  // nothing and merely puts the file into the program's own layout. EXPECT rather than ASSERT,
  // since ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(RunCli({u"--find", u"matches no text", f.u16string()}, out, err), kCliOk);
  return ReadBytes(f);
}

// Maps names to contents, so comparing two snapshots finds files added, removed or altered, but
// not one rewritten with the same bytes.
Files FolderBytes(const ScratchDir& d) {
  Files files;
  for (const std::string& name : d.Entries()) files[name] = ReadBytes(d.Path(name));
  return files;
}

// A --dry-run line: OLD<TAB>NEW with tabs and backslashes escaped.
std::string DryRunLine(const std::u16string& before, const std::u16string& after) {
  const auto field = [](const std::u16string& t) {
    std::string out;
    // Working byte by byte on UTF-8 is sound, as the bytes of tab and backslash never occur inside
    // a longer sequence. Escaping both keeps the one raw tab of a line as the separator between
    // old and new.
    for (const char c : platform::ToUtf8(t)) out += c == '\t' ? "\\t" : c == '\\' ? "\\\\" : std::string(1, c);
    return out;
  };
  return field(before) + "\t" + field(after) + "\n";
}

// Puts the byte order mark first and then each unit in the chosen order: U+5E73 becomes 73 5E or
// 5E 73. Units are not checked, so a lone surrogate passes through, which RefusedFilesNameTheLine
// needs.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : text) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

class PairsTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  fs::path file = dir.Path("DAZ_TEMP.TXT");
  fs::path pairs = dir.Path("pairs.txt");

  // Runs the pairs file's bytes on a host file with texts: first with
  // --dry-run, which must leave the folder as it is and list exactly the
  // texts that change, then for real, which must give the bytes of
  // expected and count the same.
  void ExpectPairs(const Texts& texts, const std::string& pairsBytes, std::vector<std::u16string> options,
                   const Texts& expected) {
    WriteBytes(file, HostWithTexts(texts));
    WriteBytes(pairs, pairsBytes);
    std::vector<std::u16string> args = {u"--pairs", pairs.u16string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file.u16string());
    ExpectDryRunThenRun(args, texts, expected);
  }

  // The caller must already have written the host file with these same texts, and args must not
  // contain --dry-run or --quiet, since the first is added here and the counts are read from the
  // error stream.
  void ExpectDryRunThenRun(std::vector<std::u16string> args, const Texts& texts, const Texts& expected) {
    // The loop below indexes expected with positions from texts, so the lengths have to agree
    // first.
    ASSERT_EQ(texts.size(), expected.size());
    std::string lines;
    int changed = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Compares only start and end: a text that passes through other values and returns to its
      // first one is neither listed nor counted.
      if (texts[i] == expected[i]) continue;
      lines += DryRunLine(texts[i], expected[i]);
      ++changed;
    }
    const std::string count = std::to_string(changed) + " of " + std::to_string(texts.size()) + " texts ";

    // Taken before the dry run, whose only permitted effect is its output. That also guarantees
    // that the real run below starts from the same input.
    const Files before = FolderBytes(dir);
    args.insert(args.begin(), u"--dry-run");
    const CliRun dry = RunArgs(args);
    EXPECT_EQ(dry.status, kCliOk) << dry.err;
    EXPECT_EQ(dry.out, lines);
    EXPECT_TRUE(Contains(dry.err, count + "would change")) << dry.err;
    EXPECT_EQ(FolderBytes(dir), before);

    // Takes off the --dry-run inserted at the front, so both runs differ in that option alone.
    args.erase(args.begin());
    const CliRun run = RunArgs(args);
    EXPECT_EQ(run.status, kCliOk) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, count + "changed")) << run.err;
    // Compares the whole file, so a change outside the texts, such as in the dimension, fails too.
    EXPECT_EQ(ReadBytes(file), ReEmitted(expected));
  }
};

TEST_F(PairsTest, EachPairRunsOnTheResultOfTheOnesBefore) {
  const std::u16string y250(250, u'y');
  const Texts texts = {u"a", u"b", u"xabcx", u"ABC", u"t\\b\tc", u"L" + y250, u"平面図"};
  // Each row runs on the same texts, and its pairs apply in file order. In "ignore case, partial",
  // "xabcx" becomes "x-x" by the first pair and "+-+" by the second, while "ABC" becomes "-" and
  // offers the second pair nothing.
  const struct {
    const char* name;
    std::string pairs;
    std::vector<std::u16string> options;
    Texts expected;
  } rows[] = {
      {"a to b, then b to c", "a\tb\nb\tc\n", {},
       {u"c", u"c", u"xabcx", u"ABC", u"t\\b\tc", u"L" + y250, u"平面図"}},
      {"b to c, then a to b", "b\tc\na\tb\n", {},
       {u"b", u"c", u"xabcx", u"ABC", u"t\\b\tc", u"L" + y250, u"平面図"}},
      // The text that goes a -> b -> a ends as it began and does not count.
      {"changed back", "a\tb\nb\ta\n", {},
       {u"a", u"a", u"xabcx", u"ABC", u"t\\b\tc", u"L" + y250, u"平面図"}},
      {"ignore case, whole texts", "abc\tq\n", {u"--ignore-case"},
       {u"a", u"b", u"xabcx", u"q", u"t\\b\tc", u"L" + y250, u"平面図"}},
      {"ignore case, partial", "ABC\t-\nX\t+\n", {u"--ignore-case", u"--partial"},
       {u"a", u"b", u"+-+", u"-", u"t\\b\tc", u"L" + y250, u"平面図"}},
      // 254 units after the first pair; the second would make 256.
      {"past 255 units", "L\tLLLL\nLLLL\tLLLLLL\n平面\t図\n", {u"--partial"},
       {u"a", u"b", u"xabcx", u"ABC", u"t\\b\tc", u"LLLL" + y250, u"図図"}},
      {"a pair that matches nothing", "zzz\tq\nxabcx\tdone\n", {},
       {u"a", u"b", u"done", u"ABC", u"t\\b\tc", u"L" + y250, u"平面図"}},
      {"a backslash found, the tab listed escaped", "\\\t/\n", {u"--partial"},
       {u"a", u"b", u"xabcx", u"ABC", u"t/b\tc", u"L" + y250, u"平面図"}},
      {"comments, empty lines, every line end, blanks kept, empty replacement",
       "# the first\r\n\r\n#\tnot a pair\ra\t\rxabcx\t x \r\n\n平面図\t#\n", {},
       {u"", u"b", u" x ", u"ABC", u"t\\b\tc", u"L" + y250, u"#"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectPairs(texts, r.pairs, r.options, r.expected);
  }
}

// --ignore-width holds for every pair of the file, with --dry-run too, and
// with the other two options.
TEST_F(PairsTest, IgnoreWidthForEveryPair) {
  const Texts texts = {u"１Ｆ", u"1F", u"ｶﾞｽ管", u"ガス管", u"ＡＢＣ-abc", u"ﾊﾟﾝﾊﾟ"};
  // With widths ignored, ﾊ and its mark ﾟ are two units that match the single パ, so ﾊﾟﾝﾊﾟ gives
  // ぱﾝぱ and the unmatched ﾝ keeps its half width. Full-width Ｂ matches b only once case is ignored
  // as well, because it is a capital.
  const std::string lines = platform::ToUtf8(u"1F\t2F\nガス\t水道\nb\t_\nパ\tぱ\n");
  const struct {
    const char* name;
    std::vector<std::u16string> options;
    Texts expected;
  } rows[] = {
      {"whole texts", {u"--ignore-width"}, {u"2F", u"2F", u"ｶﾞｽ管", u"ガス管", u"ＡＢＣ-abc", u"ﾊﾟﾝﾊﾟ"}},
      {"partial", {u"--ignore-width", u"--partial"},
       {u"2F", u"2F", u"水道管", u"水道管", u"ＡＢＣ-a_c", u"ぱﾝぱ"}},
      {"partial, ignore case", {u"--partial", u"--ignore-case", u"--ignore-width"},
       {u"2F", u"2F", u"水道管", u"水道管", u"Ａ_Ｃ-a_c", u"ぱﾝぱ"}},
      {"without it", {u"--partial"}, {u"１Ｆ", u"2F", u"ｶﾞｽ管", u"水道管", u"ＡＢＣ-a_c", u"ﾊﾟﾝﾊﾟ"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectPairs(texts, lines, r.options, r.expected);
  }
  // With --find as well.
  WriteBytes(file, HostWithTexts(texts));
  // The search text is half-width here and still finds the full-width ガス管, so the folding applies
  // to the search text as well as to the texts. The file is written again first because the rows
  // above changed it.
  ExpectDryRunThenRun({u"--find", u"ｶﾞｽ管", u"--replace", u"配管", u"--ignore-width", file.u16string()}, texts,
                      {u"１Ｆ", u"1F", u"配管", u"配管", u"ＡＢＣ-abc", u"ﾊﾟﾝﾊﾟ"});
}

TEST_F(PairsTest, EncodingsOfThePairsFile) {
  const Texts texts = {u"平面図", u"a", u"文字"};
  const Texts expected = {u"図面", u"b", u"文字"};
  // Non-ASCII characters stand in the comment as well as in a pair, and the lines end in CR LF, so
  // each encoding has to be decoded before lines and tabs are looked for.
  const std::u16string content = u"# 図面の名前\r\n平面図\t図面\r\na\tb\r\n";
  const std::string utf8 = platform::ToUtf8(content);
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"UTF-8 without the mark", utf8},
      {"UTF-8 with the mark", std::string(kBom) + utf8},
      {"UTF-16 LE", Utf16(content, false)},
      {"UTF-16 BE", Utf16(content, true)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectPairs(texts, r.bytes, {}, expected);
  }
}

TEST_F(PairsTest, DryRunWithFindListsWhatTheRunChanges) {
  const Texts texts = {u"部品A", u"図", u"部品\t部品"};
  WriteBytes(file, HostWithTexts(texts));
  // The third text holds two matches and a tab: it counts as one changed text, and its tab must
  // appear escaped in the listing.
  ExpectDryRunThenRun({u"--find", u"部品", u"--replace", u"パーツ", u"--partial", file.u16string()}, texts,
                      {u"パーツA", u"図", u"パーツ\tパーツ"});
}

TEST_F(PairsTest, DryRunOutputIsEscaped) {
  WriteBytes(file, HostWithTexts({u"t\\b\tc", u"x"}));
  WriteBytes(pairs, "b\t\\\n");
  const CliRun dry = RunArgs({u"--dry-run", u"--quiet", u"--partial", u"--pairs", pairs.u16string(), file.u16string()});
  EXPECT_EQ(dry.status, kCliOk);
  // The text t\b, tab, c becomes t\\, tab, c once b is replaced by a backslash. Escaped, the old
  // side has two backslashes before b, the new side four before the \t, and a raw tab stands
  // between them. The unchanged "x" is not listed.
  EXPECT_EQ(dry.out, "t\\\\b\\tc\tt\\\\\\\\\\tc\n");
  // --quiet silences the count on the error stream but not the listing, which is the result of a
  // dry run.
  EXPECT_EQ(dry.err, "");
}

TEST_F(PairsTest, DryRunToAnOutputFileWritesNothing) {
  const fs::path out = dir.Path("out.txt");
  WriteBytes(file, HostWithTexts({u"a"}));
  WriteBytes(pairs, "a\tb\n");
  const Files before = FolderBytes(dir);
  const CliRun dry = RunArgs({u"--dry-run", u"--pairs", pairs.u16string(), u"--output", out.u16string(), file.u16string()});
  EXPECT_EQ(dry.status, kCliOk);
  EXPECT_TRUE(Contains(dry.err, "1 of 1 texts would change (dry run, " + out.string() + " not written)")) << dry.err;
  EXPECT_EQ(FolderBytes(dir), before);
}

// A pairs file that is not all pairs is refused before the interchange file
// is even opened: nothing is read or written, and the message says where.
TEST_F(PairsTest, RefusedFilesNameTheLine) {
  // Strings with an embedded NUL are given with a length, since a literal alone would end at the
  // first NUL. In the UTF-16 rows the surrogate stands alone: \xD842 is followed by a line end,
  // and \xDFB7 has no first half before it.
  const struct {
    std::string pairs;
    int line;  // 0: the file as a whole
    std::string reason;
  } rows[] = {
      {"a\tb\nno tab here\n", 2, "no tab between the search text and the replacement"},
      {"a\tb\tc\n", 1, "more than one tab"},
      {"# x\n\n\tb\n", 3, "the search text is empty"},
      {std::string("a\tb\r\nc\0\td\r\n", 12), 2, "a NUL character"},
      {std::string("a\tb\r\nc\td\0\r\n", 12), 2, "a NUL character"},
      {"a\tb\rc\rd\te\r", 2, "no tab"},        // CR ends lines
      {"a\tb\r\n\r\nx\r\n", 3, "no tab"},      // CR LF is one line end
      {"a\tb\n\x93\xFA\t\x96{\n", 2, "not UTF-8"},  // code page 932
      {"# \x93\xFA\na\tb\n", 1, "not UTF-8"},       // even in a comment
      {std::string("a\0\t\0b\0", 6), 1, "a NUL character"},  // UTF-16 without the mark
      {Utf16(u"a\tb\r\n平面図\r\n", false), 2, "no tab"},
      {Utf16(u"a\tb\r\nc\td\xD842\r\n", false), 2, "half of a UTF-16 surrogate pair without the other half"},
      {Utf16(u"# \xDFB7\r\na\tb\r\n", true), 1, "half of a UTF-16 surrogate pair"},  // in a comment too
      {"", 0, "no pairs in the file"},
      {std::string(kBom) + "# only a comment\n\n", 0, "no pairs in the file"},
  };
  WriteBytes(file, HostWithTexts({u"a", u"c"}));
  const fs::path missing = dir.Path("missing.txt");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.reason + " at line " + std::to_string(r.line));
    WriteBytes(pairs, r.pairs);
    const Files before = FolderBytes(dir);
    std::string where = pairs.string();
    // A fault on one line is reported as file:line: reason. A file without any pair has no line to
    // blame, so the reason follows the name directly.
    if (r.line > 0) where += ':' + std::to_string(r.line);
    where += ": ";
    for (const bool dryRun : {false, true}) {
      std::vector<std::u16string> args = {u"--pairs", pairs.u16string(), u"--partial", file.u16string()};
      if (dryRun) args.insert(args.begin(), u"--dry-run");
      const CliRun run = RunArgs(args);
      // A malformed pairs file counts as a usage error, unlike one that cannot be read, which
      // MissingPairsFile expects as kCliFileError.
      EXPECT_EQ(run.status, kCliUsage) << run.err;
      EXPECT_TRUE(Contains(run.err, where + r.reason)) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(FolderBytes(dir), before);
    }
    // The refusal comes before the missing interchange file is noticed.
    EXPECT_EQ(RunArgs({u"--pairs", pairs.u16string(), missing.u16string()}).status, kCliUsage);
  }
}

TEST_F(PairsTest, MissingPairsFile) {
  WriteBytes(file, HostWithTexts({u"a"}));
  const Files before = FolderBytes(dir);
  const fs::path none = dir.Path("none.txt");
  const CliRun run = RunArgs({u"--pairs", none.u16string(), file.u16string()});
  EXPECT_EQ(run.status, kCliFileError);
  EXPECT_TRUE(Contains(run.err, "cannot read pairs file " + none.string() + ": no such file")) << run.err;
  EXPECT_EQ(FolderBytes(dir), before);
}

}  // namespace
