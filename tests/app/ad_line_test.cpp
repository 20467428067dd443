// The advertisement line on the headless toolkit and a scripted HTTP client: the marker, the
// text after it, the decoding of the whole body, the retries, the stop after the first line, the
// clicks, and the web site that ro.ini may name, on both windows' real definitions.
#include "app/ad_line.h"

#include <gtest/gtest.h>

#include "app/form_repair.h"
#include "app/form_scanner.h"
#include "app/scan_window.h"
#include "platform/memory/fake_http.h"
#include "platform/memory/headless_forms.h"
#include "platform/memory/memory_shell.h"
#include "platform/text.h"
#include "repair/settings_store.h"
#include "support/headless_command.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using forms::HeadlessForms;
using forms::HeadlessLabel;
using forms::HeadlessTimer;
using forms::HeadlessWindow;
using testing::PortableWorld;

constexpr const char* kIni = "C:\\Tarnwick\\ro.ini";
const std::string kSite = "http://www.tarnwick.example";
const std::string kAdUrl = kSite + "/ad/kpl/";

// A system whose narrow code page is UTF-8 (code page 65001): its characters take up to four
// bytes, so a read boundary falls inside one easily, and a piece decoded on its own shows
// U+FFFD where the character should be.
class Utf8CodePage final : public CodePage {
 public:
  bool toNarrow(std::string_view utf8, std::string& out) const override {
    out.assign(utf8);
    return true;
  }
  std::string fromNarrow(std::string_view bytes) const override { return utf16ToUtf8(utf8ToUtf16(bytes)); }
  size_t narrowSize(std::u16string_view text) const override { return utf16ToUtf8(text).size(); }
};

// Whether some piece ends inside a UTF-8 character: the case the decoding must survive.
bool cutsACharacter(const std::vector<std::string>& pieces) {
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    const auto next = static_cast<unsigned char>(pieces[i + 1].front());
    if ((next & 0xC0) == 0x80) return true;
  }
  return false;
}

