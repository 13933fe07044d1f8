// A window that exists only in memory, for running the form's logic in tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Unit1.h"

namespace q418::test {

// A window that exists only in memory. Closing it calls FormClose at once,
// as a front end does when its window goes away.
class FakeView : public FormView {
 public:
  explicit FakeView(std::u16string exe) : exe_(std::move(exe)) {}

  std::u16string Edit1Text() const override { return edit1; }
  void SetEdit1Text(const std::u16string& s) override { edit1 = s; }
  std::u16string Edit2Text() const override { return edit2; }
  void SetEdit2Text(const std::u16string& s) override { edit2 = s; }
  bool CheckBox1Checked() const override { return check1; }
  void SetCheckBox1Checked(bool on) override { check1 = on; }
  bool CheckBox2Checked() const override { return check2; }
  void SetCheckBox2Checked(bool on) override { check2 = on; }
  bool CheckBox3Checked() const override { return check3; }
  void SetCheckBox3Checked(bool on) override { check3 = on; }

  int WindowLeft() const override {
    // Read only when the settings are saved: the form no longer holds the
    // document then (what is left of it waits for the process's end).
    if (form) documentAliveAtSave = form->JG != nullptr;
    return left;
  }
  int WindowTop() const override { return top; }
  void SetWindowPosition(int l, int t) override {
    left = l;
    top = t;
  }
  void SetLabelMCaption(const std::u16string& s) override { labelM = s; }
  void BeepAndFocusEdit1(unsigned beep) override { beeps.push_back(beep); }
  void SetBusy(bool on) override {
    if (on == busy) ++busyNotToggled;
    busy = on;
    ++busyChanges;
    steps.push_back(on ? "busy" : "not busy");
  }
  void KeepBusyCursor() override { ++(busy ? busyTicks : idleTicks); }
  void ShowNow() override {
    ++shows;
    steps.push_back("shown");
  }
  void SetInputEnabled(bool on) override {
    inputEnabled = on;
    steps.push_back(on ? "input on" : "input off");
  }
  void ShowError(const std::u16string& message) override {
    errors.push_back(message);
    busyAtErrors.push_back(busy);
  }
  void CloseForm() override {
    ++closes;
    if (form) form->FormClose();
  }
  std::u16string ExecutablePath() const override { return exe_; }
  bool ListOpen() const override { return listOpen; }
  void SetListOpen(bool open, bool focus) override {
    listOpen = open;
    listFocused = open && focus;
  }
  void SetListRows(std::size_t n) override {
    rows = n;
    ++listUpdates;
  }
  int ListOpenWidth() const override { return openWidth; }
  int ListOpenHeight() const override { return openHeight; }
  void SetListOpenSize(int width, int height) override {
    openWidth = width;
    openHeight = height;
  }
  void SetEdit1History(const std::vector<std::u16string>& entries) override { history1 = entries; }
  void SetEdit2History(const std::vector<std::u16string>& entries) override { history2 = entries; }

  TForm1* form = nullptr;
  std::u16string edit1 = u"unset", edit2 = u"unset";
  bool check1 = true, check2 = true, check3 = true;
  int left = -1, top = -1;
  std::u16string labelM = u"unset";
  std::vector<unsigned> beeps;
  std::vector<std::u16string> errors;  // messages shown, in order
  std::vector<bool> busyAtErrors;      // whether the wait cursor was on as each showed
  bool busy = false;                   // the wait cursor is on
  int busyChanges = 0;
  int busyNotToggled = 0;              // SetBusy calls that repeated the state
  int busyTicks = 0, idleTicks = 0;    // KeepBusyCursor calls with and without the wait cursor
  int closes = 0;
  int shows = 0;                       // ShowNow calls
  bool inputEnabled = true;
  // The window's steps in order: busy, not busy, shown, input on, input off
  // (and what a test adds, such as the read).
  std::vector<std::string> steps;
  mutable bool documentAliveAtSave = true;
  bool listOpen = false;
  bool listFocused = false;  // the last SetListOpen put the focus on the list
  std::size_t rows = 0;      // as SetListRows last gave it
  int listUpdates = 0;       // SetListRows calls
  int openWidth = -1, openHeight = -1;
  std::vector<std::u16string> history1 = {u"unset"}, history2 = {u"unset"};  // the drop-downs' entries

 private:
  std::u16string exe_;
};

// A form whose document reads on the given number of threads.
class FormWithThreads : public TForm1 {
 public:
  FormWithThreads(FormView& view, int threads) : TForm1(view), threads_(threads) {}

 protected:
  bool ReadTempFile(const std::u16string& fn, std::string& error) override {
    JG->SetThreadCount(threads_);
    return TForm1::ReadTempFile(fn, error);
  }

 private:
  int threads_;
};

}  // namespace q418::test
