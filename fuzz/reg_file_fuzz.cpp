// Registry files as a restore meets them: any bytes in RegBackups, in either version and either
// encoding. What the reader accepts must survive our writer (read again, the same keys and
// values), and the import must write exactly what the file says, or nothing.
#include "fuzz_support.h"
#include "platform/codepage.h"
#include "platform/memory/fixed_system.h"
#include "platform/memory/ini_profile.h"
#include "platform/memory/memory_registry.h"
#include "platform/reg_file.h"
#include "repair/backup_manager.h"

namespace tarnwick::fuzz {
namespace {

const Cp1252CodePage kCodePage;

bool startsWithBom(std::string_view bytes) {
  return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 3) == "\xEF\xBB\xBF";
}

bool hasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != text.npos; }

// Our writer puts names as they are between quotes: a line break in one (only the reader's
// escapes make such a name) would end the line. The backup writer refuses such values.
bool writable(const RegFile& file) {
  for (const auto& key : file.keys) {
    for (const auto& value : key.values) {
      if (hasLineBreak(value.name)) return false;
    }
  }
  return true;
}

// The same keys and values in the same order. Paths as the registry sees them: UTF-16, so an
// invalid UTF-8 byte of a file and the U+FFFD it reads as are the same path.
bool sameContent(const RegFile& a, const RegFile& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (size_t k = 0; k < a.keys.size(); ++k) {
    const RegFileKey& x = a.keys[k];
    const RegFileKey& y = b.keys[k];
    if (utf8ToUtf16(x.path) != utf8ToUtf16(y.path) || x.remove != y.remove ||
        x.values.size() != y.values.size()) {
      return false;
    }
    for (size_t v = 0; v < x.values.size(); ++v) {
      const RegFileValue& p = x.values[v];
      const RegFileValue& q = y.values[v];
      if (p.name != q.name || p.remove != q.remove) return false;
      if (!p.remove && (p.type != q.type || p.data != q.data)) return false;
    }
  }
  return true;
}

void checkRoundTrip(const RegFile& parsed, RegFileForm form) {
  RegFile out = parsed;
  out.form = form;
  const std::string written = formatRegFile(out, kCodePage);
  RegParseError error;
  const std::optional<RegFile> again = parseRegFile(written, kCodePage, &error);
  if (!again) std::fprintf(stderr, "written file rejected, line %zu: %s\n", error.line, error.message.c_str());
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->form == form);
  FUZZ_CHECK(sameContent(parsed, *again));
}

// Every value of every root, as exported: what a registry holds, comparable across two.
std::vector<RegFile> contentOf(const MemoryRegistry& registry) {
  std::vector<RegFile> all;
  for (const auto& root : kRootKeyTable) all.push_back(registry.exportRoot(root.handle, RegFileForm::Unicode5));
  return all;
}

size_t valueCount(const std::vector<RegFile>& content) {
  size_t n = 0;
  for (const auto& file : content) {
    for (const auto& key : file.keys) n += key.values.size();
  }
  return n;
}

bool sameRegistry(const std::vector<RegFile>& a, const std::vector<RegFile>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!sameContent(a[i], b[i])) return false;
  }
  return true;
}

// A restore into an empty registry against the plain apply of the same file: the import, with
// its reading ahead and undoing, must end where writing the file line by line ends.
void checkImport(std::string_view bytes, const RegFile& parsed) {
  static const std::string kPath = "C:\\Tarnwick\\RegBackups\\fuzz.reg";
  MemoryRegistry registry;
  MemoryFiles files;
  files.files[kPath] = std::string(bytes);
  IniProfileStore profile(files, kCodePage);
  FixedSystemInfo system;
  Ports ports{registry, files, profile, system, kCodePage};
  const ImportReport report = ImportRegBackup(ports, kPath);

  bool removes = false;
  for (const auto& key : parsed.keys) {
    removes = removes || key.remove;
    for (const auto& value : key.values) removes = removes || value.remove;
  }
  if (removes) {
    FUZZ_CHECK(report.status == ImportStatus::NotABackup);
    FUZZ_CHECK(valueCount(contentOf(registry)) == 0);
    return;
  }
  FUZZ_CHECK(report.status == ImportStatus::Restored || report.status == ImportStatus::NotRestored);
  if (report.status == ImportStatus::NotRestored) {
    // Everything written was put back: the registry was empty, so no value is left.
    FUZZ_CHECK(report.valuesNotPutBack == 0);
    FUZZ_CHECK(valueCount(contentOf(registry)) == 0);
    return;
  }
  size_t values = 0;
  for (const auto& key : parsed.keys) values += key.values.size();
  FUZZ_CHECK(report.valuesRestored == values);

  // The import makes a key only to write a value in it; a key the file names without values
  // is nothing to restore.
  RegFile withValues = parsed;
  std::erase_if(withValues.keys, [](const RegFileKey& key) { return key.values.empty(); });
  MemoryRegistry reference;
  const RegApplyResult applied = applyRegFile(withValues, reference);
  FUZZ_CHECK(applied.failures == 0);
  const std::vector<RegFile> restored = contentOf(registry);
  FUZZ_CHECK(sameRegistry(restored, contentOf(reference)));

  // Restoring the same file again finds everything in place and changes nothing.
  const ImportReport again = ImportRegBackup(ports, kPath);
  FUZZ_CHECK(again.status == ImportStatus::Restored);
  FUZZ_CHECK(sameRegistry(contentOf(registry), restored));
}

}  // namespace
}  // namespace tarnwick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarnwick;
  using namespace tarnwick::fuzz;
  const std::string_view bytes = bytesOf(data, size);
  RegParseError error;
  const std::optional<RegFile> parsed = parseRegFile(bytes, kCodePage, &error);
  if (!parsed) {
    // A refusal names a line of the file and says why.
    FUZZ_CHECK(error.line >= 1);
    FUZZ_CHECK(!error.message.empty());
    return 0;
  }
  for (const auto& key : parsed->keys) {
    std::string rest;
    FUZZ_CHECK(splitRootPath(key.path, rest) != 0);
  }
  if (writable(*parsed)) {
    // The Unicode form carries everything; the narrow one what a narrow file read from the code
    // page (a REGEDIT4 header over UTF-16 may hold text no code page has).
    checkRoundTrip(*parsed, RegFileForm::Unicode5);
    if (parsed->form == RegFileForm::Regedit4 && !startsWithBom(bytes)) {
      checkRoundTrip(*parsed, RegFileForm::Regedit4);
    }
  }
  checkImport(bytes, *parsed);
  return 0;
}
