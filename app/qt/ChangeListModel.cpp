/*
 * Shows the list of changes in a Qt table without holding the list itself. SetSource supplies two
 * callbacks and Reset the row count; from then on data() pulls rows through RowAt, which keeps
 * recent ones in shown_. A tick changed by mouse or by Space ends in Toggle, which passes it to
 * the callback and has the row read anew. The delegate gets the text and its replaced parts
 * through separate roles of the same index and draws both itself.
 */
#include "ChangeListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPoint>
#include <QTextLayout>
#include <climits>
#include <utility>

#include "FormLayout.h"

namespace q418 {

namespace {

// Rows kept from the logic: more than a screenful.
constexpr std::size_t kRowsKept = 256;

QString ToQString(const std::u16string& s) { return QString::fromStdU16String(s); }

// The positions refer to the old or the new text, as after says. Two characters at 3 replaced by
// nothing give (3, 2) for the old text and (3, 0) for the new one; paint turns that zero length
// into a bar.
QVariantList Parts(const ChangeRow& r, bool after) {
  QVariantList parts;
  for (const ReplacedPart& p : r.parts) {
    const std::size_t start = after ? p.newStart : p.oldStart;
    const std::size_t length = after ? p.newLength : p.oldLength;
    parts.push_back(QPoint(static_cast<int>(start), static_cast<int>(length)));
  }
  return parts;
}

}  // namespace

ChangeListModel::ChangeListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ChangeListModel::SetSource(std::function<ChangeRow(std::size_t)> rowOf,
                                std::function<void(std::size_t)> toggle) {
  rowOf_ = std::move(rowOf);
  toggle_ = std::move(toggle);
}

// Qt counts rows in int, hence the clamp. The kept rows belong to the previous list, so they must
// go before endResetModel lets the view ask again.
void ChangeListModel::Reset(std::size_t rows) {
  beginResetModel();
  rows_ = static_cast<int>(std::min<std::size_t>(rows, INT_MAX));
  shown_.clear();
  endResetModel();
}

// The order matters: the callback changes the tick, erasing drops the stale copy, and only then
// does dataChanged make the view read the row again.
void ChangeListModel::Toggle(int row) {
  if (row < 0 || row >= rows_ || !toggle_) return;
  toggle_(static_cast<std::size_t>(row));
  shown_.erase(row);
  Q_EMIT dataChanged(index(row, 0), index(row, kColumns - 1));
}

int ChangeListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ChangeListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// The reference points into shown_, so it lasts only until Reset, a Toggle of that row, or a later
// call that empties the store. With 256 rows kept, asking for another clears them all and keeps
// just the new one.
const ChangeRow& ChangeListModel::RowAt(int row) const {
  if (const auto kept = shown_.find(row); kept != shown_.end()) return kept->second;
  if (shown_.size() >= kRowsKept) shown_.clear();
  return shown_.emplace(row, rowOf_ ? rowOf_(static_cast<std::size_t>(row)) : ChangeRow{}).first->second;
}

QVariant ChangeListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const int column = index.column();
  if (column == kTick) {
    if (role != Qt::CheckStateRole) return {};
    return RowAt(index.row()).ticked ? Qt::Checked : Qt::Unchecked;
  }
  // Other roles are turned away before RowAt, so they cost no call to the logic.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != kPartsRole) return {};
  const ChangeRow& r = RowAt(index.row());
  if (role == kPartsRole) return column == kNote ? QVariant() : Parts(r, column == kAfter);
  switch (column) {
    case kBefore:
      return ToQString(r.before);
    case kAfter:
      return ToQString(r.after);
    default:
      return ToQString(r.note);
  }
}

bool ChangeListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != kTick || role != Qt::CheckStateRole) return false;
  const bool ticked = value.value<Qt::CheckState>() == Qt::Checked;
  // Toggle can only flip, so the wanted state is compared first; setting a ticked row to ticked
  // leaves it alone.
  if (ticked != RowAt(index.row()).ticked) Toggle(index.row());
  return true;
}

Qt::ItemFlags ChangeListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kTick) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant ChangeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
  return QString::fromUtf16(layout::kListColumns[section].caption);
}

void ReplacedPartsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QString text = opt.text;
  // With the text cleared, the style draws just the item's frame; the text is drawn once, by the
  // layout below.
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);  // background, selection, focus

  const bool selected = (opt.state & QStyle::State_Selected) != 0;
  QList<QTextLayout::FormatRange> formats;
  QList<int> removals;  // where a part was replaced by nothing
  for (const QVariant& v : index.data(ChangeListModel::kPartsRole).toList()) {
    const QPoint part = v.toPoint();
    if (part.y() == 0) {
      removals.push_back(part.x());
      continue;
    }
    QTextLayout::FormatRange range;
    range.start = part.x();
    range.length = part.y();
    range.format.setFontWeight(QFont::Bold);
    if (!selected) range.format.setBackground(QColor(255, 232, 140));  // a highlighter's yellow
    formats.push_back(range);
  }
  QTextLayout layout(text, opt.font);
  layout.setFormats(formats);
  QTextOption textOption;
  textOption.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(textOption);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // Wide enough that long text stays on one line; the clip rectangle cuts off what doesn't fit.
  if (line.isValid()) line.setLineWidth(1e6);
  layout.endLayout();

  const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
  // The view's painter is shared with other cells, so the clip and pen set here must be undone by
  // restore.
  painter->save();
  painter->setClipRect(r);
  painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText) : opt.palette.color(QPalette::Text));
  // Centres the line: in a cell 20 high, a line of 16 starts 2 below the top.
  const qreal top = r.top() + (r.height() - (line.isValid() ? line.height() : 0)) / 2;
  layout.draw(painter, QPointF(r.left(), top));
  // A part replaced by nothing is marked where it was, by a bar.
  if (line.isValid()) {
    for (const int at : removals) {
      const qreal x = r.left() + line.cursorToX(at);
      painter->fillRect(QRectF(x - 1, top, 2, line.height()), selected ? opt.palette.color(QPalette::HighlightedText)
                                                                          : QColor(230, 140, 0));
    }
  }
  painter->restore();
}

ChangeListView::ChangeListView(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  // Rows of one height, never measured: a million rows cost nothing to lay out.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(true);
}

void ChangeListView::keyPressEvent(QKeyEvent* event) {
  // Works from whichever column has the focus, since just the row counts. Space with a modifier
  // goes to the base class.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    if (auto* m = dynamic_cast<ChangeListModel*>(model()); m && currentIndex().isValid())
      m->Toggle(currentIndex().row());
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace q418
