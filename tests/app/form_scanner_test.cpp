// The main window's logic on the headless toolkit, from its real definition: the load
// sequence, page selection and the pages' buttons.
#include "app/form_scanner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/skin/skin_art.h"
#include "platform/form_definition.h"
#include "platform/memory/headless_forms.h"
#include "platform/memory/memory_shell.h"
#include "platform/text.h"
#include "repair/ignore_list.h"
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
using namespace std::string_literals;
using testing::HeadlessCommandButton;
using testing::PortableWorld;

constexpr const char* kIni = "C:\\Tarnwick\\ro.ini";
constexpr const char* kBackups = "C:\\Tarnwick\\RegBackups\\";
constexpr const char* kIgnore = "C:\\Tarnwick\\ignore.txt";

// Paths in the in-memory world: the INI is written through the profile port, and the backup folder
// and ignore file through the file store. The trailing backslash on the backup path lets tests
// append a file name directly.
class FormScannerTest : public ::testing::Test {
 protected:
  // The definition's "Command" controls are built by this factory as HeadlessCommandButton
  // objects, which is what makes the downcast in button() valid. Registration has to happen before
  // open() loads the form.
  FormScannerTest() { forms.registerControl("Command", commands); }

  // Order matters here: the window is built from the definition, FormScanner reads its files in
  // load(), and only then is the window shown. Files a test seeds before open() are what load()
  // sees.
  void open() {
    window = forms.load(kFormScannerDefinition);
    // The two actions stand in for starting a scan and exiting. Here they only count their calls
    // in scans and exits.
    logic = std::make_unique<FormScanner>(*window, forms, world.ports(), shell,
                                          FormScanner::Actions{[this] { ++scans; }, [this] { ++exits; }});
    logic->load();
    window->show();
  }
  HeadlessCommandButton& button(const char* name) {
    return static_cast<HeadlessCommandButton&>(window->get<forms::Button>(name));
  }
  HeadlessListBox& backupList() { return static_cast<HeadlessListBox&>(window->get<forms::ListBox>("ListBackups")); }
  HeadlessListBox& ignoredList() { return static_cast<HeadlessListBox&>(window->get<forms::ListBox>("ListIgnored")); }
  // Reads ignore.txt afresh through its own IgnoreList, so the result is what is on disk, not what
  // the form lists.
  std::vector<ValueIdentity> ignoredOnDisk() {
    IgnoreList list;
    list.load(world.ports());
    return list.entries();
  }
  // The element selects a member of a control array. pages() treats element 0 as a selector's
  // plain image and element 2 as its selected image.
  HeadlessPicture& selector(const char* name, int element) {
    return static_cast<HeadlessPicture&>(window->get<forms::Picture>(name, element));
  }
  std::string label(const char* name) { return window->get<forms::Label>(name).caption(); }
  bool panelVisible(const char* name) { return window->get<forms::Panel>(name).visible(); }
  // Which page each selector and panel shows, as one text: "S..." with the selected one upper.
  std::string pages() {
    // Each position yields X when that selector's element 2 is visible and - otherwise, so with
    // the scan page chosen the text is X---.
    std::string s;
    const char* selectors[] = {"ImageScanner", "ImageRestore", "ImageSettings", "ImageRecords"};
    // This array is paired by index with the selectors: ImageRestore belongs to Picture4 and
    // ImageSettings to Picture2.
    const char* panels[] = {"Picture1", "Picture4", "Picture2", "Picture3"};
    for (int i = 0; i < 4; ++i) {
      const bool selected = selector(selectors[i], 2).visible();
      // Exactly one of the two elements may show. Both visible or both hidden fails here.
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
  // The logic is declared after the window, so it is destroyed first, while the window it holds a
  // reference to still exists.
  std::unique_ptr<FormScanner> logic;
  int scans = 0;
  int exits = 0;
};

TEST_F(FormScannerTest, LoadFillsThePagesAndShowsTheScanPage) {
  WriteIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix, "0");
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyLastScanTime, "2026/12/1 8:00:00");
  // The padded count is expected below to appear trimmed, as "12".
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyErrorCount, " 12 ");
  world.touch(std::string(kBackups) + "Backup (a).reg", "REGEDIT4\r\n");
  // This file is not a .reg file, so it must be left out of the backup list.
  world.touch(std::string(kBackups) + "notes.txt", "x");
  open();
  EXPECT_EQ(pages(), "X---");
  EXPECT_FALSE(window->get<forms::CheckBox>("CheckBackupBeforeFix").checked());
  EXPECT_EQ(backupList().rows(), std::vector<std::string>{"Backup (a).reg"});
  EXPECT_EQ(label("LabelLastScanTime"), "2026/12/1 8:00:00");
  EXPECT_EQ(label("LabelErrorCount"), "12");
  // FixedCount is never written, so its label stays empty.
  EXPECT_EQ(label("LabelFixedCount"), "");
  EXPECT_FALSE(window->get<forms::Label>("LabelAd").visible());
  // The window is expected to gain its minimise styles and a taskbar entry.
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
  // With no ro.ini at all, backup-before-fix defaults to ticked.
  EXPECT_TRUE(window->get<forms::CheckBox>("CheckBackupBeforeFix").checked());
  for (const char* name : {"LabelLastScanTime", "LabelErrorCount", "LabelFixedCount"}) EXPECT_EQ(label(name), "") << name;
  EXPECT_TRUE(backupList().rows().empty());
}

