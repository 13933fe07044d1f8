// Splits one line of the interchange file into its fields.
//
// Blanks and tabs separate fields; a run of them never makes an empty field,
// but a line that ends in one has an empty last field, and that field counts.
// The first double quote or equals sign outside quote mode puts the rest of
// the line into the current field (the quote is dropped, the equals sign
// kept). Every other code unit, surrogates included, joins the current field.
//
// Fields are views into the line, so splitting allocates nothing; the one
// exception is a quote in the middle of a field, which joins the characters
// before it to the rest of the line in a buffer owned by the splitter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace q418 {

class FieldSplitter {
 public:
  // Lines the host writes stay far below this; the fields past it are dropped.
  static constexpr int kMaxFields = 400;

  FieldSplitter() = default;
  FieldSplitter(const FieldSplitter&) = delete;
  FieldSplitter& operator=(const FieldSplitter&) = delete;

  // Splits line; the views stay valid while line lives and until the next
  // Split. Returns the field count (at least 1: an empty line has one empty
  // field).
  int Split(std::u16string_view line);

  int Count() const { return count_; }
  // Field k, or the empty text for k at or beyond the count.
  std::u16string_view operator[](int k) const {
    if (k < 0 || k >= count_ || k >= kMaxFields) return {};
    return {fields_[k].data, fields_[k].size};
  }

 private:
  // Plain pairs rather than string views: the table is not zeroed for every
  // line, only the entries below the count are ever read.
  struct Span {
    const char16_t* data;
    std::size_t size;
  };

  void Set(int k, std::u16string_view v) { fields_[k] = Span{v.data(), v.size()}; }

  Span fields_[kMaxFields];
  int count_ = 0;
  std::u16string joined_;
};

}  // namespace q418
