// The player started as a program: on a course named on its command line, and as a copy that
// carries the course behind its own image. Each run leaves a picture of its window, which must
// show the course's first page. A damaged course is refused within a small address space.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/DamagedCourse.h"
#include "shell/ViewTestSupport.h"
#include "storage/ExeHeader.h"
#include "testsupport/ProfileCopies.h"
#include "testsupport/TestEnv.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFirstPageColour = 0x00336699;  // 0x00BBGGRR

// A course whose first page has a background colour of its own.
std::string WriteColouredCourse(const std::string& folder) {
  coursebuilder::CourseBuilder builder;
  builder.SetGeometry({512, 4096, 512});
  coursebuilder::CourseSettingsDef settings;
  settings.backgroundColour = 0x00FFFFFF;
  builder.AddCourseSettings(settings);
  coursebuilder::BookDef book = viewtest::MakeBook("MAIN.NAV", "Main", 3, {"First", "Second"});
  book.pages[0].solidBackground = 1;
  book.pages[0].backgroundColour = static_cast<int32_t>(kFirstPageColour);
  builder.AddBook(book);
  const std::string path = folder + "/colours.vcc";
  std::string error;
  return builder.Write(path, error) ? path : std::string();
}

// Runs the player (in workingFolder when one is given); the picture it leaves, or a null image.
QImage RunPlayer(const std::string& program, const QStringList& args, const std::string& folder,
                 const std::string& workingFolder = "") {
  const QString picture = QString::fromStdString(folder + "/window.png");
  QProcess player;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("CORVANE_SCREENSHOT", picture);
  env.insert("CORVANE_AUTO_ANSWER", "default");
  // A profile of its own: the frame writes its placement when it closes.
  env.insert("CORVANE_PROFILE", QString::fromStdString(folder + "/profile.conf"));
  player.setProcessEnvironment(env);
  if (!workingFolder.empty()) player.setWorkingDirectory(QString::fromStdString(workingFolder));
  player.start(QString::fromStdString(program), args);
  if (!player.waitForFinished(60000) || player.exitCode() != 0) return {};
  return QImage(picture);
}

TEST(Player, ShowsTheFirstPageOfACourseOnItsCommandLineAndBehindItsImage) {
  const std::string folder = testenv::MakeTempDir("player");
  const std::string course = WriteColouredCourse(folder);
  ASSERT_FALSE(course.empty());
  const std::string packaged = folder + "/packaged-player";
  fs::copy_file(CORVANE_PLAYER, packaged);
  fs::permissions(packaged, fs::perms::owner_all);
  {
    CExeHeader header;
    ASSERT_EQ(header.Open(packaged.c_str()), 0);
    ASSERT_EQ(header.AddAFile(course.c_str()), 0);
  }
  const struct {
    std::string program;
    QStringList args;
  } runs[] = {{CORVANE_PLAYER, {QString::fromStdString(course)}}, {packaged, {}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.program);
    const QImage picture = RunPlayer(run.program, run.args, folder);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(640, 480));  // the course's window size
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(0x99, 0x66, 0x33));
  }
}

// Two players, one after the other, each given its course by a path relative to the folder it
// starts in, and a person editing the profile between them: the recent-file list holds both
// courses by their absolute paths and the entries the person wrote.
TEST(Player, CoursesTypedRelativeToTheFolderJoinTheRecentListWhole) {
  const std::string folder = fs::canonical(testenv::MakeTempDir("player-recent")).string();
  for (const char* sub : {"/one", "/two"}) {
    fs::create_directories(folder + sub);
    ASSERT_FALSE(WriteColouredCourse(folder + sub).empty());
  }
  const std::string profile = folder + "/profile.conf";
  const std::string key = testenv::ProfileSectionKey("Recent File List");
  testenv::ProfileText start;
  start[key]["File1"] = "sz:/courses/by-hand.vcc";
  ASSERT_TRUE(testenv::WriteProfileFile(profile, start));

  const auto entries = [&profile] {
    std::vector<std::string> values;
    const testenv::ProfileText now = testenv::ReadProfileFile(profile);
    for (int i = 1; i <= 4; ++i) values.push_back(testenv::ProfileValue(now, "Recent File List", "File" + std::to_string(i)));
    while (!values.empty() && (values.back().empty() || values.back() == "sz:")) values.pop_back();
    return values;
  };
  EXPECT_FALSE(RunPlayer(CORVANE_PLAYER, {"colours.vcc"}, folder, folder + "/one").isNull());
  EXPECT_EQ(entries(), (std::vector<std::string>{"sz:" + folder + "/one/colours.vcc", "sz:/courses/by-hand.vcc"}));

  testenv::ProfileText edited = testenv::ReadProfileFile(profile);
  edited[key] = {{"File1", "sz:/courses/edited.vcc"},
                 {"File2", "sz:" + folder + "/one/colours.vcc"},
                 {"File3", "sz:/courses/by-hand.vcc"}};
  ASSERT_TRUE(testenv::WriteProfileFile(profile, edited));
  EXPECT_FALSE(RunPlayer(CORVANE_PLAYER, {"../two/./colours.vcc"}, folder, folder + "/two").isNull());
  EXPECT_EQ(entries(), (std::vector<std::string>{"sz:" + folder + "/two/colours.vcc", "sz:/courses/edited.vcc",
                                                 "sz:" + folder + "/one/colours.vcc", "sz:/courses/by-hand.vcc"}));
}

