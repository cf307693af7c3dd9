#include "scoring/ScoreWriter.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/Random.h"
#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "foundation/Settings.h"
#include "platform/MessageBox.h"
#include "platform/ProfileStore.h"
#include "storage/CourseSettings.h"
#include "scoring/net/FileTransfer.h"
#include "scoring/net/MailDialogue.h"
#include "scoring/net/SmtpServerChoice.h"
#include "scoring/net/testing/HostForms.h"
#include "testsupport/TestEnv.h"

namespace {

constexpr int64_t kNow = 957362820 + 125;  // 3 May 2000 14:09:05 UTC

class WriterCodes : public CRandomGenerator {
 public:
  explicit WriterCodes(std::vector<int> values) : values_(std::move(values)) {}
  void Seed(uint32_t) override {}
  int Next() override { return values_.at(next_++ % values_.size()); }

 private:
  std::vector<int> values_;
  size_t next_ = 0;
};

// The tracking file's code and the scrambling seed drawn from one sequence, in the order the
// writer draws them.
void UseCodes(CRandomGenerator* codes) {
  SetRandomGenerator(codes);
  SetUniqueCodeGenerator(codes);
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

// Every dialog the writer opens is replaced by a recorder; the clock, time zone and random codes
// are fixed.
class ScoreWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    CScoreRecord::SetClock([] { return kNow; });
    UseCodes(&random_);
    messages_ = std::make_unique<testing_support::CapturedMessages>();
    SetSendMailPresenter([this](const MailFields& f, std::string& error) {
      mails_.push_back(f);
      error = mailError_;
      return mailError_.empty() ? platform::kIdOk : platform::kIdCancel;
    });
    SetSmtpServerPresenter([this](std::string& server) {
      ++serverAsked_;
      server = serverChoice_;
      return serverChoice_.empty() ? platform::kIdCancel : platform::kIdOk;
    });
    net::SetFileTransferPresenter([this](const net::CFileTransferRequest& r) {
      uploads_.push_back(r);
      return uploadResult_;
    });
    g_ScoringSMTPServer = "127.0.0.1";
    platform::WriteProfileString("TechSupport", "ILFPrefix", "AB");
    dir_ = testenv::MakeTempDir("scores");
    record_ = CScoreRecord();
    random_ = WriterCodes({12345, 77});
    serverAsked_ = 0;
    options_.Track = 1;
    options_.ScoreDefaultDir = dir_;
    options_.SendEmail = 1;
    options_.EmailRecipient = "coach@example.org";
    options_.SendFTP = 1;
    options_.FtpAddress = "ftp://127.0.0.1:2121/in";
    options_.FtpUser = "u";
    options_.FtpPassword = "p";
    record_.m_strTitle = "Final";
    record_.AddResult(1, CGuid(), 1, CGuid(), "Q1", 1, 0);
    record_.StartTest();
    record_.m_tStartTime = kNow - 65;
    CQuestionResult q = record_.GetAt(0);
    q.m_nEarned = 4;
    record_.SetAt(0, q);
  }
  void TearDown() override {
    CScoreRecord::SetScoreWriter(nullptr);
    CScoreRecord::SetClock(nullptr);
    UseCodes(nullptr);
    messages_.reset();
    SetSendMailPresenter(nullptr);
    SetSmtpServerPresenter(nullptr);
    net::SetFileTransferPresenter(nullptr);
    g_ScoringSMTPServer = "";
    platform::WriteProfileString("TechSupport", "ILFPrefix", "");
    ::unsetenv("TZ");
    ::tzset();
  }

  WriterCodes random_{{12345, 77}};
  CScoreRecord record_;
  CTrackingOptions options_;
  std::string dir_;
  std::unique_ptr<testing_support::CapturedMessages> messages_;
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const platform::MessageBoxRequest& r : messages_->boxes) texts.push_back(r.text);
    return texts;
  }
  std::vector<MailFields> mails_;
  std::vector<net::CFileTransferRequest> uploads_;
  std::string mailError_;
  std::string serverChoice_;
  int serverAsked_ = 0;
  int uploadResult_ = platform::kIdOk;
};

}  // namespace

