/*
 * Tests the update check against a local web server. Each test sets the page or status that server
 * returns and queues the answer the requester stub gives. It then runs YRM_CheckForUpdate or
 * YRM_DailyUpdateCheck and checks the paths the server was asked for, the requesters shown and the
 * URLs opened. The fixture points the update server at the local one for each test, and TearDown
 * puts back the saved address, clocks and GUI stub, so no test's state reaches the next.
 */
#include "shell/updatecheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "locales.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/requester.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "webserver.h"
#include "workfolder.h"

using yrmtest::Slurp;

namespace {
class UpdateCheckTest : public yrmtest::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    pf::test::ResetGui();
    SetShellStartValues();
    // Kept so TearDown can restore the address that was in use before the test.
    saved = UpdateServer();
    SetUpdateServer(server.Address());
    // The requested path depends on the model; YRM-A asks for /pages/XRM7LT, as the per-model test
    // shows.
    activeinstrument = "YRM-A";
  }
  void TearDown() override {
    SetUpdateServer(saved);
    pf::test::RestoreClocks();
    pf::test::ResetGui();
    WorkFolder::TearDown();
  }
  yrmtest::WebServer server;
  std::string saved;
};

TEST_F(UpdateCheckTest, NewerVersionIsOfferedAndYesOpensTheDownloadPage) {
  server.SetPage("<html><p>Latest Version: 25.002</p></html>");
  pf::test::QueueAnswer(pf::kResultYes);
  YRM_CheckForUpdate();
  ASSERT_EQ(server.Requests(), std::vector<std::string>{"/pages/XRM7LT"});
  const auto& asked = pf::test::AskedRequesters();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Info #0001");
  EXPECT_EQ(asked[0].text,
            "Current software version: 25.001\n\nLatest software version: 25.002\n\n"
            "Click YES to goto our website (" +
                server.Address() + "/pages/software) or NO to continue.");
  EXPECT_EQ(asked[0].flags, pf::kRequesterYesNo | pf::kRequesterInfo);
  // The queued Yes is what the check got back from the requester.
  EXPECT_EQ(requesterresult, pf::kResultYes);
  EXPECT_EQ(pf::test::OpenedUrls(), std::vector<std::string>{server.Address() + "/pages/software"});

  // No: nothing is opened.
  pf::test::ClearAsked();
  pf::test::QueueAnswer(pf::kResultNo);
  YRM_CheckForUpdate();
  // ClearAsked emptied the requester list, so the one entry is this second box; the opened URLs
  // were not cleared and stay at the single one from the Yes.
  EXPECT_EQ(pf::test::AskedRequesters().size(), 1u);
  EXPECT_EQ(pf::test::OpenedUrls().size(), 1u);
}

// Both versions of the offer are written with a point in every locale.
TEST_F(UpdateCheckTest, OfferReadsTheSameInEveryLocale) {
  server.SetPage("Version: 25.002");
  for (const std::string& locale : yrmtest::kDecimalCommaLocales) {
    SCOPED_TRACE(locale);
    yrmtest::CLocale in(locale);
    pf::test::ClearAsked();
    pf::test::QueueAnswer(pf::kResultNo);
    YRM_CheckForUpdate();
    ASSERT_EQ(pf::test::AskedRequesters().size(), 1u);
    // The 67 characters are both version lines: 26 + 6 + 2 = 34 for the current line and 25 + 6 +
    // 2 = 33 for the latest, so a decimal comma in either version would show here.
    EXPECT_EQ(pf::test::AskedRequesters()[0].text.substr(0, 67),
              "Current software version: 25.001\n\nLatest software version: 25.002\n\n");
  }
}

TEST_F(UpdateCheckTest, PagesThatOfferNothing) {
  const std::string pages[] = {
      "Version: 25.001",                            // the running version
      "Version: 25.0015",                           // six characters taken: 25.001
      "Version: 25.003 and later Version: 24.900",  // the last one counts
      "Version:25.002",                             // no blank after the colon
      "version: 25.002",                            // small v
      "Version: v25.002",                           // not a number
      "no version here",
      "Version: ",                                    // nothing after the mark
      "Version: 25.002" + std::string(5 << 20, ' '),  // a page without end fails
  };
  for (const std::string& page : pages) {
    server.SetPage(page);
    YRM_CheckForUpdate();
    EXPECT_TRUE(pf::test::AskedRequesters().empty()) << page.substr(0, 40);
  }
  // Every page was still fetched exactly once, so each silent case comes from reading the page,
  // not from a skipped request.
  EXPECT_EQ(server.Requests().size(), std::size(pages));
}

