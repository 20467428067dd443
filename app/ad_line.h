#pragma once
// The advertisement line of both windows: a few seconds after a window loads, its TimerAd
// fetches one line of text from the maker's web site and, when the answer carries the marker,
// shows it in LabelAd and stops; until then every tick tries again. A click on the line opens
// the advertisement page, a click on the main window's LabelHomePage the home page, both in the
// user's browser.
//
// The site is a build setting (TARNWICK_WEB_SITE) that ro.ini's [Settings] WebSite replaces
// when it holds a plain http:// address of a host.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/forms.h"
#include "platform/http.h"
#include "platform/ports.h"
#include "platform/shell.h"

namespace tarnwick {

inline constexpr const char* kKeyWebSite = "WebSite";  // in ro.ini's [Settings]
// The user agent of the program's one request.
inline constexpr const char* kHttpAgent = "Tarnwick";
// The site this build names, "http://host[:port]"; checked when the build is configured.
extern const char* const kBuiltInWebSite;

// "http://host" or "http://host:port" when `text` is exactly an http:// address (scheme in any
// case) of a host name, an IPv4 address or a bracketed IPv6 address, an optional port 1-65535
// and at most a closing "/". Anything else (another scheme, user information, a path, a query,
// spaces or control characters) gives nothing: the text must not lead the request or the
// browser anywhere but to the site's fixed pages.
std::optional<std::string> parseWebSite(std::string_view text);

// ro.ini's WebSite when parseWebSite accepts it, else kBuiltInWebSite.
std::string readWebSite(Ports& ports);

// The three addresses of the site.
struct AdAddresses {
  explicit AdAddresses(const std::string& site);
  std::string site;               // as the home-page link shows it
  std::string advertisement;      // "/ad/kpl/": fetched for the text
  std::string advertisementPage;  // "/ad/kpl/page/": opened by a click on the line
  std::string homePage;           // "/": opened by a click on the home-page link
};

// The advertisement text of an answer: the body decoded as a whole from the system's narrow
// code page, when it begins with the marker "AD" in either case, without the marker and
// otherwise unchanged. "" when the body holds nothing after the marker, lacks it, or the
// request failed (a body cut short by a failure included).
std::string AdTextOf(const HttpResponse& response, const CodePage& codePage);
// The same for a request of `address` made here and now (it blocks).
std::string FetchAdText(HttpClient& http, const CodePage& codePage, const std::string& address);

// Binds a window's TimerAd and LabelAd, and its LabelHomePage when it has one. The timer's
// interval and its start at load are the window definition's; the window's load hides the line.
//
// A tick starts the request and returns: the answer comes back to the window's thread through
// the toolkit's post, so neither window stands still while the site is slow or silent. One
// request at a time: ticks while one is in flight start nothing. The line may go (its window
// closes) with a request in flight; nothing waits for it and its answer is dropped.
class AdLine {
 public:
  // Reads the site from ro.ini. Throws forms::FormError when TimerAd or LabelAd is missing.
  AdLine(forms::Forms& toolkit, forms::Window& window, Ports& ports, HttpClient& http, Shell& shell);
  ~AdLine();
  AdLine(const AdLine&) = delete;
  AdLine& operator=(const AdLine&) = delete;

  // The handlers, public so tests can reach them as the widgets do.
  void timerAdTick();
  void labelAdClick();
  void labelHomePageClick();

  const AdAddresses& addresses() const { return addresses_; }
  bool fetching() const { return fetching_; }

 private:
  struct Mailbox;
  void answerArrived(const HttpResponse& response);

  const CodePage& codePage_;
  HttpClient& http_;
  Shell& shell_;
  forms::Timer& timerAd_;
  forms::Label& labelAd_;
  forms::Label* labelHomePage_ = nullptr;
  AdAddresses addresses_;
  std::shared_ptr<Mailbox> mailbox_;
  bool fetching_ = false;
};

}  // namespace tarnwick
