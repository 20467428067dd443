#include <windows.h>
#include <wininet.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/http.h"
#include "platform/unique_handle.h"
#include "platform/win32/late_bound_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

// WinINet, loaded at the first request (the first advertisement tick, seconds after the start).
struct WinInet {
#define TARNWICK_WININET(name) decltype(::name)* name = lateBound<decltype(::name)>(L"wininet.dll", #name);
  TARNWICK_WININET(InternetOpenW)
  TARNWICK_WININET(InternetConnectW)
  TARNWICK_WININET(HttpOpenRequestW)
  TARNWICK_WININET(HttpSendRequestW)
  TARNWICK_WININET(InternetQueryDataAvailable)
  TARNWICK_WININET(InternetReadFile)
  TARNWICK_WININET(InternetSetOptionW)
  TARNWICK_WININET(InternetCrackUrlW)
  TARNWICK_WININET(InternetCloseHandle)
#undef TARNWICK_WININET
  bool complete() const {
    return InternetOpenW && InternetConnectW && HttpOpenRequestW && HttpSendRequestW && InternetQueryDataAvailable &&
           InternetReadFile && InternetSetOptionW && InternetCrackUrlW && InternetCloseHandle;
  }
};

const WinInet& wininet() {
  static const WinInet functions;
  return functions;
}

struct InternetCloser {
  void operator()(HINTERNET h) const noexcept { wininet().InternetCloseHandle(h); }
};
// The session, connection and request handles; a failed open leaves an empty (invalid) wrapper.
using UniqueHinternet = UniqueHandle<HINTERNET, InternetCloser>;

// `waited`: the failed call had waited at least the receive time-out.
HttpStatus statusOf(DWORD error, bool waited) {
  switch (error) {
    case ERROR_INTERNET_TIMEOUT:
    case WSAETIMEDOUT:  // Wine hands on the socket's own error
      return HttpStatus::TimedOut;
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
    case ERROR_INTERNET_CANNOT_CONNECT:
    case WSAECONNREFUSED:
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
      return HttpStatus::CannotConnect;
    case ERROR_INTERNET_CONNECTION_ABORTED:
      // Wine reports a server that stays silent past the receive time-out as an aborted
      // connection; a server that really drops it does so without such a wait.
      return waited ? HttpStatus::TimedOut : HttpStatus::OtherFailure;
    case ERROR_INTERNET_INVALID_URL:
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
      return HttpStatus::BadAddress;
    default:
      return HttpStatus::OtherFailure;
  }
}

// Only a plain http:// address goes out: a control character or a space would reach the request
// line.
bool isPlainHttpAddress(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (url.size() <= kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  for (unsigned char c : url) {
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}

// The host, port and path of an http:// address; false for anything InternetCrackUrl cannot
// take apart or that is not plain http.
struct HttpTarget {
  std::wstring host;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
  std::wstring path;  // with the query, if any; "/" when the address has none
};

bool crack(const std::wstring& url, HttpTarget& target) {
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  // Non-zero lengths without buffers: the parts come back as pointers into `url`.
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  parts.dwExtraInfoLength = 1;
  if (!wininet().InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP || parts.dwHostNameLength == 0) return false;
  target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target.port = parts.nPort;
  target.path.assign(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.path.empty()) target.path = L"/";
  return true;
}

void setTimeouts(HINTERNET handle, DWORD milliseconds) {
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    wininet().InternetSetOptionW(handle, option, &milliseconds, sizeof milliseconds);
  }
}

// The hard deadline of one request. Each wait of WinINet is bounded by the time-outs, but a
// server that trickles its status line and headers a byte at a time restarts them at every
// byte, and name resolution honours none of them: so a watchdog closes the request's handle at
// the deadline, which ends whatever call waits on it.
class Deadline {
 public:
  explicit Deadline(uint32_t milliseconds)
      : watchdog_([this, milliseconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return finished_; })) return;
          expired_ = true;
          if (request_) wininet().InternetCloseHandle(request_);
        }) {}
  // Ends the watch; `request` is released rather than closed when the watchdog closed it.
  void finish(UniqueHinternet& request) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
      if (expired_) request.release();
    }
    wake_.notify_all();
    watchdog_.join();
  }
  // Hands the request to the watchdog; false when the deadline has passed already.
  bool watch(HINTERNET request) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (expired_) return false;
    request_ = request;
    return true;
  }
  bool expired() {
    std::lock_guard<std::mutex> lock(mutex_);
    return expired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  HINTERNET request_ = nullptr;
  bool finished_ = false;
  bool expired_ = false;
  std::thread watchdog_;  // last: it starts once the rest is made
};