TEST_F(FormScannerTest, SelectorsSwitchPagesAndRefreshNothing) {
  open();
  // These writes come after load(). The page switches below must not pick them up, so the fixed
  // count and backup list are still empty at the end.
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyFixedCount, "5");
  world.touch(std::string(kBackups) + "Backup (b).reg", "REGEDIT4\r\n");
  struct Step {
    const char* selector;
    int element;
    const char* expected;
  };
  // The second step clicks the selected element of the page already shown; the page stays as it
  // is.
  const Step steps[] = {{"ImageRecords", 0, "---X"}, {"ImageRecords", 2, "---X"}, {"ImageRestore", 0, "-X--"},
                        {"ImageSettings", 0, "--X-"}, {"ImageScanner", 0, "X---"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.selector);
    ASSERT_TRUE(selector(s.selector, s.element).click());
    EXPECT_EQ(pages(), s.expected);
  }
  EXPECT_EQ(label("LabelFixedCount"), "");
  EXPECT_TRUE(backupList().rows().empty());
  // The scan button still reaches the scan action after all the page switches.
  ASSERT_TRUE(button("CommandScanNow").click());
  EXPECT_EQ(scans, 1);
}

TEST_F(FormScannerTest, SettingsApplyStoresOnlyOnApply) {
  open();
  selector("ImageSettings", 0).click();
  auto& box = static_cast<forms::HeadlessCheckBox&>(window->get<forms::CheckBox>("CheckBackupBeforeFix"));
  // Changing the box alone writes nothing: the INI file still does not exist until apply is
  // pressed.
  ASSERT_TRUE(box.click());  // ticked -> cleared
  EXPECT_EQ(world.files.pathState(kIni), PathState::Missing);
  ASSERT_TRUE(button("CommandApplySettings").click());
  EXPECT_EQ(ReadIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix), "0");
  ASSERT_TRUE(box.click());
  ASSERT_TRUE(button("CommandApplySettings").click());
  // Each apply stores the box as it stands, "0" when cleared and "1" when ticked.
  EXPECT_EQ(ReadIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix), "1");
}

TEST_F(FormScannerTest, RecordsRefreshShowsTheFileAsItIsNow) {
  open();
  selector("ImageRecords", 0).click();
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyFixedCount, "3");
  WriteIniString(world.profile, kIni, kSectionRecords, kKeyLastScanTime, "12-13-2026 4:33:14 AM");
  // The number of event pumps is taken before the click, so the check below counts exactly the two
  // the refresh performs.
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
  // The question names the full path: the backup folder followed by the selected row's text.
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
  // A Yes deletes the file and rebuilds the list, so one row is left.
  EXPECT_EQ(backupList().count(), 1);
  EXPECT_EQ(world.files.pathState(std::string(kBackups) + first), PathState::Missing);
}

