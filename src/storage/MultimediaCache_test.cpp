#include "storage/MultimediaCache.h"

#include <fcntl.h>
#include <sched.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "platform/PrivateTemp.h"
#include "platform/ProfileStore.h"
#include "storage/CacheTestSupport.h"
#include "storage/CourseCache.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

MMCacheHeader HeaderOf(const std::string& indexPath) {
  const std::string bytes = testenv::ReadFileBytes(indexPath);
  MMCacheHeader h;
  h.count = -99;
  MMCacheHeader::Decode(bytes.data(), bytes.size(), h);
  return h;
}

std::string Entry(int32_t use, int32_t date, const std::string& source, const std::string& path) {
  MMCacheEntry e;
  e.useCount = use;
  e.date = date;
  e.sourceName = source;
  e.cachePath = path;
  return e.Encode();
}

std::string Header(int32_t count, int32_t open) {
  MMCacheHeader h;
  h.count = count;
  h.openCount = open;
  return h.Encode();
}

// A cache folder with an index in it.
struct CacheDir {
  CacheDir() {
    root = testenv::MakeTempDir("mmcache");
    folder = root + "/course";
    fs::create_directory(folder);
    index = folder + "/" + kMMCacheIndexName;
  }
  // A new index, opened.
  void CreateAndOpen(CMultimediaCache& cache) const {
    cache.SetCacheDir(folder);
    ASSERT_TRUE(cache.Create(index));
    ASSERT_TRUE(cache.Open(index));
  }
  std::string root, folder, index;
};

// Waits without time passing and counts the waits; a test can act at a given wait.
struct CountingWaiter {
  explicit CountingWaiter(std::function<void(int)> atWait = nullptr) : act(std::move(atWait)) {
    CMultimediaCache::SetLockWaiter([this](int ms) {
      ++waits;
      lastMs = ms;
      if (act) act(waits);
    });
  }
  ~CountingWaiter() { CMultimediaCache::SetLockWaiter(nullptr); }
  int waits = 0;
  int lastMs = 0;
  std::function<void(int)> act;
};

using cachetest::OtherCopyLock;
using cachetest::Utf8AsCp1252;

}  // namespace

TEST(MultimediaCacheTest, CreateWritesAnEmptyTwelveByteHeaderAndRefusesAnExistingFile) {
  CacheDir d;
  CMultimediaCache cache;
  ASSERT_TRUE(cache.Create(d.index));
  EXPECT_EQ(testenv::ReadFileBytes(d.index), std::string("mmC\0\0\0\0\0\0\0\0\0", 12));
  EXPECT_FALSE(cache.Create(d.index));  // the file exists now
  ASSERT_TRUE(cache.Open(d.index));
  EXPECT_FALSE(cache.Create(d.folder + "/other.idx"));  // an index is open
  EXPECT_FALSE(fs::exists(d.folder + "/other.idx"));
}

TEST(MultimediaCacheTest, OpenCountsInAndAMissAddsOneEntryOf568Bytes) {
  CacheDir d;
  CMultimediaCache::SetDateSource([] { return CMultimediaCache::MakeDate(2000, 6, 23); });
  {
    CMultimediaCache cache;
    d.CreateAndOpen(cache);
    EXPECT_EQ(HeaderOf(d.index).openCount, 1);
    std::string path;
    ASSERT_TRUE(cache.GetCachedFile("C:\\Temp\\clip.avi", path, 0));
    EXPECT_EQ(path, d.folder + "/C_Temp_clip.avi");

    const std::string bytes = testenv::ReadFileBytes(d.index);
    ASSERT_EQ(bytes.size(), 12u + 568u);
    EXPECT_EQ(bytes.substr(0, 12), Header(1, 1));
    EXPECT_EQ(bytes.substr(12, 8), std::string("\x01\0\0\0\x17\x06\xD0\x07", 8));  // use 1, 0x07D00617
    EXPECT_EQ(bytes.substr(20, 17), std::string("C:\\Temp\\clip.avi\0", 17));
    EXPECT_EQ(bytes.substr(276, path.size() + 1), path + '\0');
    // No build given: the 48 bytes of the build behind the names are zero.
    EXPECT_EQ(bytes.substr(532), std::string(48, '\0'));
    EXPECT_TRUE(cache.Close(0));
  }
  CMultimediaCache::SetDateSource(nullptr);
  EXPECT_EQ(HeaderOf(d.index).openCount, 0);
}

TEST(MultimediaCacheTest, DatesPackYearMonthAndDay) {
  EXPECT_EQ(CMultimediaCache::MakeDate(2000, 6, 23), 0x7D00617);
  EXPECT_EQ(CMultimediaCache::DateToDays(CMultimediaCache::MakeDate(1970, 1, 1)), 0);
  EXPECT_EQ(CMultimediaCache::DateToDays(CMultimediaCache::MakeDate(2000, 3, 1)) -
                CMultimediaCache::DateToDays(CMultimediaCache::MakeDate(2000, 2, 28)),
            2);  // a leap year
}

TEST(MultimediaCacheTest, TheSameSourceTwiceGivesThePathAgainWithUseCountTwo) {
  CacheDir d;
  CMultimediaCache cache;
  d.CreateAndOpen(cache);
  std::string first, second;
  ASSERT_TRUE(cache.GetCachedFile("media\\intro.mpg", first, 0));
  EXPECT_TRUE(cache.IsCached("media\\intro.mpg"));
  ASSERT_TRUE(cache.GetCachedFile("media\\intro.mpg", second, 0));
  EXPECT_EQ(first, second);
  ASSERT_EQ(cache.GetEntries().size(), 1u);
  EXPECT_EQ(cache.GetEntries()[0].useCount, 2);
  // The hit is in the file as well, so a later lock that reads the index again keeps it.
  ASSERT_TRUE(cache.Lock());
  EXPECT_EQ(cache.GetEntries()[0].useCount, 2);
  cache.Unlock();
  EXPECT_FALSE(cache.IsCached("media\\outro.mpg"));
}

