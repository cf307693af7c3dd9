/*
 * Lets the user pick a transition's type, direction and random flag and try the choice on two
 * sample pictures, and provides two small windows, one painting a bitmap resource and one running
 * a fade to a plain colour. The dialog works on its own copies, which EditTransitionSettings fills
 * beforehand and writes back on OK. A preview runs the transition on the surface m_shown, which
 * the preview widget refers to and paints. That surface keeps its picture between runs, so each
 * preview starts from what the last one left.
 */
#include "media/qt/TransitionDlg.h"

#include <QListWidget>
#include <QPainter>

#include "foundation/AppMessageBox.h"
#include "foundation/ChildIds.h"
#include "foundation/Settings.h"
#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/WindowUtil.h"
#include "images/Image.h"
#include "media/MediaChooser.h"
#include "media/TransitionChoice.h"
#include "media/qt/AudioFileDialog.h"
#include "platform/qt/Convert.h"
#include "resources/Bitmaps.h"
#include "resources/MediaDialogIds.h"

namespace media {

namespace {

constexpr uint32_t kMsgFadeBitmap = 114001;
constexpr double kPreviewSeconds = 0.7;
constexpr const char* kSamplePictures[2] = {"TRANSIT1", "TRANSIT2"};
constexpr int kFadeType = 6;
constexpr double kDissolveSeconds = 2.0;

// The QImage wraps the surface's pixels without copying them, so it must not outlive the surface
// or a Resize of it; the callers draw it at once. An empty surface gives a null image, which draws
// nothing.
QImage ImageOfSurface(const corvane::Surface& s) {
  if (s.Empty()) return {};
  return QImage(reinterpret_cast<const uchar*>(s.argb.data()), s.width, s.height, s.width * 4, QImage::Format_ARGB32);
}

// The preview area: what the last preview left there.
class CTransitionPreview : public QWidget {
 public:
  // Keeps a reference, so a repaint shows whatever the dialog last put into the surface. The
  // surface has to live as long as the widget paints.
  CTransitionPreview(const corvane::Surface& shown, QWidget* parent) : QWidget(parent), m_shown(shown) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, ImageOfSurface(m_shown));
  }

 private:
  const corvane::Surface& m_shown;
};

}  // namespace

CTransitionDlg::CTransitionDlg(QWidget* parent) : CAppDialog(res::IDD_EDIT_TRANSITION, parent) {}

CTransitionDlg::~CTransitionDlg() = default;

QListWidget* CTransitionDlg::Transitions() const { return Item<QListWidget>(res::IDC_TR_TRANSITIONS); }
QListWidget* CTransitionDlg::Directions() const { return Item<QListWidget>(res::IDC_TR_DIRECTIONS); }

bool CTransitionDlg::DoDataExchange(bool saveAndValidate) {
  ExchangeCheck(res::IDC_TR_RANDOM, m_random, saveAndValidate);
  return true;
}

BOOL CTransitionDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (QListWidget* list = Transitions()) {
    // Items keep the order they are added in, so that a row is its type's number.
    for (int type = 0; type <= CTransition::RandomTypeCount(); ++type)
      list->addItem(platform::ToQString(CTransition::GetTypeName(type)));
    // A type outside the list leaves no row selected rather than picking a wrong one.
    list->setCurrentRow(m_type >= 0 && m_type < list->count() ? m_type : -1);
  }
  if (QListWidget* list = Directions()) {
    for (int d = 0; d < kTransitionDirections; ++d) list->addItem(platform::ToQString(TransitionDirectionName(d)));
    list->setCurrentRow(m_direction >= 0 && m_direction < list->count() ? m_direction : -1);
  }
  if (QWidget* frame = GetDlgItem(res::IDC_TR_PREVIEW))
    m_pPreview = ui::ReplaceControl(frame, new CTransitionPreview(m_shown, nullptr));
  // Must come before ApplyRandomRule, which reads the check box back into m_random: the other way
  // round, the caller's flag would be lost to the box's initial state.
  UpdateData(0);
  ApplyRandomRule();
  return 1;
}