TEST_F(FormScannerTest, AnEmptyRestorePageSaysSo) {
  open();
  selector("ImageRestore", 0).click();
  // One answer is queued per warning, since each button on the empty page shows exactly one
  // message.
  forms.answerNext(MessageAnswer::Ok);
  forms.answerNext(MessageAnswer::Ok);
  ASSERT_TRUE(button("CommandDelete").click());
  ASSERT_TRUE(button("CommandRestore").click());
  ASSERT_EQ(forms.messages().size(), 2u);
  EXPECT_EQ(forms.messages()[0].text, "没有文件可删除。");
  EXPECT_EQ(forms.messages()[1].text, "没有备份文件可用于恢复。");
  EXPECT_EQ(forms.messages()[1].icon, forms::MessageIcon::Warning);
}

// The file as a person may have written it: names the registry holds that a line cannot carry
// plainly, a "<" left unescaped, a default value and a comment.
constexpr const char* kIgnoreFile =
    "# kept by hand\r\n"
    "HKEY_CURRENT_USER\\Software\\Vendor\\Run\tUpdater\r\n"
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\程序\t\r\n"
    "HKEY_CURRENT_USER\\Software\\Odd\trun<U+0000>x\r\n"
    "HKEY_CURRENT_USER\\Software\\Odd\trun\r\n"
    "HKEY_CURRENT_USER\\Software\\Odd\t<U+D800>half\r\n"
    "HKEY_CLASSES_ROOT\\.txt\ta<b\r\n";

TEST_F(FormScannerTest, TheSettingsPageListsTheIgnoredValuesAndReadsThemAgainWhenShown) {
  // The appended line names no value, and the leading "#" line is a comment. Both are left out,
  // giving six rows for the six value lines. Each row joins key and value with two spaces, and an
  // empty value shows a default label.
  world.touch(kIgnore, kIgnoreFile + "a line that names no value\r\n"s);
  open();
  EXPECT_EQ(ignoredList().rows(), (std::vector<std::string>{
                                      "HKEY_CURRENT_USER\\Software\\Vendor\\Run  Updater",
                                      "HKEY_LOCAL_MACHINE\\SOFTWARE\\程序  (默认)",
                                      "HKEY_CURRENT_USER\\Software\\Odd  run<U+0000>x",
                                      "HKEY_CURRENT_USER\\Software\\Odd  run",
                                      "HKEY_CURRENT_USER\\Software\\Odd  <U+D800>half",
                                      "HKEY_CLASSES_ROOT\\.txt  a<b",
                                  }));
  EXPECT_EQ(window->get<forms::Label>("LabelIgnoredCaption").caption(), "忽略的项目");
  // Filling the list must not leave it in its updating state.
  EXPECT_FALSE(ignoredList().updating());

  // The scan window adds a value while the main window waits for it: the settings page shows
  // it once it is selected again, and not before.
  IgnoreList list;
  list.load(world.ports());
  list.add({kHkeyUsers, u".DEFAULT\\Software\\New", u"added"});
  ASSERT_EQ(list.save(world.ports()), FileStatus::Ok);
  // Moving to another page does not re-read the file, so the list still has six rows.
  selector("ImageRecords", 0).click();
  EXPECT_EQ(ignoredList().count(), 6);
  // Selecting the settings page again re-reads the file; the new value appears last, at row 6.
  selector("ImageSettings", 0).click();
  ASSERT_EQ(ignoredList().count(), 7);
  EXPECT_EQ(ignoredList().rowText(6), "HKEY_USERS\\.DEFAULT\\Software\\New  added");

  // No file: nothing ignored.
  world.files.deleteFile(kIgnore);
  // Clicking the selected element of the page already shown also re-reads. With the file gone, the
  // list empties without any message.
  selector("ImageSettings", 2).click();
  EXPECT_EQ(ignoredList().count(), 0);
  EXPECT_TRUE(forms.messages().empty());
}