TEST(MultimediaCacheTest, CacheNamesStayPlainNamesInsideTheFolder) {
  struct Case {
    const char* source;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\Temp\\clip.avi", "C_Temp_clip.avi"},
      {"clip.avi", "clip.avi"},
      {":first.avi", ":first.avi"},          // a colon in front stays
      {"a:b:c.mid", "ab:c.mid"},             // only the first colon goes
      {"..\\..\\etc\\passwd", "______etc_passwd"},
      {"../../home/victim/.bashrc", "______home_victim_.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"..", "__"},
      {".", "_"},
      {"...", "__."},
      {"C:..", "C__"},
      {"mmcache.idx", "_mmcache.idx"},       // never the index itself
      {"sub\\mmcache.idx", "sub_mmcache.idx"},
  };
  CMultimediaCache cache;
  cache.SetCacheDir("/srv/courses/demo/");
  for (const Case& c : cases) {
    std::string path;
    cache.MakeCacheName(c.source, path);
    EXPECT_EQ(path, std::string("/srv/courses/demo/") + c.name) << c.source;
    EXPECT_TRUE(cache.IsCacheFilePath(path)) << c.source;
    EXPECT_EQ(fs::path(path).lexically_normal().parent_path(), fs::path("/srv/courses/demo")) << c.source;
  }
  // A sub-file's name is course text (Windows-1252); its cache file is named as the desktop names it.
  for (const std::string source : {"\xDC" "bung.avi", "C:\\Kurse\\Sch\xFC" "ler\\\x80 5.mid"}) {
    std::string path;
    cache.MakeCacheName(source, path);
    std::string wanted = source;
    if (const size_t colon = wanted.find(':'); colon != std::string::npos) wanted.erase(colon, 1);
    std::replace(wanted.begin(), wanted.end(), '\\', '_');
    EXPECT_EQ(path, "/srv/courses/demo/" + testenv::IconvCp1252ToUtf8(wanted)) << path;
    EXPECT_TRUE(cache.IsCacheFilePath(path)) << path;
  }
}

TEST(MultimediaCacheTest, OnlyPlainNamesDirectlyInTheFolderCountAsCacheFiles) {
  CacheDir d;
  CMultimediaCache cache;
  cache.SetCacheDir(d.folder);
  const std::string elsewhere = d.root + "/link";
  fs::create_directory_symlink(d.folder, elsewhere);
  struct Case {
    std::string path;
    bool ours;
  };
  const Case cases[] = {
      {d.folder + "/clip.avi", true},
      {elsewhere + "/clip.avi", true},  // the same folder by another way
      {d.folder + "/../clip.avi", false},
      {d.folder + "/sub/clip.avi", false},
      {d.folder + "/..", false},
      {d.folder + "/.", false},
      {d.folder + "/", false},
      {d.folder + "/" + kMMCacheIndexName, false},
      {d.folder + "/a\\..\\b", false},
      {d.root + "/clip.avi", false},
      {"/etc/passwd", false},
      {"clip.avi", false},
  };
  for (const Case& c : cases) EXPECT_EQ(cache.IsCacheFilePath(c.path), c.ours) << c.path;
}

TEST(MultimediaCacheTest, DamagedIndexesDoNotOpenAndKeepTheirCount) {
  // Where the trace places each damage, from the layout: the 4-byte magic text, the count at
  // 4, the open count at 8, then entries of 568 bytes from 12.
  struct Case {
    const char* what;
    std::string bytes;
    const char* where;
  };
  const std::string e = Entry(1, 0, "a", "/x/a");
  ASSERT_EQ(e.size(), 568u);
  const Case cases[] = {
      {"short header", std::string("mmC\0\0", 5), "offset 0 (needs 12 bytes at offset 0, 5 remain)"},
      {"wrong magic", std::string("mmD\0", 4) + Header(0, 0).substr(4), "offset 0 (magic text differs at offset 0)"},
      {"magic without its zero", std::string("mmCC", 4) + Header(0, 0).substr(4),
       "offset 0 (magic text differs at offset 0)"},
      {"three entries, count two", Header(2, 0) + e + e + e,
       "offset 4 (entry count smaller than the entries at offset 4)"},
      {"one entry, count two", Header(2, 0) + e, "offset 580 (needs 568 bytes at offset 580, 0 remain)"},
      {"negative count", Header(-1, 0), "offset 4 (negative entry count at offset 4)"},
      {"a torn entry", Header(1, 0) + e.substr(0, 300), "offset 12 (needs 568 bytes at offset 12, 300 remain)"},
  };
  const std::string monitorPath = testenv::MakeTempDir("cache-trace") + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  for (const Case& c : cases) {
    CacheDir d;
    testenv::WriteFileBytes(d.index, c.bytes);
    CMultimediaCache cache;
    cache.SetCacheDir(d.folder);
    EXPECT_FALSE(cache.Open(d.index)) << c.what;
    EXPECT_FALSE(cache.IsOpen()) << c.what;
    EXPECT_EQ(cache.GetLockDepth(), 0) << c.what;
    EXPECT_EQ(testenv::ReadFileBytes(d.index), c.bytes) << c.what;
    const std::optional<std::string> traced = monitor.ReceiveTextFrom("CMultimediaCache: ");
    ASSERT_TRUE(traced) << c.what;
    EXPECT_EQ(*traced, "CMultimediaCache: index " + d.index + " damaged at " + c.where) << c.what;
    EXPECT_FALSE(monitor.ReceiveTextFrom("CMultimediaCache: ")) << c.what << ": said once";
  }
}

TEST(MultimediaCacheTest, AnIndexWithThreeEntriesOpensAndLoadsThem) {
  CacheDir d;
  testenv::WriteFileBytes(d.index, Header(3, 0) + Entry(4, 7, "a", d.folder + "/a") + Entry(5, 8, "b", d.folder + "/b") +
                    Entry(6, 9, "c", d.folder + "/c"));
  CMultimediaCache cache;
  cache.SetCacheDir(d.folder);
  ASSERT_TRUE(cache.Open(d.index));
  ASSERT_EQ(cache.GetEntries().size(), 3u);
  EXPECT_EQ(cache.GetEntries()[1].useCount, 5);
  EXPECT_EQ(cache.GetEntries()[1].date, 8);
  EXPECT_EQ(cache.GetEntries()[2].cachePath, d.folder + "/c");
  EXPECT_TRUE(cache.IsCached("c"));
  EXPECT_EQ(HeaderOf(d.index).openCount, 1);
}

TEST(MultimediaCacheTest, TwoOpensCountTwoAndOnlyTheLastCloseClears) {
  CacheDir d;
  CMultimediaCache first, second;
  d.CreateAndOpen(first);
  second.SetCacheDir(d.folder);
  ASSERT_TRUE(second.Open(d.index));
  EXPECT_EQ(HeaderOf(d.index).openCount, 2);
  std::string path;
  ASSERT_TRUE(first.GetCachedFile("video.avi", path, 0));
  testenv::WriteFileBytes(path, "frames");
  ASSERT_TRUE(first.Close(1));
  EXPECT_EQ(HeaderOf(d.index).openCount, 1);
  EXPECT_TRUE(fs::exists(path));
  ASSERT_TRUE(second.Close(1));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(d.index));
}

