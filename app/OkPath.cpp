#include "OkPath.h"

namespace q418 {

int ReplaceAndQueue(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
                    ReplaceOptions options) {
  const int changed = ReplaceTexts(doc, find, replace, options);
  doc.SendMem(u"hd");
  doc.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  return changed;
}

OkResult RunOk(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
               ReplaceOptions options, const std::u16string& target) {
  OkResult result;
  result.changed = ReplaceAndQueue(doc, find, replace, options);
  result.written = doc.SaveTempFile(target, &result.error);
  return result;
}

}  // namespace q418
