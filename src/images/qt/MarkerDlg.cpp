/*
 * Edits an image's markers on a preview copy and hands them back on OK. EditImageMarkers fills in
 * the file name, markers and course file before DoModal, because OnInitDialog reads them to build
 * the pages and the preview. Both pages edit one working marker held by the text page; the Add
 * button starts a drag on the preview, whose end comes back as a command and leads to AddMarker.
 * On OK, CommitMarkers turns window rectangles into picture rectangles, and the image's marker
 * windows are rebuilt from those records.
 */
#include "images/qt/MarkerDlg.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cmath>

#include "foundation/RunExternal.h"
#include "foundation/Settings.h"
#include "foundation/qt/AppColorDialog.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/FontChooser.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "images/qt/MarkerWindows.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "resources/Bitmaps.h"
#include "resources/MarkerDialogIds.h"
#include "resources/Resource.h"

namespace images {
namespace {

// The index is the stored shape value and also selects the control id in IDC_MARKER_SHAPES, so the
// order must not change on its own.
constexpr const char* kShapeLabels[] = {"None", "Line", "Rectangle", "Ellipse"};
// Labels, pictures and IDC_MARKER_ARROWS run in parallel: value 5 is labelled "UR" and shows
// "MNEM". Value 0 has a label but no picture.
constexpr const char* kArrowLabels[] = {"None", "Up", "Down", "Right", "Left", "UR", "LR", "LL", "UL"};
constexpr const char* kArrowPictures[] = {nullptr, "MNM", "MSM", "MEM", "MWM", "MNEM", "MSEM", "MSWM", "MNWM"};

// The value of the checked radio among ids, or keep when none is checked.
int CheckedOf(const CTemplateHost& host, const int* ids, int count, int keep) {
  for (int i = 0; i < count; ++i)
    if (auto* r = host.Item<QRadioButton>(ids[i]); r && r->isChecked()) return i;
  // An arrow of -1 therefore stays -1 until a radio is checked.
  return keep;
}

// A value outside the range, such as the -1 of no chosen arrow, checks none of the radios.
void CheckOnly(const CTemplateHost& host, const int* ids, int count, int value) {
  for (int i = 0; i < count; ++i)
    if (auto* r = host.Item<QRadioButton>(ids[i])) r->setChecked(i == value);
}

}  // namespace

// ----- Text page -----------------------------------------------------------------------------------

CPageMarkerText::CPageMarkerText() : CAppPropertyPage(res::IDD_MARKER_TEXT) {}

bool CPageMarkerText::DoDataExchange(bool save) {
  auto* edit = Item<QPlainTextEdit>(res::IDC_MARKER_TEXT);
  if (save) {
    // The limit counts code page 1252 bytes, one per character: of 300 characters typed, the first
    // 255 are kept.
    if (edit) m_marker.m_strText = platform::ToCp1252(edit->toPlainText()).substr(0, 255);
  } else if (edit && platform::ToCp1252(edit->toPlainText()) != m_marker.m_strText) {
    // Written only when the text differs, since setPlainText would also reset the cursor and the
    // undo history of an edit that is already right.
    edit->setPlainText(platform::ToQString(m_marker.m_strText));
  }
  // Transparency goes through the page's own field and reaches the marker in OnCommand, while
  // blinking is exchanged with the marker directly.
  ExchangeCheck(res::IDC_MARKER_TRANSPARENT, m_bTransparent, save);
  ExchangeCheck(res::IDC_MARKER_BLINK, m_marker.m_bBlink, save);
  return true;
}

void CPageMarkerText::UpdateFontDisplay() {
  SetDlgItemText(res::IDC_MARKER_FONT, m_marker.GetFontDescription());
  if (QWidget* edit = GetDlgItem(res::IDC_MARKER_TEXT)) edit->setFont(ToQFont(m_marker.m_font));
}

void CPageMarkerText::OnCommand(int id, int code) {
  if (id == res::IDC_MARKER_FONT && code == kBnClicked) {
    m_marker.ChooseFont(this);
    UpdateFontDisplay();
  } else if (id == res::IDC_MARKER_BACKGROUND && code == kBnClicked) {
    ChooseMarkerBackground(m_marker, this);
  } else if (id == res::IDC_MARKER_TRANSPARENT) {
    UpdateData(1);
    m_marker.m_bTransparent = m_bTransparent;
  } else {
    // Other commands, such as a change of the text, store the controls in the working marker,
    // which is where the dialog looks when it decides whether Add is enabled.
    UpdateData(1);
  }
}

// ----- Shapes page ---------------------------------------------------------------------------------

CPageMarkerGpx::CPageMarkerGpx(CMarker* marker) : CAppPropertyPage(res::IDD_MARKER_SHAPES), m_pMarker(marker) {}

BOOL CPageMarkerGpx::OnInitDialog() {
  // The radios: a column of shapes in the Outline frame, a row of arrows each under its picture;
  // each set is a group of its own.
  const int shapeX = 20, arrowX = 140, top = 22;
  // Radio buttons with one parent exclude each other by default, so without two groups choosing an
  // arrow would clear the shape.
  auto* shapes = new QButtonGroup(this);
  auto* arrows = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(kShapeLabels[i], this);
    platform::SetWindowId(radio, res::IDC_MARKER_SHAPES[i]);
    radio->setGeometry(shapeX, top + 24 * i, 90, 20);
    shapes->addButton(radio);
    // The clicked signal comes from a click and not from setChecked, so CheckOnly can load the
    // radios without running OnCommand.
    QObject::connect(radio, &QRadioButton::clicked, this, [this, i] { OnCommand(res::IDC_MARKER_SHAPES[i], kBnClicked); });
  }
  for (int i = 0; i < 9; ++i) {
    if (kArrowPictures[i]) {
      const std::span<const uint8_t> b = res::FindBitmapResource(kArrowPictures[i]);
      auto* picture = new QLabel(this);
      picture->setPixmap(QPixmap::fromImage(QImage::fromData(b.data(), static_cast<int>(b.size()), "BMP")));
      picture->setGeometry(arrowX + 46 * i, top, 32, 32);
    }
    auto* radio = new QRadioButton(kArrowLabels[i], this);
    platform::SetWindowId(radio, res::IDC_MARKER_ARROWS[i]);
    radio->setGeometry(arrowX + 46 * i, top + 36, 46, 20);
    // Arrows get no click handler; their choice is read when AddMarker saves the page.
    arrows->addButton(radio);
  }
  // The base runs last, so that the radios already exist when it does.
  return CAppPropertyPage::OnInitDialog();
}