// Whether a direction can be chosen depends on the selected type as well as on the random flag, so
// this runs again at each change of selection. No selection counts as type -1.
void CTransitionDlg::ApplyDirectionRule() {
  const int type = Transitions() ? Transitions()->currentRow() : -1;
  if (QListWidget* list = Directions()) list->setEnabled(TransitionDialogEnables(m_random != 0, type).directions);
}

void CTransitionDlg::ApplyRandomRule() {
  UpdateData(1);
  // Asked without a type, for the lists and the test button as a whole.
  const TransitionEnables e = TransitionDialogEnables(m_random != 0, -1);
  if (QListWidget* list = Transitions()) list->setEnabled(e.transitions);
  if (QListWidget* list = Directions()) list->setEnabled(e.directions);
  if (QWidget* test = GetDlgItem(res::IDC_TR_TEST)) test->setEnabled(e.test);
  // Comes last because it sets the direction list again, this time by the type actually selected.
  ApplyDirectionRule();
}

void CTransitionDlg::OnOK() {
  if (!UpdateData(1)) return;
  // A row's number is the type's number, so it is stored as it is; -1 means that nothing was
  // selected.
  if (QListWidget* list = Transitions()) m_type = list->currentRow();
  if (QListWidget* list = Directions()) m_direction = list->currentRow();
  CAppDialog::OnOK();
}

void CTransitionDlg::OnCommand(int id, int code) {
  if (id == res::IDC_TR_TEST && code == kBnClicked) return Preview();
  // A double click in either list previews at once, like the test button.
  if ((id == res::IDC_TR_TRANSITIONS || id == res::IDC_TR_DIRECTIONS) && code == kLbnDblClk) return Preview();
  if (id == res::IDC_TR_TRANSITIONS && code == kLbnSelChange) return ApplyDirectionRule();
  if (id == res::IDC_TR_RANDOM && code == kBnClicked) return ApplyRandomRule();
  if (id == res::IDC_TR_IMAGE_ONE && code == kBnClicked) return ChooseSample(0);
  if (id == res::IDC_TR_IMAGE_TWO && code == kBnClicked) return ChooseSample(1);
  CAppDialog::OnCommand(id, code);
}

void CTransitionDlg::Preview() {
  if (!m_pPreview || !Transitions()) return;
  const int type = Transitions()->currentRow();
  if (type < 0) return;
  const int direction = Directions() ? Directions()->currentRow() : -1;
  const QRect area = m_pPreview->geometry();
  const CRect rect(0, 0, area.width(), area.height());
  for (int i = 0; i < 2; ++i) {
    // The pictures are kept between previews, so one is loaded only when its slot is empty.
    if (m_pImages[i]) continue;
    // The object keeps the picture; it needs no window of its own.
    m_pImages[i] = std::make_unique<images::CImage>(nullptr);
    m_pImages[i]->Create(WS_CHILD, rect, NextChildId());
    m_pImages[i]->m_bPageObject = 0;
    m_pImages[i]->m_bScale = 1;
    m_pImages[i]->CloseImage();
    m_pImages[i]->LoadResourceImage(kSamplePictures[i]);
  }
  corvane::Surface scratch;
  const corvane::Surface& picture = m_pImages[m_toggle ? 1 : 0]->Draw(scratch, rect.Width(), rect.Height());
  // Resized only when the area's size differs, so that the picture left by the last preview stays
  // as the start of this one.
  if (m_shown.width != rect.Width() || m_shown.height != rect.Height()) m_shown.Resize(rect.Width(), rect.Height());
  // The flag is cleared so that the preview runs the selected type and not a random one.
  m_transition.m_bRandom = 0;
  m_transition.m_nType = type;
  m_transition.m_nSubtype = direction;
  m_transition.m_dDuration = kPreviewSeconds;
  m_transition.DoTransition(m_shown, picture, rect, 1);
  // repaint() paints at once, where update() would wait for the event loop.
  m_pPreview->repaint();
  // The next preview uses the other picture, so there is a visible change each time.
  m_toggle = !m_toggle;
}

