/*
 * Runs the three entry points against a recorder program that stands in for the desktop opener and
 * notes the arguments of each start. A test makes a call, checks the returned code, then reads
 * back what the numbered start received, counting from 0. Failure tests capture the message boxes
 * instead and check their text and number. Real files, folders and working-directory changes are
 * used, so each test works inside its own temporary folder and returns to the old directory before
 * it goes on.
 */
#include "foundation/RunExternal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/testing/ArgRecorder.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Puts a recorder in place of the desktop opener for one test.
class RunExternalTest : public ::testing::Test {
 protected:
  // The recorder needs the folder, so dir_ is made first. The earlier value of the variable is
  // copied before setenv replaces it, since the pointer from getenv may not outlive that call.
  void SetUp() override {
    dir_ = testenv::MakeTempDir("opener");
    recorder_ = std::make_unique<testing_support::ArgRecorder>(dir_);
    if (const char* old = std::getenv("CORVANE_OPENER")) oldOpener_ = old;
    ::setenv("CORVANE_OPENER", recorder_->Program().c_str(), 1);
  }
  void TearDown() override {
    // An empty oldOpener_ means there was nothing to restore, so the variable is removed rather
    // than left pointing at this test's recorder.
    if (oldOpener_.empty())
      ::unsetenv("CORVANE_OPENER");
    else
      ::setenv("CORVANE_OPENER", oldOpener_.c_str(), 1);
  }
  // Returns the arguments of start n, counted from 0. A start that never happened fails the test
  // through EXPECT_TRUE but lets it run on, so the caller's comparison is reported as well.
  std::vector<std::string> Received(int n) {
    bool ok = false;
    std::vector<std::string> args = recorder_->Arguments(n, &ok);
    EXPECT_TRUE(ok) << "start " << n << " never happened";
    return args;
  }

  std::string dir_;
  std::unique_ptr<testing_support::ArgRecorder> recorder_;
  std::string oldOpener_;
};

// The blanks, quotes, backquotes and $( ) in these addresses would be split or expanded by a shell
// or by SplitArguments. Getting each one back as a vector of one equal string shows that neither
// touched it.
TEST_F(RunExternalTest, AddressesGoWholeToTheOpenerAsItsOneArgument) {
  const std::string addresses[] = {
      "http://www.example.com/support?a=1&b=$(id);x",
      "mailto:help@example.com?subject=a b",
      "ftp://files.example.com/`id`",
      "https://example.com/'quoted' \"words\"",
  };
  int n = 0;
  for (const std::string& a : addresses) {
    EXPECT_EQ(RunExternal(a.c_str(), 1), kRunExternalStarted) << a;
    EXPECT_EQ(Received(n++), std::vector<std::string>{a});
  }
}

TEST_F(RunExternalTest, DocumentsGoToTheOpenerAndMissingOnesAreReported) {
  // No ".COM " or ".EXE " occurs in this name, so RunExternal falls through to opening it as a
  // document, blanks and semicolon included.
  const std::string doc = dir_ + "/TEST BMP; rm -rf x.bmp";
  std::ofstream(doc) << "x";
  testing_support::CapturedMessages messages;
  EXPECT_EQ(RunExternal(doc.c_str(), 0), kRunExternalStarted);
  EXPECT_EQ(Received(0), std::vector<std::string>{doc});

  // A relative name beginning with "-" must not reach the opener as an option.
  std::string cwd = fs::current_path().string();
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  std::ofstream("--help") << "x";
  EXPECT_EQ(RunExternal("--help", 0), kRunExternalStarted);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  EXPECT_EQ(Received(1), std::vector<std::string>{"./--help"});
  EXPECT_TRUE(messages.boxes.empty());

  // The directory exists but the file does not, so stat gives ENOENT, which becomes 2 and the
  // "File Not Found." line.
  const std::string missing = dir_ + "/vctemp.htm";
  EXPECT_EQ(RunExternal(missing.c_str(), 0), 2);
  ASSERT_EQ(messages.boxes.size(), 1u);
  const platform::MessageBoxRequest& box = messages.boxes[0];
  EXPECT_EQ(box.type, platform::kMbOk | platform::kMbIconStop);
  EXPECT_EQ(box.text, "Can't Run Application...\n\nCmd Line: [" + missing +
                          "]\nWinExec returned: 2\nFile Not Found.\n\nShellExecute returned: 2\nCurrent Dir: [" + cwd +
                          "]");
  EXPECT_EQ(recorder_->Count(), 2);  // nothing was started for the missing document

  // A name of the disk (UTF-8, made by the C library's converter) reads in the box as the desktop
  // shows it: the box shows Windows-1252 course text.
  messages.boxes.clear();
  // The expected texts are kept in Windows-1252, where FC is a u with diaeresis, and are converted
  // to UTF-8 wherever the file system or RunExternal takes them.
  const std::string folder = dir_ + "/Sch\xFCler";
  ASSERT_TRUE(fs::create_directory(testenv::IconvCp1252ToUtf8(folder)));
  ASSERT_EQ(::chdir(testenv::IconvCp1252ToUtf8(folder).c_str()), 0);
  // The literal is split because b and e are hex digits and would otherwise be read as part of the
  // \xDC escape.
  const std::string gone = folder + "/\xDC" "bersicht.txt";
  EXPECT_EQ(RunExternal(testenv::IconvCp1252ToUtf8(gone).c_str(), 0), 2);
  // The call above had to run inside the folder, since the box reports the working directory at
  // the time of the failure.
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Can't Run Application...\n\nCmd Line: [" + gone +
                                        "]\nWinExec returned: 2\nFile Not Found.\n\nShellExecute returned: 2\nCurrent "
                                        "Dir: [" + folder + "]");
}

