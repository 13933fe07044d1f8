// The dialog with Qt Widgets: the layout in pixels, the keys of a plain
// dialog (Enter is OK, Escape is Cancel, Alt+Y and Alt+N), and the
// operations the form's logic needs of a window. It reports the user's
// actions through Form1Events.
#pragma once

#include <QDialog>
#include <string>

#include "FormView.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace q418 {

class LimitValidator;

inline constexpr int kEditLimit = 255;  // code units the user may enter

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
  int WindowLeft() const override;
  int WindowTop() const override;
  void SetWindowPosition(int left, int top) override;
  void SetLabelMCaption(const std::u16string& s) override;
  void BeepAndFocusEdit1(unsigned beep) override;
  void ShowError(const std::u16string& message) override;
  void CloseForm() override;
  std::u16string ExecutablePath() const override;

  // Escape, and QDialog's other ways of cancelling.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void SetTabOrder();

  std::u16string executablePath_;
  Form1Events events_;
  bool shown_ = false;           // FormShow ran
  bool closeRequested_ = false;  // CloseForm was called
  bool closed_ = false;          // FormClose ran

  QFrame* panel1_ = nullptr;
  QFrame* panel2_ = nullptr;
  QLabel* label1_ = nullptr;
  QLineEdit* edit1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLineEdit* edit2_ = nullptr;
  QCheckBox* checkBox1_ = nullptr;
  QCheckBox* checkBox2_ = nullptr;
  QLabel* labelM_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  LimitValidator* limit1_ = nullptr;
  LimitValidator* limit2_ = nullptr;
};

// The window title, also the application's display name.
QString FormTitle();

}  // namespace q418
