// The main window put together on the headless toolkit: the scan window it opens, one at a
// time, and a close the system asks for while that window works.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include "platform/memory/fake_http.h"
#include "platform/memory/headless_forms.h"
#include "platform/memory/memory_shell.h"
#include "support/headless_command.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using forms::HeadlessForms;
using forms::HeadlessPicture;
using forms::HeadlessWindow;
using forms::MessageAnswer;
using testing::HeadlessCommandButton;

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() { forms.registerControl("Command", commands); }

  std::unique_ptr<MainWindow> open() {
    auto w = std::make_unique<MainWindow>(forms, world.ports(), shell, http, [this] { ++processEnds; });
    w->window().show();
    return w;
  }
  static HeadlessWindow& hw(forms::Window& w) { return static_cast<HeadlessWindow&>(w); }
  static bool click(forms::Window& w, const char* button) {
    return static_cast<HeadlessCommandButton&>(w.get<forms::Button>(button)).click();
  }
  static bool clickPicture(forms::Window& w, const char* name, int element) {
    return static_cast<HeadlessPicture&>(w.get<forms::Picture>(name, element)).click();
  }

  testing::PortableWorld world;
  FakeHttp http;
  MemoryShell shell;
  HeadlessForms forms;
  testing::HeadlessCommandFactory commands;
  int processEnds = 0;
};

TEST_F(MainWindowTest, NothingOnTheMainWindowActsWhileTheScanWindowLoads) {
  // A long history: the scan window's load yields once per line.
  std::string history;
  for (int i = 0; i < 50; ++i) history += "C:\\Old\\" + std::to_string(i) + ".exe\r\n";
  world.touch("C:\\Tarnwick\\history.log", history);
  auto main = open();
  int acted = 0;
  bool loading = false;
  forms.duringDoEvents = [&] {
    if (!loading) return;
    // A second "立刻扫描" (the mouse, or Space on the focused button), the exit button and a page
    // selector, each inside the load.
    acted += click(main->window(), "CommandScanNow");
    acted += clickPicture(main->window(), "ImageExit", 0);
    acted += clickPicture(main->window(), "ImageRestore", 0);
  };
  int sessions = 0;
  for (int i = 0; i < 2; ++i) {
    forms.scriptSession([&](HeadlessWindow& scan) {
      ++sessions;
      loading = false;
      scan.close();
    });
  }
  loading = true;
  EXPECT_TRUE(click(main->window(), "CommandScanNow"));
  forms.duringDoEvents = nullptr;

  EXPECT_EQ(sessions, 1);
  EXPECT_EQ(acted, 0);
  EXPECT_EQ(processEnds, 0);
  EXPECT_FALSE(main->window().closed());
  EXPECT_EQ(main->scanWindow(), nullptr);
  // Closed: the main window takes input again, and the next click opens the next window.
  EXPECT_TRUE(main->window().enabled());
  EXPECT_TRUE(click(main->window(), "CommandScanNow"));
  EXPECT_EQ(sessions, 2);
}

TEST_F(MainWindowTest, ASystemCloseDuringAScanIsRefusedAndAfterItEndsTheProgram) {
  for (int i = 0; i < 30; ++i) {
    world.registry.setString(kHkeyCurrentUser, "Software\\K" + std::to_string(100 + i), "v",
                             "C:\\Gone\\" + std::to_string(i) + ".exe");
  }
  auto main = open();
  bool asked = false;
  forms.scriptSession([&](HeadlessWindow& scan) {
    ScanWindow& sw = *main->scanWindow();
    sw.logic().setPumpInterval(0);
    forms.duringDoEvents = [&] {
      if (asked || !sw.logic().scanning()) return;
      asked = true;
      // Task Manager's End task reaches the main window while the walk is on the stack.
      hw(main->window()).requestClose();
      EXPECT_FALSE(scan.closed());
      EXPECT_FALSE(main->window().closed());
    };
    forms.answerNext(MessageAnswer::Ok);  // "请停止扫描后再退出。"
    forms.answerNext(MessageAnswer::Ok);  // the summary
    forms.advanceTime(100);               // the auto-start runs the whole scan
    forms.duringDoEvents = nullptr;
    EXPECT_EQ(processEnds, 0);
    // The scan over, the same request closes the scan window and ends the program.
    hw(main->window()).requestClose();
    EXPECT_TRUE(scan.closed());
  });
  EXPECT_TRUE(click(main->window(), "CommandScanNow"));

  ASSERT_TRUE(asked);
  ASSERT_GE(forms.messages().size(), 2u);
  EXPECT_EQ(forms.messages()[0].text, "请停止扫描后再退出。");
  EXPECT_EQ(forms.messages()[0].title, "Tarnwick");
  EXPECT_NE(forms.messages()[1].text.find("共发现： 30 个错误。"), std::string::npos);
  EXPECT_EQ(processEnds, 1);
  EXPECT_TRUE(main->window().closed());
}

// The windows' pictures are painted at the scale the window is laid out at, so the toolkit shows
// them pixel for pixel: at the display's scale when it opens, the owner's for the scan window, and
// anew when the window moves to a display of another scale.
TEST_F(MainWindowTest, PicturesArePaintedAtTheScaleOfTheirWindow) {
  forms.screenDpi = 144;
  auto main = open();
  forms::Window& w = main->window();
  auto size = [](const forms::ImagePtr& image) { return Point{image->width(), image->height()}; };
  EXPECT_EQ(w.dpi(), 144);
  EXPECT_EQ(size(w.background()), (Point{1179, 836}));
  EXPECT_EQ(size(w.get<forms::Picture>("ImageScanner", 2).image()), (Point{299, 54}));
  EXPECT_EQ(size(w.get<forms::Picture>("ImageCheck", 3).image()), (Point{24, 24}));

  hw(w).moveToDisplayOf(192);
  EXPECT_EQ(size(w.background()), (Point{1572, 1114}));
  EXPECT_EQ(size(w.get<forms::Picture>("ImageExit", 1).image()), (Point{56, 30}));
  EXPECT_EQ(size(w.get<forms::Picture>("ImageCaption").image()), (Point{1362, 50}));

  forms.scriptSession([&](HeadlessWindow& scan) {
    EXPECT_EQ(scan.dpi(), 192);
    EXPECT_EQ(size(scan.background()), (Point{1572, 1114}));
    scan.moveToDisplayOf(120);
    EXPECT_EQ(size(scan.background()), (Point{983, 696}));
    EXPECT_EQ(size(scan.get<forms::Picture>("ImageCaption").image()), (Point{875, 31}));
    scan.get<forms::Timer>("TimerRunScan").setEnabled(false);
    scan.close();
  });
  ASSERT_TRUE(click(w, "CommandScanNow"));
}

}  // namespace
}  // namespace tarnwick