// Builds with AddressSanitizer reserve terabytes of address space for its shadow memory and
// cannot run under an address-space limit at all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Starts the player on a course in a child process whose address space is held to limit bytes;
// its standard output and error go to log. The exit status, 128 + the signal, or -1.
// resource: the limit held, the address space unless another is named.
int RunPlayerWithin(uint64_t limit, const std::string& course, const std::string& folder, const std::string& log,
                    int resource = RLIMIT_AS) {
  // Everything the child needs is made before it forks: a child of a threaded process may only
  // make async-signal-safe calls before it runs the program.
  std::vector<std::string> env;
  const char* const replaced[] = {"QT_QPA_PLATFORM=", "CORVANE_SCREENSHOT=", "CORVANE_AUTO_ANSWER=", "CORVANE_PROFILE="};
  for (char** e = environ; *e; ++e) {
    bool keep = true;
    for (const char* r : replaced) keep = keep && std::strncmp(*e, r, std::strlen(r)) != 0;
    if (keep) env.emplace_back(*e);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("CORVANE_SCREENSHOT=" + folder + "/limited.png");
  env.push_back("CORVANE_AUTO_ANSWER=default");
  env.push_back("CORVANE_PROFILE=" + folder + "/limited-profile.conf");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CORVANE_PLAYER;
  std::string argument = course;
  char* argv[] = {program.data(), argument.data(), nullptr};
  // Through a pipe, which no limit on the size of written files holds, into the log.
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return -1;

  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(resource, &r) != 0) ::_exit(126);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return -1;
  }
  std::string said;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  testenv::WriteFileBytes(log, said);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// A 768-byte course whose header claims sectors of 2^31-1 bytes and whose only book claims as
// many: the player, held to 1 GiB of address space, refuses the course with its message and
// ends on its own, as start-up does when the course on its command line cannot be opened
// (status 1), not killed or aborted. Sizing a buffer by either claim would need twice that.
TEST(Player, RefusesATinyCourseWithHugeClaimsWithinOneGigabyte) {
  if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit cannot hold a sanitizer build";
  const std::string folder = testenv::MakeTempDir("player-limited");
  const std::string course = folder + "/huge-sectors.vcc";
  std::string error;
  ASSERT_TRUE(coursebuilder::WriteHugeSectorCourse(course, error)) << error;
  const std::string log = folder + "/player.log";
  EXPECT_EQ(RunPlayerWithin(1ull << 30, course, folder, log), 1) << testenv::ReadFileBytes(log);
  const std::string output = testenv::ReadFileBytes(log);
  EXPECT_NE(output.find("message: "), std::string::npos) << output;
  EXPECT_NE(output.find("| Can't open " + course + ". |"), std::string::npos) << output;
  EXPECT_EQ(output.find("Can't allocate memory"), std::string::npos) << output;
}

