// corvane-coursebuild: makes a course file from a course description.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseReadBack.h"
#include "coursebuilder/PackagedCopy.h"
#include "coursebuilder/WordIndex.h"
#include "platform/Codepage.h"
#include "platform/MessageBox.h"
#include "storage/IndexTable.h"
#include "storage/PmtFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUsage[] =
    "usage: corvane-coursebuild [--geometry SLOTS,SECTORS,SECTOR-SIZE] [--dump-subfiles FOLDER]\n"
    "                           [--word-indexes] [--packaged-copy PLAYER] DESCRIPTION OUT\n"
    "Makes the course file OUT from the course description (see tools/coursebuilder/FORMAT.md).\n"
    "  --geometry       overrides the description's compound-file geometry\n"
    "  --dump-subfiles  also writes every sub-file's bytes into FOLDER as subfile-NNN\n"
    "  --word-indexes   also gives every book without one the word index of its pages' words\n"
    "  --packaged-copy  makes OUT a copy of the course player PLAYER (build/bin/corvane) carrying the\n"
    "                   course, which starts on it when run\n"
    "OUT is never the description or a file it reads; a file already there is replaced only when it is\n"
    "a course file (with --packaged-copy, a packaged copy).\n";

bool ParseGeometry(const std::string& text, coursebuilder::Geometry& g, std::string& why) {
  long long slots = 0, sectors = 0, size = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%lld,%lld,%lld%c", &slots, &sectors, &size, &tail) != 3) return false;
  if (slots < 2 || sectors < 1 || size < 1) return false;
  const auto clamped = [](long long v) { return static_cast<int32_t>(std::min<long long>(v, INT32_MAX)); };
  g = {clamped(slots), clamped(sectors), clamped(size)};
  why = coursebuilder::GeometryTooLarge(g);
  return why.empty();
}

bool DumpSubfiles(const coursebuilder::CourseBuilder& builder, const std::string& folder, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  int n = 0;
  for (const coursebuilder::Subfile& s : builder.Subfiles()) {
    char name[32];
    std::snprintf(name, sizeof name, "subfile-%03d", n++);
    std::ofstream out(fs::path(folder) / name, std::ios::binary | std::ios::trunc);
    if (s.source.empty()) {
      out.write(s.bytes.data(), static_cast<std::streamsize>(s.bytes.size()));
    } else {
      // A large file is copied from its source, not held in memory.
      std::ifstream in(s.source, std::ios::binary);
      out << in.rdbuf();
      if (!in || static_cast<uint64_t>(out.tellp()) != s.sourceSize) {
        error = "cannot read " + s.source;
        return false;
      }
    }
    if (!out) {
      error = "cannot write " + (fs::path(folder) / name).string();
      return false;
    }
  }
  return true;
}

// What a path that is neither a file nor a folder is, for messages.
std::string NotAFile(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  return "not a file";
}

// Why path cannot be read as a file ("" when it can): a pipe or a device would hold the build until
// something wrote into it.
std::string NotAFileRefusal(const std::string& path, const std::string& what) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};  // missing: the reader says so
  if (S_ISDIR(st.st_mode)) return what + " " + path + " is a folder, not a file";
  return what + " " + path + " is " + NotAFile(st.st_mode);
}

// The message with the temporary file's name replaced by the one the author gave: the temporary
// file is gone by the time the message is read.
std::string NamingOut(std::string message, const std::string& temp, const std::string& out) {
  for (size_t at = message.find(temp); at != std::string::npos; at = message.find(temp, at + out.size()))
    message.replace(at, temp.size(), out);
  return message;
}

