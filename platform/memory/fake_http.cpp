#include "platform/memory/fake_http.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tarnwick {

void FakeHttp::answer(const std::string& url, std::string body, size_t pieceSize) {
  // npos as the byte count makes the clamp below keep the whole body.
  failWhileReading(url, std::move(body), std::string::npos, HttpStatus::Ok, pieceSize);
}

void FakeHttp::fail(const std::string& url, HttpStatus status) { failWhileReading(url, {}, 0, status); }

void FakeHttp::failWhileReading(const std::string& url, std::string body, size_t bytesBeforeFailure,
                                HttpStatus status, size_t pieceSize) {
  // Throws before the map is touched, so a refused call leaves any earlier script for the address
  // in place.
  if (pieceSize == 0 || pieceSize > kHttpReadSize) throw std::invalid_argument("a read takes 1 to kHttpReadSize bytes");
  // Example: a 10-byte body with bytesBeforeFailure 50 delivers all 10 bytes, then ends with the
  // status.
  const size_t deliver = std::min(bytesBeforeFailure, body.size());
  // Replaces any earlier script for the same address.
  scripts_[url] = Script{std::move(body), pieceSize, deliver, status};
}

HttpResponse FakeHttp::get(const std::string& url) {
  requested.push_back(url);
  return answerFor(url);
}

void FakeHttp::getAsync(const std::string& url, Done done) {
  requested.push_back(url);
  if (holdAsync) {
    held_.emplace_back(url, std::move(done));
    return;
  }
  done(answerFor(url));
}

size_t FakeHttp::releaseHeld() {
  // Moving the list out first means a callback that makes a new held request appends to held_, not
  // to the list being walked; that request waits for the next release. The clear gives the
  // moved-from vector a known empty state.
  auto held = std::move(held_);
  held_.clear();
  for (auto& [url, done] : held) done(answerFor(url));
  return held.size();
}

HttpResponse FakeHttp::answerFor(const std::string& url) const {
  HttpResponse response;
  const auto found = scripts_.find(url);
  // An unscripted address gets CannotConnect and no pieces.
  if (found == scripts_.end()) {
    response.status = HttpStatus::CannotConnect;
    return response;
  }
  const Script& s = found->second;
  // Example: deliver 2500 with pieceSize 1024 gives pieces of 1024, 1024 and 452 bytes.
  for (size_t at = 0; at < s.deliver; at += s.pieceSize) {
    response.pieces.push_back(s.body.substr(at, std::min(s.pieceSize, s.deliver - at)));
  }
  response.status = s.status;
  return response;
}

int FakeHttp::requestsOf(const std::string& url) const {
  return static_cast<int>(std::count(requested.begin(), requested.end(), url));
}

}  // namespace tarnwick
