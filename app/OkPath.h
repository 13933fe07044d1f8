// What OK does to a document that was read: the one path that the dialog,
// q418-cli and the whole-tool fuzz target all run, so that they give the
// same bytes for the same file and texts.
#pragma once

#include <string>

#include "DazGaibu.h"
#include "Replace.h"

namespace q418 {

struct OkResult {
  int changed = 0;       // texts whose string changed
  bool written = false;  // the output reached the target
  std::string error;     // the system's reason when it did not
};

// Replaces find by replace in the texts of doc (read, and switched to its
// writing role by S_Init), then queues the output: "hd" and every stored
// entity but block inserts, with its attributes. Returns the texts changed.
int ReplaceAndQueue(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
                    ReplaceOptions options);

// ReplaceAndQueue, then writes the queued lines to target atomically: on
// failure target stays byte for byte as it was and no temporary file stays.
OkResult RunOk(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
               ReplaceOptions options, const std::u16string& target);

}  // namespace q418
