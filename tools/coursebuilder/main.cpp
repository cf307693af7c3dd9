// corvane-coursebuild: makes a course file from a course description.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseReadBack.h"
#include "coursebuilder/WordIndex.h"
#include "platform/MessageBox.h"
#include "storage/IndexTable.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUsage[] =
    "usage: corvane-coursebuild [--geometry SLOTS,SECTORS,SECTOR-SIZE] [--dump-subfiles FOLDER]\n"
    "                           [--word-indexes] DESCRIPTION OUT.vcc\n"
    "Makes the course file OUT.vcc from the course description (see tools/coursebuilder/FORMAT.md).\n"
    "  --geometry       overrides the description's compound-file geometry\n"
    "  --dump-subfiles  also writes every sub-file's bytes into FOLDER as subfile-NNN\n"
    "  --word-indexes   also gives every book without one the word index of its pages' words\n";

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
    out.write(s.bytes.data(), static_cast<std::streamsize>(s.bytes.size()));
    if (!out) {
      error = "cannot write " + (fs::path(folder) / name).string();
      return false;
    }
  }
  return true;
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
  std::string geometry, dumpFolder;
  bool wordIndexes = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--geometry" || a == "--dump-subfiles") && i + 1 < argc) {
      (a == "--geometry" ? geometry : dumpFolder) = argv[++i];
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

  coursebuilder::CourseBuilder builder;
  std::string error;
  std::vector<std::string> warnings;
  const bool described = coursebuilder::LoadCourseDescription(description, builder, error, &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "%s\n", w.c_str());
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
  if (!dumpFolder.empty() && !DumpSubfiles(builder, dumpFolder, error)) {
    std::fprintf(stderr, "corvane-coursebuild: %s\n", error.c_str());
    return 3;
  }

  // Written beside the target and moved over it, so that a failed build leaves no half course.
  std::string temp = out + ".part-" + std::to_string(::getpid());
  if (!builder.Write(temp, error)) {
    std::fprintf(stderr, "corvane-coursebuild: %s\n", error.c_str());
    return 3;
  }
  std::error_code ec;
  fs::rename(temp, out, ec);
  if (ec) {
    fs::remove(temp, ec);
    std::fprintf(stderr, "corvane-coursebuild: cannot write %s\n", out.c_str());
    return 3;
  }
  return 0;
}