// The other copy is a real process: its lock, its count and its additions reach this one only
// through the index file.
TEST(MultimediaCacheTest, TwoProcessesShareTheCountAndTheLastCloseRemovesEverything) {
  CacheDir d;
  CMultimediaCache mine;
  d.CreateAndOpen(mine);

  int toChild[2], toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    cachetest::CloseInheritedDescriptors({toChild[0], toParent[1]});
    char go = 0;
    int code = 0;
    {
      CMultimediaCache other;
      other.SetCacheDir(d.folder);
      if (!other.Open(d.index)) code = 10;
      if (::write(toParent[1], "o", 1) != 1) code = 11;
      if (::read(toChild[0], &go, 1) != 1) code = 12;
      std::string path;
      if (!other.GetCachedFile("music\\theme.mid", path, 0)) code = 13;
      testenv::WriteFileBytes(path, "midi");
      if (other.GetEntries().size() != 2) code = 14;  // it sees what the parent added
      if (!other.Close(1)) code = 15;
    }
    ::_exit(code);
  }
  char got = 0;
  ASSERT_EQ(::read(toParent[0], &got, 1), 1);
  EXPECT_EQ(HeaderOf(d.index).openCount, 2);

  std::string mineFile;
  ASSERT_TRUE(mine.GetCachedFile("video\\intro.avi", mineFile, 0));
  testenv::WriteFileBytes(mineFile, "frames");
  // Adding wrote the index whole; the other process's count is still in it.
  EXPECT_EQ(HeaderOf(d.index).openCount, 2);
  EXPECT_EQ(HeaderOf(d.index).count, 1);
  ASSERT_TRUE(mine.Close(1));
  EXPECT_EQ(HeaderOf(d.index).openCount, 1);
  EXPECT_TRUE(fs::exists(mineFile));

  ASSERT_EQ(::write(toChild[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(mineFile));
  EXPECT_FALSE(fs::exists(d.folder + "/music_theme.mid"));
  EXPECT_FALSE(fs::exists(d.index));
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);
}

// Copies of the program that are killed never count themselves out; the header's count then
// stays above the copies really running. A copy that closes the cache while no other copy runs
// still clears it, and one that closes while another runs still keeps it.
TEST(MultimediaCacheTest, CopiesThatWereKilledDoNotKeepTheCacheAlive) {
  // A child process that opens the cache (through its own course folder, as the player does),
  // adds a file and is killed; with `stay`, it stays open until told to close and end.
  struct OtherCopy {
    // With `halfCopy`, it is killed in the middle of copying another file: the half copy stays
    // under its writer's part name.
    explicit OtherCopy(const std::string& course, const std::string& source, bool stay, bool halfCopy = false) {
      if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) return;
      pid = ::fork();
      if (pid == 0) {
        cachetest::CloseInheritedDescriptors({toChild[0], toParent[1]});
        CMultimediaCache other;
        char said = 'f';
        std::string path;
        if (OpenCourseCache(other, course) && other.GetCachedFile(source, path, 0)) {
          testenv::WriteFileBytes(path, source);
          said = 'o';
          if (halfCopy) {
            std::string copying;
            other.MakeCacheName(source + ".next", copying);
            const std::string part = CMultimediaCache::MakePartName(copying, static_cast<int>(::getpid()), 0);
            testenv::WriteFileBytes(part, std::string(4096, 'h'));
            if (!fs::exists(part)) said = 'f';
          }
        }
        if (::write(toParent[1], &said, 1) != 1) ::_exit(2);
        if (!stay) ::raise(SIGKILL);
        char go = 0;
        if (::read(toChild[0], &go, 1) != 1) ::_exit(3);
        CloseCourseCache(other);
        ::_exit(0);
      }
      char said = 0;
      opened = pid > 0 && ::read(toParent[0], &said, 1) == 1 && said == 'o';
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
    // Waits for the end; a copy that stays is told to close first. True when it ended as asked.
    bool End(bool stay) {
      if (stay && ::write(toChild[1], "g", 1) != 1) return false;
      int status = 0;
      if (::waitpid(pid, &status, 0) != pid) return false;
      return stay ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    ~OtherCopy() {
      for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        if (fd >= 0) ::close(fd);
    }
    int toChild[2] = {-1, -1}, toParent[2] = {-1, -1};
    pid_t pid = -1;
    bool opened = false;
  };
  struct Case {
    const char* what;
    int killedBefore;     // copies killed before this one opens
    int killedWhileOpen;  // copies killed while this one has the cache open
    int32_t countInFile;  // an index of an earlier run holding this count (-1: none)
    bool liveWhenClosing; // another copy still runs when this one closes
    bool halfCopies;      // the copies killed meanwhile are killed in the middle of a copy
  };
  const Case cases[] = {
      {"one killed before", 1, 0, -1, false, false},
      {"three killed before", 3, 0, -1, false, false},
      {"one killed meanwhile", 0, 1, -1, false, false},
      {"killed before and meanwhile", 2, 2, -1, false, false},
      {"a count of 7 left in the index", 0, 0, 7, false, false},
      {"one killed, another running", 1, 1, -1, true, false},
      {"one killed meanwhile during its copy", 0, 1, -1, false, true},
      {"two killed meanwhile during their copies", 1, 2, -1, false, true},
      {"one killed during its copy, another running", 0, 1, -1, true, true},
  };
  for (const Case& c : cases) {
    const std::string dir = testenv::MakeTempDir("killed-copies");
    const std::string course = dir + "/Safety.vcc";
    const std::string folder = CourseCacheFolder(course);
    if (c.countInFile >= 0) {
      fs::create_directory(folder);
      testenv::WriteFileBytes(folder + "/mmcache.idx", Header(0, c.countInFile));
    }
    int made = 0;
    auto source = [&] { return std::string("video\\clip").append(std::to_string(++made)).append(".avi"); };
    for (int i = 0; i < c.killedBefore; ++i) {
      OtherCopy killed(course, source(), false);
      ASSERT_TRUE(killed.opened) << c.what;
      ASSERT_TRUE(killed.End(false)) << c.what;
    }
    CMultimediaCache mine;
    ASSERT_TRUE(OpenCourseCache(mine, course)) << c.what;
    std::string mineFile;
    ASSERT_TRUE(mine.GetCachedFile("video\\mine.avi", mineFile, 0)) << c.what;
    testenv::WriteFileBytes(mineFile, "frames");
    std::unique_ptr<OtherCopy> live;
    auto startLive = [&] {
      live = std::make_unique<OtherCopy>(course, source(), true);
      return live->opened;
    };
    // A copy that opens after the kill removes the half copies as it opens: the one that runs
    // while they are left opens first.
    if (c.liveWhenClosing && c.halfCopies) {
      ASSERT_TRUE(startLive()) << c.what;
    }
    std::vector<std::string> halfCopies;
    for (int i = 0; i < c.killedWhileOpen; ++i) {
      OtherCopy killed(course, source(), false, c.halfCopies);
      ASSERT_TRUE(killed.opened) << c.what;
      ASSERT_TRUE(killed.End(false)) << c.what;
      if (!c.halfCopies) continue;
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".part" + std::to_string(killed.pid) + "-") != std::string::npos) halfCopies.push_back(name);
      }
    }
    // The half copies are really there before this copy closes.
    ASSERT_EQ(halfCopies.size(), static_cast<size_t>(c.halfCopies ? c.killedWhileOpen : 0)) << c.what;
    if (c.liveWhenClosing && !live) {
      ASSERT_TRUE(startLive()) << c.what;
    }
    CloseCourseCache(mine);
    if (live) {
      // The running copy keeps the cache: its own file and this copy's, but not the half copies
      // of the killed ones, which nobody will finish.
      EXPECT_TRUE(fs::exists(mineFile)) << c.what;
      EXPECT_TRUE(fs::exists(folder + "/mmcache.idx")) << c.what;
      for (const std::string& name : halfCopies) EXPECT_FALSE(fs::exists(folder + "/" + name)) << c.what << ": " << name;
      ASSERT_TRUE(live->End(true)) << c.what;
    }
    // The last copy out clears the cache, what the killed copies added included, and the
    // folder goes with it.
    EXPECT_FALSE(fs::exists(folder)) << c.what;
  }
}

