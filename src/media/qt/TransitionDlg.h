#pragma once
// Edit Transition (template 237): an image's transition type and direction, or a random pick,
// previewed on two built-in pictures that take turns. Beside it the two small windows that show
// a bitmap (CFadeWindow) or dissolve a pattern in (CDissolveWnd).
#include <QWidget>
#include <memory>

#include "foundation/Surface.h"
#include "foundation/qt/AppDialog.h"
#include "storage/Transition.h"

class QListWidget;

namespace images {
class CImage;
}

namespace media {

class CTransitionDlg : public CAppDialog {
 public:
  explicit CTransitionDlg(QWidget* parent = nullptr);
  ~CTransitionDlg() override;

  int m_random = 0;
  int m_type = 0;
  int m_direction = 0;

  // What the next preview shows: 0 the first picture, 1 the second.
  int PreviewToggle() const { return m_toggle; }
  // The preview area as the last preview left it.
  const corvane::Surface& PreviewSurface() const { return m_shown; }
  QWidget* PreviewWindow() const { return m_pPreview; }
  // "&Test": the selected transition over the preview area.
  void Preview();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;
  bool DoDataExchange(bool saveAndValidate) override;

 private:
  QListWidget* Transitions() const;
  QListWidget* Directions() const;
  void ApplyDirectionRule();
  void ApplyRandomRule();
  // "&Image One" / "&Image Two": another sample picture from the media chooser.
  void ChooseSample(int which);

  int m_toggle = 0;
  std::unique_ptr<images::CImage> m_pImages[2];
  CTransition m_transition;
  corvane::Surface m_shown;
  QWidget* m_pPreview = nullptr;
};

// Copies the settings into the dialog, runs it and takes them back on OK; the dialog's result.
int EditTransitionSettings(CTransition& transition, QWidget* parent);

// Shows a 520 x 317 area of one bitmap resource.
class CFadeWindow : public QWidget {
 public:
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 317;
  explicit CFadeWindow(const char* bitmapName, QWidget* parent = nullptr);
  // 1 when the bitmap was made; otherwise "CFadeWindow::LoadBitmap Failed." and an empty bitmap.
  int LoadBitmap(const char* bitmapName);
  bool HasBitmap() const { return !m_bitmap.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_bitmap;
};

// Dissolves a brush of one colour in over 520 x 317 pixels in two seconds.
class CDissolveWnd : public QWidget {
 public:
  explicit CDissolveWnd(QColor brush, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_brush;
  corvane::Surface m_shown;
};

}  // namespace media
