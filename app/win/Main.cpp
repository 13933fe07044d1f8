// Program entry of the Windows tool: the one window, the form's logic over
// it, and the message loop until the window has closed.
#include <windows.h>

#include "Form1Window.h"
#include "Unit1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  q418::win::TForm1Window window;
  if (!window.Created()) return 1;
  q418::TForm1 form(window);
  window.SetEvents({
      .show = [&form] { form.FormShow(); },
      .ok = [&form] { form.Button1Click(); },
      .cancel = [&form] { form.Button2Click(); },
      .close = [&form] { form.FormClose(); },
  });
  window.Show(showCommand);
  return window.RunMessageLoop();
}