bool CPageMarkerGpx::DoDataExchange(bool save) {
  if (save) {
    m_nShape = CheckedOf(*this, res::IDC_MARKER_SHAPES, 4, m_nShape);
    m_nArrow = CheckedOf(*this, res::IDC_MARKER_ARROWS, 9, m_nArrow);
  } else {
    CheckOnly(*this, res::IDC_MARKER_SHAPES, 4, m_nShape);
    CheckOnly(*this, res::IDC_MARKER_ARROWS, 9, m_nArrow);
  }
  return true;
}

void CPageMarkerGpx::OnCommand(int id, int code) {
  for (int i = 0; i < 4; ++i) {
    if (id != res::IDC_MARKER_SHAPES[i] || code != kBnClicked) continue;
    // UpdateData brings m_nShape up to date from the radios before it is copied; the working
    // marker must hold the shape by the time Add starts a drag, as BeginDefineMarker takes it from
    // there.
    UpdateData(1);
    if (m_pMarker) m_pMarker->m_nShape = m_nShape;
  }
}

// ----- Dialog --------------------------------------------------------------------------------------

CMarkerDialog::CMarkerDialog(QWidget* parent) : CAppDialog(res::IDD_MARKER, parent) {}

CMarkerDialog::~CMarkerDialog() {
  // The preview is null when the dialog was never initialised. Its marker windows go first, while
  // the image that holds them still exists.
  if (m_pPreview) {
    m_pPreview->DestroyMarkers();
    m_pPreview->CloseImage();
  }
}

