#include "storage/qt/MediaExtraction.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <sys/wait.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/PrivateTemp.h"
#include "platform/qt/testing/EventLoop.h"
#include "storage/CacheTestSupport.h"
#include "storage/CourseCache.h"
#include "foundation/qt/LevelProgressCtrl.h"
#include "storage/qt/CopyProgressDlg.h"
#include "storage/qt/CopyTestSupport.h"

namespace fs = std::filesystem;
using copytest::Course;
using copytest::Pattern;

namespace {

using cachetest::OtherCopyLock;
using cachetest::Utf8AsCp1252;

class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

TEST(MediaExtractionTest, FirstExtractionCopiesAndRegistersTheSecondFindsIt) {
  const std::string bytes = Pattern(300000);
  Course course({{"media\\clip.avi", bytes}, {"theme.mid", "MThd"}});
  CMultimediaCache cache;
  std::string path;
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "media\\clip.avi", path, nullptr));
  const std::string folder = course.dir + "/Course.vcc.cache";
  EXPECT_EQ(path, folder + "/media_clip.avi");
  EXPECT_EQ(testenv::ReadFileBytes(path), bytes);
  const std::string index = folder + "/mmcache.idx";
  EXPECT_EQ(fs::file_size(index), 12u + 568u);

  // The second time nothing is copied: what is in the cache file stays as it is.
  testenv::WriteFileBytes(path, "already here");
  std::string again;
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "media\\clip.avi", again, nullptr));
  EXPECT_EQ(again, path);
  EXPECT_EQ(testenv::ReadFileBytes(path), "already here");
  EXPECT_EQ(fs::file_size(index), 12u + 568u);

  std::string midi;
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "theme.mid", midi, nullptr));
  EXPECT_EQ(fs::file_size(index), 12u + 2 * 568u);
  EXPECT_EQ(cache.GetLockDepth(), 0);

  CloseCourseCache(cache);
  EXPECT_FALSE(fs::exists(folder));
}

TEST(MediaExtractionTest, AMissingSubfileExtractsNothing) {
  Course course({{"clip.avi", "x"}});
  CMultimediaCache cache;
  std::string path;
  EXPECT_FALSE(ExtractMediaToCache(cache, &course.pmt, course.path, "other.avi", path, nullptr));
  EXPECT_FALSE(fs::exists(course.dir + "/Course.vcc.cache/other.avi"));
  EXPECT_EQ(fs::file_size(course.dir + "/Course.vcc.cache/mmcache.idx"), 12u);
  EXPECT_EQ(cache.GetLockDepth(), 0);
}

TEST(MediaExtractionTest, AFailedCopyReportsFailureAndLeavesNoPartialFile) {
  Course course({{"clip.avi", Pattern(300000)}});
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, course.path));
  testing_support::CapturedMessages boxes;
  std::string path;
  BOOL ok;
  {
    copytest::FileSizeLimit limit(200000);
    ok = ExtractMediaToCache(cache, &course.pmt, course.path, "clip.avi", path, nullptr);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(path, course.dir + "/Course.vcc.cache/clip.avi");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(cache.IsCached("clip.avi"));
  EXPECT_EQ(fs::file_size(course.dir + "/Course.vcc.cache/mmcache.idx"), 12u);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].text, "Can't write correct number of bytes to destination.");
  // Once the disk has room again the same extraction works.
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "clip.avi", path, nullptr));
  EXPECT_EQ(testenv::ReadFileBytes(path), Pattern(300000));
}

TEST(MediaExtractionTest, HostileSubfileNamesAndPlantedLinksStayInsideTheCache) {
  Course course({{"..\\..\\escape.avi", "inside"}, {"../up.avi", "inside too"}, {"linked.avi", "cached"}});
  const std::string victim = course.dir + "/victim.txt";
  testenv::WriteFileBytes(victim, "keep");
  // Planted in the cache's own folder once it is there (a folder that held it before would not
  // be taken for the cache's).
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, course.path));
  fs::create_symlink(victim, course.dir + "/Course.vcc.cache/linked.avi");
  for (const char* name : {"..\\..\\escape.avi", "../up.avi", "linked.avi"}) {
    std::string path;
    ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, name, path, nullptr)) << name;
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(course.dir + "/Course.vcc.cache")) << name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << name;
  }
  EXPECT_EQ(testenv::ReadFileBytes(victim), "keep");
  EXPECT_FALSE(fs::exists(course.dir + "/escape.avi"));
  EXPECT_FALSE(fs::exists(fs::path(course.dir).parent_path() / "escape.avi"));
  EXPECT_EQ(testenv::ReadFileBytes(course.dir + "/Course.vcc.cache/linked.avi"), "cached");
  CloseCourseCache(cache);
  EXPECT_EQ(testenv::ReadFileBytes(victim), "keep");
  EXPECT_FALSE(fs::exists(course.dir + "/Course.vcc.cache"));
}

TEST(MediaExtractionTest, WaitingForTheLockKeepsPainting) {
  Course course({{"clip.avi", "frames"}});
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, course.path));
  OtherCopyLock other(course.dir + "/Course.vcc.cache/mmcache.idx");
  ASSERT_TRUE(other.held);

  PaintCounter view;
  view.resize(50, 50);
  view.show();
  QCoreApplication::processEvents();
  const int paintsBefore = view.paints;
  view.update();
  // The other copy lets go after a few ticks of a timer that runs only while the wait pumps events.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) other.Release();
  });
  timer.start(20);

  std::string path;
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "clip.avi", path, &view));
  EXPECT_GE(ticks, 3);
  EXPECT_GT(view.paints, paintsBefore);
  EXPECT_EQ(testenv::ReadFileBytes(path), "frames");
  CMultimediaCache::SetLockWaiter(nullptr);
}

