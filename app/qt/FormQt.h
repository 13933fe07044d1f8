// The dialog with Qt Widgets: the layout of FormLayout.h mapped onto
// widgets, the keys of a plain dialog (Enter is OK, Escape is Cancel, Alt+Y
// and Alt+N), and the operations the form's logic needs of a window. It
// reports the user's actions through Form1Events.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "FormLayout.h"
#include "FormView.h"

class QCheckBox;
class QResizeEvent;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace q418 {

class HistoryBox;
class LimitValidator;
class ChangeListModel;
class ChangeListView;

class FormQt : public QDialog, public FormView {
 public:
  // executablePath: the path the logic derives its files from.
  explicit FormQt(std::u16string executablePath);
  ~FormQt() override;

  void SetEvents(Form1Events events);

  // FormView
  std::u16string Edit1Text() const override;
  void SetEdit1Text(const std::u16string& s) override;
  std::u16string Edit2Text() const override;
  void SetEdit2Text(const std::u16string& s) override;
  bool CheckBox1Checked() const override;
  void SetCheckBox1Checked(bool on) override;
  bool CheckBox2Checked() const override;
  void SetCheckBox2Checked(bool on) override;
  bool CheckBox3Checked() const override;
  void SetCheckBox3Checked(bool on) override;
  int WindowLeft() const override;
  int WindowTop() const override;
  void SetWindowPosition(int left, int top) override;
  void SetLabelMCaption(const std::u16string& s) override;
  void BeepAndFocusEdit1(unsigned beep) override;
  void SetBusy(bool on) override;
  void ShowNow() override;
  void SetInputEnabled(bool on) override;
  void ShowError(const std::u16string& message) override;
  void CloseForm() override;
  std::u16string ExecutablePath() const override;
  bool ListOpen() const override;
  void SetListOpen(bool open, bool focus) override;
  void SetListRows(std::size_t rows) override;
  int ListOpenWidth() const override;
  int ListOpenHeight() const override;
  void SetListOpenSize(int width, int height) override;
  void SetEdit1History(const std::vector<std::u16string>& entries) override;
  void SetEdit2History(const std::vector<std::u16string>& entries) override;

  // Escape, and QDialog's other ways of cancelling.
  void reject() override;

  // Showing the window the first time raises show before anything else:
  // FormShow shows it through ShowNow once the settings are on it.
  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void BuildList();
  void UpdateLabelMToolTip();
  // Places the panels and the list for the client size, open or closed.
  void LayOut();
  // The open size, no larger than the work area of the window's screen.
  QSize OpenSizeOnScreen() const;
  void SetTabOrder();
  void ConnectCount();
  void InputChanged();
  void StepHistory(TextBox box, bool down);
  void CountOneSlice();
  void StopCount();
  template <class W>
  W* ControlAs(layout::ControlName name) const;

  std::u16string executablePath_;
  Form1Events events_;
  bool shown_ = false;           // FormShow ran
  bool showing_ = false;         // FormShow is running
  bool closePending_ = false;    // a close came while it ran
  bool closeRequested_ = false;  // CloseForm was called
  bool closed_ = false;          // FormClose ran
  bool busy_ = false;            // the wait cursor is on
  bool inputEnabled_ = true;     // the controls take input

  std::array<QWidget*, layout::kControlCount> controls_{};  // in the order of layout::kControls
  HistoryBox* box1_ = nullptr;
  HistoryBox* box2_ = nullptr;
  QLineEdit* edit1_ = nullptr;  // box1_'s line edit
  QLineEdit* edit2_ = nullptr;
  QCheckBox* checkBox1_ = nullptr;
  QCheckBox* checkBox2_ = nullptr;
  QCheckBox* checkBox3_ = nullptr;
  QLabel* labelM_ = nullptr;
  LimitValidator* limit1_ = nullptr;
  LimitValidator* limit2_ = nullptr;
  QTimer* countPause_ = nullptr;  // the pause after the last change
  QTimer* countNext_ = nullptr;   // the next slice, once the events that came are handled
  ChangeListModel* listModel_ = nullptr;
  ChangeListView* list_ = nullptr;
  bool listOpen_ = false;
  int listOpenWidth_ = layout::kOpenClientWidth;  // while closed: the size it opens at
  int listOpenHeight_ = layout::kOpenClientHeight;
};

// The window title, also the application's display name.
QString FormTitle();

// Delivers the keyboard and mouse-button input queued for the program to
// nowhere: keys typed at a window that could not answer must not act on
// what comes up next.
void DropQueuedInput();

}  // namespace q418