TEST_F(ScoreWriterTest, WritesMailsAndUploadsOncePerRun) {
  InstallScoreWriter();
  EXPECT_TRUE(record_.WriteScore(options_));
  const std::string path = dir_ + "/AB200005031409D1S.TXT";
  EXPECT_EQ(record_.m_strTrackingPath, path);
  EXPECT_EQ(record_.m_tElapsed, 65);
  EXPECT_EQ(record_.m_nTotalEarned, 4);
  EXPECT_EQ(record_.m_nAnsweredCorrectly, 1u);
  EXPECT_EQ(testenv::ReadFileBytes(path), TrackingFileText(record_, options_));
  ASSERT_EQ(mails_.size(), 1u);
  EXPECT_EQ(mails_[0].recipient, "coach@example.org");
  EXPECT_EQ(mails_[0].sender, "coach@example.org");
  EXPECT_EQ(mails_[0].server, "127.0.0.1");
  EXPECT_EQ(mails_[0].subject, "Vexanta Corvane Score Report");
  EXPECT_EQ(mails_[0].attachment, path);
  EXPECT_NE(mails_[0].message.find("Points Earned:      4\n"), std::string::npos);
  ASSERT_EQ(uploads_.size(), 1u);
  EXPECT_EQ(uploads_[0].url, "ftp://127.0.0.1:2121/in/AB200005031409D1S.TXT");
  EXPECT_EQ(uploads_[0].localFile, path);
  EXPECT_EQ(uploads_[0].userName, "u");
  EXPECT_EQ(uploads_[0].password, "p");
  EXPECT_EQ(uploads_[0].automatic, 1);
  EXPECT_EQ(uploads_[0].download, 0);
  EXPECT_TRUE(Boxes().empty());

  // A second end of the same run writes and sends nothing.
  EXPECT_TRUE(record_.WriteScore(options_));
  EXPECT_EQ(FilesIn(dir_).size(), 1u);
  EXPECT_EQ(mails_.size(), 1u);
  EXPECT_EQ(uploads_.size(), 1u);
}

// A password written into the FTP address with characters a URL reserves: the failed upload is
// told and traced with the host and path only, or the file name only when the address cannot be
// read.
TEST_F(ScoreWriterTest, FailedUploadShowsAndTracesNoPasswordWhateverItHolds) {
  const std::string monitorPath = dir_ + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  uploadResult_ = platform::kIdCancel;
  options_.SendEmail = 0;
  int run = 0;
  for (const char* password : {"Se#cret9", "Se/cret9", "Se?cret9", "Se@cret9", "Se:cret9", "Se%cret9"}) {
    SCOPED_TRACE(password);
    // Each run writes a file of its own name, so the message names that file.
    random_ = WriterCodes({run++});
    record_ = CScoreRecord();
    record_.StartTest();
    options_.FtpAddress = std::string("ftp://learner:") + password + "@127.0.0.1:2121/in";
    messages_->boxes.clear();
    EXPECT_FALSE(WriteScoreOutputs(record_, options_));
    const std::string name = record_.m_strTrackingPath.substr(record_.m_strTrackingPath.rfind('/') + 1);
    // A "/", "?" or "#" ends the part naming the host before the "@": that address cannot be read.
    const std::string shown = net::testing_hosts::LoginEndsTheHostPart(password) ? "ftp://.../" + name
                                                                                : "ftp://127.0.0.1:2121/in/" + name;
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "The tracking file could not be uploaded to " + shown + ".");
    const std::optional<std::string> traced = monitor.ReceiveTextFrom("tracking file not uploaded");
    ASSERT_TRUE(traced);
    EXPECT_EQ(*traced, "tracking file not uploaded to " + shown + "\n");
  }
}

