/*
 * Finds what a user's edit inserted by comparing the text before and after it, then strips and
 * cuts that part alone. The validator keeps the earlier text in accepted_ between calls and writes
 * the trimmed result back through validate's reference arguments.
 */
#include "TextLimit.h"

#include <QLineEdit>
#include <algorithm>

namespace q418 {

namespace {

int CommonPrefix(const QString& a, const QString& b, int bound) {
  int n = 0;
  while (n < bound && a[n] == b[n]) ++n;
  return n;
}

int CommonSuffix(const QString& a, const QString& b, int bound) {
  int n = 0;
  while (n < bound && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}


}  // namespace

EditResult LimitEdit(const QString& before, const QString& after, int cursor, int limit) {
  const int shorter = static_cast<int>(std::min(before.size(), after.size()));
  // The inserted part ends at the cursor, so the unchanged head cannot reach
  // beyond it.
  const int head = CommonPrefix(before, after, std::clamp(cursor, 0, shorter));
  // The bound stops head and tail overlapping: "aa" to "aaa" with the cursor at 3 gives head 2,
  // tail 0 and one inserted unit, not length -1.
  const int tail = CommonSuffix(before, after, shorter - head);
  const int insertedLength = static_cast<int>(after.size()) - head - tail;
  if (insertedLength <= 0) return {after, cursor};

  QString inserted = after.mid(head, insertedLength);
  inserted.remove(QChar(u'\r'));
  inserted.remove(QChar(u'\n'));

  const int kept = static_cast<int>(after.size()) - insertedLength;  // what the edit did not insert
  // With limit 5, pasting "xyz" after "abcd" leaves room for "x" only; a kept text past the limit
  // leaves 0.
  int room = std::max(0, limit - kept);
  if (room < inserted.size()) {
    if (room > 0 && inserted[room - 1].isHighSurrogate()) --room;
    inserted.truncate(room);
  }
  if (inserted.size() == insertedLength) return {after, cursor};
  return {after.left(head) + inserted + after.right(tail), head + static_cast<int>(inserted.size())};
}

LimitValidator::LimitValidator(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

QValidator::State LimitValidator::validate(QString& input, int& pos) const {
  if (programmatic_ || input == accepted_) {
    accepted_ = input;
    return Acceptable;
  }
  EditResult r = LimitEdit(accepted_, input, pos, limit_);
  input = r.text;
  pos = r.cursor;
  accepted_ = input;
  return Acceptable;
}

void LimitValidator::SetTextInFull(QLineEdit& edit, const QString& text) {
  // setText calls the box's validator, which without this flag would cut the text like a user's
  // edit.
  programmatic_ = true;
  edit.setText(text);
  programmatic_ = false;
  accepted_ = edit.text();
}

}  // namespace q418
