// What the dialog says, in one place: the message line's count and its
// warning, the notes of the list before OK, and the messages of a failed OK.
#pragma once

#include <cstddef>
#include <string>

namespace q418 {

// The message line for a count: 「置換される文字: N 件」, with
// 「（M 件は除外）」 after it when the user kept M texts out, or
// 「置換される文字はありません」 when OK would change none.
std::u16string ChangeCountMessage(std::size_t count, std::size_t excluded = 0);

// The message line when a text OK would change would bring cp into a file
// whose code page cannot hold it (OK then refuses).
std::u16string UnwritableCharacterMessage(char32_t cp);

// The notes a row of the list may carry, as bits.
enum RowNote : unsigned {
  kNoteUnwritable = 1,  // the result holds a character the file cannot hold
  kNoteEmpty = 2,       // the result is empty
  kNoteWidth = 4,       // a match needed ignore width
  kNoteCase = 8,        // a match needed ignore case
};

// The notes' column text: 「書けない文字」「空になります」「全角・半角」
// 「大文字・小文字」, in that order, joined by 「、」; empty for none.
std::u16string RowNoteText(unsigned notes);

// The message the dialog shows when the interchange file file could not be
// read (reading) or written: the file, the system's reason, and that the
// drawing stays as it was.
std::u16string OkFailedMessage(bool reading, const std::u16string& file, const std::string& reason);
// The same message when a replacement brought the character cp, which the
// file's code page cannot hold, so that nothing was written.
std::u16string UnwritableMessage(const std::u16string& file, char32_t cp);

}  // namespace q418
