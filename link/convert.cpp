/*
 * Turns the last frame read from the instrument into calibrated volts and currents, button
 * pictures and the USB rail text. YRM_ConvertSamples copies the samples, rail and status under
 * linklock into the taken values. The button indicators and the rail display read only those taken
 * values, so it must run before them for all three to show one frame.
 */
#include "link/convert.h"

#include <algorithm>

#include "link/state.h"
#include "platform/gui.h"
#include "platform/numbers.h"
#include "shell/resources.h"
#include "shell/ribbon.h"
#include "testing/state.h"

namespace {

// The indicator's picture remembers the button: an event only on up -> down.
void UpdateButton(int held, int indicator, int upImage, int downImage, int& shown, int& event) {
  if (!pf::IsGadget(indicator)) return;
  if (held) {
    if (shown != downImage) {
      pf::SetGadgetImage(indicator, downImage);
      shown = downImage;
      event = 1;
    }
  } else if (shown != upImage) {
    pf::SetGadgetImage(indicator, upImage);
    shown = upImage;
  }
}
}  // namespace

void YRM_ConvertSamples() {
  // The copies take entries 0 through points, so 129 cells hold at most 128 points; only entries 1
  // through points are converted.
  int points = std::clamp(pointcount, 0, 128);
  int32_t a0[129], a1[129];
  {
    std::lock_guard<std::mutex> g(linklock);  // one conversion sees one frame
    std::copy(adc0samples.begin(), adc0samples.begin() + points + 1, a0);
    std::copy(adc1samples.begin(), adc1samples.begin() + points + 1, a1);
    takenusbrailraw = usbrailraw;
    takeninstrumentstatus = instrumentstatus;
  }
  // Each entry is a sum over this many samples: at 100 Hz, 10 samples times 8 cycles gives 80, so
  // a sum of 8000 counts reads 100.
  int dn = samplesperpoint * cyclesperframe;
  float d = static_cast<float>(dn > 0 ? dn : 1);
  for (int i = 1; i <= points; ++i) {
    float a = static_cast<float>(a0[i]) / d;
    float b = static_cast<float>(a1[i]) / d;
    // While no calibration is in force the gains are 0, so every value reads 0 V.
    a = (a + adc0offset) * adc0gain;
    b = (b + adc1offset) * adc1gain;
    livev[i] = b;
    // No setting gives 0 ohms; a current of 0 beats a division by zero.
    livei[i] = sourceohms != 0 ? (b - a) / static_cast<float>(sourceohms) : 0.0f;
  }
}

void YRM_UpdateButtonIndicators() {
  UpdateButton(takeninstrumentstatus & 1, kButtonAImage, kImageButtonAGrey, kImageButtonAYellow, buttonashown,
               buttonaevent);
  UpdateButton(takeninstrumentstatus & 2, kButtonBImage, kImageButtonBGrey, kImageButtonBYellow, buttonbshown,
               buttonbevent);
}

float TakenUsbRailVolts() {
  return static_cast<float>(static_cast<uint16_t>(takenusbrailraw)) * kUsbRailVoltsPerCount;
}

void ShowUsbRail() {
  usbrail = TakenUsbRailVolts();
  // The shown value moves only when the reading differs from it by more than 0.01 V, so small
  // jitter leaves the text still.
  if (usbrail > usbrailshown + 0.01f || usbrail < usbrailshown - 0.01f) usbrailshown = usbrail;
  if (pf::IsGadget(kUsbStatusText))
    pf::SetGadgetText(kUsbStatusText, "USB rail: " + pf::FixedText(usbrailshown, 2) + "V");
}
