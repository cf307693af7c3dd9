/*
 * Checks the private temporary folder on the real file system: which folder the environment
 * selects, what is refused, how rights are narrowed and which names may be used inside. The folder
 * tests point the environment at chosen paths through EnvOverride, which restores it at scope end,
 * while the later file and path tests take the environment as it stands. ModeOf reads the rights
 * back from disk, so the returned path alone does not decide a result.
 */
#include "platform/PrivateTemp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one scope and puts the old value back.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, because setenv or unsetenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvOverride() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  // Without a value when the variable was unset, which the destructor restores by unsetting; a
  // variable set to "" is put back as "".
  std::optional<std::string> old_;
};

// Uses lstat, so a symbolic link would show its own type and not its target's. When the call
// fails, the test is marked failed and the zeroed struct gives mode 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

TEST(PrivateTempDir, ChoosesFolderByEnvironmentInOrder) {
  std::string base = testenv::MakeTempDir("choose");
  std::string own = base + "/own";
  std::string runtime = base + "/run";
  fs::create_directory(runtime);
  std::string byUid = "/tmp/corvane-" + std::to_string(::geteuid());
  // This folder lies outside the scratch folder and may be in use already, so it is removed at the
  // end only if it was absent here.
  bool byUidExisted = fs::exists(byUid);

  struct Case {
    const char* privateTmp;
    const char* runtimeDir;
    std::string expected;
  } cases[] = {
      {own.c_str(), runtime.c_str(), own},
      {nullptr, runtime.c_str(), runtime + "/corvane"},
      {nullptr, "relative/run", byUid},  // a runtime folder that is not absolute is not trusted
      {nullptr, nullptr, byUid},
  };
  for (const Case& c : cases) {
    EnvOverride a("CORVANE_PRIVATE_TMP", c.privateTmp);
    EnvOverride b("XDG_RUNTIME_DIR", c.runtimeDir);
    std::string dir = platform::PrivateTempDir();
    EXPECT_EQ(dir, c.expected);
    EXPECT_EQ(ModeOf(dir) & 0777, 0700u) << dir;
    EXPECT_TRUE(S_ISDIR(ModeOf(dir)));
  }
  if (!byUidExisted) ::rmdir(byUid.c_str());
}

TEST(PrivateTempDir, RefusesWhatIsNotOurOwnRealFolder) {
  std::string base = testenv::MakeTempDir("refuse");
  std::string elsewhere = base + "/elsewhere";
  fs::create_directory(elsewhere);
  // With mode 0700 the target would be acceptable by itself, which leaves the link as the reason
  // for the refusal.
  fs::permissions(elsewhere, fs::perms::owner_all);

  std::string link = base + "/link";
  fs::create_directory_symlink(elsewhere, link);
  std::string file = base + "/file";
  { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }

  for (const std::string& p : {link, file}) {
    EnvOverride e("CORVANE_PRIVATE_TMP", p.c_str());
    EXPECT_EQ(platform::PrivateTempDir(), "") << p;
    EXPECT_EQ(platform::PrivateTempPath("vctemp.htm"), "") << p;
    std::string made;
    EXPECT_EQ(platform::MakePrivateTempFile("x", "", &made), -1) << p;
  }
}

TEST(PrivateTempDir, RefusesFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  std::string dir = testenv::MakeTempDir("foreign") + "/theirs";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
  EnvOverride e("CORVANE_PRIVATE_TMP", dir.c_str());
  EXPECT_EQ(platform::PrivateTempDir(), "");
}

TEST(PrivateTempDir, NarrowsOurOwnFolderToOwnerOnly) {
  std::string dir = testenv::MakeTempDir("wide") + "/open";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  // The file-creation mask does not apply to chmod, whereas a wide mode given to mkdir could lose
  // bits.
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  EnvOverride e("CORVANE_PRIVATE_TMP", dir.c_str());
  EXPECT_EQ(platform::PrivateTempDir(), dir);
  EXPECT_EQ(ModeOf(dir) & 0777, 0700u);
}

TEST(PrivateTempDir, IsMadeAgainWhenRemoved) {
  std::string dir = testenv::MakeTempDir("again") + "/p";
  EnvOverride e("CORVANE_PRIVATE_TMP", dir.c_str());
  EXPECT_EQ(platform::PrivateTempDir(), dir);
  ASSERT_EQ(::rmdir(dir.c_str()), 0);
  EXPECT_EQ(platform::PrivateTempDir(), dir);
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST(MakePrivateTempFile, GivesDistinctPrivateFilesWithPrefixAndSuffix) {
  std::string dir = platform::PrivateTempDir();
  ASSERT_FALSE(dir.empty());
  std::string a, b;
  int fa = platform::MakePrivateTempFile("vctemp", ".htm", &a);
  int fb = platform::MakePrivateTempFile("vctemp", ".htm", &b);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  EXPECT_NE(a, b);
  for (const std::string& p : {a, b}) {
    EXPECT_EQ(fs::path(p).parent_path().string(), dir);
    std::string name = fs::path(p).filename().string();
    EXPECT_EQ(name.rfind("vctemp", 0), 0u) << name;
    // 6 characters of prefix, 6 made unique and 4 of suffix: 16 in all.
    EXPECT_EQ(name.size(), std::string("vctemp").size() + 6 + 4) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".htm");
    EXPECT_EQ(ModeOf(p) & 0777, 0600u);
    EXPECT_EQ(fs::file_size(p), 0u);
  }
  EXPECT_EQ(::write(fa, "x", 1), 1);
  ::close(fa);
  ::close(fb);
  EXPECT_EQ(fs::file_size(a), 1u);
}

TEST(MakePrivateTempFile, RefusesNamesThatLeaveTheFolder) {
  std::string p;
  EXPECT_EQ(platform::MakePrivateTempFile("../x", "", &p), -1);
  EXPECT_EQ(platform::MakePrivateTempFile("x", "/../y", &p), -1);
}

TEST(PrivateTempPath, KeepsPlainNamesInsideTheFolder) {
  std::string dir = platform::PrivateTempDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(platform::PrivateTempPath("CAPTURE.BMP"), dir + "/CAPTURE.BMP");
  // Only the exact names "." and ".." are special; leading dots in a longer name do not leave the
  // folder.
  EXPECT_EQ(platform::PrivateTempPath("..hidden"), dir + "/..hidden");
  for (const char* bad : {"", ".", "..", "../vctemp.htm", "a/b", "/etc/passwd"})
    EXPECT_EQ(platform::PrivateTempPath(bad), "") << bad;
}

}  // namespace
