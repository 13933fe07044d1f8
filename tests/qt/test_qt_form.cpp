// The Qt dialog driven through its real widgets: layout, captions, colours,
// keys, focus, the text limit, and where the window opens on the screen
// (the placement rule itself is tested in tests/test_placement.cpp).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChangeListModel.h"
#include "FormQt.h"
#include "TextLimit.h"

using namespace q418;

namespace {

// A window whose events only record what the keys raised; Cancel closes
// it as the form's logic does.
struct Recorded {
  // The callbacks set in MakeWindow hold raw pointers to this window and to the events below, so a
  // Recorded lives on the heap and is passed around by its unique_ptr.
  std::unique_ptr<FormQt> window;
  std::vector<std::string> events;
};

// Builds the window unshown. Returning the unique_ptr moves only the pointer, so the addresses
// captured by the callbacks stay valid for as long as the caller keeps the result.
std::unique_ptr<Recorded> MakeWindow() {
  auto r = std::make_unique<Recorded>();
  r->window = std::make_unique<FormQt>(u"/nonexistent/q418");
  FormQt* w = r->window.get();
  std::vector<std::string>* events = &r->events;
  // Designated initializers must follow the declaration order of the struct. The events left out
  // here keep their defaults, so input changes, for one, are not recorded.
  w->SetEvents({
      .show = [events] { events->push_back("show"); },
      .ok = [events] { events->push_back("ok"); },
      .cancel =
          [events, w] {
            // Recorded before the form is closed: the tests compare the order, and "close" has to
            // come after "cancel".
            events->push_back("cancel");
            w->CloseForm();
          },
      .close = [events] { events->push_back("close"); },
  });
  return r;
}

// False when the window does not become active within Qt's timeout. Key and focus tests need the
// active window, since QApplication::focusWidget() is null while no window of the program has the
// focus; callers therefore wrap this in QVERIFY.
bool ShowActive(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  return QTest::qWaitForWindowActive(&w);
}

// Searches the whole widget tree below window, and both the object name and the type must match:
// the right name with the wrong W gives nullptr, just as an unknown name does.
template <class W>
W* Child(QWidget& window, const char* name) {
  return window.findChild<W*>(QString::fromLatin1(name));
}

// The line edit of the drop-down Edit1 or Edit2.
QLineEdit* EditOf(QWidget& window, const char* name) { return Child<QComboBox>(window, name)->lineEdit(); }

QString Repeat(QChar c, int n) { return QString(n, c); }

// The widget class each kind of control is made of.
QString ClassOfKind(layout::Kind kind) {
  // A kind without a case of its own counts as a push button, so a new kind made of another widget
  // class needs a case here or layoutMatchesTheTable will expect the wrong class.
  switch (kind) {
    case layout::Kind::Panel:
      return QStringLiteral("QFrame");
    case layout::Kind::Label:
    case layout::Kind::CentredLabel:
      return QStringLiteral("QLabel");
    case layout::Kind::Edit:
      return QStringLiteral("QLineEdit");
    case layout::Kind::HistoryEdit:
      return QStringLiteral("QComboBox");
    case layout::Kind::CheckBox:
      return QStringLiteral("QCheckBox");
    default:
      return QStringLiteral("QPushButton");
  }
}

// The window is answered from its own constant and ControlOf is asked only about other names. This
// lets a control that stands directly on the window name its parent in the same way as one on a
// panel.
QString ObjectNameOf(layout::ControlName name) {
  return QString::fromLatin1(name == layout::Form1 ? layout::kFormObjectName : layout::ControlOf(name).objectName);
}

}  // namespace

// Qt Test finds the tests as private slots and runs them in the order declared; a slot named like
// another plus _data supplies the rows for it. A test that needs a window makes its own, but the
// clipboard, the screen and the override cursor are shared by the whole process.
class TestQtForm : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void layoutMatchesTheTable_data();
  void layoutMatchesTheTable();
  void windowIsFixedWithoutMaximize();
  void panelsAreMoneyGreenInTheScreenshot();
  void keysRaiseTheEvents_data();
  void keysRaiseTheEvents();
  void closeBoxIsCancelThenFormClose();
  void formShowRunsOnceWithFocusInEdit1();
  void tabOrder();
  void historyEntriesLeaveTheText();
  void controlsStayInsideTheirPanelsWithoutOverlapping();
  void thirdBoxStandsBelowTheSecond();
  void countWaitsForThePauseThenRunsSliceBySlice();
  void countWaitsWhileTheInputIsOffAndEndsWithTheClose();
  void beepPutsFocusBackInEdit1();
  void busyShowsTheWaitCursor();
  void keyboardStopsAt255();
  void longTextFromTheProgramIsKeptInFull();
  void pasteIsCutToTheLimitWithoutLineBreaks_data();
  void pasteIsCutToTheLimitWithoutLineBreaks();
  void inputMethodKeepsSurrogatePairsWhole_data();
  void inputMethodKeepsSurrogatePairsWhole();
  void limitEdit_data();
  void limitEdit();
  void savedPositionOnTheScreen();
  void listAsksOnlyForTheRowsShown();
  void longMessageEndsInAnEllipsisAndShowsWholeWhenWide();
};