TEST(FetchAdText, JudgesTheBodyByItsMarkerAlone) {
  struct Case {
    const char* name;
    std::string body;
    std::string text;
  } cases[] = {
      {"upper-case marker", "ADTarnwick 3.8 is out", "Tarnwick 3.8 is out"},
      {"lower-case marker", "adTarnwick", "Tarnwick"},
      {"mixed-case marker", "aDx", "x"},
      {"the marker alone", "AD", ""},
      {"an empty body", "", ""},
      {"one letter", "A", ""},
      {"no marker", "Tarnwick 3.8 is out", ""},
      {"marker not at the very start", " ADTarnwick", ""},
      {"marker further in", "<html>AD</html>", ""},
      {"spaces after the marker kept", "AD  two spaces  ", "  two spaces  "},
      {"a line end right after the marker", "AD\r\nsecond line", "\r\nsecond line"},
      {"every line kept", "ADfirst\r\nsecond\r\n", "first\r\nsecond\r\n"},
      // Windows-1252, the portable world's code page: 0xE9 is é.
      {"decoded from the code page", "AD caf\xE9", " caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttp http;
    Cp1252CodePage codePage;
    http.answer(kAdUrl, c.body);
    EXPECT_EQ(FetchAdText(http, codePage, kAdUrl), c.text);
    EXPECT_EQ(http.requested, std::vector<std::string>{kAdUrl});
  }
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(FetchAdText, DecodesTheWholeBodyWhereverTheReadsCutIt) {
  const std::string chinese = "广告：Tarnwick 注册表清理 3.8 版，更快更稳。";
  struct Case {
    const char* name;
    std::string body;
    size_t pieceSize;
  } cases[] = {
      // The first character after the padding starts at byte 1023: the first read ends inside it.
      {"a character across the first 1024-byte boundary", "AD" + std::string(1021, 'x') + chinese, kHttpReadSize},
      // Three bytes a character from byte 2 on: the boundaries at 1024 and 3072 fall inside one.
      {"a long text of Chinese alone", "AD" + repeated("注册表清理", 300), kHttpReadSize},
      {"one byte a read", "AD" + chinese, 1},
      {"short reads of seven bytes", "AD" + chinese + chinese, 7},
  };
  Utf8CodePage codePage;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttp http;
    http.answer(kAdUrl, c.body, c.pieceSize);
    ASSERT_TRUE(cutsACharacter(http.get(kAdUrl).pieces));  // the fixture does cut one
    EXPECT_EQ(FetchAdText(http, codePage, kAdUrl), c.body.substr(2));
  }
}

TEST(FetchAdText, AnyFailureGivesNoText) {
  for (HttpStatus status : {HttpStatus::CannotConnect, HttpStatus::TimedOut, HttpStatus::BadAddress,
                            HttpStatus::OtherFailure}) {
    SCOPED_TRACE(static_cast<int>(status));
    Cp1252CodePage codePage;
    FakeHttp http;
    http.fail(kAdUrl, status);
    EXPECT_EQ(FetchAdText(http, codePage, kAdUrl), "");
    // Cut short while reading: what arrived carries the marker, but it is not the whole line.
    http.failWhileReading(kAdUrl, "ADTarnwick 3.8 is out", 10, status);
    ASSERT_EQ(http.get(kAdUrl).body(), "ADTarnwick");
    EXPECT_EQ(FetchAdText(http, codePage, kAdUrl), "");
  }
}

TEST(WebSite, OnlyAPlainHttpAddressOfAHostIsTaken) {
  struct Case {
    std::string text;
    std::optional<std::string> site;
  } cases[] = {
      {"http://ads.example.org", "http://ads.example.org"},
      {"http://ads.example.org/", "http://ads.example.org"},
      {"HTTP://Ads.Example.org", "http://Ads.Example.org"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://localhost:65535/", "http://localhost:65535"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"http://x-1.example", "http://x-1.example"},
      {"https://ads.example.org", std::nullopt},
      {"ftp://ads.example.org", std::nullopt},
      {"file:///C:/Windows/notepad.exe", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"ads.example.org", std::nullopt},
      {"http:/ads.example.org", std::nullopt},
      {"http://", std::nullopt},
      {"http:///", std::nullopt},
      {"", std::nullopt},
      {"http://ads.example.org/ad/", std::nullopt},
      {"http://ads.example.org//", std::nullopt},
      {"http://ads.example.org?x=1", std::nullopt},
      {"http://ads.example.org#top", std::nullopt},
      {"http://user:pw@ads.example.org", std::nullopt},
      {"http://ads.example.org@evil.example", std::nullopt},
      {"http://ads.example.org\\evil", std::nullopt},
      {"http://ads.example.org%2fevil", std::nullopt},
      {"http://ads.example.org\r\nHost: evil.example", std::nullopt},
      {"http://ads.example.org\n", std::nullopt},
      {"http://ads example.org", std::nullopt},
      {"http://ads.example.org:", std::nullopt},
      {"http://ads.example.org:0", std::nullopt},
      {"http://ads.example.org:65536", std::nullopt},
      {"http://ads.example.org:80:81", std::nullopt},
      {"http://ads.example.org:8o", std::nullopt},
      {"http://-ads.example.org", std::nullopt},
      {"http://ads-.example.org", std::nullopt},
      {"http://ads..example.org", std::nullopt},
      {"http://ads.example.org.", std::nullopt},
      {"http://" + std::string(64, 'a') + ".example", std::nullopt},
      {"http://" + std::string(63, 'a') + ".example", "http://" + std::string(63, 'a') + ".example"},
      {"http://[::1", std::nullopt},
      {"http://[]", std::nullopt},
      {"http://[evil.example]", std::nullopt},
      {"http://[::1]x", std::nullopt},
      {"http://caf\xC3\xA9.example", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseWebSite(c.text), c.site);
  }
}

TEST(WebSite, TheBuiltInSiteIsTheReservedNameThatNeverResolves) {
  EXPECT_EQ(std::string(kBuiltInWebSite), kSite);
  EXPECT_EQ(parseWebSite(kBuiltInWebSite), kSite);
}

TEST(WebSite, RoIniReplacesTheBuiltInSiteOnlyWithAValidAddress) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // nothing: no WebSite key at all
    std::string site;
  } cases[] = {
      {"no key", std::nullopt, kSite},
      {"empty", "", kSite},
      {"a valid address", "http://ads.example.org:8080/", "http://ads.example.org:8080"},
      {"spaces around it", "   http://ads.example.org   ", "http://ads.example.org"},
      {"another scheme", "https://ads.example.org", kSite},
      {"a path", "http://ads.example.org/elsewhere/", kSite},
      {"user information", "http://me@ads.example.org", kSite},
      // ReadIniString gives at most 254 characters: a value that long may have been cut.
      {"possibly cut", "http://" + std::string(247, 'a'), kSite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortableWorld world;
    if (c.stored) {
      ASSERT_TRUE(WriteIniString(world.profile, kIni, kSectionSettings, kKeyWebSite, *c.stored));
    }
    EXPECT_EQ(readWebSite(world.ports()), c.site);
    const AdAddresses addresses(readWebSite(world.ports()));
    EXPECT_EQ(addresses.advertisement, c.site + "/ad/kpl/");
    EXPECT_EQ(addresses.advertisementPage, c.site + "/ad/kpl/page/");
    EXPECT_EQ(addresses.homePage, c.site + "/");
  }
}

// ---- The line on the windows' own definitions ----

struct WindowCase {
  const char* name;
  const char* definition;
  int interval;
  bool homePage;
};
const WindowCase kWindows[] = {
    {"main window", kFormScannerDefinition, 5000, true},
    {"scan window", kFormRepairDefinition, 3000, false},
};

class AdLineTest : public ::testing::Test {
 protected:
  AdLineTest() {
    forms.registerControl("Command", commands);
    shell.handlers.insert("http:");
  }

  void open(const WindowCase& c) {
    line.reset();
    window = forms.load(c.definition);
    line = std::make_unique<AdLine>(forms, *window, world.ports(), http, shell);
    window->show();
  }
  HeadlessLabel& labelAd() { return window->get<HeadlessLabel>("LabelAd"); }
  HeadlessTimer& timerAd() { return window->get<HeadlessTimer>("TimerAd"); }

  PortableWorld world;
  FakeHttp http;
  MemoryShell shell;
  HeadlessForms forms;
  testing::HeadlessCommandFactory commands;
  std::unique_ptr<HeadlessWindow> window;
  std::unique_ptr<AdLine> line;
};

TEST_F(AdLineTest, FetchesOneIntervalAfterLoadRetriesUntilALineArrivesThenStops) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    http = FakeHttp{};
    open(c);
    EXPECT_FALSE(labelAd().visible());
    forms.advanceTime(c.interval - 1);
    EXPECT_TRUE(http.requested.empty());
    // No network: each tick asks once, the line stays hidden and the timer runs on.
    forms.advanceTime(1);
    EXPECT_EQ(http.requestsOf(kAdUrl), 1);
    forms.advanceTime(4 * c.interval);
    EXPECT_EQ(http.requestsOf(kAdUrl), 5);
    EXPECT_FALSE(labelAd().visible());
    EXPECT_TRUE(timerAd().enabled());
    // Answers without a line do the same.
    for (const char* body : {"AD", "<html>Not found</html>", ""}) {
      SCOPED_TRACE(body);
      http.answer(kAdUrl, body);
      const int before = http.requestsOf(kAdUrl);
      forms.advanceTime(c.interval);
      EXPECT_EQ(http.requestsOf(kAdUrl), before + 1);
      EXPECT_FALSE(labelAd().visible());
      EXPECT_TRUE(timerAd().enabled());
    }
    http.answer(kAdUrl, "adTarnwick 3.8: faster scans");
    forms.advanceTime(c.interval);
    EXPECT_TRUE(labelAd().visible());
    EXPECT_EQ(labelAd().caption(), "Tarnwick 3.8: faster scans");
    EXPECT_FALSE(timerAd().enabled());
    // Shown: no further request, and the text never changes.
    const size_t requests = http.requested.size();
    http.answer(kAdUrl, "ADanother line");
    forms.advanceTime(10 * c.interval);
    EXPECT_EQ(http.requested.size(), requests);
    EXPECT_EQ(labelAd().caption(), "Tarnwick 3.8: faster scans");
  }
}

