// The advertisement line against the real WinINet client and a small HTTP server that the test
// runs itself on 127.0.0.1 (a listener thread on a port the system picks): the marker, the text
// after it, Chinese text cut between reads, no cache, a server that never answers, a body that
// stalls or trickles, no server at all, and the line on a real window from ro.ini's WebSite.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ad_line.h"
#include "app/form_repair.h"
#include "app/form_scanner.h"
#include "app/main_window.h"
#include "app/scan_window.h"
#include "controls/win32/command_factory_win.h"
#include "platform/memory/memory_shell.h"
#include "platform/win32/forms_win.h"
#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "support/input_win.h"
#include "repair/settings_store.h"

namespace tarnwick {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One request, timed and reported; whatever the server does, it never holds the caller long.
HttpResponse timedGet(HttpClient& client, const std::string& url, const char* what) {
  const auto start = Clock::now();
  HttpResponse response = client.get(url);
  const double took = secondsSince(start);
  std::printf("[ info     ] %s: status %d after %.2f s\n", what, static_cast<int>(response.status), took);
  EXPECT_LT(took, 10.0) << what;
  return response;
}

// What the server does with every connection, after reading the request head.
struct Reply {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
  std::string body;
  bool answer = true;                     // false: say nothing at all until the server stops
  size_t stallAfter = std::string::npos;  // body bytes sent before the server falls silent
  int trickleMs = 0;                      // > 0: after the body, one more byte every trickleMs
  int headTrickleMs = 0;                  // > 0: the head one byte every headTrickleMs, never done
};

class LocalServer {
 public:
  LocalServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = 0;
    int size = sizeof at;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
      ADD_FAILURE() << "no listener on 127.0.0.1: " << WSAGetLastError();
    }
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LocalServer() {
    SetEvent(stop_);
    thread_.join();
    closesocket(listener_);
    CloseHandle(stop_);
    WSACleanup();
  }

  void setReply(Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_ = std::move(reply);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string site() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  bool stopping() const { return WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0; }

  void serve() {
    while (!stopping()) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(listener_, &ready);
      timeval wait{0, 20000};
      if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
      SOCKET c = accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) continue;
      handle(c);
      shutdown(c, SD_SEND);
      closesocket(c);
    }
  }

  void handle(SOCKET c) {
    DWORD limit = 5000;
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    std::string head;
    char buffer[512];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const int n = recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<size_t>(n));
    }
    Reply reply;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(head);
      reply = reply_;
    }
    if (!reply.answer) {
      WaitForSingleObject(stop_, INFINITE);
      return;
    }
    for (size_t i = 0; reply.headTrickleMs > 0; i = (i + 1) % reply.head.size()) {
      if (WaitForSingleObject(stop_, static_cast<DWORD>(reply.headTrickleMs)) != WAIT_TIMEOUT) return;
      if (send(c, &reply.head[i], 1, 0) != 1) return;
    }
    const std::string out = reply.head + reply.body.substr(0, reply.stallAfter);
    if (send(c, out.data(), static_cast<int>(out.size()), 0) != static_cast<int>(out.size())) return;
    if (reply.stallAfter < reply.body.size()) {
      WaitForSingleObject(stop_, INFINITE);
      return;
    }
    while (reply.trickleMs > 0 && WaitForSingleObject(stop_, static_cast<DWORD>(reply.trickleMs)) == WAIT_TIMEOUT) {
      if (send(c, "x", 1, 0) != 1) return;
    }
  }

  HANDLE stop_ = nullptr;
  SOCKET listener_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  Reply reply_;
  std::vector<std::string> requests_;
};

// A port on 127.0.0.1 where nothing listens.
uint16_t closedPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof at;
  bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
  getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
  closesocket(s);
  WSACleanup();
  return ntohs(at.sin_port);
}

