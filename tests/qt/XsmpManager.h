// A minimal X11 session manager for the tests, speaking XSMP through libSM:
// it takes one client at a time (a new one replaces the last), registers it, asks it to save itself, tells
// it to die or that the shutdown was cancelled, and records its answers.
// The X headers stay inside the .cpp: their macros (Bool, Status) clash with
// Qt's names.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace q418::test {

class XsmpManager {
 public:
  // Listens for clients; Address() is empty when that failed (Error() says
  // why). One manager per process.
  XsmpManager();
  ~XsmpManager();
  XsmpManager(const XsmpManager&) = delete;
  XsmpManager& operator=(const XsmpManager&) = delete;

  // The value of SESSION_MANAGER for a client.
  const std::string& Address() const { return address_; }
  const std::string& Error() const { return error_; }

  // Serves the connections until done() holds (true) or ms milliseconds
  // have passed (false).
  bool ServeUntil(const std::function<bool()>& done, int ms);

  // The state of the current client; a new connection starts afresh.
  struct Client {
    bool connected = false;
    bool registered = false;
    int saveDone = -1;                              // the success flag of SaveYourselfDone, -1 before it
    std::map<std::string, std::string> properties;  // the first value of each
  };
  const Client& Current() const { return client_; }

  // Requests to the registered client.
  void SaveYourself(bool shutdown);  // both global and local, interaction allowed
  void Die();
  void ShutdownCancelled();

  struct Connection;  // the libSM side, also reached from its callbacks

 private:
  void Accept(int listener);
  void Process();
  void Drop();

  std::string address_;
  std::string error_;
  Client client_;
  std::unique_ptr<Connection> connection_;
  int listenCount_ = 0;
  void* listeners_ = nullptr;  // IceListenObj*
};

}  // namespace q418::test
