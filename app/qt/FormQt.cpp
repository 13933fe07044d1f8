#include "FormQt.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdint>
#include <utility>
#include <vector>

#include "ChangeListModel.h"
#include "HistoryBox.h"
#include "Placement.h"
#include "TextLimit.h"

namespace q418 {

namespace {

const QColor kMoneyGreen(layout::kColour.red, layout::kColour.green, layout::kColour.blue);

QString ToQString(const std::u16string& s) { return QString::fromStdU16String(s); }

// QRect's right and bottom are inclusive, and its width may not fit an int.
PixelRect ToPixelRect(const QRect& r) {
  return {r.left(), r.top(), std::int64_t{r.right()} + 1, std::int64_t{r.bottom()} + 1};
}

void PaintMoneyGreen(QWidget& w) {
  QPalette palette = w.palette();
  palette.setColor(QPalette::Window, kMoneyGreen);
  w.setPalette(palette);
  w.setAutoFillBackground(true);
}

// A label whose text, when too long for it, ends in an ellipsis instead of
// being cut at both ends (a centred QLabel shows only its middle); text()
// stays whole.
class ElidingLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = contentsRect();
    p.setPen(palette().color(foregroundRole()));
    p.drawText(r, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
  }
};

// One control of the layout, as the widget of its kind.
QWidget* MakeControl(const layout::Control& c, QWidget* parent) {
  const QString caption = QString::fromUtf16(c.caption);
  QWidget* w = nullptr;
  switch (c.kind) {
    case layout::Kind::Panel: {
      auto* panel = new QFrame(parent);
      PaintMoneyGreen(*panel);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);  // the panels' raised edge
      panel->setLineWidth(1);
      w = panel;
      break;
    }
    case layout::Kind::Label:
      w = new QLabel(caption, parent);
      break;
    case layout::Kind::CentredLabel: {
      auto* label = new ElidingLabel(caption, parent);
      label->setAlignment(Qt::AlignCenter);
      w = label;
      break;
    }
    case layout::Kind::Edit:
      w = new QLineEdit(caption, parent);
      break;
    case layout::Kind::HistoryEdit:
      w = new HistoryBox(parent);
      break;
    case layout::Kind::CheckBox:
      w = new QCheckBox(caption, parent);
      break;
    case layout::Kind::DefaultButton:
    case layout::Kind::Button: {
      auto* button = new QPushButton(caption, parent);
      button->setDefault(c.kind == layout::Kind::DefaultButton);
      w = button;
      break;
    }
  }
  w->setObjectName(QString::fromLatin1(c.objectName));
  w->setGeometry(c.left, c.top, c.width, c.height);
  return w;
}

// Our own icon: an arrow from one letter box to another on money green.
QIcon MakeIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(kMoneyGreen);
  QPainter p(&pixmap);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(2, 9, 10, 14);
  p.drawRect(20, 9, 10, 14);
  p.setPen(QPen(QColor(0, 96, 0), 2));
  p.drawLine(13, 16, 19, 16);
  p.drawLine(16, 13, 19, 16);
  p.drawLine(16, 19, 19, 16);
  return QIcon(pixmap);
}

// Swallows the repeats of a key held down. The Return that pressed OK may
// still be held when the error message comes up; its repeats must not
// dismiss the message before the user has seen it.
class KeyRepeatFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat()) return true;
    return QObject::eventFilter(watched, event);
  }
};

// Swallows the user's keys and mouse buttons while installed.
class InputSwallower : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }
};

// How long ShowNow waits for the window system to put the window on the
// screen before it reads all the same.
constexpr int kExposeWaitMs = 2000;
// What ShowNow lets through while it waits: the window system's events but
// the user's input, and nothing from a socket notifier (see DropQueuedInput).
constexpr QEventLoop::ProcessEventsFlags kWindowEventsOnly =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;

}  // namespace

