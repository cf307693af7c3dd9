#include "scoring/ScoreFile.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Random.h"
#include "scoring/ScoreReport.h"
#include "storage/ScrambledFile.h"
#include "testsupport/TestEnv.h"

namespace {

constexpr int64_t kStart = 957362820;  // 3 May 2000 14:07:00 UTC

// Local time is UTC in these tests, so the golden texts do not depend on the machine.
class ScoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) oldTz_ = tz, hadTz_ = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadTz_)
      ::setenv("TZ", oldTz_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  std::string oldTz_;
  bool hadTz_ = false;
};

std::tm Utc(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return tm;
}

CGuid GuidOf(const char* text) {
  CGuid g;
  g.FromString(text);
  return g;
}

// Two questions of edition 1 and one of edition 0, one with a penalty; two login values.
CScoreRecord SampleRecord() {
  CScoreRecord r;
  r.m_loginValues = {"Ann \"Jo\" Lee", "A7"};
  r.m_strTitle = "Final, part 1";
  r.m_strFileName = "MAINTST.NAV";
  r.m_scoreGuid = GuidOf("0123abcd-4567-89ef-0011-223344556677");
  r.AddResult(1, GuidOf("aaaaaaaa-0000-0000-0000-000000000001"), 1, GuidOf("bbbbbbbb-0000-0000-0000-000000000001"),
              "Q1", 1, 0);
  r.AddResult(1, GuidOf("aaaaaaaa-0000-0000-0000-000000000002"), 2, GuidOf("bbbbbbbb-0000-0000-0000-000000000002"),
              "Q2 \"odd\"", 1, 0);
  r.AddResult(1, GuidOf("aaaaaaaa-0000-0000-0000-000000000003"), 3, GuidOf("bbbbbbbb-0000-0000-0000-000000000003"),
              "Q3", 0, 0);
  r.StartTest();
  r.m_tStartTime = kStart;
  r.m_tElapsed = 90;
  CQuestionResult q = r.GetAt(0);
  q.m_nEarned = 5;
  q.m_nSeen = 1;
  q.SetDone();
  q.SetValue("yes");
  r.SetAt(0, q);
  q = r.GetAt(1);
  q.m_nEarned = -2;
  q.m_nSeen = 1;
  q.SetValue("a,\"b\"");
  r.SetAt(1, q);
  q = r.GetAt(2);
  q.m_nEarned = 3;
  r.SetAt(2, q);
  r.ComputeTotals();
  return r;
}

// Replays fixed values so that drawn codes are known.
class FixedGenerator : public CRandomGenerator {
 public:
  explicit FixedGenerator(std::vector<int> values) : values_(std::move(values)) {}
  void Seed(uint32_t) override {}
  int Next() override { return values_.at(next_++ % values_.size()); }

 private:
  std::vector<int> values_;
  size_t next_ = 0;
};

// One line of comma-separated values as a spreadsheet reads it: a field in double quotes may
// hold commas, and a doubled quote inside stands for one.
std::vector<std::string> SplitScoreCsvLine(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// A decimal number as a reader that knows only the point takes it: digits, one point, digits.
// False for anything else (a comma, a second point, letters).
bool ReadPointDecimal(const std::string& text, double& value) {
  const size_t point = text.find('.');
  if (text.empty() || point == std::string::npos || point == 0 || point + 1 == text.size()) return false;
  value = 0;
  double scale = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == point) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    if (i < point) {
      value = value * 10 + (text[i] - '0');
    } else {
      scale /= 10;
      value += (text[i] - '0') * scale;
    }
  }
  return true;
}

}  // namespace

TEST_F(ScoreFileTest, NameCarriesPrefixMinuteAndCode) {
  EXPECT_EQ(TrackingFileName("AB", Utc(kStart), 12345, false), "AB200005031407D1S.TXT");
  EXPECT_EQ(TrackingFileName("", Utc(kStart), 0, true), "200005031407000.EDF");
  EXPECT_EQ(TrackingFileName("X", Utc(kStart), 32767, false), "X200005031407ZZZ.TXT");
  EXPECT_EQ(TrackingPrefix("ABCDE"), "ABC");
  EXPECT_EQ(TrackingPrefix("AB"), "AB");
}

