// The program entry of the Linux dialog: one window, one run.
#include <QApplication>
#include <QTimer>

#include "EscapeKey.h"
#include "FormQt.h"
#include "Platform.h"
#include "ProcessEnd.h"
#include "SessionEnd.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
  // The layout is in pixels and must not grow with the screen's resolution.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("q418"));
  QApplication::setApplicationDisplayName(q418::FormTitle());
  q418::platform::SetEscapeProvider(&q418::X11EscapeKeyDown);

  // From the platform layer rather than Qt: it keeps the bytes of a folder
  // name that is not UTF-8, so the files beside the executable are found.
  q418::FormQt window(q418::platform::ExecutablePath());
  q418::TForm1 form(window);
  window.SetEvents(form.Events());
  q418::FollowTheSession(app, [&form] {
    if (!form.DatFile.empty()) form.SaveDatFile();
  });
  const q418::TerminationWatch termination;
  // Shown from inside the event loop: FormShow lets the loop run while it
  // waits for the window to appear, and the end of the session or a signal
  // that comes meanwhile asks a running loop to quit.
  QTimer::singleShot(0, &window, [&window] { window.show(); });
  QApplication::exec();
  q418::LeaveToProcessEnd(form.TakeClosedDocument());
  return form.ExitCode();
}
