// The list before OK with Qt: a table model that asks the form's logic for
// a row only when the view paints it, a delegate that marks the replaced
// parts, and a table view whose Space toggles the focused row's tick.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cstddef>
#include <functional>
#include <map>

#include "ChangeRow.h"

namespace q418 {

class ChangeListModel final : public QAbstractTableModel {
 public:
  // The replaced parts of a text column, as a QVariantList of QPoint(start, length).
  static constexpr int kPartsRole = Qt::UserRole + 1;
  enum Column { kTick, kBefore, kAfter, kNote, kColumns };

  explicit ChangeListModel(QObject* parent = nullptr);

  // Where the rows come from and where a toggle goes (the form's events).
  void SetSource(std::function<ChangeRow(std::size_t)> rowOf, std::function<void(std::size_t)> toggle);
  // The list now has rows rows, any of which may have changed.
  void Reset(std::size_t rows);
  // Ticks or unticks row, then repaints it.
  void Toggle(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // The row as the logic gives it; the rows on the screen are kept, so
  // that a paint asks the logic once a row and not once a column and role.
  const ChangeRow& RowAt(int row) const;

  std::function<ChangeRow(std::size_t)> rowOf_;
  std::function<void(std::size_t)> toggle_;
  int rows_ = 0;
  mutable std::map<int, ChangeRow> shown_;
};

// Paints a text column with each replaced part in bold on a light marker,
// and a bar where a part was replaced by nothing.
class ReplacedPartsDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The table: whole rows selected, one at a time; Space toggles the focused
// row's tick; Enter and Escape go on to the dialog (OK and Cancel).
class ChangeListView final : public QTableView {
 public:
  explicit ChangeListView(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace q418