// One fixed Windows code page, whatever the system's: 936 is the one a Chinese Windows uses,
// with characters of one or two bytes.
class WindowsCodePage final : public CodePage {
 public:
  explicit WindowsCodePage(UINT codePage) : codePage_(codePage) {}
  bool toNarrow(std::string_view utf8, std::string& out) const override {
    const std::wstring w = toWide(utf8);
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(codePage_, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, &usedDefault);
    out.assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage_, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, &usedDefault);
    return !usedDefault;
  }
  std::string fromNarrow(std::string_view bytes) const override {
    const int n = MultiByteToWideChar(codePage_, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage_, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return fromWide(w);
  }
  size_t narrowSize(std::u16string_view text) const override {
    std::string out;
    toNarrow(utf16ToUtf8(text), out);
    return out.size();
  }

 private:
  UINT codePage_;
};

// Whether a read of the body ended inside a double-byte character of code page 936.
bool cutsADoubleByteCharacter(const std::vector<std::string>& pieces) {
  size_t offset = 0;
  size_t nextStart = 0;  // where the character after the current one begins
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    for (unsigned char c : pieces[i]) {
      if (offset == nextStart) nextStart = offset + (c >= 0x81 && c <= 0xFE ? 2 : 1);
      ++offset;
    }
    if (offset != nextStart) return true;
  }
  return false;
}

class WinInetAdTest : public ::testing::Test {
 protected:
  std::unique_ptr<HttpClient> http_ = makeWin32HttpClient(kHttpAgent);
  std::unique_ptr<CodePage> codePage_ = makeWin32CodePage();
  LocalServer server_;
};

