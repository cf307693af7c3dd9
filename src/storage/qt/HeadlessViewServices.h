#pragma once
// The view's services without a window, for tests and tools: pages are shown through the course
// model, the test state is a pair of plain values, and every request is counted.
#include "storage/CourseModel.h"
#include "storage/qt/ViewServices.h"

class CHeadlessViewServices : public CViewServices {
 public:
  explicit CHeadlessViewServices(CCourseModel& model, QWidget* parent = nullptr) : m_model(model), m_parent(parent) {}

  QWidget* GetParentWindow() override { return m_parent; }
  void GoToPage(int32_t index, BOOL save) override {
    (void)save;
    ++goTos;
    m_model.ShowPage(m_model.GetBooks().GetCurrentBook(), index);
  }
  void DeleteCurrentPage() override {
    ++pagesDeleted;
    m_model.DeleteCurrentPage();
  }
  // No jump is ever pending here.
  BOOL PerformQueuedJump() override { return 1; }
  BOOL IsTestRunning() const override { return testRunning; }
  BOOL QueryEndTest() override {
    ++queries;
    return queryEndTestAnswer;
  }
  int EndTest(BOOL abandon) override {
    (void)abandon;
    ++endTests;
    testRunning = 0;
    return 1;
  }
  void MarkModified(BOOL modified) override { modifiedMarks += modified ? 1 : 0; }

  BOOL testRunning = 0;
  BOOL queryEndTestAnswer = 1;
  int goTos = 0, pagesDeleted = 0, queries = 0, endTests = 0, modifiedMarks = 0;

 private:
  CCourseModel& m_model;
  QWidget* m_parent;
};
