/*
 * Runs the dialog without a person against small courses and disk files, and checks the copies,
 * the controls and the message boxes. DoModal ends by itself and the dialog object outlives it, so
 * the tests read bars, texts and geometry afterwards. Expected places come from the template's
 * units through the dialog's own font, so they do not depend on one font size.
 */
#include "storage/qt/CopyProgressDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "foundation/qt/LevelProgressCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Dialogs.h"
#include "storage/qt/CopyTestSupport.h"

namespace fs = std::filesystem;
using copytest::Course;
using copytest::Pattern;

namespace {

QRect Units(const CCopyProgressDlg& dlg, int x, int y, int w, int h) {
  return platform::DialogRectToPixels(dlg.font(), QRect(x, y, w, h));
}

// The size of the dialog with both bars, as it starts.
QSize FullSize() {
  // With no pairs OnInitDialog keeps the layout with both bars, since only a list of exactly one
  // is shortened. The worker it starts has nothing to copy and ends with the dialog.
  CCopyProgressDlg full;
  full.EnsureInitialized();
  return full.size();
}

}  // namespace

TEST(CopyProgressDlgTest, OneFileOf300000BytesFillsTheBarHeadless) {
  const std::string bytes = Pattern(300000);
  Course course({{"video\\intro.avi", bytes}});
  const std::string out = course.dir + "/intro.avi";
  const QSize fullSize = FullSize();
  CCopyProgressDlg dlg;
  dlg.SetCaption("Please Wait");
  dlg.AddPair("video\\intro.avi", out);
  dlg.SetStores(&course.pmt, nullptr);
  dlg.SetModes(CAppFile::kSubfile, CAppFile::kDisk);
  ASSERT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_EQ(testenv::ReadFileBytes(out), bytes);
  EXPECT_EQ(dlg.CurrentBar()->GetPos(), 100);
  EXPECT_EQ(dlg.TotalBar()->GetPos(), 100);
  // The worker reports an empty name after each file, so the field ends up blank.
  EXPECT_EQ(dlg.NameField()->text(), QString());
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Please Wait"));
  EXPECT_EQ(dlg.GetErrorText(), "");

  // One file: one bar, labelled for the current file, where the total bar was, in a shorter dialog.
  EXPECT_TRUE(dlg.TotalBar()->isHidden());
  EXPECT_TRUE(dlg.TotalLabel()->isHidden());
  EXPECT_FALSE(dlg.CurrentBar()->isHidden());
  EXPECT_EQ(dlg.CurrentLabel()->text(), QStringLiteral("Current File Progress"));
  EXPECT_EQ(dlg.CurrentLabel()->geometry(), dlg.TotalLabel()->geometry());
  EXPECT_EQ(dlg.CurrentBar()->geometry(), dlg.TotalBar()->geometry());
  // Controls are moved by the same amount across and down; the name field, which the one-file
  // layout leaves alone, shows how much.
  const int shift = dlg.NameField()->y() - Units(dlg, 7, 7, 194, 12).y();  // the skin's margin
  EXPECT_EQ(dlg.TotalBar()->geometry(), Units(dlg, 7, 32, 194, 14).translated(shift, shift));
  const int rise = Units(dlg, 7, 61, 194, 14).bottom() - Units(dlg, 7, 32, 194, 14).bottom();
  EXPECT_GT(rise, 0);
  EXPECT_EQ(dlg.height(), fullSize.height() - rise);
  EXPECT_EQ(dlg.width(), fullSize.width());
  // Template place plus margin less the rise; in units the button goes from 80 to about 51, as the
  // bars lie 61 - 32 = 29 apart.
  EXPECT_EQ(dlg.CancelButton()->y(), Units(dlg, 78, 80, 50, 14).y() + shift - rise);
  // The bars as the dialog sets them up.
  int lower = -1, upper = -1;
  dlg.CurrentBar()->GetRange(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 100);
  EXPECT_EQ(dlg.CurrentBar()->GetBarColor(), platform::MakeColorRef(0, 0, 128));
}