TEST(MultimediaCacheTest, AnOpenThatFindsItsIndexDeletedFailsSoTheCallerMakesANewOne) {
  CacheDir d;
  CMultimediaCache last;
  d.CreateAndOpen(last);
  CMultimediaCache late;
  late.SetCacheDir(d.folder);
  // The late copy waits for the lock while the last copy closes and deletes the index.
  bool closed = false;
  CountingWaiter waiter([&](int) {
    if (!closed) closed = last.Close(1);
  });
  ASSERT_TRUE(last.Lock());
  EXPECT_FALSE(late.Open(d.index));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(fs::exists(d.index));
  ASSERT_TRUE(late.Create(d.index));
  ASSERT_TRUE(late.Open(d.index));
  EXPECT_EQ(HeaderOf(d.index).openCount, 1);
}

TEST(MultimediaCacheTest, PlantedEntriesOutsideTheFolderDeleteNothingOutsideIt) {
  CacheDir d;
  const std::string victimDir = d.root + "/victim";
  fs::create_directory(victimDir);
  fs::create_directory(d.folder + "/sub");
  const std::vector<std::string> outside = {
      victimDir + "/a",  d.folder + "/../victim/b", d.folder + "/sub/c",
      d.root + "/d",     d.folder + "/../e",
  };
  for (const std::string& p : outside) testenv::WriteFileBytes(p, "keep");
  const std::string own = d.folder + "/clip.avi";
  testenv::WriteFileBytes(own, "cached");

  std::string bytes = Header(static_cast<int32_t>(outside.size()) + 2, 0);
  for (const std::string& p : outside) bytes += Entry(1, 0, "x", p);
  bytes += Entry(1, 0, "index", d.index);  // the index itself is no cache file
  bytes += Entry(1, 0, "clip.avi", own);
  testenv::WriteFileBytes(d.index, bytes);

  testing_support::CapturedMessages boxes;
  CMultimediaCache cache;
  cache.SetCacheDir(d.folder);
  ASSERT_TRUE(cache.Open(d.index));
  ASSERT_TRUE(cache.Close(1));
  for (const std::string& p : outside) EXPECT_EQ(testenv::ReadFileBytes(p), "keep") << p;
  EXPECT_FALSE(fs::exists(own));
  EXPECT_FALSE(fs::exists(d.index));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(MultimediaCacheTest, ClearSaysWhichCacheFileItCouldNotDelete) {
  CacheDir d;
  testing_support::CapturedMessages boxes;
  CMultimediaCache cache;
  d.CreateAndOpen(cache);
  std::string gone, kept;
  ASSERT_TRUE(cache.GetCachedFile("never.avi", gone, 0));  // registered, never written
  ASSERT_TRUE(cache.GetCachedFile("kept.avi", kept, 0));
  testenv::WriteFileBytes(kept, "x");
  cache.Clear();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Can't delete : " + gone);
  EXPECT_EQ(boxes.boxes[0].type, platform::kMbOk | platform::kMbIconExclamation);
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(cache.GetEntries().empty());
  EXPECT_EQ(cache.GetFileCounter(), -1);
  EXPECT_EQ(testenv::ReadFileBytes(d.index), Header(0, 0));
}

TEST(MultimediaCacheTest, FileCounterComesFromTheProfileAndGoesBack) {
  platform::WriteProfileInt("Config", "FileCounter", 41);
  CacheDir d;
  {
    CMultimediaCache cache;
    EXPECT_EQ(cache.GetFileCounter(), 41);
    d.CreateAndOpen(cache);
    std::string path;
    cache.GetCachedFile("a.avi", path, 0);
    cache.GetCachedFile("a.avi", path, 0);
    EXPECT_EQ(cache.GetFileCounter(), 43);
    EXPECT_EQ(CMultimediaCache::MakeCounterName(cache.GetFileCounter()), "0000002B.cch");
  }
  EXPECT_EQ(platform::GetProfileInt("Config", "FileCounter", 0), 43);
}

TEST(MultimediaCacheTest, LockIsCountedAndReleasedByTheLastUnlock) {
  CacheDir d;
  CMultimediaCache cache;
  d.CreateAndOpen(cache);
  ASSERT_TRUE(cache.Lock());
  ASSERT_TRUE(cache.Lock());
  EXPECT_EQ(cache.GetLockDepth(), 2);
  EXPECT_FALSE(OtherCopyLock(d.index).held);
  ASSERT_TRUE(cache.Unlock());
  EXPECT_FALSE(OtherCopyLock(d.index).held);  // still held at depth 1
  ASSERT_TRUE(cache.Unlock());
  EXPECT_TRUE(OtherCopyLock(d.index).held);
  EXPECT_TRUE(cache.Unlock());  // never below 0
  EXPECT_EQ(cache.GetLockDepth(), 0);
}

TEST(MultimediaCacheTest, ClosingAnotherDescriptorOfTheIndexKeepsTheLock) {
  CacheDir d;
  CMultimediaCache cache;
  d.CreateAndOpen(cache);
  ASSERT_TRUE(cache.Lock());
  { std::ifstream(d.index).get(); }  // opens and closes a descriptor of the same file
  EXPECT_FALSE(OtherCopyLock(d.index).held);
  cache.Unlock();
}

TEST(MultimediaCacheTest, ALockHeldElsewhereIsRetriedThenTheUserIsAsked) {
  struct Case {
    const char* answers;  // what the user answers to each question
    int releaseAtWait;    // the other copy lets go at this wait (0: never)
    bool locked;
    int questions;
  };
  const Case cases[] = {
      {"cancel", 0, false, 1},
      {"retry,cancel", 0, false, 2},
      {"retry", 700, true, 1},
      {"", 300, true, 0},
  };
  for (const Case& c : cases) {
    CacheDir d;
    CMultimediaCache cache;
    d.CreateAndOpen(cache);
    OtherCopyLock other(d.index);
    ASSERT_TRUE(other.held);
    CountingWaiter waiter([&](int n) {
      if (n == c.releaseAtWait) other.Release();
    });
    testing::internal::CaptureStderr();
    int result;
    {
      testing_support::ScopedAnswers answers(c.answers);
      result = cache.Lock();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result != 0, c.locked) << c.answers;
    EXPECT_EQ(cache.GetLockDepth(), c.locked ? 1 : 0) << c.answers;
    EXPECT_EQ(waiter.lastMs, 100);
    size_t questions = 0;
    for (size_t at = log.find("Can't Lock Cache File | retry,cancel"); at != std::string::npos;
         at = log.find("Can't Lock Cache File | retry,cancel", at + 1))
      ++questions;
    EXPECT_EQ(static_cast<int>(questions), c.questions) << c.answers;
    // 599 waits between the 600 attempts of each round.
    if (!c.locked) {
      EXPECT_EQ(waiter.waits, 599 * c.questions) << c.answers;
    }
    if (c.locked) cache.Unlock();
  }
}

TEST(MultimediaCacheTest, RemoveAndPurgeDropEntriesAndTheirFiles) {
  CacheDir d;
  int32_t today = CMultimediaCache::MakeDate(2024, 3, 10);
  CMultimediaCache::SetDateSource([&] { return today; });
  CMultimediaCache cache;
  d.CreateAndOpen(cache);
  auto add = [&](const std::string& source, size_t size, int hits) {
    std::string path;
    for (int i = 0; i < hits; ++i) cache.GetCachedFile(source, path, 0);
    testenv::WriteFileBytes(path, std::string(size, 'x'));
    return path;
  };
  const std::string a = add("a", 100, 3), b = add("b", 200, 1), c = add("c", 300, 2);
  const std::string missing = add("m", 10, 5);
  fs::remove(missing);

  EXPECT_FALSE(cache.Remove(d.folder + "/nothing"));
  // Total 600 is not below 500: the least used go until the total is down to 500 - 100.
  ASSERT_TRUE(cache.Purge(500, 100, 30));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(c));
  ASSERT_EQ(cache.GetEntries().size(), 2u);  // the missing file's entry went too
  EXPECT_EQ(cache.GetEntries()[0].sourceName, "c");

  // Forty days later every entry is past its age and counts 0: the first in order goes.
  today = CMultimediaCache::MakeDate(2024, 4, 19);
  ASSERT_TRUE(cache.Purge(300, 0, 30));
  EXPECT_FALSE(fs::exists(c));
  EXPECT_TRUE(fs::exists(a));

  ASSERT_TRUE(cache.Remove(a));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(cache.GetEntries().empty());
  EXPECT_EQ(HeaderOf(d.index).count, 0);
  CMultimediaCache::SetDateSource(nullptr);
}

