// The headless forms toolkit and the definitions both toolkits build windows from.
#include "platform/memory/headless_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_command.h"

namespace tarnwick::forms {
namespace {

using testing::HeadlessCommandButton;
using testing::HeadlessCommandFactory;

// The window exercises most control kinds: three ImageExit elements indexed 0 to 2, one declared
// as Image yet fetched through array<Picture>; a panel whose Tahoma font reaches the label and
// hosted button inside it; keys in mixed case such as Caption and XpType; CJK captions; and
// CommandStop and the timer disabled by their settings.
const char* const kWindow = R"(
begin Form FormTest 10 20 400 300
  caption = "Tarnwick"
  font = font("SimSun", 9)
  taskbar = false
  begin Label LabelCaption 32 8 100 12
    caption = "Tarnwick"
    transparent = true
    forecolor = 16777215
  end
  begin Picture ImageCaption 32 0 300 25
  end
  begin Picture ImageExit 352 6 28 15
    index = 0
  end
  begin Picture ImageExit 300 60 28 15
    index = 1
    visible = false
  end
  begin Image ImageExit 300 80 28 15
    index = 2
    visible = false
  end
  begin Label lblStatus 300 48 60 20
    caption = "0"
    font = font("Verdana", 14.25, bold)
    forecolor = 255
    alignment = "right"
  end
  begin ListBox ListKey 16 60 150 100
    caption = "错误项目"
  end
  begin CheckBox CheckBackupBeforeFix 180 60 200 17
    caption = "修复错误前进行备份"
    checked = true
  end
  begin Panel Picture1 180 90 200 120
    font = font("Tahoma", 8)
    begin Command CommandStart 8 8 97 25
      Caption = "扫描"
      XpType = 2
    end
    begin Command CommandStop 110 8 97 25
      Caption = "停止"
      Enabled = false
    end
    begin Label LabelAd 8 40 180 12
      visible = false
      handpointer = true
      forecolor = 33023
    end
  end
  begin Timer TimerRunScan 0 0 0 0
    interval = 100
    enabled = false
  end
end
)";

class FormsHeadlessTest : public ::testing::Test {
 protected:
  // Registering Command before any load makes Command entries build through this factory, which
  // the later casts to HeadlessCommandButton rely on.
  FormsHeadlessTest() { forms.registerControl("Command", commands); }
  // Loads kWindow unless other text is given; a non-null owner makes the new window owned, which
  // the modal, centring and taskbar tests use.
  std::unique_ptr<HeadlessWindow> load(const char* text = kWindow, HeadlessWindow* owner = nullptr) {
    return forms.load(text, owner);
  }
  // Declared before forms, so by the language's member order the factory is built first and
  // destroyed last, outliving the toolkit it was registered with.
  HeadlessCommandFactory commands;
  HeadlessForms forms;
};

TEST_F(FormsHeadlessTest, BuildsEveryControlWithItsSettings) {
  auto w = load();
  EXPECT_EQ(w->caption(), "Tarnwick");
  // A loaded window stays hidden until show(); taskbar = false in the definition arrives as
  // spec().taskbar.
  EXPECT_FALSE(w->visible());
  EXPECT_FALSE(w->spec().taskbar);

  std::vector<std::string> order;
  // controls() lists the form first, then each control in definition order, entering the panel
  // before moving on. Array elements carry an index of 0 or more, appended here so ImageExit shows
  // as three entries.
  for (Control* c : w->controls()) order.push_back(c->name() + (c->index() >= 0 ? std::to_string(c->index()) : ""));
  EXPECT_EQ(order, (std::vector<std::string>{"FormTest", "LabelCaption", "ImageCaption", "ImageExit0", "ImageExit1",
                                             "ImageExit2", "lblStatus", "ListKey", "CheckBackupBeforeFix", "Picture1",
                                             "CommandStart", "CommandStop", "LabelAd", "TimerRunScan"}));

  const FontSpec simSun{"SimSun", 9, false, false};
  // The name is given in lower case, so lookups ignore case.
  auto& status = w->get<HeadlessLabel>("lblstatus");
  EXPECT_EQ(status.caption(), "0");
  EXPECT_EQ(status.font(), (FontSpec{"Verdana", 14.25, true, false}));
  EXPECT_EQ(status.foreColor(), 255u);
  EXPECT_EQ(status.spec().alignment, TextAlignment::Right);
  // Bounds are left, top, right, bottom: 300 + 60 = 360 and 48 + 20 = 68.
  EXPECT_EQ(status.bounds(), (Rect{300, 48, 360, 68}));
  // A control with no font of its own takes the form's: SimSun 9, both flags off because the
  // definition named no bold.
  EXPECT_EQ(w->get<Label>("LabelCaption").font(), simSun);
  EXPECT_TRUE(w->get<HeadlessLabel>("LabelCaption").spec().transparent);

  auto& ad = w->get<HeadlessLabel>("LabelAd");
  EXPECT_FALSE(ad.visible());
  EXPECT_TRUE(ad.spec().handPointer);
  EXPECT_EQ(ad.font(), (FontSpec{"Tahoma", 8, false, false}));  // the panel's font

  EXPECT_EQ(w->get<HeadlessListBox>("ListKey").font(), simSun);
  auto& check = w->get<CheckBox>("CheckBackupBeforeFix");
  EXPECT_TRUE(check.checked());
  EXPECT_EQ(check.caption(), "修复错误前进行备份");

  // Elements come back in index order, so exit[1] is the one at 300,60, giving 300 + 28 = 328 and
  // 60 + 15 = 75.
  std::vector<Picture*> exit = w->array<Picture>("ImageExit");
  ASSERT_EQ(exit.size(), 3u);
  EXPECT_EQ(exit[1]->bounds(), (Rect{300, 60, 328, 75}));
  EXPECT_TRUE(exit[0]->visible());
  EXPECT_FALSE(exit[2]->visible());

  auto& timer = w->get<Timer>("TimerRunScan");
  EXPECT_EQ(timer.interval(), 100);
  EXPECT_FALSE(timer.enabled());
}

TEST_F(FormsHeadlessTest, HostedButtonsAreTheRealControlWithTheirSavedSettings) {
  auto w = load();
  // The same control answers both as the hosted HeadlessCommandButton and through the toolkit's
  // Button interface.
  auto& start = w->get<HeadlessCommandButton>("CommandStart");
  Button& stop = w->get<Button>("CommandStop");
  EXPECT_EQ(start.caption(), "扫描");
  EXPECT_EQ(start.command().xpType(), 2);
  EXPECT_EQ(start.command().font(), (FontSpec{"Tahoma", 8, false, false}));  // its container's font, ambient
  // Bounds stay in the panel's coordinates as written, 8 + 97 = 105 and 8 + 25 = 33, with no
  // offset for the panel at 180,90.
  EXPECT_EQ(start.bounds(), (Rect{8, 8, 105, 33}));
  EXPECT_FALSE(stop.enabled());

  int clicks = 0;
  start.onClick = [&] { ++clicks; };
  stop.onClick = [&] { ++clicks; };
  // Clicks are taken only once the window is shown; a taken click on CommandStart also gives it
  // the focus.
  w->show();
  EXPECT_TRUE(start.click());
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(w->get<HeadlessCommandButton>("CommandStop").click());  // disabled by its settings
  EXPECT_EQ(w->focused(), &start);

  // Changes through the wrapper reach the hosted command, and a disabled button refuses the click
  // without running onClick, so clicks stays at 1.
  start.setEnabled(false);
  EXPECT_FALSE(start.command().enabled());
  EXPECT_FALSE(start.click());
  start.setCaption("再扫描");
  EXPECT_EQ(start.command().caption(), "再扫描");
  EXPECT_EQ(clicks, 1);
}

// Every message names the window, FormTest, beside the fault: an unknown name, a control of
// another kind, an array fetched without an element, an element past the end, an index on a plain
// control, and an array of the wrong kind or name.
TEST_F(FormsHeadlessTest, LookUpsNameWhatIsWrong) {
  auto w = load();
  struct Case {
    std::function<void()> lookUp;
    const char* says;
  };
  const Case cases[] = {
      {[&] { w->get<Label>("NoSuchLabel"); }, "has no control named \"NoSuchLabel\""},
      {[&] { w->get<Label>("ListKey"); }, "\"ListKey\" is a ListBox, not a Label"},
      {[&] { w->get<Picture>("ImageExit"); }, "control array \"ImageExit\": name an element"},
      {[&] { w->get<Picture>("ImageExit", 3); }, "no element \"ImageExit\" (3)"},
      {[&] { w->get<ListBox>("ListKey", 0); }, "which is not a control array"},
      {[&] { w->get<Button>("TimerRunScan"); }, "is a Timer, not a Button"},
      {[&] { w->array<Label>("ImageExit"); }, "is a Picture, not a Label"},
      {[&] { w->array<Label>("Nothing"); }, "has no control named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    try {
      c.lookUp();
      ADD_FAILURE() << "found";
    } catch (const FormError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("FormTest"), std::string::npos) << e.what();
    }
  }
}