void TestQtForm::layoutMatchesTheTable_data() {
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("kind");
  for (const layout::Control& c : layout::kControls) {
    // The row's tag is the control's object name, and the test looks the widget up by that tag.
    QTest::newRow(c.objectName) << ObjectNameOf(c.parent) << QRect(c.left, c.top, c.width, c.height)
                                << QString::fromUtf16(c.caption) << ClassOfKind(c.kind);
  }
}

// Read back from the widgets after showing, so a layout or a style that
// moved a control would show here.
void TestQtForm::layoutMatchesTheTable() {
  QFETCH(QString, parent);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(QString, kind);
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  QWidget* w = Child<QWidget>(*r->window, QTest::currentDataTag());
  QVERIFY(w != nullptr);
  QCOMPARE(w->parentWidget()->objectName(), parent);
  QCOMPARE(w->geometry(), geometry);
  // className() gives the exact class, not a base: a widget of a subclass with its own Q_OBJECT
  // would fail here even though it behaves like the expected one.
  QCOMPARE(QString::fromLatin1(w->metaObject()->className()), kind);
  // A plain panel matches none of the casts below and leaves this null, which QString compares
  // equal to an empty caption.
  QString text;
  if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
  if (auto* box = qobject_cast<QComboBox*>(w)) text = box->currentText();
  QCOMPARE(text, caption);
  // pixelSize() is -1 for a font set in points, so this also checks that the size was given in
  // pixels.
  QCOMPARE(w->font().pixelSize(), layout::kFontPixels);
  QCOMPARE(w->font().family(), QString::fromUtf16(layout::kFontFamily));
}

void TestQtForm::windowIsFixedWithoutMaximize() {
  auto r = MakeWindow();
  FormQt& w = *r->window;
  QVERIFY(ShowActive(w));
  const QSize client(layout::kClientWidth, layout::kClientHeight);
  QCOMPARE(w.windowTitle(), QString::fromUtf16(layout::kTitle));
  QCOMPARE(w.size(), client);
  QCOMPARE(w.minimumSize(), client);
  QCOMPARE(w.maximumSize(), client);
  // QWidget::resize() keeps within the minimum and maximum size; as both equal the client size,
  // the request for 500 x 400 must change nothing.
  w.resize(500, 400);
  QCOMPARE(w.size(), client);
  const Qt::WindowFlags flags = w.windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
  // The default button is the one that Enter presses while the focus is in a text field; the Enter
  // rows of keysRaiseTheEvents depend on it.
  QVERIFY(Child<QPushButton>(w, "Button1")->isDefault());
  QVERIFY(!Child<QPushButton>(w, "Button2")->isDefault());
  QCOMPARE(Child<QLabel>(w, "LabelM")->alignment(), Qt::AlignCenter);
  QVERIFY(!w.windowIcon().isNull());
}

void TestQtForm::panelsAreMoneyGreenInTheScreenshot() {
  auto r = MakeWindow();
  FormQt& w = *r->window;
  w.SetEdit1Text(u"図面");
  w.SetEdit2Text(u"ずめん");
  w.SetCheckBox1Checked(true);
  QVERIFY(ShowActive(w));
  // grab() paints the widget into a pixmap measured in device pixels, so the size check below
  // holds on a screen with a scale factor of 1.
  const QImage image = w.grab().toImage();
  QCOMPARE(image.size(), QSize(layout::kClientWidth, layout::kClientHeight));
  // The macro must be a string literal, as it is joined to the file name at compile time. save()
  // creates no directories and returns false when the target is missing, which fails the test.
  QVERIFY(image.save(QStringLiteral(Q418_SCREENSHOT_DIR "/qt-dialog.png")));
  const QColor green(layout::kColour.red, layout::kColour.green, layout::kColour.blue);
  // Empty spots of both panels: right of the labels, between the buttons.
  for (QPoint p : {QPoint(200, 10), QPoint(300, 110), QPoint(3, 184), QPoint(94, 205), QPoint(232, 227)}) {
    // An exact match, so a gradient or a style that tints the panel fails. When the layout
    // changes, the points above must still miss text, buttons and frames.
    QCOMPARE(image.pixelColor(p), green);
  }
}