namespace {

// An index as another run of the program may have left it, written from the file's layout: the
// header ("mmC", a zero, the entry count, the open count), then per entry the use count, the date
// and two 256-byte zero-padded names (the sub-file, the cache file).
std::string StaleIndexBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
  auto i32 = [](int32_t v) {
    std::string s(4, '\0');
    for (int b = 0; b < 4; ++b) s[b] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
    return s;
  };
  std::string bytes = std::string("mmC\0", 4) + i32(static_cast<int32_t>(entries.size())) + i32(1);
  for (const auto& [source, cachePath] : entries) {
    bytes += i32(1) + i32(0x07D00617);
    for (const std::string* name : {&source, &cachePath}) {
      std::string field = *name;
      field.resize(256, '\0');
      bytes += field;
    }
  }
  return bytes;
}

// The working folder for the life of the object.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() { fs::current_path(old_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path old_;
};

}  // namespace

// A run killed before it closed the cache leaves its index behind. Whatever that index says of a
// clip, the clip is found where this run's cache keeps it, with the course's bytes in it.
TEST(MediaExtractionTest, AnIndexLeftByAnotherRunNeverNamesAFileOutsideThisCache) {
  const std::string bytes = Pattern(5000);
  Course course({{"clip.avi", bytes}, {"tune.mid", "MThd tune"}});
  const std::string folder = course.dir + "/Course.vcc.cache";
  fs::create_directory(folder);
  // Names an earlier run started from another working folder stored relative to that folder.
  testenv::WriteFileBytes(folder + "/mmcache.idx",
                          StaleIndexBytes({{"clip.avi", "build/sample/Course/clip.avi"},
                                           {"tune.mid", "Course/tune.mid"}}));
  CMultimediaCache cache;
  for (const auto& [name, content] : {std::pair<std::string, std::string>{"clip.avi", bytes}, {"tune.mid", "MThd tune"}}) {
    std::string path;
    ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, name, path, nullptr)) << name;
    EXPECT_EQ(path, folder + "/" + name);
    EXPECT_TRUE(testenv::ReadFileBytes(path) == content) << name << " holds other bytes";
  }
  // The index now names this cache's files, once each.
  const std::string index = testenv::ReadFileBytes(folder + "/mmcache.idx");
  ASSERT_EQ(index.size(), 12u + 2 * 568u);
  for (int i = 0; i < 2; ++i) {
    const std::string cachePath(index.c_str() + 12 + 568 * i + 264);
    EXPECT_EQ(fs::path(cachePath).parent_path(), fs::path(folder)) << cachePath;
  }
  CloseCourseCache(cache);
}

// Opened through a path relative to the working folder, the course's cache still names its files
// from the root, so a later run started elsewhere finds them.
// A player from before builds were recorded left its index (of 520-byte entries) and a clip of an
// earlier build of the course: the folder beside the course is used, the clip copied again.
TEST(MediaExtractionTest, AnIndexOfTheEarlierLayoutIsReadAndItsClipsAreCopiedAgain) {
  Course course({{"clip.avi", "this build's clip"}});
  const std::string folder = course.dir + "/Course.vcc.cache";
  fs::create_directory(folder);
  testenv::WriteFileBytes(folder + "/mmcache.idx", StaleIndexBytes({{"clip.avi", folder + "/clip.avi"}}));
  ASSERT_EQ(fs::file_size(folder + "/mmcache.idx"), 12u + 520u);
  testenv::WriteFileBytes(folder + "/clip.avi", "an earlier build's clip");
  CMultimediaCache cache;
  std::string path;
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "clip.avi", path, nullptr));
  EXPECT_EQ(path, folder + "/clip.avi");
  EXPECT_EQ(testenv::ReadFileBytes(path), "this build's clip");
  EXPECT_EQ(fs::file_size(folder + "/mmcache.idx"), 12u + 568u);
  CloseCourseCache(cache);
  EXPECT_FALSE(fs::exists(folder));
}

TEST(MediaExtractionTest, ARelativeCoursePathGivesCacheFilesNamedFromTheRoot) {
  Course course({{"clip.avi", "frames"}});
  CMultimediaCache cache;
  std::string path;
  {
    WorkingFolder inside(course.dir);
    ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, "Course.vcc", "clip.avi", path, nullptr));
  }
  EXPECT_EQ(path, course.dir + "/Course.vcc.cache/clip.avi");
  EXPECT_EQ(testenv::ReadFileBytes(path), "frames");
  CloseCourseCache(cache);
  EXPECT_FALSE(fs::exists(course.dir + "/Course.vcc.cache"));
}

// A cache file deleted behind the index's back (a cleaner of old files) is extracted again.
TEST(MediaExtractionTest, ACacheFileThatWentIsExtractedAgain) {
  Course course({{"clip.avi", "frames"}});
  CMultimediaCache cache;
  std::string path;
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "clip.avi", path, nullptr));
  ASSERT_EQ(::unlink(path.c_str()), 0);
  std::string again;
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "clip.avi", again, nullptr));
  EXPECT_EQ(again, path);
  EXPECT_EQ(testenv::ReadFileBytes(again), "frames");
  EXPECT_EQ(fs::file_size(course.dir + "/Course.vcc.cache/mmcache.idx"), 12u + 568u);
  CloseCourseCache(cache);
}

// ----- Copies a slice at a time ------------------------------------------------------------

namespace {

// What the extractor reported to one waiter.
struct ExtractReports {
  CModelView::MediaReady Ready() {
    return [this](BOOL extracted, const std::string& path) { answers.emplace_back(extracted, path); };
  }
  std::vector<std::pair<BOOL, std::string>> answers;
};

// The files in the cache folder of the fixture course, the index left out.
std::vector<std::string> FilesInCache(const Course& course) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator(course.dir + "/Course.vcc.cache", error))
    if (e.path().filename() != "mmcache.idx") names.push_back(e.path().filename().string());
  return names;
}

// Runs the event loop at this level (no loop of its own) until done, asking after every pass (a
// copy's slice each), for a minute at most; the deepest event loop a timer ran in meanwhile,
// counted from here, is kept. (Passes for some milliseconds at a time could run a whole copy
// between two questions, and a state on the way, a half copy, would never be seen.)
bool PumpUntil(const std::function<bool()>& done, int& deepest) {
  const int base = QThread::currentThread()->loopLevel();
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] { deepest = std::max(deepest, QThread::currentThread()->loopLevel() - base); });
  probe.start(0);
  const QDeadlineTimer limit(60000);
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return done();
}

}  // namespace