TEST_F(AdLineTest, TheLabelGetsTheWholeTextAndShowsItsFirstLine) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    open(c);
    http.answer(kAdUrl, "AD\r\nsecond line");
    forms.advanceTime(c.interval);
    EXPECT_TRUE(labelAd().visible());
    EXPECT_EQ(labelAd().caption(), "\r\nsecond line");  // its first line is the empty one
    // One text line high and broken between words: only the first line is seen (the pixels of
    // the real label are checked under Wine).
    const Rect b = labelAd().bounds();
    EXPECT_EQ(b.right - b.left, 436);
    EXPECT_EQ(b.bottom - b.top, 12);
    EXPECT_TRUE(labelAd().spec().wordWrap);
    EXPECT_EQ(labelAd().foreColor(), rgb(255, 128, 0));
  }
}

TEST_F(AdLineTest, ClicksOpenTheAdvertisementPageAndTheHomePage) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    shell.opened.clear();
    open(c);
    // Hidden, the line cannot be clicked.
    EXPECT_FALSE(labelAd().click());
    EXPECT_TRUE(shell.opened.empty());
    http.answer(kAdUrl, "ADline");
    forms.advanceTime(c.interval);
    ASSERT_TRUE(labelAd().click());
    std::vector<std::string> expected{kSite + "/ad/kpl/page/"};
    if (c.homePage) {
      auto& home = window->get<HeadlessLabel>("LabelHomePage");
      EXPECT_EQ(home.caption(), kSite);
      ASSERT_TRUE(home.click());
      expected.push_back(kSite + "/");
    }
    EXPECT_EQ(shell.opened, expected);
    // Both through the desktop's shell, so the browser does not run with the program's rights.
    EXPECT_EQ(shell.openedAsDesktopUser, expected);
    shell.openedAsDesktopUser.clear();
  }
}

