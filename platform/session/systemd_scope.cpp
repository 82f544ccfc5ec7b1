// The scope request's way to the service manager.
//
// Why a thread, not the window's wait: the request is one exchange that
// nobody waits for, and a thread of its own lets it take the plain steps of
// connecting, authenticating and calling with a time limit each, while the
// window never sees the bus.  The thread starts at the first request, waits
// on a condition while there is nothing to send, and keeps its connection
// for the next start.
//
// Why our own few messages, not a D-Bus library: the two libraries Debian
// has (libsystemd's and libdbus, which itself needs libsystemd) are shared
// libraries that bring five more with them (compression, cryptography,
// capabilities), mapped at every start of a program whose start-up maps no
// library beyond the ones its text needs; what Tarvo says is one fixed call,
// and what it reads of the answers is their header.
#include "platform/session/systemd_scope.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/session/bus_message.h"
#include "platform/session/desktop_entries.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A bus or manager slower than this is taken as not answering.
constexpr std::chrono::seconds kAnswerTime(10);
// Starts made while the bus does not answer wait this many deep at most;
// later ones get no scope.
constexpr size_t kMostWaiting = 32;
constexpr size_t kLongestUnitName = 255;
constexpr uint32_t kHelloSerial = 1;
// What the thread is called in the process's task list.
constexpr char kThreadName[] = "tarvo-scopes";

struct ScopeRequest {
  std::string address;  // what the sockets came from, telling one bus from another
  std::vector<BusSocket> sockets;
  uint32_t pid;
  std::string unit;
  std::string description;
};

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bus this process would use: the session bus's address, else the
// user's bus socket where the service manager keeps it.
std::optional<std::pair<std::string, std::vector<BusSocket>>> sessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) {
    std::vector<BusSocket> sockets = busSockets(address);
    if (sockets.empty()) return std::nullopt;
    return std::make_pair(std::string(address), sockets);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return std::nullopt;
  const std::string path = std::string(runtime) + "/bus";
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  return std::make_pair("unix:path=" + path, std::vector<BusSocket>{BusSocket{path, false}});
}

// What a line on standard error may carry of a text the bus sent.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

// One line, for the first failure of the whole run: a user who looks finds
// why, and a bus that keeps refusing does not fill the log.
void reportOnce(const std::string& why) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::fprintf(stderr, "tarvo: started programs get no scope of their own: %s\n", why.c_str());
}