TEST(MultimediaCacheTest, CachePathsOfDeepFoldersAreKeptAndSourcesThatDoNotFitAreNotAdded) {
  CacheDir d;
  // A folder deep enough that its cache paths pass the index's 256-byte field.
  std::string deep = d.root;
  while (deep.size() < 300) deep += "/Unterordner";
  fs::create_directories(deep);
  const std::string index = deep + "/" + kMMCacheIndexName;
  std::vector<std::string> paths;
  {
    CMultimediaCache cache;
    cache.SetCacheDir(deep);
    ASSERT_TRUE(cache.Create(index));
    ASSERT_TRUE(cache.Open(index));
    for (const std::string& name : {std::string("clip.avi"), std::string(255, 'n')}) {
      std::string path;
      ASSERT_TRUE(cache.GetCachedFile(name, path, 0)) << name;
      EXPECT_EQ(path, deep + "/" + name);
      paths.push_back(path);
    }
    // A source name the index's field cannot hold whole is refused.
    std::string path;
    EXPECT_FALSE(cache.GetCachedFile(std::string(256, 's'), path, 0));
    EXPECT_EQ(cache.GetEntries().size(), 2u);
    EXPECT_EQ(HeaderOf(index).count, 2);
    EXPECT_TRUE(cache.Close(0));
  }
  // Read again from the file, each entry names its file by its whole path.
  CMultimediaCache again;
  again.SetCacheDir(deep);
  ASSERT_TRUE(again.Open(index));
  ASSERT_EQ(again.GetEntries().size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(again.GetEntries()[i].cachePath, paths[i]);
  EXPECT_TRUE(again.IsCached(std::string(255, 'n')));
  EXPECT_TRUE(again.Close(0));
}

TEST(MultimediaCacheTest, CopyDiskFileCopiesEveryBlockAndLeavesNothingWhenItFails) {
  CacheDir d;
  const std::string source = d.root + "/source.bin";
  std::string bytes;
  for (size_t i = 0; i < 2 * 65536 + 5; ++i) bytes += static_cast<char>(i * 7);
  testenv::WriteFileBytes(source, bytes);
  ASSERT_TRUE(CMultimediaCache::CopyDiskFile(d.folder + "/copy.bin", source));
  EXPECT_EQ(testenv::ReadFileBytes(d.folder + "/copy.bin"), bytes);
  testenv::WriteFileBytes(d.root + "/empty", "");
  ASSERT_TRUE(CMultimediaCache::CopyDiskFile(d.folder + "/empty", d.root + "/empty"));
  EXPECT_EQ(fs::file_size(d.folder + "/empty"), 0u);
  EXPECT_FALSE(CMultimediaCache::CopyDiskFile(d.folder + "/none", d.root + "/missing"));
  EXPECT_FALSE(fs::exists(d.folder + "/none"));

  // Files may not grow past 70,000 bytes: the second block cannot be written.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 70000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const BOOL copied = CMultimediaCache::CopyDiskFile(d.folder + "/torn.bin", source);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(copied);
  EXPECT_FALSE(fs::exists(d.folder + "/torn.bin"));
}

TEST(MultimediaCacheTest, GetCachedFileWithTheCopyFlagCopiesTheDiskFile) {
  CacheDir d;
  CMultimediaCache cache;
  d.CreateAndOpen(cache);
  const std::string source = d.root + "/clip.avi";
  testenv::WriteFileBytes(source, "movie");
  std::string path;
  ASSERT_TRUE(cache.GetCachedFile(source, path, 1));
  EXPECT_EQ(testenv::ReadFileBytes(path), "movie");
  EXPECT_FALSE(cache.GetCachedFile(d.root + "/missing.avi", path, 1));
  EXPECT_EQ(cache.GetEntries().size(), 1u);
}

// ---- the course's cache folder --------------------------------------------------------------

TEST(CourseCacheTest, FolderNextToTheCourseIsMadeAndGoesWhenTheLastCopyCloses) {
  const std::string dir = testenv::MakeTempDir("course");
  const std::string course = dir + "/Safety.vcc";
  EXPECT_EQ(CourseCacheFolder(course), dir + "/Safety.vcc.cache");
  // Named by the whole file name; a packaged program has no extension, and keeps its folder clean.
  EXPECT_EQ(CourseCacheFolder(dir + "/Safety.course"), dir + "/Safety.course.cache");
  EXPECT_EQ(CourseCacheFolder("/opt/courses/safety-player"), "");
  EXPECT_EQ(CourseCacheFolder("/opt/v1.2/safety-player"), "");
  EXPECT_EQ(CourseCacheFolder("/opt/courses/.vcc"), "");
  EXPECT_EQ(CourseCacheTitle(course).rfind("Safety.vcc-", 0), 0u);
  EXPECT_EQ(CourseCacheTitle(course).size(), std::string("Safety.vcc-").size() + 16);
  EXPECT_EQ(CourseCacheTitle(""), "BADCACHE");
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, course));
  EXPECT_EQ(cache.GetCacheDir(), dir + "/Safety.vcc.cache");
  EXPECT_TRUE(fs::exists(dir + "/Safety.vcc.cache/mmcache.idx"));
  CMultimediaCache again;
  ASSERT_TRUE(OpenCourseCache(again, course));  // opens the index the first one made
  EXPECT_EQ(HeaderOf(dir + "/Safety.vcc.cache/mmcache.idx").openCount, 2);
  CloseCourseCache(again);
  EXPECT_TRUE(fs::exists(dir + "/Safety.vcc.cache/mmcache.idx"));
  CloseCourseCache(cache);
  EXPECT_FALSE(fs::exists(dir + "/Safety.vcc.cache"));
}

