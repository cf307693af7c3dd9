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