// A document's path is never read as a command line: folders named like programs with a blank
// after them, shell characters and a leading "-" all reach the opener inside its one argument,
// and the program such a reading would name never starts.
TEST_F(RunExternalTest, OpenDocumentHandsTheWholePathToTheOpener) {
  const std::string marker = dir_ + "/program-ran";
  // Makes an executable script that appends its arguments to the marker file, so a start of it by
  // mistake leaves a trace.
  const auto makeProgram = [&](const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\necho \"$@\" >> '" << marker << "'\n";
    fs::permissions(path, fs::perms::owner_all);
  };
  // Each folder name is a program name plus a blank and a word. Read as a command, "shop.com
  // orders/guide.pdf" would start the shop.com made below with "orders/guide.pdf" as its argument.
  ASSERT_TRUE(fs::create_directories(dir_ + "/dl/shop.com orders"));
  ASSERT_TRUE(fs::create_directories(dir_ + "/Tools/Setup.Exe notes"));
  makeProgram(dir_ + "/dl/shop.com");
  makeProgram(dir_ + "/Tools/Setup.Exe");
  const std::string docs[] = {
      dir_ + "/dl/shop.com orders/guide.pdf",
      dir_ + "/Tools/Setup.Exe notes/read me.txt",
      dir_ + "/dl/shop.com orders",  // a folder opens as well
      dir_ + "/dl/shop.com orders/$(id); `id` x.pdf",
  };
  testing_support::CapturedMessages messages;
  int n = 0;
  for (const std::string& doc : docs) {
    // The third entry is a folder that exists already; only the missing files are written.
    if (!fs::exists(doc)) std::ofstream(doc) << "x";
    EXPECT_EQ(OpenDocument(doc.c_str(), 1), kRunExternalStarted) << doc;
    EXPECT_EQ(Received(n++), std::vector<std::string>{doc});
  }
  // Relative to the working folder, a name beginning with "-" is no option of the opener.
  const std::string cwd = fs::current_path().string();
  ASSERT_EQ(::chdir((dir_ + "/dl").c_str()), 0);
  std::ofstream("-x.com y") << "x";
  EXPECT_EQ(OpenDocument("-x.com y", 0), kRunExternalStarted);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  EXPECT_EQ(Received(n++), std::vector<std::string>{"./-x.com y"});
  EXPECT_TRUE(messages.boxes.empty());

  // A document that is not there is reported with its whole path; nothing starts.
  const std::string missing = dir_ + "/dl/shop.com orders/gone.pdf";
  EXPECT_EQ(OpenDocument(missing.c_str(), 0), 2);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_NE(messages.boxes[0].text.find("Cmd Line: [" + missing + "]\nWinExec returned: 2\nFile Not Found."),
            std::string::npos)
      << messages.boxes[0].text;
  // n counts the five successful opens, so an equal count shows that the missing document started
  // nothing.
  EXPECT_EQ(recorder_->Count(), n);
  EXPECT_FALSE(fs::exists(marker));
}