BOOL CMarkerDialog::OnInitDialog() {
  CAppDialog::OnInitDialog();
  m_pTab = new CAppTabCtrl(this);
  platform::SetWindowId(m_pTab, res::IDC_MARKER_TAB);
  // The tab starts 8 pixels below the preview, at y = 363, with the preview's width of 522.
  m_pTab->setGeometry(kPreviewRect.left, kPreviewRect.bottom + 8, kPreviewRect.Width(), 150);
  m_pText = std::make_unique<CPageMarkerText>();
  // The shapes page keeps a pointer into the text page, so the text page is made first; it is also
  // declared first and so destroyed after the shapes page.
  m_pShapes = std::make_unique<CPageMarkerGpx>(&m_pText->m_marker);
  m_pTab->AddTab("&Text", 0);
  m_pText->Create(m_pTab);
  m_pText->UpdateFontDisplay();
  // Loaded before textChanged is connected, so filling the edit does not run the Add button's
  // handler.
  m_pText->UpdateData(0);
  // The Add button follows the text (the page has taken it first).
  if (auto* edit = m_pText->Item<QPlainTextEdit>(res::IDC_MARKER_TEXT))
    QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this] { OnCommand(res::IDC_MARKER_TEXT, kEnChange); });
  m_pTab->AddTab("Shapes", 1);
  // The page has its own shape field, which must match the working marker before UpdateData checks
  // a radio from it.
  m_pShapes->m_nShape = m_pText->m_marker.m_nShape;
  m_pShapes->Create(m_pTab);
  m_pShapes->UpdateData(0);
  m_pTab->SetCurSel(0);
  m_pTab->show();

  m_pPreview = std::make_unique<CImage>(nullptr);
  m_pPreview->SetCourseFile(m_pCourseFile);
  // Commands from the preview return through this callback as clicks, among them the
  // IDC_MARKER_END_DEFINE that the Add command hands to BeginDefineMarker.
  m_pPreviewWindow = MakeDialogPreview(this, *m_pPreview, kPreviewRect, kPreviewId, m_strFileName,
                                       [this](int32_t command) { OnCommand(command, kBnClicked); });
  CImage& preview = *m_pPreview;
  // The edited image's markers, selected (they draw their trackers) and movable.
  if (m_pMarkers) {
    CMarkerArray copies;
    for (int32_t i = 0; i < m_pMarkers->GetSize(); ++i) {
      // Works on a copy without the window pointer, which belongs to the edited image; cancelling
      // the dialog thus leaves the image's records as they were. The font height is cleared
      // because CommitMarkers derives a new one from the preview.
      CMarker m = (*m_pMarkers)[i];
      m.m_pWindow = nullptr;
      m.m_dFontHeight = 0;
      copies.Add(m);
    }
    preview.CreateMarkerWindows(copies, 1);
    for (int32_t i = 0; i < preview.m_markers.GetSize(); ++i) {
      CMarkerWindow* w = preview.m_markers[i].m_pWindow;
      w->m_bSelected = 1;
      // The window draws from its own copy of the marker, so the height is cleared there too.
      w->m_marker.m_dFontHeight = 0;
      w->EnableWindow(true);
    }
  }
  m_pPreviewWindow->update();
  return 1;
}

void CMarkerDialog::AddMarker(CRect drag) {
  // Both pages are saved first, since checking an arrow stores nothing by itself.
  m_pText->UpdateData(1);
  m_pShapes->UpdateData(1);
  CMarker& working = m_pText->m_marker;
  // The direction has to be taken before the corners are sorted: a drag from right to left and one
  // from left to right give the same sorted rectangle. Shapes other than a line get 0.
  working.m_nDirection = working.m_nShape == kMarkerShapeLine ? MarkerLineDirection(drag) : 0;
  drag = CRect(std::min(drag.left, drag.right), std::min(drag.top, drag.bottom), std::max(drag.left, drag.right),
               std::max(drag.top, drag.bottom));
  // From here on a copy is changed, so the blank text and the window rectangle stay out of the
  // working marker and the next Add starts from what the pages show.
  CMarker record = working;
  if (record.m_strText.empty()) record.m_strText.assign(1, ' ');
  record.m_nArrow = m_pShapes->m_nArrow;
  record.m_rect = m_pPreview->WindowRectToImage(drag);
  record.m_pWindow = nullptr;
  CMarkerArray one;
  one.Add(record);
  m_pPreview->CreateMarkerWindows(one, 1);
  // The new marker is appended, so its window is found in the last record.
  CMarkerWindow* w = m_pPreview->m_markers[m_pPreview->m_markers.GetSize() - 1].m_pWindow;
  // Placed where it was dragged, not where the picture mapping puts its corners back.
  w->MoveWindow(drag, true);
  w->m_bSelected = 1;
  w->EnableWindow(true);
  m_pPreviewWindow->update();
}