TEST_F(ScoreFileTest, PathJoinsWithOneSlash) {
  struct Case {
    const char* folder;
    const char* path;
  } cases[] = {{"/s", "/s/N.TXT"}, {"/s/", "/s/N.TXT"}, {"/", "/N.TXT"}, {"", "/N.TXT"}};
  for (const Case& c : cases) EXPECT_EQ(JoinScorePath(c.folder, "N.TXT"), c.path) << c.folder;
}

TEST_F(ScoreFileTest, QuotesInsideValuesAreDoubled) {
  EXPECT_EQ(CsvField(""), "\"\"");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
}

TEST_F(ScoreFileTest, TotalsCountPositivePointsOnlyAndStopAtTheRunsQuestions) {
  CScoreRecord r = SampleRecord();
  EXPECT_EQ(r.m_nTotalQuestions, 3u);
  EXPECT_EQ(r.m_nTotalEarned, 6);  // 5 - 2 + 3: edition 0 still counts
  EXPECT_EQ(r.m_nAnsweredCorrectly, 2u);
  EXPECT_EQ(r.m_nQuestionsSeen, 2u);
  // A result added after the start is outside the totals.
  r.AddResult(1, GuidOf("aaaaaaaa-0000-0000-0000-000000000004"), 4, CGuid(), "Late", 1, 0);
  CQuestionResult late = r.GetAt(3);
  late.m_nEarned = 7;
  r.SetAt(3, late);
  r.ComputeTotals();
  EXPECT_EQ(r.m_nTotalEarned, 6);
  CScoreRecord empty;
  empty.StartTest();
  empty.ComputeTotals();
  EXPECT_EQ(empty.m_dPercentCorrect, 0.0);
}

TEST_F(ScoreFileTest, TrackingLinesAreGolden) {
  CScoreRecord r = SampleRecord();
  r.AddResult(1, GuidOf("aaaaaaaa-0000-0000-0000-000000000004"), 4, CGuid(), "Late", 1, 0);
  CTrackingOptions o;
  o.IncludeKey = 1;
  o.ExtendedInfo = 1;
  const std::string expected =
      "\"Field1\",\"Field2\",\"Field3\",\"Field4\",\"Field5\",\"Field6\",\"Field7\",\"Field8\",\"FileName\","
      "\"ScoreGuid\",\"Title\",\"Date\",\"Time\",\"StartTimeCode\",\"ElapsedTime\",\"TimeLimit\",\"TotalQuestions\","
      "\"AnsweredCorrectly\",\"PointsEarned\",\"QuestionsSeen\",\"PercentCorrect\"\r\n"
      "\"Ann \"\"Jo\"\" Lee\",\"A7\",\"\",\"\",\"\",\"\",\"\",\"\",\"MAINTST.NAV\","
      "\"0123abcd-4567-89ef-0011-223344556677\",\"Final, part 1\",\"2000/05/03\",\"14:07:00\","
      "957362820,90,0,3,2,6,2,66.666667\r\n\r\n"
      "\"PageGuid\",\"ReportName\",\"Correct\",\"EarnedPoints\",\"Seen\",\"Answered\",\"Value\"\r\n"
      "\"aaaaaaaa-0000-0000-0000-000000000001\",\"Q1\",1,5,1,1,\"yes\"\r\n"
      "\"aaaaaaaa-0000-0000-0000-000000000002\",\"Q2 \"\"odd\"\"\",0,-2,1,0,\"a,\"\"b\"\"\"\r\n"
      "\"aaaaaaaa-0000-0000-0000-000000000004\",\"Late\",0,0,0,0,\"\"\r\n";
  EXPECT_EQ(TrackingFileText(r, o), expected);

  // Without the key lines and the question lines only the score line and its blank line remain.
  o.IncludeKey = 0;
  o.ExtendedInfo = 0;
  const std::string scoreOnly = TrackingFileText(r, o);
  EXPECT_EQ(scoreOnly.substr(0, 13), "\"Ann \"\"Jo\"\" L");
  EXPECT_EQ(scoreOnly.substr(scoreOnly.size() - 18), ",6,2,66.666667\r\n\r\n");
  EXPECT_EQ(scoreOnly.find("PageGuid"), std::string::npos);
}

