// The program started the way an operator starts it, with a locale in LANG:
// the toolkit takes it for the whole process as it starts, and the program
// still shows, reads and writes what it does in the C locale.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "forked.h"
#include "link/connection.h"
#include "link/state.h"
#include "locales.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/requester.h"
#include "shell/refresh.h"
#include "shell/ribbon.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "simprogram.h"
#include "testing/records.h"

namespace {

// Start-up in a fresh process, a connection to the simulated instrument
// until its USB rail shows, and a plan of 18 Good pins and one Bad; what the
// window shows goes to "seen.txt", one text a line, after the locale the C
// library was left in.
const bool registered = yrmtest::RegisterChild("program-in-the-operators-locale", [] {
  pf::test::ScriptRequesters(true);
  pf::test::SetDelay([](int) {});
  StartUp();
  pf::test::RestoreClocks();
  YRM_StartConnection();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pf::GetGadgetText(kUsbStatusText).rfind("USB rail", 0) != 0 &&
         std::chrono::steady_clock::now() < end)
    MainLoopPass();
  records = RecordTable(20, kPlanFields);
  for (int row = 2; row <= 20; ++row) records.SetField(row, kFieldResult, row == 7 ? "Bad" : "Good");
  YRM_RefreshMainWindow();
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  yrmtest::Spit("seen.txt", std::string(ctype ? ctype : "") + "\n" + pf::GetWindowTitle(kMainWindow) + "\n" +
                                pf::GetGadgetText(kUsbStatusText) + "\n" +
                                pf::GetGadgetText(kGoodPercentText) + "\n" +
                                pf::GetGadgetText(kBadPercentText) + "\n");
  std::_Exit(0);
});

class OperatorsLocale : public yrmtest::SimulatedProgram {};

TEST_F(OperatorsLocale, TheProgramShowsAndReadsWhatItDoesInTheCLocale) {
  std::vector<std::string> locales = yrmtest::kDecimalCommaLocales;
  locales.push_back(yrmtest::kTurkishLocale);
  std::string error;
  ASSERT_TRUE(yrmtest::MakeLocales(locales, error)) << error;
  // A settings file written by hand: keys in capitals, with an "I" in them.
  const std::string settings =
      "ACTIVEINSTRUMENT=YRM-A\r\nCHECKWEBSITEFORUPDATE=0\r\nYRM_DISPLAYVIEW=2miniscopes+PCB+TestTree+"
      "BadTree\r\n";
  for (const std::string& locale : locales) {
    SCOPED_TRACE(locale);
    yrmtest::Spit("sim.txt", "component=resistor 2.2k\nrail=4.75\n");
    yrmtest::Spit("YRM_settings.txt", settings);
    std::remove("seen.txt");
    ASSERT_EQ(yrmtest::RunInFreshProcess("program-in-the-operators-locale", dir, 120,
                                         {"LANG=" + locale, "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_MESSAGES",
                                          "LC_COLLATE", "LC_TIME", "LC_MONETARY"}),
              0);
    EXPECT_EQ(yrmtest::Slurp("seen.txt"), locale +
                                              "\n"
                                              "Quenlar - YRM-A Analog Signature Analyser V25.001\n"
                                              "USB rail: 4.75V\n"
                                              "94.74%\n"
                                              "5.26%\n");
    // Both reads found the keys: the first start appended only the others.
    const std::string now = yrmtest::Slurp("YRM_settings.txt");
    EXPECT_EQ(now.rfind(settings, 0), 0u);
    for (const char* key : {"ActiveInstrument=", "CheckWebsiteForUpdate=", "YRM_DisplayView="})
      EXPECT_EQ(now.find(key), std::string::npos) << key;
  }
}

}  // namespace