// Runs the player on a course as a learner starts it; its exit status, and in output what it
// printed (a "message: " line for each box it showed), or -1 when it did not end.
// screenshotMs: when the picture is taken (and the player ends), 0 for its default.
int RunPlayerOn(const std::string& course, const std::string& folder, std::string& output, int screenshotMs = 0) {
  QProcess player;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("CORVANE_SCREENSHOT", QString::fromStdString(folder + "/refused.png"));
  if (screenshotMs > 0) env.insert("CORVANE_SCREENSHOT_MS", QString::number(screenshotMs));
  env.insert("CORVANE_AUTO_ANSWER", "default");
  env.insert("CORVANE_PROFILE", QString::fromStdString(folder + "/profile.conf"));
  player.setProcessEnvironment(env);
  player.setProcessChannelMode(QProcess::MergedChannels);
  player.start(QString::fromStdString(CORVANE_PLAYER), {QString::fromStdString(course)});
  if (!player.waitForFinished(60000)) return -1;
  output = player.readAll().toStdString();
  return player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Started under a limit of 16 bytes for the files it writes (`ulimit -f`), the player is not
// ended by the kernel's signal at its first longer write: its settings' write fails, and it says
// that the settings could not be saved, naming the file.
TEST(Player, AFileSizeLimitFailsItsWritesAndIsSaid) {
  const std::string folder = testenv::MakeTempDir("player-file-size");
  const std::string course = WriteColouredCourse(folder);
  ASSERT_FALSE(course.empty());
  const std::string log = folder + "/player.log";
  const int status = RunPlayerWithin(16, course, folder, log, RLIMIT_FSIZE);
  const std::string output = testenv::ReadFileBytes(log);
  EXPECT_NE(status, 128 + SIGXFSZ) << "ended by the file size signal: " << output;
  EXPECT_GE(status, 0) << output;
  EXPECT_LT(status, 128) << output;
  EXPECT_EQ(CountOf(output, "The settings could not be saved in " + folder + "/limited-profile.conf"), 1u) << output;
}

// A password course cut short, and the same course with one byte of its settings record
// changed: the player started on either shows one box and ends, as start-up does for a course it
// cannot open (status 1), instead of an empty window or pages without the password.
TEST(Player, RefusesACutCourseAndADamagedSettingsRecordWithOneMessage) {
  const std::string folder = testenv::MakeTempDir("player-damaged");
  coursebuilder::CourseSettingsDef settings;
  settings.passwordRequired = 1;
  settings.passwordCheck = 0x13579BD;
  std::string record;
  ASSERT_TRUE(coursebuilder::ChunkStreamBytes({coursebuilder::MakeCourseSettingsChunk(settings)}, record));
  coursebuilder::CourseBuilder builder;
  // Sectors larger than the record, which then lies in the file as written.
  builder.SetGeometry({64, 256, 8192});
  builder.AddCourseSettings(settings);
  builder.AddBook(viewtest::MakeBook("MAIN.NAV", "Main", 3, {"First", "Second"}));
  const std::string whole = folder + "/whole.vcc";
  std::string error;
  ASSERT_TRUE(builder.Write(whole, error)) << error;
  const std::string bytes = testenv::ReadFileBytes(whole);
  const size_t at = bytes.find(record);
  ASSERT_NE(at, std::string::npos);
  // The stored layout: a 96-byte header, tables of 64 slots and 256 sectors of 4 bytes an entry,
  // then the sectors.
  const size_t firstSector = 96 + 4 * (64 + 256);
  ASSERT_GT(bytes.size(), firstSector + 2 * 8192);

  const std::string cut = folder + "/cut.vcc";
  testenv::WriteFileBytes(cut, bytes.substr(0, bytes.size() - 8192));
  std::string changedBytes = bytes;
  changedBytes[at + record.size() - 1] = static_cast<char>(changedBytes[at + record.size() - 1] ^ 0x5A);
  const std::string changed = folder + "/changed.vcc";
  testenv::WriteFileBytes(changed, changedBytes);
  const struct {
    std::string course, message;
  } cases[] = {
      {cut, "| Can't open " + cut + ". |"},
      {changed, "| Bad CRC on page chunk: CRS_CFG. |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.course);
    std::string output;
    EXPECT_EQ(RunPlayerOn(c.course, folder, output), 1) << output;
    EXPECT_EQ(CountOf(output, "message: "), 1u) << output;
    EXPECT_EQ(CountOf(output, c.message), 1u) << output;
  }
}

// A course the player opens though something in it is wrong: an unknown chunk in its settings, a
// first page cut short inside its chunks or with a chunk's length damaged. Started on the command
// line, the player says each thing once and shows the course.
TEST(Player, SaysEachRemarkOnACourseItOpensOnce) {
  const std::string folder = testenv::MakeTempDir("player-remarks");
  coursebuilder::BookDef book = viewtest::MakeBook("MAIN.NAV", "Main", 3, {"First", "Second"});
  CDataChunk text = coursebuilder::MakeChunk("TERTEXT");
  text.SetString(1401, "The text of the first page.");
  CDataChunk button = coursebuilder::MakeChunk("FCNBT");
  button.SetInt(14000, 258);
  book.pages[0].objects = {text, button};
  std::string page;
  ASSERT_TRUE(coursebuilder::PageFileBytes(book.pages[0], 3, page));
  const std::string pageFile = coursebuilder::PageFileName(3, book.pages[0].guid);
  // The page's chunks as their headers give them (header size at 20, data length at 28).
  std::vector<size_t> starts;
  for (size_t at = 0; at + 64 <= page.size();) {
    starts.push_back(at);
    auto field = [&](size_t k) {
      uint32_t v = 0;
      for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(page[at + k + i])) << (8 * i);
      return static_cast<size_t>(v);
    };
    at += field(20) + field(28);
  }
  ASSERT_EQ(starts.size(), 3u);  // PAGEDATA, TERTEXT, FCNBT
  std::string cut = page;
  std::fill(cut.begin() + static_cast<std::ptrdiff_t>(starts[1] + 100), cut.end(), '\0');
  std::string longer = page;
  longer[starts[1] + 28 + 3] = 0x40;  // the text box's data length past the page

  struct Case {
    const char* name;
    std::vector<CDataChunk> settings;  // empty: the builder's own settings record
    std::string firstPage;             // empty: as the builder writes it
    std::string message;
  };
  CDataChunk notes = coursebuilder::MakeChunk("NOTES");
  notes.SetInt(1, 1);
  const coursebuilder::CourseSettingsDef defaults;
  const Case cases[] = {
      {"unknown settings chunk", {notes, coursebuilder::MakeCourseSettingsChunk(defaults)}, "", "Unknown Chunk [NOTES]"},
      {"cut page", {}, cut, "Page data ends early: " + pageFile + "."},
      {"page chunk too long", {}, longer, "Bad length on page chunk: TERTEXT."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    coursebuilder::CourseBuilder builder;
    builder.SetGeometry({512, 4096, 512});
    if (c.settings.empty()) {
      ASSERT_TRUE(builder.AddCourseSettings(defaults));
    } else {
      ASSERT_TRUE(builder.AddChunkStream("CourseSettings.cfg", c.settings));
    }
    coursebuilder::BookDef written = book;
    if (!c.firstPage.empty()) written.pages[0].writeFile = false;
    ASSERT_TRUE(builder.AddBook(written));
    if (!c.firstPage.empty()) {
      ASSERT_TRUE(builder.AddSubfile(pageFile, c.firstPage));
    }
    const std::string course = folder + "/remarks.vcc";
    std::string error;
    ASSERT_TRUE(builder.Write(course, error)) << error;
    std::string output;
    EXPECT_EQ(RunPlayerOn(course, folder, output, 2500), 0) << output;
    EXPECT_EQ(CountOf(output, "message: "), 1u) << output;
    EXPECT_EQ(CountOf(output, "| " + c.message + " |"), 1u) << output;
  }
}

// Started where there is no desktop (no display named, or one nobody serves), the player says so
// in words and ends with a plain failure, not an abort with a core dump.
TEST(Player, WithoutADisplaySaysItNeedsADesktopAndEndsCleanly) {
  const std::string folder = testenv::MakeTempDir("player-no-display");
  const std::string course = WriteColouredCourse(folder);
  ASSERT_FALSE(course.empty());
  // A display number whose socket is not there: nobody serves it.
  int unused = 990;
  while (unused > 900 && fs::exists("/tmp/.X11-unix/X" + std::to_string(unused))) --unused;
  const std::vector<std::string> displays = {std::string(), ":" + std::to_string(unused)};
  for (const std::string& display : displays) {
    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.remove("CORVANE_SCREENSHOT");
    if (display.empty())
      env.remove("DISPLAY");
    else
      env.insert("DISPLAY", QString::fromStdString(display));
    env.insert("CORVANE_PROFILE", QString::fromStdString(folder + "/profile.conf"));
    player.setProcessEnvironment(env);
    player.start(QString::fromUtf8(CORVANE_PLAYER), {QString::fromStdString(course)});
    ASSERT_TRUE(player.waitForFinished(60000)) << display;
    const std::string err = player.readAllStandardError().toStdString();
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << display << ": " << err;
    EXPECT_EQ(player.exitCode(), 1) << display << ": " << err;
    EXPECT_NE(err.find("needs a desktop session"), std::string::npos) << display << ": " << err;
  }
}

}  // namespace