TEST_F(ScoreFileTest, ReportIsGolden) {
  CScoreRecord r = SampleRecord();
  r.m_tElapsed = 25 * 3600;
  EXPECT_EQ(ScoreReportText(r),
            "Vexanta Corvane Score Report\n\n"
            "Title:              Final, part 1\n"
            "Field 1:            Ann \"Jo\" Lee\n"
            "Field 2:            A7\n"
            "Field 3:            \n"
            "Field 4:            \n"
            "Field 5:            \n"
            "Field 6:            \n"
            "Field 7:            \n"
            "Field 8:            \n"
            "File:               MAINTST.NAV\n"
            "GUID:               0123abcd-4567-89ef-0011-223344556677\n"
            "Start Date:         2000/05/03\n"
            "Start Time:         14:07:00\n"
            "Start Time Code:    957362820\n"
            "Elapsed Time:       90000\n"
            "Time Limit:         0\n"
            "Total Questions:    3\n"
            "Answered Correctly: 2\n"
            "Points Earned:      6\n"
            "Questions Seen:     2\n"
            "Percent Correct:    66.67\n");
}

TEST_F(ScoreFileTest, NegativeTotalIsWrittenSigned) {
  CScoreRecord r = SampleRecord();
  r.m_nTotalEarned = -2;
  r.m_nAnsweredCorrectly = 0;
  r.m_dPercentCorrect = 0;
  EXPECT_NE(TrackingFileText(r, {}).find(",0,-2,2,0.000000\r\n"), std::string::npos);
  EXPECT_NE(ScoreReportText(r).find("Points Earned:      -2\n"), std::string::npos);
}

TEST_F(ScoreFileTest, ScrambledFileHasItsHeaderAndReadsBack) {
  const std::string dir = testenv::MakeTempDir("edf");
  const std::string text = "\"a\",1\r\n\"b\",2\r\n";
  const std::string path = WriteTrackingFile(dir, "AB", Utc(kStart), 12345, text, 77);
  ASSERT_EQ(path, dir + "/AB200005031407D1S.EDF");
  const std::string bytes = testenv::ReadFileBytes(path);
  const std::string signature = "Vexanta Corvane Encrypted Score File";
  ASSERT_EQ(bytes.size(), signature.size() + 2 + text.size());
  EXPECT_EQ(bytes.substr(0, signature.size()), signature);
  EXPECT_EQ(bytes[signature.size()], '\x1A');
  EXPECT_EQ(static_cast<uint8_t>(bytes[signature.size() + 1]), 77);
  EXPECT_NE(bytes.substr(signature.size() + 2), text);  // not readable as it stands

  // Unscrambled as the format has it, apart from our reader: each stored byte is the text's byte
  // XOR a key that starts at the seed and then becomes the stored byte.
  std::string decoded;
  uint8_t key = static_cast<uint8_t>(bytes[signature.size() + 1]);
  for (char stored : bytes.substr(signature.size() + 2)) {
    decoded.push_back(static_cast<char>(static_cast<uint8_t>(stored) ^ key));
    key = static_cast<uint8_t>(stored);
  }
  EXPECT_EQ(decoded, text);

  CScrambledFile file;
  ASSERT_TRUE(file.Open(path, CFile::modeRead, nullptr, 0, kScoreFileSignature));
  EXPECT_TRUE(file.IsScrambledReading());
  std::string line, all;
  while (file.ReadLine(line)) all += line;
  EXPECT_EQ(all, text);
}

