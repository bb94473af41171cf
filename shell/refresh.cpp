/*
 * Brings the main window's controls and menu into line with the shared global state.
 * YRM_RefreshMainWindow rebuilds the two trees and then ticks menu items. It selects the generator
 * combo items through the Item mapping functions, sets the enable state and images for the run
 * state, and writes the good and bad percentages. Last, it switches between the compact and
 * advanced layouts, but only when the mode or the view differs from the last pair applied. Every
 * control helper first checks that the gadget exists, so a control that was never created is left
 * alone.
 */
#include "shell/refresh.h"

#include <cmath>
#include <span>
#include <string>

#include "platform/gui.h"
#include "platform/numbers.h"
#include "shell/layout.h"
#include "shell/menu.h"
#include "shell/model.h"
#include "shell/models.h"
#include "shell/panels.h"
#include "shell/resources.h"
#include "shell/ribbon.h"
#include "shell/state.h"
#include "shell/views.h"
#include "testing/controls.h"
#include "testing/recordindex.h"
#include "testing/records.h"
#include "testing/state.h"
#include "testing/trees.h"

namespace {
// Window sizes for the two layouts: the compact size is used for "Basic" and "Basic-Auto", and the
// advanced size for "Advanced".
constexpr int kCompactWidth = 534, kCompactHeight = 408;
constexpr int kAdvancedWidth = 1545, kAdvancedHeight = 725;

// Lower bound (mV) of each voltage item's band; the last band ends at 12499.
constexpr int kVoltageBands[] = {0, 300, 500, 700, 900, 1500, 2500, 3500, 4500, 7500};
// A voltage that rounds above this value, or below 0, gets kVoltageFallback instead of a band.
constexpr int kVoltageTop = 12499;
constexpr int kVoltageFallback = 4;    // "Voltage: 1Vpk"
constexpr int kFrequencyFallback = 3;  // "Frequency: 100Hz"

// Controls the compact modes hide, and those only they show.
constexpr int kAdvancedOnly[] = {kPreviousRecordButton,
                                 kNextRecordButton,
                                 kPreviousComponentButton,
                                 kNextComponentButton,
                                 kFirstRecordButton,
                                 kLastRecordButton,
                                 kSettingsFromRecordCheck,
                                 kResetTestButton,
                                 kGoodImage,
                                 kBadImage,
                                 kGoodPercentText,
                                 kBadPercentText,
                                 kRunImage,
                                 kEditHeader,
                                 kCaptureModeCheck,
                                 kEditRecordsButton};
// These controls are shown in the Basic modes and hidden in Advanced, the reverse of
// kAdvancedOnly.
constexpr int kCompactOnly[] = {kFreezeGoldenToggle, kFreezeDutToggle, kAutoFreezeToggle};
constexpr int kRecordButtons[] = {kPreviousRecordButton, kNextRecordButton,  kPreviousComponentButton,
                                  kNextComponentButton,  kFirstRecordButton, kLastRecordButton};
constexpr int kNoImage = -1;

// The flags give the enable state of control groups, and the ints give the images for the good,
// bad and run image gadgets.
struct RunStateControls {
  bool recordButtons, resetAndPercent, editRecords;
  int good, bad, run;
};
// At [runstate - kRunTestBoard]: test board, capture/edit, auto test, auto capture.
constexpr RunStateControls kRunStates[kRunAutoCapture] = {
    {true, true, false, kImageGood72, kImageBad72, kImageAutoTestYellow},
    {true, false, true, kImageSingleCaptureGreen, kNoImage, kImageAutoCaptureYellow},
    {false, true, false, kImageGoodGrey72, kImageBadGrey72, kImageTestInProgress},
    {false, false, true, kImageSingleCaptureGrey, kNoImage, kImageCaptureInProgress},
};

// Each wrapper skips a gadget id that is not a live gadget, so a control that is absent in the
// current layout is not handed to the platform call.
void hide(int g, bool hidden) {
  if (pf::IsGadget(g)) pf::HideGadget(g, hidden);
}
void disable(int g, bool disabled) {
  if (pf::IsGadget(g)) pf::DisableGadget(g, disabled);
}
void select(int combo, int item) {
  if (pf::IsGadget(combo)) pf::SetGadgetState(combo, item);
}
void setText(int g, const std::string& text) {
  if (pf::IsGadget(g)) pf::SetGadgetText(g, text);
}

// The allow-overwrite item is touched only when its global is 0 or 1; any other value leaves the
// tick as it was. For every group except views, the item equal to the global is ticked and the
// others unticked. A group with no matching value is left untouched, except mode "Basic-Auto".
void tickSettings() {
  pf::SetMenuItemState(kMainMenu, kItemDailyCheck, checkwebsiteforupdate != 0);
  if (allowsignatureoverwrite == 0 || allowsignatureoverwrite == 1)
    pf::SetMenuItemState(kMainMenu, kItemAllowOverwrite, allowsignatureoverwrite == 1);
  for (const MenuOptionGroup& group : MenuOptionGroups()) {
    // The view group is ticked by tickViews, which unticks everything on no match.
    if (&group == &ViewOptions()) continue;
    bool matches = false;
    for (const MenuOption& o : group.options) matches |= *group.global == o.value;
    // "Basic-Auto" has no item: both mode items go unticked.
    if (!matches && !(&group == &ModeOptions() && mode == "Basic-Auto")) continue;
    for (const MenuOption& o : group.options)
      pf::SetMenuItemState(kMainMenu, o.item, *group.global == o.value);
  }
}

void tickViews() {
  for (const MenuOption& o : ViewOptions().options)
    pf::SetMenuItemState(kMainMenu, o.item, displayview == o.value);
}

// Stored generator values are mapped to combo indices; the two scan combos store their index
// directly.
void selectGeneratorItems() {
  select(kVoltageCombo, VoltageItem(voltage));
  select(kResistanceCombo, ResistanceItem(resistance, EightResistances()));
  select(kFrequencyCombo, FrequencyItem(frequency));
  select(kScanSignalCombo, scansigset);
  select(kScanCommonCombo, scancomset);
}

// A runstate outside kRunTestBoard..kRunAutoCapture leaves every control as it was. Inside that
// range, row runstate - kRunTestBoard of kRunStates is applied.
void showRunState() {
  if (runstate < kRunTestBoard || runstate > kRunAutoCapture) return;
  const RunStateControls& s = kRunStates[runstate - kRunTestBoard];
  for (int g : kRecordButtons) disable(g, !s.recordButtons);
  for (int g : {kResetTestButton, kGoodPercentText, kBadPercentText}) disable(g, !s.resetAndPercent);
  disable(kEditRecordsButton, !s.editRecords);
  const std::pair<int, int> images[] = {{kGoodImage, s.good}, {kBadImage, s.bad}, {kRunImage, s.run}};
  for (auto [g, image] : images)
    if (pf::IsGadget(g)) pf::SetGadgetImage(g, image);
}

// Example: 3 of 8 pins gives a share of 37.5, formatted with two decimals and a "%" appended.
std::string percentText(int count, int pins) {
  // A plan of only the header has no pins to count.
  const float share = pins > 0 ? float(count) / float(pins) * 100.0f : 0.0f;
  return pf::FixedText(share, 2) + "%";
}

void showPercentages() {
  const ResultCounts counts = CountResults();
  // The first row is excluded from the pin count, so 11 rows give 10 pins; 3 good results show as
  // 30 percent.
  setText(kGoodPercentText, percentText(counts.good, records.Rows() - 1));
  setText(kBadPercentText, percentText(counts.bad, records.Rows() - 1));
}

// A panel is shown only when its flag is exactly 1. Mini scope k is gadget kMainScope + k and uses
// flag k - 1.
void showPanels() {
  hide(kMainScope, scope1visible != 1);
  for (int k = 1; k <= kMiniScopes; ++k) hide(kMainScope + k, *kMiniScopeVisible[k - 1] != 1);
  hide(kBoardView, pcbviewvisible != 1);
  hide(kTestTreePanel, testtreevisible != 1);
  hide(kBadTreePanel, badtreevisible != 1);
}

void resizeMainWindow(int width, int height) {
  if (pf::IsWindow(kMainWindow)) pf::ResizeWindow(kMainWindow, -1, -1, width, height);
}

// The early return keeps every refresh from hiding, resizing and relaying out the window again
// when nothing changed.
void switchModeAndView() {
  if (mode == appliedmode && displayview == appliedview) return;
  appliedmode = mode;
  appliedview = displayview;
  // Both Basic modes force a lone main scope and clear all other panel flags before showing
  // panels.
  if (mode == "Basic" || mode == "Basic-Auto") {
    scope1visible = 1;
    for (int* v : kMiniScopeVisible) *v = 0;
    pcbviewvisible = testtreevisible = badtreevisible = 0;
    for (int g : kAdvancedOnly) hide(g, true);
    for (int g : kCompactOnly) hide(g, false);
    showPanels();
    resizeMainWindow(kCompactWidth, kCompactHeight);
    YRM_LayoutMainWindow();
  } else if (mode == "Advanced") {
    for (int g : kAdvancedOnly) hide(g, false);
    for (int g : kCompactOnly) hide(g, true);
    // An unknown view leaves the panel flags at their previous values.
    if (const DisplayView* v = FindDisplayView(displayview)) {
      for (int k = 1; k <= kMiniScopes; ++k) *kMiniScopeVisible[k - 1] = ShowsMiniScope(*v, k);
      pcbviewvisible = v->hasBoard;
      testtreevisible = v->hasTree;
      badtreevisible = v->hasBad;
    }
    showPanels();
    resizeMainWindow(kAdvancedWidth, kAdvancedHeight);
    YRM_LayoutMainWindow();
  }
  // The redraw flags are set on every change, even for a mode string that matches neither branch.
  fullredraw = 1;
  traceredraw = 1;
}
}  // namespace