TEST_F(FormScannerTest, RemoveTakesTheSelectedValueOffTheListAndSavesIt) {
  world.touch(kIgnore, kIgnoreFile);
  open();
  selector("ImageSettings", 0).click();
  // Another writer (the command line) changes the file after the page was shown: the removal
  // keeps its work and takes off the value the row showed, wherever it now stands.
  IgnoreList other;
  other.load(world.ports());
  // Dropping entry 0 (Vendor\Run) shifts every value up one on disk. The row clicked below, row 2
  // on screen, is now at index 1 in the file.
  other.removeAt(0);
  other.add({kHkeyCurrentUser, u"Software\\Later", u"kept"});
  ASSERT_EQ(other.save(world.ports()), FileStatus::Ok);

  ASSERT_TRUE(ignoredList().clickRow(2));  // run<NUL>x, not its neighbour run
  ASSERT_TRUE(button("CommandRemoveIgnored").click());
  EXPECT_TRUE(forms.messages().empty());
  // The file afterwards holds the other writer's work, minus the clicked value. The lone surrogate
  // written as <U+D800> in the file is the code unit 0xD800 here.
  const std::vector<ValueIdentity> expected = {
      {kHkeyLocalMachine, u"SOFTWARE\\程序", u""},
      {kHkeyCurrentUser, u"Software\\Odd", u"run"},
      {kHkeyCurrentUser, u"Software\\Odd", u"\xD800half"},
      {kHkeyClassesRoot, u".txt", u"a<b"},
      {kHkeyCurrentUser, u"Software\\Later", u"kept"},
  };
  EXPECT_EQ(ignoredOnDisk(), expected);
  // The rows are rebuilt from the saved file: five rows, with the other writer's entry last and no
  // selection.
  ASSERT_EQ(ignoredList().count(), 5);
  EXPECT_EQ(ignoredList().rowText(1), "HKEY_CURRENT_USER\\Software\\Odd  run");
  EXPECT_EQ(ignoredList().rowText(4), "HKEY_CURRENT_USER\\Software\\Later  kept");
  EXPECT_EQ(ignoredList().selectedRow(), -1);

  // The last one too, and the list is empty on disk and on screen.
  for (int left = 5; left > 0; --left) {
    ASSERT_TRUE(ignoredList().clickRow(0));
    ASSERT_TRUE(button("CommandRemoveIgnored").click());
  }
  EXPECT_TRUE(ignoredOnDisk().empty());
  EXPECT_EQ(ignoredList().count(), 0);
  EXPECT_TRUE(forms.messages().empty());
}

// What "移除" says and keeps when it cannot do its work: the file's bytes, the rows and the
// selection stay as they were.
struct RemoveFailure {
  // Used by the name generator at the end as each case's test name suffix.
  const char* name;
  bool select;
  // A member-function pointer to a HostFileSystem call, or nullptr when nothing is done to the
  // file.
  void (HostFileSystem::*spoil)(const std::string&);  // done to ignore.txt before the click
  std::string message;
  // The last case overrides this with two extra lines that do not read as values, which the count
  // of 2 in its message reflects.
  std::string file = kIgnoreFile;
};
const RemoveFailure kRemoveFailures[] = {
    {"NoSelection", false, nullptr, "请先选择要移除的项目。"},
    {"FileNotWritable", true, &HostFileSystem::setReadOnly,
     "无法写入忽略列表文件，列表未作任何修改：" + std::string(kIgnore)},
    {"FileNoLongerReadable", true, &HostFileSystem::setInaccessible,
     "无法读取忽略列表文件，未作任何修改：" + std::string(kIgnore)},
    // A save would keep only the lines that read as values.
    {"ALineThatDoesNotRead", true, nullptr,
     "忽略列表文件中有 2 行无法读取；为免丢失这些行，未作任何修改：" + std::string(kIgnore),
     kIgnoreFile + "HKEY_NOWHERE\\Software\tx\r\nHKEY_CURRENT_USER\\Software\\\\Twice\tx\r\n"s},
};

// Combines the fixture with a parameter, so each RemoveFailure case runs against the same setup.
class FormScannerRemoveFailure : public FormScannerTest, public ::testing::WithParamInterface<RemoveFailure> {};

