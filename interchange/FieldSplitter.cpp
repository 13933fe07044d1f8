#include "FieldSplitter.h"

namespace q418 {

int FieldSplitter::Split(std::u16string_view line) {
  const std::size_t len = line.size();
  int index = 0;
  std::size_t start = len;  // start of the current field; len while it is empty
  for (std::size_t i = 0; i < len; ++i) {
    const char16_t c = line[i];
    if (c == u' ' || c == u'\t') {
      if (start == len) continue;
      Set(index, line.substr(start, i - start));
      start = len;
      if (++index == kMaxFields) {
        count_ = index;
        return count_;
      }
    } else if (c == u'"') {
      // Quote mode lasts to the end of the line, so this is the last field.
      if (start == len) {
        Set(index, line.substr(i + 1));
      } else {
        joined_.assign(line.substr(start, i - start));
        joined_.append(line.substr(i + 1));
        Set(index, joined_);
      }
      count_ = index + 1;
      return count_;
    } else if (c == u'=') {
      // The equals sign stays in the field and starts quote mode.
      Set(index, line.substr(start == len ? i : start));
      count_ = index + 1;
      return count_;
    } else if (start == len) {
      start = i;
    }
  }
  Set(index, start == len ? std::u16string_view() : line.substr(start));
  count_ = index + 1;
  return count_;
}

}  // namespace q418
