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
};

// A text whose string a run of replacements changed.
struct TextChange {
  std::u16string before;  // as read
  std::u16string after;   // as it will be written
};

// Applies the pairs in their order, each to every text of doc with
// ReplaceTexts: the dialog's replacement run once per pair. Returns the
// number of texts whose final string differs from the one they were read
// with, so a text that a later pair changes back counts as unchanged. With
// changes, also appends those texts to it, in the document's order.
int ReplacePairs(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options,
                 std::vector<TextChange>* changes = nullptr);

// ReplacePairs on doc (read, and switched to its writing role by S_Init),
// then queues the output: "hd" and every stored entity but block inserts,
// with its attributes. Returns the texts changed.
int ReplaceAndQueue(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options);

// How RunOk writes the same bytes: Held keeps every queued line until the
// save (the dialog); Streamed writes the output into the temporary file
// while it is queued, so that it is never held whole beside the document
// (q418-cli).
enum class OkOutput { Held, Streamed };

// ReplaceAndQueue, then writes the queued lines to target atomically: on
// failure target stays byte for byte as it was and no temporary file stays.
// Running out of memory is such a failure (error is platform::kOutOfMemory);
// it also empties doc, as DataInit does.
OkResult RunOk(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options,
               const std::u16string& target, OkOutput output = OkOutput::Held);
// The dialog's OK: one search text and its replacement.
OkResult RunOk(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
               ReplaceOptions options, const std::u16string& target);

}  // namespace q418
