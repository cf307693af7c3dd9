#pragma once
// Fixtures of the editors' tests: a writable course holding the given sub-files, and books made
// in code whose score records hold the given number of questions.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "storage/NavObj.h"
#include "scoring/TestCfg.h"
#include "scoring/TestCourse_testing.h"
#include "scoring/qt/TestCfgListCtrl.h"

namespace scoring {

using scoringtest::DescribeElements;
using scoringtest::MakeElement;

struct EditorBook {
  std::string title;
  std::string fileName;
  int32_t questions = 0;
  int32_t id = 0;
};

struct EditorCourse {
  scoringtest::OpenedCourse course;
  CNavObjArray books;

  explicit EditorCourse(const std::vector<EditorBook>& bookList,
                        const std::vector<std::pair<std::string, std::string>>& subfiles = {}, bool writable = true) {
    coursebuilder::CourseBuilder builder;
    for (const auto& [name, text] : subfiles) EXPECT_TRUE(builder.AddSubfile(name, text)) << name;
    EXPECT_TRUE(builder.AddSubfile("other", "x"));
    EXPECT_TRUE(course.Open(builder, writable));
    for (const EditorBook& b : bookList) {
      auto* book = new CNavObjBase(&course.pmt, b.id);
      book->SetTitle(b.title);
      book->SetFileName(b.fileName);
      for (int32_t q = 0; q < b.questions; ++q)
        book->GetScoreRecord().AddResult(b.id, CGuid(1), q, CGuid(1), "q" + std::to_string(q), 0, 0);
      books.Add(book);
    }
  }
  // The configuration now stored under that name, read as the player reads it.
  CTestCfg Stored(const std::string& name) {
    CTestCfg cfg;
    cfg.SetCourseFile(&course.pmt);
    EXPECT_TRUE(cfg.Load(name)) << name;
    return cfg;
  }
};

// A configuration's text, as the course builder or an earlier save leaves it.
inline std::string TstWith(const std::string& title, const std::vector<CTestCfgElement>& elements) {
  CTestCfg cfg;
  cfg.SetTitle(title);
  for (const CTestCfgElement& e : elements) cfg.Add(e);
  return cfg.Format();
}

// A left click in the middle of a cell of the book list, as the author makes it.
inline void ClickCell(CTestCfgListCtrl* list, int row, int column) {
  const QPointF at(list->columnViewportPosition(column) + list->columnWidth(column) / 2,
                   list->rowViewportPosition(row) + list->rowHeight(row) / 2);
  const QPointF global = list->viewport()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &press);
  QCoreApplication::sendEvent(list->viewport(), &release);
}

}  // namespace scoring