int VoltageItem(float millivolts) {
  const float mv = std::round(millivolts);
  // The negated form also sends NaN to the fallback, since every comparison with NaN is false.
  if (!(mv >= 0 && mv <= kVoltageTop)) return kVoltageFallback;
  int item = 0;
  for (int i = 0; i < int(std::size(kVoltageBands)); ++i)
    if (mv >= kVoltageBands[i]) item = i;
  return item;
}

// Only an exact match after rounding counts; an unmatched value selects item 0.
int ResistanceItem(float ohms, bool eightResistances) {
  const float r = std::round(ohms);
  const std::span<const int> values = eightResistances ? std::span<const int>(kResistanceValuesEight)
                                                       : std::span<const int>(kResistanceValuesThree);
  for (size_t i = 0; i < values.size(); ++i)
    if (r == values[i]) return static_cast<int>(i);
  return 0;
}

// An unmatched or NaN frequency selects kFrequencyFallback.
int FrequencyItem(float hertz) {
  const float f = std::round(hertz);
  for (int i = 0; i < int(kFrequencyValues.size()); ++i)
    if (f == kFrequencyValues[i]) return i;
  return kFrequencyFallback;
}

// Menu ticking is skipped when the main menu does not exist. The layout switch runs last and does
// anything only on a change of mode or view.
void YRM_RefreshMainWindow() {
  YRM_BuildTestTree();
  YRM_BuildBadTree();
  YRM_CheckInstrumentMenu();
  if (pf::IsMenu(kMainMenu)) {
    tickSettings();
    tickViews();
  }
  selectGeneratorItems();
  showRunState();
  showPercentages();
  switchModeAndView();
}
