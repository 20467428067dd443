/*
 * Tests IgnoreList, which keeps value identities (root, key path, value name) as one UTF-8 line
 * each: the root name and key path joined by a backslash, a tab, then the value name. Characters a
 * line cannot carry plainly are written as <U+XXXX> escapes. parseText reads that text back and
 * counts the lines it skips. add, contains and remove compare key and name without regard to case.
 * save replaces the file through a temporary ".new" file and a rename, so a reader sees one whole
 * list.
 */
#include "repair/ignore_list.h"

#include <gtest/gtest.h>


#include "platform/text.h"
#include "support/ignore_writers.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;
using testing::PortableWorld;

// The list's file beside the program, made read-only in the last test.
constexpr const char* kFile = "C:\\Tarnwick\\ignore.txt";

// Each identity here is hard for a line-based format: a NUL, a tab and line breaks, backslashes in
// a name, text that already looks like an escape, unpaired surrogate halves, non-ASCII text, and
// an empty key path. All of them must survive textOf and parseText unchanged.
TEST(IgnoreList, EveryNameTheRegistryCanHoldComesBackExactly) {
  const std::vector<ValueIdentity> odd = {
      {kHkeyCurrentUser, u"Software\\Vendor\\Run", u"Updater"},
      {kHkeyLocalMachine, u"SOFTWARE\\Classes\\CLSID\\{1}\\InprocServer32", u""},  // the default value
      {kHkeyCurrentUser, u"Software\\A", u"run\0x"s},                              // a NUL
      {kHkeyCurrentUser, u"Software\\A", u"tab\tand\r\nbreak"},
      {kHkeyCurrentUser, u"Software\\A", u"C:\\Path\\in\\name.exe"},                // backslashes
      {kHkeyCurrentUser, u"Software\\<U+0041>", u"<U+0000>"},                       // looks like an escape
      {kHkeyCurrentUser, u"Software\\k"s + char16_t(0xD800), u"v"s + char16_t(0xDC00)},  // lone halves
      {kHkeyUsers, u"S-1-5-21-2\\软件", u"启动 😀"},
      {kHkeyCurrentConfig, u"", u"at the root"},
  };
  const std::string text = IgnoreList::textOf(odd);
  size_t malformed = 99;
  EXPECT_EQ(IgnoreList::parseText(text, &malformed), odd);
  EXPECT_EQ(malformed, 0u);
  // One line per value, each readable as UTF-8 text.
  EXPECT_EQ(IgnoreList::lineOf(odd[0]), "HKEY_CURRENT_USER\\Software\\Vendor\\Run\tUpdater");
  // A NUL in a name is written as an escape, so the line stays one line of text.
  EXPECT_EQ(IgnoreList::lineOf(odd[2]), "HKEY_CURRENT_USER\\Software\\A\trun<U+0000>x");
  // Converting to UTF-16 and back changes nothing, so the text is valid UTF-8; the lone surrogates
  // must therefore be escaped rather than written raw.
  EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
}

// A leading byte-order mark, a "#" comment and a blank line are skipped without counting, and bare
// LF endings are read too. Five lines count as malformed: no tab, an unknown root, a root followed
// by an empty path, an empty path segment, and a lower-case root.
TEST(IgnoreList, LinesThatDoNotReadAreSkippedNotFatal) {
  const std::string text =
      "\xEF\xBB\xBF# written by hand\r\n"
      "\r\n"
      "HKEY_CURRENT_USER\\Software\\A\tv\r\n"
      "no tab at all\r\n"
      "HKEY_NOWHERE\\Software\tv\n"
      "HKEY_CURRENT_USER\\\tv\n"
      "HKEY_CURRENT_USER\\a\\\\b\tv\n"
      "HKEY_LOCAL_MACHINE\\Software\\B\ta <b> c\n"           // a "<" that starts no escape
      "hkey_current_user\\Software\\A\tv\n";                 // a root name must be exact
  size_t malformed = 0;
  const std::vector<ValueIdentity> read = IgnoreList::parseText(text, &malformed);
  EXPECT_EQ(read, (std::vector<ValueIdentity>{{kHkeyCurrentUser, u"Software\\A", u"v"},
                                               {kHkeyLocalMachine, u"Software\\B", u"a <b> c"}}));
  EXPECT_EQ(malformed, 5u);
}

// A second add that differs only in case returns false, while the root must match exactly and a
// trailing NUL makes a different name. remove succeeds with any casing.
TEST(IgnoreList, NamesCompareAsTheRegistryComparesThem) {
  IgnoreList list;
  EXPECT_TRUE(list.add({kHkeyCurrentUser, u"Software\\Vendor", u"Run"}));
  EXPECT_FALSE(list.add({kHkeyCurrentUser, u"SOFTWARE\\vendor", u"RUN"}));
  EXPECT_TRUE(list.contains({kHkeyCurrentUser, u"software\\VENDOR", u"run"}));
  EXPECT_FALSE(list.contains({kHkeyLocalMachine, u"Software\\Vendor", u"Run"}));
  EXPECT_FALSE(list.contains({kHkeyCurrentUser, u"Software\\Vendor", u"Run\0"s}));
  EXPECT_TRUE(list.remove({kHkeyCurrentUser, u"software\\vendor", u"run"}));
  EXPECT_TRUE(list.entries().empty());
}

