/*
 * Drives the copy worker without the dialog: RecordingSink takes the dialog's place and notes the
 * reports that come from the worker's thread. A test adds pairs, sets stores and modes, calls
 * StartWork, waits in WaitForEnd and then compares the noted reports and the files. The sink is
 * declared before the worker in each test, because the worker must be gone before the sink it
 * reports to.
 */
#include "storage/CopyWorker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <QApplication>

#include "platform/WorkerWait.h"
#include "platform/qt/MessageBoxPresenter.h"
#include "storage/qt/CopyTestSupport.h"

namespace fs = std::filesystem;
using copytest::Course;
using copytest::Pattern;

namespace {

// Records what the worker reports, from the worker's thread.
class RecordingSink : public CCopyProgressSink {
 public:
  void ShowName(const std::string& name) override {
    std::lock_guard<std::mutex> lock(m);
    names.push_back(name);
  }
  // The hook is copied and called after the lock is released, so it may take the mutex itself or
  // be slow. It gets the number of reports so far, this one included.
  void SetCurrentProgress(int percent) override {
    std::function<void(size_t)> hook;
    size_t reports;
    {
      std::lock_guard<std::mutex> lock(m);
      current.push_back(percent);
      reports = current.size();
      hook = onCurrent;
    }
    if (hook) hook(reports);
  }
  void SetTotalProgress(int percent) override {
    std::lock_guard<std::mutex> lock(m);
    total.push_back(percent);
  }
  void Beep() override {
    std::lock_guard<std::mutex> lock(m);
    ++beeps;
  }
  void CopyDone() override { End(1); }
  void CopyFailed() override { End(2); }

  // 1 done, 2 failed; 0 when nothing came (the limit only keeps a broken test from hanging).
  int WaitForEnd() {
    // An end reported before the wait began is seen too, since the predicate is tested first.
    // Setting ended back to 0 lets one sink wait for several runs in turn.
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::seconds(60), [this] { return ended != 0; });
    const int e = ended;
    ended = 0;
    return e;
  }

  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> names;
  std::vector<int> current, total;
  int beeps = 0;
  int ended = 0;
  std::function<void(size_t reports)> onCurrent;

 private:
  void End(int how) {
    {
      std::lock_guard<std::mutex> lock(m);
      ended = how;
    }
    cv.notify_all();
  }
};

}  // namespace

TEST(CopyWorkerTest, ThreeHundredThousandBytesGoInBlocksOf128000AndTheBarTrailsByOne) {
  // After each block the bar gets the share copied before that block. Block one gives 0, block two
  // 128,000 * 100 / 300,000 = 42, block three 256,000 * 100 / 300,000 = 85, both rounded down. One
  // more 0 opens the file and 100 closes it, which makes 0, 0, 42, 85, 100.
  const std::string bytes = Pattern(300000);
  Course course({{"media\\clip.avi", bytes}});
  RecordingSink sink;
  CCopyWorker worker(sink);
  const std::string out = course.dir + "/clip.avi";
  worker.AddPair("media\\clip.avi", out);
  worker.SetStores(&course.pmt, nullptr);
  worker.SetModes(CAppFile::kSubfile, CAppFile::kDisk);
  worker.StartWork();
  ASSERT_EQ(sink.WaitForEnd(), 1);
  EXPECT_EQ(testenv::ReadFileBytes(out), bytes);
  // Before the blocks of 128,000, 128,000 and 44,000 bytes, then full.
  EXPECT_EQ(sink.current, (std::vector<int>{0, 0, 42, 85, 100}));
  EXPECT_EQ(sink.total, (std::vector<int>{100, 100}));
  EXPECT_EQ(sink.names, (std::vector<std::string>{"media\\clip.avi", ""}));
  EXPECT_EQ(worker.GetErrorText(), "");
}