// A password written into the FTP address before a host of any form (an IPv6 literal, a name in
// any script, an underscore, a port, none), with or without a path: the failed upload is told
// and traced with the host and path only, or with the file name only when the login leaves the
// address unread.
TEST_F(ScoreWriterTest, FailedUploadShowsAndTracesNoPasswordWhateverTheHostIs) {
  const std::string monitorPath = dir_ + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  uploadResult_ = platform::kIdCancel;
  options_.SendEmail = 0;
  int run = 0;
  for (const net::testing_hosts::AddressForm& address : net::testing_hosts::AddressForms()) {
    for (const std::string& login : net::testing_hosts::Logins()) {
      for (const net::testing_hosts::HostForm& form : net::testing_hosts::HostForms()) {
        for (const std::string& path : {std::string(1, address.separator) + "in", std::string()}) {
          SCOPED_TRACE(std::string(address.what) + " " + login + " " + form.what + " " + path);
          random_ = WriterCodes({run++});
          record_ = CScoreRecord();
          record_.StartTest();
          options_.FtpAddress = address.scheme + login + "@" + form.host + path;
          messages_->boxes.clear();
          EXPECT_FALSE(WriteScoreOutputs(record_, options_));
          const std::string name = record_.m_strTrackingPath.substr(record_.m_strTrackingPath.rfind('/') + 1);
          // A login with a "/" or "#" ends the part naming the host: that address cannot be read.
          const std::string shown = net::testing_hosts::LoginEndsTheHostPart(login)
                                        ? address.scheme + ".../" + name
                                        : address.scheme + form.host + path + "/" + name;
          ASSERT_EQ(Boxes().size(), 1u);
          EXPECT_EQ(Boxes()[0], "The tracking file could not be uploaded to " + shown + ".");
          const std::optional<std::string> traced = monitor.ReceiveTextFrom("tracking file not uploaded");
          ASSERT_TRUE(traced);
          EXPECT_EQ(*traced, "tracking file not uploaded to " + shown + "\n");
        }
      }
    }
  }
}

// A learner whose desktop writes a decimal comma: Python's csv module reads the written tracking
// file with as many fields on the score line as the key line names and the percent with a point,
// and the mailed report says the same.
TEST_F(ScoreWriterTest, TrackingFileAndMailKeepTheirDecimalPointUnderACommaDecimalLocale) {
  const testenv::CommaDecimalLocale comma;
  if (!comma.Active()) CORVANE_SKIP_UNLESS_CI(comma.Why());
  options_.IncludeKey = 1;
  options_.SendFTP = 0;
  record_.AddResult(1, CGuid(), 2, CGuid(), "Q2", 1, 0);
  record_.AddResult(1, CGuid(), 3, CGuid(), "Q3", 1, 0);
  record_.StartTest();  // one of three answered correctly
  EXPECT_TRUE(WriteScoreOutputs(record_, options_));
  const std::string reader = dir_ + "/read.py";
  ASSERT_TRUE(testenv::WriteFileBytes(reader,
                                      "import csv, sys\n"
                                      "rows = [r for r in csv.reader(open(sys.argv[1], newline='')) if r]\n"
                                      "print(len(rows[0]), len(rows[1]), rows[0][20], rows[1][20])\n"));
  const std::string out = dir_ + "/read.txt";
  ASSERT_EQ(testenv::RunProgram("/usr/bin/python3", {reader, record_.m_strTrackingPath}, out), 0)
      << testenv::ReadFileBytes(out);
  EXPECT_EQ(testenv::ReadFileBytes(out), "21 21 PercentCorrect 33.333333\n");
  ASSERT_EQ(mails_.size(), 1u);
  EXPECT_NE(mails_[0].message.find("\nPercent Correct:    33.33\n"), std::string::npos) << mails_[0].message;
}

