/*
 * Checks the plot reader by comparing the commands it produces with tables of expected ones. Body
 * cuts off the common set-up and trims each command to the arguments worth comparing, so a case
 * lists only what its own instructions add. Separate tests cover the set-up itself, label texts,
 * the command limit and loading from disk. Expected y values are written against H, the page
 * height in force until a PS instruction changes it.
 */
#include "images/HpglPlot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/VectorFile.h"
#include "testsupport/TestEnv.h"

using namespace corvane;

namespace {

// A command written as its operation and first arguments, for tables.
struct Cmd {
  VecOp op;
  std::vector<int32_t> args;
  // Lets a whole list of commands be compared with one EXPECT_EQ.
  bool operator==(const Cmd&) const = default;
};

// GoogleTest prints a mismatch through this operator, showing the operation as its enum number.
std::ostream& operator<<(std::ostream& os, const Cmd& c) {
  os << static_cast<int>(c.op) << "(";
  for (int32_t a : c.args) os << a << ",";
  return os << ")";
}

// The commands after the set-up every plot starts with (white paper, alignment, transparent
// text, label font, black text, black pen), with as many arguments as the operation uses.
std::vector<Cmd> Body(const VectorPicture& pic) {
  std::vector<Cmd> out;
  // Run writes exactly six commands before the first instruction; adding one to the set-up means
  // changing this index and the size check in the set-up test.
  for (size_t i = 6; i < pic.commands.size(); ++i) {
    const VecCommand& c = pic.commands[i];
    size_t n = 0;
    switch (c.op) {
      case VecOp::MoveTo:
      case VecOp::LineTo:
      case VecOp::SetWindowExt: n = 2; break;
      // The pen index is left out of the comparison; the colour is checked through the
      // SetTextColor that follows each SP.
      case VecOp::SelectPen: n = 0; break;
      case VecOp::SetTextColor: n = 1; break;
      // Only the position is compared. The third argument, an index into texts, is dropped, and
      // the strings have their own test.
      case VecOp::Text: n = 2; break;
      case VecOp::Arc: n = 8; break;
      // Any other operation, such as Beep, is compared without arguments.
      default: break;
    }
    out.push_back({c.op, std::vector<int32_t>(c.a.begin(), c.a.begin() + static_cast<long>(n))});
  }
  return out;
}

// Plotter y counts up from the bottom; the current point starts at logical (0, 0), the top left.
constexpr int32_t H = kPlotWindowHeight;

}  // namespace

TEST(HpglPlot, SetUpEveryPlotStartsWith) {
  // IN is among the skipped instructions, so nothing but the set-up remains.
  VectorPicture pic = ReadHpgl("IN;");
  ASSERT_EQ(pic.kind, VecKind::Plot);
  // Fatal on failure, because the lines below index into the list.
  ASSERT_GE(pic.commands.size(), 6u);
  EXPECT_EQ(pic.commands[0].op, VecOp::FillTarget);
  EXPECT_EQ(pic.commands[0].a[0], 0xFFFFFF);
  const LogFont& f = pic.fonts.at(0);
  EXPECT_EQ(f.lfHeight, 8);
  EXPECT_EQ(f.lfWeight, 700);
  EXPECT_STREQ(f.lfFaceName, "Arial");
  EXPECT_EQ(pic.pens.at(0).color, 0u);
  EXPECT_TRUE(Body(pic).empty());
  EXPECT_TRUE(ReadHpgl("").empty());
}