// Only a successful answer with a body is the version page: the body of a
// redirect (not followed) or of an answer without content is not read.
TEST_F(UpdateCheckTest, OnlyASuccessfulAnswerIsTheVersionPage) {
  server.SetPage("<html>Version: 25.002</html>");
  const std::pair<const char*, bool> answers[] = {
      {"200 OK", true},
      {"203 Non-Authoritative Information", true},
      {"204 No Content", false},
      {"301 Moved Permanently", false},
      {"302 Found", false},
      {"303 See Other", false},
      {"307 Temporary Redirect", false},
      {"308 Permanent Redirect", false},
      {"404 Not Found", false},
      {"500 Internal Server Error", false},
  };
  for (auto [status, page] : answers) {
    SCOPED_TRACE(status);
    // Every status carries a Location header, so the redirect statuses have a target they could be
    // followed to.
    server.SetStatus(status, "Location: /pages/elsewhere\r\n");
    pf::test::ClearAsked();
    pf::test::QueueAnswer(pf::kResultNo);
    YRM_CheckForUpdate();
    EXPECT_EQ(pf::test::AskedRequesters().size(), page ? 1u : 0u);
  }
  EXPECT_EQ(server.Requests().size(), std::size(answers));  // no redirect followed
}

TEST_F(UpdateCheckTest, EachModelAsksForItsOwnPageAndYrmD2ForNone) {
  const std::pair<const char*, const char*> models[] = {{"YRM-A", "/pages/XRM7LT"},
                                                        {"YRM-AP", "/pages/L7QLD9"},
                                                        {"YRM-C", "/pages/Z6D9XR"},
                                                        {"YRM-D", "/pages/B9K5YA"}};
  for (auto [model, page] : models) {
    activeinstrument = model;
    YRM_CheckForUpdate();
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(server.Requests().back(), page) << model;
  }
  activeinstrument = "YRM-D2";
  server.SetPage("Version: 99.999");
  YRM_CheckForUpdate();
  // Still the four requests of the models above: YRM-D2 asks for nothing, though a page offering a
  // higher version is waiting.
  EXPECT_EQ(server.Requests().size(), 4u);
  EXPECT_TRUE(pf::test::AskedRequesters().empty());
}

TEST_F(UpdateCheckTest, ServerThatNeverAnswersEndsTheCheckWithinTheBound) {
  server.NeverAnswer();
  server.SetPage("Version: 25.002");
  int waited = 0;
  // Real sleeps; their sum is what the check waited.
  pf::test::SetDelay([&](int ms) {
    waited += ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  });
  YRM_CheckForUpdate();
  EXPECT_LE(waited, kUpdateCheckBoundMs + kUpdatePollMs);
  EXPECT_TRUE(pf::test::AskedRequesters().empty());
}

TEST_F(UpdateCheckTest, UnreachableServerGivesNoBox) {
  // Port 1 refuses the connection, and the next address cannot be parsed; neither may show a box.
  SetUpdateServer("http://127.0.0.1:1");
  YRM_CheckForUpdate();
  SetUpdateServer("not a web address");
  YRM_CheckForUpdate();
  EXPECT_TRUE(pf::test::AskedRequesters().empty());
}

TEST_F(UpdateCheckTest, DailyCheckStoresTheDateFirstAndRunsOncePerDay) {
  pf::test::SetNow([] { return pf::LocalTime{2026, 3, 7, 9, 0, 0}; });
  YRM_ReadSettings();  // a fresh settings file with every key
  std::string fileAtRequest;
  // Snapshots the settings file at the moment of the request, which proves the date is written
  // before the request is sent.
  server.OnRequest([&](const std::string&) { fileAtRequest = Slurp("YRM_settings.txt"); });
  YRM_DailyUpdateCheck();
  ASSERT_EQ(server.Requests().size(), 1u);
  // The date is stored day/month/year with CRLF line ends.
  EXPECT_NE(fileAtRequest.find("DateOfLastUpdateCheck=07/03/2026\r\n"), std::string::npos) << fileAtRequest;
  EXPECT_EQ(dateoflastupdatecheck, "1/1/2025");  // the in-memory date is left alone

  // The next start on the same day reads the stored date: no request.
  SetShellStartValues();
  YRM_ReadSettings();
  YRM_DailyUpdateCheck();
  EXPECT_EQ(server.Requests().size(), 1u);

  // A new day with the check switched off: no request either.
  pf::test::SetNow([] { return pf::LocalTime{2026, 3, 8, 9, 0, 0}; });
  // Zero switches the daily check off even though the stored date is from an earlier day.
  checkwebsiteforupdate = 0;
  YRM_DailyUpdateCheck();
  EXPECT_EQ(server.Requests().size(), 1u);
}
}  // namespace
