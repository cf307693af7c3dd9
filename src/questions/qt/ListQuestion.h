#pragma once
// The list question (host kind 3): a window of a list and four buttons, and its editor. Both are
// skeletons that nothing in the system makes: the host has no object for kind 3 and shows
// "Undefined Question Type" instead. The window loads its host's frame from its chunk, keeps its
// controls in proportion when moved, and opens the editor from its OK button; the editor shows
// two sample rows and the shared question pages, and stores nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/qt/AppDialog.h"
#include "foundation/qt/AppPropertyPage.h"
#include "foundation/qt/LayoutResizer.h"
#include "storage/DataChunk.h"

class CAppListCtrl;
class CAppTabCtrl;
class CQuestionBase;

namespace questions {

class CListQuestionPage : public CAppPropertyPage {
 public:
  explicit CListQuestionPage(CQuestionBase* host = nullptr);

  // Saving stores nothing. Loading hands the host the transparent flag (302) and border (13001)
  // of m_chunk, a missing one counting as 0, then loads the controls.
  BOOL UpdateDataChunk(BOOL save);
  // The first call records the client size and every child's place; later calls scale the
  // children to the rectangle's size. Then the page moves there.
  virtual void MovePage(const CRect& rect, BOOL repaint);
  // Runs the editor modally, without a parent; its answer changes nothing here.
  void OnOK() override;

  CQuestionBase* m_pHost;
  CDataChunk m_chunk;

 protected:
  void OnCommand(int id, int code) override;
  // The page paints no background of its own (a hollow brush): the host shows through.
  void paintEvent(QPaintEvent* event) override;

 private:
  CLayoutResizer m_layout;
};

class CListQuestionDlg : public CAppDialog {
 public:
  explicit CListQuestionDlg(QWidget* parent = nullptr);
  ~CListQuestionDlg() override;

  CAppListCtrl* AnswerList() const { return m_pList; }
  CAppTabCtrl* TabControl() const { return m_pTab; }

  void* m_pDocument = nullptr;

 protected:
  BOOL OnInitDialog() override;
  // Saves the pages' controls and closes; nothing is copied anywhere.
  void OnOK() override;

 private:
  CAppListCtrl* m_pList = nullptr;
  CAppTabCtrl* m_pTab = nullptr;
};

}  // namespace questions
