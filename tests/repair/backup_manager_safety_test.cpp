// Delete and Restore act only on plain files in RegBackups, and a restore that cannot finish
// leaves the registry as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "platform/memory/memory_shell.h"
#include "platform/text.h"
#include "repair/backup_manager.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;

constexpr const char* kFolder = "C:\\Tarnwick\\RegBackups";
// What a planted file would do if it were imported.
constexpr const char* kPlanted = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Planted]\r\n\"v\"=\"x\"\r\n";

// A link made the way another program on the host would make it; false where the host (or
// Wine, whose CreateSymbolicLinkW makes nothing) cannot.
bool makeLink(const std::filesystem::path& target, const std::filesystem::path& link) {
  // The error_code overload never throws; the link is then checked with symlink_status, because a
  // reported success does not mean a link was made on every host.
  std::error_code ec;
  std::filesystem::create_symlink(target, link, ec);
  return !ec && std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec));
}

// Answers notices with Ok and every question with Yes, calling onQuestion first so a test can
// change the folder while the question is open.
class Page : public BackupPageObserver {
 public:
  MessageAnswer showMessage(const Message& m) override {
    messages.push_back(m.text);
    if (m.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (onQuestion) onQuestion();
    return MessageAnswer::Yes;
  }
  std::vector<std::string> messages;
  std::function<void()> onQuestion;
};

// manager is declared after world, shell and page, so those members are built before it takes
// them.
class BackupSafety : public ::testing::Test {
 protected:
  void SetUp() override { world.files.createDirectory(kFolder); }
  std::filesystem::path host(const std::string& windowsPath) { return world.files.hostPath(windowsPath); }
  std::filesystem::path inFolder(const std::string& name) { return host(kFolder) / name; }
  // Returns the row index of a listed name; a missing name fails the test and yields
  // rows().size().
  size_t rowOf(const std::string& name) {
    const auto& rows = manager.rows();
    const auto it = std::find(rows.begin(), rows.end(), name);
    EXPECT_NE(it, rows.end()) << name;
    return static_cast<size_t>(it - rows.begin());
  }
  // Uses symlink_status so a link counts as present even when its target is gone, and the target
  // is never followed.
  bool exists(const std::filesystem::path& p) {
    return std::filesystem::exists(std::filesystem::symlink_status(p));
  }

