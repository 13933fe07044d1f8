// The end of the user's session, and requests to terminate. Each ends the
// run as Cancel through the window's own close, so the settings are saved,
// DAZ_TEMP.TXT stays as the host wrote it and FormClose runs once. (When
// OK's error message is up, FormClose is already running: the message is
// closed and the run ends as that failure.)
//
// - X11 session management: at logout or shutdown the session manager asks
//   the program to commit its data (Qt's commitDataRequest), and when the
//   session really ends it sends Die, which Qt turns into a Quit event that
//   closes every window. The dialog closes only then, as Qt asks of
//   commitDataRequest: a logout that another program cancels leaves it open.
// - SIGTERM and SIGHUP (systemd sends both to the processes of a login
//   session it stops; a closed terminal sends SIGHUP) quit the application
//   the same way, from the event loop.
#pragma once

#include <functional>

class QGuiApplication;
class QSocketNotifier;

namespace q418 {

// On commitDataRequest calls commit (the program saves the settings there,
// in case the session goes without a Die). On every save request the
// session manager is asked not to restart the program with the next
// session: the host starts it, for a file of its own.
void FollowTheSession(QGuiApplication& app, std::function<void()> commit);

// While it exists, SIGTERM and SIGHUP quit the application instead of
// killing the process. The handler only writes a byte to a socket; the event
// loop reads it and calls QCoreApplication::quit. One at a time; the
// previous handlers come back when it goes.
class TerminationWatch {
 public:
  TerminationWatch();
  ~TerminationWatch();
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace q418