TEST(MediaExtractorTest, ACopyRunsASliceAtATimeWithProgressShownAndReportsFromTheEventLoop) {
  const std::string bytes = Pattern(4000000);
  Course course({{"media\\clip.avi", bytes}, {"tune.mid", "MThd"}});
  CMultimediaCache cache;
  QWidget view;
  CMediaExtractor extractor(&view);
  auto owner = std::make_shared<int>(0);
  ExtractReports reports;
  extractor.Request(cache, &course.pmt, course.path, "media\\clip.avi", owner, reports.Ready());
  // Nothing was copied inside the request.
  EXPECT_TRUE(reports.answers.empty());
  EXPECT_EQ(extractor.PendingCopies(), 1u);
  EXPECT_TRUE(FilesInCache(course).empty());

  // A second waiter for the same clip shares the copy.
  ExtractReports second;
  extractor.Request(cache, &course.pmt, course.path, "media\\clip.avi", owner, second.Ready());
  EXPECT_EQ(extractor.PendingCopies(), 1u);

  std::vector<std::pair<std::string, int>> shown;  // the name and the current bar, turn by turn
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (CCopyProgressDlg* dialog = extractor.ProgressWindow(); dialog && dialog->isVisible())
      shown.emplace_back(dialog->NameField()->text().toStdString(), dialog->CurrentBar()->GetPos());
  });
  look.start(0);
  int deepest = 0;
  ASSERT_TRUE(PumpUntil([&] { return !reports.answers.empty(); }, deepest));
  look.stop();
  const std::string cached = course.dir + "/Course.vcc.cache/media_clip.avi";
  ASSERT_EQ(reports.answers.size(), 1u);
  EXPECT_EQ(reports.answers[0], (std::pair<BOOL, std::string>{1, cached}));
  EXPECT_EQ(second.answers, reports.answers);
  EXPECT_EQ(testenv::ReadFileBytes(cached), bytes);
  EXPECT_EQ(FilesInCache(course), std::vector<std::string>{"media_clip.avi"});
  EXPECT_TRUE(cache.IsCached("media\\clip.avi"));
  EXPECT_EQ(deepest, 0);
  EXPECT_EQ(extractor.PendingCopies(), 0u);
  EXPECT_EQ(extractor.ProgressWindow(), nullptr);
  // The dialog named the clip while its bar rose through the copy.
  ASSERT_GE(shown.size(), 2u);
  for (const auto& [name, percent] : shown) EXPECT_EQ(name, "media\\clip.avi");
  EXPECT_LT(shown.front().second, shown.back().second);

  // Once cached, and for a name the course lacks, the answer comes at once.
  ExtractReports again;
  extractor.Request(cache, &course.pmt, course.path, "media\\clip.avi", owner, again.Ready());
  ASSERT_EQ(again.answers.size(), 1u);
  EXPECT_EQ(again.answers[0], (std::pair<BOOL, std::string>{1, cached}));
  ExtractReports missing;
  extractor.Request(cache, &course.pmt, course.path, "other.avi", owner, missing.Ready());
  ASSERT_EQ(missing.answers.size(), 1u);
  EXPECT_EQ(missing.answers[0], (std::pair<BOOL, std::string>{0, "other.avi"}));
  EXPECT_EQ(cache.GetLockDepth(), 0);
  CloseCourseCache(cache);
}

TEST(MediaExtractorTest, ACopyNobodyWaitsForAnyMoreIsGivenUpAndLeavesNothingBehind) {
  // Large enough to take many turns of the event loop.
  Course course({{"clip.avi", Pattern(16000000)}, {"next.avi", Pattern(1000)}});
  CMultimediaCache cache;
  QWidget view;
  CMediaExtractor extractor(&view);
  auto page = std::make_shared<int>(0);
  auto nextPage = std::make_shared<int>(0);
  ExtractReports gone, next;
  extractor.Request(cache, &course.pmt, course.path, "clip.avi", page, gone.Ready());
  // The page goes part of the way through its clip's copy, and the next one asks for its own.
  QTimer leave;
  QObject::connect(&leave, &QTimer::timeout, [&] {
    if (!page || FilesInCache(course).empty()) return;
    page.reset();
    extractor.Request(cache, &course.pmt, course.path, "next.avi", nextPage, next.Ready());
  });
  leave.start(0);
  int deepest = 0;
  ASSERT_TRUE(PumpUntil([&] { return !page && extractor.PendingCopies() == 0; }, deepest));
  leave.stop();
  EXPECT_TRUE(gone.answers.empty());
  ASSERT_EQ(next.answers.size(), 1u);
  EXPECT_EQ(next.answers[0].first, 1);
  EXPECT_EQ(FilesInCache(course), std::vector<std::string>{"next.avi"});
  EXPECT_FALSE(cache.IsCached("clip.avi"));
  EXPECT_EQ(deepest, 0);

  // The course closing gives up what is under way, and tells nobody.
  auto last = std::make_shared<int>(0);
  ExtractReports closing;
  extractor.Request(cache, &course.pmt, course.path, "clip.avi", last, closing.Ready());
  bool cancelled = false;
  QTimer close;
  QObject::connect(&close, &QTimer::timeout, [&] {
    if (cancelled || FilesInCache(course).size() != 2) return;
    extractor.CancelAll();
    cancelled = true;
  });
  close.start(0);
  ASSERT_TRUE(PumpUntil([&] { return cancelled; }, deepest));
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(closing.answers.empty());
  EXPECT_EQ(FilesInCache(course), std::vector<std::string>{"next.avi"});
  EXPECT_EQ(extractor.PendingCopies(), 0u);
  CloseCourseCache(cache);
}