// The request goes through InternetConnect and HttpOpenRequest rather than InternetOpenUrl: the
// time-outs must be on the connection handle before the request is sent, because Wine takes the
// send and receive time-outs of a request only from there (it ignores them on the session), and
// InternetOpenUrl hands out its request only after it has waited for the answer. Everything it
// uses is its own, so it may run on any thread.
HttpResponse fetch(const std::wstring& agent, uint32_t timeoutMs, const std::string& url) {
  HttpResponse response;
  if (!wininet().complete()) {
    response.status = HttpStatus::OtherFailure;
    return response;
  }
  HttpTarget target;
  if (!isPlainHttpAddress(url) || !crack(toWide(url), target)) {
    response.status = HttpStatus::BadAddress;
    return response;
  }
  const ULONGLONG deadlineAt = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs) * kHttpDeadlineTimeouts;
  UniqueHinternet session(wininet().InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  UniqueHinternet connection;
  UniqueHinternet request;
  Deadline deadline(timeoutMs * kHttpDeadlineTimeouts);
  ULONGLONG callStart = GetTickCount64();
  // What GetLastError says of the call that just failed; what was read so far stays.
  auto failed = [&] {
    const DWORD error = GetLastError();
    // The tick count is coarser than the socket's own clock: a wait that ended a tick early
    // still waited the time-out out.
    response.status = statusOf(error, GetTickCount64() - callStart + 50 >= timeoutMs);
  };
  [&] {
    if (!session) return failed();
    setTimeouts(session.get(), timeoutMs);
    connection.reset(wininet().InternetConnectW(session.get(), target.host.c_str(), target.port, nullptr, nullptr,
                                                INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return failed();
    setTimeouts(connection.get(), timeoutMs);
    // No cookies: none of the user's go to the site, and none it sets are kept.
    request.reset(wininet().HttpOpenRequestW(connection.get(), L"GET", target.path.c_str(), nullptr, nullptr, nullptr,
                                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES,
                                             0));
    if (!request) return failed();
    if (!deadline.watch(request.get())) {
      response.status = HttpStatus::TimedOut;
      return;
    }
    callStart = GetTickCount64();
    if (!wininet().HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) return failed();
    std::array<char, kHttpReadSize> buffer;
    size_t total = 0;
    for (;;) {
      // A read waits until its buffer is full, however slowly the bytes come; asking first what
      // has arrived keeps every wait within the receive time-out.
      DWORD available = 0;
      callStart = GetTickCount64();
      if (!wininet().InternetQueryDataAvailable(request.get(), &available, 0, 0)) return failed();
      if (available == 0) break;
      DWORD read = 0;
      const DWORD want = available < buffer.size() ? available : static_cast<DWORD>(buffer.size());
      if (!wininet().InternetReadFile(request.get(), buffer.data(), want, &read)) return failed();
      if (read == 0) break;
      response.pieces.emplace_back(buffer.data(), read);
      total += read;
      if (total > kHttpBodyLimit) {
        response.status = HttpStatus::OtherFailure;
        return;
      }
      if (GetTickCount64() > deadlineAt) {
        response.status = HttpStatus::TimedOut;
        return;
      }
    }
    response.status = HttpStatus::Ok;
  }();
  deadline.finish(request);
  // A call the watchdog ended fails with whatever error the closed handle gave it.
  if (deadline.expired() && response.status != HttpStatus::Ok) response.status = HttpStatus::TimedOut;
  return response;
}

class Win32HttpClient final : public HttpClient {
 public:
  Win32HttpClient(std::string agent, uint32_t timeoutMs) : agent_(toWide(agent)), timeoutMs_(timeoutMs) {}

  HttpResponse get(const std::string& url) override { return fetch(agent_, timeoutMs_, url); }

  void getAsync(const std::string& url, Done done) override {
    // Copies only: the client may be gone before the request ends. Detached: nothing waits for
    // a request, and the deadline bounds its life.
    auto shared = std::make_shared<Done>(std::move(done));
    try {
      std::thread([agent = agent_, timeoutMs = timeoutMs_, url, shared] {
        HttpResponse response;
        try {
          response = fetch(agent, timeoutMs, url);
        } catch (...) {
          response = HttpResponse{};  // out of memory or threads: no answer, as a network fault
        }
        (*shared)(std::move(response));
      }).detach();
    } catch (const std::system_error&) {
      (*shared)(HttpResponse{});  // no thread to be had: no answer, at once
    }
  }

 private:
  std::wstring agent_;
  uint32_t timeoutMs_;
};

}  // namespace

std::unique_ptr<HttpClient> makeWin32HttpClient(const std::string& agent, uint32_t timeoutMs) {
  return std::make_unique<Win32HttpClient>(agent, timeoutMs);
}

}  // namespace tarnwick
