// The ignore list (ignore.txt), a text file a person may edit: any bytes load without failing,
// every name the file gives back is written and read again as exactly itself (a NUL, a tab,
// a "<" or an unpaired surrogate included), and the list the program saves is read back whole.
#include "fuzz_support.h"
#include "platform/codepage.h"
#include "platform/memory/fixed_system.h"
#include "platform/memory/ini_profile.h"
#include "platform/memory/memory_registry.h"
#include "repair/ignore_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarnwick;
  using namespace tarnwick::fuzz;
  static const Cp1252CodePage codePage;
  MemoryRegistry registry;
  MemoryFiles files;
  files.folders = {"C:", "C:\\Tarnwick"};
  IniProfileStore profile(files, codePage);
  FixedSystemInfo system;
  Ports ports{registry, files, profile, system, codePage};
  const std::string path = appFilePath(system, kIgnoreFileName);
  files.files[path] = std::string(bytesOf(data, size));

  IgnoreList list;
  const IgnoreList::Loaded loaded = list.load(ports);
  FUZZ_CHECK(loaded.status == FileStatus::Ok);
  const std::vector<ValueIdentity> entries = list.entries();
  for (const ValueIdentity& id : entries) {
    FUZZ_CHECK(id.root != 0);
    FUZZ_CHECK(list.contains(id));
    FUZZ_CHECK(isUtf8(IgnoreList::shownText(id)));
    // One line a value: the line reads back as the very identity.
    const std::string line = IgnoreList::lineOf(id);
    FUZZ_CHECK(line.find_first_of(std::string("\r\n\0", 3)) == line.npos);
    const std::optional<ValueIdentity> again = IgnoreList::parseLine(line);
    FUZZ_CHECK(again.has_value() && *again == id);
  }

  // Saved and loaded again: the same list, in the same order, and no line the reader skips.
  FUZZ_CHECK(list.save(ports) == FileStatus::Ok);
  FUZZ_CHECK(files.files.count(path + ".new") == 0);
  IgnoreList reloaded;
  const IgnoreList::Loaded second = reloaded.load(ports);
  FUZZ_CHECK(second.status == FileStatus::Ok && second.malformedLines == 0);
  FUZZ_CHECK(reloaded.entries() == entries);

  // Each entry goes once, by its own identity, and leaves the others.
  if (!entries.empty()) {
    FUZZ_CHECK(reloaded.remove(entries.front()));
    FUZZ_CHECK(!reloaded.contains(entries.front()));
    FUZZ_CHECK(reloaded.entries().size() + 1 == entries.size());
    FUZZ_CHECK(reloaded.add(entries.front()));
    FUZZ_CHECK(!reloaded.add(entries.front()));
  }
  return 0;
}
