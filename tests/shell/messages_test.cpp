// Every operator message as the operator reads it, to the letter: the table
// the code shows them from, and the box each one gives.
#include "shell/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/requester.h"
#include "workfolder.h"

namespace {
// Each row pairs an id with its whole text, including the class and code in front.
struct Expected {
  MessageId id;
  const char* text;
};
// Texts with %1 or %2 appear here with the placeholders left as they are, because MessageText is
// called below without details. Texts that end in a space or "to " take their detail appended.
const Expected kExpected[] = {
    {kMsgUpdateOffer, "Info #0001 "},
    {kMsgColoursNotFound, "Error #0003 settings/colours.txt Not found, using Default colour scheme"},
    {kMsgNoUsb,
     "Info #0004 No USB. USB instrument port not detected, please check USB connection and/or powersupply "
     "for instrument."},
    {kMsgDriverFailedToOpen, "Error #0005 FTD2XX.DLL failed to open."},
    {kMsgSettingsNotRenamed, "Error #0009 'YRM_settings.txt' error whilst trying to rename 'tmp.txt' to "},
    {kMsgCaptureNotConnected,
     "Info #0054 Instrument not connected, cannot capture signature - no YRM connected"},
    {kMsgCannotCreateMenu, "Error #0055 cannot create menu"},
    {kMsgCalibrateNoUsb, "Info #0056 No USB detected - Please connect to device and retry"},
    {kMsgCalibrationWontStart, "Error #0057 ADC CALIBRATE window won't start"},
    {kMsgDescriptorIncorrect, "Error #0059 USB descriptor incorrect."},
    {kMsgDescriptorOtherModel,
     "Error #0060 USB descriptor incorrect, make sure you have the correct instrument selected."},
    {kMsgUsbServiceNotStarted,
     "Warning #0061 USB service unable to start - please check instrument is connected via USB."},
    {kMsgUsbServiceNotRunning, "Error #0062 USB service not running - so unable to shutdown device properly"},
    {kMsgAdvancedModeOnly, "Info #0063 This function is only available in Advanced mode."},
    {kMsgFileCannotBeCreated, "Error #0064 File cannot be created"},
    {kMsgCannotOpenPlan, "Error #0065 Cannot open .qvt file"},
    {kMsgMainWindowWontStart, "Error #0066 main window won't start"},
    {kMsgColoursWindowWontStart, "Error #00xx 'Display Colours' window won't start"},
    {kMsgEditWindowWontStart, "Error #xxxx Edit Image window won't start"},
    {kMsgPcbImageNotLoaded, "Error #xxxx Can't load the PCB image: "},
    {kMsgLogNotWritable, "Warning #xxxx cannot write to log.txt"},
    {kMsgCalNotRead,
     "Error #0067 The calibration could not be read from the instrument - YRM_cal.txt is unchanged and no "
     "calibration is in use (no test signal): connect again to read the instrument's own"},
    {kMsgCalIncomplete,
     "Error #0068 The instrument holds no complete calibration (%1) - YRM_cal.txt is unchanged and no "
     "calibration is in use (no test signal): calibrate the instrument and store it to restore its own"},
    {kMsgCalValueMissing, "Error #0069 Calibration not stored: no value for %1 - calibrate that level first"},
    {kMsgCalFileNotWritten,
     "Error #0070 YRM_cal.txt cannot be written (disk full or folder read-only) - the calibration was not "
     "stored, the instrument keeps its own"},
    {kMsgCalFileNotReadBack,
     "Error #0071 %1 cannot be read back - the calibration was not stored, the instrument keeps its own"},
    {kMsgCalFileIncomplete,
     "Error #0072 %1 holds no complete calibration (%2) - it was not stored in the instrument"},
    {kMsgCalStoreFailed,
     "Error #0073 Storing the calibration in the instrument failed at EEPROM word %1 - the calibration was "
     "not stored, the instrument keeps its own"},
    {kMsgCalStoreTorn,
     "Error #0074 Storing the calibration in the instrument failed at EEPROM word %1 - the instrument now "
     "holds no valid calibration: store again"},
    {kMsgDcBiasNotCalibrated,
     "Info #0075 The DC generator needs its DC-bias calibration and stays Off (HiZ) until then: %1"},
};
}  // namespace

