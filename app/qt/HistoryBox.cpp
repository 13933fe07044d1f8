#include "HistoryBox.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "History.h"

namespace q418 {

HistoryBox::HistoryBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Enter is OK, not "add the text to the list"; the histories change only
  // as the dialog closes.
  setInsertPolicy(QComboBox::NoInsert);
  // No completion as one types: the text typed is the text searched for.
  setCompleter(nullptr);
  setMaxVisibleItems(static_cast<int>(kHistoryLimit));
}

void HistoryBox::SetEntries(const std::vector<std::u16string>& entries) {
  // Adding the first entry would make it the box's text.
  const QString text = lineEdit()->text();
  const bool blocked = lineEdit()->blockSignals(true);
  clear();
  for (const std::u16string& entry : entries) addItem(QString::fromStdU16String(entry));
  setCurrentIndex(-1);
  lineEdit()->setText(text);
  lineEdit()->blockSignals(blocked);
}

void HistoryBox::keyPressEvent(QKeyEvent* event) {
  const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
  if (arrow && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
    if (step) step(event->key() == Qt::Key_Down);
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

}  // namespace q418
