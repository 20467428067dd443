// Expandable strings: what the machine-wide variables expand to in each view, what is left as
// text, what leaves a value without a meaning the scan could judge, and the walk looking for
// the designator in the expansion while reporting the data as stored.
#include "scan/expand.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/memory/fixed_system.h"
#include "platform/memory/memory_registry.h"
#include "platform/text.h"
#include "scan/reg_search.h"

namespace tarnwick {
namespace {

constexpr ValueView kNative = ValueView::Native;
constexpr ValueView kWow32 = ValueView::Wow32;

MachineFolders fixedFolders() { return FixedSystemInfo().folders_; }

TEST(MachineExpansion, ExpandsTheMachineWideVariablesForEachView) {
  struct Case {
    const char* text;
    ValueView view;
    std::optional<std::string> expanded;
  };
  const Case cases[] = {
      {"%SystemRoot%\\system32\\gone.dll", kNative, "C:\\windows\\system32\\gone.dll"},
      {"%systemroot%\\a.dll", kNative, "C:\\windows\\a.dll"},  // names in any letter case
      {"%WINDIR%\\a.exe", kWow32, "C:\\windows\\a.exe"},
      {"%SystemDrive%\\Tools\\a.exe", kNative, "C:\\Tools\\a.exe"},
      {"%ProgramFiles%\\Old\\app.exe", kNative, "C:\\Program Files\\Old\\app.exe"},
      {"%ProgramFiles%\\Old\\app.exe", kWow32, "C:\\Program Files (x86)\\Old\\app.exe"},
      {"%ProgramFiles(x86)%\\a.exe", kNative, "C:\\Program Files (x86)\\a.exe"},
      {"%ProgramW6432%\\a.exe", kWow32, "C:\\Program Files\\a.exe"},
      {"%CommonProgramFiles%\\a.dll", kNative, "C:\\Program Files\\Common Files\\a.dll"},
      {"%CommonProgramFiles%\\a.dll", kWow32, "C:\\Program Files (x86)\\Common Files\\a.dll"},
      {"%COMMONPROGRAMFILES(X86)%\\a.dll", kNative, "C:\\Program Files (x86)\\Common Files\\a.dll"},
      {"%CommonProgramW6432%\\a.dll", kWow32, "C:\\Program Files\\Common Files\\a.dll"},
      {"%ProgramData%\\a.exe", kNative, "C:\\ProgramData\\a.exe"},
      {"%ALLUSERSPROFILE%\\a.exe", kWow32, "C:\\ProgramData\\a.exe"},
      {"rundll32.exe %SystemRoot%\\a.dll,Run %SystemRoot%\\b.dll", kNative,
       "rundll32.exe C:\\windows\\a.dll,Run C:\\windows\\b.dll"},
      {"C:\\Plain\\a.exe", kNative, "C:\\Plain\\a.exe"},
      // Variables of a user, a session or one program: no meaning the scan can know.
      {"%USERPROFILE%\\a.exe", kNative, std::nullopt},
      {"%TEMP%\\a.exe", kNative, std::nullopt},
      {"%LocalAppData%\\a.exe", kNative, std::nullopt},
      {"%NoSuchVariable%\\a.exe", kNative, std::nullopt},
      {"%SystemRoot%\\%APPDATA%\\a.exe", kNative, std::nullopt},
      {"C:\\Apps\\%1%.exe", kNative, std::nullopt},
      // A "%" that opens no reference is text, and the text resumes right after it.
      {"C:\\100%\\app.exe", kNative, "C:\\100%\\app.exe"},
      {"%ProgramFiles%\\100% Tools\\t.exe", kWow32, "C:\\Program Files (x86)\\100% Tools\\t.exe"},
      {"\"%ProgramFiles%\\A\\a.exe\" \"%1\" %*", kNative, "\"C:\\Program Files\\A\\a.exe\" \"%1\" %*"},
      {"50% off %SystemRoot%\\a.dll", kNative, "50% off C:\\windows\\a.dll"},
      {"C:\\a%%b\\x.exe", kNative, "C:\\a%%b\\x.exe"},
      {"%SystemRoot", kNative, "%SystemRoot"},
      {"%", kNative, "%"},
  };
  const MachineExpansion expansion(fixedFolders());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.view == kWow32 ? " (32-bit view)" : ""));
    EXPECT_EQ(expansion.expand(c.text, c.view), c.expanded);
  }
}