TEST(MediaExtractorTest, AFailedCopyReportsFailureOnceAndLeavesNoPartialFile) {
  Course course({{"clip.avi", Pattern(300000)}});
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, course.path));
  QWidget view;
  CMediaExtractor extractor(&view);
  auto owner = std::make_shared<int>(0);
  ExtractReports reports;
  int deepest = 0;
  {
    copytest::FileSizeLimit limit(200000);
    extractor.Request(cache, &course.pmt, course.path, "clip.avi", owner, reports.Ready());
    ASSERT_TRUE(PumpUntil([&] { return !reports.answers.empty(); }, deepest));
  }
  ASSERT_EQ(reports.answers.size(), 1u);
  EXPECT_EQ(reports.answers[0], (std::pair<BOOL, std::string>{0, "clip.avi"}));
  EXPECT_TRUE(FilesInCache(course).empty());
  EXPECT_FALSE(cache.IsCached("clip.avi"));
  CloseCourseCache(cache);
}

// A copy whose own file cannot be written (a full disk, here a limit on file sizes) or put in
// place (a folder planted under the clip's cache name) names that file and the system's reason,
// once for a page's clips that all fail; each clip's page hears of its failure. A copy that fails
// for the course's sake is no such failure (AFailedCopyReportsFailureOnceAndLeavesNoPartialFile
// cuts a sub-file short in the modal copy).
TEST(MediaExtractorTest, ACopysFileThatCannotBeMadeIsNamedOnceWithTheSystemsReason) {
  struct Case {
    const char* what;
    bool sizeLimit;
    bool plantedFolders;
    int error;  // the system's reason, or 0 for the planted folder
  };
  const Case cases[] = {
      {"writes past the file size limit", true, false, EFBIG},
      {"folders under the clips' cache names", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course course({{"one.avi", Pattern(300000)}, {"two.avi", Pattern(300000)}});
    CMultimediaCache cache;
    ASSERT_TRUE(OpenCourseCache(cache, course.path));
    const std::string folder = course.dir + "/Course.vcc.cache/";
    if (c.plantedFolders) {
      fs::create_directories(folder + "one.avi");
      fs::create_directories(folder + "two.avi");
    }
    testing_support::CapturedMessages boxes;
    QWidget view;
    CMediaExtractor extractor(&view);
    auto owner = std::make_shared<int>(0);
    ExtractReports reports;
    {
      std::unique_ptr<copytest::FileSizeLimit> limit;
      if (c.sizeLimit) limit = std::make_unique<copytest::FileSizeLimit>(200000);
      extractor.Request(cache, &course.pmt, course.path, "one.avi", owner, reports.Ready());
      extractor.Request(cache, &course.pmt, course.path, "two.avi", owner, reports.Ready());
      ASSERT_TRUE(testing_support::RunUntil([&] { return reports.answers.size() == 2 && !boxes.boxes.empty(); }, 30000))
          << reports.answers.size() << " answers, " << boxes.boxes.size() << " boxes";
    }
    // Whatever else was posted has run.
    for (int turn = 0; turn < 50; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(reports.answers, (std::vector<std::pair<BOOL, std::string>>{{0, "one.avi"}, {0, "two.avi"}}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string reason = c.error ? std::strerror(c.error) : "Something that is not a file of the cache has that name.";
    EXPECT_EQ(boxes.boxes[0].text, Utf8AsCp1252("Can't create " + folder + "one.avi.\n" + reason));
    EXPECT_FALSE(cache.IsCached("one.avi"));
    EXPECT_FALSE(cache.IsCached("two.avi"));
    // No half copy stays; a planted folder is not the program's to remove.
    std::vector<std::string> left = FilesInCache(course);
    std::sort(left.begin(), left.end());
    const std::vector<std::string> planted{"one.avi", "two.avi"};
    EXPECT_EQ(left, c.plantedFolders ? planted : std::vector<std::string>());
    CloseCourseCache(cache);
  }
}

// The message is a text of the program (Windows-1252, as every message box takes it), while the
// cache file's name is the desktop's UTF-8 and the system's reason comes in the learner's language
// and the locale's characters: both are shown as their letters, whatever the folder beside the
// course is called and whatever the language.
TEST(MediaExtractorTest, ACopysFileThatCannotBeMadeIsNamedInItsLettersAndTheLearnersLanguage) {
  struct Case {
    const char* what;
    const char* language;  // the desktop's, or nullptr for the C locale
    bool sizeLimit;        // else a folder planted under the clip's cache name
  };
  const Case cases[] = {
      {"German desktop, the file size limit", "de", true},
      {"French desktop, the file size limit", "fr", true},
      {"C locale, the file size limit", nullptr, true},
      {"German desktop, a planted folder", "de", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<testenv::DesktopLocale> desktop;
    if (c.language) {
      desktop.emplace(c.language);
      if (!desktop->Active()) CORVANE_SKIP_UNLESS_CI(desktop->Why());
    }
    // A folder the learner named with an accented letter, and a quote of another script.
    const std::string folder = testenv::MakeTempDir("course") + "/\xC3\x9C" "bung \xE2\x80\x9E" "1\xE2\x80\x9C";
    fs::create_directories(folder);
    Course course(folder, {{"one.avi", Pattern(300000)}});
    CMultimediaCache cache;
    ASSERT_TRUE(OpenCourseCache(cache, course.path));
    const std::string cacheFile = folder + "/Course.vcc.cache/one.avi";
    if (!c.sizeLimit) fs::create_directories(cacheFile);
    testing_support::CapturedMessages boxes;
    QWidget view;
    CMediaExtractor extractor(&view);
    auto owner = std::make_shared<int>(0);
    ExtractReports reports;
    {
      std::unique_ptr<copytest::FileSizeLimit> limit;
      if (c.sizeLimit) limit = std::make_unique<copytest::FileSizeLimit>(200000);
      extractor.Request(cache, &course.pmt, course.path, "one.avi", owner, reports.Ready());
      ASSERT_TRUE(testing_support::RunUntil([&] { return reports.answers.size() == 1 && !boxes.boxes.empty(); }, 30000))
          << reports.answers.size() << " answers, " << boxes.boxes.size() << " boxes";
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The system's reason as the C library gives it in this locale (UTF-8 here).
    const std::string reason =
        c.sizeLimit ? std::string(std::strerror(EFBIG)) : "Something that is not a file of the cache has that name.";
    EXPECT_EQ(boxes.boxes[0].text, Utf8AsCp1252("Can't create " + cacheFile + ".\n" + reason));
    CloseCourseCache(cache);
  }
}

// Another copy of the program holds the cache's lock: the copy is made meanwhile and listed once
// the lock is free, and nothing waits for the lock inside the event loop.
TEST(MediaExtractorTest, ALockHeldByAnotherCopyOfTheProgramIsWaitedForWithoutHoldingTheEventLoop) {
  Course course({{"clip.avi", Pattern(300000)}});
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, course.path));
  OtherCopyLock other(course.dir + "/Course.vcc.cache/mmcache.idx");
  ASSERT_TRUE(other.held);
  QWidget view;
  CMediaExtractor extractor(&view);
  auto owner = std::make_shared<int>(0);
  ExtractReports reports;
  extractor.Request(cache, &course.pmt, course.path, "clip.avi", owner, reports.Ready());
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 10) other.Release();
  });
  timer.start(20);
  int deepest = 0;
  ASSERT_TRUE(PumpUntil([&] { return !reports.answers.empty(); }, deepest));
  EXPECT_GE(ticks, 10);
  EXPECT_EQ(deepest, 0);
  ASSERT_EQ(reports.answers.size(), 1u);
  EXPECT_EQ(reports.answers[0].first, 1);
  EXPECT_EQ(testenv::ReadFileBytes(reports.answers[0].second), Pattern(300000));
  EXPECT_TRUE(cache.IsCached("clip.avi"));
  CloseCourseCache(cache);
}

namespace {

// The opens of one file by any process, as the kernel reports them.
class OpensOfFile {
 public:
  explicit OpensOfFile(const std::string& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    m_watching = m_fd >= 0 && ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN) >= 0;
  }
  ~OpensOfFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  OpensOfFile(const OpensOfFile&) = delete;
  OpensOfFile& operator=(const OpensOfFile&) = delete;
  bool Watching() const { return m_watching; }
  // The opens since the watch began.
  int Count() {
    alignas(inotify_event) char events[4096];
    for (ssize_t got; m_fd >= 0 && (got = ::read(m_fd, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->mask & IN_OPEN) ++m_count;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return m_count;
  }

 private:
  int m_fd;
  bool m_watching = false;
  int m_count = 0;
};

}  // namespace

// Another copy of the program (a process of its own) holds the cache's lock when a page asks for
// its first clip: the cache is not even open yet. The interface goes on (the event loop runs at
// this level, never in a loop inside it) while the open is tried again from the copy's timer, and
// the clip is copied and listed once the lock is let go. Also once a document copy has made the
// cache's lock waits pump events. Judged by the order of what happened (the tries at the index
// as the kernel saw them), whenever the timers fire.
TEST(MediaExtractorTest, ACacheHeldByAnotherProcessWhenItOpensIsTriedAgainFromTheCopysTimer) {
  struct Case {
    const char* what;
    bool afterDocumentCopy;
  } const cases[] = {{"plainly", false}, {"after a document copy", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course course({{"clip.avi", Pattern(300000)}});
    // An index as the other copy made it: the header alone ("mmC", a zero, no entries, one open).
    fs::create_directory(course.dir + "/Course.vcc.cache");
    const std::string index = course.dir + "/Course.vcc.cache/mmcache.idx";
    testenv::WriteFileBytes(index, std::string("mmC\0\0\0\0\0\1\0\0\0", 12));
    // Let go after a few seconds at the latest, for a program that would wait for it unseen.
    cachetest::OtherProcessLock other(index, 5000);
    ASSERT_TRUE(other.held);
    OpensOfFile opens(index);
    ASSERT_TRUE(opens.Watching());
    if (c.afterDocumentCopy) InstallCacheLockWait();

    CMultimediaCache cache;
    QWidget view;
    CMediaExtractor extractor(&view);
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> happened;
    auto note = [&](const std::string& what) {
      if (cache.IsOpen() && std::find(happened.begin(), happened.end(), "opened") == happened.end())
        happened.push_back("opened");
      if (!what.empty()) happened.push_back(what);
    };
    std::vector<std::pair<BOOL, std::string>> answers;
    int opensByTheRequest = -1;
    QTimer::singleShot(0, [&] {
      note("asked");
      extractor.Request(cache, &course.pmt, course.path, "clip.avi", owner, [&](BOOL extracted, const std::string& path) {
        note("answered");
        answers.emplace_back(extracted, path);
      });
      note("");
      opensByTheRequest = opens.Count();
    });
    // Each turn of the loop: once the index was tried again after the request's own try, the
    // other process lets go.
    bool released = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      note("");
      if (released || opensByTheRequest < 0 || opens.Count() <= opensByTheRequest) return;
      happened.push_back("tried again");
      note("");
      other.Release();
      released = true;
      happened.push_back("let go");
    });
    watch.start(0);
    int deepest = 0;
    ASSERT_TRUE(PumpUntil([&] { return !answers.empty(); }, deepest));
    watch.stop();
    EXPECT_GE(opensByTheRequest, 1) << "the request itself tries the index";
    // Nothing opened before the other process let go, and the answer came after.
    EXPECT_EQ(happened, (std::vector<std::string>{"asked", "tried again", "let go", "opened", "answered"}));
    EXPECT_EQ(deepest, 0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::pair<BOOL, std::string>{1, course.dir + "/Course.vcc.cache/clip.avi"}));
    EXPECT_EQ(testenv::ReadFileBytes(course.dir + "/Course.vcc.cache/clip.avi"), Pattern(300000));
    EXPECT_TRUE(cache.IsCached("clip.avi"));
    EXPECT_EQ(FilesInCache(course), std::vector<std::string>{"clip.avi"});
    CloseCourseCache(cache);
    CMultimediaCache::SetLockWaiter(nullptr);
  }
}

