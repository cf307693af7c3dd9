#pragma once
// The media-control window over Qt: draws the back end's pictures over its client area (the part
// of the picture the window shows, above its play bar), runs the window's timers, hands mouse
// messages to its CMCIWnd and passes them on to its parent.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "media/MciWnd.h"
#include "media/qt/VideoBackend.h"
#include "platform/qt/WindowBase.h"

namespace media {

class CMciWindow : public platform::WindowBase<QWidget>, public CMciSite {
 public:
  // Attaches itself to the owner at once.
  CMciWindow(QWidget* parent, CMCIWnd& owner, std::unique_ptr<CVideoBackend> backend);
  ~CMciWindow() override;

  // Moves through someone else (a page object keeps its own idea of its place).
  void SetMover(std::function<void(const CRect&, bool)> mover) { m_mover = std::move(mover); }
  // What the request to stop and reset (window data 0) does; none: nothing.
  void SetStopAndReset(std::function<void()> reset) { m_reset = std::move(reset); }
  CVideoBackend& Video() { return *m_backend; }
  // Where the picture is drawn: the client area less the play bar.
  QRect PictureArea() const;

  CMciBackend& Backend() override { return *m_backend; }
  void MoveTo(const CRect& rect, bool repaint) override;
  CRect GetPlace() const override;
  void StartTimer(int id, int milliseconds) override { SetTimer(id, milliseconds); }
  void StopTimer(int id) override { KillTimer(id); }
  void Post(std::function<void()> call) override;
  void Redraw() override { update(); }
  void DestroySite() override;
  void CommandParent() override;
  void ForwardMouse(MciMouse message, uint32_t keys, CPoint point) override;
  int TrackMenu(const std::vector<MciMenuItem>& items, CPoint point) override;
  void Detach() override { m_owner = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void OnTimer(int id) override;
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) override;

 private:
  // A press on the play bar: its button plays or stops, its track seeks.
  void OnPlayBar(QPoint at);

  CMCIWnd* m_owner;
  std::unique_ptr<CVideoBackend> m_backend;
  std::function<void(const CRect&, bool)> m_mover;
  std::function<void()> m_reset;
};

// Draws an in-image video's pictures over its image window: at the destination the player put,
// or over the whole window. It follows the image window's size and lets its clicks through.
class CAviView : public QWidget {
 public:
  CAviView(QWidget* image, CVideoBackend& backend);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CVideoBackend& m_backend;
};

}  // namespace media