TEST_F(ScoreFileTest, PlainFileHoldsTheTextAsItIs) {
  const std::string dir = testenv::MakeTempDir("txt");
  const std::string path = WriteTrackingFile(dir + "/", "", Utc(kStart), 0, "x\r\n", 0);
  EXPECT_EQ(path, dir + "/200005031407000.TXT");
  EXPECT_EQ(testenv::ReadFileBytes(path), "x\r\n");
}

TEST_F(ScoreFileTest, TakenNameDrawsANewCodeAndLeavesTheOtherFileAlone) {
  const std::string dir = testenv::MakeTempDir("clash");
  const std::string taken = dir + "/AB200005031407D1S.TXT";
  ASSERT_TRUE(testenv::WriteFileBytes(taken, "other learner"));
  FixedGenerator fixed({12345, 1});  // the first draw clashes again, the second is free
  SetUniqueCodeGenerator(&fixed);
  const std::string path = WriteTrackingFile(dir, "AB", Utc(kStart), 12345, "mine", 0);
  SetUniqueCodeGenerator(nullptr);
  EXPECT_EQ(path, dir + "/AB200005031407001.TXT");
  EXPECT_EQ(testenv::ReadFileBytes(taken), "other learner");
  EXPECT_EQ(testenv::ReadFileBytes(path), "mine");
}

// In a score folder shared by learners, the file is made and written through one open: a second
// open by name could meet a link another user put there meanwhile. The kernel's own record of
// opens in the folder tells how often the name was opened.
TEST_F(ScoreFileTest, TrackingFileIsOpenedOnceByName) {
  const std::string dir = testenv::MakeTempDir("opens");
  for (const uint8_t seed : {uint8_t{0}, uint8_t{9}}) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_OPEN | IN_CREATE), 0);
    const std::string path = WriteTrackingFile(dir, "OP", Utc(kStart), seed, "line\r\n", seed);
    ASSERT_FALSE(path.empty());
    const std::string name = path.substr(dir.size() + 1);
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if ((event->mask & IN_OPEN) && event->len > 0 && name == event->name) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    ::close(watch);
    EXPECT_EQ(opens, 1) << name;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "scores name the learner";
  }
}

// A link already standing under the name is a taken name: the file it points to stays as it was.
TEST_F(ScoreFileTest, LinkUnderTheNameIsNeverFollowed) {
  const std::string dir = testenv::MakeTempDir("link");
  const std::string victim = testenv::MakeTempDir("victim") + "/file";
  ASSERT_TRUE(testenv::WriteFileBytes(victim, "keep"));
  ASSERT_EQ(::symlink(victim.c_str(), (dir + "/LK200005031407D1S.TXT").c_str()), 0);
  FixedGenerator fixed({7});
  SetUniqueCodeGenerator(&fixed);
  const std::string path = WriteTrackingFile(dir, "LK", Utc(kStart), 12345, "mine", 0);
  SetUniqueCodeGenerator(nullptr);
  EXPECT_EQ(path, dir + "/LK200005031407007.TXT");
  EXPECT_EQ(testenv::ReadFileBytes(victim), "keep");
}

TEST_F(ScoreFileTest, UnwritableFolderGivesNoPath) {
  EXPECT_EQ(WriteTrackingFile("/proc/no-such-folder", "", Utc(kStart), 1, "x", 0), "");
}