class ScopeWorker {
 public:
  void submit(ScopeRequest request) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.size() >= kMostWaiting) return;
    if (!started_ && !startThread()) return;
    waiting_.push_back(std::move(request));
    wake_.notify_one();
  }

  bool done() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.empty() && !busy_;
  }

 private:
  // The thread takes no signal: the window's handlers run where it runs.
  bool startThread() {
    sigset_t all, previous;
    sigfillset(&all);
    (void)pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
      std::thread([this] { run(); }).detach();
      started_ = true;
    } catch (const std::system_error&) {
      reportOnce("no thread for the session bus");
    }
    (void)pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started_;
  }

  [[noreturn]] void run() {
    (void)pthread_setname_np(pthread_self(), kThreadName);  // a name only helps who looks
    for (;;) {
      ScopeRequest request;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return !waiting_.empty(); });
        request = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
      }
      carryOut(request);
      std::lock_guard<std::mutex> lock(mutex_);
      busy_ = false;
    }
  }

  void carryOut(const ScopeRequest& request) {
    if (request.address == withoutManager_) return;
    // A connection kept from an earlier start may have been closed by the
    // bus meanwhile: that one is tried once more on a new connection.
    const bool kept = fd_ >= 0 && connectedTo_ == request.address;
    if (!kept) {
      disconnect();
      if (!connect(request)) return;
    }
    std::optional<BusReply> reply = call(request);
    if (!reply && kept && lastFailure_.empty()) {
      disconnect();
      if (!connect(request)) return;
      reply = call(request);
    }
    if (!reply) {
      disconnect();
      reportOnce(lastFailure_.empty() ? "the session bus closed the connection" : lastFailure_);
      return;
    }
    if (reply->type != kBusError) return;
    // No manager on this bus: a desktop without one, nothing to say, and no
    // later start asks again.
    if (reply->errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        reply->errorName == "org.freedesktop.DBus.Error.NameHasNoOwner") {
      withoutManager_ = request.address;
      return;
    }
    // The program ended before its scope was made: nothing is left to place.
    if (reply->errorName == "System.Error.ESRCH" ||
        reply->errorName == "org.freedesktop.DBus.Error.UnixProcessIdUnknown")
      return;
    reportOnce(printable(reply->errorName) +
               (reply->errorText.empty() ? "" : ": " + printable(reply->errorText)));
  }

  // Connects and says Hello; a bus that is not there is quiet, one that
  // refuses or does not answer is reported.
  bool connect(const ScopeRequest& request) {
    const Clock::time_point deadline = Clock::now() + kAnswerTime;
    for (const BusSocket& socket : request.sockets) {
      fd_ = openSocket(socket, deadline);
      if (fd_ >= 0) break;
    }
    if (fd_ < 0) return false;
    inbox_.clear();
    lastFailure_.clear();
    const std::string greeting = busAuthentication(static_cast<unsigned>(getuid()));
    std::string line;
    if (!sendAll(greeting.data(), greeting.size(), deadline) || !receiveLine(line, deadline)) {
      failConnection("the session bus did not answer");
      return false;
    }
    if (line.rfind("OK ", 0) != 0) {
      failConnection("the session bus refused us: " + printable(line));
      return false;
    }
    std::vector<uint8_t> begin{'B', 'E', 'G', 'I', 'N', '\r', '\n'};
    const std::vector<uint8_t> hello = busHelloCall(kHelloSerial);
    begin.insert(begin.end(), hello.begin(), hello.end());
    BusReply reply;
    if (!sendAll(begin.data(), begin.size(), deadline) || !awaitReply(kHelloSerial, reply, deadline) ||
        reply.type != kBusMethodReturn) {
      failConnection(lastFailure_.empty() ? "the session bus did not accept us" : lastFailure_);
      return false;
    }
    connectedTo_ = request.address;
    serial_ = kHelloSerial;
    return true;
  }

  void failConnection(const std::string& why) {
    disconnect();
    reportOnce(why);
  }

  void disconnect() {
    if (fd_ >= 0) (void)close(fd_);  // nothing unsent matters any more
    fd_ = -1;
    connectedTo_.clear();
    inbox_.clear();
  }

  std::optional<BusReply> call(const ScopeRequest& request) {
    lastFailure_.clear();
    const Clock::time_point deadline = Clock::now() + kAnswerTime;
    const uint32_t serial = ++serial_;
    const std::vector<uint8_t> message =
        startScopeCall(serial, request.unit, request.pid, request.description);
    BusReply reply;
    if (!sendAll(message.data(), message.size(), deadline) || !awaitReply(serial, reply, deadline))
      return std::nullopt;
    return reply;
  }

  static int openSocket(const BusSocket& socket, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = socket.abstract ? 1 : 0;  // an abstract name starts with a NUL
    if (socket.name.size() + offset >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path + offset, socket.name.data(), socket.name.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                    socket.name.size() + (offset ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    // A listener whose queue is full takes us once it has room.
    if (errno == EAGAIN || errno == EINPROGRESS) {
      int error = 0;
      socklen_t size = sizeof error;
      if (waitFor(fd, POLLOUT, deadline) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
          error == 0)
        return fd;
    }
    (void)close(fd);  // never connected
    return -1;
  }

  static bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd, events, 0};
      const int ready = poll(&p, 1, static_cast<int>(left));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  bool sendAll(const void* data, size_t size, Clock::time_point deadline) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t sent = send(fd_, at, size, MSG_NOSIGNAL);
      if (sent > 0) {
        at += sent;
        size -= static_cast<size_t>(sent);
      } else if (sent < 0 && errno == EINTR) {
        continue;
      } else if (sent < 0 && errno == EAGAIN) {
        if (!waitFor(fd_, POLLOUT, deadline)) {
          lastFailure_ = "the session bus did not answer";
          return false;
        }
      } else {
        return false;  // closed: the caller may try a new connection
      }
    }
    return true;
  }

  bool receiveMore(Clock::time_point deadline) {
    for (;;) {
      uint8_t buffer[4096];
      const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got > 0) {
        inbox_.insert(inbox_.end(), buffer, buffer + got);
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) {
        if (waitFor(fd_, POLLIN, deadline)) continue;
        lastFailure_ = "the session bus did not answer";
      }
      return false;
    }
  }

  bool receiveLine(std::string& line, Clock::time_point deadline) {
    constexpr size_t kLongestLine = 1024;
    for (;;) {
      for (size_t i = 0; i + 1 < inbox_.size(); ++i) {
        if (inbox_[i] == '\r' && inbox_[i + 1] == '\n') {
          line.assign(inbox_.begin(), inbox_.begin() + static_cast<long>(i));
          inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(i) + 2);
          return true;
        }
      }
      if (inbox_.size() > kLongestLine || !receiveMore(deadline)) return false;
    }
  }

  // Reads messages until the answer to serial; what the bus sends besides
  // (the name it gave us, signals) is passed over.
  bool awaitReply(uint32_t serial, BusReply& reply, Clock::time_point deadline) {
    for (;;) {
      size_t size = 0;
      BusReply message;
      const BusFraming framing = readBusMessage(inbox_.data(), inbox_.size(), message, size);
      if (framing == BusFraming::Bad) {
        lastFailure_ = "the session bus sent what is not a message";
        return false;
      }
      if (framing == BusFraming::Complete) {
        inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(size));
        if (message.replySerial == serial &&
            (message.type == kBusMethodReturn || message.type == kBusError)) {
          reply = message;
          return true;
        }
        continue;
      }
      if (!receiveMore(deadline)) return false;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ScopeRequest> waiting_;  // under mutex_
  bool started_ = false;              // under mutex_
  bool busy_ = false;                 // under mutex_: a request is on its way

  // The thread's own.
  int fd_ = -1;
  std::string connectedTo_;
  std::string withoutManager_;
  uint32_t serial_ = kHelloSerial;
  std::vector<uint8_t> inbox_;
  std::string lastFailure_;  // why the last exchange failed, empty when the bus closed the connection
};

