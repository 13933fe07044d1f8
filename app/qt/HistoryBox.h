// One of the dialog's two text boxes: an editable drop-down whose entries
// are the texts used before in it. Typing, pasting and the limit are the
// line edit's (LimitValidator); the drop-down only offers texts.
#pragma once

#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

class QKeyEvent;

namespace q418 {

class HistoryBox : public QComboBox {
 public:
  explicit HistoryBox(QWidget* parent);

  // The drop-down's entries, most recent first; the box's text stays.
  void SetEntries(const std::vector<std::u16string>& entries);

  // Down (true) and Up, with the drop-down closed: the form's logic
  // decides what the box shows, instead of QComboBox moving to the next
  // entry from the one last chosen.
  std::function<void(bool down)> step;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace q418
