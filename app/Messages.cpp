/*
 * Builds the Japanese texts for the message line, the list's notes and the failure box. The
 * functions only assemble strings and share no state. Both failure messages go through one layout,
 * and the unwritable-character sentence serves as a message of its own and as the reason within
 * that layout.
 */
#include "Messages.h"

#include <utility>

#include "MyFunc.h"
#include "Platform.h"

namespace q418 {

namespace {

std::u16string Figure(std::size_t n) { return IntToText(static_cast<std::int32_t>(n)); }

// The layout of every failure message: what failed, the file, why, and that
// the drawing stays as it was.
std::u16string FailureMessage(bool reading, const std::u16string& file, const std::u16string& why) {
  return std::u16string(reading ? u"ファイルを読み込めませんでした。" : u"ファイルを書き込めませんでした。") +
         u"\n\n" + file + u"\n" + why + u"\n\n図形は変更されていません。";
}

}  // namespace

std::u16string ChangeCountMessage(std::size_t count, std::size_t excluded) {
  // Zero is answered before excluded is looked at, so the exclusions go unmentioned then.
  // Otherwise 12 and 3 give 「置換される文字: 12 件（3 件は除外）」.
  if (count == 0) return u"置換される文字はありません";
  std::u16string message = u"置換される文字: " + Figure(count) + u" 件";
  if (excluded > 0) message += u"（" + Figure(excluded) + u" 件は除外）";
  return message;
}

std::u16string UnwritableCharacterMessage(char32_t cp) {
  return u"置換後の文字「" + CharacterText(cp) + u"」は、このファイルの文字コードでは書けません。";
}

std::u16string RowNoteText(unsigned notes) {
  // The order of this table, not the bit values, decides the order of the words: notes 6 gives
  // 「空になります、全角・半角」.
  static constexpr std::pair<RowNote, const char16_t*> kNotes[] = {
      {kNoteUnwritable, u"書けない文字"},
      {kNoteEmpty, u"空になります"},
      {kNoteWidth, u"全角・半角"},
      {kNoteCase, u"大文字・小文字"},
  };
  std::u16string text;
  for (const auto& [bit, words] : kNotes) {
    if ((notes & bit) == 0) continue;
    if (!text.empty()) text += u"、";
    text += words;
  }
  return text;
}

std::u16string OkFailedMessage(bool reading, const std::u16string& file, const std::string& reason) {
  // Reasons that match a platform constant get fixed wording; any other non-empty reason is
  // converted from UTF-8 and shown as it is, and an empty one falls back to a general sentence, so
  // the line is not left blank.
  std::u16string why;
  if (reason == platform::kNulAtStart)
    why = u"ファイルの先頭に NUL 文字があり、読めません。";
  else if (reason == platform::kNulInText)
    why = u"ファイルの途中に NUL 文字があり、その後ろが読めません。";
  else if (reason == platform::kOutOfMemory)
    why = u"メモリが足りません。";
  else if (reason == platform::kReadOnlyFile)
    why = u"読み取り専用です。";
  else if (reason == platform::kChangedSinceRead)
    why = u"読み込んだ後に、ほかのプログラムがファイルを変更しました。";
  else if (!reason.empty())
    why = platform::FromUtf8(reason);
  else
    why = reading ? u"読み込みに失敗しました。" : u"書き込みに失敗しました。";
  return FailureMessage(reading, file, why);
}

std::u16string UnwritableMessage(const std::u16string& file, char32_t cp) {
  // Passing false selects the writing headline, as the character is refused on output.
  return FailureMessage(false, file, UnwritableCharacterMessage(cp));
}

}  // namespace q418
