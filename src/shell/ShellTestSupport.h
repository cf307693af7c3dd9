#pragma once
// Helpers of the course operation tests: the headless answer list for one scope, and rendering a
// PDF back to an image.
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <string>

#include "platform/MessageBox.h"

namespace shelltest {

// Sets CORVANE_AUTO_ANSWER for the scope and restarts the answer list.
class AutoAnswer {
 public:
  explicit AutoAnswer(const char* answers) {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) saved_ = old, had_ = true;
    ::setenv("CORVANE_AUTO_ANSWER", answers, 1);
    platform::autoanswer::Reset();
  }
  ~AutoAnswer() {
    if (had_)
      ::setenv("CORVANE_AUTO_ANSWER", saved_.c_str(), 1);
    else
      ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// The first page of a PDF file as an image of dpi pixels per inch (pdftoppm); null on failure.
inline QImage RenderPdfPage(const std::string& pdf, int dpi) {
  const QString base = QString::fromStdString(pdf + ".page");
  QProcess run;
  run.start("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-png",
                         QString::fromStdString(pdf), base});
  if (!run.waitForFinished(60000) || run.exitCode() != 0) return {};
  return QImage(base + ".png");
}

}  // namespace shelltest

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace shelltest {

// Standard error of a scope, split into the headless answering's lines: "message: ..." for
// message boxes and "dialog: ..." for dialogs.
class Answered {
 public:
  Answered() { testing::internal::CaptureStderr(); }
  ~Answered() {
    if (!done_) testing::internal::GetCapturedStderr();
  }
  // Ends the capture; the lines that start with prefix.
  std::vector<std::string> Lines(const std::string& prefix) {
    if (!done_) err_ = testing::internal::GetCapturedStderr(), done_ = true;
    std::vector<std::string> out;
    std::istringstream in(err_);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

 private:
  std::string err_;
  bool done_ = false;
};

}  // namespace shelltest

#include <utility>

#include "storage/PmtTestCourse.h"

namespace shelltest {

// Writes a new course at path holding the given sub-files, in order; false on any failure.
inline bool MakeCourse(const std::string& path, const std::vector<std::pair<std::string, std::string>>& subfiles,
                       int32_t slotCount = 512, int32_t sectorCount = 4096, int32_t sectorSize = 512) {
  pmttest::Geometry g;
  g.slots = slotCount;
  g.sectors = sectorCount;
  g.sectorSize = sectorSize;
  return pmttest::MakeCourse(path, subfiles, g);
}

}  // namespace shelltest