TEST(CopyProgressDlgTest, AGroupShowsBothBarsAndTheTemplate) {
  Course course({{"a.mid", Pattern(5000)}, {"b.mid", Pattern(7000)}});
  const QSize fullSize = FullSize();
  CCopyProgressDlg dlg;
  dlg.AddPair("a.mid", course.dir + "/a.mid");
  // Added by OnInitDialog as the second pair, so the list has two and the one-file layout does not
  // apply.
  dlg.SetSingleFile("b.mid", course.dir + "/b.mid");
  dlg.SetStores(&course.pmt, nullptr);
  dlg.SetModes(CAppFile::kSubfile, CAppFile::kDisk);
  ASSERT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_EQ(testenv::ReadFileBytes(course.dir + "/a.mid"), Pattern(5000));
  EXPECT_EQ(testenv::ReadFileBytes(course.dir + "/b.mid"), Pattern(7000));
  EXPECT_EQ(dlg.TotalBar()->GetPos(), 100);
  EXPECT_EQ(dlg.size(), fullSize);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Copy Progress"));
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
  struct Control {
    int id;
    bool visible, enabled;
  };
  // Cancel (2) is shown but disabled after a good copy, since it is CopyFailed, or an outside copy
  // with a handler, that enables it.
  const Control controls[] = {{1043, true, true}, {1112, true, true}, {801, true, true},  {2124, true, true},
                              {798, true, true},  {2, true, false},   {1096, false, false}, {1, false, false}};
  for (const Control& c : controls) {
    QWidget* w = platform::FindChildWindow(&dlg, c.id);
    ASSERT_NE(w, nullptr) << c.id;
    // isVisible would be false for each control once the dialog has closed; isHidden tells whether
    // the control itself was hidden.
    EXPECT_EQ(!w->isHidden(), c.visible) << c.id;
    EXPECT_EQ(platform::IsWindowEnabled(w), c.enabled) << c.id;
  }
}

TEST(CopyProgressDlgTest, WithNothingToCopyItEndsWithOkAtOnce) {
  testing_support::CapturedMessages boxes;
  CCopyProgressDlg dlg;
  // A pair with an empty name is not added, so the lists stay empty and equal and the worker
  // reports success without a store.
  dlg.AddPair("", "/tmp/x");
  dlg.AddPair("x", "");
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(CopyProgressDlgTest, FailuresEndTheDialogWithCancelAfterTellingTheUser) {
  Course course({{"clip.avi", Pattern(300000)}});
  const std::string dir = course.dir;
  testenv::WriteFileBytes(dir + "/disk.avi", "disk");
  struct Case {
    const char* what;
    int sourceMode, destinationMode;
    std::vector<std::string> sources, destinations;
    std::vector<std::string> texts;
    uint32_t lastIcon;
    bool limitFileSize;
  };
  // The first three cases fail in OnInitDialog, with one box each. The last two fail in the
  // worker, with the general notice followed by the specific text. Mode 0 is a disk file and 1 a
  // sub-file.
  const Case cases[] = {
      {"disk source missing", 0, 0, {dir + "/disk.avi", dir + "/gone.avi"}, {dir + "/1", dir + "/2"},
       {"Error: " + dir + "/gone.avi does not exist.\nOperation Aborted."}, platform::kMbIconStop, false},
      {"destination folder missing", 0, 0, {dir + "/disk.avi"}, {dir + "/missing/1"},
       {"Error: Path " + dir + "/missing does not exist.\nOperation Aborted."}, platform::kMbIconStop, false},
      {"unequal lists", 1, 0, {"clip.avi", "clip.avi"}, {dir + "/1"}, {"Output files must equal input files."}, 0,
       false},
      {"sub-file missing", 1, 0, {"nope.avi"}, {dir + "/3"},
       {"File error encountered process aborted", "Source file \nnope.avi\n can't be opened."},
       platform::kMbIconStop, false},
      {"short write", 1, 0, {"clip.avi"}, {dir + "/4"},
       {"File error encountered process aborted", "Can't write correct number of bytes to destination."},
       platform::kMbIconStop, true},
  };
  for (const Case& c : cases) {
    testing_support::CapturedMessages boxes;
    CCopyProgressDlg dlg;
    // Filled directly, because AddPair cannot make lists of unequal length.
    dlg.Sources() = c.sources;
    dlg.Destinations() = c.destinations;
    dlg.SetStores(&course.pmt, nullptr);
    dlg.SetModes(c.sourceMode, c.destinationMode);
    int result;
    {
      std::optional<copytest::FileSizeLimit> limit;
      // The first block of 128,000 bytes fits under 200,000; the second would reach 256,000 and is
      // cut short.
      if (c.limitFileSize) limit.emplace(200000);
      result = dlg.DoModal();
    }
    EXPECT_EQ(result, platform::kIdCancel) << c.what;
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
    EXPECT_EQ(texts, c.texts) << c.what;
    if (!boxes.boxes.empty()) {
      EXPECT_EQ(boxes.boxes.back().type & platform::kMbIconMask, c.lastIcon) << c.what;
    }
    // The checks before the copy leave nothing; a failed copy wakes the Cancel button.
    if (c.texts.size() == 1) {
      // One expected text marks a check that failed before the worker started, so none of the
      // destinations may exist.
      for (const std::string& d : c.destinations) EXPECT_FALSE(fs::exists(d)) << c.what;
    } else {
      EXPECT_TRUE(dlg.CancelButton()->isEnabled()) << c.what;
    }
  }
}
