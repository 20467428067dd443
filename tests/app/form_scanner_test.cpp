// The main window's logic on the headless toolkit, from its real definition: the load
// sequence, page selection and the pages' buttons.
#include "app/form_scanner.h"

#include <gtest/gtest.h>

#include "platform/memory/headless_forms.h"
#include "platform/memory/memory_shell.h"
#include "repair/settings_store.h"
#include "support/headless_command.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using forms::HeadlessForms;
using forms::HeadlessListBox;
using forms::HeadlessPicture;
using forms::HeadlessWindow;
using forms::MessageAnswer;
using testing::HeadlessCommandButton;
using testing::PortableWorld;

constexpr const char* kIni = "C:\\Tarnwick\\ro.ini";
constexpr const char* kBackups = "C:\\Tarnwick\\RegBackups\\";

class FormScannerTest : public ::testing::Test {
 protected:
  FormScannerTest() { forms.registerControl("Command", commands); }

  void open() {
    window = forms.load(kFormScannerDefinition);
    logic = std::make_unique<FormScanner>(*window, forms, world.ports(), shell,
                                          FormScanner::Actions{[this] { ++scans; }, [this] { ++exits; }});
    logic->load();
    window->show();
  }
  HeadlessCommandButton& button(const char* name) {
    return static_cast<HeadlessCommandButton&>(window->get<forms::Button>(name));
  }
  HeadlessListBox& backupList() { return static_cast<HeadlessListBox&>(window->get<forms::ListBox>("ListBackups")); }
  HeadlessPicture& selector(const char* name, int element) {
    return static_cast<HeadlessPicture&>(window->get<forms::Picture>(name, element));
  }
  std::string label(const char* name) { return window->get<forms::Label>(name).caption(); }
  bool panelVisible(const char* name) { return window->get<forms::Panel>(name).visible(); }
  // Which page each selector and panel shows, as one text: "S..." with the selected one upper.
  std::string pages() {
    std::string s;
    const char* selectors[] = {"ImageScanner", "ImageRestore", "ImageSettings", "ImageRecords"};
    const char* panels[] = {"Picture1", "Picture4", "Picture2", "Picture3"};
    for (int i = 0; i < 4; ++i) {
      const bool selected = selector(selectors[i], 2).visible();
      EXPECT_NE(selected, selector(selectors[i], 0).visible()) << selectors[i];
      EXPECT_EQ(selected, panelVisible(panels[i])) << panels[i];
      s += selected ? "X" : "-";
    }
    return s;
  }

  PortableWorld world;
  MemoryShell shell;
  HeadlessForms forms;
  testing::HeadlessCommandFactory commands;
  std::unique_ptr<HeadlessWindow> window;
  std::unique_ptr<FormScanner> logic;
  int scans = 0;
  int exits = 0;
};

TEST_F(FormScannerTest, LoadFillsThePagesAndShowsTheScanPage) {
  WriteIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix, "0");
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyLastScanTime, "2026/12/1 8:00:00");
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyErrorCount, " 12 ");
  world.touch(std::string(kBackups) + "Backup (a).reg", "REGEDIT4\r\n");
  world.touch(std::string(kBackups) + "notes.txt", "x");
  open();
  EXPECT_EQ(pages(), "X---");
  EXPECT_FALSE(window->get<forms::CheckBox>("CheckBackupBeforeFix").checked());
  EXPECT_EQ(backupList().rows(), std::vector<std::string>{"Backup (a).reg"});
  EXPECT_EQ(label("LabelLastScanTime"), "2026/12/1 8:00:00");
  EXPECT_EQ(label("LabelErrorCount"), "12");
  EXPECT_EQ(label("LabelFixedCount"), "");
  EXPECT_FALSE(window->get<forms::Label>("LabelAd").visible());
  EXPECT_TRUE(window->minimizeStylesAdded());
  EXPECT_TRUE(window->spec().taskbar);
  // The label shows the version the executables' version resources carry.
  EXPECT_EQ(label("LabelVersion"), std::string("v") + TARNWICK_VERSION);
  // The four panels share the first one's place.
  for (const char* panel : {"Picture2", "Picture3", "Picture4"}) {
    EXPECT_EQ(window->get<forms::Panel>(panel).bounds().left, 216);
    EXPECT_EQ(window->get<forms::Panel>(panel).bounds().top, 144);
  }
}

TEST_F(FormScannerTest, WithoutRoIniTheRecordsAreEmptyAndTheBoxTicked) {
  open();
  EXPECT_TRUE(window->get<forms::CheckBox>("CheckBackupBeforeFix").checked());
  for (const char* name : {"LabelLastScanTime", "LabelErrorCount", "LabelFixedCount"}) EXPECT_EQ(label(name), "") << name;
  EXPECT_TRUE(backupList().rows().empty());
}