TEST_F(WinInetAdTest, JudgesTheServedBodyByItsMarkerAlone) {
  struct Case {
    const char* name;
    std::string body;
    std::string text;
    const char* status = "200 OK";
  } cases[] = {
      {"upper-case marker", "ADTarnwick 3.8 is out", "Tarnwick 3.8 is out"},
      {"lower-case marker", "adTarnwick", "Tarnwick"},
      {"the marker alone", "AD", ""},
      {"no marker", "Tarnwick 3.8 is out", ""},
      {"a line end right after the marker", "AD\r\nsecond line", "\r\nsecond line"},
      {"spaces kept", "AD  spaced  ", "  spaced  "},
      {"the status is not judged", "ADstill shown", "still shown", "404 Not Found"},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply reply;
    reply.head = std::string("HTTP/1.1 ") + c.status + "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
    reply.body = c.body;
    server_.setReply(reply);
    EXPECT_EQ(FetchAdText(*http_, *codePage_, server_.url("/ad/kpl/")), c.text);
    const std::vector<std::string> requests = server_.requests();
    ASSERT_EQ(requests.size(), seen + 1);
    const std::string& head = requests.back();
    EXPECT_EQ(head.rfind("GET /ad/kpl/ HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("User-Agent: Tarnwick\r\n"), std::string::npos) << head;
    seen = requests.size();
  }
}

TEST_F(WinInetAdTest, ChineseTextComesOutWholeWhereverTheReadsCutIt) {
  const WindowsCodePage gbk(936);
  const std::string chinese = "广告：Tarnwick 注册表清理 3.8 版，更快更稳。" + std::string("注册表清理工具");
  std::string text = std::string(1021, 'x');  // the first Chinese character starts at byte 1023
  for (int i = 0; i < 80; ++i) text += chinese;
  std::string narrow;
  ASSERT_TRUE(gbk.toNarrow(text, narrow));
  Reply reply;
  reply.body = "AD" + narrow;
  server_.setReply(reply);

  const HttpResponse response = http_->get(server_.url("/ad/kpl/"));
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response.body(), reply.body);
  ASSERT_GT(response.pieces.size(), 2u);
  for (const std::string& piece : response.pieces) EXPECT_LE(piece.size(), kHttpReadSize);
  EXPECT_TRUE(cutsADoubleByteCharacter(response.pieces));  // so the test shows what it claims

  EXPECT_EQ(FetchAdText(*http_, gbk, server_.url("/ad/kpl/")), text);
}

TEST_F(WinInetAdTest, EveryFetchAsksTheServerNeverACache) {
  Reply reply;
  // An answer that invites caching: a fetch must still not be served from a copy.
  reply.head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nCache-Control: public, max-age=86400\r\n"
               "Connection: close\r\n\r\n";
  reply.body = "ADfirst";
  server_.setReply(reply);
  EXPECT_EQ(FetchAdText(*http_, *codePage_, server_.url("/ad/kpl/")), "first");
  reply.body = "ADsecond";
  server_.setReply(reply);
  EXPECT_EQ(FetchAdText(*http_, *codePage_, server_.url("/ad/kpl/")), "second");
  EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(WinInetAdTest, AServerThatNeverAnswersTimesOut) {
  Reply reply;
  reply.answer = false;
  server_.setReply(reply);
  const HttpResponse response = timedGet(*http_, server_.url("/ad/kpl/"), "silent server");
  EXPECT_EQ(response.status, HttpStatus::TimedOut);
  EXPECT_TRUE(response.pieces.empty());
  EXPECT_FALSE(server_.requests().empty());
}

TEST_F(WinInetAdTest, NoServerAtAllFailsQuickly) {
  const HttpResponse response = timedGet(*http_, "http://127.0.0.1:" + std::to_string(closedPort()) + "/ad/kpl/", "closed port");
  EXPECT_EQ(response.status, HttpStatus::CannotConnect);
}

TEST_F(WinInetAdTest, ABodyThatStallsIsAFailureNotAShortLine) {
  Reply reply;
  reply.body = "ADTarnwick 3.8 is out";
  reply.stallAfter = 10;
  server_.setReply(reply);
  const auto client = makeWin32HttpClient(kHttpAgent, 1000);
  const HttpResponse response = timedGet(*client, server_.url("/ad/kpl/"), "stalled body");
  EXPECT_EQ(response.status, HttpStatus::TimedOut);
  EXPECT_EQ(response.body(), "ADTarnwick");
  EXPECT_EQ(FetchAdText(*client, *codePage_, server_.url("/ad/kpl/")), "");
}

TEST_F(WinInetAdTest, ABodyThatNeverEndsIsCutOffByTheDeadline) {
  Reply reply;
  reply.body = "ADTarnwick";
  reply.trickleMs = 100;  // always within the receive time-out, never done
  server_.setReply(reply);
  const auto client = makeWin32HttpClient(kHttpAgent, 500);
  const HttpResponse response = timedGet(*client, server_.url("/ad/kpl/"), "trickling body");
  EXPECT_EQ(response.status, HttpStatus::TimedOut);
}

TEST_F(WinInetAdTest, ABodyFarLongerThanALineIsRefused) {
  Reply reply;
  reply.body = "AD" + std::string(kHttpBodyLimit + 100, 'x');
  server_.setReply(reply);
  const HttpResponse response = http_->get(server_.url("/ad/kpl/"));
  EXPECT_EQ(response.status, HttpStatus::OtherFailure);
  EXPECT_EQ(FetchAdText(*http_, *codePage_, server_.url("/ad/kpl/")), "");
}

TEST_F(WinInetAdTest, OnlyPlainHttpAddressesGoOut) {
  Reply reply;
  reply.body = "ADnever";
  server_.setReply(reply);
  const std::string port = std::to_string(closedPort());
  for (const std::string& url : {"ftp://127.0.0.1:" + port + "/ad/kpl/", std::string("file:///C:/windows/win.ini"),
                                 "https://127.0.0.1:" + port + "/ad/kpl/", server_.url("/ad/kpl/\r\nX-Injected: 1"),
                                 server_.url("/ad/kpl/ x"), std::string("http://")}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(http_->get(url).status, HttpStatus::BadAddress);
  }
  EXPECT_TRUE(server_.requests().empty());
}

// ---- The line on a real window ----

class AdLineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    appFolder_ = fromWide(temp) + "TarnwickAdLine" + std::to_string(GetCurrentProcessId());
    std::filesystem::create_directories(std::filesystem::path(toWide(appFolder_)));
    forms_->registerControl("Command", commands_);
  }
  void TearDown() override {
    line_.reset();
    window_.reset();
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)));
  }

  bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    while (!done()) {
      if (static_cast<int>(end - GetTickCount()) <= 0) return false;
      forms_->doEvents();
      Sleep(5);
    }
    return true;
  }
  void pump(int milliseconds) { pumpUntil([] { return false; }, milliseconds); }

  // The pixels of the label as the screen shows them.
  std::vector<int64_t> labelPixels(forms::Label& label) {
    pump(150);
    const Rect place = label.bounds();
    const Rect window = window_->bounds();
    GdiSurface shot;
    shot.resize(place.right - place.left, place.bottom - place.top);
    HDC screen = GetDC(nullptr);
    BitBlt(shot.dc(), 0, 0, shot.width(), shot.height(), screen, window.left + place.left, window.top + place.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    std::vector<int64_t> pixels;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) pixels.push_back(shot.getPixel(x, y));
    return pixels;
  }

  Win32Platform platform_;
  std::string appFolder_;
  Win32CommandFactory commands_;
  std::unique_ptr<forms::Forms> forms_ = forms::makeWin32Forms();
  std::unique_ptr<forms::Window> window_;
  std::unique_ptr<AdLine> line_;
};

