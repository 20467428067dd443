/*
 * Tests how a registry value's data is turned into a file path and judged as a broken reference.
 * ExtractFilePath and ExtractFilePathAsWritten cut a command line down to the path it names on the
 * system drive; HasProgramFileSuffix, ErrorTypeText and GetSystemDrive are checked on their own.
 * BrokenReferenceJudge combines these with file existence in a PortableWorld, the history lines
 * and, for expandable strings, the expansion chosen by the key's view. Each case gives a verdict
 * of Finding, NotBroken or Skipped.
 */
#include "scan/detection.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;

// Traced cases: a path off drive "C:" or not starting with a drive gives just "C:". A "%1" is
// dropped, so "x %1y.dat" becomes "XY.DAT". A "," or a second ":" ends the path. "Big.Company" is
// cut after ".COM" and "gone.axe" after ".AX". "logic:" yields "C:" because its last letter and
// colon read as the drive.
TEST(ExtractFilePath, CutsInTheirFixedOrder) {
  struct Case {
    const char* data;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\Program Files\\App\\App.exe /min", "C:\\PROGRAM FILES\\APP\\APP.EXE"},
      {"\"C:\\Program Files\\App\\App.exe\" \"%1\"", "C:\\PROGRAM FILES\\APP\\APP.EXE"},
      {"C:\\WINDOWS\\system32\\rundll32.exe C:\\Old\\gone.dll,Run", "C:\\WINDOWS\\SYSTEM32\\RUNDLL32.EXE"},
      {"%SystemRoot%\\system32\\gone.dll", "C:"},
      {"D:\\Tools\\gone.exe", "C:"},
      {"C:\\Program Files\\Big.Company\\tool.exe", "C:\\PROGRAM FILES\\BIG.COM"},
      {"C:\\Filters\\gone.ax", "C:\\FILTERS\\GONE.AX"},
      {"C:\\Old\\gone.axe", "C:\\OLD\\GONE.AX"},
      {"C:\\Docs\\readme.txt", "C:\\DOCS\\README.TXT"},
      {"C:\\Apps\\gone.exe,1", "C:\\APPS\\GONE.EXE"},
      {"logic:\\x\\gone.exe", "C:\\X\\GONE.EXE"},
      {"C:\\A:B\\x.exe", "C:\\A"},
      {"C:\\Apps\\Demo", "C:\\APPS\\DEMO"},
      {"C:\\x %1y.dat", "C:\\XY.DAT"},
      {"*", "C:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // The second argument is the system drive; this form is always upper-cased.
    EXPECT_EQ(ExtractFilePath(c.data, "C:"), c.path);
  }
}

// The path shown as the missing file: the same cuts, the data's own letters.
TEST(ExtractFilePath, AsWrittenKeepsTheLettersOfTheData) {
  struct Case {
    const char* data;
    const char* path;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\App\\App.exe\" \"%1\"", "C:\\Program Files\\App\\App.exe"},
      {"rundll32.exe c:\\Old\\gone.Dll,Run", "c:\\Old\\gone.Dll"},
      {"C:\\x %1y.dat", "C:\\xy.dat"},
      {"logic:\\x\\gone.exe", "c:\\x\\gone.exe"},
      {"C:\\Ärger\\ÿber\\straße.exe /q", "C:\\Ärger\\ÿber\\straße.exe"},
      {"C:\\程序\\旧.dll", "C:\\程序\\旧.dll"},
      {"D:\\Tools\\gone.exe", "C:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // The "logic:" case shows the drive's letter taken from the data, hence "c:".
    const std::string asWritten = ExtractFilePathAsWritten(c.data, "C:");
    EXPECT_EQ(asWritten, c.path);
    // Ties both functions to the same cuts: the as-written path, upper-cased, must equal the
    // extracted one, non-ASCII letters included.
    EXPECT_EQ(upperUtf8(asWritten), ExtractFilePath(c.data, "C:"));
  }
}

TEST(HasProgramFileSuffix, IsATrueSuffixTest) {
  // Only the end of the path counts and letter case is ignored. "GONE.AXE" fails even though
  // ExtractFilePath cuts it to ".AX", and "EXE" without its dot is no suffix.
  EXPECT_TRUE(HasProgramFileSuffix("C:\\F\\GONE.AX"));
  EXPECT_TRUE(HasProgramFileSuffix("c:\\f\\x.drv"));
  EXPECT_FALSE(HasProgramFileSuffix("C:\\F\\GONE.AXE"));
  EXPECT_FALSE(HasProgramFileSuffix("C:\\F\\EXE"));
  EXPECT_FALSE(HasProgramFileSuffix("C:"));
}

TEST(ErrorTypeText, ByReportKind) {
  EXPECT_EQ(ErrorTypeText(0), "KEY_NAME");
  EXPECT_EQ(ErrorTypeText(1), "VALUE NAME");
  EXPECT_EQ(ErrorTypeText(2), "VALUE VALUE");
  // Kinds outside 0 to 2 give an empty text.
  EXPECT_EQ(ErrorTypeText(3), "");
}

TEST(GetSystemDrive, FirstTwoCharactersUpperCased) {
  FixedSystemInfo system;
  system.systemDirectory_ = "d:\\winnt\\system32";
  EXPECT_EQ(GetSystemDrive(system), "D:");
  system.systemDirectory_ = "";
  // An empty system directory yields an empty drive rather than failing.
  EXPECT_EQ(GetSystemDrive(system), "");
}

TEST(Decision, JudgesExistenceSuffixAndHistory) {
  PortableWorld world;
  world.touch("C:\\WINDOWS\\system32\\rundll32.exe");
  world.touch("C:\\Apps\\Present.exe");
  world.touch("C:\\Apps\\Demo\\keep.txt");
  // Files are looked up in the world's file system; "C:" is the drive whose paths are judged.
  BrokenReferenceJudge judge(world.files, "C:");
  // History lines are matched against the data as stored, whole and case-sensitively, and a match
  // gives Skipped.
  const HistoryLines history = {"C:\\Logged\\gone.exe"};
  struct Case {
    const char* data;
    Verdict verdict;
  };
  // A missing path counts as a Finding only when it has a program suffix: "Missing" and
  // "readme.txt" are absent yet NotBroken. rundll32 is present, so its missing DLL argument is
  // never looked at.
  const Case cases[] = {
      {"C:\\Program Files\\App\\App.exe /min", Verdict::Finding},
      {"C:\\WINDOWS\\system32\\rundll32.exe C:\\Old\\gone.dll,Run", Verdict::NotBroken},
      {"c:\\apps\\present.EXE", Verdict::NotBroken},  // names are found without case
      {"C:\\Apps\\Demo", Verdict::NotBroken},
      {"C:\\Apps\\Missing", Verdict::NotBroken},
      {"C:\\Docs\\readme.txt", Verdict::NotBroken},
      {"D:\\Tools\\gone.exe", Verdict::NotBroken},
      {"*", Verdict::NotBroken},
      {"C:\\Logged\\gone.exe", Verdict::Skipped},
      {"c:\\Logged\\gone.exe", Verdict::Finding},   // history lines compare case-sensitively
      {"C:\\Logged\\gone.exe ", Verdict::Finding},  // and whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(judge.judge(c.data, history), c.verdict);
  }
}

// An expandable string is judged by what its reader sees; the history still compares the data
// as stored, and every finding names the file that was looked for.
TEST(Decision, JudgesAnExpandableStringByItsExpansion) {
  PortableWorld world;
  world.touch("C:\\windows\\system32\\here.dll");
  world.touch("C:\\Program Files (x86)\\Only32\\app.exe");
  MachineFolders folders = world.system.folders_;
  folders.programData = "D:\\ProgramData";  // on another drive than the system's
  // The folders drive the expansion of expandable strings; ProgramData is put on "D:" so its
  // values leave the system drive.
  BrokenReferenceJudge judge(world.files, "C:", folders);
  const HistoryLines history = {"%SystemRoot%\\logged.dll"};
  // A Wow6432Node component selects the 32-bit view, so %ProgramFiles% expands to the x86 folder
  // there.
  constexpr std::u16string_view kNative = u"SOFTWARE\\Vendor";
  constexpr std::u16string_view kWow = u"SOFTWARE\\Wow6432Node\\Vendor";
  struct Case {
    const char* data;
    uint32_t type;
    std::u16string_view keyPath;
    Verdict verdict;
    const char* missingFile;
  };
  const Case cases[] = {
      {"%SystemRoot%\\system32\\here.dll", kRegExpandSz, kNative, Verdict::NotBroken, ""},
      {"%SystemRoot%\\system32\\Gone.DLL", kRegExpandSz, kNative, Verdict::Finding,
       "C:\\windows\\system32\\Gone.DLL"},
      {"\"%ProgramFiles%\\Old\\app.exe\" \"%1\" %*", kRegExpandSz, kNative, Verdict::Finding,
       "C:\\Program Files\\Old\\app.exe"},
      // Present for 32-bit programs only: missing in the 64-bit programs' Program Files. A path
      // in "Program Files (x86)" is cut at its "(" as a plain string's is, so the 32-bit
      // programs' values are not judged there, rather than judged against the 64-bit folder.
      {"%ProgramFiles%\\Only32\\app.exe", kRegExpandSz, kNative, Verdict::Finding,
       "C:\\Program Files\\Only32\\app.exe"},
      {"%ProgramFiles%\\Only32\\app.exe", kRegExpandSz, kWow, Verdict::NotBroken, ""},
      {"%ProgramFiles%\\Gone\\app.exe", kRegExpandSz, kWow, Verdict::NotBroken, ""},
      {"C:\\Program Files (x86)\\Gone\\app.exe", kRegSz, kNative, Verdict::NotBroken, ""},
      {"%NoSuchVariable%\\gone.exe", kRegExpandSz, kNative, Verdict::NotBroken, ""},
      {"C:\\%NoSuchVariable%\\gone.exe", kRegExpandSz, kNative, Verdict::NotBroken, ""},
      {"%USERPROFILE%\\gone.exe", kRegExpandSz, kNative, Verdict::NotBroken, ""},
      {"%ProgramData%\\gone.exe", kRegExpandSz, kNative, Verdict::NotBroken, ""},  // no "C:" then
      {"C:\\100%\\gone.exe", kRegExpandSz, kNative, Verdict::Finding, "C:\\100%\\gone.exe"},
      {"%ProgramFiles%\\100% Tools\\gone.exe", kRegExpandSz, kNative, Verdict::Finding,
       "C:\\Program Files\\100% Tools\\gone.exe"},
      {"%SystemRoot%\\logged.dll", kRegExpandSz, kNative, Verdict::Skipped, ""},
      // A plain string is never expanded: its reader takes the text as it is.
      {"%SystemRoot%\\system32\\Gone.DLL", kRegSz, kNative, Verdict::NotBroken, ""},
      {"c:\\Plain\\Gone.exe -x", kRegSz, kNative, Verdict::Finding, "c:\\Plain\\Gone.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " in " + utf16ToUtf8(c.keyPath));
    std::string missingFile;
    // The missing file is written only for a Finding and names the expanded, as-written path;
    // other verdicts leave it empty.
    EXPECT_EQ(judge.judge(c.data, c.type, c.keyPath, history, &missingFile), c.verdict);
    EXPECT_EQ(missingFile, c.missingFile);
  }
}

TEST(Decision, APathThatCannotBeCheckedIsNotMissing) {
  PortableWorld world;
  // A folder whose contents cannot be checked makes its paths NotBroken, while a plainly absent
  // sibling is still a Finding.
  world.files.setInaccessible("C:\\Users\\Other");
  BrokenReferenceJudge judge(world.files, "C:");
  EXPECT_EQ(judge.judge("C:\\Users\\Other\\app.exe", {}), Verdict::NotBroken);
  EXPECT_EQ(judge.judge("C:\\Users\\Mine\\app.exe", {}), Verdict::Finding);
}

TEST(Decision, RemembersExistenceForOneScan) {
  PortableWorld world;
  BrokenReferenceJudge judge(world.files, "C:");
  // The five data differ only in their arguments and cut to one path, so the existence answer is
  // remembered after the first lookup.
  for (int i = 0; i < 5; ++i) judge.judge("\"C:\\Gone\\a.exe\" -arg" + std::to_string(i), {});
  EXPECT_EQ(judge.existenceLookups(), 1u);
  // The judge's own count and the file system's query count must both stay at one.
  EXPECT_EQ(world.files.existenceQueries(), 1u);
}

}  // namespace
}  // namespace tarnwick