TEST_F(ScoreFileTest, UnusableFoldersFallBackToThePrivateDataFolder) {
  const std::string data = testenv::MakeTempDir("xdg");
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string good = testenv::MakeTempDir("scores") + "/deeper/";
  struct Case {
    std::string dir;
    bool fellBack;  // told to the learner
    bool ownFolder;
  } cases[] = {{"", false, true},
               {"C:\\", false, true},
               {"scores/relative", false, true},
               {"/proc/cannot/make", true, true},
               {good, false, false}};
  for (const Case& c : cases) {
    bool fellBack = true;
    const std::string folder = ResolveScoreFolder(c.dir, fellBack);
    EXPECT_EQ(fellBack, c.fellBack) << c.dir;
    EXPECT_EQ(folder, c.ownFolder ? data + "/corvane/scores" : c.dir) << c.dir;
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << c.dir;
    if (c.ownFolder) {
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
  }
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

// A learner whose desktop writes numbers with a decimal comma: every output of the test's end
// still writes the percent with a point, so that the tracking file keeps as many columns as its
// key line names and the mail and the Score window say the same as everywhere else.
TEST_F(ScoreFileTest, EveryOutputWritesItsNumbersWithAPointUnderACommaDecimalLocale) {
  const testenv::CommaDecimalLocale comma;
  if (!comma.Active()) CORVANE_SKIP_UNLESS_CI(comma.Why());
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  ASSERT_STREQ(probe, "0,5") << "the locale does not write a decimal comma";

  const CScoreRecord r = SampleRecord();  // 2 of 3 answered correctly
  const double percent = 200.0 / 3;
  CTrackingOptions o;
  o.IncludeKey = 1;
  o.ExtendedInfo = 1;
  const std::string tracking = TrackingFileText(r, o);
  const size_t keyEnd = tracking.find("\r\n");
  ASSERT_NE(keyEnd, std::string::npos);
  const size_t scoreEnd = tracking.find("\r\n", keyEnd + 2);
  ASSERT_NE(scoreEnd, std::string::npos);
  const std::vector<std::string> key = SplitScoreCsvLine(tracking.substr(0, keyEnd));
  const std::vector<std::string> score = SplitScoreCsvLine(tracking.substr(keyEnd + 2, scoreEnd - keyEnd - 2));
  ASSERT_EQ(key.size(), 21u);
  ASSERT_EQ(score.size(), key.size()) << tracking;
  EXPECT_EQ(key[20], "PercentCorrect");
  double read = 0;
  ASSERT_TRUE(ReadPointDecimal(score[20], read)) << score[20];
  EXPECT_NEAR(read, percent, 1e-6) << score[20];
  EXPECT_EQ(score[19], "2") << "questions seen";

  // The mailed report, the Score window's rows and the printed summary: two decimals, a point.
  struct Output {
    const char* what;
    std::string text;
    std::string label;
    bool percentSign;
  };
  std::string row;
  for (const CReportRow& each : ScoreSummaryRows(r))
    if (!each.cells.empty() && each.cells[0] == "Percent Correct") row = each.cells.at(1);
  std::string printed;
  for (const std::string& line : PrintedSummaryLines(r))
    if (line.rfind("Percent Correct", 0) == 0) printed = line;
  const std::string mail = ScoreReportText(r);
  const size_t mailAt = mail.find("Percent Correct:");
  ASSERT_NE(mailAt, std::string::npos);
  const Output outputs[] = {
      {"mail", mail.substr(mailAt, mail.find('\n', mailAt) - mailAt), "Percent Correct:    ", false},
      {"window row", row, "", true},
      {"printed line", printed, "Percent Correct   : ", true},
  };
  for (const Output& out : outputs) {
    ASSERT_EQ(out.text.rfind(out.label, 0), 0u) << out.what << ": " << out.text;
    std::string number = out.text.substr(out.label.size());
    if (out.percentSign) {
      ASSERT_FALSE(number.empty());
      EXPECT_EQ(number.back(), '%') << out.what;
      number.pop_back();
    }
    ASSERT_TRUE(ReadPointDecimal(number, read)) << out.what << ": " << out.text;
    EXPECT_EQ(number.size() - number.find('.'), 3u) << out.what << ": two decimals";
    EXPECT_NEAR(read, percent, 0.005) << out.what;
  }
}