TEST(CopyWorkerTest, EveryPairIsCopiedWithItsTimeAndTheTotalCountsPairs) {
  const std::string dir = testenv::MakeTempDir("pairs");
  testenv::WriteFileBytes(dir + "/a", Pattern(1000));
  testenv::WriteFileBytes(dir + "/b", "");
  // A fixed time in the past, so a copy stamped with the time of copying would not match. The
  // second entry is the modification time.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/a").c_str(), times, 0), 0);
  RecordingSink sink;
  CCopyWorker worker(sink);
  worker.AddPair(dir + "/a", dir + "/a.copy");
  worker.AddPair("", dir + "/nothing");  // an empty name adds nothing
  worker.AddPair(dir + "/b", dir + "/b.copy");
  worker.SetModes(CAppFile::kDisk, CAppFile::kDisk);
  worker.SetHideNames(1);
  worker.StartWork();
  ASSERT_EQ(sink.WaitForEnd(), 1);
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/a.copy"), Pattern(1000));
  ASSERT_TRUE(fs::exists(dir + "/b.copy"));  // an empty source gives an empty copy
  EXPECT_EQ(fs::file_size(dir + "/b.copy"), 0u);
  EXPECT_FALSE(fs::exists(dir + "/nothing"));
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/a.copy").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
  // File a has a single block: 0 at the start, 0 after the block, 100 at the end. File b is empty
  // and has no block, so it gives 0 and 100.
  EXPECT_EQ(sink.current, (std::vector<int>{0, 0, 100, 0, 100}));
  // One of two pairs is 50, two of two 100, then the closing 100. The pair with the empty name is
  // not counted, or the first value would be 33.
  EXPECT_EQ(sink.total, (std::vector<int>{50, 100, 100}));
  // Hidden names: only the emptying after each file.
  EXPECT_EQ(sink.names, (std::vector<std::string>{"", ""}));
}

TEST(CopyWorkerTest, FailuresSayWhatWentWrong) {
  struct Case {
    const char* what;
    std::string source;       // a sub-file of the course
    std::string destination;  // below the course's folder
    std::string error;
  };
  const std::string big = Pattern(300000);
  Course course({{"clip.avi", big}});
  const Case cases[] = {
      {"source missing", "nope.avi", "out1", "Source file \nnope.avi\n can't be opened."},
      {"destination is a folder", "clip.avi", "folder", "Destination file \n" + course.dir + "/folder\n can't be created."},
  };
  // A folder of that name blocks the creation of the file, also for root, whom missing permissions
  // would not stop.
  fs::create_directory(course.dir + "/folder");
  for (const Case& c : cases) {
    RecordingSink sink;
    CCopyWorker worker(sink);
    worker.AddPair(c.source, course.dir + "/" + c.destination);
    worker.SetStores(&course.pmt, nullptr);
    worker.SetModes(CAppFile::kSubfile, CAppFile::kDisk);
    worker.StartWork();
    EXPECT_EQ(sink.WaitForEnd(), 2) << c.what;
    EXPECT_EQ(worker.GetErrorText(), c.error) << c.what;
  }
}

TEST(CopyWorkerTest, AShortReadBeepsAndAShortWriteStops) {
  const std::string dir = testenv::MakeTempDir("short");
  testenv::WriteFileBytes(dir + "/source", Pattern(300000));
  {
    RecordingSink sink;
    // The source shrinks after its first block was copied.
    sink.onCurrent = [&](size_t reports) {
      // The second report follows the first block, so 128,000 bytes are copied and 72,000 of the
      // 200,000 remain: fewer than the second block asks for.
      if (reports == 2) ::truncate((dir + "/source").c_str(), 200000);
    };
    CCopyWorker worker(sink);
    worker.AddPair(dir + "/source", dir + "/read.copy");
    worker.SetModes(CAppFile::kDisk, CAppFile::kDisk);
    worker.StartWork();
    ASSERT_EQ(sink.WaitForEnd(), 2);
    EXPECT_EQ(worker.GetErrorText(), "Can't read correct number of bytes from source.");
    EXPECT_EQ(sink.beeps, 1);
    EXPECT_EQ(sink.current, (std::vector<int>{0, 0}));
  }
  testenv::WriteFileBytes(dir + "/source", Pattern(300000));
  {
    RecordingSink sink;
    CCopyWorker worker(sink);
    worker.AddPair(dir + "/source", dir + "/write.copy");
    worker.SetModes(CAppFile::kDisk, CAppFile::kDisk);
    int ended;
    {
      // The second block would reach 256,000 bytes, so 72,000 of it fit and the write comes back
      // short. SIGXFSZ is ignored meanwhile; by default it would end the process. The limit is
      // lifted before the checks.
      copytest::FileSizeLimit limit(200000);
      worker.StartWork();
      ended = sink.WaitForEnd();
    }
    ASSERT_EQ(ended, 2);
    EXPECT_EQ(worker.GetErrorText(), "Can't write correct number of bytes to destination.");
    EXPECT_EQ(sink.beeps, 0);
    // The dialog leaves what was written; the extraction is the one that cleans up.
    EXPECT_EQ(fs::file_size(dir + "/write.copy"), 200000u);
  }
}

