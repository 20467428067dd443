#pragma once
// An HTTP client for tests: scripted answers per address, a log of every request, and failures
// on demand, before the answer or part-way through its body. Bodies are handed out in pieces
// as the real client reads them (kHttpReadSize bytes unless a test asks for smaller reads).
#include <cstddef>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "platform/http.h"

namespace tarnwick {

class FakeHttp final : public HttpClient {
 public:
  // Every later request of `url` gets this body, cut into pieces of `pieceSize` bytes.
  void answer(const std::string& url, std::string body, size_t pieceSize = kHttpReadSize);
  // Every later request of `url` fails with `status` before any of the body arrives.
  void fail(const std::string& url, HttpStatus status);
  // Every later request of `url` delivers the first `bytesBeforeFailure` bytes of `body` (in
  // pieces as above), then fails with `status`.
  void failWhileReading(const std::string& url, std::string body, size_t bytesBeforeFailure, HttpStatus status,
                        size_t pieceSize = kHttpReadSize);

  // An address nothing was scripted for cannot be reached, as with no network at all.
  HttpResponse get(const std::string& url) override;
  // Answers at once on the caller's thread, unless holdAsync: then the request is logged and its
  // answer waits for releaseHeld, as a request in flight on another thread would.
  void getAsync(const std::string& url, Done done) override;
  bool holdAsync = false;
  // Answers every held request (each as get would now), in order; how many.
  size_t releaseHeld();
  size_t heldRequests() const { return held_.size(); }

  int requestsOf(const std::string& url) const;
  std::vector<std::string> requested;  // every address asked for, in order

 private:
  struct Script {
    std::string body;
    size_t pieceSize = kHttpReadSize;
    size_t deliver = 0;  // bytes handed out before `status` ends the request
    HttpStatus status = HttpStatus::Ok;
  };
  std::map<std::string, Script> scripts_;
  std::vector<std::pair<std::string, Done>> held_;
  HttpResponse answerFor(const std::string& url) const;
};

}  // namespace tarnwick