// The copy dialog's Cancel gives up the copies: each waiter is told that the learner gave its
// copy up (so that it can ask again when the learner asks for the clip), the dialog goes and no
// half copy stays in the cache.
TEST(MediaExtractorTest, TheCopyDialogsCancelGivesUpEveryCopyAndLeavesNothingBehind) {
  Course course({{"big.avi", Pattern(16000000)}, {"small.avi", Pattern(1000)}});
  CMultimediaCache cache;
  QWidget view;
  CMediaExtractor extractor(&view);
  auto owner = std::make_shared<int>(0);
  ExtractReports big, small;
  extractor.Request(cache, &course.pmt, course.path, "big.avi", owner, big.Ready());
  extractor.Request(cache, &course.pmt, course.path, "small.avi", owner, small.Ready());
  int deepest = 0;
  // Part of the way through the first copy, its half copy is there and the dialog shows.
  ASSERT_TRUE(PumpUntil([&] { return !FilesInCache(course).empty() && extractor.ProgressWindow(); }, deepest));
  CCopyProgressDlg* dialog = extractor.ProgressWindow();
  ASSERT_TRUE(dialog->isVisible());
  ASSERT_TRUE(dialog->CancelButton()->isEnabled());
  dialog->CancelButton()->click();
  ASSERT_TRUE(PumpUntil([&] { return extractor.PendingCopies() == 0; }, deepest));
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(extractor.ProgressWindow(), nullptr);
  using Answers = std::vector<std::pair<BOOL, std::string>>;
  EXPECT_EQ(big.answers, (Answers{{CModelView::kMediaCopyGivenUp, "big.avi"}}));
  EXPECT_EQ(small.answers, (Answers{{CModelView::kMediaCopyGivenUp, "small.avi"}}));
  EXPECT_TRUE(FilesInCache(course).empty());
  EXPECT_FALSE(cache.IsCached("big.avi"));
  EXPECT_EQ(deepest, 0);

  // A later page's clip is copied as usual.
  ExtractReports later;
  extractor.Request(cache, &course.pmt, course.path, "small.avi", owner, later.Ready());
  ASSERT_TRUE(PumpUntil([&] { return !later.answers.empty(); }, deepest));
  EXPECT_EQ(later.answers[0].first, 1);
  EXPECT_EQ(FilesInCache(course), std::vector<std::string>{"small.avi"});
  CloseCourseCache(cache);
}