void CMarkerDialog::CommitMarkers() {
  // Moves and edits live in each window's own marker, so that copy is the source and the array
  // record is overwritten with it; a record without a window is left alone.
  CMarkerArray& markers = m_pPreview->m_markers;
  for (int32_t i = 0; i < markers.GetSize(); ++i) {
    CMarkerWindow* w = markers[i].m_pWindow;
    if (!w) continue;
    const CRect current = w->m_marker.m_rcCurrent;
    const CRect picture = m_pPreview->WindowRectToImage(current);
    w->m_marker.m_rect = picture;
    const double h1 = current.Height(), h0 = picture.Height();
    // Divides the font's pixel height by the preview scale: a window 40 high over 20 picture rows
    // has scale 2, so a 20 pixel font is stored as 10. The absolute value is needed because a
    // LOGFONT height may be negative. A flat line can map to a picture height of 0; the test then
    // avoids a division by zero and the stored height stays.
    if (h1 != 0 && h0 != 0) w->m_marker.m_dFontHeight = std::abs(w->m_marker.m_font.lfHeight) / (h1 / h0);
    CMarker record = w->m_marker;
    // Keeps the record tied to its window, whatever pointer the window's copy carries.
    record.m_pWindow = w;
    markers[i] = record;
  }
}

void CMarkerDialog::OnOK() {
  // Done before the base handles OK, so the preview's records are already in picture coordinates
  // when EditImageMarkers reads them.
  CommitMarkers();
  CAppDialog::OnOK();
}

void CMarkerDialog::OnCommand(int id, int code) {
  switch (id) {
    case res::IDC_MARKER_ADD:
      m_pText->UpdateData(1);
      // Returns at once; the marker is made later, when the end of the drag arrives as the next
      // case.
      m_pPreview->BeginDefineMarker(res::IDC_MARKER_END_DEFINE, m_pText->m_marker.m_nShape);
      return;
    case res::IDC_MARKER_END_DEFINE: return AddMarker(m_pPreview->m_define.MarkerRect());
    case res::IDC_MARKER_TEXT:
      if (QWidget* add = GetDlgItem(res::IDC_MARKER_ADD)) add->setEnabled(!m_pText->m_marker.m_strText.empty());
      return;
    case res::IDC_MARKER_SYMBOLS: RunExternal("CHARMAP.EXE", 1); return;
    case res::IDC_MARKER_HELP: WinHelp({HelpCommand::Finder, 0}); return;
    default: CAppDialog::OnCommand(id, code);
  }
}

int ChooseMarkerBackground(CMarker& marker, QWidget* parent) {
  CAppColorDialog dlg(marker.m_crBackground, 0, parent);
  // Cancelling changes neither the marker nor the setting.
  if (dlg.DoModal() != IDOK) return 0;
  marker.m_crBackground = dlg.GetColor();
  g_MarkersBkgColor = static_cast<int32_t>(marker.m_crBackground);
  return 1;
}

int EditImageMarkers(CImage& image, QWidget* parent) {
  CMarkerDialog dlg(parent);
  dlg.m_strFileName = image.m_strFileName;
  dlg.m_pMarkers = &image.m_markers;
  dlg.m_pCourseFile = image.GetCourseFile();
  const int result = dlg.DoModal();
  // The dialog must still be alive here, because its destructor destroys the preview markers that
  // are read below.
  if (result == IDOK && dlg.Preview()) {
    // The old windows go first, as creating markers adds to those already present.
    image.DestroyMarkers();
    image.CreateMarkerWindows(dlg.Preview()->m_markers, 1);
    image.LayoutMarkers();
  }
  return result;
}

}  // namespace images