TEST(HpglPlot, InstructionsBecomeCommands) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Cmd> want;
  };
  const std::string etx(1, '\x03');
  // The point starts at (0, 0), the top left, so "PD;PA5,5;" gives MoveTo 0,0 and then LineTo
  // 5,H-5. The small paper case uses 7964 instead of H because PS4 changes the height before PA is
  // read. In the zero byte case the length 10 is passed explicitly, as a plain literal would end
  // at the zero: three characters, the zero byte and six more.
  const Case cases[] = {
      {"bottom edge and right edge",
       "IN;SP1;PU0,0;PD16640,0,16640,11042;",
       {{VecOp::SelectPen, {}}, {VecOp::SetTextColor, {0}}, {VecOp::MoveTo, {0, H}},
        {VecOp::LineTo, {16640, H}}, {VecOp::LineTo, {16640, 0}}}},
      {"relative line goes up and right",
       "PA100,100;PD;PR100,100;",
       {{VecOp::MoveTo, {100, H - 100}}, {VecOp::LineTo, {200, H - 200}}}},
      {"red, then white", "SP2;SP;",
       {{VecOp::SelectPen, {}}, {VecOp::SetTextColor, {0x0000FF}}, {VecOp::SelectPen, {}},
        {VecOp::SetTextColor, {0xFFFFFF}}}},
      {"blue, green, other", "SP3;SP5;SP9;",
       {{VecOp::SelectPen, {}}, {VecOp::SetTextColor, {0xFF0000}}, {VecOp::SelectPen, {}},
        {VecOp::SetTextColor, {0x00FF00}}, {VecOp::SelectPen, {}}, {VecOp::SetTextColor, {0}}}},
      {"small paper", "PS4;PA100,100;PD;",
       {{VecOp::SetWindowExt, {11040, 7965}}, {VecOp::MoveTo, {100, 7964 - 100}}}},
      {"large paper", "PS0;", {{VecOp::SetWindowExt, {16640, 11043}}}},
      {"half circle beeps", "PA500,500;PD;AA500,500,180;", {{VecOp::MoveTo, {500, H - 500}}, {VecOp::Beep, {}}}},
      {"full circle of radius 100", "PA600,500;PD;AA500,500,360;",
       {{VecOp::MoveTo, {600, H - 500}},
        {VecOp::Arc, {400, H - 500 + 100, 600, H - 500 - 100, 600, H - 500, 600, H - 500}}}},
      {"circle with the pen up draws nothing", "PA600,500;AA500,500,360;", {}},
      {"label at the current point, pen up after", "PA10,20;PD;LBHello" + etx + "PA30,40;",
       {{VecOp::MoveTo, {10, H - 20}}, {VecOp::Text, {10, H - 20}}}},
      {"lower case is skipped to its ;", "pa100,100;PD;PA5,5;", {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {5, H - 5}}}},
      {"skipped instructions", "CI100;IV;PD;PA5,5;", {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {5, H - 5}}}},
      {"character sets and terminator are skipped", "CA0;CS0;SA;SS;DT*;LBHi" + etx, {{VecOp::Text, {0, 0}}}},
      {"scale, window and size are read only", "DI1,0;SI0.2,0.3;PD;PA1,1;",
       {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {1, H - 1}}}},
      {"PA; alone keeps relative mode", "PR;PA;PD5,0,5,0;",
       {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {5, 0}}, {VecOp::LineTo, {10, 0}}}},
      {"DF returns to absolute", "PR;DF;PD5,0,5,0;",
       {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {5, H}}, {VecOp::LineTo, {5, H}}}},
      {"PD with pairs", "PD10,10,20,0;", {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {10, H - 10}}, {VecOp::LineTo, {20, H}}}},
      {"PU with pairs moves without drawing", "PU10,10;PD;", {{VecOp::MoveTo, {10, H - 10}}}},
      {"12.5 reads as 12", "PD12.5,3;", {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {12, H - 3}}}},
      {"line ends, blanks and escapes", "\r\n\n\r \x1B.(\x1B.I81;;17:\x1B.X;\x1BPD;PA1,1;",
       {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {1, H - 1}}}},
      {"0x1A ends the text", "PD;\x1A" "PA1,1;", {{VecOp::MoveTo, {0, 0}}}},
      {"a zero byte ends the text", std::string("PD;\0PA1,1;", 10), {{VecOp::MoveTo, {0, 0}}}},
      {"a long number ends where it ends", "PD;PA123456789,5;",
       {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {123456789, H - 5}}}},
      {"numbers separated by blanks", "PD;PA100 200 300;PA1,1;",
       {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {100, H - 200}}, {VecOp::LineTo, {1, H - 1}}}},
      {"PD followed by an instruction", "PDPA3,4;", {{VecOp::MoveTo, {0, 0}}, {VecOp::LineTo, {3, H - 4}}}},
  };
  for (const Case& k : cases) {
    VectorPicture pic = ReadHpgl(k.text);
    // A failing case prints its name and the loop goes on to the next.
    EXPECT_EQ(Body(pic), k.want) << k.name;
  }
}

TEST(HpglPlot, LabelTextAndUnendedLabel) {
  // The second label has no ETX and so runs to the end of the text.
  VectorPicture pic = ReadHpgl("LBHello\x03LBCaf\xE9");
  ASSERT_EQ(pic.texts.size(), 2u);
  EXPECT_EQ(pic.texts[0], "Hello");
  // The single byte E9 of code page 1252 becomes the two UTF-8 bytes C3 A9.
  EXPECT_EQ(pic.texts[1], "Caf\xC3\xA9");
}

TEST(HpglPlot, CommandCapStopsHugePlots) {
  std::string text = "PD";
  // All pairs belong to one PD instruction, so the limit has to be met inside Pairs, not between
  // instructions.
  for (size_t i = 0; i < kMaxVectorCommands + 10; ++i) text += "1,1,";
  text += "1,1;";
  VectorPicture pic = ReadHpgl(text);
  // The count is exact: after six set-up commands and one MoveTo each pair adds a single LineTo,
  // and Pairs stops as soon as the limit is reached. The unread pairs then bring Run to its own
  // check, which sets the note.
  EXPECT_EQ(pic.commands.size(), kMaxVectorCommands);
  EXPECT_EQ(pic.stoppedAt, "too many drawing commands");
}

TEST(HpglPlot, LoadReadsTheWholeFile) {
  std::string dir = testenv::MakeTempDir("plot");
  testenv::WriteFileBytes(dir + "/a.plt", "IN;PD;PA1,1;");
  testenv::WriteFileBytes(dir + "/empty.plt", "");
  // The same picture is used for all three loads, so the empty file is read into one that already
  // holds a plot.
  VectorPicture pic;
  EXPECT_EQ(LoadPlotPicture(nullptr, dir + "/a.plt", pic), 1);
  EXPECT_EQ(pic.kind, VecKind::Plot);
  EXPECT_EQ(LoadPlotPicture(nullptr, dir + "/empty.plt", pic), 0);
  // A load that returns 0 for an empty file must also clear what the earlier load left.
  EXPECT_TRUE(pic.empty());
  EXPECT_EQ(LoadPlotPicture(nullptr, dir + "/missing.plt", pic), 0);
}
