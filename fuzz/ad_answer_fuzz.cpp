// The advertisement answer: whatever the site (or whoever answers in its name) sends, up to the
// body limit the HTTP client enforces, cut into pieces wherever the reads fall. The first byte
// of an input chooses the answer's status, the read size and how the request ends; the rest is
// the body.
#include "app/ad_line.h"
#include "fuzz_support.h"
#include "platform/memory/fake_http.h"

namespace tarnwick::fuzz {
namespace {

const Cp1252CodePage kCodePage;
const std::string kUrl = "http://www.tarnwick.example/ad/kpl/";

constexpr HttpStatus kFailures[] = {HttpStatus::CannotConnect, HttpStatus::TimedOut,
                                    HttpStatus::BadAddress, HttpStatus::OtherFailure};

HttpResponse cut(std::string_view body, size_t pieceSize, HttpStatus status) {
  HttpResponse response;
  response.status = status;
  for (size_t at = 0; at < body.size(); at += pieceSize) {
    response.pieces.emplace_back(body.substr(at, pieceSize));
  }
  return response;
}

bool hasMarker(std::string_view body) {
  return body.size() >= 2 && (body[0] == 'A' || body[0] == 'a') && (body[1] == 'D' || body[1] == 'd');
}

}  // namespace
}  // namespace tarnwick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarnwick;
  using namespace tarnwick::fuzz;
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  std::string_view body = bytesOf(data + 1, size - 1);
  // A longer body never reaches the decoding: the client fails the request.
  if (body.size() > kHttpBodyLimit) body = body.substr(0, kHttpBodyLimit);
  const size_t pieceSize = (choice & 0x0F) == 0 ? kHttpReadSize : (choice & 0x0F);
  const bool failed = (choice & 0x10) != 0;
  const HttpStatus failure = kFailures[(choice >> 5) & 3];

  const std::string text = AdTextOf(cut(body, pieceSize, HttpStatus::Ok), kCodePage);
  // The pieces do not matter: the body is decoded whole.
  FUZZ_CHECK(text == AdTextOf(cut(body, body.size() + 1, HttpStatus::Ok), kCodePage));
  // The label gets text, never raw bytes of the code page.
  FUZZ_CHECK(isUtf8(text));
  if (!hasMarker(body)) {
    FUZZ_CHECK(text.empty());
  } else {
    // Everything after the marker, nothing lost: the text goes back to the very bytes sent.
    std::string narrow;
    FUZZ_CHECK(kCodePage.toNarrow(text, narrow));
    FUZZ_CHECK(narrow == body.substr(2));
  }
  // A failure, before the body or part-way through it, shows nothing, whatever was read.
  FUZZ_CHECK(AdTextOf(cut(body, pieceSize, failure), kCodePage).empty());

  // The same through the client port, as the window's request gets it.
  FakeHttp http;
  if (failed) {
    http.failWhileReading(kUrl, std::string(body), body.size() / 2, failure, pieceSize);
    FUZZ_CHECK(FetchAdText(http, kCodePage, kUrl).empty());
  } else {
    http.answer(kUrl, std::string(body), pieceSize);
    FUZZ_CHECK(FetchAdText(http, kCodePage, kUrl) == text);
  }
  return 0;
}
