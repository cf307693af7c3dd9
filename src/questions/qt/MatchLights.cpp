/*
 * Draws the matching window's lights and the panel of joining lines, each widget taking over a
 * static control of the template. A light picks one of three pictures by the state of its
 * CBlinkLight, which runs on the widget's own timers and asks for a repaint through a callback.
 * The panel stores no lines: at each paint it asks the owner for the row data and measures the
 * buttons again. Until the takeover has succeeded, neither has anything of its own to show but the
 * panel's empty frame.
 */
#include "questions/qt/MatchLights.h"

#include <QPainter>
#include <string>

#include "foundation/qt/QtRect.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/Ascii.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"

namespace questions {

CBlinkStatic::CBlinkStatic(QWidget* parent)
    : platform::WindowBase<QWidget>(parent), m_light(this, [this] { update(); }) {
  // Like the static control it replaces, the light lets clicks through to its window.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Stopped here because m_light uses this widget's timers, which must still exist when it ends
// them.
CBlinkStatic::~CBlinkStatic() { m_light.Stop(); }

BOOL CBlinkStatic::SubclassLight(int controlId, QWidget* parent) {
  QWidget* control = parent ? platform::FindChildWindow(parent, controlId) : nullptr;
  // The text is read before the control is replaced. A control reading "lamp" names the pictures
  // LAMPT, LAMPF and LAMPB.
  if (!control) return 0;
  // Resource names do not depend on letter case; the program's own are kept in capitals.
  const std::string text = ascii::Upper(ui::GetWindowText(control));
  ui::ReplaceControl(control, this);
  if (!LoadBitmaps((text + "T").c_str(), (text + "F").c_str(), (text + "B").c_str())) return 0;
  resize(m_off.Width(), m_off.Height());
  return 1;
}

BOOL CBlinkStatic::LoadBitmaps(const char* off, const char* steady, const char* on) {
  m_hasPalette = false;
  for (CSkinBitmap* picture : {&m_off, &m_steady, &m_on}) picture->DeleteObject();
  if (!m_off.LoadResource(off, 1)) return 0;
  m_hasPalette = true;
  bool all = true;
  // The load stands before "&& all", so the third picture is still tried when the second has
  // failed.
  if (steady) all = m_steady.LoadResource(steady, 0) && all;
  if (on) all = m_on.LoadResource(on, 0) && all;
  return all ? 1 : 0;
}

void CBlinkStatic::paintEvent(QPaintEvent*) {
  if (!m_hasPalette) return;
  const CSkinBitmap* picture = &m_off;
  switch (m_light.CurrentPicture()) {
    case CBlinkLight::kOnPicture: picture = &m_on; break;
    case CBlinkLight::kSteadyPicture: picture = &m_steady; break;
    case CBlinkLight::kOffPicture: break;
  }
  if (!picture->HasBitmap()) return;
  QPainter p(this);
  // The source rectangle has the widget's size, so the picture is cut to fit and not scaled.
  p.drawImage(QPoint(0, 0), picture->Image(), QRect(0, 0, width(), height()));
}

// The spans only refer to the caller's id arrays, which must outlive the panel.
CIndicatorStatic::CIndicatorStatic(std::span<const int> leftIds, std::span<const int> rightIds, int32_t rows)
    : m_leftIds(leftIds), m_rightIds(rightIds), m_rows(rows) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

BOOL CIndicatorStatic::SubclassPanel(int controlId, QWidget* parent, std::function<MatchRowInfo(int32_t)> rowInfo) {
  QWidget* control = parent ? platform::FindChildWindow(parent, controlId) : nullptr;
  if (!control) return 0;
  ui::ReplaceControl(control, this);
  m_rowInfo = std::move(rowInfo);
  return 1;
}

void CIndicatorStatic::SetNeutral(int32_t neutral) {
  if (neutral == m_neutral) return;
  m_neutral = neutral;
  update();
}

std::vector<MatchLine> CIndicatorStatic::Lines() const {
  QWidget* owner = parentWidget();
  if (!owner || !m_rowInfo) return {};
  // The shorter id list limits the rows: 8 rows asked for with 6 left and 7 right ids gives 6.
  const int32_t rows = std::min<int32_t>(m_rows, static_cast<int32_t>(std::min(m_leftIds.size(), m_rightIds.size())));
  // Each control's rectangle in the panel's coordinates; an empty one where the owner has none.
  const auto rectOf = [&](int id) {
    const QWidget* control = platform::FindChildWindow(owner, id);
    if (!control) return CRect();
    // Both positions are relative to the owner. A button at x 10 beside a panel at x 110 gets x
    // -100, left of the panel's edge.
    return ToCRect(control->geometry().translated(-geometry().topLeft()));
  };
  std::vector<MatchRowInfo> infos;
  std::vector<CRect> left, right;
  for (int32_t i = 0; i < rows; ++i) {
    infos.push_back(m_rowInfo(i));
    left.push_back(rectOf(m_leftIds[static_cast<size_t>(i)]));
    right.push_back(rectOf(m_rightIds[static_cast<size_t>(i)]));
  }
  return MatchLines(infos, left, right, width(), m_neutral != 0);
}

void CIndicatorStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The default pen and brush: a black frame around a white area.
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is made one
  // smaller each way to keep the frame visible.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  for (const MatchLine& line : Lines()) {
    p.setPen(QPen(platform::ToQColor(static_cast<platform::ColorRef>(line.colour)), kLineWidth));
    p.drawLine(line.from.x, line.from.y, line.to.x, line.to.y);
  }
}

}  // namespace questions
