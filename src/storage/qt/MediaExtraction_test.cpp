#include "storage/qt/MediaExtraction.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "foundation/testing/ScopedAnswers.h"
#include "storage/CacheTestSupport.h"
#include "storage/CourseCache.h"
#include "storage/qt/CopyTestSupport.h"

namespace fs = std::filesystem;
using copytest::Course;
using copytest::Pattern;

namespace {

using cachetest::OtherCopyLock;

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
  const std::string folder = course.dir + "/Course";
  EXPECT_EQ(path, folder + "/media_clip.avi");
  EXPECT_EQ(testenv::ReadFileBytes(path), bytes);
  const std::string index = folder + "/mmcache.idx";
  EXPECT_EQ(fs::file_size(index), 12u + 520u);

  // The second time nothing is copied: what is in the cache file stays as it is.
  testenv::WriteFileBytes(path, "already here");
  std::string again;
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "media\\clip.avi", again, nullptr));
  EXPECT_EQ(again, path);
  EXPECT_EQ(testenv::ReadFileBytes(path), "already here");
  EXPECT_EQ(fs::file_size(index), 12u + 520u);

  std::string midi;
  ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, "theme.mid", midi, nullptr));
  EXPECT_EQ(fs::file_size(index), 12u + 2 * 520u);
  EXPECT_EQ(cache.GetLockDepth(), 0);

  CloseCourseCache(cache);
  EXPECT_FALSE(fs::exists(folder));
}

TEST(MediaExtractionTest, AMissingSubfileExtractsNothing) {
  Course course({{"clip.avi", "x"}});
  CMultimediaCache cache;
  std::string path;
  EXPECT_FALSE(ExtractMediaToCache(cache, &course.pmt, course.path, "other.avi", path, nullptr));
  EXPECT_FALSE(fs::exists(course.dir + "/Course/other.avi"));
  EXPECT_EQ(fs::file_size(course.dir + "/Course/mmcache.idx"), 12u);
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
  EXPECT_EQ(path, course.dir + "/Course/clip.avi");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(cache.IsCached("clip.avi"));
  EXPECT_EQ(fs::file_size(course.dir + "/Course/mmcache.idx"), 12u);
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
  fs::create_directory(course.dir + "/Course");
  fs::create_symlink(victim, course.dir + "/Course/linked.avi");

  CMultimediaCache cache;
  for (const char* name : {"..\\..\\escape.avi", "../up.avi", "linked.avi"}) {
    std::string path;
    ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, course.path, name, path, nullptr)) << name;
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(course.dir + "/Course")) << name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << name;
  }
  EXPECT_EQ(testenv::ReadFileBytes(victim), "keep");
  EXPECT_FALSE(fs::exists(course.dir + "/escape.avi"));
  EXPECT_FALSE(fs::exists(fs::path(course.dir).parent_path() / "escape.avi"));
  EXPECT_EQ(testenv::ReadFileBytes(course.dir + "/Course/linked.avi"), "cached");
  CloseCourseCache(cache);
  EXPECT_EQ(testenv::ReadFileBytes(victim), "keep");
  EXPECT_FALSE(fs::exists(course.dir + "/Course"));
}

TEST(MediaExtractionTest, WaitingForTheLockKeepsPainting) {
  Course course({{"clip.avi", "frames"}});
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, course.path));
  OtherCopyLock other(course.dir + "/Course/mmcache.idx");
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
  const std::string folder = course.dir + "/Course";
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
  ASSERT_EQ(index.size(), 12u + 2 * 520u);
  for (int i = 0; i < 2; ++i) {
    const std::string cachePath(index.c_str() + 12 + 520 * i + 264);
    EXPECT_EQ(fs::path(cachePath).parent_path(), fs::path(folder)) << cachePath;
  }
  CloseCourseCache(cache);
}

// Opened through a path relative to the working folder, the course's cache still names its files
// from the root, so a later run started elsewhere finds them.
TEST(MediaExtractionTest, ARelativeCoursePathGivesCacheFilesNamedFromTheRoot) {
  Course course({{"clip.avi", "frames"}});
  CMultimediaCache cache;
  std::string path;
  {
    WorkingFolder inside(course.dir);
    ASSERT_TRUE(ExtractMediaToCache(cache, &course.pmt, "Course.vcc", "clip.avi", path, nullptr));
  }
  EXPECT_EQ(path, course.dir + "/Course/clip.avi");
  EXPECT_EQ(testenv::ReadFileBytes(path), "frames");
  CloseCourseCache(cache);
  EXPECT_FALSE(fs::exists(course.dir + "/Course"));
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
  EXPECT_EQ(fs::file_size(course.dir + "/Course/mmcache.idx"), 12u + 520u);
  CloseCourseCache(cache);
}