TEST_P(FormScannerRemoveFailure, SaysSoAndChangesNothing) {
  const RemoveFailure& c = GetParam();
  world.touch(kIgnore, c.file);
  open();
  selector("ImageSettings", 0).click();
  const std::vector<std::string> rows = ignoredList().rows();
  // Only the cases that need a selection click row 1; the check at the end expects that selection
  // to survive.
  if (c.select) ASSERT_TRUE(ignoredList().clickRow(1));
  // Calls the chosen HostFileSystem member on the file store through the member pointer.
  if (c.spoil) (world.files.*c.spoil)(kIgnore);
  forms.answerNext(MessageAnswer::Ok);
  ASSERT_TRUE(button("CommandRemoveIgnored").click());
  ASSERT_EQ(forms.messages().size(), 1u);
  EXPECT_EQ(forms.messages()[0].text, c.message);
  EXPECT_EQ(forms.messages()[0].icon, forms::MessageIcon::Warning);
  // Rows are compared with the copy taken before the click, so the failure must leave the list on
  // screen untouched.
  EXPECT_EQ(ignoredList().rows(), rows);
  EXPECT_EQ(ignoredList().selectedRow(), c.select ? 1 : -1);
  // Read past the access the program was denied.
  std::ifstream file(world.files.hostPath(kIgnore), std::ios::binary);
  // The file is read directly from the host path, byte for byte, and must equal exactly what the
  // test wrote.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), c.file);
  // No leftover temporary file matching ignore.txt*.new may remain beside the ignore file.
  EXPECT_TRUE(world.filesMatching("C:\\Tarnwick", "ignore.txt*.new").empty());
}

// The lambda names each instance after its case, for example
// Cases/FormScannerRemoveFailure.SaysSoAndChangesNothing/NoSelection.
INSTANTIATE_TEST_SUITE_P(Cases, FormScannerRemoveFailure, ::testing::ValuesIn(kRemoveFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The settings page holds its controls without one covering another and stays inside the
// main window's content area, whatever page size the definition gives it; "移除" is skinned as
// the page's "应用" is.
TEST(FormScannerLayout, TheSettingsPageFitsItsControlsInTheContentArea) {
  // This test works from the parsed definition alone, with no window or toolkit.
  const FormControl form = parseFormDefinition(kFormScannerDefinition);
  const FormControl* page = form.findChild("Picture2");
  ASSERT_NE(page, nullptr);
  const FormControl* first = form.findChild("Picture1");
  ASSERT_NE(first, nullptr);
  // The page is shown at the scan page's place.
  EXPECT_GT(first->left, skin::kSelectorColumnRight);
  EXPECT_GE(first->top, skin::kBarBottom);
  EXPECT_LE(first->left + page->width, skin::kMainWindowWidth - 1);  // the frame's column
  EXPECT_LE(first->top + page->height, skin::kMainBottomStripTop);
  const std::vector<FormControl>& controls = page->children;
  // Each pair is compared once, with k above i. Two rectangles are apart when one lies wholly to
  // the left, right, above or below the other; shared edges count as apart because of the <=.
  for (size_t i = 0; i < controls.size(); ++i) {
    const FormControl& a = controls[i];
    SCOPED_TRACE(a.name);
    EXPECT_GE(a.left, 0);
    EXPECT_GE(a.top, 0);
    EXPECT_LE(a.left + a.width, page->width);
    EXPECT_LE(a.top + a.height, page->height);
    for (size_t k = i + 1; k < controls.size(); ++k) {
      const FormControl& b = controls[k];
      const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                         a.top + a.height <= b.top || b.top + b.height <= a.top;
      EXPECT_TRUE(apart) << b.name;
    }
  }
  const FormControl* apply = page->findChild("CommandApplySettings");
  const FormControl* remove = page->findChild("CommandRemoveIgnored");
  ASSERT_TRUE(apply && remove);
  EXPECT_EQ(remove->kind, apply->kind);
  EXPECT_EQ(std::make_pair(remove->width, remove->height), std::make_pair(apply->width, apply->height));
  // Keeps every property but caption, compared without regard to case, in the order the definition
  // lists them. The two buttons must therefore match entry for entry.
  auto withoutCaption = [](const FormControl& c) {
    std::vector<std::pair<std::string, PropertyValue>> kept;
    for (const auto& entry : c.properties.entries()) {
      if (!equalsIgnoreCase(entry.first, "caption")) kept.push_back(entry);
    }
    return kept;
  };
  EXPECT_EQ(withoutCaption(*remove), withoutCaption(*apply));
  EXPECT_EQ(remove->properties.readString("caption", ""), "移除");
  ASSERT_NE(page->findChild("ListIgnored"), nullptr);
  // The ignored values list must be a ListBox, not some other control kind.
  EXPECT_EQ(page->findChild("ListIgnored")->kind, "ListBox");
}

}  // namespace
}  // namespace tarnwick