// The column "raised" holds the expected events joined by spaces, in order; an empty string means
// that the key raises none of the recorded ones.
void TestQtForm::keysRaiseTheEvents_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("raised");
  // Keys and modifiers travel through the table as plain int and are cast back to their Qt types
  // at the key click.
  const int none = Qt::NoModifier;
  const int alt = Qt::AltModifier;
  QTest::newRow("Enter in Edit2") << "Edit2" << int(Qt::Key_Return) << none << "ok";
  QTest::newRow("keypad Enter in Edit1") << "Edit1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "ok";
  QTest::newRow("Enter on CheckBox2") << "CheckBox2" << int(Qt::Key_Return) << none << "ok";
  QTest::newRow("Enter on OK") << "Button1" << int(Qt::Key_Return) << none << "ok";
  // A focused push button takes Enter for itself, so here the default button OK must not answer.
  QTest::newRow("Enter on Cancel") << "Button2" << int(Qt::Key_Return) << none << "cancel close";
  QTest::newRow("Escape in Edit1") << "Edit1" << int(Qt::Key_Escape) << none << "cancel close";
  QTest::newRow("Escape in Edit2") << "Edit2" << int(Qt::Key_Escape) << none << "cancel close";
  QTest::newRow("Escape on CheckBox1") << "CheckBox1" << int(Qt::Key_Escape) << none << "cancel close";
  QTest::newRow("Escape on OK") << "Button1" << int(Qt::Key_Escape) << none << "cancel close";
  QTest::newRow("Alt+Y in Edit2") << "Edit2" << int(Qt::Key_Y) << alt << "ok";
  QTest::newRow("Alt+N in Edit1") << "Edit1" << int(Qt::Key_N) << alt << "cancel close";
  // Space does toggle the box, but a toggle is none of the events that MakeWindow records.
  QTest::newRow("Space on CheckBox1 is no click") << "CheckBox1" << int(Qt::Key_Space) << none << "";
}

void TestQtForm::keysRaiseTheEvents() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, raised);
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  // Showing the window has already recorded "show"; without this the comparison below would see it
  // in front of the key's events.
  r->events.clear();
  QWidget* target = Child<QWidget>(*r->window, focus.toLatin1().constData());
  target->setFocus();
  // Makes sure the focus really moved, so that a failure further down is about the key and not
  // about the focus.
  QCOMPARE(QApplication::focusWidget(), target);
  QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  auto got = [&r] {
    QStringList list;
    for (const std::string& e : r->events) list << QString::fromStdString(e);
    return list.join(' ');
  };
  // An accelerator presses its button visibly first and clicks a moment later.
  QTRY_COMPARE(got(), raised);
  // Checks the effect as well as the record: the window must be gone exactly in the rows that
  // expect "close", and still open after "ok".
  QCOMPARE(r->window->isVisible(), !raised.contains("close"));
}

void TestQtForm::closeBoxIsCancelThenFormClose() {
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  // close() sends the same close event as the title bar's box and returns true when the window
  // accepted it. The event raises "cancel", whose handler calls CloseForm, and "close" follows
  // from that.
  QVERIFY(r->window->close());
  QCOMPARE(r->events, (std::vector<std::string>{"show", "cancel", "close"}));
  QVERIFY(!r->window->isVisible());
}

void TestQtForm::formShowRunsOnceWithFocusInEdit1() {
  auto r = MakeWindow();
  FormQt& w = *r->window;
  // Neither building the window nor setting its events may raise anything; "show" belongs to the
  // first showing.
  QVERIFY(r->events.empty());
  QVERIFY(ShowActive(w));
  QCOMPARE(QApplication::focusWidget(), Child<QWidget>(w, "Edit1"));
  // Minimizing and restoring shows the window a second time, yet the list below must still hold a
  // single "show".
  w.showMinimized();
  w.showNormal();
  QVERIFY(ShowActive(w));
  QCOMPARE(r->events, std::vector<std::string>{"show"});
}

