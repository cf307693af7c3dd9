/*
 * Tests the font conversions in both directions, and the dialog's OK and cancel results without a
 * user. AutoAnswer sets the environment variable that supplies the dialog's answer. Each block of
 * the second test holds its own instance, so its setting and the installed chooser end with the
 * block.
 */
#include "foundation/qt/FontChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <optional>

#include "platform/MessageBox.h"

namespace {

// Scope guard: sets the variable for its lifetime, then restores the earlier value, or removes the
// variable if there was none. Both ends call Reset after the change, not before it.
class AutoAnswer {
 public:
  explicit AutoAnswer(const char* value) {
    // Copied into a string, since the setenv that follows may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) saved_ = old;
    ::setenv("CORVANE_AUTO_ANSWER", value, 1);
    platform::autoanswer::Reset();
  }
  ~AutoAnswer() {
    if (saved_) ::setenv("CORVANE_AUTO_ANSWER", saved_->c_str(), 1);
    else ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    // The chooser is shared by all font descriptions, so left in place it would reach into later
    // tests.
    CFontDescription::SetChooser(nullptr);
  }

 private:
  std::optional<std::string> saved_;
};

}  // namespace

TEST(FontChooser, RecordAndQFontConvert) {
  struct Case { const char* text; int pixels; int weight; bool italic, underline, strike; };
  const Case cases[] = {
      {"-16;0;0;0;700;1;0;0;0;0;0;0;0;Times New Roman", 16, 700, true, false, false},
      {"24;0;0;0;400;0;1;1;0;0;0;0;0;Arial", 24, 400, false, true, true},
      {"-9;0;0;0;300;0;0;0;0;0;0;0;0;Courier New", 9, 300, false, false, false},
  };
  for (const Case& c : cases) {
    CFontDescription record;
    record.Parse(c.text);
    QFont font = ToQFont(record);
    EXPECT_EQ(font.pixelSize(), c.pixels) << c.text;
    EXPECT_EQ(font.weight(), c.weight) << c.text;
    EXPECT_EQ(font.italic(), c.italic) << c.text;
    EXPECT_EQ(font.underline(), c.underline) << c.text;
    EXPECT_EQ(font.strikeOut(), c.strike) << c.text;
    EXPECT_EQ(font.family(), QString::fromLatin1(record.lfFaceName)) << c.text;

    CFontDescription back;
    back.lfCharSet = 0;
    // The sign of the height does not survive the round trip: 24 becomes a 24-pixel font and comes
    // back as -24, hence the comparison with the negated pixel count.
    FromQFont(font, back);
    EXPECT_EQ(back.lfHeight, -c.pixels) << c.text;
    EXPECT_EQ(back.lfWeight, c.weight);
    EXPECT_STREQ(back.lfFaceName, record.lfFaceName);
    EXPECT_EQ(back.lfItalic, c.italic ? 1 : 0);
  }
  CFontDescription defaults;
  EXPECT_EQ(ToQFont(defaults).family(), QApplication::font().family());
}

TEST(FontChooser, CancelKeepsTheRecordOkWritesIt) {
  {
    AutoAnswer env("cancel");
    InstallFontChooser();
    CFontDescription font;
    font.Parse("-16;0;0;0;400;0;0;0;1;0;0;0;0;Default");
    testing::internal::CaptureStderr();
    EXPECT_EQ(font.ChooseFont(nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("dialog: Font -> cancel"), std::string::npos);
    // The same text as parsed: a cancelled dialog returns before FromQFont touches the record.
    EXPECT_EQ(font.Format(), "-16;0;0;0;400;0;0;0;1;0;0;0;0;Default");
  }
  {
    AutoAnswer env("ok");
    InstallFontChooser();
    CFontDescription font;
    font.Parse("-20;0;0;0;400;0;0;0;1;0;0;0;0;Default");
    testing::internal::CaptureStderr();
    EXPECT_EQ(font.ChooseFont(nullptr), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("dialog: Font -> ok"), std::string::npos);
    // The dialog started from the record; its font comes back with a face of its own.
    EXPECT_FALSE(font.IsDefaultFace());
    EXPECT_EQ(font.lfCharSet, 1);  // fields the dialog does not know stay
  }
}