TEST(OperatorMessages, EveryTextToTheLetter) {
  // The size check and the duplicate check at the next loop together make each id appear once.
  // This holds given that ids run from 0 to kMessageCount-1, as the next test assumes when it
  // indexes kOperatorMessages by id.
  ASSERT_EQ(std::size(kExpected), static_cast<size_t>(kMessageCount)) << "a message without its text here";
  std::set<int> seen;
  for (const Expected& e : kExpected) {
    // insert(...).second is false when an id is repeated.
    EXPECT_TRUE(seen.insert(e.id).second) << e.text;
    EXPECT_EQ(MessageText(e.id), e.text);
  }
  // The title is the class and code alone, without the trailing space that the text "Info #0001 "
  // keeps.
  EXPECT_EQ(MessageTitle(kMsgUpdateOffer), "Info #0001");
  // A message with no %1 takes its single detail at its end, here right after "to ".
  EXPECT_EQ(MessageText(kMsgSettingsNotRenamed, "YRM_settings.txt"),
            "Error #0009 'YRM_settings.txt' error whilst trying to rename 'tmp.txt' to YRM_settings.txt");
  // Details in their places, in order.
  EXPECT_EQ(
      MessageText(kMsgCalFileIncomplete, {"YRM_cal.txt", "no calibration text"}),
      "Error #0072 YRM_cal.txt holds no complete calibration (no calibration text) - it was not stored in "
      "the instrument");
  // Both remedies of the DC generator's message.
  EXPECT_EQ(MessageText(kMsgDcBiasNotCalibrated, kDcBiasCalibrate),
            "Info #0075 The DC generator needs its DC-bias calibration and stays Off (HiZ) until then: "
            "calibrate the DCBIAS DAC at +10V and -10V in the calibration window (Utilities, Calibrate, "
            "Calibrate DAC/ADC) and store the values");
  EXPECT_EQ(MessageText(kMsgDcBiasNotCalibrated, kDcBiasConnectAgain),
            "Info #0075 The DC generator needs its DC-bias calibration and stays Off (HiZ) until then: "
            "connect again to read the instrument's own");
  // A detail is never read as a place itself.
  EXPECT_EQ(MessageText(kMsgCalFileIncomplete, {"a%2b", "why"}),
            "Error #0072 a%2b holds no complete calibration (why) - it was not stored in the instrument");
}

// Each code names one message, so a log line or a box points at one place.
// Only the description's own placeholder "xxxx" stands for several.
TEST(OperatorMessages, NoTwoShareACode) {
  // Only these three may keep "xxxx". kMsgColoursWindowWontStart carries "00xx", which is not
  // "xxxx", so it goes through the uniqueness check like any real code.
  const std::set<int> sharingPlaceholder = {kMsgEditWindowWontStart, kMsgPcbImageNotLoaded,
                                            kMsgLogNotWritable};
  // The map holds each code and the first id seen with it.
  std::map<std::string, int> owner;
  for (int id = 0; id < kMessageCount; ++id) {
    const std::string code = kOperatorMessages[id].code;
    if (code == "xxxx") {
      EXPECT_TRUE(sharingPlaceholder.count(id))
          << MessageText(static_cast<MessageId>(id)) << ": give it a code";
      continue;
    }
    // emplace never overwrites an entry, so on a clash it->second is the earlier id and the
    // message can name both texts.
    auto [it, added] = owner.emplace(code, id);
    EXPECT_TRUE(added) << "#" << code << " of both \"" << MessageText(static_cast<MessageId>(it->second))
                       << "\" and \"" << MessageText(static_cast<MessageId>(id)) << "\"";
  }
}

// The box of a message by its number: title, text with its detail, icon of
// its class; and the log line holds the whole message.
using OperatorMessageBox = yrmtest::WorkFolder;
TEST_F(OperatorMessageBox, ShownByNumberWithDetail) {
  // Clearing the recorded requesters first means that the single box counted comes from this call.
  pf::test::ClearAsked();
  YRM_ShowMessage(kMsgPcbImageNotLoaded, "testplans/images/board.jpg");
  ASSERT_EQ(pf::test::AskedRequesters().size(), 1u);
  const auto& box = pf::test::AskedRequesters()[0];
  // The box splits the message: the title is the class and code, and the text is the rest with the
  // detail appended. The Error class selects kRequesterError.
  EXPECT_EQ(box.title, "Error #xxxx");
  EXPECT_EQ(box.text, "Can't load the PCB image: testplans/images/board.jpg");
  EXPECT_EQ(box.flags, pf::kRequesterError);
  // The log line holds the title and text together, after a "] " that closes its prefix, and ends
  // in CR LF.
  EXPECT_NE(yrmtest::Slurp("log.txt").find(
                "] Error #xxxx Can't load the PCB image: testplans/images/board.jpg\r\n"),
            std::string::npos);
}