// Setting a box's entries keeps its text (a combo box would show the first
// entry it is given) and sends no change.
void TestQtForm::historyEntriesLeaveTheText() {
  auto r = MakeWindow();
  FormQt& w = *r->window;
  // The empty text is the harder case, as there a combo box would fill in its first entry. Both
  // rounds use the same window, so the count of 2 in the second one also shows that new entries
  // replace the old ones instead of adding to them.
  for (const std::u16string& text : {std::u16string(u"kept"), std::u16string()}) {
    w.SetEdit1Text(text);
    w.SetEdit1History({u"1F", u"B1F"});
    QCOMPARE(w.Edit1Text(), text);
    QCOMPARE(Child<QComboBox>(w, "Edit1")->count(), 2);
    QCOMPARE(Child<QComboBox>(w, "Edit1")->itemText(1), QStringLiteral("B1F"));
  }
}

void TestQtForm::tabOrder() {
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  // Edit1 stands at both ends, so the forward walk also checks that Tab wraps round from the last
  // control to the first.
  const QStringList order{"Edit1",     "Edit2",   "Button4", "CheckBox1", "CheckBox2",
                          "CheckBox3", "Button1", "Button2", "Button3",   "Edit1"};
  // Starts at 1 because the window opens with the focus on order[0], Edit1.
  for (int i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
  }
  // The forward walk ended on the last of the 10 names, index 9, so the way back begins at index
  // 8, Button3, and ends at index 0.
  for (int i = order.size() - 2; i >= 0; --i) {
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
  }
  QVERIFY(r->events == std::vector<std::string>{"show"});
}

// As the widgets stand once shown: every control wholly inside its parent,
// and no two with the same parent overlapping.
void TestQtForm::controlsStayInsideTheirPanelsWithoutOverlapping() {
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  std::vector<QWidget*> controls;
  for (const layout::Control& c : layout::kControls) controls.push_back(Child<QWidget>(*r->window, c.objectName));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    QWidget* w = controls[i];
    // geometry() is in the parent's coordinates, and so is the parent's rect(), which starts at
    // 0,0. A control may touch the parent's edge but not cross it.
    QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(w->objectName()));
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      // Geometries under different parents have different origins, so comparing them would mean
      // nothing.
      if (controls[j]->parentWidget() != w->parentWidget()) continue;
      // intersects() needs a shared pixel; controls that merely stand side by side pass.
      QVERIFY2(!w->geometry().intersects(controls[j]->geometry()),
               qPrintable(w->objectName() + " overlaps " + controls[j]->objectName()));
    }
  }
}

// In the column of the other two, a row below the second, with the message
// line and the buttons below it; it ticks and reads back like the others.
void TestQtForm::thirdBoxStandsBelowTheSecond() {
  auto r = MakeWindow();
  FormQt& w = *r->window;
  QVERIFY(ShowActive(w));
  auto* box1 = Child<QCheckBox>(w, "CheckBox1");
  auto* box2 = Child<QCheckBox>(w, "CheckBox2");
  auto* box3 = Child<QCheckBox>(w, "CheckBox3");
  QVERIFY(box3 != nullptr);
  QCOMPARE(box3->text(), QStringLiteral(u"全角・半角を区別しない"));
  QCOMPARE(box3->parentWidget(), box2->parentWidget());
  QCOMPARE(box3->x(), box2->x());
  // The step from the second box to the third must equal the step from the first to the second,
  // whatever that step is.
  QCOMPARE(box3->y() - box2->y(), box2->y() - box1->y());
  QVERIFY(Child<QLabel>(w, "LabelM")->y() >= box3->geometry().bottom());
  // QRect::bottom() is the last row inside the rectangle, top + height - 1. A message line at y
  // 173 with height 16 ends at 188, so the panel has to start at 189 or lower.
  QVERIFY(Child<QWidget>(w, "Panel2")->y() > Child<QLabel>(w, "LabelM")->geometry().bottom());
  QVERIFY(!w.CheckBox3Checked());
  w.SetCheckBox3Checked(true);
  QVERIFY(box3->isChecked());
  box3->setFocus();
  // The box was ticked through the window just before, so Space unticks it, and the getter must
  // follow a change made by the user as well.
  QTest::keyClick(box3, Qt::Key_Space);
  QVERIFY(!w.CheckBox3Checked());
  QVERIFY(!w.CheckBox2Checked());
}