namespace {

// Writes the course again at its path, as an author's rebuild does, with new sub-files.
void Rebuild(Course& course, std::initializer_list<std::pair<std::string, std::string>> subfiles) {
  course.pmt.Close();
  coursebuilder::CourseBuilder builder;
  builder.SetAutoBookList(false);
  for (const auto& [name, bytes] : subfiles) EXPECT_TRUE(builder.AddSubfile(name, bytes)) << builder.Error();
  std::string error;
  EXPECT_TRUE(builder.Write(course.path, error)) << error;
  EXPECT_TRUE(course.pmt.OpenFile(course.path, 0) && course.pmt.LoadTables());
}

// The two roads a clip takes into the cache: the copy that waits, and the copy a slice at a time.
using ExtractRoad = std::function<BOOL(CMultimediaCache&, Course&, const std::string&, std::string&)>;

BOOL ExtractWaiting(CMultimediaCache& cache, Course& course, const std::string& name, std::string& path) {
  return ExtractMediaToCache(cache, &course.pmt, course.path, name, path, nullptr);
}

BOOL ExtractInSlices(CMultimediaCache& cache, Course& course, const std::string& name, std::string& path) {
  QWidget view;
  CMediaExtractor extractor(&view);
  auto owner = std::make_shared<int>(0);
  ExtractReports reports;
  extractor.Request(cache, &course.pmt, course.path, name, owner, reports.Ready());
  int deepest = 0;
  if (!PumpUntil([&] { return !reports.answers.empty(); }, deepest)) return 0;
  path = reports.answers.front().second;
  return reports.answers.front().first;
}

}  // namespace