// Each definition is refused at load with a message naming the control or setting. Names clash
// when they differ only in case. 16777216 is one more than the 16777215 that kWindow accepts as a
// colour. A Panel takes neither decorative nor tabstop, while a Picture takes each alone but not
// both. An array may not mix Label with Picture.
TEST_F(FormsHeadlessTest, BadDefinitionsAreRefusedWithTheControlNamed) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"begin Label L 0 0 1 1\nend\n", "begins with a Form"},
      {"begin Form F 0 0 9 9\n begin Form G 0 0 1 1\n end\nend\n", "a Form cannot be inside"},
      {"begin Form F 0 0 9 9\n begin Gadget G 0 0 1 1\n end\nend\n", "\"G\": no control of the kind \"Gadget\""},
      {"begin Form F 0 0 9 9\n begin Label L 0 0 1 1\n  colour = 1\n end\nend\n", "\"colour\" is not a setting of a Label"},
      {"begin Form F 0 0 9 9\n begin Label L 0 0 1 1\n  forecolor = 16777216\n end\nend\n", "\"L\": the value of \"forecolor\" is not a colour"},
      {"begin Form F 0 0 9 9\n begin Label L 0 0 1 1\n  caption = 3\n end\nend\n", "\"L\": the value of \"caption\" is not a string"},
      {"begin Form F 0 0 9 9\n begin Label L 0 0 1 1\n  alignment = \"justify\"\n end\nend\n", "\"justify\" is not a value of \"alignment\""},
      {"begin Form F 0 0 9 9\n begin Picture P 0 0 1 1\n  font = font(\"A\", 9)\n end\nend\n", "\"font\" is not a setting of a Picture"},
      {"begin Form F 0 0 9 9\n begin Panel P 0 0 1 1\n  decorative = true\n end\nend\n", "\"decorative\" is not a setting of a Panel"},
      {"begin Form F 0 0 9 9\n begin Panel P 0 0 1 1\n  tabstop = true\n end\nend\n", "\"tabstop\" is not a setting of a Panel"},
      {"begin Form F 0 0 9 9\n begin Picture P 0 0 1 1\n  decorative = true\n  tabstop = true\n end\nend\n", "\"P\": a decorative picture cannot be a tab stop"},
      {"begin Form F 0 0 9 9\n begin Label L 0 0 1 1\n  begin Label M 0 0 1 1\n  end\n end\nend\n", "a Label cannot hold controls"},
      {"begin Form F 0 0 9 9\n begin Label L 0 0 1 1\n end\n begin ListBox l 0 0 1 1\n end\nend\n", "\"l\" is defined twice"},
      {"begin Form F 0 0 9 9\n begin Label L 0 0 1 1\n  index = 0\n end\n begin Label L 0 0 1 1\n end\nend\n", "both a control and a control array"},
      {"begin Form F 0 0 9 9\n begin Label L 0 0 1 1\n  index = 0\n end\n begin Picture L 0 0 1 1\n  index = 1\n end\nend\n", "mixes Label and Picture"},
      {"begin Form F 0 0 9 9\n begin Label L 0 0 1 1\n  index = -1\n end\nend\n", "\"index\" must be a whole number"},
      {"begin Form F 0 0 9 9\n begin Timer T 0 0 0 0\n  interval = -5\n end\nend\n", "interval must be 0 or more"},
      {"begin Form F 0 0 9 9\n  startposition = \"centre\"\nend\n", "not a value of \"startposition\""},
      {"begin Form F 0 0 9 9\n begin Command C 0 0 9 9\n  visible = 1\n end\nend\n", "\"C\": the value of \"visible\""},
      {"begin Form F 0 0 9 9\n begin Command C 0 0 9 9\n  XpType = \"two\"\n end\nend\n", "\"XpType\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      load(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const FormError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// A driven input counts only if the user could reach the control: window shown and enabled,
// control enabled, and it and its containers visible. Hiding the panel leaves the button's own
// visible flag set, so reach is worked out over the whole chain.
TEST_F(FormsHeadlessTest, DriversRefuseWhatTheUserCannotReach) {
  auto w = load();
  auto& list = w->get<HeadlessListBox>("ListKey");
  list.append("a");
  int clicks = 0;
  list.onClick = [&] { ++clicks; };
  EXPECT_FALSE(list.clickRow(0));  // the window is not shown yet
  w->show();
  EXPECT_TRUE(list.clickRow(0));
  EXPECT_FALSE(w->get<HeadlessLabel>("LabelAd").click());  // hidden
  w->get<Panel>("Picture1").setVisible(false);
  EXPECT_FALSE(w->get<HeadlessCommandButton>("CommandStart").click());  // inside a hidden panel
  EXPECT_TRUE(w->get<Button>("CommandStart").visible());  // its own flag stays
  list.setEnabled(false);
  EXPECT_FALSE(list.clickRow(0));
  w->setEnabled(false);
  EXPECT_FALSE(w->get<HeadlessCheckBox>("CheckBackupBeforeFix").click());
  EXPECT_EQ(clicks, 1);
}

// The pointer passes through a decorative picture, as through a picture with no window.
TEST_F(FormsHeadlessTest, ADecorativePictureTakesNoPointerInput) {
  // Mark and Strip differ only in decorative and position.
  auto w = load("begin Form F 0 0 90 90\n begin Picture Mark 0 0 16 16\n  decorative = true\n end\n"
                " begin Picture Strip 0 20 16 16\n end\nend\n");
  w->show();
  int clicks = 0;
  w->get<Picture>("Mark").onClick = [&] { ++clicks; };
  w->get<Picture>("Strip").onClick = [&] { ++clicks; };
  // Both a click and a pointer move over the decorative picture are refused, so only Strip's
  // handler runs.
  EXPECT_FALSE(w->get<HeadlessPicture>("Mark").click());
  EXPECT_FALSE(w->get<HeadlessPicture>("Mark").pointerMove(Point{2, 2}));
  EXPECT_TRUE(w->get<HeadlessPicture>("Strip").click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(FormsHeadlessTest, ListRowsSelectionAndToolTip) {
  auto w = load();
  w->show();
  auto& list = w->get<HeadlessListBox>("ListKey");
  std::vector<int> seen;
  // The handler reads the selection, so it records which row was current when onClick ran.
  list.onClick = [&] { seen.push_back(list.selectedRow()); };
  for (const char* row : {"Software\\A\\x", "Software\\B\\y", "Software\\C\\"}) list.append(row);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.selectedRow(), -1);
  // selectRow changes the selection without running onClick; clickRow selects and then runs it, so
  // the handler sees row 2.
  list.selectRow(1);  // silent
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(list.clickRow(2));
  EXPECT_EQ(seen, std::vector<int>{2});
  EXPECT_EQ(list.rowText(2), "Software\\C\\");
  list.setToolTipText(list.rowText(2));
  EXPECT_EQ(list.toolTipText(), "Software\\C\\");
  // Any row outside 0 to count - 1, including -1, throws std::out_of_range for reading, selecting
  // and clicking alike.
  EXPECT_THROW(list.rowText(3), std::out_of_range);
  EXPECT_THROW(list.selectRow(3), std::out_of_range);
  EXPECT_THROW(list.clickRow(-1), std::out_of_range);
  // clear empties the rows and resets the selection to -1.
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.selectedRow(), -1);
}

TEST_F(FormsHeadlessTest, CheckBoxClickToggles) {
  auto w = load();
  w->show();
  auto& check = w->get<HeadlessCheckBox>("CheckBackupBeforeFix");
  std::vector<bool> seen;
  check.onClick = [&] { seen.push_back(check.checked()); };
  // setChecked(false) runs no handler; each click flips the box before onClick runs, so the
  // handler sees true and then false.
  check.setChecked(false);  // silent
  EXPECT_TRUE(check.click());
  EXPECT_TRUE(check.click());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(FormsHeadlessTest, PointerEventsFollowThePressAndClickOnlyOnALeftReleaseOverTheWidget) {
  auto w = load();
  w->show();
  auto& pic = w->get<HeadlessPicture>("ImageExit", 0);
  std::vector<std::string> log;
  // record builds a handler logging a label, the button and the position; what points to a string
  // literal, so capturing it by value stays valid.
  auto record = [&](const char* what) {
    return [&log, what](const PointerEvent& e) {
      log.push_back(std::string(what) + " " + std::to_string(e.button) + " " + std::to_string(e.position.x) + "," +
                    std::to_string(e.position.y));
    };
  };
  pic.onPointerMove = record("move");
  pic.onPointerDown = record("down");
  pic.onPointerUp = record("up");
  pic.onClick = [&] { log.push_back("click"); };

  struct Step {
    std::function<bool()> input;
    bool taken;
  };
  // The trace runs as follows. A move with nothing pressed logs button 0, while the move to 40,4
  // lies past the picture's 28-pixel width and is refused unlogged. click(5,5) logs a left down
  // and up, then the click. A right press and release log but never click. A left press captures
  // the pointer, so the move and release at 50,50 are taken and logged, but releasing outside
  // gives no click. The last release has no press and is refused.
  const Step steps[] = {
      {[&] { return pic.pointerMove({3, 4}); }, true},
      {[&] { return pic.pointerMove({40, 4}); }, false},  // off the picture, nothing pressed
      {[&] { return pic.click({5, 5}); }, true},
      {[&] { return pic.pointerDown(kPointerRight, {6, 6}); }, true},
      {[&] { return pic.pointerUp(kPointerRight, {6, 6}); }, true},
      {[&] { return pic.pointerDown(kPointerLeft, {7, 7}); }, true},
      {[&] { return pic.pointerMove({50, 50}, kPointerLeft); }, true},  // the press holds the pointer
      {[&] { return pic.pointerUp(kPointerLeft, {50, 50}); }, true},      // released off it: no click
      {[&] { return pic.pointerUp(kPointerLeft, {1, 1}); }, false},       // no press to end
  };
  for (const Step& s : steps) EXPECT_EQ(s.input(), s.taken);
  EXPECT_EQ(log, (std::vector<std::string>{"move 0 3,4", "down 1 5,5", "up 1 5,5", "click", "down 2 6,6", "up 2 6,6",
                                           "down 1 7,7", "move 1 50,50", "up 1 50,50"}));
}

TEST_F(FormsHeadlessTest, MessageBoxesTakeScriptedAnswersAndAreRecorded) {
  auto w = load();
  // Queued answers are used in order, and each box shown is recorded with its text, icon and
  // window name.
  forms.answerNext(MessageAnswer::Ok);
  forms.answerNext(MessageAnswer::No);
  EXPECT_EQ(w->messageBox("扫描结果：", MessageIcon::Information, MessageButtons::Ok), MessageAnswer::Ok);
  EXPECT_EQ(w->messageBox("确定要删除：x吗？", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
  ASSERT_EQ(forms.messages().size(), 2u);
  EXPECT_EQ(forms.messages()[1].text, "确定要删除：x吗？");
  EXPECT_EQ(forms.messages()[1].icon, MessageIcon::Question);
  EXPECT_EQ(forms.messages()[1].window, "FormTest");

  // A box with no queued answer, or with one that is not among its buttons, throws
  // std::logic_error; neither attempt is recorded, so two messages remain.
  EXPECT_THROW(w->messageBox("unexpected", MessageIcon::Warning, MessageButtons::Ok), std::logic_error);
  forms.answerNext(MessageAnswer::Yes);
  EXPECT_THROW(w->messageBox("OK only", MessageIcon::Warning, MessageButtons::Ok), std::logic_error);
  EXPECT_EQ(forms.messages().size(), 2u);
}

TEST_F(FormsHeadlessTest, TimersTickWhenTheirIntervalRunsOut) {
  auto w = load();
  auto& timer = w->get<HeadlessTimer>("TimerRunScan");
  std::vector<int64_t> ticks;
  timer.onTick = [&] { ticks.push_back(forms.now()); };
  forms.advanceTime(500);
  EXPECT_TRUE(ticks.empty());  // disabled in the definition

  // Ticks fall at enable time plus whole intervals: 500 + 99 has none, 600 is the first, and the
  // following 250 passes 700 and 800. Each tick reads now() as its due time, so the clock steps to
  // each due time before firing.
  timer.setEnabled(true);  // the count starts now, at 500
  forms.advanceTime(99);
  EXPECT_TRUE(ticks.empty());
  forms.advanceTime(1);
  forms.advanceTime(250);
  EXPECT_EQ(ticks, (std::vector<int64_t>{600, 700, 800}));

  // An interval of 0 stops ticking and makes tick() refuse.
  timer.setInterval(0);
  forms.advanceTime(1000);
  EXPECT_EQ(ticks.size(), 3u);
  EXPECT_FALSE(timer.tick());

  timer.setInterval(10);
  // Closing the window stops its timers even with an interval set.
  w->close();
  forms.advanceTime(1000);
  EXPECT_FALSE(timer.tick());
  EXPECT_EQ(ticks.size(), 3u);
}

// The clock starts at 0, so enabling and advancing 100 fires one tick. Inside it doEvents advances
// 300 more, past further due times, yet the handler is not entered again: entered and the deepest
// nesting stay 1, and doEvents ran once.
TEST_F(FormsHeadlessTest, ATickIsNotEnteredAgainWhileItsHandlerYields) {
  auto w = load();
  auto& timer = w->get<HeadlessTimer>("TimerRunScan");
  int entered = 0;
  int depth = 0;
  int deepest = 0;
  timer.onTick = [&] {
    ++entered;
    deepest = std::max(deepest, ++depth);
    forms.doEvents();  // the scan yields while the clock runs on
    --depth;
  };
  forms.duringDoEvents = [&] { forms.advanceTime(300); };
  timer.setEnabled(true);
  forms.advanceTime(100);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(forms.doEventsCalls(), 1);
}

// Every doEvents call is counted, nested ones too, but the hook runs only at the outer level: two
// outer calls plus two nested make four calls and two hooks.
TEST_F(FormsHeadlessTest, DoEventsCountsAndRunsItsHookOnce) {
  int hooks = 0;
  forms.duringDoEvents = [&] {
    ++hooks;
    forms.doEvents();  // not entered again
  };
  forms.doEvents();
  forms.doEvents();
  EXPECT_EQ(forms.doEventsCalls(), 4);
  EXPECT_EQ(hooks, 2);
}

// The main window centres on the screen, (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234; the
// owned one centres over it, 312 + (400 - 200) / 2 = 412 and 234 + (300 - 100) / 2 = 334.
TEST_F(FormsHeadlessTest, ModalWindowBlocksItsOwnerUntilClosed) {
  auto main = load();
  main->show();
  EXPECT_EQ(main->bounds(), (Rect{312, 234, 712, 534}));  // centred on the 1024 x 768 screen
  auto scan = load(R"(
begin Form FormRepair 0 0 200 100
end
)",
                   main.get());
  bool ownerTookClick = true;
  // scriptSession queues one function that showModal runs with the modal window shown. The owner
  // is blocked meanwhile, so its checkbox click is refused. The script must close the window for
  // showModal to return normally.
  forms.scriptSession([&](HeadlessWindow& w) {
    EXPECT_EQ(&w, scan.get());
    EXPECT_TRUE(w.visible());
    EXPECT_TRUE(w.modal());
    ownerTookClick = main->get<HeadlessCheckBox>("CheckBackupBeforeFix").click();
    w.close();
  });
  scan->showModal();
  EXPECT_FALSE(ownerTookClick);
  EXPECT_EQ(scan->bounds(), (Rect{412, 334, 612, 434}));  // centred over its owner
  EXPECT_TRUE(scan->closed());
  EXPECT_FALSE(main->blocked());
  EXPECT_TRUE(main->get<HeadlessCheckBox>("CheckBackupBeforeFix").click());
  EXPECT_THROW(scan->show(), std::logic_error);  // a closed window is loaded anew, not shown again

  // Each script serves a single showModal, so with none queued, or with one that leaves the window
  // open, showModal throws std::logic_error.
  auto again = load("begin Form FormRepair 0 0 200 100\nend\n", main.get());
  EXPECT_THROW(again->showModal(), std::logic_error);  // nothing scripted
  forms.scriptSession([](HeadlessWindow&) {});
  auto third = load("begin Form FormRepair 0 0 200 100\nend\n", main.get());
  EXPECT_THROW(third->showModal(), std::logic_error);  // the script left it open
}

// Progress goes on the button the user sees: the window's own, else its owner's (up the chain);
// a window that has none anywhere asks nothing. A closing window takes off what it put there.
TEST_F(FormsHeadlessTest, TaskbarProgressGoesOnTheButtonTheUserSees) {
  // A window has its own taskbar button unless taskbar = false; otherwise buttonWindow follows the
  // owner chain to the first window that has one, here main for both owned and ownedOfOwned.
  auto main = load("begin Form FormMain 0 0 400 300\nend\n");
  auto owned = load("begin Form FormOwned 0 0 200 100\n  taskbar = false\nend\n", main.get());
  auto ownedOfOwned = load("begin Form FormInner 0 0 100 50\n  taskbar = false\nend\n", owned.get());
  auto ownButton = load("begin Form FormOwn 0 0 200 100\nend\n", main.get());
  auto alone = load("begin Form FormAlone 0 0 200 100\n  taskbar = false\nend\n");
  EXPECT_EQ(owned->buttonWindow(), main.get());
  EXPECT_EQ(ownedOfOwned->buttonWindow(), main.get());
  EXPECT_EQ(ownButton->buttonWindow(), ownButton.get());
  EXPECT_EQ(alone->buttonWindow(), nullptr);
  alone->setTaskbarProgress(ProgressState::Normal, 5);  // nowhere to go
  alone->flashTaskbarButton();

  using Shown = TaskbarButtonRecord::Shown;
  // Progress set without a value is recorded as 0, and each setting is appended to the list on the
  // button's window.
  ownedOfOwned->setTaskbarProgress(ProgressState::Indeterminate);
  ownedOfOwned->setTaskbarProgress(ProgressState::Normal, 40);
  ownButton->setTaskbarProgress(ProgressState::Normal, 7);
  EXPECT_EQ(main->taskbarButton().shown,
            (std::vector<Shown>{{ProgressState::Indeterminate, 0}, {ProgressState::Normal, 40}}));
  EXPECT_EQ(ownButton->taskbarButton().shown, (std::vector<Shown>{{ProgressState::Normal, 7}}));
  // Closing ownedOfOwned appends None with 0, clearing what it had shown.
  ownedOfOwned->close();
  EXPECT_EQ(main->taskbarButton().shown.back(), (Shown{ProgressState::None, 0}));
  EXPECT_EQ(main->taskbarButton().shown.size(), 3u);
  owned->close();  // showed nothing: asks nothing
  EXPECT_EQ(main->taskbarButton().shown.size(), 3u);
  ownedOfOwned->setTaskbarProgress(ProgressState::Normal, 50);  // closed: changes nothing
  EXPECT_EQ(main->taskbarButton().shown.size(), 3u);
}

// With onCloseRequest set, requestClose only runs it and the window stays open; with no handler,
// the request closes the window.
TEST_F(FormsHeadlessTest, SystemCloseGoesThroughTheCloseRequest) {
  auto w = load();
  w->show();
  int asked = 0;
  w->onCloseRequest = [&] { ++asked; };
  w->requestClose();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(w->closed());
  w->onCloseRequest = nullptr;
  w->requestClose();
  EXPECT_TRUE(w->closed());
}

TEST_F(FormsHeadlessTest, TabVisitsTheReachableTabStopsInReadingOrder) {
  auto w = load();
  w->show();
  auto name = [&] { return w->focused() ? w->focused()->name() : std::string("none"); };
  EXPECT_EQ(name(), "ListKey");  // a window shown focuses its first tab stop
  std::vector<std::string> visited;
  // The reachable tab stops in reading order are ListKey, CheckBackupBeforeFix and CommandStart
  // inside the panel. Labels, pictures and the timer are passed over, and moving past the last
  // wraps to the first.
  for (int i = 0; i < 4; ++i) {
    w->moveFocus(true);
    visited.push_back(name());
  }
  // CommandStop is disabled by its settings.
  EXPECT_EQ(visited, (std::vector<std::string>{"CheckBackupBeforeFix", "CommandStart", "ListKey", "CheckBackupBeforeFix"}));
  // Going back from CheckBackupBeforeFix lands on ListKey, then wraps to CommandStart.
  w->moveFocus(false);
  w->moveFocus(false);
  EXPECT_EQ(name(), "CommandStart");
  w->get<Panel>("Picture1").setVisible(false);
  EXPECT_EQ(w->focusedControl(), nullptr);  // hidden with its panel
  // With no focus, moving forward starts at the first stop, ListKey, then reaches
  // CheckBackupBeforeFix, since CommandStart is unreachable in the hidden panel.
  w->moveFocus(true);
  w->moveFocus(true);
  EXPECT_EQ(name(), "CheckBackupBeforeFix");
}

// A picture with `tabstop` is visited in its place; Enter and Space click it unless its own key
// handler takes them; a window's first focus and a click pass it by; setFocus takes only a
// reachable tab stop.
TEST_F(FormsHeadlessTest, APictureTabStopTakesTheFocusFromTheKeyboardOnly) {
  auto w = load("begin Form F 0 0 200 200\n"
                " begin Picture Selector 10 10 50 20\n  tabstop = true\n end\n"
                " begin Picture Plain 10 40 50 20\n end\n"
                " begin ListBox List 100 10 50 50\n end\n"
                "end\n");
  auto& selector = w->get<HeadlessPicture>("Selector");
  auto& list = w->get<HeadlessListBox>("List");
  int clicks = 0;
  std::vector<int> keys;
  selector.onClick = [&] { ++clicks; };
  selector.onKeyDown = [&](int key) {
    keys.push_back(key);
    return key == kKeyDown;
  };
  w->show();
  // Selector is first in reading order, yet the first focus passes it by for the list, and
  // clicking it leaves the focus where it was.
  EXPECT_EQ(w->focusedControl(), &list);
  EXPECT_TRUE(selector.click());
  EXPECT_EQ(w->focusedControl(), &list);
  // Plain has no tabstop, so setFocus refuses it.
  EXPECT_FALSE(w->setFocus(w->get<Widget>("Plain")));
  ASSERT_TRUE(w->pressKey(kKeyTab, kModifierShift));
  EXPECT_EQ(w->focusedControl(), &selector);
  // Selector's handler sees every key but takes only Down. Return and Space, left to it, become
  // clicks, while Escape does nothing further.
  for (int key : {kKeyReturn, kKeySpace, kKeyDown, kKeyEscape}) w->pressKey(key);
  EXPECT_EQ(clicks, 3);  // the pointer's one, Enter and Space
  EXPECT_EQ(keys, (std::vector<int>{kKeyReturn, kKeySpace, kKeyDown, kKeyEscape}));
  selector.setVisible(false);
  EXPECT_EQ(w->focusedControl(), nullptr);
  EXPECT_FALSE(w->setFocus(selector));
  selector.setVisible(true);
  EXPECT_TRUE(w->setFocus(selector));
  // The window's own handler sees every key first.
  w->onKeyDown = [&](int key, int modifiers) { return key == kKeyReturn && modifiers == kModifierCtrl; };
  // The window's handler takes Ctrl+Return, so no click follows; plain Return passes on to the
  // selector and clicks, bringing the count to 4.
  w->pressKey(kKeyReturn, kModifierCtrl);
  EXPECT_EQ(clicks, 3);
  w->pressKey(kKeyReturn);
  EXPECT_EQ(clicks, 4);
}

TEST_F(FormsHeadlessTest, WindowOperationsAreRecorded) {
  auto w = load();
  w->show();
  EXPECT_EQ(w->bounds(), (Rect{312, 234, 712, 534}));
  // These calls are recorded as flags and counters that the checks below read back.
  w->addMinimizeStyles();
  w->beginCaptionDrag();
  w->minimize();
  EXPECT_TRUE(w->minimizeStylesAdded());
  EXPECT_EQ(w->captionDrags(), 1);
  EXPECT_TRUE(w->minimized());
  ImagePtr art = forms.createImage(28, 15);
  art->surface().clear(rgb(200, 0, 0));
  // One image set on two pictures; a pixel read through the second shows what was painted before.
  w->get<Picture>("ImageExit", 1).setImage(art);
  w->get<Picture>("ImageExit", 2).setImage(art);  // one image, two pictures
  EXPECT_EQ(w->get<Picture>("ImageExit", 2).image()->surface().getPixel(3, 3), rgb(200, 0, 0));
}

TEST(FormsLayoutTest, CentringAndTabOrder) {
  // (1024 - 786) / 2 = 119 and (768 - 557) / 2 = 105 with the half dropped. A window larger than
  // its owner overhangs it: 100 + (200 - 400) / 2 = 0 and 50 + (100 - 300) / 2 = -50, with no
  // clamping.
  EXPECT_EQ(centredOver(Rect{0, 0, 1024, 768}, 786, 557), (Rect{119, 105, 905, 662}));
  EXPECT_EQ(centredOver(Rect{100, 50, 300, 150}, 400, 300), (Rect{0, -50, 400, 250}));
  struct Case {
    std::vector<bool> can;
    int current;
    bool forward;
    int next;
  };
  // From -1, forward picks the first allowed entry and back the last. Disallowed entries are
  // skipped and either end wraps. The only allowed entry returns itself, and none allowed gives
  // -1.
  const Case cases[] = {
      {{true, false, true}, -1, true, 0},  {{true, false, true}, -1, false, 2}, {{true, false, true}, 0, true, 2},
      {{true, false, true}, 2, true, 0},   {{true, false, true}, 0, false, 2},  {{false, true, false}, 1, true, 1},
      {{false, false}, 0, true, -1},       {{}, -1, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + (c.forward ? " forward" : " back"));
    EXPECT_EQ(nextTabStop(c.can, c.current, c.forward), c.next);
  }
}

TEST(FormsLayoutTest, ReadingOrderGoesByRowsThenLeftToRight) {
  struct Case {
    const char* what;
    std::vector<Rect> places;
    std::vector<size_t> order;
  };
  // Rectangles group into rows, read left to right within each. The lists spanning 100 to 300 come
  // before the buttons at 400, giving 2, 1 then 3, 0. A tall page beside a column of selectors
  // comes after the whole column. A top equal to another's bottom starts a new row, identical
  // places keep the given order, and an empty list gives an empty order.
  const Case cases[] = {
      {"a row of lists over a row of buttons",
       {{300, 400, 400, 425}, {200, 100, 290, 300}, {10, 100, 190, 300}, {10, 400, 100, 425}},
       {2, 1, 3, 0}},
      {"a column of selectors beside a page taller than each",
       {{200, 20, 500, 400}, {0, 10, 100, 46}, {0, 45, 100, 81}, {0, 80, 100, 116}},
       {1, 2, 3, 0}},
      {"rows that do not touch", {{50, 50, 60, 60}, {0, 0, 10, 10}, {0, 60, 10, 70}}, {1, 0, 2}},
      {"one spot: the order given", {{5, 5, 9, 9}, {5, 5, 9, 9}, {0, 0, 1, 1}}, {2, 0, 1}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readingOrder(c.places), c.order);
  }
}

}  // namespace
}  // namespace tarnwick::forms