// The copy's starts are still read through recorder_, so the cases can compare the exact words
// that followed the program name.
TEST_F(RunExternalTest, ProgramsStartWithAnArgumentVector) {
  // The recorder under a program's name.
  const std::string program = dir_ + "/Tool.EXE";
  fs::copy_file(recorder_->Program(), program);
  const std::string marker = dir_ + "/injected";
  // The cases cover two blanks in a row, which make no empty word, shell operators, which arrive
  // as plain words, a lone trailing blank, which gives no arguments, and an empty pair of quotes,
  // which gives one empty argument.
  struct Case {
    std::string command;
    std::vector<std::string> args;
  } cases[] = {
      {program + " a \"b c\"  d", {"a", "b c", "d"}},
      {program + " ; touch " + marker + " && $(touch " + marker + ")", {";", "touch", marker, "&&", "$(touch", marker + ")"}},
      {program + " ", {}},
      {program + " \"\"", {""}},
  };
  int n = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(RunExternal(c.command.c_str(), 2), kRunExternalStarted) << c.command;
    EXPECT_EQ(Received(n++), c.args) << c.command;
  }
  EXPECT_FALSE(fs::exists(marker));
}

// Both endings occur in the command. Had ".EXE " been tried first, the program would have been the
// whole text up to second.exe, with tail as the only argument.
TEST_F(RunExternalTest, ComIsLookedForBeforeExe) {
  const std::string com = dir_ + "/first.com";
  fs::copy_file(recorder_->Program(), com);
  std::string command = com + " second.exe tail";
  EXPECT_EQ(RunExternal(command.c_str(), 0), kRunExternalStarted);
  EXPECT_EQ(Received(0), (std::vector<std::string>{"second.exe", "tail"}));
}

TEST_F(RunExternalTest, FailuresGiveTheirCodeAndTheMessage) {
  const std::string plain = dir_ + "/plain.exe";
  std::ofstream(plain) << "not a program";
  // Without the execute bit the start fails with EACCES, which becomes 5; the file's content is
  // never looked at.
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    std::string command;
    int code;
  } cases[] = {
      {dir_ + "/absent.exe x", 2},
      {"corvane-absent-program.exe x", 2},
      {plain + " x", 5},
      {"", 2},
  };
  testing_support::CapturedMessages messages;
  for (const Case& c : cases) EXPECT_EQ(RunExternal(c.command.c_str(), 0), c.code) << c.command;
  // A null command is taken as an empty one, so it also gives 2 and adds the fifth box.
  EXPECT_EQ(RunExternal(nullptr, 0), 2);
  ASSERT_EQ(messages.boxes.size(), 5u);
  // Only code 2 has a reason text. For 5 that line stays empty, which leaves three line breaks in
  // a row.
  EXPECT_NE(messages.boxes[2].text.find("WinExec returned: 5\n\n\nShellExecute returned: 5"), std::string::npos);
  EXPECT_EQ(recorder_->Count(), 0);
}

// Each word arrives as it was given: blanks, quotes and shell characters inside a word split
// nothing and join nothing.
TEST_F(RunExternalTest, ProgramsGetTheirArgumentVectorUnchanged) {
  const std::vector<std::vector<std::string>> argvs = {
      {recorder_->Program(), "/courses/My Course \"v2\".vcc"},
      {recorder_->Program(), "a b", "", "$(id); `id`", "-x"},
      {recorder_->Program()},
  };
  int n = 0;
  for (const std::vector<std::string>& argv : argvs) {
    EXPECT_EQ(RunProgram(argv, 1), kRunExternalStarted);
    // The recorder notes only what follows argv[0], so the program's own path is left out of the
    // expected words.
    EXPECT_EQ(Received(n++), std::vector<std::string>(argv.begin() + 1, argv.end()));
  }
}

TEST_F(RunExternalTest, AProgramThatCannotStartIsReportedWithItsWords) {
  testing_support::CapturedMessages messages;
  EXPECT_EQ(RunProgram({dir_ + "/VCWPW.EXE", "/courses/a b.vcc"}, 1), 2);
  // An empty vector names no program, so it is reported as not found before any start is tried.
  EXPECT_EQ(RunProgram({}, 1), 2);
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_NE(messages.boxes[0].text.find("Cmd Line: [" + dir_ + "/VCWPW.EXE /courses/a b.vcc]\nWinExec returned: 2"),
            std::string::npos)
      << messages.boxes[0].text;
  EXPECT_EQ(recorder_->Count(), 0);
}

// An address is not checked on disk, so here the 2 comes from the failed start of the opener
// itself. TearDown later puts back the value from before SetUp, not this one.
TEST_F(RunExternalTest, AMissingOpenerIsReported) {
  ::setenv("CORVANE_OPENER", (dir_ + "/no-opener").c_str(), 1);
  testing_support::CapturedMessages messages;
  EXPECT_EQ(RunExternal("http://example.com", 0), 2);
  EXPECT_EQ(messages.boxes.size(), 1u);
}

}  // namespace