TEST(MediaExtractionTest, ARebuiltCourseGetsItsNewClipWhileAPlayerOfTheOldBuildKeepsItsOwn) {
  const std::vector<std::pair<const char*, ExtractRoad>> roads = {{"waiting", ExtractWaiting},
                                                                  {"in slices", ExtractInSlices}};
  for (const auto& [road, extract] : roads) {
    // Old and new clips of one length: only what the sub-file holds tells the builds apart.
    const std::string oldClip = Pattern(300000);
    std::string newClip = oldClip;
    for (size_t i = 0; i < newClip.size(); i += 4096) newClip[i] = static_cast<char>(~newClip[i]);
    Course course({{"media\\clip.avi", oldClip}});
    CMultimediaCache oldPlayer;
    std::string oldPath;
    ASSERT_TRUE(extract(oldPlayer, course, "media\\clip.avi", oldPath)) << road;
    ASSERT_TRUE(testenv::ReadFileBytes(oldPath) == oldClip) << road;
    // The old build's player is showing its clip.
    const int showing = ::open(oldPath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(showing, 0);

    Rebuild(course, {{"media\\clip.avi", newClip}});
    CMultimediaCache newPlayer;
    std::string newPath;
    ASSERT_TRUE(extract(newPlayer, course, "media\\clip.avi", newPath)) << road;
    EXPECT_TRUE(testenv::ReadFileBytes(newPath) == newClip) << road << ": the cache holds the old build's clip";
    // The clip the old player shows was not written over.
    std::string shown(oldClip.size() + 1, '\0');
    EXPECT_EQ(::pread(showing, shown.data(), shown.size(), 0), static_cast<ssize_t>(oldClip.size())) << road;
    shown.resize(oldClip.size());
    EXPECT_TRUE(shown == oldClip) << road << ": the old player's clip was written over";
    ::close(showing);
    CloseCourseCache(newPlayer);
    CloseCourseCache(oldPlayer);
  }
}

TEST(MediaExtractionTest, ACacheLeftByAnEndedPlayerGivesARebuiltCourseItsNewClip) {
  const std::vector<std::pair<const char*, ExtractRoad>> roads = {{"waiting", ExtractWaiting},
                                                                  {"in slices", ExtractInSlices}};
  for (const auto& [road, extract] : roads) {
    Course course({{"clip.avi", "first build's clip"}});
    {
      // Ended without counting itself out (killed): its index and clip stay beside the course.
      CMultimediaCache killed;
      std::string path;
      ASSERT_TRUE(extract(killed, course, "clip.avi", path)) << road;
    }
    Rebuild(course, {{"clip.avi", "second build's clip"}});
    CMultimediaCache next;
    std::string path;
    ASSERT_TRUE(extract(next, course, "clip.avi", path)) << road;
    EXPECT_EQ(testenv::ReadFileBytes(path), "second build's clip") << road;
    CloseCourseCache(next);
  }
}

namespace {

// Runs tar with the arguments given; true when it succeeded.
bool RunTar(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> all = {"tar"};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::execvp("tar", argv.data());
    ::_exit(127);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// An author rebuilds a course twice within one second, the second time with a new clip of the same
// length, and delivers each build as a tar archive, which sets the course file's time back to the
// archived one. The second archive unpacked over the first, where a killed player left its cache,
// plays the new clip: whether tar writes the course in place or as a new file.
TEST(MediaExtractionTest, ACourseRebuiltInOneSecondAndUnpackedByTarGivesItsNewClip) {
  const std::string oldClip = Pattern(300000);
  std::string newClip = oldClip;
  for (size_t i = 0; i < newClip.size(); i += 4096) newClip[i] = static_cast<char>(~newClip[i]);
  for (const char* mode : {"--overwrite", "--unlink-first"}) {
    SCOPED_TRACE(mode);
    const std::string work = testenv::MakeTempDir("tar-builds");
    const std::string firstDir = work + "/first", secondDir = work + "/second", played = work + "/played";
    for (const std::string& d : {firstDir, secondDir, played}) ASSERT_TRUE(fs::create_directories(d));
    // The two builds within one second, as their sub-files' directory times tell.
    bool oneSecond = false;
    for (int attempt = 0; attempt < 5 && !oneSecond; ++attempt) {
      Course first(firstDir, {{"clip.avi", oldClip}});
      Course second(secondDir, {{"clip.avi", newClip}});
      oneSecond = CourseSubfileBuild(&first.pmt, "clip.avi").time == CourseSubfileBuild(&second.pmt, "clip.avi").time;
    }
    ASSERT_TRUE(oneSecond);
    ASSERT_EQ(fs::file_size(firstDir + "/Course.vcc"), fs::file_size(secondDir + "/Course.vcc"));
    // Written in the same second: the archives carry one time.
    const auto when = fs::last_write_time(firstDir + "/Course.vcc");
    fs::last_write_time(secondDir + "/Course.vcc", when);
    ASSERT_TRUE(RunTar({"-C", firstDir, "-cf", work + "/first.tar", "Course.vcc"}));
    ASSERT_TRUE(RunTar({"-C", secondDir, "-cf", work + "/second.tar", "Course.vcc"}));

    const std::string course = played + "/Course.vcc";
    ASSERT_TRUE(RunTar({"-C", played, "-xf", work + "/first.tar"}));
    {
      CPmtFile pmt;
      ASSERT_TRUE(pmt.OpenFile(course, 0) && pmt.LoadTables());
      // Killed while it played: its index and clip stay beside the course.
      CMultimediaCache killed;
      std::string path;
      ASSERT_TRUE(ExtractMediaToCache(killed, &pmt, course, "clip.avi", path, nullptr));
      ASSERT_TRUE(testenv::ReadFileBytes(path) == oldClip);
    }
    ASSERT_TRUE(RunTar({"-C", played, mode, "-xf", work + "/second.tar"}));
    CPmtFile pmt;
    ASSERT_TRUE(pmt.OpenFile(course, 0) && pmt.LoadTables());
    CMultimediaCache next;
    std::string path;
    ASSERT_TRUE(ExtractMediaToCache(next, &pmt, course, "clip.avi", path, nullptr));
    EXPECT_TRUE(testenv::ReadFileBytes(path) == newClip) << "the cache gives the first build's clip";
    CloseCourseCache(next);
  }
}

namespace {

// The id of a process that has ended: a child that exits at once, waited for.
int EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<int>(child);
}

}  // namespace

TEST(MediaExtractorTest, ACopyCutShortByTheProgramsEndLeavesNothingBesideTheCourse) {
  const std::string bytes = Pattern(8000000);
  Course course({{"big.avi", bytes}});
  CMultimediaCache cache;
  QWidget view;
  CMediaExtractor extractor(&view);
  auto owner = std::make_shared<int>(0);
  ExtractReports reports;
  extractor.Request(cache, &course.pmt, course.path, "big.avi", owner, reports.Ready());
  // Half way through, the half copy is there beside the course.
  int deepest = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::vector<std::string> files = FilesInCache(course);
        return files.size() == 1 && files[0].rfind("big.avi.part", 0) == 0 && fs::file_size(course.dir + "/Course.vcc.cache/" + files[0]) > 0;
      },
      deepest));
  ASSERT_TRUE(reports.answers.empty());
  // The display went away: the program ends through exit(), which closes what caches are open.
  CloseEveryCourseCache();
  EXPECT_FALSE(fs::exists(course.dir + "/Course.vcc.cache"));
  extractor.CancelAll();
}

TEST(MediaExtractionTest, AFolderBesideTheCourseHoldingOnlyEndedPlayersHalfCopiesIsTakenAgain) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // left in the folder before the run
    bool taken;  // the run uses the folder beside the course (and what was in it went)
  };
  const std::string ended = std::to_string(EndedProcessId());
  const std::string running = std::to_string(::getppid());
  const std::vector<Case> cases = {
      {"one ended player's half copy", {{"big.avi.part" + ended + "-0", "half"}}, true},
      {"two half copies of ended players", {{"big.avi.part" + ended + "-0", "half"}, {"a.avi.part" + ended + "-7", "x"}}, true},
      {"a running player's half copy", {{"big.avi.part" + running + "-0", "half"}}, false},
      {"an author's own file beside a half copy", {{"big.avi.part" + ended + "-0", "half"}, {"notes.txt", "mine"}}, false},
  };
  for (const Case& c : cases) {
    Course course({{"clip.avi", "the clip"}});
    const std::string folder = course.dir + "/Course.vcc.cache";
    fs::create_directory(folder);
    for (const auto& [name, bytes] : c.files) testenv::WriteFileBytes(folder + "/" + name, bytes);
    CMultimediaCache cache;
    std::string path;
    ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "clip.avi", path, nullptr)) << c.what;
    EXPECT_EQ(testenv::ReadFileBytes(path), "the clip") << c.what;
    EXPECT_EQ(cache.GetCacheDir() == folder, c.taken) << c.what;
    for (const auto& [name, bytes] : c.files)
      EXPECT_EQ(fs::exists(folder + "/" + name), !c.taken || name.find(".part") == std::string::npos) << c.what << name;
    CloseCourseCache(cache);
    EXPECT_EQ(fs::exists(folder), !c.taken) << c.what;
  }
}

