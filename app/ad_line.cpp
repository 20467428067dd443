#include "app/ad_line.h"

#include <mutex>
#include <utility>

#include "repair/settings_store.h"
#include "platform/system.h"

#ifndef TARNWICK_WEB_SITE
#error "TARNWICK_WEB_SITE names the maker's web site (app/windows.cmake)"
#endif

namespace tarnwick {

const char* const kBuiltInWebSite = TARNWICK_WEB_SITE;

namespace {

constexpr std::string_view kScheme = "http://";
// ReadIniString hands out at most 254 characters: a value that long may have been cut, and a
// cut address is not the one the user wrote.
constexpr size_t kLongestUncutValue = 253;

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Letters, digits and inner hyphens, 1 to 63 per label, 253 in all (an IPv4 address is one).
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  size_t start = 0;
  for (;;) {
    const size_t dot = host.find('.', start);
    const std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!isAlnum(c) && c != '-') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool isIpv6Literal(std::string_view inside) {
  return !inside.empty() && inside.find(':') != std::string_view::npos &&
         inside.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
}

bool isPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (char c : port) {
    if (!isDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

forms::Label* findLabel(forms::Window& window, std::string_view name) {
  for (forms::Control* c : window.controls()) {
    if (forms::equalsName(c->name(), name)) return &window.get<forms::Label>(name);
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> parseWebSite(std::string_view text) {
  if (text.size() <= kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (asciiLower(text[i]) != kScheme[i]) return std::nullopt;
  }
  std::string_view authority = text.substr(kScheme.size());
  if (authority.back() == '/') authority.remove_suffix(1);
  if (authority.empty()) return std::nullopt;
  std::string_view rest;  // what follows the host: empty or ":port"
  if (authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos || !isIpv6Literal(authority.substr(1, close - 1))) return std::nullopt;
    rest = authority.substr(close + 1);
  } else {
    const size_t colon = authority.find(':');
    if (!isHostName(authority.substr(0, colon))) return std::nullopt;
    if (colon != std::string_view::npos) rest = authority.substr(colon);
  }
  if (!rest.empty() && (rest.front() != ':' || !isPort(rest.substr(1)))) return std::nullopt;
  return std::string(kScheme) + std::string(authority);
}

std::string readWebSite(Ports& ports) {
  const std::string stored = ReadIniString(ports.profile, appFilePath(ports.system, kIniFileName),
                                           kSectionSettings, kKeyWebSite);
  if (stored.size() <= kLongestUncutValue) {
    if (std::optional<std::string> site = parseWebSite(stored)) return *site;
  }
  return kBuiltInWebSite;
}

AdAddresses::AdAddresses(const std::string& siteAddress)
    : site(siteAddress),
      advertisement(siteAddress + "/ad/kpl/"),
      advertisementPage(siteAddress + "/ad/kpl/page/"),
      homePage(siteAddress + "/") {}

std::string AdTextOf(const HttpResponse& response, const CodePage& codePage) {
  // A body cut short by a failed read is not the advertisement: the next tick fetches it whole,
  // where a shown line would keep the cut text for as long as its window stays open.
  if (!response.ok()) return {};
  // Decoded whole: a double-byte character may straddle two reads.
  const std::string text = codePage.fromNarrow(response.body());
  if (text.size() < 2 || asciiLower(text[0]) != 'a' || asciiLower(text[1]) != 'd') return {};
  return text.substr(2);
}

std::string FetchAdText(HttpClient& http, const CodePage& codePage, const std::string& address) {
  return AdTextOf(http.get(address), codePage);
}

// What a request in flight shares with its line: the way back to the window's thread, and
// whether the line is still there to take the answer. The request's thread reads `toolkit`
// under the lock; the line clears it (under the lock) when it goes, so an answer that comes
// later is dropped on the request's thread and never posted.
struct AdLine::Mailbox {
  std::mutex mutex;
  forms::Forms* toolkit = nullptr;
  AdLine* line = nullptr;  // read and cleared on the window's thread only
};

AdLine::AdLine(forms::Forms& toolkit, forms::Window& window, Ports& ports, HttpClient& http, Shell& shell)
    : codePage_(ports.codePage),
      http_(http),
      shell_(shell),
      timerAd_(window.get<forms::Timer>("TimerAd")),
      labelAd_(window.get<forms::Label>("LabelAd")),
      labelHomePage_(findLabel(window, "LabelHomePage")),
      addresses_(readWebSite(ports)),
      mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->toolkit = &toolkit;
  mailbox_->line = this;
  timerAd_.onTick = [this] { timerAdTick(); };
  labelAd_.onClick = [this] { labelAdClick(); };
  if (labelHomePage_ != nullptr) {
    labelHomePage_->setCaption(addresses_.site);
    labelHomePage_->onClick = [this] { labelHomePageClick(); };
  }
}

AdLine::~AdLine() {
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex);
    mailbox_->toolkit = nullptr;
  }
  mailbox_->line = nullptr;
  timerAd_.onTick = nullptr;
  labelAd_.onClick = nullptr;
  if (labelHomePage_ != nullptr) labelHomePage_->onClick = nullptr;
}

void AdLine::timerAdTick() {
  if (fetching_) return;  // the answer of the last tick is still on its way
  fetching_ = true;
  std::shared_ptr<Mailbox> mailbox = mailbox_;
  http_.getAsync(addresses_.advertisement, [mailbox](HttpResponse response) {
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    if (mailbox->toolkit == nullptr) return;  // the window has closed
    mailbox->toolkit->post([mailbox, response = std::move(response)] {
      if (mailbox->line != nullptr) mailbox->line->answerArrived(response);
    });
  });
}

void AdLine::answerArrived(const HttpResponse& response) {
  fetching_ = false;
  const std::string text = AdTextOf(response, codePage_);
  if (text.empty()) return;  // the timer runs on: the next tick tries again
  labelAd_.setCaption(text);
  labelAd_.setVisible(true);
  timerAd_.setEnabled(false);
}

// What the shell makes of the address is the browser's business; a failure is not reported.
// The browser runs as the desktop's user, not with this program's elevation.
void AdLine::labelAdClick() { shell_.openAsDesktopUser(addresses_.advertisementPage); }

void AdLine::labelHomePageClick() { shell_.openAsDesktopUser(addresses_.homePage); }

}  // namespace tarnwick
