#pragma once
// HTTP: the one request the program makes, a GET of a plain http:// address (the advertisement
// text). Direct, without a proxy; the answer is never taken from nor written to the local cache,
// so an advertisement that the site has withdrawn is never shown again from a stale copy.
//
// The body comes back as the pieces it was read in, at most kHttpReadSize bytes each, so that a
// caller decodes the whole body and never a piece: a multi-byte character of the narrow code
// page may be cut between two reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

inline constexpr size_t kHttpReadSize = 1024;
// Each of the connection, send and receive time-outs of the real client: a dead network holds
// the single user-interface thread about this long per request, not the system's default.
inline constexpr uint32_t kHttpTimeoutMs = 3000;
// The request blocks the user-interface thread, and the time-outs above only bound each wait:
// a body that keeps trickling in, or never ends, would hold it for good. A request still
// reading after kHttpDeadlineTimeouts time-outs has timed out; a body longer than
// kHttpBodyLimit bytes (the program asks for one short line) is a failure.
inline constexpr uint32_t kHttpDeadlineTimeouts = 3;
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
  virtual ~HttpClient() = default;
  // Blocks until the body is read or the request failed; throws nothing for a network fault.
  virtual HttpResponse get(const std::string& url) = 0;
};

// WinINet with the given user agent and time-outs; defined in the Windows builds only.
std::unique_ptr<HttpClient> makeWin32HttpClient(const std::string& agent, uint32_t timeoutMs = kHttpTimeoutMs);

}  // namespace tarnwick
