/*
 * Tests for the record editor working on the shared record table, where row 1 is the header and
 * pins start at row 2: moving between components and finding a component's rows, deleting and
 * renaming whole components, taking and choosing the board photo, zoom and pan limits, and the
 * edit window's event loop. Each test builds a table, sets globals such as currentrecord, viewzoom
 * and pcbimagefile directly, then calls editor functions or posts gadget, click and window events
 * and steps the window loop. A second fixture opens the editor from the main window and checks
 * what the main window shows once it closes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/mainwindow_fixture.h"
#include "editor/editwindow.h"
#include "editor/recordedits.h"
#include "editor/state.h"
#include "editor/view.h"
#include "link/state.h"
#include "locales.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/requester.h"
#include "shell/layout.h"
#include "shell/refresh.h"
#include "shell/ribbon.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "testing/controls.h"
#include "testing/records.h"
#include "testing/state.h"
#include "workfolder.h"

namespace {

class EditorTest : public yrmtest::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    // Start values are reset once the work folder exists, so each test begins from the same
    // globals whatever an earlier test changed.
    SetStartValues();
    SetEditorStartValues();
  }
  // Header plus one row per entry: component name, pin numbered within it.
  static void Plan(const std::vector<std::string>& components) {
    records = RecordTable(1 + static_cast<int>(components.size()), kPlanFields);
    int pin = 0;
    for (size_t k = 0; k < components.size(); ++k) {
      const int row = static_cast<int>(k) + 2;
      // A run of equal names counts up and a new name restarts at 1: {"U1", "U1", "U2"} gives pins
      // 1, 2, 1 on rows 2, 3, 4.
      pin = (k > 0 && components[k] == components[k - 1]) ? pin + 1 : 1;
      records.SetField(row, kFieldComponent, components[k]);
      records.SetFieldInt(row, kFieldPin, pin);
      // The Number field starts equal to the row, so renumbering after a delete shows as Number
      // matching the row again.
      records.SetFieldInt(row, kFieldNumber, row);
    }
  }
  static void Photo(const std::string& path, int w, int h) {
    // Image slot 700 holds each photo while it is saved; the fill colour is a plain one.
    pf::CreateImage(700, w, h, 0x306030);
    ASSERT_TRUE(pf::SavePng(700, path));
  }
};

TEST_F(EditorTest, ComponentMovesAndBounds) {
  Plan({"U1", "U1", "U2", "U2", "U2", "R1"});  // rows 2..7
  struct Case {
    int from;
    void (*move)();
    int to;
  };
  // Previous goes to the first row of the component before, or stays on the plan's first row: row
  // 6 (U2) goes to 2 and row 7 (R1) to 4. Next goes to the first row of the component after and
  // stays put on the last component.
  const Case cases[] = {
      {3, EditorPreviousComponent, 2}, {2, EditorPreviousComponent, 2}, {1, EditorPreviousComponent, 1},
      {6, EditorPreviousComponent, 2}, {7, EditorPreviousComponent, 4}, {2, EditorNextComponent, 4},
      {4, EditorNextComponent, 7},     {7, EditorNextComponent, 7},     {5, EditorFirstRecord, 2},
      {2, EditorLastRecord, 7},
  };
  for (const auto& c : cases) {
    currentrecord = c.from;
    c.move();
    EXPECT_EQ(currentrecord, c.to) << "from row " << c.from;
  }
  currentrecord = 5;
  // Row 5 sits in the U2 run, so the bounds are rows 4 to 6.
  YRM_FindComponentBounds();
  EXPECT_EQ(componentfirst, 4);
  EXPECT_EQ(componentlast, 6);
  // An empty name, as in the header, never reaches back into row 1.
  Plan({"", "", "U3"});
  currentrecord = 3;
  YRM_FindComponentBounds();
  EXPECT_EQ(componentfirst, 2);
  EXPECT_EQ(componentlast, 3);
  // Only the header: First stays on it.
  records = RecordTable(1, kPlanFields);
  // With no pin rows, First has nowhere to go but the header.
  EditorFirstRecord();
  EXPECT_EQ(currentrecord, 1);
}

TEST_F(EditorTest, DeleteComponentTagsRefreshesRemovesAndRenumbers) {
  std::vector<std::string> rows(40, "U7");
  rows.insert(rows.begin(), "U6");
  rows.push_back("U8");
  Plan(rows);  // U6 row 2, U7 rows 3..42, U8 row 43
  currentrecord = 20;
  int refreshes = 0, tagged = 0;
  // The callback runs at each refresh; while all 43 rows are still there it counts the U7 rows
  // already tagged "delete" in their Number field.
  EditorDeleteComponent([&] {
    ++refreshes;
    for (int r = 3; r <= 42 && records.Rows() == 43; ++r)
      tagged += records.Field(r, kFieldNumber) == "delete";
  });
  // Interval 2: a refresh after every third of 40 rows (13), then 5 more.
  EXPECT_EQ(refreshes, 13 + 5);
  EXPECT_GT(tagged, 0);
  // Only the header, U6 and U8 remain; U8 moves up to row 3, is renumbered to 3 and becomes the
  // current record.
  ASSERT_EQ(records.Rows(), 3);
  EXPECT_EQ(records.Field(3, kFieldComponent), "U8");
  EXPECT_EQ(records.Field(3, kFieldNumber), "3");
  EXPECT_EQ(currentrecord, 3);
  EXPECT_EQ(editinstruction, "");
  // Nothing at the header.
  currentrecord = 1;
  // Deleting with the header current removes nothing.
  EditorDeleteComponent([] {});
  EXPECT_EQ(records.Rows(), 3);
}

TEST_F(EditorTest, DeleteComponentBeyondOneRemovalLeavesNoTaggedRows) {
  // A component of 1500 rows; once it is deleted only the header and U9 are left, so no row keeps
  // a delete tag.
  std::vector<std::string> rows(1500, "BIG");
  rows.push_back("U9");
  Plan(rows);
  currentrecord = 700;
  EditorDeleteComponent([] {});
  ASSERT_EQ(records.Rows(), 2);
  EXPECT_EQ(records.Field(2, kFieldComponent), "U9");
  EXPECT_EQ(currentrecord, 2);
}

TEST_F(EditorTest, ComponentWideUpdates) {
  Plan({"U1", "U4", "U4", "U4", "U2"});
  currentrecord = 4;
  // Row 4 lies in the U4 run (rows 3 to 5), so all three get the new name and a description of
  // "name, Pin n"; rows 2 and 6 keep theirs.
  EditorUpdateComponentName("U5");
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(records.Field(r, kFieldComponent), "U5");
    EXPECT_EQ(records.Field(r, kFieldDescription), "U5, Pin " + std::to_string(r - 2));
  }
  EXPECT_EQ(records.Field(2, kFieldComponent), "U1");
  EXPECT_EQ(records.Field(6, kFieldComponent), "U2");
  EditorUpdateComponentDescription("quad op-amp");
  // The view applies to the whole component; row 2 is outside it and keeps an empty view.
  EditorUpdateComponentView("120", "340", "2.0");
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(records.Field(r, kFieldDescription), "quad op-amp");
    EXPECT_EQ(records.Field(r, kFieldViewZoom), "2.0");
  }
  EXPECT_EQ(records.Field(2, kFieldViewX), "");
  // A single record, header included, takes the texts as typed.
  currentrecord = 1;
  EditorRow texts;
  for (size_t k = 0; k < texts.size(); ++k) texts[k] = "t" + std::to_string(k);
  EditorUpdateSingleRecord(texts);
  // The editor's texts map onto the record's own field numbers: text 0 lands in field 8 and text
  // 12 in field 30.
  EXPECT_EQ(records.Field(1, 8), "t0");
  EXPECT_EQ(records.Field(1, 30), "t12");
  EditorRecordLoad();
  EXPECT_EQ(viewx, 0);  // "t5" holds no number
}

TEST_F(EditorTest, TakePhotoRecentresHeaderAndKeepsViewOnBadFile) {
  Plan({"U1"});
  Photo("board.png", 3000, 2000);
  pcbimagefile = "board.png";
  // Taking the photo writes it to the header with its centre as the view: 3000 by 2000 gives 1500,
  // 1000 at zoom 1.
  ASSERT_TRUE(EditorTakePhoto());
  EXPECT_EQ(records.Field(1, kFieldPhoto), "board.png");
  EXPECT_EQ(records.Field(1, kFieldViewX), "1500");
  EXPECT_EQ(records.Field(1, kFieldViewY), "1000");
  EXPECT_EQ(records.Field(1, kFieldViewZoom), "1");
  EXPECT_EQ(records.Field(2, kFieldViewX), "");
  yrmtest::Spit("broken.png", "not an image");
  pcbimagefile = "broken.png";
  viewx = 7;
  // An unreadable file makes the call fail and leaves both the view and the header's photo as they
  // were.
  EXPECT_FALSE(EditorTakePhoto());
  EXPECT_EQ(viewx, 7);
  EXPECT_EQ(records.Field(1, kFieldPhoto), "board.png");
}

TEST_F(EditorTest, SelectImageStoresPhotoRelativeAndReportsABadOne) {
  Plan({"U1"});
  yrmtest::Spit("testplans/images/broken.png", "not an image");
  Photo("testplans/images/board.png", 300, 200);
  currentrecord = 2;
  ASSERT_TRUE(OpenEditRecordsWindow());
  struct Case {
    std::string chosen, photo;
    bool reported;
  };
  // A path chosen inside the work folder is stored relative to it; a broken image keeps the
  // previous photo and is reported; an empty answer stands for a cancel.
  const Case cases[] = {
      {dir + "/testplans/images/board.png", "testplans/images/board.png", false},
      {dir + "/testplans/images/broken.png", "testplans/images/board.png", true},
      {"", "testplans/images/board.png", false},  // cancel recentres on the same photo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    pf::test::ClearAsked();
    // The header's view is spoiled before each choice, so a recentre shows as 150, half the
    // 300-pixel width.
    records.SetField(1, kFieldViewX, "7");
    pf::test::QueueFileAnswer(c.chosen);
    pf::test::PostGadgetEvent(kEditWindow, kEditSelectImageButton);
    EXPECT_TRUE(EditRecordsWindowStep(50));
    EXPECT_EQ(records.Field(1, kFieldPhoto), c.photo);
    EXPECT_EQ(pcbimagefile, c.photo);
    EXPECT_EQ(records.Field(1, kFieldViewX), c.reported ? "7" : "150");
    const auto& asked = pf::test::AskedRequesters();
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Please choose PCB image to open");
    ASSERT_EQ(asked.size(), c.reported ? 2u : 1u);
    if (c.reported) {
      EXPECT_EQ(asked[1].title, "Error #xxxx");
      EXPECT_EQ(asked[1].text, "Can't load the PCB image: testplans/images/broken.png");
      EXPECT_EQ(asked[1].flags & pf::kRequesterError, pf::kRequesterError);
    }
  }
  // The photo name is shown with one leading space.
  EXPECT_EQ(pf::GetGadgetText(kEditPhotoFile), " testplans/images/board.png");
  CloseEditRecordsWindow();
}

TEST_F(EditorTest, ZoomAndPanStayInsideLimitsAndPhoto) {
  // Zoom in steps up to the next whole number, 2.5 to 3 and 24.7 to 25, stops at 25, and takes 0
  // to 1.
  const std::vector<std::pair<float, float>> zoomIn = {{2.5f, 3}, {24.7f, 25}, {25, 25}, {0, 1}, {1, 2}};
  for (auto [from, to] : zoomIn) {
    viewzoom = from;
    EditorZoomIn();
    EXPECT_EQ(viewzoom, to) << from;
  }
  viewzoom = 1.2f;
  EditorZoomOut();
  EXPECT_EQ(viewzoom, 1.0f);
  Photo("wide.png", 2000, 1000);
  pcbimagefile = "wide.png";
  viewzoom = 4;
  viewx = 500;
  viewy = 500;
  EditorPan(-1, 0);
  // At zoom 4 on the 2000-pixel photo one step left moves the view 50 pixels, 500 to 450.
  EXPECT_EQ(viewx, 450);
  viewx = 30;
  EditorPan(-1, 0);
  // From 30 the same step would pass the left edge, so the view stops at 1.
  EXPECT_EQ(viewx, 1);
  viewzoom = 0;  // a record without a view: panned as the whole photo
  EditorPan(0, 1);
  EXPECT_EQ(viewy, 600);
  EditorCentre();
  EXPECT_EQ(viewx, 1000);
  EXPECT_EQ(viewy, 500);
  // With the photo file missing, a pan leaves the view where it was.
  pcbimagefile = "missing.png";
  EditorPan(1, 1);
  EXPECT_EQ(viewx, 1000);
}

TEST_F(EditorTest, WindowLoopNavigatesEditsAndPicksPinOnPhoto) {
  Plan({"U1", "U1", "U2", "U2", "R1"});
  Photo("board.png", 640, 640);
  records.SetField(1, kFieldPhoto, "board.png");
  for (int r = 2; r <= 6; ++r) {
    records.SetFieldInt(r, kFieldViewX, 320);
    records.SetFieldInt(r, kFieldViewY, 320);
    records.SetField(r, kFieldViewZoom, "1");
    records.SetFieldInt(r, kFieldPinX, 100 * r);
    records.SetFieldInt(r, kFieldPinY, 100);
  }
  currentrecord = 2;
  pcbshowall = 1;
  ASSERT_TRUE(OpenEditRecordsWindow());
  // Opening the editor turns off the show-all view.
  EXPECT_EQ(pcbshowall, 0);
  // The count reads current record over the table's rows, header included.
  EXPECT_EQ(pf::GetGadgetText(kEditRecordCount), "2/6");
  pf::test::PostGadgetEvent(kEditWindow, kEditNextComponentButton);  // >> : U2 at row 4
  EXPECT_TRUE(EditRecordsWindowStep(50));
  EXPECT_EQ(currentrecord, 4);
  EXPECT_EQ(pf::GetGadgetText(kEditWriteComponent), "U2");
  EXPECT_EQ(pf::GetGadgetText(kEditWritePinX), "400");
  pf::SetGadgetText(kEditWriteComponent, "IC9");
  pf::test::PostGadgetEvent(kEditWindow, kEditUpdateNameButton);
  EXPECT_TRUE(EditRecordsWindowStep(50));
  EXPECT_EQ(records.Field(5, kFieldComponent), "IC9");
  EXPECT_EQ(records.Field(5, kFieldDescription), "IC9, Pin 2");
  // A click 3 pixels beside the pin of row 6 (600, 100) on the whole photo.
  ASSERT_EQ(imagewindowright - imagewindowleft, 640);
  // With a 640-pixel image area the click lands at x 10 + 603 = 613 and y 110 in the window, 3
  // pixels right of row 6's pin at 600, 100.
  pf::test::PostClick(kEditWindow, 10 + 603 * 640 / (imagewindowright - imagewindowleft), 10 + 100);
  // The click may take more than one step to select the pin, so up to three steps are allowed.
  for (int k = 0; k < 3 && currentrecord != 6; ++k) EditRecordsWindowStep(20);
  EXPECT_EQ(currentrecord, 6);
  pf::test::PostGadgetEvent(kEditWindow, kEditZoomWindowButton);
  EditRecordsWindowStep(50);
  EXPECT_EQ(editinstruction, "Click on top-left corner of Component");
  EXPECT_TRUE(pf::test::GrabWindow(kEditWindow, "editor.png"));
  pf::test::PostWindowEvent(kEditWindow, pf::kEventCloseWindow);
  bool open = true;
  for (int k = 0; k < 5 && open; ++k) open = EditRecordsWindowStep(20);
  EXPECT_FALSE(open);
  CloseEditRecordsWindow();
  EXPECT_FALSE(pf::IsWindow(kEditWindow));
}

// The zoom the editor proposes is written with a point in every locale, and
// the record takes it as it stands.
TEST_F(EditorTest, ProposedZoomReadsTheSameInEveryLocale) {
  Plan({"U1"});
  records.SetField(2, kFieldViewZoom, "2.5");
  currentrecord = 2;
  ASSERT_TRUE(OpenEditRecordsWindow());
  for (const std::string& locale : yrmtest::kDecimalCommaLocales) {
    SCOPED_TRACE(locale);
    yrmtest::CLocale in(locale);
    EditorRecordLoad();
    YRM_RefreshEditRecordsWindow();
    EXPECT_EQ(pf::GetGadgetText(kEditWriteZoom), "2.5");
    pf::test::PostGadgetEvent(kEditWindow, kEditUpdateRecordButton);
    EXPECT_TRUE(EditRecordsWindowStep(50));
    EXPECT_EQ(records.Field(2, kFieldViewZoom), "2.5");
  }
  CloseEditRecordsWindow();
}

// Nothing in the editor falls due by time: its loop sleeps until the next
// event, each one handled as it comes.
TEST_F(EditorTest, WindowLoopSleepsUntilTheNextEvent) {
  Plan({"U1", "U2", "U3"});
  currentrecord = 2;
  std::vector<int> waits;
  // The hook runs each time the loop waits: the first two waits post Next, the third closes the
  // window.
  pf::test::SetWaitHook([&waits] {
    waits.push_back(pf::test::WaitingMs());
    if (waits.size() <= 2)
      pf::test::PostGadgetEvent(kEditWindow, kEditNextRecordButton);
    else
      pf::test::PostWindowEvent(kEditWindow, pf::kEventCloseWindow);
  });
  YRM_EditRecordsWindow();
  pf::test::SetWaitHook(nullptr);
  EXPECT_FALSE(pf::IsWindow(kEditWindow));
  // Two Nexts from row 2 end on row 4.
  EXPECT_EQ(currentrecord, 4);
  ASSERT_EQ(waits.size(), 3u);
  // Every wait is the longest the loop allows, so nothing shortens it to fall due sooner.
  for (int ms : waits) EXPECT_EQ(ms, pf::kLongestLoopWaitMs);
}

// A right click starts a placement on the photo, nowhere else in the window.
TEST_F(EditorTest, RightClickPlacesOnlyOnThePhoto) {
  Plan({"U1"});
  currentrecord = 2;
  ASSERT_TRUE(OpenEditRecordsWindow());
  pf::SetGadgetState(kEditPackageCombo, 1);  // "  1 pin"
  // Right clicks off the photo: near the window's right edge, to the right of the photo and below
  // it.
  const std::pair<int, int> off[] = {{1275, 5}, {655, 300}, {5, 655}};
  for (auto [x, y] : off) {
    pf::test::PostClick(kEditWindow, x, y, true);
    for (int k = 0; k < 3; ++k) EditRecordsWindowStep(5);
    EXPECT_EQ(placementstep, 0) << x << ", " << y;
  }
  // A right click inside the photo starts placement at its first step.
  pf::test::PostClick(kEditWindow, 300, 300, true);
  for (int k = 0; k < 3 && placementstep == 0; ++k) EditRecordsWindowStep(5);
  EXPECT_EQ(placementstep, 1);
  EXPECT_EQ(editinstruction, "Click on Pin");
  CloseEditRecordsWindow();
}

// The editor opened from the main window's "Edit/Add Records" control.
class EditorOverMainWindow : public yrmtest::MainWindow {};

// When the editor closes, the main window shows the plan as the editor left
// it, as a refresh does: the percentages count the pins there are now. The
// close takes no record's settings and sends nothing.
TEST_F(EditorOverMainWindow, PercentagesAfterTheEditorCountThePlanItLeft) {
  Build();
  YRM_LayoutMainWindow();
  struct Case {
    const char* change;
    int row, button;
    const char *good, *bad;
  };
  const Case cases[] = {
      {"Manual Insert After", 3, kEditInsertAfterButton, "40.00%", "20.00%"},
      {"Insert Before", 2, kEditInsertBeforeButton, "40.00%", "20.00%"},
      {"a Good pin deleted", 2, kEditDeleteRecordButton, "33.33%", "33.33%"},
      {"the component of the Bad pin deleted", 4, kEditDeleteComponentButton, "100.00%", "0.00%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    records = RecordTable(5, kPlanFields);
    // Two Good, one Bad and one Untested among four pins give 50% and 25%; one more pin gives 40%
    // and 20%, three pins 33.33% each, and only the two U1 pins 100% and 0%.
    const char* pins[][2] = {{"U1", "Good"}, {"U1", "Good"}, {"U2", "Bad"}, {"U2", "Untested"}};
    for (int row = 2; row <= 5; ++row) {
      records.SetField(row, kFieldComponent, pins[row - 2][0]);
      records.SetFieldInt(row, kFieldPin, row - 1);
      records.SetField(row, kFieldResult, pins[row - 2][1]);
    }
    currentrecord = lastrecord = c.row;
    pf::SetGadgetState(kCaptureModeCheck, 1);
    // The capture-mode event sets the shown percentages before the editor opens.
    YRM_GadgetEvent(kCaptureModeCheck);
    ASSERT_EQ(pf::GetGadgetText(kGoodPercentText), "50.00%");
    ASSERT_EQ(pf::GetGadgetText(kBadPercentText), "25.00%");
    int waits = 0;
    // The first wait inside the editor presses the case's button, the next closes the window.
    pf::test::SetWaitHook([&] {
      if (waits++ == 0)
        pf::test::PostGadgetEvent(kEditWindow, c.button);
      else
        pf::test::PostWindowEvent(kEditWindow, pf::kEventCloseWindow);
    });
    const float volts = voltageset;
    const int scan = scansigset;
    // The settings are kept and nothing is left pending, so any send made while the editor closes
    // would show as a change.
    paramspending = 0;
    YRM_GadgetEvent(kEditRecordsButton);
    pf::test::SetWaitHook(nullptr);
    ASSERT_FALSE(pf::IsWindow(kEditWindow));
    EXPECT_EQ(pf::GetGadgetText(kGoodPercentText), c.good);
    EXPECT_EQ(pf::GetGadgetText(kBadPercentText), c.bad);
    EXPECT_EQ(paramspending, 0);
    EXPECT_EQ(voltageset, volts);
    EXPECT_EQ(scansigset, scan);
  }
}

}  // namespace
