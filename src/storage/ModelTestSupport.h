#pragma once
// Test helpers of the course model tests: fixture courses written with the course builder, a
// view that records what the model asks of it, and a window maker whose windows keep a
// stacking order of their own, so that ids, texts and z-order can be checked without a screen.
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseParts.h"
#include "storage/CorvaneDoc.h"
#include "storage/CourseSettings.h"
#include "storage/ModelView.h"
#include "storage/PageObjects.h"
#include "storage/PageWindow.h"
#include "storage/PmtFile.h"
#include "testsupport/TestEnv.h"

namespace modeltest {

// Writes the builder's course into a fresh folder; the path, or "" (with the reason in error).
inline std::string WriteCourse(const coursebuilder::CourseBuilder& builder, std::string* error = nullptr,
                               const std::string& name = "course.vcc") {
  std::string path = testenv::MakeTempDir("model") + "/" + name;
  std::string why;
  // Fixture courses are small: a compact geometry keeps them quick to write.
  coursebuilder::CourseBuilder compact = builder;
  compact.SetGeometry({512, 4096, 512});
  if (!compact.Write(path, why)) {
    if (error) *error = why;
    return {};
  }
  return path;
}

// A chunk with the window rectangle in variables 0 to 3.
inline CDataChunk ObjectChunk(const std::string& name, int32_t x = 0, int32_t y = 0, int32_t w = 10,
                              int32_t h = 10) {
  CDataChunk c = coursebuilder::MakeChunk(name);
  c.SetInt(0, x);
  c.SetInt(1, y);
  c.SetInt(2, w);
  c.SetInt(3, h);
  return c;
}

inline CDataChunk ImageChunk(const std::string& file, int32_t x = 0, int32_t y = 0) {
  CDataChunk c = ObjectChunk("IMAGE", x, y, 50, 40);
  c.SetString(25, file);
  return c;
}

inline CDataChunk TextChunk(const std::string& document, int32_t x = 0, int32_t y = 0) {
  CDataChunk c = ObjectChunk("TERTEXT", x, y, 200, 100);
  c.SetString(CEditor::kDocumentVariable, document);
  return c;
}

// A course of one book (id 7) whose pages are given; the pages' file names follow from their
// GUIDs.
inline coursebuilder::BookDef OneBook(std::vector<coursebuilder::PageDef> pages, int32_t bookId = 7) {
  coursebuilder::BookDef book;
  book.bookId = bookId;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].guid == CGuid()) pages[i].guid = coursebuilder::DefaultPageGuid(bookId, static_cast<int>(i));
    book.pages.push_back(std::move(pages[i]));
  }
  return book;
}

// A window whose place in its maker's stacking order is kept.
class FakeWindowMaker;

class FakeWindow : public CPageWindow {
 public:
  FakeWindow(FakeWindowMaker& maker, CPageObject& object, const PageWindowParams& params);
  ~FakeWindow() override;
  void Move(const CRect& rect, bool) override { this->rect = rect; }
  void Show(bool show) override { visible = show; }
  void Restack(ZOrder place) override;
  void SetText(const std::string& t) override { text = t; }
  void Enable(bool e) override { enabled = e; }
  void Invalidate(bool) override { ++invalidations; }
  void ShowChildren(bool show) override { childrenShown = show; }

  CPageObject* object;
  std::string kindName;
  std::string className;
  std::string text;
  CRect rect;
  int32_t id;
  bool visible;
  bool enabled = true;
  bool childrenShown = true;
  int invalidations = 0;

 private:
  FakeWindowMaker& m_maker;
};

class FakeWindowMaker : public CPageWindowFactory {
 public:
  std::unique_ptr<CPageWindow> CreatePageWindow(CPageObject& object, const PageWindowParams& params) override {
    if (refuse > 0) {
      --refuse;
      return nullptr;
    }
    auto w = std::make_unique<FakeWindow>(*this, object, params);
    ++created;
    return w;
  }
  // Windows from bottom to top.
  std::vector<FakeWindow*> stack;
  int created = 0;
  int refuse = 0;  // the next n creations fail
};

inline FakeWindow::FakeWindow(FakeWindowMaker& maker, CPageObject& o, const PageWindowParams& params)
    : object(&o),
      kindName(o.GetKindName()),
      className(params.className),
      text(params.windowName),
      rect(params.rect),
      id(params.id),
      visible((params.style & WS_VISIBLE) != 0),
      m_maker(maker) {
  m_maker.stack.push_back(this);  // a new child goes on top
}

inline FakeWindow::~FakeWindow() { std::erase(m_maker.stack, this); }

inline void FakeWindow::Restack(ZOrder place) {
  std::erase(m_maker.stack, this);
  if (place == ZOrder::Bottom)
    m_maker.stack.insert(m_maker.stack.begin(), this);
  else
    m_maker.stack.push_back(this);
}

// A view that answers as a window-less view does and records what it is asked.
class TestView : public CModelView {
 public:
  struct Jump {
    int32_t kind;
    CGuid guid;
    std::string name;
    int32_t bookId;
    int32_t extra;
  };

  CCorvaneDoc* GetDocument() override { return document; }
  CCourseSettings* GetCourseSettings() override { return settings; }
  bool HasWindow() const override { return hasWindow; }
  CRect GetClientRect() const override { return client; }
  CPageWindowFactory* GetWindowFactory() override { return maker; }
  void PaintPageBackground(const BackgroundPaint& paint, CTransition&) override { paints.push_back(paint); }
  BOOL QueueJump(int32_t kind, const CGuid& guid, const std::string& name, int32_t bookId, int32_t extra) override {
    if (pending) return 0;
    pending = true;
    queued.push_back(Jump{kind, guid, name, bookId, extra});
    return 1;
  }
  void PostQueuedJump() override {
    ++posts;
    pending = false;
  }
  void DoQueuedJump() override {
    ++performed;
    pending = false;
  }
  BOOL CheckFreeSpace(int64_t) override { return freeSpace; }
  int CopyIntoCourse(const std::string& source, const std::string&) override {
    copies.push_back(source);
    return copyResult;
  }
  void SizeMainFrame(int32_t w, int32_t h, int32_t choice) override { frames.push_back({w, h, choice}); }
  void SetFrameText(const std::string& text) override { frameText = text; }
  DisplayInfo GetDisplayInfo() const override { return display; }
  void OnCourseReset() override { ++resets; }

  CCorvaneDoc* document = nullptr;
  CCourseSettings* settings = nullptr;
  bool hasWindow = false;
  CRect client{0, 0, 640, 480};
  FakeWindowMaker* maker = nullptr;
  std::vector<BackgroundPaint> paints;
  bool pending = false;
  std::vector<Jump> queued;
  int posts = 0;
  int performed = 0;
  BOOL freeSpace = 1;
  int copyResult = 1;
  std::vector<std::string> copies;
  struct Frame {
    int32_t w, h, choice;
  };
  std::vector<Frame> frames;
  std::string frameText;
  DisplayInfo display;
  int resets = 0;
};

}  // namespace modeltest
