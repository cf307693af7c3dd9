#pragma once
// Helpers of the course operation tests: the headless answer list for one scope, and rendering a
// PDF back to an image.
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "shell/PagePrint.h"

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

// For the scope, every printer the program makes writes a PDF file at path (72 dpi).
class PdfPrinter {
 public:
  explicit PdfPrinter(const std::string& path) {
    ForgetPrintSetup();  // the printer's own page settings, not what an earlier test chose
    SetPrinterFactory([path] {
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(path));
      printer->setResolution(72);
      return printer;
    });
  }
  ~PdfPrinter() { SetPrinterFactory(nullptr); }
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;
};

// For the scope, the desktop opener is a recorder: the document or address it is given is
// written to the file at path (whole, once the opener is done).
class RecordingOpener {
 public:
  RecordingOpener(const std::string& dir, std::string path) : path_(std::move(path)) {
    const std::string opener = dir + "/opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << path_ << ".part' && mv '" << path_ << ".part' '"
                          << path_ << "'\n";
    QFile::setPermissions(QString::fromStdString(opener), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("CORVANE_OPENER", opener.c_str(), 1);
  }
  ~RecordingOpener() { ::unsetenv("CORVANE_OPENER"); }
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;
  // What the opener was given; "" while it has not run.
  std::string Opened() const {
    std::ifstream in(path_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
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