// A folder the system does not record, or one that is not on a local drive, leaves a text that
// uses it unjudged rather than half expanded.
TEST(MachineExpansion, AnUnknownOrNonLocalFolderExpandsToNothing) {
  MachineFolders folders = fixedFolders();
  folders.programFilesX86.clear();  // 32-bit Windows
  folders.commonFilesX86.clear();
  folders.programW6432.clear();
  folders.programData = "\\\\server\\data";
  const MachineExpansion expansion(folders);
  EXPECT_EQ(expansion.expand("%ProgramFiles(x86)%\\a.exe", kNative), std::nullopt);
  EXPECT_EQ(expansion.expand("%ProgramW6432%\\a.exe", kNative), std::nullopt);
  EXPECT_EQ(expansion.expand("%ProgramData%\\a.exe", kNative), std::nullopt);
  // A 32-bit program there has the one Program Files.
  EXPECT_EQ(expansion.expand("%ProgramFiles%\\a.exe", kWow32), "C:\\Program Files\\a.exe");
  EXPECT_EQ(expansion.expand("%CommonProgramFiles%\\a.dll", kWow32), "C:\\Program Files\\Common Files\\a.dll");

  folders.windows.clear();
  const MachineExpansion noWindows(folders);
  EXPECT_EQ(noWindows.expand("%SystemDrive%\\a.exe", kNative), std::nullopt);
  EXPECT_EQ(noWindows.expand("%windir%\\a.exe", kNative), std::nullopt);
}

TEST(ViewOfKeyPath, AWow6432NodeComponentIsThe32BitView) {
  const struct {
    std::u16string_view path;
    ValueView view;
  } cases[] = {
      {u"SOFTWARE\\Wow6432Node\\Vendor\\App", kWow32},
      {u"Wow6432Node\\CLSID\\{1}\\InprocServer32", kWow32},
      {u"Software\\WOW6432NODE", kWow32},
      {u"SOFTWARE\\Vendor\\App", kNative},
      {u"SOFTWARE\\Wow6432Nodes\\App", kNative},
      {u"SOFTWARE\\MyWow6432Node\\App", kNative},
      {u"", kNative},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.path));
    EXPECT_EQ(viewOfKeyPath(c.path), c.view);
  }
}

// The walk with an owner that expands: the designator is looked for in the expansion of an
// expandable string only, and the report carries the data as stored.
class ExpandingOwner final : public RegSearchEvents {
 public:
  void SearchFound(const std::string&, const std::string& key, const std::string& value, int32_t,
                   const FoundDetail&) override {
    found.push_back(key + "=" + value);
  }
  void SearchFinished(int32_t) override {}
  void SearchKeyChanged(const std::string&) override {}
  bool ExpandData(std::u16string_view keyPath, const std::string& data, std::string& out) override {
    paths.emplace_back(keyPath);
    auto text = expansion.expand(data, viewOfKeyPath(keyPath));
    if (!text) return false;
    out = *text;
    return true;
  }
  MachineExpansion expansion{fixedFolders()};
  std::vector<std::string> found;
  std::vector<std::u16string> paths;
};

TEST(MachineExpansion, TheWalkSearchesAnExpandableStringByItsExpansion) {
  MemoryRegistry reg;
  reg.setString(kHkeyLocalMachine, "S\\Wow6432Node\\K", "exp", "%ProgramFiles%\\a.exe", kRegExpandSz);
  reg.setString(kHkeyLocalMachine, "S\\K", "user", "%USERPROFILE%\\C:\\b.exe", kRegExpandSz);
  reg.setString(kHkeyLocalMachine, "S\\K", "plain", "%SystemRoot%\\c.exe");  // a plain string
  Cp1252CodePage codePage;
  ExpandingOwner owner;
  cRegSearch search(reg, codePage, owner);
  search.setRootKey(kHkeyLocalMachine);
  search.setSubKey("S");
  search.setSearchFlags(kSearchValueData);
  search.setSearchString("(x86)");
  search.DoSearch();
  EXPECT_EQ(owner.found, std::vector<std::string>{"S\\Wow6432Node\\K\\exp=%ProgramFiles%\\a.exe"});
  // The owner heard each expandable string's own key path, and only theirs.
  EXPECT_EQ(owner.paths, (std::vector<std::u16string>{u"S\\K", u"S\\Wow6432Node\\K"}));

  // One it cannot expand is searched as stored.
  owner.found.clear();
  search.setSearchString("C:");
  search.DoSearch();
  EXPECT_EQ(owner.found, (std::vector<std::string>{"S\\K\\user=%USERPROFILE%\\C:\\b.exe",
                                                   "S\\Wow6432Node\\K\\exp=%ProgramFiles%\\a.exe"}));
}

}  // namespace
}  // namespace tarnwick