TEST(CopyWorkerTest, AParkedWorkerTakesNewWorkAndEndsCleanly) {
  const std::string dir = testenv::MakeTempDir("park");
  testenv::WriteFileBytes(dir + "/a", "first");
  testenv::WriteFileBytes(dir + "/b", "second");
  RecordingSink sink;
  {
    CCopyWorker worker(sink);
    worker.SetModes(CAppFile::kDisk, CAppFile::kDisk);
    worker.StartWork();  // no pairs: done at once
    ASSERT_EQ(sink.WaitForEnd(), 1);
    worker.Stop();
    worker.AddPair(dir + "/a", dir + "/a.copy");
    worker.StartWork();
    ASSERT_EQ(sink.WaitForEnd(), 1);
    worker.Stop();
    // Stopping a worker that is already parked must return and not wait.
    worker.Stop();
    worker.ClearPairs();
    worker.AddPair(dir + "/b", dir + "/b.copy");
    worker.StartWork();
    ASSERT_EQ(sink.WaitForEnd(), 1);
  }
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/a.copy"), "first");
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/b.copy"), "second");
  // A worker that never had work ends as cleanly.
  { CCopyWorker idle(sink); }
  // WaitForEnd cleared the last end, so 0 shows that neither destructor reported another.
  EXPECT_EQ(sink.ended, 0);
}

TEST(CopyWorkerTest, AQuestionOfTheWorkerWhileTheInterfaceStopsItTakesItsDefault) {
  // The source is imported into a course too small for it: the course says "File is Full" from
  // the worker's thread, in a box that only the interface thread can show.
  Course course({{"inside", "x"}});
  // The fixture holds the file open for reading; it is closed before the store opens the same file
  // with 1 instead of 0.
  course.pmt.Close();
  CPmtFile store;
  ASSERT_TRUE(store.OpenFile(course.path, 1) && store.LoadTables());
  const std::string big = course.dir + "/film.avi";
  // 100,000 bytes more than the free space, so the import cannot fit whatever room the course has.
  testenv::WriteFileBytes(big, Pattern(static_cast<size_t>(store.GetFreeBytes()) + 100000));

  const std::string savedAnswers = std::getenv("CORVANE_AUTO_ANSWER") ? std::getenv("CORVANE_AUTO_ANSWER") : "default";
  ::unsetenv("CORVANE_AUTO_ANSWER");
  // Follows the removal of the variable, so that the question is not answered automatically and
  // really waits for the interface thread.
  platform::autoanswer::Reset();
  platform::qt::InstallMessageBoxPresenter();
  std::mutex tracedMutex;
  std::vector<std::string> traced;
  platform::SetWorkerWaitTrace([&](const std::string& text) {
    std::lock_guard<std::mutex> lock(tracedMutex);
    traced.push_back(text);
  });

  RecordingSink sink;
  {
    CCopyWorker worker(sink);
    worker.AddPair(big, course.dir + "/out.avi");
    worker.SetStores(&store, nullptr);
    worker.SetModes(CAppFile::kImport, CAppFile::kDisk);
    worker.StartWork();
    // The interface thread looks at no events from here on, as while it stops a copy.
    for (int i = 0; i < 60000 && platform::OpenWorkerQuestions() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker now waits for an answer that needs this thread. If Stop simply waited for the
    // worker, neither would go on; the question has to take its default.
    ASSERT_EQ(platform::OpenWorkerQuestions(), 1);
    worker.Stop();
  }
  EXPECT_EQ(sink.WaitForEnd(), 2) << "the import failed and the copy with it";
  {
    std::lock_guard<std::mutex> lock(tracedMutex);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("File is Full"), std::string::npos) << traced[0];
  }
  // The box that was asked for never comes up afterwards.
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Removed before the function returns, since the callback refers to the local list and mutex.
  platform::SetWorkerWaitTrace(nullptr);
  platform::SetMessageBoxPresenter(nullptr);
  ::setenv("CORVANE_AUTO_ANSWER", savedAnswers.c_str(), 1);
  // Comes after the variable is restored, so later tests get the saved answer.
  platform::autoanswer::Reset();
}