namespace {

// A window whose count events record the calls; the count runs for
// slices slices.
struct Counted {
  std::unique_ptr<FormQt> window;
  int changes = 0;
  int slices = 0;
  // Slices still to run, counted down by the countSlice event; its result tells the window whether
  // to call again.
  int slicesToGo = 0;
};

std::unique_ptr<Counted> MakeCountedWindow(int slices) {
  auto c = std::make_unique<Counted>();
  c->window = std::make_unique<FormQt>(u"/nonexistent/q418");
  // The callbacks keep this raw pointer, which stays valid because the Counted is on the heap and
  // only its unique_ptr is moved.
  Counted* p = c.get();
  p->slicesToGo = slices;
  c->window->SetEvents({
      .show = [] {},
      .ok = [] {},
      .cancel = [p] { p->window->CloseForm(); },
      .close = [] {},
      .inputChanged = [p] { ++p->changes; },
      .countSlice =
          [p] {
            ++p->slices;
            // True asks for another slice. With slicesToGo at 5 the calls leave 4, 3, 2, 1 and 0,
            // so the fifth returns false and five slices have run in all.
            return --p->slicesToGo > 0;
          },
  });
  return c;
}

}  // namespace

// Every keystroke and tick tells the logic; the slices come only once the
// pause after the last one is over, then one after another until the
// count says it is done.
void TestQtForm::countWaitsForThePauseThenRunsSliceBySlice() {
  auto c = MakeCountedWindow(5);
  QVERIFY(ShowActive(*c->window));
  // A baseline, so that changes reported while the window was set up or shown do not count.
  const int before = c->changes;
  auto* edit = EditOf(*c->window, "Edit1");
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("abc"));
  Child<QCheckBox>(*c->window, "CheckBox3")->setChecked(true);
  // Three letters and one tick. No slice may have run yet, as the pause starts anew with the last
  // of them.
  QCOMPARE(c->changes - before, 4);
  QCOMPARE(c->slices, 0);
  // Still within the pause, so a count that started too early would show here.
  QTest::qWait(kCountPauseMs / 2);
  QCOMPARE(c->slices, 0);
  // Keeps processing events until the count reaches 5 or Qt's timeout ends the wait.
  QTRY_COMPARE(c->slices, 5);
  QTest::qWait(50);
  QCOMPARE(c->slices, 5);  // no slice after the last
}

// While the document is read no slice runs; once the input is on again the
// count starts after the pause. OK's close stops a count under way.
void TestQtForm::countWaitsWhileTheInputIsOffAndEndsWithTheClose() {
  // Far more slices than the test has time for, so when they stop at the end it is the close that
  // stopped them and not the end of the count.
  auto c = MakeCountedWindow(1000000);
  QVERIFY(ShowActive(*c->window));
  c->window->SetInputEnabled(false);
  c->window->SetEdit1Text(u"abc");
  // Twice the pause: a count that ignored the disabled input would have begun by now.
  QTest::qWait(kCountPauseMs * 2);
  QCOMPARE(c->slices, 0);
  c->window->SetInputEnabled(true);
  // More than three slices show that the count goes on by itself, with no further input after the
  // text set above.
  QTRY_VERIFY(c->slices > 3);
  c->window->CloseForm();
  // No events are processed between the close and this line, so any slice counted later must have
  // run after the close.
  const int atClose = c->slices;
  QTest::qWait(50);
  QCOMPARE(c->slices, atClose);
}

void TestQtForm::beepPutsFocusBackInEdit1() {
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  // Takes the focus away from Edit1, where the window puts it at the start; otherwise the check
  // below would pass without the call doing anything.
  Child<QWidget>(*r->window, "CheckBox2")->setFocus();
  r->window->BeepAndFocusEdit1(0xFFFF);
  QCOMPARE(QApplication::focusWidget(), Child<QWidget>(*r->window, "Edit1"));
  QVERIFY(r->window->isVisible());
}

