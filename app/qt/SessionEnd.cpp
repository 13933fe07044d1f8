/*
 * Turns requests to end the run into ordinary event-loop work. Session manager requests are
 * answered in direct slots; a signal travels through a socket pair, from WakeEventLoop's write to
 * the notifier, which drains the socket and quits. The descriptors and previous actions are
 * file-wide because the handler receives no object, so one watch at a time owns them.
 */
#include "SessionEnd.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <utility>

namespace q418 {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP};
struct sigaction previousActions[std::size(kEndSignals)];

// [0] is written by the signal handler, [1] read by the event loop.
int wakeFds[2] = {-1, -1};

// Runs in signal context: write is async-signal-safe, and errno is put back for the code it
// interrupted.
void WakeEventLoop(int /*signal*/) {
  const int savedErrno = errno;
  const char byte = 1;
  // When the socket is full a wake-up is pending already.
  [[maybe_unused]] const ssize_t written = write(wakeFds[0], &byte, 1);
  errno = savedErrno;
}

// Non-blocking keeps the handler from stalling on a full socket and lets DrainWakeFd end once it
// is empty; close-on-exec keeps the descriptors out of programs started later.
bool MakeNonBlockingAndPrivate(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

void CloseWakeFds() {
  for (int& fd : wakeFds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void DrainWakeFd() {
  char bytes[64];
  while (read(wakeFds[1], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void FollowTheSession(QGuiApplication& app, std::function<void()> commit) {
  auto noRestart = [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); };
  // Qt asks for direct connections here: the manager waits for the answer.
  QObject::connect(
      &app, &QGuiApplication::commitDataRequest, &app,
      [noRestart, commit = std::move(commit)](QSessionManager& manager) {
        noRestart(manager);
        if (commit) commit();
      },
      Qt::DirectConnection);
  QObject::connect(&app, &QGuiApplication::saveStateRequest, &app, noRestart, Qt::DirectConnection);
}

TerminationWatch::TerminationWatch() {
  // notifier_ stays null here, so this object's destructor leaves the first watch's handlers and
  // sockets alone.
  if (wakeFds[0] >= 0) return;  // another watch is installed
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, wakeFds) != 0) {
    wakeFds[0] = wakeFds[1] = -1;
    return;
  }
  if (!MakeNonBlockingAndPrivate(wakeFds[0]) || !MakeNonBlockingAndPrivate(wakeFds[1])) {
    CloseWakeFds();
    return;
  }
  notifier_ = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, [] {
    DrainWakeFd();
    // Closes every window first; the dialog's close is Cancel.
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = WakeEventLoop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // Installed last, when the sockets and the notifier are ready for a signal.
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
    sigaction(kEndSignals[i], &action, &previousActions[i]);
}

TerminationWatch::~TerminationWatch() {
  if (notifier_ == nullptr) return;
  // Handlers go back before the sockets close, so a late signal cannot write to a closed
  // descriptor.
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
    sigaction(kEndSignals[i], &previousActions[i], nullptr);
  delete notifier_;
  CloseWakeFds();
}

}  // namespace q418
