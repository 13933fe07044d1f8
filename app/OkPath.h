// What OK does to a document that was read: the one path that the dialog,
// q418-cli and the whole-tool fuzz target all run, so that they give the
// same bytes for the same file and texts.
#pragma once

#include <string>
#include <vector>

#include "DazGaibu.h"
#include "Replace.h"

namespace q418 {

struct OkResult {
  int changed = 0;       // texts whose final string differs from the one read
  bool written = false;  // the output reached the target
  std::string error;     // the system's reason when it did not
  // A character of a replacement that the output's code page cannot hold,
  // which a changed text would have carried into the file: then nothing
  // was written (and error is empty). 0 otherwise.
  char32_t unwritable = 0;
};

// A text whose string a run of replacements changed.
struct TextChange {
  std::u16string before;  // as read
  std::u16string after;   // as it will be written
  std::size_t text = 0;   // its place among the text entities (into EntText)
};

// Applies the pairs in their order, each to every text of doc: the strings
// that the dialog's replacement (ReplaceTexts) run once per pair gives,
// found a text at a time (PairsReplacer). Returns the
// number of texts whose final string differs from the one they were read
// with, so a text that a later pair changes back counts as unchanged. With
// changes, also appends those texts to it, in the document's order. The
// texts of skip are left as they are by every pair.
int ReplacePairs(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options,
                 std::vector<TextChange>* changes = nullptr, const TextSet* skip = nullptr);

// The pairs as the OK path applies them: both texts without CR, LF and NUL,
// as the dialog's single-line boxes take them, whatever a caller passes.
std::vector<ReplacePair> SingleLinePairs(const std::vector<ReplacePair>& pairs);

// What a run of pairs that made changes would lose in the output of doc:
// the first character, in the document's order of the changed texts, that
// a replacement text of pairs holds, that one of changes carries and that
// the ANSI code page cannot hold (its default character would stand in its
// place). 0 when there is none, always when doc writes UTF-8. A
// replacement that changed nothing has no text in changes, so it never
// counts.
char32_t UnwritableReplacement(const TJGdata& doc, const std::vector<ReplacePair>& pairs,
                               const std::vector<TextChange>& changes);

// The characters of the replacement texts of pairs that the ANSI code page
// cannot hold, each once; none when doc writes UTF-8. The list before OK
// and OK's refusal both go by it.
std::vector<std::u16string> UnholdableCharacters(const TJGdata& doc, const std::vector<ReplacePair>& pairs);
// The first of characters that text holds; 0 for none.
char32_t FirstHeld(std::u16string_view text, const std::vector<std::u16string>& characters);

// How RunOk writes the same bytes: Held keeps every queued line until the
// save; Streamed writes the output into the temporary file while it is
// queued, so that it is never held whole beside the document (the dialog
// and q418-cli).
enum class OkOutput { Held, Streamed };

// ReplacePairs on doc (read, and switched to its writing role by S_Init)
// with SingleLinePairs(pairs); then, unless UnwritableReplacement refuses
// the result, queues the output ("hd" and every stored entity but block
// inserts, with its attributes) and writes it to target atomically. On
// failure or refusal target stays byte for byte as it was and no temporary
// file stays; a refused streamed run never creates one. Running out of
// memory is such a failure (error is platform::kOutOfMemory); it also
// empties doc, as DataInit does. The texts of skip (those the user kept
// out) stay as they are and are not looked at by the refusal either. A
// target with its source (the file doc was read from) replaces that file
// only while it is as it was read (platform::AtomicFileWriter).
OkResult RunOk(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options,
               const platform::WriteTarget& target, OkOutput output = OkOutput::Held, const TextSet* skip = nullptr);
// The dialog's OK: one search text and its replacement, streamed.
OkResult RunOk(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
               ReplaceOptions options, const platform::WriteTarget& target, const TextSet* skip = nullptr);

}  // namespace q418