TEST_F(AdLineWindowTest, TheScanWindowShowsTheLineFromTheConfiguredSiteAndOnlyItsFirstLine) {
  LocalServer server;
  Reply reply;
  reply.body = "ADTarnwick 3.8 is out";
  server.setReply(reply);
  RelocatedSystemInfo system(platform_.ports().system, appFolder_);
  Ports& real = platform_.ports();
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};
  ASSERT_TRUE(WriteIniString(ports.profile, appFolder_ + "\\ro.ini", kSectionSettings, kKeyWebSite, server.site() + "/"));
  const auto http = makeWin32HttpClient(kHttpAgent);
  MemoryShell shell;
  shell.handlers.insert("http:");

  const ScanWindowSkin skin = paintScanWindowSkin(*forms_, forms_->displayDpi());
  const auto start = Clock::now();
  window_ = forms_->loadWindow(kFormRepairDefinition);
  line_ = std::make_unique<AdLine>(*forms_, *window_, ports, *http, shell);
  auto& ad = window_->get<forms::Label>("LabelAd");
  auto& timer = window_->get<forms::Timer>("TimerAd");
  window_->setBackground(skin.background);
  window_->show();
  ASSERT_TRUE(pumpUntil([&] { return ad.visible(); }, 10000));
  EXPECT_GT(secondsSince(start), 2.9);  // one 3000 ms interval after the load
  EXPECT_EQ(ad.caption(), "Tarnwick 3.8 is out");
  EXPECT_FALSE(timer.enabled());
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests().front().rfind("GET /ad/kpl/ HTTP/1.1\r\n", 0), 0u);

  // The label shows its first line only: what follows a line end, or what does not fit on the
  // first line, leaves its pixels as they are.
  ad.setCaption("Tarnwick 3.8");
  const std::vector<int64_t> firstLine = labelPixels(ad);
  ad.setCaption("Tarnwick 3.8\r\nsecond line");
  EXPECT_EQ(labelPixels(ad), firstLine);
  ad.setCaption("Tarnwick");
  EXPECT_NE(labelPixels(ad), firstLine);  // the comparison does see the text
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  ad.setCaption(words);
  const std::vector<int64_t> longLine = labelPixels(ad);
  ad.setCaption(words + "and still more words");
  EXPECT_EQ(labelPixels(ad), longLine);

  ad.onClick();  // what the toolkit runs for a click on the line
  EXPECT_EQ(shell.opened, std::vector<std::string>{server.site() + "/ad/kpl/page/"});
  window_->close();
}

