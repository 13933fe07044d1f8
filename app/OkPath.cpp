#include "OkPath.h"

#include "Platform.h"

namespace q418 {

int ReplacePairs(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options,
                 std::vector<TextChange>* changes) {
  // A single pair counts its own changes exactly; keeping the originals
  // would hold a copy of every changed string through the save of a large
  // drawing for nothing.
  if (pairs.size() == 1 && !changes)
    return ReplaceTexts(doc, pairs.front().find, pairs.front().replace, options);
  TextOriginals originals;
  for (const ReplacePair& pair : pairs) ReplaceTexts(doc, pair.find, pair.replace, options, &originals);
  int changed = 0;
  for (auto& [index, before] : originals) {
    const std::u16string& after = doc.EntText[index].st;
    if (after == before) continue;
    ++changed;
    if (changes) changes->push_back({std::move(before), after});
  }
  return changed;
}

int ReplaceAndQueue(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options) {
  const int changed = ReplacePairs(doc, pairs, options);
  doc.SendMem(u"hd");
  doc.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  return changed;
}

OkResult RunOk(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options,
               const std::u16string& target, OkOutput output) {
  OkResult result;
  try {
    if (output == OkOutput::Streamed && !doc.StreamTempFile(target, &result.error)) return result;
    result.changed = ReplaceAndQueue(doc, pairs, options);
    result.written = doc.SaveTempFile(target, &result.error);
  } catch (...) {
    // Out of memory while replacing or queueing: what was queued (or
    // streamed into the temporary file) is incomplete and must not be
    // saved. Letting the document go removes that file and gives back the
    // memory the caller's message needs.
    result = OkResult{};
    result.error = platform::CaughtReason();
    doc.DataFree();
    doc.DataInit();
  }
  return result;
}

OkResult RunOk(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
               ReplaceOptions options, const std::u16string& target) {
  return RunOk(doc, {{find, replace}}, options, target);
}

}  // namespace q418