bool SameFile(const struct stat& a, const std::string& path) {
  struct stat b {};
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why the build must not write out ("" when it may): out is the description, a file the description
// reads or the player to be copied (by any name or link), or it is there and not what the build
// replaces.
std::string OutputRefusal(const std::string& out, const std::vector<std::string>& read, const std::string& player) {
  struct stat o {};
  if (::stat(out.c_str(), &o) != 0) return {};  // nothing there (a dangling link is replaced)
  const std::string other = ": name another output file";
  for (size_t i = 0; i < read.size(); ++i)
    if (SameFile(o, read[i]))
      return out + " is " + (i == 0 ? "the description itself" : "\"" + read[i] + "\", a file the description reads") +
             other;
  if (!player.empty() && SameFile(o, player)) return out + " is the player given to --packaged-copy" + other;
  if (S_ISDIR(o.st_mode)) return out + " is a folder" + other;
  // A pipe, a device or a socket would hold the build as it looks inside: only files are looked at.
  if (!S_ISREG(o.st_mode)) return out + " is " + NotAFile(o.st_mode) + other;
  if (!player.empty()) {
    if (!coursebuilder::IsPackagedCopy(out))
      return out + " is there and is not a packaged copy of the player, which alone the build replaces" + other;
    return {};
  }
  CPmtFile course;
  if (!S_ISREG(o.st_mode) || !course.OpenFile(out, 0) || !course.LoadTables())
    return out + " is there and is not a course file, which alone the build replaces" + other;
  return {};
}

// Creates the file at path, which must not be there yet; false with the system's reason.
bool CreateNew(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

// Writes the packaged copy of player carrying the course into temp. The course goes first into a
// private folder beside temp, under the name of the copy, which the copy records it by: like a
// plain build, the packaged one writes in OUT's folder alone, whatever TMPDIR names. Messages name
// out, not the course's passing name.
bool WritePackaged(const coursebuilder::CourseBuilder& builder, const std::string& player, const std::string& out,
                   const std::string& temp, std::string& error) {
  const std::string folder = temp + "-course";
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const fs::path where = fs::path(out).parent_path();
    error = "cannot make a private folder in " + (where.empty() ? std::string(".") : where.string()) + ": " +
            std::strerror(errno);
    return false;
  }
  const std::string course = folder + "/" + fs::path(out).stem().string() + ".vcc";
  const bool written = builder.Write(course, error) && coursebuilder::WritePackagedCopy(player, course, temp, error);
  ::unlink(course.c_str());
  ::rmdir(folder.c_str());
  if (!written) error = NamingOut(error, course, out);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  // The storage library's message boxes are for the player's learner: the tool says what went
  // wrong in its own messages, so a box is answered by default and shows nothing (even where the
  // environment asks for logged answers).
  ::unsetenv("CORVANE_AUTO_ANSWER");
  platform::autoanswer::Reset();
  platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest& box) { return platform::DefaultButtonOf(box.type); });
  std::vector<std::string> positional;
  std::string geometry, dumpFolder, player;
  bool wordIndexes = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--geometry" || a == "--dump-subfiles" || a == "--packaged-copy") && i + 1 < argc) {
      (a == "--geometry" ? geometry : a == "--dump-subfiles" ? dumpFolder : player) = argv[++i];
    } else if (a == "--word-indexes") {
      wordIndexes = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a.rfind("--", 0) == 0) {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& description = positional[0];
  const std::string& out = positional[1];

  // An output that is a pipe, a device or a socket is refused before anything is read: it would
  // hold the build as the build looks at what is there.
  if (struct stat o {}; ::stat(out.c_str(), &o) == 0 && !S_ISREG(o.st_mode) && !S_ISDIR(o.st_mode)) {
    std::fprintf(stderr, "corvane-coursebuild: %s is %s: name another output file\n", out.c_str(), NotAFile(o.st_mode).c_str());
    return 2;
  }
  for (const auto& [path, what] : {std::pair{player, "the player"}, std::pair{description, "the description"}}) {
    if (const std::string why = NotAFileRefusal(path, what); !path.empty() && !why.empty()) {
      std::fprintf(stderr, "corvane-coursebuild: %s\n", why.c_str());
      return 2;
    }
  }
  if (!player.empty()) {
    if (const std::string why = coursebuilder::PackagingRefusal(player); !why.empty()) {
      std::fprintf(stderr, "corvane-coursebuild: %s\n", why.c_str());
      return 2;
    }
  }

  coursebuilder::CourseBuilder builder;
  std::string error;
  std::vector<std::string> warnings, read;
  const bool described = coursebuilder::LoadCourseDescription(description, builder, error, &warnings, &read);
  for (const std::string& w : warnings) std::fprintf(stderr, "%s\n", w.c_str());
  // Nothing the build reads is written over, whatever the description holds.
  if (const std::string why = OutputRefusal(out, read, player); !why.empty()) {
    std::fprintf(stderr, "corvane-coursebuild: %s\n", why.c_str());
    return 2;
  }
  if (!described) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!geometry.empty()) {
    coursebuilder::Geometry g;
    std::string why;
    if (!ParseGeometry(geometry, g, why)) {
      std::fprintf(stderr, "corvane-coursebuild: bad --geometry \"%s\"%s%s\n", geometry.c_str(), why.empty() ? "" : ": ",
                   why.c_str());
      return 2;
    }
    builder.SetGeometry(g);
  }
  if (wordIndexes) {
    // Every book that has none yet gets the index of its pages' words.
    const std::vector<coursebuilder::Subfile> subfiles = builder.Subfiles();
    for (const coursebuilder::Subfile& s : subfiles) {
      if (s.name.size() < 4 || s.name.compare(s.name.size() - 4, 4, ".NAV") != 0) continue;
      if (coursebuilder::FindSubfile(subfiles, IndexSubfileName(s.name))) continue;
      if (!coursebuilder::AddBookWordIndex(builder, s.name, error)) {
        std::fprintf(stderr, "corvane-coursebuild: %s\n", error.c_str());
        return 3;
      }
    }
  }
  // A course that cannot travel behind the player is refused at the line that passes the limit,
  // before anything is written.
  if (!player.empty()) {
    int line = 0;
    const std::string why =
        coursebuilder::PackagedSizeRefusal(player, builder.Subfiles(), builder.WrittenGeometry(), line);
    if (!why.empty()) {
      if (line > 0)
        std::fprintf(stderr, "%s:%d: %s\n", description.c_str(), line, platform::Cp1252ToUtf8(why).c_str());
      else
        std::fprintf(stderr, "corvane-coursebuild: %s\n", platform::Cp1252ToUtf8(why).c_str());
      return 1;
    }
  }

  if (!dumpFolder.empty() && !DumpSubfiles(builder, dumpFolder, error)) {
    std::fprintf(stderr, "corvane-coursebuild: %s\n", error.c_str());
    return 3;
  }

  // Written beside the target (a new file, so nobody else's is replaced) and moved over it, so
  // that a failed build leaves no half course.
  std::string temp = out + ".part-" + std::to_string(::getpid());
  if (!CreateNew(temp, error)) {
    std::fprintf(stderr, "corvane-coursebuild: %s\n", NamingOut(error, temp, out).c_str());
    return 3;
  }
  std::error_code ec;
  if (!(player.empty() ? builder.Write(temp, error) : WritePackaged(builder, player, out, temp, error))) {
    fs::remove(temp, ec);
    std::fprintf(stderr, "corvane-coursebuild: %s\n", NamingOut(error, temp, out).c_str());
    return 3;
  }
  fs::rename(temp, out, ec);
  if (ec) {
    const std::string why = ec.message();
    fs::remove(temp, ec);
    std::fprintf(stderr, "corvane-coursebuild: cannot write %s: %s\n", out.c_str(), why.c_str());
    return 3;
  }
  return 0;
}
