// The single-line text boxes take at most a fixed number of UTF-16 code
// units from the user and never a line break, while a longer text that the
// program sets is kept in full.
#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace q418 {

struct EditResult {
  QString text;
  int cursor = 0;
};

// Given the text before and after one edit by the user and the cursor after
// it, returns what the box keeps: the inserted part loses every CR and LF
// (as in the Windows dialog) and is cut so that the text grows to no more
// than limit code units (a surrogate pair is never split). Removing characters is always allowed, so
// a text already longer than the limit can be shortened.
EditResult LimitEdit(const QString& before, const QString& after, int cursor, int limit);

// Applies LimitEdit to every change the user makes in a QLineEdit. Unlike
// QLineEdit::setMaxLength it leaves the texts the program sets alone: those
// go through SetTextInFull.
class LimitValidator : public QValidator {
 public:
  LimitValidator(int limit, QObject* parent);

  State validate(QString& input, int& pos) const override;

  // Sets the text of the box without limiting it.
  void SetTextInFull(QLineEdit& edit, const QString& text);

 private:
  int limit_;
  mutable QString accepted_;  // the text as it stood after the last change
  bool programmatic_ = false;
};

}  // namespace q418
