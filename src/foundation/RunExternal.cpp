/*
 * Hands documents and addresses to the desktop opener and starts programs, turning the outcome
 * into a WinExec-style number. The three public functions run the same path: a helper yields an
 * errno value, with 0 for success, CodeOf maps it to a result, and Report shows a box for a
 * failure and passes the number on. Launch decides what a command is in a fixed order: address,
 * then program, then document.
 */
#include "foundation/RunExternal.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/TextUtil.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"
#include "platform/Launch.h"

namespace {

// Splits the text after a program name into arguments.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone starts a word, so "" yields an empty argument, and a"b c"d yields the single
      // word ab cd.
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word has no blank after it to push it; an unclosed quote also ends here, with its
  // blanks kept.
  if (inWord) words.push_back(word);
  return words;
}

// "mailto:", "http:", "https:", "file:" ...: a scheme of two or more characters, so that a
// drive letter ("C:") is not taken for one.
bool IsAddress(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  if (!ascii::IsLetter(text[0])) return false;
  // A slash before the colon ends the match, so the relative path dl/a:b is no address.
  for (size_t i = 1; i < colon; ++i) {
    char c = text[i];
    if (!ascii::IsAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

int CodeOf(int err) {
  switch (err) {
    case 0: return kRunExternalStarted;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM:
    case E2BIG: return 8;
    case ENOEXEC: return 11;
    default: return 0;
  }
}

int OpenFile(const std::string& path) {
  if (path.empty()) return ENOENT;
  // The opener would report a missing file only on its own, after the fact.
  struct stat st {};
  // stat follows symbolic links, and its errno becomes the result: ENOENT gives 2, ENOTDIR 3,
  // EACCES 5.
  if (::stat(path.c_str(), &st) != 0) return errno;
  // A name that begins with "-" would reach the opener as an option.
  const std::string target = path.front() == '-' ? "./" + path : path;
  return platform::StartDetached({platform::DesktopOpener(), target});
}

int Launch(const std::string& command) {
  if (command.empty()) return ENOENT;
  if (command.rfind("mailto:", 0) == 0 || command.rfind("http:", 0) == 0 || command.rfind("ftp:", 0) == 0 ||
      IsAddress(command))
    return platform::StartDetached({platform::DesktopOpener(), command});

  int ext = FindNoCase(command.c_str(), ".COM ");
  if (ext < 0) ext = FindNoCase(command.c_str(), ".EXE ");
  if (ext >= 0) {
    std::vector<std::string> argv = {command.substr(0, static_cast<size_t>(ext) + 4)};
    // The match includes the blank: for "/a/Tool.EXE x", ext is 7, the program is the first 11
    // characters and the arguments start at 12.
    for (std::string& w : SplitArguments(command.substr(static_cast<size_t>(ext) + 5))) argv.push_back(std::move(w));
    return platform::StartDetached(argv);
  }

  return OpenFile(command);
}

}  // namespace

// The launch failure box, with the command line as it was asked for.
static int Report(int result, const std::string& cmd) {
  if (result > 31) return result;
  const char* reason = result == 2 ? "File Not Found." : "";
  std::error_code ec;
  // With the error code passed in, an unreadable working folder gives an empty text instead of an
  // exception.
  const std::string cwd = std::filesystem::current_path(ec).string();
  AppMessageBoxF(106201, platform::kMbOk | platform::kMbIconStop,
                 "Can't Run Application...\n\nCmd Line: [%s]\nWinExec returned: %u\n%s\n\nShellExecute returned: %u\nCurrent Dir: [%s]",
                 platform::FileNameToCourseText(cmd).c_str(), static_cast<unsigned>(result), reason,
                 static_cast<unsigned>(result), platform::FileNameToCourseText(cwd).c_str());
  return result;
}

int RunExternal(const char* command, int showMode) {
  (void)showMode;
  const std::string cmd = command ? command : "";
  return Report(CodeOf(Launch(cmd)), cmd);
}

int OpenDocument(const char* path, int showMode) {
  (void)showMode;
  const std::string file = path ? path : "";
  return Report(CodeOf(OpenFile(file)), file);
}

int RunProgram(const std::vector<std::string>& argv, int showMode) {
  (void)showMode;
  std::string shown;
  for (const std::string& word : argv) shown += (shown.empty() ? "" : " ") + word;
  // The emptiness test comes first because front() on an empty vector is undefined.
  const int err = argv.empty() || argv.front().empty() ? ENOENT : platform::StartDetached(argv);
  return Report(CodeOf(err), shown);
}