// Every file, link and folder below a folder, with the bytes of each file (a folder as
// "<folder>", a link as where it leads).
std::map<std::string, std::string> FolderSnapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().lexically_relative(folder).string();
    if (e.is_symlink())
      files[name] = "<link to " + fs::read_symlink(e.path()).string() + ">";
    else
      files[name] = e.is_directory() ? "<folder>" : testenv::ReadFileBytes(e.path().string());
  }
  return files;
}

// Caches a clip as the view does: the copy goes to the cache name, then the index lists it.
std::string CacheClip(CMultimediaCache& cache, const std::string& source, const std::string& bytes) {
  std::string cachePath;
  cache.MakeCacheName(source, cachePath);
  EXPECT_TRUE(testenv::WriteFileBytes(cachePath, bytes));
  EXPECT_TRUE(cache.GetCachedFile(source, cachePath, 0));
  return cachePath;
}

// An author keeps a course's sources in a folder beside the course: the clips under the names the
// course gives them, other files, a folder. Whether that folder carries the course's title or the
// name of the cache folder itself, the cache neither writes into it nor deletes anything in it:
// the clips go elsewhere, a second copy of the program finds them there, and after both close the
// author's folder holds exactly what it held.
TEST(CourseCacheTest, AnAuthorsFolderBesideTheCourseKeepsEveryFile) {
  for (const std::string authorFolder : {"intro", "intro.vcc.cache"}) {
    SCOPED_TRACE(authorFolder);
    const std::string dir = testenv::MakeTempDir("author");
    const std::string course = dir + "/intro.vcc";
    testenv::WriteFileBytes(course, "course");
    const std::string sources = dir + "/" + authorFolder;
    fs::create_directories(sources + "/drafts");
    testenv::WriteFileBytes(sources + "/m1.avi", "the author's first clip");
    testenv::WriteFileBytes(sources + "/m2.avi", "the author's edited second clip");
    testenv::WriteFileBytes(sources + "/notes.txt", "notes");
    testenv::WriteFileBytes(sources + "/drafts/m1.avi", "a draft");
    const auto before = FolderSnapshot(sources);

    CMultimediaCache first;
    ASSERT_TRUE(OpenCourseCache(first, course));
    EXPECT_NE(fs::weakly_canonical(first.GetCacheDir()), fs::weakly_canonical(sources));
    const std::string m1 = CacheClip(first, "m1.avi", "the course's first clip");
    const std::string m2 = CacheClip(first, "m2.avi", "the course's second clip");
    EXPECT_EQ(FolderSnapshot(sources), before);

    CMultimediaCache second;
    ASSERT_TRUE(OpenCourseCache(second, course));
    EXPECT_EQ(second.GetCacheDir(), first.GetCacheDir()) << "a second player of the course shares its cache";
    std::string found;
    ASSERT_TRUE(second.GetCachedFile("m1.avi", found, 0));
    EXPECT_EQ(found, m1);
    EXPECT_EQ(testenv::ReadFileBytes(found), "the course's first clip");
    EXPECT_EQ(testenv::ReadFileBytes(m2), "the course's second clip");

    CloseCourseCache(first);
    CloseCourseCache(second);
    EXPECT_FALSE(fs::exists(m1));
    EXPECT_EQ(FolderSnapshot(sources), before);
  }
}

// A cache folder beside the course that was left by the cache holds only its own files (a killed
// run's index and clips): it is used again. Anything else in it makes it the author's.
TEST(CourseCacheTest, AFolderBesideTheCourseIsTheCachesOnlyWhileItHoldsNothingElse) {
  const std::string dir = testenv::MakeTempDir("beside");
  const std::string course = dir + "/lesson.vcc";
  std::string folder;
  {
    CMultimediaCache killed;
    ASSERT_TRUE(OpenCourseCache(killed, course));
    folder = killed.GetCacheDir();
    CacheClip(killed, "clip.avi", "clip");
    // Ends without closing, as a killed run does.
  }
  EXPECT_EQ(folder, dir + "/lesson.vcc.cache");
  CMultimediaCache again;
  ASSERT_TRUE(OpenCourseCache(again, course));
  EXPECT_EQ(again.GetCacheDir(), folder);
  EXPECT_TRUE(again.IsCached("clip.avi"));
  CloseCourseCache(again);
  EXPECT_FALSE(fs::exists(folder));

  struct Case { std::string what; std::function<void(const std::string&)> plant; };
  const Case cases[] = {
      {"a file of another name", [](const std::string& f) { testenv::WriteFileBytes(f + "/readme.txt", "mine"); }},
      {"a folder", [](const std::string& f) { fs::create_directory(f + "/sub"); }},
      {"a link", [](const std::string& f) { fs::create_symlink("/etc/hostname", f + "/clip.avi"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CMultimediaCache killed;
      ASSERT_TRUE(OpenCourseCache(killed, course));
      ASSERT_EQ(killed.GetCacheDir(), folder);
    }
    c.plant(folder);
    const auto before = FolderSnapshot(folder);
    CMultimediaCache cache;
    ASSERT_TRUE(OpenCourseCache(cache, course));
    EXPECT_NE(cache.GetCacheDir(), folder);
    CloseCourseCache(cache);
    EXPECT_EQ(FolderSnapshot(folder), before);
    fs::remove_all(folder);
  }
  // An empty folder of that name that the cache did not make is not the cache's either.
  fs::create_directory(folder);
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, course));
  EXPECT_NE(cache.GetCacheDir(), folder);
  CloseCourseCache(cache);
  EXPECT_TRUE(fs::is_empty(folder));
}

// Courses of one title, or of one file name in different folders, open at once: each has a cache
// of its own, and a clip one of them cached is never handed to the other. Nor is a clip handed to
// another sub-file whose name flattens to the same cache name.
TEST(CourseCacheTest, CoursesOfOneNameNeverHandEachOtherAClip) {
  const std::string dir = testenv::MakeTempDir("names");
  fs::create_directories(dir + "/a");
  fs::create_directories(dir + "/b");
  // Where no cache folder can be made beside the course (a file stands at every name one could
  // take), both go to the private fallback place.
  for (const char* taken : {"/a/intro", "/a/intro.vcc.cache", "/b/intro", "/b/intro.vcc.cache"})
    testenv::WriteFileBytes(dir + taken, "taken");
  const std::pair<std::string, std::string> pairs[] = {
      {dir + "/lesson.vcc", dir + "/lesson.bak"},
      {dir + "/a/intro.vcc", dir + "/b/intro.vcc"},
  };
  for (const auto& [one, other] : pairs) {
    SCOPED_TRACE(one + " and " + other);
    CMultimediaCache first, second;
    ASSERT_TRUE(OpenCourseCache(first, one));
    ASSERT_TRUE(OpenCourseCache(second, other));
    EXPECT_NE(first.GetCacheDir(), second.GetCacheDir());
    const std::string path = CacheClip(first, "clip.avi", "the first course's clip");
    EXPECT_FALSE(second.IsCached("clip.avi"));
    std::string secondPath;
    second.MakeCacheName("clip.avi", secondPath);
    EXPECT_NE(secondPath, path);
    CloseCourseCache(first);
    CloseCourseCache(second);
  }
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, dir + "/lesson.vcc"));
  CacheClip(cache, "media\\clip.avi", "one sub-file");
  EXPECT_TRUE(cache.IsCached("media\\clip.avi"));
  EXPECT_FALSE(cache.IsCached("media/clip.avi"));
  CloseCourseCache(cache);
}