void TestQtForm::busyShowsTheWaitCursor() {
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  // Override cursors form one stack for the whole application, and each set needs its own restore.
  // The test has to begin with an empty stack to read the later checks correctly.
  QVERIFY(QApplication::overrideCursor() == nullptr);
  r->window->SetBusy(true);
  QVERIFY(QApplication::overrideCursor() != nullptr);
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  r->window->SetBusy(true);  // still one level: one SetBusy(false) ends it
  r->window->SetBusy(false);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  // One SetBusy(false) too many must not upset the window's own state: the SetBusy(true) after it
  // still has to set the cursor.
  r->window->SetBusy(false);
  r->window->SetBusy(true);
  r.reset();  // a window that goes while busy takes its cursor along
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestQtForm::keyboardStopsAt255() {
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  auto* edit = EditOf(*r->window, "Edit2");
  edit->setFocus();
  QTest::keyClicks(edit, Repeat('a', 254));
  // 254 letters leave room for one more: b is taken, c and d are refused.
  QTest::keyClicks(edit, QStringLiteral("bcd"));
  QCOMPARE(edit->text(), Repeat('a', 254) + 'b');
  QCOMPARE(r->window->Edit2Text().size(), 255u);
  // Deleting still works at the limit, and makes room for one more.
  QTest::keyClick(edit, Qt::Key_Backspace);
  // Backspace brings the text back to 254, so x fits and y is refused again.
  QTest::keyClicks(edit, QStringLiteral("xy"));
  QCOMPARE(edit->text(), Repeat('a', 254) + 'x');
  // Typing over a selection replaces it.
  edit->setSelection(0, 10);
  // Of 255 characters the 10 selected go and 2 come in, which leaves 247.
  QTest::keyClicks(edit, QStringLiteral("XY"));
  QCOMPARE(edit->text().size(), 247);
  QVERIFY(edit->text().startsWith("XYa"));
}

void TestQtForm::longTextFromTheProgramIsKeptInFull() {
  auto r = MakeWindow();
  // 300 characters, above the 255 that typing allows: the limit applies to the user's edits and
  // not to text set by the program.
  const std::u16string longText(300, u'字');
  r->window->SetEdit1Text(longText);
  QVERIFY(ShowActive(*r->window));
  QCOMPARE(r->window->Edit1Text(), longText);
  auto* edit = EditOf(*r->window, "Edit1");
  edit->setFocus();
  edit->end(false);
  // Over the limit a typed letter is refused, and the refusal must not cut the existing text down
  // to 255.
  QTest::keyClicks(edit, QStringLiteral("z"));
  QCOMPARE(r->window->Edit1Text(), longText);
  // An edit that shortens the text is let through even though the result, 299, is still over the
  // limit.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QCOMPARE(r->window->Edit1Text(), std::u16string(299, u'字'));
}

void TestQtForm::pasteIsCutToTheLimitWithoutLineBreaks_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("cursor");
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QString>("after");
  QTest::newRow("300 into empty") << "" << 0 << Repeat('p', 300) << Repeat('p', 255);
  // 250 characters leave room for 5, so the paste keeps its first five digits, and the text behind
  // the cursor stays whole.
  QTest::newRow("into the middle, cut to the room")
      << Repeat('a', 250) << 5 << "0123456789" << Repeat('a', 5) + "01234" + Repeat('a', 245);
  QTest::newRow("CR LF") << "" << 0 << "abc\r\ndef" << "abcdef";
  QTest::newRow("lone LF in the middle") << "[]" << 1 << "x\ny" << "[xy]";
  QTest::newRow("lone CR") << "" << 0 << "one\rtwo" << "onetwo";
  // The breaks are dropped before the room is measured: 253 characters leave room for 2, and these
  // go to x and y instead of to the CR and LF.
  QTest::newRow("break first, breaks at the limit") << Repeat('k', 253) << 253 << "\r\nxyz\n" << Repeat('k', 253) + "xy";
  // The pair takes two UTF-16 units and there is room for one, so it is left out as a whole.
  QTest::newRow("surrogate pair at the limit")
      << Repeat('a', 254) << 254 << QString::fromUtf16(u"\U0001F600") << Repeat('a', 254);
}

void TestQtForm::pasteIsCutToTheLimitWithoutLineBreaks() {
  QFETCH(QString, before);
  QFETCH(int, cursor);
  QFETCH(QString, clipboard);
  QFETCH(QString, after);
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  auto* edit = EditOf(*r->window, "Edit1");
  r->window->SetEdit1Text(before.toStdU16String());
  edit->setFocus();
  // Comes after the text is set, because setting the text moves the cursor.
  edit->setCursorPosition(cursor);
  QGuiApplication::clipboard()->setText(clipboard);
  // The clipboard belongs to the whole desktop; reading it back makes sure the paste below gets
  // this row's text.
  QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(edit->text(), after);
}

