#pragma once
// HTTP: the one request the program makes, a GET of a plain http:// address (the advertisement
// text). Direct, without a proxy and without cookies; the answer is never taken from nor
// written to the local cache, so an advertisement that the site has withdrawn is never shown
// again from a stale copy.
//
// The program makes it from a thread of its own: a request must never hold the user-interface
// thread, whatever the network or the server does.
//
// The body comes back as the pieces it was read in, at most kHttpReadSize bytes each, so that a
// caller decodes the whole body and never a piece: a multi-byte character of the narrow code
// page may be cut between two reads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

inline constexpr size_t kHttpReadSize = 1024;
// Each of the connection, send and receive time-outs of the real client.
inline constexpr uint32_t kHttpTimeoutMs = 3000;
// The time-outs above only bound each wait: a server that trickles its answer a byte at a time,
// or never ends it, would hold a request for good. A request still running after
// kHttpDeadlineTimeouts time-outs has timed out, whatever step it is at (name resolution, the
// headers, the body); a body longer than kHttpBodyLimit bytes (the program asks for one short
// line) is a failure.
inline constexpr uint32_t kHttpDeadlineTimeouts = 3;
inline constexpr uint32_t kHttpDeadlineMs = kHttpTimeoutMs * kHttpDeadlineTimeouts;
inline constexpr size_t kHttpBodyLimit = 64 * 1024;

enum class HttpStatus {
  Ok,             // the body was read to its end; the status code of the answer is not judged
  CannotConnect,  // no connection: name not resolved, port closed, host unreachable
  TimedOut,       // connecting, sending or waiting for the answer or its body took too long
  BadAddress,     // not an http:// address the client can request
  OtherFailure,   // anything else, a body over kHttpBodyLimit included
};

struct HttpResponse {
  HttpStatus status = HttpStatus::OtherFailure;
  // In read order. A failure while reading the body keeps what was read before it.
  std::vector<std::string> pieces;

  bool ok() const { return status == HttpStatus::Ok; }
  std::string body() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }
};

class HttpClient {
 public:
  using Done = std::function<void(HttpResponse)>;
  virtual ~HttpClient() = default;
  // Blocks until the body is read or the request failed; throws nothing for a network fault.
  virtual HttpResponse get(const std::string& url) = 0;
  // The same request, made without blocking the caller: `done` gets the answer on some other
  // thread (or, in a stand-in, on the caller's before this returns), at most about
  // kHttpDeadlineMs after the start. The request holds its own copies of what it needs, so the
  // client object may go before `done` runs; `done` must carry the answer to where it is wanted.
  virtual void getAsync(const std::string& url, Done done) = 0;
};

// WinINet with the given user agent and time-outs; defined in the Windows builds only.
std::unique_ptr<HttpClient> makeWin32HttpClient(const std::string& agent, uint32_t timeoutMs = kHttpTimeoutMs);

}  // namespace tarnwick