TEST_F(FormScannerTest, SelectorsSwitchPagesAndRefreshNothing) {
  open();
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyFixedCount, "5");
  world.touch(std::string(kBackups) + "Backup (b).reg", "REGEDIT4\r\n");
  struct Step {
    const char* selector;
    int element;
    const char* expected;
  };
  const Step steps[] = {{"ImageRecords", 0, "---X"}, {"ImageRecords", 2, "---X"}, {"ImageRestore", 0, "-X--"},
                        {"ImageSettings", 0, "--X-"}, {"ImageScanner", 0, "X---"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.selector);
    ASSERT_TRUE(selector(s.selector, s.element).click());
    EXPECT_EQ(pages(), s.expected);
  }
  EXPECT_EQ(label("LabelFixedCount"), "");
  EXPECT_TRUE(backupList().rows().empty());
  ASSERT_TRUE(button("CommandScanNow").click());
  EXPECT_EQ(scans, 1);
}

TEST_F(FormScannerTest, SettingsApplyStoresOnlyOnApply) {
  open();
  selector("ImageSettings", 0).click();
  auto& box = static_cast<forms::HeadlessCheckBox&>(window->get<forms::CheckBox>("CheckBackupBeforeFix"));
  ASSERT_TRUE(box.click());  // ticked -> cleared
  EXPECT_EQ(world.files.pathState(kIni), PathState::Missing);
  ASSERT_TRUE(button("CommandApplySettings").click());
  EXPECT_EQ(ReadIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix), "0");
  ASSERT_TRUE(box.click());
  ASSERT_TRUE(button("CommandApplySettings").click());
  EXPECT_EQ(ReadIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix), "1");
}

TEST_F(FormScannerTest, RecordsRefreshShowsTheFileAsItIsNow) {
  open();
  selector("ImageRecords", 0).click();
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyFixedCount, "3");
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyLastScanTime, "12-13-2026 4:33:14 AM");
  const int pumps = forms.doEventsCalls();
  ASSERT_TRUE(button("CommandRefreshRecords").click());
  EXPECT_EQ(label("LabelFixedCount"), "3");
  EXPECT_EQ(label("LabelLastScanTime"), "12-13-2026 4:33:14 AM");
  EXPECT_EQ(forms.doEventsCalls() - pumps, 2);
}

TEST_F(FormScannerTest, RestorePageDeletesAfterAskingAndRestoresThroughTheShell) {
  world.touch(std::string(kBackups) + "Backup (1).reg", "REGEDIT4\r\n");
  world.touch(std::string(kBackups) + "Backup (2).reg", "REGEDIT4\r\n");
  open();
  selector("ImageRestore", 0).click();
  ASSERT_EQ(backupList().count(), 2);

  // No selection: the page says so and deletes nothing.
  forms.answerNext(MessageAnswer::Ok);
  ASSERT_TRUE(button("CommandDelete").click());
  EXPECT_EQ(backupList().count(), 2);

  // Answer No: the file stays and the list is rebuilt, without a selection.
  ASSERT_TRUE(backupList().clickRow(1));
  const std::string second = backupList().rowText(1);
  forms.answerNext(MessageAnswer::No);
  ASSERT_TRUE(button("CommandDelete").click());
  EXPECT_EQ(forms.messages().back().text, "确定要删除：" + std::string(kBackups) + second + "吗？");
  EXPECT_EQ(forms.messages().back().icon, forms::MessageIcon::Question);
  EXPECT_EQ(backupList().count(), 2);
  EXPECT_EQ(backupList().selectedRow(), -1);

  // Restore hands the selected file to the shell's handler and changes nothing here.
  shell.handlers.insert(".reg");
  ASSERT_TRUE(backupList().clickRow(0));
  const std::string first = backupList().rowText(0);
  ASSERT_TRUE(button("CommandRestore").click());
  EXPECT_EQ(shell.opened, std::vector<std::string>{std::string(kBackups) + first});

  // Answer Yes: gone, and the list shows it.
  ASSERT_TRUE(backupList().clickRow(0));
  forms.answerNext(MessageAnswer::Yes);
  ASSERT_TRUE(button("CommandDelete").click());
  EXPECT_EQ(backupList().count(), 1);
  EXPECT_EQ(world.files.pathState(std::string(kBackups) + first), PathState::Missing);
}

TEST_F(FormScannerTest, AnEmptyRestorePageSaysSo) {
  open();
  selector("ImageRestore", 0).click();
  forms.answerNext(MessageAnswer::Ok);
  forms.answerNext(MessageAnswer::Ok);
  ASSERT_TRUE(button("CommandDelete").click());
  ASSERT_TRUE(button("CommandRestore").click());
  ASSERT_EQ(forms.messages().size(), 2u);
  EXPECT_EQ(forms.messages()[0].text, "没有文件可删除。");
  EXPECT_EQ(forms.messages()[1].text, "没有备份文件可用于恢复。");
  EXPECT_EQ(forms.messages()[1].icon, forms::MessageIcon::Warning);
}

}  // namespace
}  // namespace tarnwick