void TestQtForm::inputMethodKeepsSurrogatePairsWhole_data() {
  QTest::addColumn<int>("before");
  QTest::addColumn<QString>("committed");
  QTest::addColumn<QString>("kept");
  const QString pair = QString::fromUtf16(u"\U00020BB7");  // a kanji outside the BMP, common in names
  QTest::newRow("pair into the last unit") << 254 << pair << "";
  QTest::newRow("pair into the last two units") << 253 << pair << pair;
  // The x brings the text to 254, and the one unit left cannot hold a pair.
  QTest::newRow("letter, then a pair that would cross") << 253 << "x" + pair << "x";
  // 252 leaves three units: the first pair takes two, and the second does not fit into the last
  // one.
  QTest::newRow("two pairs, room for one and a half") << 252 << pair + pair << pair;
}

// Japanese text arrives from an input method as a committed string; the
// limit cuts it as it cuts a paste, never between the halves of a pair.
void TestQtForm::inputMethodKeepsSurrogatePairsWhole() {
  QFETCH(int, before);
  QFETCH(QString, committed);
  QFETCH(QString, kept);
  auto r = MakeWindow();
  QVERIFY(ShowActive(*r->window));
  auto* edit = EditOf(*r->window, "Edit1");
  edit->setFocus();
  QTest::keyClicks(edit, Repeat('a', before));
  QInputMethodEvent event;
  event.setCommitString(committed);
  // sendEvent() delivers the event before it returns, so the text can be compared at once, and no
  // real input method has to be installed.
  QApplication::sendEvent(edit, &event);
  QCOMPARE(edit->text(), Repeat('a', before) + kept);
  QVERIFY(edit->text().size() <= layout::kEditLimit);
}

// Each row gives the text before an edit, the text the edit would leave, the cursor within that
// new text and the limit, then the text and cursor that LimitEdit should return.
void TestQtForm::limitEdit_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::addColumn<int>("cursor");
  QTest::addColumn<int>("limit");
  QTest::addColumn<QString>("kept");
  QTest::addColumn<int>("keptCursor");
  QTest::newRow("fits") << "ab" << "abc" << 3 << 3 << "abc" << 3;
  QTest::newRow("one too many") << "abc" << "abcd" << 4 << 3 << "abc" << 3;
  // Four characters exceed the limit of 3, but nothing was inserted, so the deletion stands uncut.
  QTest::newRow("removal over the limit") << "abcde" << "abde" << 2 << 3 << "abde" << 2;
  QTest::newRow("repeated letters, cursor decides") << "aaa" << "aaaa" << 2 << 3 << "aaa" << 2;
  QTest::newRow("replace selection, shorter") << "abcdef" << "aXf" << 2 << 3 << "aXf" << 2;
  // The edit replaces bc with WXYZ. The a and the d stay and leave room for two of the limit of 4,
  // so WX is kept and the cursor ends behind it, at 3.
  QTest::newRow("replace selection, cut") << "abcd" << "aWXYZd" << 5 << 4 << "aWXd" << 3;
  // The edit replaces bcd with Z. What remains, a and e, already fills the limit of 2, so Z is
  // dropped, but the selection stays deleted.
  QTest::newRow("insert over the limit, selection gone") << "abcde" << "aZe" << 2 << 2 << "ae" << 1;
  QTest::newRow("surrogate pair not split")
      << "ab" << QString::fromUtf16(u"ab\U0001F600") << 4 << 3 << "ab" << 2;
  QTest::newRow("surrogate pair fits")
      << "ab" << QString::fromUtf16(u"ab\U0001F600") << 4 << 4 << QString::fromUtf16(u"ab\U0001F600") << 4;
  // Both break characters stood before the cursor, so it moves back by two, from 6 to 4.
  QTest::newRow("line break") << "" << "ab\r\ncd" << 6 << 255 << "abcd" << 4;
  QTest::newRow("cursor beyond the text") << "" << "x" << 99 << 255 << "x" << 99;
}

void TestQtForm::limitEdit() {
  QFETCH(QString, before);
  QFETCH(QString, after);
  QFETCH(int, cursor);
  QFETCH(int, limit);
  QFETCH(QString, kept);
  QFETCH(int, keptCursor);
  const EditResult r = LimitEdit(before, after, cursor, limit);
  QCOMPARE(r.text, kept);
  QCOMPARE(r.cursor, keptCursor);
}

