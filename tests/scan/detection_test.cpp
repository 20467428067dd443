#include "scan/detection.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;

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
    EXPECT_EQ(ExtractFilePath(c.data, "C:"), c.path);
  }
}

TEST(HasProgramFileSuffix, IsATrueSuffixTest) {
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
  EXPECT_EQ(ErrorTypeText(3), "");
}

TEST(GetSystemDrive, FirstTwoCharactersUpperCased) {
  FixedSystemInfo system;
  system.systemDirectory_ = "d:\\winnt\\system32";
  EXPECT_EQ(GetSystemDrive(system), "D:");
  system.systemDirectory_ = "";
  EXPECT_EQ(GetSystemDrive(system), "");
}

TEST(Decision, JudgesExistenceSuffixAndHistory) {
  PortableWorld world;
  world.touch("C:\\WINDOWS\\system32\\rundll32.exe");
  world.touch("C:\\Apps\\Present.exe");
  world.touch("C:\\Apps\\Demo\\keep.txt");
  BrokenReferenceJudge judge(world.files, "C:");
  const HistoryLines history = {"C:\\Logged\\gone.exe"};
  struct Case {
    const char* data;
    Verdict verdict;
  };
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

TEST(Decision, APathThatCannotBeCheckedIsNotMissing) {
  PortableWorld world;
  world.files.setInaccessible("C:\\Users\\Other");
  BrokenReferenceJudge judge(world.files, "C:");
  EXPECT_EQ(judge.judge("C:\\Users\\Other\\app.exe", {}), Verdict::NotBroken);
  EXPECT_EQ(judge.judge("C:\\Users\\Mine\\app.exe", {}), Verdict::Finding);
}

TEST(Decision, RemembersExistenceForOneScan) {
  PortableWorld world;
  BrokenReferenceJudge judge(world.files, "C:");
  for (int i = 0; i < 5; ++i) judge.judge("\"C:\\Gone\\a.exe\" -arg" + std::to_string(i), {});
  EXPECT_EQ(judge.existenceLookups(), 1u);
  EXPECT_EQ(world.files.existenceQueries(), 1u);
}

}  // namespace
}  // namespace tarnwick