// A test started in the afternoon by a learner whose desktop speaks German or French: the
// tracking file and the mailed report keep the 24-hour clock the date command writes for
// "%H:%M:%S" (the Score window's English text is ScoreReport's).
TEST_F(ScoreWriterTest, TrackingFileAndMailKeepTheAfternoonInEveryDesktopLanguage) {
  const std::string zone = "CET-1CEST,M3.5.0,M10.5.0/3";
  ::setenv("TZ", zone.c_str(), 1);
  ::tzset();
  options_.SendFTP = 0;
  int run = 0;
  for (const char* language : {"de", "fr"}) {
    SCOPED_TRACE(language);
    const testenv::DesktopLocale desktop(language);
    if (!desktop.Active()) CORVANE_SKIP_UNLESS_CI(desktop.Why());
    random_ = WriterCodes({run++});
    mails_.clear();
    record_ = CScoreRecord();
    record_.AddResult(1, CGuid(), 1, CGuid(), "Q1", 1, 0);
    record_.StartTest();
    record_.m_tStartTime = kNow - 65;
    const std::string clock = testenv::DateCommandText(record_.m_tStartTime, "%H:%M:%S", zone);
    ASSERT_EQ(clock.size(), 8u);
    ASSERT_GE(clock.substr(0, 2), "12") << clock;
    EXPECT_TRUE(WriteScoreOutputs(record_, options_));
    const std::string file = testenv::ReadFileBytes(record_.m_strTrackingPath);
    EXPECT_NE(file.find("\"" + clock + "\""), std::string::npos) << file;
    ASSERT_EQ(mails_.size(), 1u);
    EXPECT_NE(mails_[0].message.find("\nStart Time:         " + clock + "\n"), std::string::npos) << mails_[0].message;
  }
}

TEST_F(ScoreWriterTest, ScrambledFileTakesItsSeedFromTheGenerator) {
  options_.EncryptData = 1;
  options_.SendEmail = options_.SendFTP = 0;
  ASSERT_TRUE(WriteScoreOutputs(record_, options_));
  EXPECT_EQ(record_.m_strTrackingPath, dir_ + "/AB200005031409D1S.EDF");
  const std::string bytes = testenv::ReadFileBytes(record_.m_strTrackingPath);
  const size_t header = std::string(kScoreFileSignature).size();
  ASSERT_GT(bytes.size(), header + 2);
  EXPECT_EQ(static_cast<uint8_t>(bytes[header + 1]), 77 % 254 + 1);
}