// A missing file loads as NotFound with nothing ignored. A save leaves no ".new" file behind, and
// removeAt refuses an index past the end.
TEST(IgnoreList, SavedWholeBesideTheProgramAndReadBack) {
  PortableWorld world;
  IgnoreList list;
  EXPECT_EQ(list.load(world.ports()).status, FileStatus::NotFound);  // no file: nothing ignored
  EXPECT_TRUE(list.entries().empty());
  list.add({kHkeyCurrentUser, u"Software\\A", u"a"});
  list.add({kHkeyCurrentUser, u"Software\\B", u""});
  ASSERT_EQ(list.save(world.ports()), FileStatus::Ok);
  EXPECT_TRUE(world.filesMatching("C:\\Tarnwick", "ignore.txt*.new").empty());

  IgnoreList again;
  const IgnoreList::Loaded loaded = again.load(world.ports());
  EXPECT_EQ(loaded.status, FileStatus::Ok);
  EXPECT_EQ(again.entries(), list.entries());
  ASSERT_TRUE(again.removeAt(0));
  EXPECT_FALSE(again.removeAt(5));
  ASSERT_EQ(again.save(world.ports()), FileStatus::Ok);
  list.load(world.ports());
  EXPECT_EQ(list.entries(), (std::vector<ValueIdentity>{{kHkeyCurrentUser, u"Software\\B", u""}}));
}

// After each save, a fresh reader must see exactly the last writer's list, never a mix of the two
// lists.
TEST(IgnoreList, TwoWritersLeaveOneWholeListNeverATornOne) {
  PortableWorld world;
  IgnoreList first, second;
  for (int i = 0; i < 50; ++i) first.add({kHkeyCurrentUser, u"Software\\First", utf8ToUtf16(std::to_string(i))});
  second.add({kHkeyLocalMachine, u"Software\\Second", u"only"});
  for (int round = 0; round < 3; ++round) {
    for (IgnoreList* writer : {&first, &second}) {
      ASSERT_EQ(writer->save(world.ports()), FileStatus::Ok);
      IgnoreList reader;
      reader.load(world.ports());
      EXPECT_EQ(reader.entries(), writer->entries());  // the last rename wins, whole
    }
  }
}

// Two writers and a reader at the same time (the window and the command line). On the host's
// files of the native build; the Windows build's portable file fake reads without sharing
// delete, which the program's own Windows port does, so there the same is tested on that port
// (tests/win32/ignore_list_win_test.cpp).
#ifndef _WIN32
TEST(IgnoreList, WritersAndAReaderAtOnceLeaveOneWholeList) {
  PortableWorld world;
  IgnoreList first, second;
  for (int i = 0; i < 50; ++i) first.add({kHkeyCurrentUser, u"Software\\First", utf8ToUtf16(std::to_string(i))});
  second.add({kHkeyLocalMachine, u"Software\\Second", u"only"});
  // Runs two saving threads and a reading thread together, counting failed saves, failed reads and
  // reads that match neither list.
  const testing::AtOnce seen = testing::saveAtOnce(world.ports(), first, second);
  EXPECT_EQ(seen.failedSaves, 0);
  EXPECT_EQ(seen.failedReads, 0);
  EXPECT_EQ(seen.tornReads, 0) << "of " << seen.reads;
  EXPECT_TRUE(world.filesMatching("C:\\Tarnwick", "ignore.txt*.new").empty());
}
#endif

// Once the file is read-only, save fails, removes its temporary file, and leaves the earlier list
// readable as it was.
TEST(IgnoreList, AListThatCannotBeWrittenLeavesTheOldOne) {
  PortableWorld world;
  IgnoreList list;
  list.add({kHkeyCurrentUser, u"Software\\A", u"a"});
  ASSERT_EQ(list.save(world.ports()), FileStatus::Ok);
  list.add({kHkeyCurrentUser, u"Software\\B", u"b"});
  world.files.setReadOnly(kFile);
  EXPECT_NE(list.save(world.ports()), FileStatus::Ok);
  EXPECT_TRUE(world.filesMatching("C:\\Tarnwick", "ignore.txt*.new").empty());
  IgnoreList read;
  read.load(world.ports());
  EXPECT_EQ(read.entries(), (std::vector<ValueIdentity>{{kHkeyCurrentUser, u"Software\\A", u"a"}}));
}

}  // namespace
}  // namespace tarnwick