// Made at the first request and never destroyed: its thread may still be
// waiting for the bus when the program ends.
ScopeWorker& scopeWorker() {
  static ScopeWorker* worker = new ScopeWorker;
  return *worker;
}

std::string unitNamePart(const std::string& text, size_t room) {
  static const char digits[] = "0123456789abcdef";
  std::string part;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == ':' || c == '_' || (c == '.' && i > 0);
    std::string piece = plain ? std::string(1, static_cast<char>(c))
                              : std::string{'\\', 'x', digits[c >> 4], digits[c & 0xF]};
    if (part.size() + piece.size() > room) break;
    part += piece;
  }
  return part;
}

}  // namespace

bool programScopeRequestsDone() {
  return scopeWorker().done();
}

std::string programScopeUnit(const std::string& programPath, pid_t pid) {
  const std::string prefix = "app-tarvo-";
  const std::string suffix = "-" + std::to_string(pid) + ".scope";
  std::string program = unitNamePart(baseName(programPath), kLongestUnitName - prefix.size() - suffix.size());
  if (program.empty()) program = "program";
  return prefix + program + suffix;
}

void requestProgramScope(pid_t pid, const std::string& programPath) {
  if (pid <= 0) return;
  std::optional<std::pair<std::string, std::vector<BusSocket>>> bus = sessionBus();
  if (!bus) return;
  ScopeRequest request;
  request.address = std::move(bus->first);
  request.sockets = std::move(bus->second);
  request.pid = static_cast<uint32_t>(pid);
  request.unit = programScopeUnit(programPath, pid);
  // The bus takes only UTF-8 and would drop the connection for anything else.
  const std::optional<StartupTraits> entry = desktopEntryStartup(programPath);
  if (entry && !entry->name.empty() && isBusText(entry->name))
    request.description = entry->name;
  else if (isBusText(baseName(programPath)))
    request.description = baseName(programPath);
  else
    request.description = request.unit;
  scopeWorker().submit(std::move(request));
}

}  // namespace platform
