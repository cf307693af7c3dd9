/*
 * Exercises the profile store through real files: naming rules, the text format, file and folder
 * modes, failed writes, and several writers on one profile. Most tests write through one store and
 * then open a second one on the same path, so that what they read has passed through the file and
 * not just through memory. The tests with two processes fork a child that writes to the same
 * profile, and the parent reaps it before judging the result. One test redirects the process-wide
 * instance, which keeps its new path afterwards.
 */
#include "platform/ProfileStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;
using platform::ProfileStore;
using platform::RegType;
using platform::RegValue;

namespace {
// The "sub" folder is not created here, so a first write through the store has to make it; a test
// that writes the file itself must create the folder first.
std::string NewProfilePath() { return testenv::MakeTempDir("profile") + "/sub/profile.conf"; }
}  // namespace

TEST(ProfileStore, NamesCompareWithoutCaseAndKeepFirstSpelling) {
  ProfileStore s(NewProfilePath());
  ASSERT_TRUE(s.WriteInt("Software\\HalvenWorks\\Halvenworks\\DistribWiz", "SendEMail", 1));
  EXPECT_EQ(s.GetInt("software\\halvenworks\\HALVENWORKS\\distribwiz", "SendEmail", 0), 1);
  // A third spelling finds the entry already there, and SetValue then assigns only its value. The
  // map key stays "SendEMail", so there is one name and not two.
  ASSERT_TRUE(s.WriteInt("Software\\HalvenWorks\\Halvenworks\\DistribWiz", "SENDEMAIL", 2));
  auto names = s.ValueNames("Software\\HalvenWorks\\Halvenworks\\DistribWiz");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "SendEMail");
  EXPECT_EQ(s.GetInt("Software\\HalvenWorks\\Halvenworks\\DistribWiz", "SendEmail", 0), 2);
}

TEST(ProfileStore, ValuesSurviveReloadWithAwkwardBytes) {
  std::string path = NewProfilePath();
  // The length is given because the bytes are counted, not read up to a zero: 21 here. The "%41"
  // must come back as those three characters and not as "A", which works because "%" itself is
  // escaped on writing.
  std::string awkward = std::string("a=b %41 [x]\n\r\tend \x01\xe9\xff", 21);
  // Five bytes with zeros inside and at the end. This type is stored as hex, here
  // "hex(7):6100620000", so the zeros survive the text file.
  std::string multi("a\0b\0\0", 5);
  {
    ProfileStore s(path);
    ASSERT_TRUE(s.WriteString("K\\Sub", "Text", awkward));
    // Parse splits a line at its first "=" and drops spaces before it, so a name's own "=" and
    // spaces must be stored escaped. The brackets are escaped in names too.
    ASSERT_TRUE(s.WriteString("K\\Sub", " name = [odd] ", "v"));
    ASSERT_TRUE(s.WriteInt("K\\Sub", "Neg", -20));
    // All 32 bits set is written as "dword:-1" and reads back as -1, since Serialize prints the
    // value as signed.
    ASSERT_TRUE(s.WriteInt("K\\Sub", "Big", static_cast<int32_t>(0xFFFFFFFFu)));
    ASSERT_TRUE(s.SetValue("K\\Sub", "Multi", RegValue{RegType::MultiSz, multi}));
  }
  ProfileStore r(path);
  EXPECT_EQ(r.GetString("K\\Sub", "Text", ""), awkward);
  EXPECT_EQ(r.GetString("K\\Sub", " name = [odd] ", ""), "v");
  EXPECT_EQ(r.GetInt("K\\Sub", "Neg", 0), -20);
  EXPECT_EQ(r.GetInt("K\\Sub", "Big", 0), -1);
  auto v = r.GetValue("K\\Sub", "Multi");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->type, RegType::MultiSz);
  EXPECT_EQ(v->data, multi);
}

