// Program entry of the Windows tool: the one window, the form's logic over
// it, and the message loop until the window has closed.
#include <windows.h>

#include "Form1Window.h"
#include "Platform.h"
#include "ProcessEnd.h"
#include "Unit1.h"

namespace {

// Holding Escape during the long write after OK discards the output.
bool SystemEscapeKeyDown() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  q418::win::Form1Window window;
  if (!window.Created()) return 1;
  q418::platform::SetEscapeProvider(&SystemEscapeKeyDown);
  q418::TForm1 form(window);
  window.SetEvents(form.Events());
  window.Show(showCommand);
  window.RunMessageLoop();
  q418::LeaveToProcessEnd(form.TakeClosedDocument());
  return form.ExitCode();
}