TEST_F(ScoreWriterTest, CasesOfTheOptions) {
  struct Case {
    const char* name;
    int track;
    std::string folderSuffix;
    std::string prefix;
    std::string ftp;
    std::string server;  // the stored SMTP server
    std::string serverChoice;
    std::string recipient;
    std::string mailError;
    int uploadResult;
    BOOL result;
    size_t files, mails, uploads;
    std::vector<std::string> boxes;
    std::string url;
  } cases[] = {
      {"track 0", 0, "", "AB", "ftp://h/in", "s", "", "r@x", "", 1, 1, 0, 0, 0, {}, ""},
      {"folder with slash, long prefix", 1, "/", "ABCDE", "ftp://h/in/", "s", "", "r@x", "", 1, 1, 1, 1, 1, {},
       "ftp://h/in/ABC200005031409D1S.TXT"},
      {"server chosen", 1, "", "", "ftp://h/in", "", "mail.local", "r@x", "", 1, 1, 1, 1, 1, {},
       "ftp://h/in/200005031409D1S.TXT"},
      {"server dialog cancelled", 1, "", "", "ftp://h/in", "", "", "r@x", "", 1, 0, 1, 0, 1,
       {"Can't send email without an SMTP server.", "Score E-Mail SMTP Server is blank."},
       "ftp://h/in/200005031409D1S.TXT"},
      {"no recipient", 1, "", "", "ftp://h", "s", "", "", "", 1, 0, 1, 0, 1, {"Score E-Mail recipient is blank."},
       "ftp://h/200005031409D1S.TXT"},
      {"mail fails", 1, "", "", "ftp://h", "s", "", "r@x", "550 refused", 1, 0, 1, 1, 1,
       {"The score report could not be mailed.\n550 refused"}, "ftp://h/200005031409D1S.TXT"},
      {"upload fails", 1, "", "", "ftp://h", "s", "", "r@x", "", 2, 0, 1, 1, 1,
       {"The tracking file could not be uploaded to ftp://h/200005031409D1S.TXT."}, "ftp://h/200005031409D1S.TXT"},
      // The address's own login goes to the transfer; the learner never reads its password.
      {"upload fails, login in the address", 1, "", "", "ftp://tutor:pw9x@h/in", "s", "", "r@x", "", 2, 0, 1, 1, 1,
       {"The tracking file could not be uploaded to ftp://h/in/200005031409D1S.TXT."},
       "ftp://tutor:pw9x@h/in/200005031409D1S.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    mails_.clear();
    uploads_.clear();
    SetUp();
    options_.Track = c.track;
    options_.ScoreDefaultDir = dir_ + c.folderSuffix;
    options_.FtpAddress = c.ftp;
    options_.EmailRecipient = c.recipient;
    platform::WriteProfileString("TechSupport", "ILFPrefix", c.prefix);
    g_ScoringSMTPServer = c.server;
    serverChoice_ = c.serverChoice;
    mailError_ = c.mailError;
    uploadResult_ = c.uploadResult;
    EXPECT_EQ(WriteScoreOutputs(record_, options_), c.result);
    EXPECT_EQ(record_.m_nTotalEarned, 4);
    EXPECT_EQ(FilesIn(dir_).size(), c.files);
    EXPECT_EQ(mails_.size(), c.mails);
    EXPECT_EQ(uploads_.size(), c.uploads);
    EXPECT_EQ(Boxes(), c.boxes);
    if (!uploads_.empty()) {
      EXPECT_EQ(uploads_[0].url, c.url);
    }
    EXPECT_EQ(serverAsked_, c.server.empty() ? 1 : 0);
    if (!c.serverChoice.empty()) {
      ASSERT_EQ(mails_.size(), 1u);
      EXPECT_EQ(mails_[0].server, c.serverChoice);
      EXPECT_EQ(g_ScoringSMTPServer.GetValue(), c.serverChoice);
    }
  }
}

TEST_F(ScoreWriterTest, FileThatCannotBeMadeStopsMailAndUpload) {
  WriterCodes always({12345});
  UseCodes(&always);
  ASSERT_TRUE(testenv::WriteFileBytes(dir_ + "/AB200005031409D1S.TXT", "x"));
  EXPECT_FALSE(WriteScoreOutputs(record_, options_));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't write to tracking file " + dir_ + "/AB200005031409D1S.TXT."});
  EXPECT_TRUE(mails_.empty());
  EXPECT_TRUE(uploads_.empty());
}

TEST_F(ScoreWriterTest, AFolderThatCannotBeMadeIsNamedInTheMessage) {
  const std::string data = testenv::MakeTempDir("xdg");
  const std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  options_.ScoreDefaultDir = "/proc/no-such-folder/scores";
  options_.SendEmail = options_.SendFTP = 0;
  EXPECT_TRUE(WriteScoreOutputs(record_, options_));
  ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  EXPECT_EQ(record_.m_strTrackingPath, data + "/corvane/scores/AB200005031409D1S.TXT");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't create score directory /proc/no-such-folder/scores.\nScores are "
                                             "kept in " + data + "/corvane/scores"});
}