void CTransitionDlg::ChooseSample(int which) {
  m_pImages[which].reset();
  // Slot 0 goes with the first sample setting and slot 1 with the second. The chooser opens on the
  // stored path, and cancelling keeps it.
  CStringSetting& setting = which == 0 ? g_SettingsEffectsSample1 : g_SettingsEffectsSample2;
  CAudioFileDialog chooser(kMediaImages, 1, "", setting.GetValue(), 0, this);
  if (chooser.DoModal() == platform::kIdOk) setting = chooser.GetPathName();
}

// The transition is changed only on OK; after any other result it is as it was. The duration is
// not edited here. Returns the dialog's result, so the caller can tell the two apart.
int EditTransitionSettings(CTransition& transition, QWidget* parent) {
  CTransitionDlg dlg(parent);
  dlg.m_type = transition.m_nType;
  dlg.m_direction = transition.m_nSubtype;
  dlg.m_random = transition.m_bRandom;
  const int result = dlg.DoModal();
  if (result == platform::kIdOk) {
    transition.m_nType = dlg.m_type;
    transition.m_nSubtype = dlg.m_direction;
    transition.m_bRandom = dlg.m_random;
  }
  return result;
}

CFadeWindow::CFadeWindow(const char* bitmapName, QWidget* parent) : QWidget(parent) { LoadBitmap(bitmapName); }

int CFadeWindow::LoadBitmap(const char* bitmapName) {
  const std::span<const uint8_t> bytes = res::FindBitmapResource(bitmapName ? bitmapName : "");
  // The old bitmap is dropped before loading, so after a failure m_bitmap is null, which
  // paintEvent tests for.
  m_bitmap = QImage();
  // The format is fixed to BMP, so resource data in another format fails like a missing resource:
  // a message and 0.
  if (bytes.empty() || !m_bitmap.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")) {
    AppMessageBox(kMsgFadeBitmap, "CFadeWindow::LoadBitmap Failed.", platform::kMbOk);
    return 0;
  }
  return 1;
}

void CFadeWindow::paintEvent(QPaintEvent*) {
  if (m_bitmap.isNull()) {
    Beep(platform::kMbOk);
    return;
  }
  QPainter p(this);
  // Drawn at its own size from the top left corner; whatever lies beyond kWidth x kHeight is cut
  // off.
  p.drawImage(QPoint(0, 0), m_bitmap, QRect(0, 0, kWidth, kHeight));
}

CDissolveWnd::CDissolveWnd(QColor brush, QWidget* parent) : QWidget(parent), m_brush(brush) {}

void CDissolveWnd::paintEvent(QPaintEvent*) {
  const int w = CFadeWindow::kWidth, h = CFadeWindow::kHeight;
  // The alpha is forced to 255, so the fade ends on an opaque colour: red (255, 0, 0) gives
  // 0xFFFF0000.
  corvane::Surface pattern(w, h, 0xFF000000u | (m_brush.rgb() & 0xFFFFFFu));
  // m_shown outlives the paint, so a later paint fades from what the last one left instead of from
  // a fresh surface.
  if (m_shown.width != w || m_shown.height != h) m_shown.Resize(w, h);
  CTransition fade;
  fade.m_nType = kFadeType;
  fade.m_dDuration = kDissolveSeconds;
  // The transition runs inside the paint event, so each repaint of the window runs it again before
  // the result is drawn.
  fade.DoTransition(m_shown, pattern, CRect(0, 0, w, h), 1);
  QPainter p(this);
  p.drawImage(0, 0, ImageOfSurface(m_shown));
}

}  // namespace media
