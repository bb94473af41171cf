/*
 * Checks how the settings file is read and written: turning setting text into integers, case-blind
 * key lookup, appending defaults for missing keys, rewriting keys through tmp.txt, and a full
 * YRM_ReadSettings pass. Results come back through shared globals (keyvalue, settingint,
 * settingstring and the program's setting variables), so each is read right after its call.
 * SettingsTest gives every test a work folder and the shell's start values, so a first read in an
 * empty folder writes every key with its default.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "forked.h"
#include "locales.h"
#include "platform/files.h"
#include "platform/requester.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "workfolder.h"

using yrmtest::Slurp;
using yrmtest::Spit;

namespace {
// The work folder is set up before the start values are set, so each test begins with the shell's
// defaults.
class SettingsTest : public yrmtest::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    SetShellStartValues();
  }
};

// Lines as pf::ReadLines returns them, without their line ends; the size check below adds 2 bytes
// per line for CR LF.
std::vector<std::string> linesOf(const std::string& path) {
  std::vector<std::string> lines;
  pf::ReadLines(path, lines);
  return lines;
}
}  // namespace

// Leading blanks are skipped and a sign is taken. $ starts hex and % starts binary, and digits
// stop at the first character that does not fit. Empty or digitless text gives 0, and the result
// wraps to 32 bits.
TEST(SettingTextToInt, ReaderRules) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // "%102" reads "10" in binary as 2. "4294967297" is 2^32 + 1 and wraps to 1. "$FFFFFFFF" wraps
  // to -1, and "12.7" stops at the point.
  const Case cases[] = {
      {"1234", 1234},
      {"  \t42", 42},
      {"-17", -17},
      {"+5", 5},
      {"$FF", 255},
      {"$ff", 255},
      {"-$10", -16},
      {"%101", 5},
      {"%102", 2},
      {" 1a", 1},
      {"abc", 0},
      {"", 0},
      {"$", 0},
      {"12.7", 12},
      {"4294967297", 1},
      {"$FFFFFFFF", -1},
      {"16711680", 16711680},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingTextToInt(c.text), c.value) << c.text;
}

// In an empty folder the first read appends all 44 keys, each with its default, in the order they
// are read.
TEST_F(SettingsTest, FirstReadWritesEveryKeyInReadingOrder) {
  YRM_ReadSettings();
  std::string text = Slurp("YRM_settings.txt");
  auto lines = linesOf("YRM_settings.txt");
  ASSERT_EQ(lines.size(), 44u);
  // Every line ends CR LF, and there is nothing else.
  size_t crlf = 0;
  // The search resumes two bytes on, so each CR LF is counted once.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++crlf;
  EXPECT_EQ(crlf, 44u);
  // Total size equal to the lines plus 2 bytes each leaves no room for stray bytes or other line
  // ends.
  EXPECT_EQ(text.size(), [&] {
    size_t n = 0;
    for (auto& l : lines) n += l.size() + 2;
    return n;
  }());
  const std::vector<std::string> expectedStarts = {"ActiveInstrument=YRM-A",
                                                   "CheckWebsiteForUpdate=1",
                                                   "OnlyLTSCheck=0",
                                                   "DateOfLastUpdateCheck=1/1/2025",
                                                   "MainWindowX=0",
                                                   "MainWindowY=0",
                                                   "MainWindowWidth=1531",
                                                   "MainWindowHeight=710",
                                                   "YRM_ColourScope1Background=0",
                                                   "YRM_ColourScope1Outline=34816",
                                                   "YRM_ColourScope1Graticule=34816",
                                                   "YRM_ColourScope1Text=16777215",
                                                   "YRM_ColourScopeXCrosshair=34816",
                                                   "YRM_ColourScopeXTraceLiveSig=255",
                                                   "YRM_ColourScopeXTraceGoldenSig=42495",
                                                   "YRM_ColourScopeXTraceDUTSig=16711680",
                                                   "YRM_ColourBackground=1052688",
                                                   "YRM_ColourPanel=7371891",
                                                   "YRM_ColourPanelWindow=2228224",
                                                   "YRM_ColourPanelText=16777215",
                                                   "YRM_ColourHeader=0",
                                                   "YRM_ColourHeaderText=34816",
                                                   "YRM_Mode=Advanced",
                                                   "YRM_DisplayView=2miniscopes+PCB+TestTree+BadTree",
                                                   "YRM_TestPlanFileName=testplans\\demo_A.qvt",
                                                   "YRM_TestPlanFileNameRecent1=testplans\\demo_A.qvt",
                                                   "YRM_TestPlanFileNameRecent2=testplans\\demo_B.qvt",
                                                   "YRM_TestPlanFileNameRecent3=testplans\\demo_C.qvt",
                                                   "YRM_TestPlanFileNameRecent4=testplans\\demo_D.qvt",
                                                   "YRM_TestPlanFileNameRecent5=testplans\\demo_E.qvt",
                                                   "YRM_TestPlanFileNameRecent6=testplans\\demo_F.qvt",
                                                   "YRM_TestPlanFileNameRecent7=testplans\\demo_G.qvt",
                                                   "YRM_TestPlanFileNameRecent8=testplans\\demo_H.qvt",
                                                   "YRM_Scope1GraticuleMode=On",
                                                   "YRM_Scope1CrosshairMode=On",
                                                   "YRM_ScopeXCrosshairMode=Off",
                                                   "YRM_PCBCrosshairType=1 line",
                                                   "YRM_Scope1HorizontalDivisions=5",
                                                   "YRM_Scope1VerticalDivisions=5",
                                                   "YRM_AllowSignatureOverwrite=0",
                                                   "YRM_OpenCircuitDetectThreshold=0.50%",
                                                   "YRM_StableSignatureDetectThreshold=1.00%",
                                                   "YRM_SignatureCaptureDelay=10 cycles",
                                                   "YRM_GoldenVsLiveThreshold=1.50%"};
  // Exact equality: each line is the key, "=", and the default, nothing more.
  EXPECT_EQ(lines, expectedStarts);
  // A second read finds every key and appends nothing.
  YRM_ReadSettings();
  // The file is byte for byte the same.
  EXPECT_EQ(Slurp("YRM_settings.txt"), text);
}

TEST_F(SettingsTest, LookupIgnoresCaseAndLastLineWins) {
  // Mixes LF and bare CR line ends. The CR after Basic-Auto ends that line, so "
  // ActiveInstrument=YRM-C" is a line of its own with a leading space.
  Spit("YRM_settings.txt", "yrm_mode=Basic\nOther=1\nYRM_MODE=Basic-Auto\r ActiveInstrument=YRM-C\r");
  YRM_GetKeyValue("YRM_settings.txt", "YRM_Mode");
  // Both spellings match, and the later line's value wins.
  EXPECT_EQ(keyvalue, "Basic-Auto");
  // Text in front of the key stays in front of the value.
  YRM_GetKeyValue("YRM_settings.txt", "ActiveInstrument");
  EXPECT_EQ(keyvalue, " YRM-C");
  YRM_GetKeyValue("YRM_settings.txt", "Missing");
  // A missing key leaves keyvalue empty.
  EXPECT_EQ(keyvalue, "");
  YRM_GetKeyValue("nofile.txt", "YRM_Mode");
  // A missing file gives the same empty result as a missing key.
  EXPECT_EQ(keyvalue, "");
}

// Keys match by the letter case of ASCII in every locale: in Turkish "I" and
// "i" are not each other's capitals.
TEST_F(SettingsTest, KeysMatchInEveryLocale) {
  // The Turkish locale would break a locale-aware case match of the letter I.
  for (const std::string& locale : {std::string("C"), yrmtest::kTurkishLocale}) {
    SCOPED_TRACE(locale);
    yrmtest::CLocale in(locale);
    Spit("YRM_settings.txt", "ACTIVEINSTRUMENT=YRM-C\r\ncheckwebsiteforupdate=0\r\n");
    YRM_GetKeyValue("YRM_settings.txt", "ActiveInstrument");
    EXPECT_EQ(keyvalue, "YRM-C");
    // The default 1 is not used: the lowercase key is found and its 0 is taken.
    YRM_ReadSettingInt(1, "CheckWebsiteForUpdate");
    EXPECT_EQ(settingint, 0);
    YRM_WriteSetting("YRM_settings.txt", "ActiveInstrument", "YRM-D");
    YRM_WriteSetting("YRM_settings.txt", "CheckWebsiteForUpdate", "1");
    // Each rewrite spells the key as passed and ends every line with CR LF.
    EXPECT_EQ(Slurp("YRM_settings.txt"), "ActiveInstrument=YRM-D\r\nCheckWebsiteForUpdate=1\r\n");
  }
}

TEST_F(SettingsTest, EmptyValueAppendsDefaultWhichWinsNextTime) {
  // A key present with an empty value counts as missing.
  Spit("YRM_settings.txt", "YRM_Mode=\r\n");
  YRM_ReadSettingString("Advanced", "YRM_Mode");
  EXPECT_EQ(settingstring, "Advanced");
  // The empty line stays, and the default is appended after it as a new last line.
  EXPECT_EQ(Slurp("YRM_settings.txt"), "YRM_Mode=\r\nYRM_Mode=Advanced\r\n");
  // The missing "Count" is appended with 7.
  YRM_ReadSettingInt(7, "Count");
  EXPECT_EQ(settingint, 7);
  YRM_ReadSettingInt(9, "count");
  // "count" finds the appended Count=7, so the default 9 is ignored.
  EXPECT_EQ(settingint, 7);
  // A last line without a line end gets one before the appended key.
  Spit("YRM_settings.txt", "A=1");
  YRM_ReadSettingString("x", "B");
  // "A=1" gains CR LF before "B=x" is appended.
  EXPECT_EQ(Slurp("YRM_settings.txt"), "A=1\r\nB=x\r\n");
}

TEST_F(SettingsTest, WriteRewritesEveryMatchingLineWithTableCase) {
  Spit("YRM_settings.txt", "yrm_mode=Basic\n\nA=1\nYRM_MODE=Advanced");
  YRM_WriteSetting("YRM_settings.txt", "YRM_Mode", "Basic-Auto");
  // Both matching lines are rewritten with the key as passed; the empty line is kept; every line,
  // the last one included, ends CR LF.
  EXPECT_EQ(Slurp("YRM_settings.txt"), "YRM_Mode=Basic-Auto\r\n\r\nA=1\r\nYRM_Mode=Basic-Auto\r\n");
  // A key the file lacks is not added; the file is still rewritten with CR LF.
  YRM_WriteSetting("YRM_settings.txt", "Missing", "x");
  EXPECT_EQ(Slurp("YRM_settings.txt"), "YRM_Mode=Basic-Auto\r\n\r\nA=1\r\nYRM_Mode=Basic-Auto\r\n");
  // The temporary file is gone after each rewrite.
  EXPECT_FALSE(pf::FileExists("tmp.txt"));
  // An unreadable settings file: nothing happens, nothing is created.
  pf::DeleteFile("YRM_settings.txt");
  YRM_WriteSetting("YRM_settings.txt", "YRM_Mode", "Basic");
  EXPECT_FALSE(pf::FileExists("YRM_settings.txt"));
  // A missing settings file is met silently, with no requester.
  EXPECT_TRUE(pf::test::AskedRequesters().empty());
}

TEST_F(SettingsTest, FailedWriteNeverLosesTheSettingsFile) {
  const std::string original = "YRM_Mode=Basic\r\nA=1\r\n";
  Spit("YRM_settings.txt", original);

  // tmp.txt cut short (here by a file size limit, as by a full disk): it goes,
  // and the settings file stays as it was.
  std::string big = "YRM_Mode=Basic\r\n";
  while (big.size() < 300000) big += "Note=" + std::string(60, '.') + "\r\n";
  Spit("big/YRM_settings.txt", big);
  // Runs in a child process, so the file size limit and the ignored signal never reach the test
  // process.
  const int status = yrmtest::RunInChild([] {
    // Ignoring SIGXFSZ makes an oversized write fail with an error instead of killing the child.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit size{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &size);
    // Exit 2 if the folder cannot be entered and 3 if tmp.txt is left behind; 0 is the only pass.
    if (chdir("big") != 0) std::_Exit(2);
    YRM_WriteSetting("YRM_settings.txt", "YRM_Mode", "Advanced");
    std::_Exit(pf::FileExists("tmp.txt") ? 3 : 0);
  });
  EXPECT_EQ(status, 0);
  // The interrupted rewrite leaves the original untouched.
  EXPECT_EQ(Slurp("big/YRM_settings.txt"), big);

  pf::test::FailCreates(1);  // tmp.txt cannot be created
  YRM_WriteSetting("YRM_settings.txt", "YRM_Mode", "Advanced");
  EXPECT_EQ(Slurp("YRM_settings.txt"), original);
  // A failed create shows no requester.
  EXPECT_TRUE(pf::test::AskedRequesters().empty());

  pf::test::FailRenames(1);  // the rename over the settings file fails
  YRM_WriteSetting("YRM_settings.txt", "YRM_Mode", "Advanced");
  EXPECT_EQ(Slurp("YRM_settings.txt"), original);
  ASSERT_EQ(pf::test::AskedRequesters().size(), 1u);
  // Only a failed rename reports, as error #0009.
  EXPECT_EQ(pf::test::AskedRequesters()[0].title, "Error #0009");
  EXPECT_EQ(pf::test::AskedRequesters()[0].text,
            "'YRM_settings.txt' error whilst trying to rename 'tmp.txt' to YRM_settings.txt");
}

TEST_F(SettingsTest, APassReadsTheFileOnceAndKeepsTheLookupRules) {
  // The file holds an LF-ended line, text in front of a key on a CR-ended line, a hex value and an
  // empty value.
  Spit("YRM_settings.txt",
       "yrm_mode=Basic\r\nYRM_MODE=Basic-Auto\nx YRM_DisplayView=Scope\rYRM_AllowSignatureOverwrite=$1F\r\n"
       "YRM_PCBCrosshairType=\r\n");
  const int before = pf::test::WholeFileReads();
  YRM_ReadSettings();
  // The whole pass reads the file once, however many keys it looks up.
  EXPECT_EQ(pf::test::WholeFileReads() - before, 1);
  EXPECT_EQ(mode, "Basic-Auto");
  // The text in front of the key stays in front of its value.
  EXPECT_EQ(displayview, "x Scope");
  // "$1F" is read as hex, giving 31.
  EXPECT_EQ(allowsignatureoverwrite, 31);
  EXPECT_EQ(pcbcrosshairtype, "1 line");  // empty counts as missing: appended
  auto lines = linesOf("YRM_settings.txt");
  // The 5 lines stay and 41 keys are appended: the 44 keys less the three found, mode, view and
  // overwrite.
  EXPECT_EQ(lines.size(), 5u + 44u - 3u);  // three keys found
  // The first appended line is the first key read.
  EXPECT_EQ(lines[5], "ActiveInstrument=YRM-A");
  // The appended default is the last line of its key, read the next time.
  YRM_ReadSettings();
  // The appended default comes after the empty line, so it wins and nothing more is appended.
  EXPECT_EQ(linesOf("YRM_settings.txt").size(), lines.size());
  EXPECT_EQ(pcbcrosshairtype, "1 line");
}

// Files written by hand: a last line without a line end, an editor's byte
// order mark before the first key.
TEST_F(SettingsTest, HandWrittenFilesKeepTheirFirstKey) {
  struct Case {
    const char* text;
    const char* firstLine;
  };
  const Case cases[] = {
      {"ActiveInstrument=YRM-D2", "ActiveInstrument=YRM-D2"},
      {"\xEF\xBB\xBF"
       "ActiveInstrument=YRM-D2\r\n",
       "\xEF\xBB\xBF"
       "ActiveInstrument=YRM-D2"},
      {"\xEF\xBB\xBF"
       "ActiveInstrument=YRM-D2",
       "\xEF\xBB\xBF"
       "ActiveInstrument=YRM-D2"},
  };
  for (const Case& c : cases) {
    Spit("YRM_settings.txt", c.text);
    // The start values are reset before each read, so activeinstrument can only come from the
    // file.
    SetShellStartValues();
    YRM_ReadSettings();
    EXPECT_EQ(activeinstrument, "YRM-D2") << c.text;
    auto lines = linesOf("YRM_settings.txt");
    // The first key is found, so 43 keys are appended after it, making 44 lines.
    ASSERT_EQ(lines.size(), 44u) << c.text;
    // The first line keeps its leading bytes as written.
    EXPECT_EQ(lines[0], c.firstLine);
    // The line without an end gets one before the appended keys.
    EXPECT_EQ(lines[1], "CheckWebsiteForUpdate=1");
    YRM_ReadSettings();  // and so at the next start
    EXPECT_EQ(activeinstrument, "YRM-D2");
    EXPECT_EQ(checkwebsiteforupdate, 1);
    EXPECT_EQ(linesOf("YRM_settings.txt").size(), 44u);
  }
}

// A line longer than the reader's bound: only its start is looked into, a
// rewrite copies it whole, or replaces it whole when its start holds the key.
TEST_F(SettingsTest, OverlongLinesAreCopiedWhole) {
  // The key in this line lies past the reader's bound, so it must not be found.
  const std::string note = "Note=" + std::string(100000, 'n') + " YRM_Mode=Basic-Auto";
  // A value longer than the bound.
  const std::string mode = "YRM_Mode=" + std::string(100000, 'm');
  Spit("YRM_settings.txt", "YRM_DisplayView=Scope\r\n" + note + "\r\n" + mode + "\nLast=1");
  YRM_GetKeyValue("YRM_settings.txt", "YRM_Mode");
  // The value is cut at the bound: kMaxLineBytes less the 9 bytes of "YRM_Mode=".
  EXPECT_EQ(keyvalue, std::string(pf::LineReader::kMaxLineBytes - 9, 'm'));
  YRM_WriteSetting("YRM_settings.txt", "YRM_DisplayView", "Scope+PCB");
  EXPECT_EQ(Slurp("YRM_settings.txt"),
            "YRM_DisplayView=Scope+PCB\r\n" + note + "\r\n" + mode + "\r\nLast=1\r\n");
  YRM_WriteSetting("YRM_settings.txt", "YRM_Mode", "Basic");
  EXPECT_EQ(Slurp("YRM_settings.txt"),
            "YRM_DisplayView=Scope+PCB\r\n" + note + "\r\nYRM_Mode=Basic\r\nLast=1\r\n");
  YRM_ReadSettings();
  // ::mode names the program's global, which the local mode string hides here.
  EXPECT_EQ(::mode, "Basic");
}