TEST(MediaExtractionTest, FallbackCachesOfKilledPlayersGoWhenAPlayerStarts) {
  Course killed({{"clip.avi", "killed player's clip"}}, "Killed.vcc");
  Course running({{"clip.avi", "running player's clip"}}, "Running.vcc");
  // Both caches are opened in the private place, as when the folder beside the course was given up.
  auto fallback = [](const Course& course) { return platform::PrivateTempDir() + "/" + CourseCacheTitle(course.path); };
  std::string killedPath, runningPath;
  {
    CMultimediaCache cache;
    ASSERT_TRUE(TryOpenCourseCache(cache, killed.path, false) == 1);
    ASSERT_TRUE(ExtractMediaToCache(cache, &killed.pmt, killed.path, "clip.avi", killedPath, nullptr));
    // Gone without counting itself out, as kill -9 leaves it.
  }
  CMultimediaCache stillRunning;
  ASSERT_TRUE(TryOpenCourseCache(stillRunning, running.path, false) == 1);
  ASSERT_TRUE(ExtractMediaToCache(stillRunning, &running.pmt, running.path, "clip.avi", runningPath, nullptr));
  ASSERT_EQ(fs::path(killedPath).parent_path(), fs::path(fallback(killed)));
  ASSERT_TRUE(fs::exists(killedPath));
  const std::string stranger = platform::PrivateTempDir() + "/notes-0123456789abcdef";
  fs::create_directory(stranger);
  testenv::WriteFileBytes(stranger + "/mmcache.idx", "not a cache of ours");

  // The cache the running player holds is another process's: its descriptor is the one that
  // holds the open lock, so the sweep runs in a child of its own.
  const pid_t child = ::fork();
  if (child == 0) {
    cachetest::CloseInheritedDescriptors({});
    ClearEndedFallbackCaches();
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(fallback(killed)));
  EXPECT_EQ(testenv::ReadFileBytes(runningPath), "running player's clip");
  EXPECT_EQ(testenv::ReadFileBytes(stranger + "/mmcache.idx"), "not a cache of ours");
  CloseCourseCache(stillRunning);
  EXPECT_FALSE(fs::exists(fallback(running)));
  fs::remove_all(stranger);
}

TEST(MediaExtractionTest, ClipsOfDeepAndLatin1FoldersAreCopiedWhereTheirNamesCanBeOpened) {
  struct Case {
    const char* what;
    std::string folder;  // below the test's own folder
    std::string name;    // the sub-file's name, as the course stores it (Windows-1252)
  };
  // A German-named folder tree of about 240 bytes, as a learner's documents are filed.
  std::string deep;
  while (deep.size() < 230) deep += "Schulungsunterlagen f\xC3\xBCr Mitarbeiter/";
  const std::string longName = std::string(200, 'k') + "\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF\xFC\xE4\xF6\xDF.avi";
  // A folder so deep that a long clip name beside the course would pass the system's longest path.
  std::string deepest;
  while (deepest.size() < 3950) deepest += std::string(200, 'd') + "/";
  const std::vector<Case> cases = {
      {"a folder too deep for a long cache name beside it", deepest, "clip " + std::string(225, 'x') + ".avi"},
      {"a 240-byte accented folder", deep, "Einf\xFChrung.avi"},
      {"a 240-byte accented folder and a long name", deep, "clip " + std::string(230, 'x') + ".avi"},
      {"a name of 255 bytes whose accents take two bytes each", "plain", longName},
      {"a Latin-1 folder", "Sch\xFCler", "intro.avi"},
      {"a Latin-1 folder and an accented name", "Sch\xFCler/\xC4rger", "\xDC" "bung.avi"},
  };
  const std::vector<std::pair<const char*, ExtractRoad>> roads = {{"waiting", ExtractWaiting},
                                                                  {"in slices", ExtractInSlices}};
  for (const Case& c : cases) {
    for (const auto& [road, extract] : roads) {
      ASSERT_LE(c.name.size(), 255u) << c.what;
      const std::string clip = std::string(c.what) + " " + road;
      const std::string dir = testenv::MakeTempDir("deep") + "/" + c.folder;
      fs::create_directories(dir);
      Course course(dir, {{c.name, clip}});
      CMultimediaCache cache;
      std::string path;
      testing_support::CapturedMessages boxes;
      ASSERT_TRUE(extract(cache, course, c.name, path)) << c.what << road;
      // The players open a clip by its name as text: Qt's own reading of the path finds it.
      const QString asText = QString::fromUtf8(path.c_str());
      EXPECT_EQ(asText.toUtf8().toStdString(), path) << c.what << road << " is not text: " << path;
      QFile file(asText);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.what << road << path;
      EXPECT_EQ(file.readAll().toStdString(), clip) << c.what << road;
      EXPECT_TRUE(boxes.boxes.empty()) << c.what << road;
      // Found again, without a copy, by a second request.
      testenv::WriteFileBytes(path, "already here");
      std::string again;
      ASSERT_TRUE(extract(cache, course, c.name, again)) << c.what << road;
      EXPECT_EQ(again, path) << c.what << road;
      EXPECT_EQ(testenv::ReadFileBytes(path), "already here") << c.what << road;
      CloseCourseCache(cache);
    }
  }
}