TEST(CourseCacheTest, FallbackFolderIsPrivateToTheUser) {
  const std::string dir = testenv::MakeTempDir("readonly");
  const std::string course = dir + "/Locked.vcc";
  fs::create_directory(dir + "/Locked.vcc.cache");
  testenv::WriteFileBytes(dir + "/Locked.vcc.cache/mmcache.idx", "garbage");  // neither opens nor can be made anew
  CMultimediaCache cache;
  ASSERT_TRUE(OpenCourseCache(cache, course));
  const std::string fallback = cache.GetCacheDir();
  EXPECT_NE(fallback, dir + "/Locked.vcc.cache");
  EXPECT_EQ(fs::path(fallback).filename(), CourseCacheTitle(course));
  struct stat st {};
  ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  CloseCourseCache(cache);
  EXPECT_FALSE(fs::exists(fallback));

  // A fallback folder left open to others is narrowed again; a link planted there is refused.
  fs::create_directory(fallback);
  ::chmod(fallback.c_str(), 0777);
  ASSERT_TRUE(OpenCourseCache(cache, course));
  ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  CloseCourseCache(cache);

  fs::create_directory_symlink(dir, fallback);
  testing_support::CapturedMessages boxes;
  EXPECT_FALSE(OpenCourseCache(cache, course));
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, "Can't create Multimedia File Cache in\n" + fallback + ".");
  EXPECT_EQ(boxes.boxes[1].text, "Error: Can't create MultiMedia cache file.");
  fs::remove(fallback);
}

// The private folder that cannot be made is named in the message (a text of the program, in
// Windows-1252) as the desktop shows it, whatever letters the course's file name has.
TEST(CourseCacheTest, AFallbackFolderThatCannotBeMadeIsNamedInItsLetters) {
  for (const char* name : {"Locked.vcc", "\xC3\x9C" "bung \xE2\x80\x9E" "1\xE2\x80\x9C.vcc"}) {
    SCOPED_TRACE(name);
    const std::string dir = testenv::MakeTempDir("readonly");
    const std::string course = dir + "/" + name;
    fs::create_directory(course + ".cache");
    testenv::WriteFileBytes(course + ".cache/mmcache.idx", "garbage");  // neither opens nor can be made anew
    const std::string fallback = fs::path(platform::PrivateTempDir()) / CourseCacheTitle(course);
    fs::create_directory_symlink(dir, fallback);
    testing_support::CapturedMessages boxes;
    CMultimediaCache cache;
    EXPECT_FALSE(OpenCourseCache(cache, course));
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes[0].text, Utf8AsCp1252("Can't create Multimedia File Cache in\n" + fallback + "."));
    fs::remove(fallback);
  }
}

// A run killed while it copied a clip leaves the clip's half copy (named with the run's process
// id) in the cache folder. The next open removes the half copies whose writers are gone: killed,
// or ended long ago with their id given since to a process started after the half copy was last
// written. Half copies that a live process may still be writing, and files of other names, stay.
TEST(MultimediaCacheTest, HalfCopiesWhoseWritersAreGoneAreRemovedWhenTheCacheOpens) {
  CacheDir d;
  {
    CMultimediaCache first;
    d.CreateAndOpen(first);
  }
  // A writer killed in the middle of its copy.
  int toParent[2];
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    // As the player names a copy under way: the cache name, ".part", the process id, "-", a number.
    const std::string part = d.folder + "/big3.avi.part" + std::to_string(::getpid()) + "-2";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const char block[4096] = {};
    if (fd < 0 || ::write(fd, block, sizeof block) != sizeof block || ::write(toParent[1], "w", 1) != 1) ::_exit(1);
    for (;;)
      if (::write(fd, block, sizeof block) != sizeof block) ::lseek(fd, 0, SEEK_SET);
  }
  char got = 0;
  ASSERT_EQ(::read(toParent[0], &got, 1), 1);
  ::close(toParent[0]);
  ::close(toParent[1]);
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
  const std::string killedPart = "big3.avi.part" + std::to_string(killed) + "-2";
  ASSERT_TRUE(fs::exists(d.folder + "/" + killedPart));

  // A writer at work in another process, one in this process, and this process's id on a half
  // copy last written a day before this process started.
  int toAlive[2];
  ASSERT_EQ(::pipe(toAlive), 0);
  const pid_t alive = ::fork();
  ASSERT_GE(alive, 0);
  if (alive == 0) {
    ::close(toAlive[1]);
    char go = 0;
    (void)!::read(toAlive[0], &go, 1);
    ::_exit(0);
  }
  ::close(toAlive[0]);
  const std::string self = std::to_string(::getpid());
  const std::vector<std::string> kept = {"alive.avi.part" + std::to_string(alive) + "-0",
                                         "mine.avi.part" + self + "-7",
                                         // The first process's: it started long before anything here.
                                         "init.avi.part1-0",
                                         // Not half copies.
                                         "notes.part",
                                         "clip.avi.partial",
                                         "clip.avi.part" + std::to_string(killed),
                                         "clip.avi.part-" + std::to_string(killed),
                                         "clip.avi.part0-1",
                                         "clip.avi.part" + std::to_string(killed) + "-x",
                                         ".part" + std::to_string(killed) + "-1"};
  for (const std::string& name : kept) testenv::WriteFileBytes(d.folder + "/" + name, "half");
  const std::string reused = "old.avi.part" + self + "-1";
  testenv::WriteFileBytes(d.folder + "/" + reused, "half");
  const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(d.folder + "/" + reused, dayAgo);

  CMultimediaCache next;
  next.SetCacheDir(d.folder);
  ASSERT_TRUE(next.Open(d.index));
  std::vector<std::string> listed;
  for (const fs::directory_entry& e : fs::directory_iterator(d.folder)) listed.push_back(e.path().filename().string());
  std::vector<std::string> expected = kept;
  expected.push_back(kMMCacheIndexName);
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  ::close(toAlive[1]);
  ASSERT_EQ(::waitpid(alive, nullptr, 0), alive);
}