// On the test's screen the saved position is restored exactly, and a far
// one is brought back onto it; WindowLeft and WindowTop read what was set.
void TestQtForm::savedPositionOnTheScreen() {
  auto r = MakeWindow();
  FormQt& w = *r->window;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Set before the first showing, as a saved position is, and far enough inside the screen's
  // usable area that nothing needs correcting.
  w.SetWindowPosition(area.left() + 50, area.top() + 50);
  QVERIFY(ShowActive(w));
  QCOMPARE(QPoint(w.WindowLeft(), w.WindowTop()), area.topLeft() + QPoint(50, 50));
  w.SetWindowPosition(-20000, 30000);
  // frameGeometry() includes the title bar and borders, so the whole window has to fit and not
  // just its client area.
  QVERIFY(area.contains(w.frameGeometry()));
  QCOMPARE(w.WindowLeft(), area.left());
}

// A million rows, and the list asks the logic only for those it paints; the
// open list's screenshot shows the marked parts in both columns.
void TestQtForm::listAsksOnlyForTheRowsShown() {
  auto r = MakeWindow();
  FormQt& w = *r->window;
  std::set<std::size_t> asked;
  // Only listRow is set, so the window is also shown here with its other events left empty.
  Form1Events events;
  events.listRow = [&asked](std::size_t row) {
    asked.insert(row);
    ChangeRow c;
    c.text = row;
    c.before = u"1F平面図";
    c.after = u"2F平面図";
    // Marks the first two characters of both texts, 1F and 2F, where they differ.
    c.parts = {{0, 2, 0, 2}};
    c.note = row % 2 ? u"全角・半角" : u"";
    return c;
  };
  w.SetEvents(std::move(events));
  QVERIFY(ShowActive(w));
  w.SetListRows(1000000);
  w.SetListOpen(true, true);
  auto* list = Child<ChangeListView>(w, "ListView1");
  QCOMPARE(list->model()->rowCount(), 1000000);
  // grab() paints at once, and that painting is what makes the list ask for its rows.
  QImage image = w.grab().toImage();
  QCOMPARE(image.size(), QSize(layout::kOpenClientWidth, layout::kOpenClientHeight));
  QVERIFY(image.save(QStringLiteral(Q418_SCREENSHOT_DIR "/qt-dialog-list.png")));
  QVERIFY(asked.count(0));
  // Checks the highest row as well as the number of rows, so the few asked for must come from the
  // top. Row 0 was found just above, so the set is not empty when its last element is read.
  QVERIFY2(asked.size() < 40 && *asked.rbegin() < 40, QByteArray::number(qulonglong(asked.size())).constData());
  asked.clear();
  list->scrollToBottom();
  // The image is not used; the call forces the painting after the scroll.
  w.grab();
  QVERIFY(asked.count(999999));
  QVERIFY(asked.size() < 40 && *asked.begin() > 999900);
}

// The closed dialog's message line is too short for the warning about a
// character the file cannot hold: its start shows, the rest in the
// tooltip; an open window wide enough shows it whole.
void TestQtForm::longMessageEndsInAnEllipsisAndShowsWholeWhenWide() {
  auto r = MakeWindow();
  FormQt& w = *r->window;
  QVERIFY(ShowActive(w));
  const std::u16string warning = u"置換後の文字「𠮷」は、このファイルの文字コードでは書けません。";
  auto* label = Child<QLabel>(w, "LabelM");
  w.SetLabelMCaption(warning);
  // The label keeps the full text even when it does not fit, so the shortening must not be looked
  // for in text().
  QCOMPARE(label->text(), QString::fromStdU16String(warning));
  QCOMPARE(label->toolTip(), QString::fromStdU16String(warning));
  w.SetListOpenSize(640, 431);
  w.SetListOpen(true, false);
  QCOMPARE(label->width(), 640 - 2);
  // Once the text fits, the tooltip would only repeat it and has to be empty.
  QCOMPARE(label->toolTip(), QString());
  w.SetListOpen(false, false);
  QCOMPARE(label->geometry(), QRect(1, 173, 309, 16));
  // The caption was not set again, so the window must work out the tooltip anew when the label's
  // width changes, not only when its text does.
  QCOMPARE(label->toolTip(), QString::fromStdU16String(warning));
  w.SetLabelMCaption(u"置換される文字: 3 件（1 件は除外）");
  QCOMPARE(label->toolTip(), QString());
}

// Supplies main() with a QApplication and runs the slots. The include after it is needed because a
// class with Q_OBJECT defined in a .cpp gets its moc code from there.
QTEST_MAIN(TestQtForm)
#include "test_qt_form.moc"