// Whatever the site does, the line never holds the window: a server that trickles its status
// line and headers a byte at a time, one that accepts and never answers, and a host name that
// does not resolve. Clicks are answered at once while requests are in flight, and a window
// closed during a request closes at once.
TEST_F(AdLineWindowTest, NoServerHoldsTheWindow) {
  LocalServer trickling;
  Reply slowHead;
  slowHead.headTrickleMs = 2000;
  trickling.setReply(slowHead);
  LocalServer silent;
  Reply nothing;
  nothing.answer = false;
  silent.setReply(nothing);
  struct Case {
    const char* name;
    std::string site;
    bool hangs;
  } cases[] = {
      {"status line and headers a byte every 2 s", trickling.site(), true},
      {"accepts and never answers", silent.site(), true},
      {"a host name that does not resolve", "http://tarnwick-no-such-host.invalid", false},
  };
  const auto http = makeWin32HttpClient(kHttpAgent);
  MemoryShell shell;
  RelocatedSystemInfo system(platform_.ports().system, appFolder_);
  Ports& real = platform_.ports();
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};
  // What closing the window costs here with no request at all (under Wine without a window
  // manager, the unmapping of a top-level window waits a while for one).
  double baseline = 0;
  {
    MainWindow idle(*forms_, ports, shell, *http, [] {});
    idle.window().show();
    pump(300);
    const auto closing = Clock::now();
    idle.window().close();
    baseline = secondsSince(closing);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteIniString(ports.profile, appFolder_ + "\\ro.ini", kSectionSettings, kKeyWebSite, c.site));
    auto main = std::make_unique<MainWindow>(*forms_, ports, shell, *http, [] {});
    forms::Window& w = main->window();
    // Ticks far more often than the window's own 5 s, so many fall while a request is in flight.
    w.get<forms::Timer>("TimerAd").setInterval(100);
    w.show();
    ASSERT_TRUE(pumpUntil([&] { return main->adLine().fetching(); }, 2000));
    const HWND hwnd = dynamic_cast<forms::Win32Node&>(w).hwnd();
    // A user clicks the page selectors, restore and scan in turn, while the request hangs.
    auto& restorePage = w.get<forms::Panel>("Picture4");
    double slowest = 0;
    std::vector<double> answered;
    for (int i = 0; i < 6; ++i) {
      const bool toRestore = i % 2 == 0;
      const POINT at = testing::inWindow(hwnd, 100, (toRestore ? 169 : 134) + 18);
      SetCursorPos(at.x, at.y);
      testing::sendMouseButton(MOUSEEVENTF_MOVE);  // a zero move, so the window hears of it
      pump(60);
      testing::sendMouseButton(MOUSEEVENTF_LEFTDOWN);
      testing::sendMouseButton(MOUSEEVENTF_LEFTUP);
      const auto sent = Clock::now();
      ASSERT_TRUE(pumpUntil([&] { return restorePage.visible() == toRestore; }, 5000)) << "click " << i;
      answered.push_back(secondsSince(sent));
      slowest = std::max(slowest, answered.back());
      pump(300);
    }
    std::sort(answered.begin(), answered.end());
    const double median = answered[answered.size() / 2];
    std::printf("[ info     ] %s: clicks answered in %.0f ms (median), %.0f ms (slowest)\n", c.name, median * 1000,
                slowest * 1000);
    // A fetch on the window's thread would hold a click for seconds (the trickling head sends a
    // byte every 2 s, the silent server holds it to the 9 s deadline). A saturated machine
    // delays clicks too: here up to a few hundred milliseconds, well short of that.
    EXPECT_LT(median, 0.5);
    EXPECT_LT(slowest, 1.5);
    EXPECT_FALSE(w.get<forms::Label>("LabelAd").visible());
    // A request that hangs is still in flight: it held nothing, and the ticks start no other.
    if (c.hangs) EXPECT_TRUE(main->adLine().fetching());

    // Closed with a request in flight: nothing waits for it.
    const auto closing = Clock::now();
    w.close();
    main.reset();
    const double took = secondsSince(closing);
    std::printf("[ info     ] closed in %.0f ms (%.0f ms with no request)\n", took * 1000, baseline * 1000);
    EXPECT_LT(took, baseline + 0.1);
  }
  // Late answers of the closed windows' requests are dropped; nothing is left to reach them.
  pump(200);
}

}  // namespace
}  // namespace tarnwick