// Without the socket notifiers: what they bring (the end of the session,
// a signal) asks the event loop to quit, which only the running loop can
// do, so it waits for the loop.
void DropQueuedInput() {
  InputSwallower swallower;
  QCoreApplication::instance()->installEventFilter(&swallower);
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

QString FormTitle() { return QString::fromUtf16(layout::kTitle); }

FormQt::FormQt(std::u16string executablePath) : executablePath_(std::move(executablePath)) {
  setObjectName(QString::fromLatin1(layout::kFormObjectName));
  // A main window with a title bar, system menu, minimize and close box,
  // but no maximize and no help button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(FormTitle());
  setWindowIcon(MakeIcon());
  QFont font(QString::fromUtf16(layout::kFontFamily));
  font.setPixelSize(layout::kFontPixels);
  setFont(font);
  PaintMoneyGreen(*this);
  setFixedSize(layout::kClientWidth, layout::kClientHeight);
  setSizeGripEnabled(false);
  BuildControls();
  BuildList();
  SetTabOrder();
  ConnectCount();
}

FormQt::~FormQt() { SetBusy(false); }

void FormQt::BuildControls() {
  for (const layout::Control& c : layout::kControls) {
    QWidget* parent = c.parent == layout::Form1 ? this : controls_[layout::IndexOf(c.parent)];
    controls_[layout::IndexOf(c.name)] = MakeControl(c, parent);
  }
  box1_ = ControlAs<HistoryBox>(layout::Edit1);
  box2_ = ControlAs<HistoryBox>(layout::Edit2);
  edit1_ = box1_->lineEdit();
  edit2_ = box2_->lineEdit();
  checkBox1_ = ControlAs<QCheckBox>(layout::CheckBox1);
  checkBox2_ = ControlAs<QCheckBox>(layout::CheckBox2);
  checkBox3_ = ControlAs<QCheckBox>(layout::CheckBox3);
  labelM_ = ControlAs<QLabel>(layout::LabelM);

  limit1_ = new LimitValidator(layout::kEditLimit, edit1_);
  limit2_ = new LimitValidator(layout::kEditLimit, edit2_);
  edit1_->setValidator(limit1_);
  edit2_->setValidator(limit2_);

  connect(ControlAs<QPushButton>(layout::Button1), &QPushButton::clicked, this, [this] {
    if (events_.ok) events_.ok();
  });
  connect(ControlAs<QPushButton>(layout::Button2), &QPushButton::clicked, this, [this] {
    if (events_.cancel) events_.cancel();
  });
  connect(ControlAs<QPushButton>(layout::Button3), &QPushButton::clicked, this, [this] {
    if (events_.listButton) events_.listButton();
  });
  connect(ControlAs<QPushButton>(layout::Button4), &QPushButton::clicked, this, [this] {
    if (events_.swapButton) events_.swapButton();
  });
  // A step sets the text through SetEdit1Text or SetEdit2Text, which the
  // count follows as after typing; the text is selected whole, as a
  // drop-down selects an entry it shows.
  box1_->step = [this](bool down) { StepHistory(TextBox::Edit1, down); };
  box2_->step = [this](bool down) { StepHistory(TextBox::Edit2, down); };
}

// The list is hidden until opened; its rows come from the form's logic.
void FormQt::BuildList() {
  listModel_ = new ChangeListModel(this);
  list_ = new ChangeListView(this);
  list_->setObjectName(QString::fromLatin1(layout::kListObjectName));
  list_->setModel(listModel_);
  auto* parts = new ReplacedPartsDelegate(list_);
  list_->setItemDelegateForColumn(ChangeListModel::kBefore, parts);
  list_->setItemDelegateForColumn(ChangeListModel::kAfter, parts);
  for (int c = 0; c < ChangeListModel::kColumns; ++c) list_->setColumnWidth(c, layout::kListColumns[c].width);
  list_->hide();
}

template <class W>
W* FormQt::ControlAs(layout::ControlName name) const {
  return static_cast<W*>(controls_[layout::IndexOf(name)]);
}

void FormQt::SetTabOrder() {
  QWidget* previous = nullptr;
  for (const layout::Control& c : layout::kControls) {
    if (!layout::TakesFocus(c.kind)) continue;
    QWidget* w = controls_[layout::IndexOf(c.name)];
    if (previous != nullptr) setTabOrder(previous, w);
    previous = w;
    if (c.name == layout::kListTabAfter) {
      setTabOrder(w, list_);
      previous = list_;
    }
  }
  edit1_->setFocus();
}

// The count before OK: every change of a text or a tick (typed, pasted,
// or set by the program) restarts the pause; once it is over, the count
// goes a slice per pass of the event loop, so that the keys and paints that
// came meanwhile are handled between two slices.
void FormQt::ConnectCount() {
  countPause_ = new QTimer(this);
  countPause_->setSingleShot(true);
  countPause_->setInterval(kCountPauseMs);
  countNext_ = new QTimer(this);
  countNext_->setSingleShot(true);
  countNext_->setInterval(0);
  connect(countPause_, &QTimer::timeout, this, [this] { CountOneSlice(); });
  connect(countNext_, &QTimer::timeout, this, [this] { CountOneSlice(); });
  for (QLineEdit* edit : {edit1_, edit2_}) connect(edit, &QLineEdit::textChanged, this, [this] { InputChanged(); });
  for (QCheckBox* box : {checkBox1_, checkBox2_, checkBox3_})
    connect(box, &QCheckBox::toggled, this, [this] { InputChanged(); });
}

void FormQt::StepHistory(TextBox box, bool down) {
  if (!inputEnabled_ || closeRequested_ || !events_.historyStep) return;
  events_.historyStep(box, down);
  (box == TextBox::Edit1 ? edit1_ : edit2_)->selectAll();
}

void FormQt::InputChanged() {
  if (closeRequested_) return;
  if (events_.inputChanged) events_.inputChanged();
  countNext_->stop();
  countPause_->start();
}

// Not while the document is being read: turning the input on again
// restarts the pause.
void FormQt::CountOneSlice() {
  if (!inputEnabled_ || closeRequested_ || !events_.countSlice) return;
  if (events_.countSlice()) countNext_->start();
}

void FormQt::StopCount() {
  countPause_->stop();
  countNext_->stop();
}

void FormQt::SetEvents(Form1Events events) {
  events_ = std::move(events);
  listModel_->SetSource(events_.listRow, events_.toggleRow);
}

std::u16string FormQt::Edit1Text() const { return edit1_->text().toStdU16String(); }
void FormQt::SetEdit1Text(const std::u16string& s) { limit1_->SetTextInFull(*edit1_, ToQString(s)); }
std::u16string FormQt::Edit2Text() const { return edit2_->text().toStdU16String(); }
void FormQt::SetEdit2Text(const std::u16string& s) { limit2_->SetTextInFull(*edit2_, ToQString(s)); }

bool FormQt::CheckBox1Checked() const { return checkBox1_->isChecked(); }
void FormQt::SetCheckBox1Checked(bool on) { checkBox1_->setChecked(on); }
bool FormQt::CheckBox2Checked() const { return checkBox2_->isChecked(); }
void FormQt::SetCheckBox2Checked(bool on) { checkBox2_->setChecked(on); }
bool FormQt::CheckBox3Checked() const { return checkBox3_->isChecked(); }
void FormQt::SetCheckBox3Checked(bool on) { checkBox3_->setChecked(on); }

// The position of a window is that of its frame, as saved and restored.
int FormQt::WindowLeft() const { return x(); }
int FormQt::WindowTop() const { return y(); }

void FormQt::SetWindowPosition(int left, int top) {
  // Before the window manager has framed the window its margins are not
  // known: ShowNow places it again once they are.
  const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const QSize frame(width() + margins.left() + margins.right(), height() + margins.top() + margins.bottom());
  std::vector<PixelRect> workAreas;
  for (const QScreen* screen : QGuiApplication::screens()) workAreas.push_back(ToPixelRect(screen->availableGeometry()));
  const PixelPoint p = PlaceOnScreens({left, top}, frame.width(), frame.height(), workAreas);
  move(p.x, p.y);
}

// A message too long for the line shows whole in its tooltip.
void FormQt::SetLabelMCaption(const std::u16string& s) {
  labelM_->setText(ToQString(s));
  UpdateLabelMToolTip();
}

void FormQt::UpdateLabelMToolTip() {
  const QString text = labelM_->text();
  const bool fits = labelM_->fontMetrics().horizontalAdvance(text) <= labelM_->contentsRect().width();
  labelM_->setToolTip(fits ? QString() : text);
}

// The value selects a system sound on other platforms; here there is one beep.
void FormQt::BeepAndFocusEdit1(unsigned /*beep*/) {
  QApplication::beep();
  edit1_->setFocus(Qt::OtherFocusReason);
}

// The override cursor is one for the whole application, over every window,
// as long as the work keeps the event loop from running.
void FormQt::SetBusy(bool on) {
  if (on == busy_) return;
  busy_ = on;
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// The work that follows keeps the event loop from running, so the window
// is painted here, once the window system shows it; input that comes
// meanwhile stays queued. Once framed, the window's outer size is known and
// the placement rule is applied to it again.
void FormQt::ShowNow() {
  if (isVisible()) return;
  QDialog::setVisible(true);
  QElapsedTimer waited;
  waited.start();
  while (windowHandle() != nullptr && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs) {
    QCoreApplication::processEvents(kWindowEventsOnly, 10);
    QThread::msleep(2);
  }
  // The open list's size was fitted to the screen before the frame was
  // known; now it is.
  if (listOpen_) resize(OpenSizeOnScreen());
  SetWindowPosition(x(), y());
  repaint();
  QCoreApplication::processEvents(kWindowEventsOnly);
}

// While off, the work keeps the event loop from running (or lets it run
// without user input), so no input reaches a control; turning it on drops
// what came meanwhile, then starts the count the work left waiting.
void FormQt::SetInputEnabled(bool on) {
  if (on == inputEnabled_) return;
  if (!on) {
    inputEnabled_ = false;
    StopCount();
    return;
  }
  DropQueuedInput();
  inputEnabled_ = true;
  if (!closeRequested_) countPause_->start();
}

// A close that comes while FormShow runs (the end of the session, while
// ShowNow waits for the window system) waits for it, as the close box would.
void FormQt::setVisible(bool visible) {
  if (visible && !shown_) {
    shown_ = true;
    edit1_->setFocus(Qt::ActiveWindowFocusReason);
    showing_ = true;
    if (events_.show) events_.show();
    showing_ = false;
    if (closePending_) QTimer::singleShot(0, this, [this] { close(); });
  }
  QDialog::setVisible(visible);
}

// Runs while the window is closing (FormClose is called from closeEvent): the
// window stays on the screen under the message until it is dismissed. The
// text is plain, since a path may hold '<' or '&'.
void FormQt::ShowError(const std::u16string& message) {
  QMessageBox box(QMessageBox::Critical, FormTitle(), ToQString(message), QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  DropQueuedInput();
  KeyRepeatFilter repeats;
  QCoreApplication::instance()->installEventFilter(&repeats);
  box.exec();
}

// OK's work and the settings follow in the close event: no count from here on.
void FormQt::CloseForm() {
  closeRequested_ = true;
  StopCount();
  close();
}

std::u16string FormQt::ExecutablePath() const { return executablePath_; }

bool FormQt::ListOpen() const { return listOpen_; }

// Opening grows the window downward to the open size and lets it be
// resized; closing keeps that size for the next opening and gives back the
// fixed closed dialog. Either way the window stays on the screen.
void FormQt::SetListOpen(bool open, bool focus) {
  if (open != listOpen_) {
    if (open) {
      listOpen_ = true;
      const QSize size = OpenSizeOnScreen();
      setMinimumSize(layout::kMinOpenClientWidth, layout::kMinOpenClientHeight);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      resize(size);
      list_->show();
    } else {
      listOpenWidth_ = width();
      listOpenHeight_ = height();
      listOpen_ = false;
      if (list_->hasFocus()) ControlAs<QWidget>(layout::Button3)->setFocus(Qt::OtherFocusReason);
      list_->hide();
      setFixedSize(layout::kClientWidth, layout::kClientHeight);
    }
    LayOut();
    SetWindowPosition(x(), y());
  }
  if (open && focus) {
    list_->setFocus(Qt::ShortcutFocusReason);
    if (listModel_->rowCount() > 0) list_->setCurrentIndex(listModel_->index(0, 0));
  }
}

// The rows of a new list: the focused row and the scroll position stay
// where they were when the list still has them.
void FormQt::SetListRows(std::size_t rows) {
  const int current = list_->currentIndex().row();
  const int scrolled = list_->verticalScrollBar()->value();
  listModel_->Reset(rows);
  if (listModel_->rowCount() == 0) return;
  const int row = current >= 0 ? std::min(current, listModel_->rowCount() - 1) : 0;
  if (current >= 0 || list_->hasFocus()) list_->setCurrentIndex(listModel_->index(row, 0));
  list_->verticalScrollBar()->setValue(scrolled);
}

int FormQt::ListOpenWidth() const { return listOpen_ ? width() : listOpenWidth_; }
int FormQt::ListOpenHeight() const { return listOpen_ ? height() : listOpenHeight_; }

void FormQt::SetEdit1History(const std::vector<std::u16string>& entries) { box1_->SetEntries(entries); }
void FormQt::SetEdit2History(const std::vector<std::u16string>& entries) { box2_->SetEntries(entries); }

void FormQt::SetListOpenSize(int width, int height) {
  listOpenWidth_ = width;
  listOpenHeight_ = height;
}

QSize FormQt::OpenSizeOnScreen() const {
  QSize size(listOpenWidth_, listOpenHeight_);
  if (const QScreen* s = screen()) {
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect area = s->availableGeometry();
    size = size.boundedTo(QSize(area.width() - margins.left() - margins.right(),
                                area.height() - margins.top() - margins.bottom()));
  }
  return size.expandedTo(QSize(layout::kMinOpenClientWidth, layout::kMinOpenClientHeight));
}

void FormQt::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

// Closed, the panels stand where the layout puts them. Open, both span the
// width, the list fills what lies between them, and Panel2 keeps to the
// bottom edge.
void FormQt::LayOut() {
  QWidget* panel1 = ControlAs<QWidget>(layout::Panel1);
  QWidget* panel2 = ControlAs<QWidget>(layout::Panel2);
  const int w = listOpen_ ? width() : layout::kClientWidth;
  const int h = listOpen_ ? height() : layout::kClientHeight;
  const layout::Control& p1 = layout::ControlOf(layout::Panel1);
  panel1->setGeometry(p1.left, p1.top, w, p1.height);
  const layout::Rect m = layout::LabelMRect(w);
  labelM_->setGeometry(m.left, m.top, m.width, m.height);
  UpdateLabelMToolTip();
  const layout::Rect p2 = layout::Panel2Rect(w, h);
  panel2->setGeometry(p2.left, p2.top, p2.width, p2.height);
  if (!listOpen_) return;
  const layout::Rect r = layout::ListRect(w, h);
  list_->setGeometry(r.left, r.top, r.width, r.height);
}

void FormQt::reject() {
  if (closeRequested_) return;  // QDialog hides through here as well
  if (events_.cancel) events_.cancel();
}

void FormQt::closeEvent(QCloseEvent* event) {
  if (showing_) {
    closePending_ = true;
    event->ignore();
    return;
  }
  // The close box, Alt+F4 and the window menu close without CloseForm: they
  // are Cancel, which calls CloseForm while this event is being handled.
  if (!closeRequested_) {
    if (events_.cancel) events_.cancel();
    else closeRequested_ = true;
  }
  if (!closeRequested_) {
    event->ignore();
    return;
  }
  StopCount();
  if (!closed_) {
    closed_ = true;
    if (events_.close) events_.close();
  }
  event->accept();
}

}  // namespace q418