// The course names its folder in Windows-1252; the folder on disk has the desktop's UTF-8 name
// (made here by the C library's converter), or, copied from the author's machine, the course's
// own bytes. The tracking file goes into that folder, and a box names it as the desktop does.
TEST_F(ScoreWriterTest, AFolderWithAccentsIsTheOneTheDesktopShows) {
  options_.SendEmail = options_.SendFTP = 0;
  const auto utf8 = [](const std::string& cp1252) { return testenv::IconvCp1252ToUtf8(cp1252); };
  struct Case {
    const char* name;
    std::string folder;       // the course's text
    std::string made;         // made before the test ends ("" for none)
    std::string written;      // where the tracking file goes
  };
  const std::string base = testenv::MakeTempDir("accents");
  const std::string pupils = base + "/Kurse/Sch\xFCler/Ergebnisse";
  const std::string fresh = base + "/Neu/\xC4rger \x80";
  const std::string copied = base + "/Alt-\xE4";
  const Case cases[] = {
      {"the author's folder", pupils, utf8(pupils), utf8(pupils)},
      {"a folder that is made", fresh, "", utf8(fresh)},
      {"a folder copied with the course's bytes", copied, copied, copied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.made.empty()) {
      ASSERT_TRUE(std::filesystem::create_directories(c.made));
    }
    messages_->boxes.clear();
    random_ = WriterCodes({12345, 77});
    options_.ScoreDefaultDir = c.folder;
    EXPECT_TRUE(WriteScoreOutputs(record_, options_));
    EXPECT_EQ(record_.m_strTrackingPath, c.written + "/AB200005031409D1S.TXT");
    EXPECT_NE(testenv::ReadFileBytes(c.written + "/AB200005031409D1S.TXT").find("Final"), std::string::npos);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
  }
  // No twin folder under the course's bytes beside the author's.
  struct stat st {};
  EXPECT_NE(::lstat(pupils.c_str(), &st), 0);
  EXPECT_NE(::lstat((base + "/Kurse/Sch\xFCler").c_str(), &st), 0);
  EXPECT_NE(::lstat(fresh.c_str(), &st), 0);

  // A box that names a folder of the disk shows its letters, as course texts are shown.
  WriterCodes always({12345});
  UseCodes(&always);
  messages_->boxes.clear();
  options_.ScoreDefaultDir = pupils;
  EXPECT_FALSE(WriteScoreOutputs(record_, options_));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't write to tracking file " + pupils + "/AB200005031409D1S.TXT."});

  const std::string data = base + "/Daten-\xD6";
  ASSERT_EQ(::mkdir(utf8(data).c_str(), 0700), 0);
  const std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  ::setenv("XDG_DATA_HOME", utf8(data).c_str(), 1);
  random_ = WriterCodes({12345, 77});
  UseCodes(&random_);
  messages_->boxes.clear();
  options_.ScoreDefaultDir = "/proc/no-such-folder/Sch\xFCler";
  EXPECT_TRUE(WriteScoreOutputs(record_, options_));
  ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  EXPECT_EQ(record_.m_strTrackingPath, utf8(data) + "/corvane/scores/AB200005031409D1S.TXT");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't create score directory /proc/no-such-folder/Sch\xFCler.\nScores "
                                             "are kept in " + data + "/corvane/scores"});
}