TEST_F(AdLineTest, ARequestInFlightHoldsNothingAndItsAnswerNeverReachesAClosedWindow) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    http = FakeHttp{};
    http.holdAsync = true;
    http.answer(kAdUrl, "ADlate line");
    open(c);
    forms.advanceTime(c.interval);
    EXPECT_TRUE(line->fetching());
    // The tick returned at once; later ticks start no second request while one is on its way.
    forms.advanceTime(3 * c.interval);
    EXPECT_EQ(http.requestsOf(kAdUrl), 1);
    EXPECT_EQ(http.releaseHeld(), 1u);
    EXPECT_FALSE(labelAd().visible());  // the answer waits for the window's own thread
    EXPECT_EQ(forms.runPosted(), 1u);
    EXPECT_TRUE(labelAd().visible());
    EXPECT_EQ(labelAd().caption(), "late line");

    // The window closes with a request in flight: nothing waits, and the late answer is dropped
    // before it is posted.
    open(c);
    forms.advanceTime(c.interval);
    ASSERT_EQ(http.heldRequests(), 1u);
    line.reset();
    window->close();
    EXPECT_EQ(http.releaseHeld(), 1u);
    EXPECT_EQ(forms.pendingPosts(), 0u);

    // Posted, but the line went before the window's thread ran it.
    open(c);
    forms.advanceTime(c.interval);
    http.releaseHeld();
    ASSERT_EQ(forms.pendingPosts(), 1u);
    line.reset();
    EXPECT_EQ(forms.runPosted(), 1u);
    EXPECT_FALSE(labelAd().visible());
  }
}

TEST_F(AdLineTest, RoIniWebSiteMovesAllThreeAddresses) {
  const std::string site = "http://127.0.0.1:8080";
  ASSERT_TRUE(WriteIniString(world.profile, kIni, kSectionSettings, kKeyWebSite, site + "/"));
  open(kWindows[0]);
  http.answer(site + "/ad/kpl/", "ADfrom the configured site");
  forms.advanceTime(5000);
  EXPECT_EQ(http.requested, std::vector<std::string>{site + "/ad/kpl/"});
  EXPECT_EQ(labelAd().caption(), "from the configured site");
  auto& home = window->get<HeadlessLabel>("LabelHomePage");
  EXPECT_EQ(home.caption(), site);
  ASSERT_TRUE(labelAd().click());
  ASSERT_TRUE(home.click());
  EXPECT_EQ(shell.opened, (std::vector<std::string>{site + "/ad/kpl/page/", site + "/"}));
}

TEST_F(AdLineTest, AnInvalidWebSiteIsIgnored) {
  ASSERT_TRUE(WriteIniString(world.profile, kIni, kSectionSettings, kKeyWebSite, "file:///C:/Windows/notepad.exe"));
  open(kWindows[0]);
  http.answer(kAdUrl, "ADline");
  forms.advanceTime(5000);
  EXPECT_EQ(http.requested, std::vector<std::string>{kAdUrl});
  ASSERT_TRUE(labelAd().click());
  ASSERT_TRUE(window->get<HeadlessLabel>("LabelHomePage").click());
  EXPECT_EQ(shell.opened, (std::vector<std::string>{kSite + "/ad/kpl/page/", kSite + "/"}));
}

// The scan window as the program opens it: each opening waits, fetches and shows anew.
TEST_F(AdLineTest, EachOpeningOfTheScanWindowFetchesAgain) {
  const ScanWindowSkin skin = paintScanWindowSkin(forms, forms.displayDpi());
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    http = FakeHttp{};
    ScanWindow w(forms, world.ports(), http, shell, nullptr, skin);
    w.window().show();
    auto& ad = static_cast<HeadlessLabel&>(w.window().get<forms::Label>("LabelAd"));
    EXPECT_FALSE(ad.visible());
    forms.advanceTime(3000);
    EXPECT_EQ(http.requestsOf(kAdUrl), 1);
    EXPECT_FALSE(ad.visible());
    http.answer(kAdUrl, "ADopening " + std::to_string(opening));
    forms.advanceTime(3000);
    EXPECT_TRUE(ad.visible());
    EXPECT_EQ(ad.caption(), "opening " + std::to_string(opening));
    // The chrome's hover underline still works on the bound label.
    ad.pointerMove({3, 3});
    EXPECT_TRUE(ad.underline());
    forms.advanceTime(30000);
    EXPECT_EQ(http.requestsOf(kAdUrl), 2);
    w.window().close();
  }
}

}  // namespace
}  // namespace tarnwick
