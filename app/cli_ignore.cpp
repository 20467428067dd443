// The ignore command: the values the scan never lists again (ignore.txt beside the program), as
// the settings page shows them, numbered for `ignore remove N`.
#include <string>

#include "app/cli.h"
#include "app/cli_commands.h"
#include "app/cli_keys.h"
#include "app/cli_output.h"
#include "app/cli_rows.h"
#include "platform/system.h"
#include "repair/ignore_list.h"
#include "repair/messages.h"

namespace tarnwick {
namespace {

constexpr const char* kIgnoreUsage =
    "  ignore [list] [--json]           the values a scan never lists (ignore.txt), numbered\n"
    "  ignore add ROOT\\KEY [--value NAME]\n"
    "                  never list that value again (no --value: the key's default value)\n"
    "  ignore remove N|ROOT\\KEY [--value NAME]\n"
    "                  list it again: the row `ignore list` numbers N, or the value named\n";

// Prints the complaint with the --help hint and returns the bad-command-line code, so each caller
// can return it directly.
int usageError(Console& console, const std::string& what) {
  console.err("tarnwick-cli: " + what + " (try --help)\n");
  return kExitUsage;
}

// Nine digits at most keep the later std::stoul from overflowing. "0" also passes here and is then
// refused as no such row.
bool isRowNumber(const std::string& word) {
  return !word.empty() && word.size() <= 9 && word.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string ignoreCommandUsage() { return kIgnoreUsage; }

int runIgnoreCommand(const std::vector<std::string>& args, Ports& ports, Console& console) {
  bool json = false;
  std::optional<std::string> valueName;
  std::vector<std::string> words;
  // Options may come anywhere among the words. A word with a single leading dash, such as "-x", is
  // kept as a word and later read as an action or a key.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--value") {
      // The next word is the name whatever it looks like: a value may be called "--json".
      if (i + 1 == args.size()) return usageError(console, "--value needs a value name");
      if (valueName) return usageError(console, "--value may be given once");
      valueName = args[++i];
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      return usageError(console, "unknown option for ignore: " + a);
    } else {
      words.push_back(a);
    }
  }
  // With no words the action is list, so "ignore" alone and "ignore --json" both list.
  const std::string action = words.empty() ? "list" : words[0];
  if (action == "list") {
    if (words.size() > 1 || valueName) return usageError(console, "ignore list takes only --json");
  } else if (action == "add" || action == "remove") {
    // add and remove need exactly one key or row number, and --json only shapes list output.
    if (words.size() != 2 || json) return usageError(console, "ignore " + action + " takes one key, or a row number");
    if (action == "add" && isRowNumber(words[1])) return usageError(console, "ignore add takes a key: ROOT\\KEY");
    if (isRowNumber(words[1]) && valueName) return usageError(console, "a row number needs no --value");
  } else {
    return usageError(console, "unknown ignore action: " + action);
  }

  // A value named on the command line is checked before the file is touched.
  std::optional<ValueIdentity> named;
  // Only a key needs parsing here. A row number is resolved against the file once it is loaded.
  if (action != "list" && !isRowNumber(words[1])) {
    std::string whyNot;
    named = parseValueArgument(words[1], valueName.value_or(""), whyNot);
    if (!named) return usageError(console, whyNot);
  }

  const std::string path = appFilePath(ports.system, kIgnoreFileName);
  IgnoreList list;
  const IgnoreList::Loaded loaded = list.load(ports);
  // A missing file reads as an empty list. Any other failure stops with exit 10 before anything
  // changes.
  if (loaded.status != FileStatus::Ok && loaded.status != FileStatus::NotFound) {
    console.err(consoleText(text::kIgnoreUnreadable + path));
    return kExitFileFailed;
  }
  if (action == "list") {
    const std::vector<ValueIdentity>& entries = list.entries();
    // Row numbers are right-aligned to the widest. With 12 entries the width is 2, so row 3 prints
    // as " 3".
    const size_t width = std::to_string(entries.size()).size();
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      if (json) {
        console.out("{\"n\":" + n + ",\"root\":" + jsonString(GetRootKeyName(entries[i].root)) +
                    ",\"keyPath\":" + jsonExactString(entries[i].keyPath) +
                    ",\"valueName\":" + jsonExactString(entries[i].valueName) + "}\n");
      } else {
        console.out(std::string(width - n.size(), ' ') + n + "  " + IgnoreList::shownText(entries[i]) + "\n");
      }
    }
    // When listing, lines that do not parse are only reported, and the exit stays 0.
    if (loaded.malformedLines != 0) {
      const bool one = loaded.malformedLines == 1;
      console.err("tarnwick-cli: " + std::to_string(loaded.malformedLines) + (one ? " line of " : " lines of ") +
                  path + (one ? " does not read as a value and is" : " do not read as values and are") +
                  " passed over.\n");
    }
    return kExitOk;
  }

  // The value as the list holds it, letter case included, when it is on the list.
  std::optional<size_t> listed;
  if (named) {
    // The first entry that sameValue matches is taken, and the loop stops there.
    for (size_t i = 0; i < list.entries().size() && !listed; ++i) {
      if (sameValue(list.entries()[i], *named)) listed = i;
    }
  } else {
    const size_t n = std::stoul(words[1]);
    // Rows count from 1 as `ignore list` prints them, so row 1 is entry 0.
    if (n == 0 || n > list.entries().size()) {
      return usageError(console, "there is no row " + words[1] + " (the list has " +
                                     std::to_string(list.entries().size()) + ")");
    }
    listed = n - 1;
  }
  // A listed entry is shown as stored, so the message carries the file's letter case rather than
  // the command line's.
  const std::string shown = IgnoreList::shownText(listed ? list.entries()[*listed] : *named);
  // Adding a value that is already listed changes nothing and still exits 0.
  if (action == "add" && listed) {
    console.out(consoleText(text::kIgnoreAlready + shown));
    return kExitOk;
  }
  if (action == "remove" && !listed) {
    // A remove of what is not there names nothing: the words were wrong.
    console.err(consoleText(text::kIgnoreNotListed + shown));
    return kExitUsage;
  }
  if (action == "add") {
    list.add(*named);
  } else {
    list.removeAt(*listed);
  }
  // A save keeps only the lines that read as values.
  if (loaded.malformedLines != 0) {
    console.err(consoleText(text::kIgnoreUnreadLinesBefore + std::to_string(loaded.malformedLines) +
                            text::kIgnoreUnreadLinesAfter + path));
    return kExitFileFailed;
  }
  // The list reports failure through its status. The path is named so the user can see which file
  // was not written.
  if (list.save(ports) != FileStatus::Ok) {
    console.err(consoleText(text::kIgnoreNotWritten + path));
    return kExitFileFailed;
  }
  console.out(consoleText((action == "add" ? text::kIgnoreAdded : text::kIgnoreRemoved) + shown));
  return kExitOk;
}

}  // namespace tarnwick