// A course that names no folder, or one of another system ("C:\\" is what a course gets when its
// author chose none), has nothing to fail: its scores go to the learner's own folder unannounced.
TEST_F(ScoreWriterTest, NoFolderOfThisSystemWritesIntoTheLearnersFolderWithoutABox) {
  const std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  options_.SendEmail = options_.SendFTP = 0;
  for (const char* dir : {"", "C:\\", "D:\\Scores\\", "scores/relative"}) {
    const std::string data = testenv::MakeTempDir("xdg");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    messages_->boxes.clear();
    random_ = WriterCodes({12345, 77});
    options_.ScoreDefaultDir = dir;
    EXPECT_TRUE(WriteScoreOutputs(record_, options_)) << dir;
    EXPECT_EQ(record_.m_strTrackingPath, data + "/corvane/scores/AB200005031409D1S.TXT") << dir;
    EXPECT_NE(testenv::ReadFileBytes(record_.m_strTrackingPath).find("Final"), std::string::npos) << dir;
    EXPECT_EQ(Boxes(), std::vector<std::string>{}) << dir;
  }
  ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

// A score folder that takes no more than a few bytes (a file size limit set in a child process,
// as a full disk or a quota refuses the rest): plain and scrambled, the cut file this run made
// goes, the learner is told, and nothing is mailed or uploaded.
TEST_F(ScoreWriterTest, ATrackingFileThatCannotBeWrittenWholeIsRemovedAndSaid) {
  for (const int encrypt : {0, 1}) {
    SCOPED_TRACE(encrypt ? "scrambled" : "plain");
    const std::string dir = testenv::MakeTempDir("full-scores");
    options_.ScoreDefaultDir = dir;
    options_.EncryptData = encrypt;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit {60, 60};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const BOOL written = WriteScoreOutputs(record_, options_);
      const std::string name = encrypt ? "AB200005031409D1S.EDF" : "AB200005031409D1S.TXT";
      const bool said = Boxes() == std::vector<std::string>{"Can't write to tracking file " + dir + "/" + name + "."};
      std::_Exit(written ? 1 : !said ? 2 : !mails_.empty() || !uploads_.empty() ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: not said, 3: sent";
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{});
  }
}

// In a folder an author collects results in, the tracking file gets the mode the umask allows,
// as other programs' files there, so the account that collects them can read it; in the
// learner's own folder it is the learner's alone. A folder that is there keeps its mode; the
// learner's folder made now is the learner's own.
TEST_F(ScoreWriterTest, TrackingFilesTakeTheModeTheirFolderCalls) {
  options_.SendEmail = options_.SendFTP = 0;
  const std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  struct Case {
    const char* what;
    mode_t umask;
    const char* folder;    // "" for none: the learner's own
    mode_t existing;       // the folder's mode before, 0 when it is new
    mode_t folderMode;     // afterwards
    mode_t fileMode;
  };
  const Case cases[] = {
      {"a new collection folder", 022, "collect/new", 0, 0755, 0644},
      {"a new collection folder, group umask", 002, "collect/new", 0, 0775, 0664},
      {"a collection folder there", 022, "collect", 0771, 0771, 0644},
      {"an open collection folder", 0, "collect", 0777, 0777, 0666},
      {"the learner's new folder", 002, "", 0, 0700, 0600},
      {"the learner's folder there", 022, "", 0755, 0755, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    options_.SendEmail = options_.SendFTP = 0;
    const std::string data = testenv::MakeTempDir("xdg");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string folder = *c.folder ? dir_ + "/" + c.folder : data + "/corvane/scores";
    options_.ScoreDefaultDir = *c.folder ? folder : "";
    if (c.existing) {
      std::filesystem::create_directories(folder);
      ASSERT_EQ(::chmod(folder.c_str(), c.existing), 0);
    }
    const mode_t old = ::umask(c.umask);
    const BOOL written = WriteScoreOutputs(record_, options_);
    ::umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.folderMode);
    ASSERT_EQ(record_.m_strTrackingPath.rfind(folder + "/", 0), 0u) << record_.m_strTrackingPath;
    ASSERT_EQ(::stat(record_.m_strTrackingPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.fileMode);
  }
  ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(TrackingOptionsTest, SettingsTextsDEFAreTheFtpAddressUserAndPassword) {
  CCourseSettings s;
  s.m_bTrack = 1;
  s.m_bEncryptData = 1;
  s.m_strScoreFolder = "/srv/scores";
  s.m_strTextD = "ftp://host/in";
  s.m_strTextE = "user";
  s.m_strTextF = "secret";
  s.m_strFtpProxy = "proxy:3128";
  s.m_bSendFtp = 1;
  const CTrackingOptions o = s.GetTrackingOptions();
  EXPECT_EQ(o.Track, 1);
  EXPECT_EQ(o.EncryptData, 1);
  EXPECT_EQ(o.ScoreDefaultDir, "/srv/scores");
  EXPECT_EQ(o.FtpAddress, "ftp://host/in");
  EXPECT_EQ(o.FtpUser, "user");
  EXPECT_EQ(o.FtpPassword, "secret");
  EXPECT_EQ(o.FtpProxy, "proxy:3128");
  EXPECT_EQ(o.SendFTP, 1);
}