TEST(ProfileStore, FileIsPrivateAndReplacedAtomically) {
  std::string path = NewProfilePath();
  ProfileStore s(path);
  ASSERT_TRUE(s.WriteInt("A", "x", 1));
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary files are left beside it.
  int files = 0;
  for (auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// A profile kept as a link into a dotfile collection stays that link through every write: the
// collection's file holds the values and keeps the mode its owner gave it.
TEST(ProfileStore, AProfileKeptAsALinkStaysOneAndKeepsItsMode) {
  const std::string dir = testenv::MakeTempDir("linked-profile");
  fs::create_directories(dir + "/config");
  fs::create_directories(dir + "/dots");
  const std::string kept = dir + "/dots/profile.conf";
  std::ofstream(kept) << "";
  // Set with chmod so that the file-creation mask cannot alter it. It differs from the 0600 the
  // store asks for, which shows whether a write keeps the existing mode.
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  // The target is relative to the link's own folder, so it must be resolved from "config" and not
  // from the working directory.
  fs::create_symlink("../dots/profile.conf", dir + "/config/profile.conf");
  {
    ProfileStore s(dir + "/config/profile.conf");
    ASSERT_TRUE(s.WriteInt("A", "x", 1)) << s.LastError();
    ASSERT_TRUE(s.WriteString("A", "y", "two")) << s.LastError();
  }
  EXPECT_TRUE(fs::is_symlink(dir + "/config/profile.conf"));
  struct stat st{};
  ASSERT_EQ(::lstat(kept.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ProfileStore again(kept);
  EXPECT_EQ(again.GetInt("A", "x", 0), 1);
  EXPECT_EQ(again.GetString("A", "y", ""), "two");
  // One entry in each folder means that no temporary file stayed behind, neither beside the link
  // nor beside the file it leads to.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/dots"), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/config"), fs::directory_iterator()), 1);
}

TEST(ProfileStore, TypeMismatchAndMissingGiveDefaults) {
  ProfileStore s(NewProfilePath());
  ASSERT_TRUE(s.WriteString("A", "s", "12"));
  // The text "12" is not converted to a number: a stored type other than Dword gives the caller's
  // default.
  EXPECT_EQ(s.GetInt("A", "s", 7), 7);
  EXPECT_EQ(s.GetInt("A", "missing", 7), 7);
  EXPECT_EQ(s.GetString("B", "x", "def"), "def");
}

TEST(ProfileStore, DeleteKeyRemovesEverythingBelow) {
  ProfileStore s(NewProfilePath());
  ASSERT_TRUE(s.WriteInt("Root\\Parent\\Child\\Grand", "v", 1));
  ASSERT_TRUE(s.WriteInt("Root\\Parent\\Child", "v", 1));
  ASSERT_TRUE(s.WriteInt("Root\\Parent", "v", 1));
  ASSERT_TRUE(s.WriteInt("Root\\ParentX", "v", 1));
  EXPECT_TRUE(s.KeyExists("root\\parent\\child\\grand"));
  // Child has values of its own and a key below it, and both must go. The match ignores case, and
  // a lower key counts only after a backslash.
  ASSERT_TRUE(s.DeleteKey("Root\\parent\\CHILD"));
  EXPECT_FALSE(s.KeyExists("Root\\Parent\\Child"));
  EXPECT_FALSE(s.KeyExists("Root\\Parent\\Child\\Grand"));
  EXPECT_TRUE(s.KeyExists("Root\\Parent"));
  EXPECT_TRUE(s.KeyExists("Root\\ParentX"));
  auto subs = s.SubKeys("Root");
  EXPECT_EQ(subs, (std::vector<std::string>{"Parent", "ParentX"}));
  // Nothing matches in memory or in the file, so the result is false even though no write failed.
  EXPECT_FALSE(s.DeleteKey("Root\\Nothing"));
}

TEST(ProfileStore, DamagedLinesAreSkipped) {
  std::string path = NewProfilePath();
  fs::create_directories(fs::path(path).parent_path());
  // Each damaged line fails differently: "garbage" comes before any key, "x" has no digits, "zz"
  // and "%G1" are not hex, and 99999999999 exceeds the 32-bit limit of 4294967295. The
  // unterminated header also ends key K, so "lost" is dropped and not added to K. Only "ok"
  // remains.
  std::ofstream(path) << "garbage\n[K]\nok = dword:5\nbad = dword:x\nbad2 = hex(3):zz\nbad3 = sz:%G1\n"
                         "huge = dword:99999999999\n[unterminated\nlost = dword:1\n";
  ProfileStore s(path);
  EXPECT_EQ(s.GetInt("K", "ok", 0), 5);
  EXPECT_EQ(s.ValueNames("K").size(), 1u);
}

TEST(ProfileStore, UnwritableLocationReportsFailure) {
  // A plain file where the folder should be: no one, root included, can write below it.
  std::string dir = testenv::MakeTempDir("ro");
  std::ofstream(dir + "/blocker") << "x";
  // Construction only tries to read, so the bad location causes no error until the first write.
  ProfileStore s(dir + "/blocker/p.conf");
  EXPECT_FALSE(s.WriteInt("A", "x", 1));
  EXPECT_FALSE(s.LastError().empty());
  EXPECT_EQ(s.GetInt("A", "x", 0), 1) << "the value stays in memory";
  // The shortcut for unchanged values holds only while no change is pending. The first failure
  // left one pending, so this call tries the file again and fails again.
  EXPECT_FALSE(s.WriteInt("A", "x", 1)) << "an unchanged value is not reported saved while the file is behind";
}

TEST(ProfileStore, AppProfileFunctionsUseTheApplicationKey) {
  std::string path = NewProfilePath();
  // Reopen moves the shared instance to a scratch file before anything is written, which keeps the
  // test's values out of the user's own profile.
  ProfileStore::Instance().Reopen(path);
  ASSERT_TRUE(platform::WriteProfileInt("Grid", "GridSize", 9));
  ASSERT_TRUE(platform::WriteProfileString("Editor", "DefaultFont", "Times New Roman"));
  EXPECT_EQ(ProfileStore::Instance().GetInt("Software\\HalvenWorks\\Halvenworks\\Grid", "GridSize", 0), 9);
  EXPECT_EQ(platform::GetProfileString("editor", "defaultfont", ""), "Times New Roman");
  EXPECT_EQ(platform::GetProfileInt("Grid", "Missing", -3), -3);
}

TEST(ProfileStore, NamesThatLookLikeCommentsRoundTrip) {
  const std::string path = NewProfilePath();
  // A line starting with ";" or "#" is skipped as a comment on reading, so an unescaped name of
  // this kind would be lost at the next load. The values 1 to 5 tie each name to its own entry.
  const std::vector<std::string> names = {";semicolon", "#hash", "; spaced", "#", "a;b#c"};
  {
    ProfileStore s(path);
    int v = 1;
    for (const std::string& name : names) ASSERT_TRUE(s.WriteInt("K", name, v++)) << name;
  }
  ProfileStore r(path);
  int v = 1;
  for (const std::string& name : names) EXPECT_EQ(r.GetInt("K", name, 0), v++) << name;
  EXPECT_EQ(r.ValueNames("K").size(), names.size());
}

TEST(ProfileStore, AWriteKeepsWhatAnotherWriterStoredMeanwhile) {
  const std::string path = NewProfilePath();
  // Two copies of the program read the same profile, then each changes something else.
  ProfileStore first(path);
  ProfileStore second(path);
  ASSERT_TRUE(first.WriteInt("Confirmations", "HTMLPAGE", 6));
  ASSERT_TRUE(second.WriteString("Settings", "Face", "Arial"));
  ASSERT_TRUE(first.WriteInt("Grid", "GridSize", 9));
  // The second store last read the file before GridSize was written, so its memory lacks the
  // value. The change is applied again to the file's contents, finds it there, and that counts as
  // success.
  ASSERT_TRUE(second.DeleteValue("Grid", "GridSize")) << "a value the other copy wrote can be removed";
  // The first store still has GridSize in memory, but only its pending changes are put on top of
  // the file, so this write does not bring the deleted value back.
  ASSERT_TRUE(first.WriteInt("Confirmations", "WAVERR", 1));

  ProfileStore reread(path);
  EXPECT_EQ(reread.GetInt("Confirmations", "HTMLPAGE", 0), 6);
  EXPECT_EQ(reread.GetInt("Confirmations", "WAVERR", 0), 1);
  EXPECT_EQ(reread.GetString("Settings", "Face", ""), "Arial");
  EXPECT_EQ(reread.GetInt("Grid", "GridSize", -1), -1);
  // A writer sees the others' values from its own next write on.
  EXPECT_EQ(first.GetString("Settings", "Face", ""), "Arial");
}

TEST(ProfileStore, TwoProcessesWritingAtOnceKeepAllTheirKeys) {
  const std::string path = NewProfilePath();
  constexpr int kEach = 40;
  // The pipe is a starting gate: the child blocks in read until the parent sends a byte, which
  // makes the two runs of writes likely to overlap.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(go[1]);
    char c;
    // The child closed its own write end, so if the parent goes away without sending the byte,
    // read returns 0 and the child leaves instead of hanging. Exit code 3 means no start, 2 a
    // failed write. _exit keeps the child from running the test program's own exit handlers.
    if (::read(go[0], &c, 1) != 1) ::_exit(3);
    ProfileStore s(path);
    for (int i = 0; i < kEach; ++i)
      if (!s.WriteInt("Shared", "child" + std::to_string(i), i)) ::_exit(2);
    ::_exit(0);
  }
  ::close(go[0]);
  ProfileStore s(path);
  ASSERT_EQ(::write(go[1], "g", 1), 1);  // both start writing now
  ::close(go[1]);
  for (int i = 0; i < kEach; ++i) ASSERT_TRUE(s.WriteInt("Shared", "parent" + std::to_string(i), i));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  ProfileStore reread(path);
  // 40 names from each process make 80; a write based on an outdated copy of the file would have
  // lost some of the other's.
  EXPECT_EQ(reread.ValueNames("Shared").size(), 2u * kEach);
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(reread.GetInt("Shared", "child" + std::to_string(i), -1), i);
    EXPECT_EQ(reread.GetInt("Shared", "parent" + std::to_string(i), -1), i);
  }
}

TEST(ProfileStore, FolderModes) {
  struct Case {
    const char* name;
    const char* existing;  // a folder made before, below the scratch folder, or ""
    mode_t existingMode;
    const char* profile;   // below the scratch folder
    std::vector<std::pair<const char*, mode_t>> modes;  // folders afterwards
  };
  const Case cases[] = {
      {"existing shared folder", "shared", 0755, "shared/p.conf", {{"shared", 0755}}},
      {"existing open folder", "open", 0777, "open/p.conf", {{"open", 0777}}},
      {"made folders", "", 0, "made/deeper/p.conf", {{"made", 0700}, {"made/deeper", 0700}}},
      {"made below existing", "kept", 0755, "kept/new/p.conf", {{"kept", 0755}, {"kept/new", 0700}}},
  };
  for (const Case& c : cases) {
    const std::string dir = testenv::MakeTempDir("modes");
    if (*c.existing) {
      ASSERT_EQ(::mkdir((dir + "/" + c.existing).c_str(), 0700), 0);
      // mkdir's mode is cut by the file-creation mask, so the exact starting mode is set
      // separately.
      ASSERT_EQ(::chmod((dir + "/" + c.existing).c_str(), c.existingMode), 0);
    }
    ProfileStore s(dir + "/" + c.profile);
    ASSERT_TRUE(s.WriteInt("A", "x", 1)) << c.name << ": " << s.LastError();
    // The second write replaces a file that already exists, so the modes below are checked after
    // both creation and replacement.
    ASSERT_TRUE(s.WriteInt("A", "y", 2)) << c.name;
    for (const auto& [folder, mode] : c.modes) {
      struct stat st{};
      ASSERT_EQ(::stat((dir + "/" + folder).c_str(), &st), 0) << c.name;
      EXPECT_EQ(st.st_mode & 07777, mode) << c.name << ": " << folder;
    }
    struct stat st{};
    ASSERT_EQ(::stat((dir + "/" + c.profile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
  }
}

namespace {

// The names in a folder besides the profile itself.
std::vector<std::string> OthersBeside(const std::string& path) {
  // The order is whatever the directory iterator yields, so callers that compare the list sort it
  // first.
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(path).parent_path()))
    if (e.path().filename() != fs::path(path).filename()) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

// A writer killed while it writes (here a child process writing a large value again and again,
// killed once its temporary file is seen beside the profile) leaves that file; the next write of
// the profile clears it, and leaves other files beside the profile alone: the learner's own
// copies, whatever their suffix (six letters, as a backup's often has, included).
TEST(ProfileStore, AKilledWritersTemporaryFileGoesWithTheNextWrite) {
  const std::string path = NewProfilePath();
  {
    ProfileStore first(path);
    ASSERT_TRUE(first.WriteInt("Settings", "Start", 1));
  }
  const std::vector<std::string> mine = {"profile.conf.bak", "profile.conf.backup", "profile.conf.before",
                                         "profile.conf.2026v1"};
  const std::string folder = fs::path(path).parent_path().string();
  for (const std::string& name : mine) std::ofstream(folder + "/" + name) << "the learner's own copy " << name;
  // The names beside the profile that are not the learner's.
  auto writers = [&] {
    std::vector<std::string> names = OthersBeside(path);
    std::erase_if(names, [&](const std::string& n) { return std::find(mine.begin(), mine.end(), n) != mine.end(); });
    return names;
  };
  std::vector<std::string> left;
  // A kill can land after the temporary file has already taken the profile's place, leaving
  // nothing behind, so the test tries up to 20 children.
  for (int attempt = 0; attempt < 20 && left.empty(); ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ProfileStore s(path);
      // 8 MiB make each write last long enough to be caught midway. The counter added below
      // changes the value each time; an equal value would return early without touching the file.
      const std::string big(8 << 20, 'x');
      for (int i = 0;; ++i)
        if (!s.WriteString("Big", "value", big + std::to_string(i))) ::_exit(2);
    }
    // Killed as soon as a file other than the learner's shows beside the profile.
    for (int polls = 0; polls < 20000; ++polls) {
      if (!writers().empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child whose write failed would have exited with code 2 and not died by the signal, so this
    // tells the two apart.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Looked up only after waitpid, when the child can no longer rename or remove its file.
    left = writers();
  }
  ASSERT_EQ(left.size(), 1u) << "no writer was killed while its temporary file was there";

  ProfileStore next(path);
  // A new value, so the call cannot take the shortcut for unchanged ones and does reach the
  // clean-up, which runs under the file's lock. The killed child's lock was released when its
  // descriptors closed.
  ASSERT_TRUE(next.WriteInt("Settings", "Again", 2));
  std::vector<std::string> after = OthersBeside(path);
  std::sort(after.begin(), after.end());
  std::vector<std::string> expected = mine;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
  for (const std::string& name : mine)
    EXPECT_EQ(testenv::ReadFileBytes(folder + "/" + name), "the learner's own copy " + name);
  ProfileStore reread(path);
  // The value from before the kills must still be there: an interrupted write may leave a stray
  // file but not a damaged profile.
  EXPECT_EQ(reread.GetInt("Settings", "Start", -1), 1);
  EXPECT_EQ(reread.GetInt("Settings", "Again", -1), 2);
}
