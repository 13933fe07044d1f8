/*
 * Plays the session manager's side of XSMP for one client at a time, on top of SMlib and ICElib.
 * The constructor opens the listening sockets, and from then on connections are accepted and
 * messages read only while ServeUntil runs. Its loop hands incoming bytes to ICElib, which calls
 * the static callbacks of Connection, and these write what the client did into client_.
 * SaveYourself, Die and ShutdownCancelled send requests, so a caller must run ServeUntil
 * afterwards to see the answer.
 */
#include "XsmpManager.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace q418::test {

namespace {

IceListenObj* Listeners(void* p) { return static_cast<IceListenObj*>(p); }

// Any local client may connect: the clients are the tests' own processes.
Bool AllowAnyHost(char* /*host*/) { return True; }

// The libraries' default handlers end the process; a test must see the
// failure instead.
void IgnoreIoError(IceConn /*conn*/) {}

void ReportIceError(IceConn, Bool, int opcode, unsigned long, int errorClass, int severity, IcePointer) {
  std::fprintf(stderr, "XsmpManager: ICE error, opcode %d class %d severity %d\n", opcode, errorClass,
               severity);
}

void ReportSmsError(SmsConn, Bool, int opcode, unsigned long, int errorClass, int severity, SmPointer) {
  std::fprintf(stderr, "XsmpManager: XSMP error, opcode %d class %d severity %d\n", opcode, errorClass,
               severity);
}

}  // namespace

// State of the one accepted connection. SMlib keeps its address as callback data, so it must
// outlive the SMlib connection; Drop therefore calls SmsCleanUp before releasing it.
struct XsmpManager::Connection {
  IceConn ice = nullptr;
  SmsConn sms = nullptr;
  bool closing = false;  // the client said goodbye
  Client* client = nullptr;

  // SMlib calls this from within IceProcessMessages once a client sets up XSMP, so Accept must
  // already have filled connection_. Until it has run, sms is null and the sending methods do
  // nothing.
  static Status NewClient(SmsConn sms, SmPointer managerData, unsigned long* mask, SmsCallbacks* callbacks,
                          char** failureReason) {
    Connection* c = static_cast<XsmpManager*>(managerData)->connection_.get();
    if (c == nullptr) {
      *failureReason = strdup("no connection");
      return 0;
    }
    c->sms = sms;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    *callbacks = {};
    callbacks->register_client = {&RegisterClient, c};
    callbacks->interact_request = {&InteractRequest, c};
    callbacks->interact_done = {&InteractDone, c};
    callbacks->save_yourself_request = {&SaveYourselfRequest, c};
    callbacks->save_yourself_phase2_request = {&SaveYourselfPhase2Request, c};
    callbacks->save_yourself_done = {&SaveYourselfDone, c};
    callbacks->close_connection = {&CloseConnection, c};
    callbacks->set_properties = {&SetProperties, c};
    callbacks->delete_properties = {&DeleteProperties, c};
    callbacks->get_properties = {&GetProperties, c};
    return 1;
  }

  // A previous ID is discarded, not checked, so a client that tries to resume a session is
  // registered under a new ID. The fixed ID serves when SmsGenerateClientID returns null.
  static Status RegisterClient(SmsConn sms, SmPointer data, char* previousId) {
    std::free(previousId);
    char fallback[] = "1q418-test-client";
    char* id = SmsGenerateClientID(sms);
    const Status ok = SmsRegisterClientReply(sms, id != nullptr ? id : fallback);
    std::free(id);
    static_cast<Connection*>(data)->client->registered = ok != 0;
    return ok;
  }

  // Permission to interact is given at once; with a single client there is no other dialog to wait
  // for.
  static void InteractRequest(SmsConn sms, SmPointer, int /*dialogType*/) { SmsInteract(sms); }
  static void InteractDone(SmsConn, SmPointer, Bool /*cancelShutdown*/) {}
  static void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
  // Phase 2 normally waits until the other clients have finished phase 1; here there are none, so
  // it starts immediately.
  static void SaveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

  static void SaveYourselfDone(SmsConn, SmPointer data, Bool success) {
    static_cast<Connection*>(data)->client->saveDone = success ? 1 : 0;
  }

  static void CloseConnection(SmsConn, SmPointer data, int count, char** reasons) {
    // Only a flag is set, because IceProcessMessages is still using the connection further up the
    // stack. Process drops it once that call has returned.
    static_cast<Connection*>(data)->closing = true;
    SmFreeReasons(count, reasons);
  }

  // Keeps just the first value of each property: one with the values "a" and "b" is stored as "a",
  // and one without values as an empty string. A repeated name overwrites the earlier entry. The
  // callback owns the array and its elements and has to free both.
  static void SetProperties(SmsConn, SmPointer data, int count, SmProp** props) {
    auto& properties = static_cast<Connection*>(data)->client->properties;
    for (int i = 0; i < count; ++i) {
      const SmProp& p = *props[i];
      // The length is passed explicitly because a property value is counted bytes and need not end
      // in a null.
      properties[p.name] =
          p.num_vals > 0 ? std::string(static_cast<const char*>(p.vals[0].value), p.vals[0].length) : "";
      SmFreeProperty(props[i]);
    }
    std::free(props);
  }

