/*
 * Checks where a course's settings record gets its values: the stored CRS_CFG chunk, the user's
 * profile or its own defaults, and which boxes it shows on the way. Except for the profile test,
 * each test builds a course, writes and opens it through SettingsCourse, and lets Apply() load,
 * transfer and act on the settings. Recorders stand in for message and confirmation boxes so that
 * their texts can be compared. The tests share one profile, and a record writes to it when
 * destroyed, so values left in a record can reach later tests.
 */
#include "storage/CourseSettings.h"

#include <gtest/gtest.h>

#include "foundation/ConfirmBox.h"
#include "platform/ProfileStore.h"
#include "storage/ModelTestSupport.h"
#include "storage/StorageTestSupport.h"

namespace {

using coursebuilder::CourseBuilder;
using coursebuilder::CourseSettingsDef;

// A course holding the given settings file, opened read-only.
struct SettingsCourse {
  std::string path;
  CPmtFile pmt;
  modeltest::TestView view;
  // The steps depend on each other: the file must be written before it can be opened, and opened
  // before its tables load. The chain stops at the first failure, and an empty path means the
  // write failed, with the builder's text reported.
  bool Open(const CourseBuilder& builder) {
    std::string error;
    path = modeltest::WriteCourse(builder, &error);
    EXPECT_FALSE(path.empty()) << error;
    return !path.empty() && pmt.OpenFile(path, 0) && pmt.LoadTables();
  }
  // A builder failure is reported here but does not stop the call; the result still comes from
  // writing and opening the course.
  bool Open(const CourseSettingsDef& def) {
    CourseBuilder builder;
    EXPECT_TRUE(builder.AddCourseSettings(def)) << builder.Error();
    return Open(builder);
  }
  // Reads and applies the settings as the view does when a course opens.
  void Apply(CCourseSettings& settings, BOOL warn = 0) {
    // The record keeps plain pointers to members of this object, so loading and applying work only
    // while the SettingsCourse exists.
    settings.m_pPmtFile = &pmt;
    settings.m_pView = &view;
    // Loading fills only the chunk, and UpdateDataChunk(0) then moves the values into the fields.
    // ApplyScreenSize() comes last because it works from those fields. The load's result is not
    // looked at, so a test of a refused course has to call LoadFromCourse() itself.
    settings.LoadFromCourse();
    settings.UpdateDataChunk(0);
    settings.ApplyScreenSize(warn);
  }
};

// Records the confirmation boxes of one scope.
struct ConfirmRecorder {
  ConfirmRecorder() {
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    confirm::SetPresenter([this](const confirm::Request& r) {
      requests.push_back(r);
      // Each question is answered with OK, so a case that raises two questions gets both recorded.
      return confirm::Answer{platform::kIdOk, false};
    });
  }
  // The presenter captured this object's address, so it is removed before the requests vector
  // goes. The variable is set to "default" whatever it held before the scope.
  ~ConfirmRecorder() {
    confirm::SetPresenter(nullptr);
    ::setenv("CORVANE_AUTO_ANSWER", "default", 1);
    platform::autoanswer::Reset();
  }
  std::vector<confirm::Request> requests;
};

TEST(CourseSettings, OutOfRangeScreenSizesFallBackTo640x480) {
  struct Case {
    int32_t width, height, choice;
    int32_t wantWidth, wantHeight, wantChoice;
  };
  // One bad value resets all three: 800 x 600 with choice 7 becomes 640 x 480 with choice 0. A
  // height of 1025 is refused while 1024 is kept, and choice 6 keeps a size of its own such as 900
  // x 700.
  const Case cases[] = {
      {1600, 480, 0, 640, 480, 0}, {800, 1025, 2, 640, 480, 0}, {800, 600, 7, 640, 480, 0},
      {1280, 1024, 4, 1280, 1024, 4}, {900, 700, 6, 900, 700, 6},
  };
  for (const Case& c : cases) {
    CourseSettingsDef def;
    def.width = c.width;
    def.height = c.height;
    def.screenSize = c.choice;
    SettingsCourse course;
    ASSERT_TRUE(course.Open(def));
    CCourseSettings settings;
    course.Apply(settings);
    EXPECT_EQ(settings.m_nWidth, c.wantWidth) << c.width << "x" << c.height << " " << c.choice;
    EXPECT_EQ(settings.m_nHeight, c.wantHeight);
    EXPECT_EQ(settings.m_nScreenSize, c.wantChoice);
    // Applying must size the frame exactly once; the assertion also guards the index below.
    ASSERT_EQ(course.view.frames.size(), 1u);
    EXPECT_EQ(course.view.frames[0].w, c.wantWidth) << "the frame is sized from the stored size";
  }
}

TEST(CourseSettings, UnknownChunkIsReportedAndTheRecordStillApplies) {
  CourseSettingsDef def;
  def.width = 800;
  def.height = 600;
  def.frameText = "Course frame";
  CDataChunk extra = coursebuilder::MakeChunk("EXTRA");
  extra.SetInt(1, 1);
  CourseBuilder builder;
  // EXTRA is placed first, so the reader has to go past it to reach the settings chunk.
  ASSERT_TRUE(builder.AddChunkStream(kCourseSettingsFile, {extra, coursebuilder::MakeCourseSettingsChunk(def)}));
  SettingsCourse course;
  ASSERT_TRUE(course.Open(builder));
  storagetest::MessageRecorder messages;
  CCourseSettings settings;
  course.Apply(settings);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Unknown Chunk [EXTRA]"}));
  EXPECT_EQ(settings.m_nWidth, 800);
  EXPECT_EQ(settings.m_strFrameText, "Course frame");
}

TEST(CourseSettings, SizeWarningOnASmallerScreen) {
  struct Case {
    int32_t width, height, choice;
    const char* warning;
  };
  // The display is 1024 x 768. A course of exactly that size gives no warning, 1280 x 1024 does,
  // and the same size with choice 5, the sizable frame, does not.
  const Case cases[] = {
      {800, 600, 1, nullptr},
      {1280, 1024, 4, "This course is best viewed with\na Windows display size of 1280 x 1024"},
      {1280, 1024, 5, nullptr},
      {1024, 768, 2, nullptr},
  };
  for (const Case& c : cases) {
    CourseSettingsDef def;
    def.width = c.width;
    def.height = c.height;
    def.screenSize = c.choice;
    SettingsCourse course;
    ASSERT_TRUE(course.Open(def));
    // Set before Apply(), because the size check reads the display during that call. The last two
    // values are colour bits and dots per inch.
    course.view.display = DisplayInfo{1024, 768, 32, 96};
    storagetest::MessageRecorder messages;
    CCourseSettings settings;
    course.Apply(settings, 1);
    EXPECT_EQ(messages.Texts(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
        << c.width << "x" << c.height;
    if (c.warning) {
      EXPECT_EQ(messages.boxes[0].type & platform::kMbIconMask, platform::kMbIconExclamation);
    }
  }
}

TEST(CourseSettings, DisplayDepthAndFontSizeQuestions) {
  struct Case {
    int32_t bits, dpi;
    std::vector<std::string> keys;
  };
  // Colour depth and font size are judged separately. 4 and 8 bits each have their own question,
  // 24 and 32 have none; 96 dpi is normal, 120 counts as large, and 72 and 144 as non-standard.
  // With 8 bits and 72 dpi both questions come, depth first.
  const Case cases[] = {
      {4, 96, {"ScreenColorDepth"}},
      {8, 96, {"ScreenColorDepth256"}},
      {32, 120, {"LargeFonts"}},
      {32, 144, {"StrangeFonts"}},
      {8, 72, {"ScreenColorDepth256", "StrangeFonts"}},
      {24, 96, {}},
  };
  for (const Case& c : cases) {
    SettingsCourse course;
    const CourseSettingsDef defaults;
    ASSERT_TRUE(course.Open(defaults));
    course.view.display = DisplayInfo{1920, 1080, c.bits, c.dpi};
    ConfirmRecorder confirms;
    CCourseSettings settings;
    course.Apply(settings, 1);
    std::vector<std::string> texts;
    for (const auto& r : confirms.requests) {
      texts.push_back(r.text);
      // The capitals matter: the search is case-sensitive, and only the font questions contain
      // this word. They carry the stop icon, the depth questions the exclamation mark.
      bool font = r.text.find("FONTS") != std::string::npos;
      EXPECT_EQ(r.type & platform::kMbIconMask, font ? platform::kMbIconStop : platform::kMbIconExclamation);
    }
    // The loop below indexes texts by the position of the expected keys, so the counts must agree
    // first.
    ASSERT_EQ(texts.size(), c.keys.size()) << c.bits << " bits, " << c.dpi << " dpi";
    const char* first[] = {"It is recommended", "It appears that", "The Windows system font is set to LARGE",
                           "Windows is configured to use a NON-STANDARD"};
    for (size_t i = 0; i < c.keys.size(); ++i) {
      // The keys only choose which opening words to expect; the request's own key is not compared.
      size_t which = c.keys[i] == "ScreenColorDepth"      ? 0
                     : c.keys[i] == "ScreenColorDepth256" ? 1
                     : c.keys[i] == "LargeFonts"          ? 2
                                                          : 3;
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(texts[i].rfind(first[which], 0), 0u) << texts[i];
    }
  }
}

TEST(CourseSettings, CourseGuid) {
  CourseSettingsDef with;
  with.guid = coursebuilder::GuidFromInts(1, 2, 3, 4);
  CourseSettingsDef without;
  without.storeGuid = false;
  SettingsCourse a, b;
  ASSERT_TRUE(a.Open(with));
  ASSERT_TRUE(b.Open(without));
  CCourseSettings stored, made;
  // Copied before the course is applied, so the last check can show that a course without a stored
  // GUID leaves the constructed one alone.
  CGuid constructed = made.m_guid;
  a.Apply(stored);
  b.Apply(made);
  EXPECT_TRUE(stored.m_bGuidStored);
  EXPECT_EQ(stored.m_guid, with.guid);
  EXPECT_FALSE(made.m_bGuidStored);
  EXPECT_EQ(made.m_guid, constructed);
}

TEST(CourseSettings, MissingTextsAndMetaTags) {
  CourseSettingsDef def;
  def.emailRecipient = "tutor@example.com";
  def.cgiAddress = "http://example.com/score";
  def.frameText = "Frame";
  def.metaTags = {{"name", "author", "A <b>"}, {"x", "y", "z"}, {"http-equiv", "refresh", "it's"}};
  // The tag ids count up from DC_CRS_META_TAG, so this drops the second of three entries while the
  // count still says three.
  def.omitIds = {DC_CRS_EMAIL_RECIPIENT, DC_CRS_FRAME_TEXT, DC_CRS_CGI_ADDRESS, DC_CRS_META_TAG + 1};
  SettingsCourse course;
  ASSERT_TRUE(course.Open(def));
  CCourseSettings settings;
  // Values from an earlier course are planted here to tell a field that is cleared from one that
  // is left alone.
  settings.m_strEmailRecipient = "previous@example.com";
  settings.m_strCgiAddress = "http://previous";
  course.Apply(settings);
  EXPECT_EQ(settings.m_strEmailRecipient, "") << "a missing e-mail recipient becomes empty";
  EXPECT_EQ(settings.m_strFrameText, "Halvenworks") << "a missing frame text keeps its value";
  EXPECT_EQ(settings.m_strCgiAddress, "http://previous");
  ASSERT_EQ(settings.m_metaTags.size(), 3u);
  EXPECT_EQ(settings.m_metaTags[1], settings.m_metaTags[0]) << "a missing entry repeats the one before";
  // Angle brackets become underscores and an apostrophe gets a backslash, so "A <b>" gives "A
  // _b_". The repeated entry is written out as a line of its own.
  EXPECT_EQ(settings.GetMetaTagsHtml(),
            "<meta name=\"author\" content=\"A _b_\">\r\n<meta name=\"author\" content=\"A _b_\">\r\n"
            "<meta http-equiv=\"refresh\" content=\"it\\'s\">\r\n");
}

TEST(CourseSettings, DamagedMetaTagCountIsBounded) {
  CourseSettingsDef def;
  def.metaTags = {{"name", "author", "me"}};
  CDataChunk chunk = coursebuilder::MakeCourseSettingsChunk(def);
  // SetInt() overwrites the record if the chunk has one and appends it otherwise, so the chunk
  // holds this count either way.
  chunk.SetInt(DC_CRS_META_COUNT, 0x7FFFFFFF);
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddChunkStream(kCourseSettingsFile, {chunk}));
  SettingsCourse course;
  ASSERT_TRUE(course.Open(builder));
  CCourseSettings settings;
  course.Apply(settings);
  ASSERT_EQ(settings.m_metaTags.size(), static_cast<size_t>(CCourseSettings::kMaxMetaTags));
  // Only one entry is stored; the other 999 slots repeat the one before, so the last equals the
  // first.
  EXPECT_EQ(settings.m_metaTags.back(), settings.m_metaTags.front());
}

TEST(CourseSettings, ResetForgetsTheCourseBefore) {
  CourseSettingsDef def;
  def.SetPassword("secret");
  def.emailRecipient = "tutor@example.com";
  def.frameText = "Course A";
  def.backgroundColour = 0x00102030;
  SettingsCourse course;
  ASSERT_TRUE(course.Open(def));
  CCourseSettings settings;
  course.Apply(settings);
  ASSERT_EQ(settings.m_bPasswordRequired, 1);
  // Without this, the check for -1 after Reset() would also pass if the password had never been
  // loaded.
  ASSERT_NE(settings.m_nPasswordCheck, -1);
  CGuid guidA = settings.m_guid;
  settings.Reset();
  EXPECT_EQ(settings.m_bPasswordRequired, 0);
  EXPECT_EQ(settings.m_nPasswordCheck, -1);
  // This field goes back to the profile's value, which need not be empty.
  EXPECT_EQ(settings.m_strEmailRecipient, platform::GetProfileString("TRACKING", "EmailRecipient", ""));
  EXPECT_EQ(settings.m_strFrameText, "Halvenworks");
  EXPECT_EQ(settings.m_nBackgroundColour, 0);
  EXPECT_NE(settings.m_guid, guidA);
  // A course without a settings file now keeps the defaults, not the course before.
  SettingsCourse plain;
  CourseBuilder builder;
  // An unrelated subfile gives the course some content but no "CourseSettings.cfg".
  ASSERT_TRUE(builder.AddSubfile("README.TXT", "x"));
  ASSERT_TRUE(plain.Open(builder));
  plain.Apply(settings);
  EXPECT_EQ(settings.m_bPasswordRequired, 0);
  EXPECT_EQ(settings.m_strFrameText, "Halvenworks");
}

TEST(CourseSettings, ACourseWithoutSettingsKeepsTheDefaults) {
  SettingsCourse course;
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddSubfile("README.TXT", "x"));
  ASSERT_TRUE(course.Open(builder));
  storagetest::MessageRecorder messages;
  CCourseSettings settings;
  // Set by hand before the load, so any step that fell back to profile values or cleared the texts
  // would show.
  settings.m_strScoreFolder = "/home/me/scores";
  settings.m_strEmailRecipient = "tutor@example.com";
  course.Apply(settings);
  EXPECT_EQ(settings.m_strScoreFolder, "/home/me/scores");
  EXPECT_EQ(settings.m_strEmailRecipient, "tutor@example.com");
  EXPECT_EQ(settings.m_strFrameText, "Halvenworks");
  // A course without the settings file is a normal case and must not raise a message.
  EXPECT_TRUE(messages.boxes.empty());
  // Going, the record writes its values to the profile: leave the profile's own there.
  settings.m_strScoreFolder = platform::GetProfileString("TRACKING", "ScoreDefaultDir", "C:\\");
  settings.m_strEmailRecipient = platform::GetProfileString("TRACKING", "EmailRecipient", "");
}

TEST(CourseSettings, ProfileDefaultsAndWriteBack) {
  platform::WriteProfileInt("SCREENSIZE", "Width", 800);
  platform::WriteProfileString("TRACKING", "EmailRecipient", "from-profile@example.com");
  platform::WriteProfileInt("TRACKING", "SendEmail", 1);
  platform::WriteProfileString("TRACKING", "ScoreDefaultDir", "D:\\scores");
  {
    // The inner scope makes the destructor run, and so write the profile, before the checks that
    // follow it.
    CCourseSettings settings;
    EXPECT_EQ(settings.m_nWidth, 800);
    EXPECT_EQ(settings.m_strEmailRecipient, "from-profile@example.com");
    EXPECT_EQ(settings.m_bSendEmail, 1);
    EXPECT_EQ(settings.m_strScoreFolder, "D:\\scores");
    settings.m_nWidth = 1024;
    settings.m_bSendEmail = 0;
    settings.m_strCgiAddress = "http://example.com/in";
  }
  EXPECT_EQ(platform::GetProfileInt("SCREENSIZE", "Width", 0), 1024);
  EXPECT_EQ(platform::GetProfileString("TRACKING", "CGIAddress", ""), "http://example.com/in");
  // The e-mail flag goes back as "SendEMail"; profile names ignore case, so it is the value read.
  EXPECT_EQ(platform::GetProfileInt("TRACKING", "SendEMail", -1), 0);
  // Leave the profile as the other tests expect it.
  platform::WriteProfileInt("SCREENSIZE", "Width", 640);
  platform::WriteProfileString("TRACKING", "EmailRecipient", "");
  platform::WriteProfileString("TRACKING", "CGIAddress", "");
  platform::WriteProfileInt("TRACKING", "SendEmail", 0);
  platform::WriteProfileString("TRACKING", "ScoreDefaultDir", "C:\\");
}

}  // namespace