  PortableWorld world;
  MemoryShell shell;
  Page page;
  BackupManager manager{world.ports(), shell, page};
};

TEST_F(BackupSafety, RefusesLinksFoldersAndNamesThatLeadOutOfTheFolder) {
  struct Case {
    const char* label;
    std::string name;                // the row
    std::function<bool()> arrange;   // before the list is read; false: this host cannot
    std::function<void()> afterList; // between the listing and the click
    const char* refusal;
    std::string survivor;            // must still be there afterwards
  };
  // Two files outside the folder, one on another path and one in the folder's parent, each holding
  // a value that an import would make visible.
  const std::string elsewhere = "C:\\Elsewhere\\precious.reg";
  const std::string climbed = "C:\\Tarnwick\\precious.reg";
  const std::vector<Case> cases = {
      {"a link to a file elsewhere", "link.reg",
       [&] { return makeLink(host(elsewhere), inFolder("link.reg")); }, [] {},
       "这是一个链接，不是备份文件，未作任何修改：", elsewhere},
      {"a link to a backup in the folder", "link.reg",
       [&] {
         world.touch(std::string(kFolder) + "\\real.reg", kPlanted);
         return makeLink(inFolder("real.reg"), inFolder("link.reg"));
       },
       [] {}, "这是一个链接，不是备份文件，未作任何修改：", std::string(kFolder) + "\\real.reg"},
#ifndef _WIN32
      // A unix name may hold what Windows takes for a separator or a drive.
      {"a name that climbs out", "..\\precious.reg",
       [&] { return static_cast<bool>(std::ofstream(inFolder("..\\precious.reg")) << kPlanted); }, [] {},
       "此文件实际不在备份文件夹中，未作任何修改：", climbed},
      {"a name with a drive", "C:precious.reg",
       [&] { return static_cast<bool>(std::ofstream(inFolder("C:precious.reg")) << kPlanted); }, [] {},
       "此文件实际不在备份文件夹中，未作任何修改：", elsewhere},
#endif
      {"a file swapped for a folder after the listing", "gone.reg",
       [&] {
         world.touch(std::string(kFolder) + "\\gone.reg", kPlanted);
         return true;
       },
       [&] {
         std::filesystem::remove(inFolder("gone.reg"));
         std::filesystem::create_directory(inFolder("gone.reg"));
       },
       "这不是一个文件，未作任何修改：", std::string(kFolder) + "\\gone.reg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from an empty folder with both outside files planted again.
    std::filesystem::remove_all(host(kFolder));
    world.files.createDirectory(kFolder);
    world.touch(elsewhere, kPlanted);
    world.touch(climbed, kPlanted);
    // arrange returns false where the host cannot make such an entry; the case is then skipped,
    // not failed.
    if (!c.arrange()) {
      std::cout << "skipped here, this host makes no such file: " << c.label << "\n";
      continue;
    }
    const std::string path = std::string(kFolder) + "\\" + c.name;
    // The expected refusal is its fixed text followed by the row's full Windows path.
    const std::string refused = c.refusal + path;

    // Restore is tried both ways. With a .reg handler the file would go to the shell, and without
    // one it would be imported. Both paths must refuse before either step.
    for (const bool withHandler : {true, false}) {
      SCOPED_TRACE(withHandler ? "restore through the shell" : "restore through the importer");
      shell.handlers.clear();
      if (withHandler) shell.handlers.insert(".reg");
      // The listing is read before afterList changes the entry, so the row still names it after it
      // has become a folder.
      manager.refresh();
      const size_t row = rowOf(c.name);  // the listing still shows it
      c.afterList();
      page.messages.clear();
      EXPECT_EQ(manager.restoreBackup(row), RestoreOutcome::Refused);
      // The refusal is the only message, so no question came before it.
      EXPECT_EQ(page.messages, std::vector<std::string>{refused});
      EXPECT_TRUE(shell.opened.empty());
      // The planted value never arrives, through the shell or through the importer.
      EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\Planted", "v"));
      // The swap case leaves a folder behind; it becomes a file again so the next pass and the
      // delete check start from the same state.
      if (std::filesystem::is_directory(inFolder(c.name))) {  // a file again for the next run
        std::filesystem::remove(inFolder(c.name));
        world.touch(path, kPlanted);
      }
    }

    manager.refresh();
    const size_t row = rowOf(c.name);
    c.afterList();
    page.messages.clear();
    EXPECT_EQ(manager.deleteBackup(row), DeleteOutcome::Refused);
    // Again the refusal is the only message: delete refuses before asking for confirmation.
    EXPECT_EQ(page.messages, std::vector<std::string>{refused});  // not even asked
    // Neither the link's target nor the entry in the folder is removed.
    EXPECT_TRUE(exists(host(c.survivor)));
    EXPECT_TRUE(exists(inFolder(c.name)));
  }
}

// Control case: a plain file is imported and deleted, which shows the refusals above are not
// refusals of everything.
TEST_F(BackupSafety, DeletesAndRestoresAPlainBackup) {
  world.touch(std::string(kFolder) + "\\plain.reg", kPlanted);
  manager.refresh();
  EXPECT_EQ(manager.restoreBackup(0), RestoreOutcome::Imported);
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\Planted", "v"));
  EXPECT_EQ(manager.deleteBackup(0), DeleteOutcome::Deleted);
  EXPECT_FALSE(exists(inFolder("plain.reg")));
}

// The question may stay open for any time; what is acted on is looked at again after it.
TEST_F(BackupSafety, ALinkPutInPlaceWhileTheQuestionIsOpenIsRefused) {
  const std::string elsewhere = "C:\\Elsewhere\\precious.reg";
  world.touch(elsewhere, kPlanted);
  world.touch(std::string(kFolder) + "\\b.reg", kPlanted);
  manager.refresh();
  bool linked = false;
  // During the delete confirmation the file is swapped for a link, so the manager must look at the
  // entry again after the answer.
  page.onQuestion = [&] {
    std::filesystem::remove(inFolder("b.reg"));
    linked = makeLink(host(elsewhere), inFolder("b.reg"));
  };
  const DeleteOutcome outcome = manager.deleteBackup(0);
  // The link is made inside the callback, so whether to skip can only be decided after the call.
  if (!linked) GTEST_SKIP() << "this host makes no links";
  EXPECT_EQ(outcome, DeleteOutcome::Refused);
  EXPECT_TRUE(exists(host(elsewhere)));
  EXPECT_EQ(page.messages.back(), std::string("这是一个链接，不是备份文件，未作任何修改：") + kFolder + "\\b.reg");

  // The same between a restore's question and the import.
  std::filesystem::remove(inFolder("b.reg"));
  // The link is replaced by a plain file. onQuestion is still set, so the restore's import
  // question swaps the file for a link again.
  world.touch(std::string(kFolder) + "\\b.reg", kPlanted);
  manager.refresh();
  EXPECT_EQ(manager.restoreBackup(0), RestoreOutcome::Refused);
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\Planted", "v"));
}

// Same terminator rule as in the reg file tests: true appends a zero unit.
std::vector<uint8_t> sz(std::u16string_view text) { return textToUtf16leBytes(std::u16string(text), true); }

// Starting registry for import tests: Software\A holds a = old, and Software\Locked holds v = same
// with writes denied. Any write there fails, while reads still work.
class Import : public BackupSafety {
 protected:
  void SetUp() override {
    BackupSafety::SetUp();
    world.registry.setString(kHkeyCurrentUser, "Software\\A", "a", "old");
    world.registry.setString(kHkeyCurrentUser, "Software\\Locked", "v", "same");
    world.registry.denyAccess(kHkeyCurrentUser, "Software\\Locked", RegAccess::Write);
  }
  // Statuses are ignored, so a value that cannot be opened or read comes back default-constructed.
  RegValue value(const char* path, const char* name) {
    RegKey key;
    RegValue v;
    world.registry.openKey(kHkeyCurrentUser, utf8ToUtf16(path), RegAccess::Read, key);
    world.registry.queryValue(key, utf8ToUtf16(name), v);
    return v;
  }
  // Prepends the REGEDIT4 header and always restores row 0, the only file in the folder.
  ImportReport restore(const std::string& text) {
    world.touch(std::string(kFolder) + "\\b.reg", "REGEDIT4\r\n" + text);
    manager.refresh();
    // Counts are reset after setup and listing, so counts().sets counts only the import's own
    // writes.
    world.registry.resetCounts();
    ImportReport report;
    manager.restoreBackup(0, &report);
    return report;
  }
};

TEST_F(Import, AWriteThatFailsPutsBackEverythingWrittenBeforeIt) {
  // Four values are written first: a, b, n and then a again, since a value named twice is written
  // twice. At Locked, v already matches and is skipped, and the write of w is denied.
  const ImportReport r = restore(
      "\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"a\"=\"new\"\r\n\"b\"=\"added\"\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\New\\Sub]\r\n\"n\"=\"x\"\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"a\"=\"newer\"\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\Locked]\r\n\"v\"=\"same\"\r\n\"w\"=\"z\"\r\n");
  EXPECT_EQ(r.status, ImportStatus::NotRestored);
  EXPECT_EQ(r.failure, "HKEY_CURRENT_USER\\Software\\Locked: access denied");
  EXPECT_EQ(r.valuesWritten, 4u);
  // All four writes are put back.
  EXPECT_EQ(r.valuesNotPutBack, 0u);
  EXPECT_EQ(value("Software\\A", "a").data, sz(u"old"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "b"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\New\\Sub", "n"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\Locked", "w"));
  // The key created for n survives the rollback, as the message reports.
  RegKey created;
  EXPECT_EQ(world.registry.openKey(kHkeyCurrentUser, u"Software\\New\\Sub", RegAccess::Read, created),
            RegStatus::Ok);
  EXPECT_EQ(page.messages.back(),
            "备份未能恢复，无法写入注册表：HKEY_CURRENT_USER\\Software\\Locked: access denied\r\n"
            "已写入的 4 个值均已改回原样。\r\n"
            "恢复时新建的 1 个注册表项（连同为其新建的上级项）仍保留。");
}

TEST_F(Import, ValuesThatAlreadyHoldTheFileAreNotWritten) {
  // The locked key holds exactly what the file says: nothing to write there, so it restores.
  const ImportReport r = restore(
      "\r\n[HKEY_CURRENT_USER\\Software\\Locked]\r\n\"v\"=\"same\"\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"a\"=\"new\"\r\n");
  EXPECT_EQ(r.status, ImportStatus::Restored);
  // valuesRestored counts both values in the file and valuesUnchanged counts the one already
  // matching; only one set call is made.
  EXPECT_EQ(r.valuesRestored, 2u);
  EXPECT_EQ(r.valuesUnchanged, 1u);
  EXPECT_EQ(world.registry.counts().sets, 1u);
  EXPECT_EQ(value("Software\\A", "a").data, sz(u"new"));
  EXPECT_EQ(page.messages.back(), "已从备份恢复 2 个值。");
}

TEST_F(Import, TheSameBytesUnderAnotherTypeAreWritten) {
  // v gets the same bytes as the file's line but as REG_EXPAND_SZ, while the file says REG_SZ. v
  // therefore needs a write, and the denied write fails the restore.
  world.registry.setRaw(kHkeyCurrentUser, "Software\\Locked", "v", kRegExpandSz, sz(u"same"));
  const ImportReport r = restore(
      "\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"a\"=\"new\"\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\Locked]\r\n\"v\"=\"same\"\r\n");
  EXPECT_EQ(r.status, ImportStatus::NotRestored);
  // The write of a came before the failure and was put back.
  EXPECT_EQ(value("Software\\A", "a").data, sz(u"old"));
  EXPECT_EQ(value("Software\\Locked", "v").type, kRegExpandSz);
  EXPECT_EQ(page.messages.back(),
            "备份未能恢复，无法写入注册表：HKEY_CURRENT_USER\\Software\\Locked: access denied\r\n"
            "注册表未作任何修改。");
}

TEST_F(Import, AValueNamedTwiceEndsWithItsLastLineEveryTimeTheFileIsRestored) {
  // Found by fuzzing: the second restore judged the later line by what the value held before
  // the import, found it "unchanged" and skipped it after the earlier line had been written.
  const std::string file =
      "\r\n[HKEY_CURRENT_USER\\SoftwareNE\\Software\\Run]\r\n\"Updater\"=\"C:\\\\Demo\\\\up;date.exe\"\r\n"
      "\r\n[HKEY_CURRENT_USER\\Softrawe\\Shell]\r\n"
      "\"Paths\"=hex(7):43,3a,5c,61,2e,6f,63,78,00,43,3a,5c,62,2e,65,78\r\n"
      "[HKEY_CURRENT_USER\\Softrawe\\Shell]\r\n"
      "\"Paths\"=hex(7):43,3a,5c,61,2e,6f,63,78,00,43,3a,5c,62,2e,65,78,65,00,00,00\r\n"
      "\"Flags\"=dword:00000001\r\n";
  // The last line's 20 narrow bytes, as UTF-16.
  const std::vector<uint8_t> last = textToUtf16leBytes(std::u16string(u"C:\\a.ocx\0C:\\b.exe\0\0\0", 20), false);
  // The second run starts from the registry the first run left, where Paths already holds the last
  // line.
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    const ImportReport r = restore(file);
    EXPECT_EQ(r.status, ImportStatus::Restored);
    // Four values: Updater, Paths twice and Flags.
    EXPECT_EQ(r.valuesRestored, 4u);
    EXPECT_EQ(value("Softrawe\\Shell", "Paths").data, last);
  }
}

TEST_F(Import, AValueThatCannotBeReadStopsTheRestoreBeforeAnyWrite) {
  // Denying reads on Hidden means its value cannot be compared with the file.
  world.registry.denyAccess(kHkeyCurrentUser, "Software\\Hidden", RegAccess::Read);
  const ImportReport r = restore(
      "\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"a\"=\"new\"\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\Hidden]\r\n\"h\"=\"x\"\r\n");
  EXPECT_EQ(r.status, ImportStatus::NotRestored);
  EXPECT_EQ(r.failure, "HKEY_CURRENT_USER\\Software\\Hidden: access denied");
  // No set call at all: the unreadable value stops the restore before the first write.
  EXPECT_EQ(world.registry.counts().sets, 0u);
  EXPECT_EQ(value("Software\\A", "a").data, sz(u"old"));
  EXPECT_EQ(page.messages.back(),
            "备份未能恢复，无法写入注册表：HKEY_CURRENT_USER\\Software\\Hidden: access denied\r\n"
            "注册表未作任何修改。");
}

}  // namespace
}  // namespace tarnwick
