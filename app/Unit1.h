// The run of the tool: showing the dialog reads the settings and the
// interchange file, OK replaces the texts and rewrites the file, Cancel
// leaves it as the host wrote it, and every close saves the settings.
#pragma once

#include <memory>
#include <string>

#include "DazGaibu.h"
#include "FormView.h"

namespace q418 {

class TForm1 {
 public:
  explicit TForm1(TFormView& view);
  ~TForm1();

  void FormShow();
  void Button1Click();  // OK, also Enter
  void Button2Click();  // Cancel, also Escape
  void FormClose();     // every way of closing

  void OpenDatFile();
  void SaveDatFile();

  std::u16string AppPath;  // folder of the executable, with the trailing delimiter
  std::u16string DatFile;  // the executable's path with the extension ".dat"
  bool OKflag = false;
  std::unique_ptr<TJGdata> JG;

 private:
  TFormView& view_;
  bool tempFileUnreadable_ = false;  // DAZ_TEMP.TXT exists but could not be read
};

}  // namespace q418