  static void DeleteProperties(SmsConn, SmPointer data, int count, char** names) {
    auto& properties = static_cast<Connection*>(data)->client->properties;
    for (int i = 0; i < count; ++i) {
      properties.erase(names[i]);
      std::free(names[i]);
    }
    std::free(names);
  }

  static void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }
};

// The three error handlers apply to the whole process, not just to this object. If a step fails,
// error_ holds the reason and the constructor returns early, leaving address_ unset.
XsmpManager::XsmpManager() {
  IceSetIOErrorHandler(&IgnoreIoError);
  IceSetErrorHandler(&ReportIceError);
  SmsSetErrorHandler(&ReportSmsError);
  char error[256] = {};
  if (!SmsInitialize("q418-test", "1.0", &Connection::NewClient, this, &AllowAnyHost, sizeof error, error)) {
    error_ = std::string("SmsInitialize: ") + error;
    return;
  }
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&listenCount_, &listeners, sizeof error, error)) {
    error_ = std::string("IceListenForConnections: ") + error;
    return;
  }
  listeners_ = listeners;
  for (int i = 0; i < listenCount_; ++i) IceSetHostBasedAuthProc(listeners[i], &AllowAnyHost);
  char* ids = IceComposeNetworkIdList(listenCount_, listeners);
  // address_ takes a copy, since the composed list is heap memory that is freed right after.
  if (ids != nullptr) address_ = ids;
  std::free(ids);
}

XsmpManager::~XsmpManager() {
  Drop();
  if (listeners_ != nullptr) IceFreeListenObjs(listenCount_, Listeners(listeners_));
}

// Returns true as soon as done() holds and false once ms have passed. done() is tested before the
// deadline, so a condition that already holds succeeds even with ms = 0.
bool XsmpManager::ServeUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::vector<pollfd> fds;
    for (int i = 0; i < listenCount_; ++i)
      fds.push_back({IceGetListenConnectionNumber(Listeners(listeners_)[i]), POLLIN, 0});
    // Recorded before polling, since Accept may create a connection in this same round. Without
    // it, fds.back() could be a listener's entry mistaken for the client's.
    const bool connected = connection_ != nullptr;
    if (connected) fds.push_back({IceConnectionNumber(connection_->ice), POLLIN, 0});
    // The 10 ms limit lets done() and the deadline be checked again on a quiet socket: with ms =
    // 25 and no traffic, the wait ends after about 30 ms.
    if (poll(fds.data(), fds.size(), 10) <= 0) continue;
    for (int i = 0; i < listenCount_; ++i)
      if (fds[i].revents != 0) Accept(i);
    if (connected && fds.back().revents != 0) Process();
  }
  return true;
}

// Accepting does not finish the ICE handshake; later Process calls carry it on. If accepting
// fails, the current client stays connected.
void XsmpManager::Accept(int listener) {
  IceAcceptStatus status = IceAcceptSuccess;
  IceConn ice = IceAcceptConnection(Listeners(listeners_)[listener], &status);
  if (ice == nullptr) return;
  Drop();  // one client at a time: one left over by a failed test goes
  // Results of the previous client are cleared here and not in Drop, so a test can still read them
  // after a disconnect.
  client_ = Client{};
  client_.connected = true;
  connection_ = std::make_unique<Connection>();
  connection_->ice = ice;
  connection_->client = &client_;
}

void XsmpManager::Process() {
  // Callbacks run inside this call, so connection_ must not be destroyed until it returns.
  const IceProcessMessagesStatus status = IceProcessMessages(connection_->ice, nullptr, nullptr);
  if (status != IceProcessMessagesSuccess || connection_->closing ||
      IceConnectionStatus(connection_->ice) == IceConnectRejected)
    Drop();
}

// Does nothing without a connection, so it may be called repeatedly. The order matters: the SMlib
// layer goes before the ICE connection it sits on.
void XsmpManager::Drop() {
  if (connection_ == nullptr) return;
  if (connection_->sms != nullptr) SmsCleanUp(connection_->sms);
  // With negotiation off, the close takes effect at once instead of asking the client first.
  IceSetShutdownNegotiation(connection_->ice, False);
  IceCloseConnection(connection_->ice);
  connection_.reset();
  client_.connected = false;
}

void XsmpManager::SaveYourself(bool shutdown) {
  if (connection_ == nullptr || connection_->sms == nullptr) return;
  // -1 marks the save as pending; SaveYourselfDone changes it to 1 for success or 0 for failure.
  // Resetting it before sending keeps an earlier result from passing for the new one.
  client_.saveDone = -1;
  SmsSaveYourself(connection_->sms, SmSaveBoth, shutdown ? True : False, SmInteractStyleAny, False);
}

// Only sends the request; the connection stays until the client closes it or Drop runs.
void XsmpManager::Die() {
  if (connection_ != nullptr && connection_->sms != nullptr) SmsDie(connection_->sms);
}

void XsmpManager::ShutdownCancelled() {
  if (connection_ != nullptr && connection_->sms != nullptr) SmsShutdownCancelled(connection_->sms);
}

}  // namespace q418::test