namespace {

// The name of a half copy that a writer standing for another computer made for `cachePath`, as
// the player names its own, and which then ended: a child process in a namespace of its own, of
// another host name (UTS) or of other process ids (PID, where the writer is process 1). "" when
// the namespace cannot be had.
std::string OtherComputersHalfCopy(const std::string& cachePath, int nsFlag) {
  int toParent[2];
  if (::pipe(toParent) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::close(toParent[0]);
    if (::unshare(nsFlag) != 0) ::_exit(1);
    if (nsFlag == CLONE_NEWUTS && ::sethostname("second-computer", 15) != 0) ::_exit(1);
    const pid_t writer = nsFlag == CLONE_NEWPID ? ::fork() : 0;
    if (writer < 0) ::_exit(1);
    if (writer == 0) {
      const std::string part = CMultimediaCache::MakeWriterPartName(cachePath, 5);
      const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 || ::write(fd, "half", 4) != 4) ::_exit(1);
      ::close(fd);
      const std::string name = part.substr(part.rfind('/') + 1);
      (void)!::write(toParent[1], name.data(), name.size());
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  }
  ::close(toParent[1]);
  std::string name;
  char buffer[512];
  for (ssize_t n; (n = ::read(toParent[0], buffer, sizeof buffer)) > 0;) name.append(buffer, static_cast<size_t>(n));
  ::close(toParent[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? name : std::string();
}

}  // namespace

// Two learners play one course from a shared folder. The half copy a player on another computer
// is writing (its process id means nothing here) survives this player's start; one that has not
// changed for longer than another computer's writer can pause is cleared, and so is a half copy of
// a writer of this computer that has ended.
TEST(MultimediaCacheTest, AnotherComputersHalfCopyStaysWhileItMayBeInUse) {
  CacheDir d;
  {
    CMultimediaCache first;
    d.CreateAndOpen(first);
  }
  struct Case {
    const char* what;
    int nsFlag;        // 0: a writer of this computer
    int idleSeconds;   // how long ago the half copy last changed
    bool kept;
  };
  const Case cases[] = {
      {"another host name, writing", CLONE_NEWUTS, 0, true},
      {"other process ids, writing", CLONE_NEWPID, 0, true},
      {"another host name, paused a while", CLONE_NEWUTS, kMMCacheOtherHostPartIdleSeconds - 60, true},
      {"another host name, idle too long", CLONE_NEWUTS, kMMCacheOtherHostPartIdleSeconds + 60, false},
      {"other process ids, idle too long", CLONE_NEWPID, kMMCacheOtherHostPartIdleSeconds + 60, false},
      {"this computer, writer ended", 0, 0, false},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) {
    const std::string cachePath = d.folder + "/big" + std::to_string(names.size()) + ".avi";
    std::string name;
    if (c.nsFlag != 0) {
      name = OtherComputersHalfCopy(cachePath, c.nsFlag);
      if (name.empty()) CORVANE_SKIP_UNLESS_CI(std::string("no namespace for ") + c.what);
    } else {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        const std::string part = CMultimediaCache::MakeWriterPartName(cachePath, 5);
        ::_exit(testenv::WriteFileBytes(part, "half") ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      for (const auto& e : fs::directory_iterator(d.folder))
        if (e.path().filename().string().rfind("big" + std::to_string(names.size()) + ".avi.part", 0) == 0)
          name = e.path().filename().string();
    }
    ASSERT_FALSE(name.empty()) << c.what;
    ASSERT_TRUE(fs::exists(d.folder + "/" + name)) << c.what;
    fs::last_write_time(d.folder + "/" + name,
                        fs::file_time_type::clock::now() - std::chrono::seconds(c.idleSeconds));
    names.push_back(name);
  }
  CMultimediaCache next;
  next.SetCacheDir(d.folder);
  ASSERT_TRUE(next.Open(d.index));
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(fs::exists(d.folder + "/" + names[i]), cases[i].kept) << cases[i].what << ": " << names[i];
  next.Close(1);
}

TEST(MultimediaCacheTest, HalfCopyNamesCarryTheWritersProcessId) {
  const std::string name = CMultimediaCache::MakePartName("/cache/clip.avi", 4321, 17);
  EXPECT_EQ(name, "/cache/clip.avi.part4321-17");
  int pid = 0;
  EXPECT_TRUE(CMultimediaCache::ParsePartName("clip.avi.part4321-17", pid));
  EXPECT_EQ(pid, 4321);
  for (const char* other : {"clip.avi", "clip.avi.part", "clip.avi.part12", "clip.avi.part-3", "clip.avi.part0-3",
                            "clip.avi.partx-3", "clip.avi.part3-", "clip.avi.part3-x", "clip.avi.part1234567890-1",
                            "a/b.part3-1", ".part3-1"})
    EXPECT_FALSE(CMultimediaCache::ParsePartName(other, pid)) << other;
  // With the writer's computer after "@".
  EXPECT_EQ(CMultimediaCache::MakePartName("/cache/clip.avi", 4321, 17, "0123456789abcdef"),
            "/cache/clip.avi.part4321-17@0123456789abcdef");
  std::string host = "before";
  EXPECT_TRUE(CMultimediaCache::ParsePartName("clip.avi.part4321-17@0123456789abcdef", pid, host));
  EXPECT_EQ(pid, 4321);
  EXPECT_EQ(host, "0123456789abcdef");
  EXPECT_TRUE(CMultimediaCache::ParsePartName("clip.avi.part4321-17", pid, host));
  EXPECT_EQ(host, "");
  for (const char* other : {"clip.avi.part3-1@", "clip.avi.part3-1@0123456789abcde", "clip.avi.part3-1@0123456789ABCDEF",
                            "clip.avi.part3-1@0123456789abcdef0", "clip.avi.part3@0123456789abcdef-1"})
    EXPECT_FALSE(CMultimediaCache::ParsePartName(other, pid, host)) << other;
  // This computer's tag is of that form, and this process's half copies carry it.
  const std::string tag = CMultimediaCache::ThisHostTag();
  EXPECT_EQ(CMultimediaCache::MakeWriterPartName("/cache/clip.avi", 3),
            "/cache/clip.avi.part" + std::to_string(::getpid()) + "-3@" + tag);
}

TEST(MultimediaCacheTest, HalfCopyNamesOfTheLongestCacheNamesCanBeMade) {
  CacheDir d;
  const std::string accented = "\xC3\xBC";  // one letter of two bytes
  std::string twoByteName;
  while (twoByteName.size() + accented.size() <= 255) twoByteName += accented;
  unsigned number = 4294967295u;
  for (const std::string& name : {std::string(255, 'n'), std::string(250, 'n') + ".avi", twoByteName}) {
    const std::string cachePath = d.folder + "/" + name;
    const std::string part = CMultimediaCache::MakePartName(cachePath, 4194303, number--);
    const std::string partName = part.substr(part.rfind('/') + 1);
    int pid = 0;
    EXPECT_TRUE(CMultimediaCache::ParsePartName(partName, pid)) << partName;
    EXPECT_EQ(pid, 4194303);
    // The file system takes it.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << partName.size() << " bytes: " << std::strerror(errno);
    if (fd >= 0) ::close(fd);
    // Cut between letters, never inside one.
    const size_t tail = partName.rfind(".part");
    EXPECT_EQ(tail % (name == twoByteName ? 2 : 1), 0u);
  }
}
