/*
 * Edits an image's hotspots on a copy held by a preview picture. EditImageHotspots lends the
 * dialog the image's array, OnInitDialog copies it into the preview, and OK copies the result
 * back. List row, array index and m_nSelectedHotspot are the same number, which FillList,
 * ApplySelection and OnDelete keep in step. Drawing a new hotspot spans two commands: BeginDefine
 * locks the controls and hands over to the preview, and IDC_HOTSPOT_END_DEFINE unlocks them and
 * refills the list.
 */
#include "images/qt/HotspotDlg.h"

#include <QCheckBox>
#include <QListWidget>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppHelp.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "platform/qt/Commands.h"
#include "resources/Resource.h"

namespace images {
namespace {

constexpr uint32_t kMsgHotspotDlg = 125101;

struct FlagBox {
  int id;
  uint32_t flag;
};
// The order here must match the values arrays in DoDataExchange, ApplySelection and OnCheckBox,
// which pair box and member by index. Moving a row in one place only would tie a box to another
// box's flag.
constexpr FlagBox kFlagBoxes[] = {
    {res::IDC_HOTSPOT_CTRL, kHotspotCtrl},   {res::IDC_HOTSPOT_DOUBLE_CLICK, kHotspotDoubleClick},
    {res::IDC_HOTSPOT_LEFT, kHotspotLeft},   {res::IDC_HOTSPOT_MIDDLE, kHotspotMiddle},
    {res::IDC_HOTSPOT_RIGHT, kHotspotRight}, {res::IDC_HOTSPOT_SHIFT, kHotspotShift},
};

}  // namespace

CHotspotDlg::CHotspotDlg(QWidget* parent) : CAppDialog(res::IDD_HOTSPOT, parent) {}

CHotspotDlg::~CHotspotDlg() {
  // The preview's window goes with the dialog; the picture goes first.
  if (m_pPreview) m_pPreview->CloseImage();
}

bool CHotspotDlg::DoDataExchange(bool save) {
  int* const values[] = {&m_nCtrl, &m_nDoubleClick, &m_nLeft, &m_nMiddle, &m_nRight, &m_nShift};
  for (size_t i = 0; i < std::size(kFlagBoxes); ++i) ExchangeCheck(kFlagBoxes[i].id, *values[i], save);
  return true;
}

BOOL CHotspotDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  m_pPreview = std::make_unique<CImage>(nullptr);
  m_pPreview->SetCourseFile(m_pCourseFile);
  m_pPreviewWindow = MakeDialogPreview(this, *m_pPreview, kPreviewRect, kPreviewId, m_strFileName,
                                       [this](int32_t command) { OnCommand(command, kBnClicked); });
  // Editing a copy is what lets Cancel drop the changes. It must be filled before FillList, which
  // reads the preview's array.
  if (m_pHotspots) m_pPreview->m_hotspots.Copy(*m_pHotspots);
  FillList();
  m_pPreviewWindow->update();
  return 1;
}

// Null when there is no preview, no selection or an index past the end. The pointer leads into the
// preview's array, so fetch it again after that array changes.
CPointArray* CHotspotDlg::Selected() const {
  const int32_t i = m_pPreview ? m_pPreview->m_nSelectedHotspot : -1;
  return i >= 0 && i < m_pPreview->m_hotspots.GetSize() ? m_pPreview->m_hotspots.GetAt(i) : nullptr;
}

// Selects the last row, or none (-1) for an empty array, and then brings the check boxes into
// line. The identity loop compares each pair once: if three hotspots share one, the first keeps it
// and the second and third each get a new one.
void CHotspotDlg::FillList() {
  auto* list = Item<QListWidget>(res::IDC_HOTSPOT_REGIONS);
  if (!list || !m_pPreview) return;
  list->clear();
  CHotspotArray& hotspots = m_pPreview->m_hotspots;
  for (int32_t i = 0; i < hotspots.GetSize(); ++i) list->addItem(QString::asprintf("#%u", static_cast<unsigned>(i + 1)));
  list->setCurrentRow(hotspots.GetSize() - 1);
  ApplySelection();
  const bool any = hotspots.GetSize() > 0;
  EnableSelectionGroup(any);
  // Each hotspot's action needs its own identity; a later copy of an earlier one gets a new one.
  for (int32_t i = 0; i < hotspots.GetSize(); ++i)
    for (int32_t j = i + 1; j < hotspots.GetSize(); ++j)
      if (hotspots.GetAt(i) && hotspots.GetAt(j) && hotspots.GetAt(i)->m_action.m_guid == hotspots.GetAt(j)->m_action.m_guid)
        hotspots.GetAt(j)->m_action.m_guid.Create();
}

// With no current row the index becomes -1, Selected gives null and all six boxes are cleared.
void CHotspotDlg::ApplySelection() {
  auto* list = Item<QListWidget>(res::IDC_HOTSPOT_REGIONS);
  if (!list || !m_pPreview) return;
  m_pPreview->m_nSelectedHotspot = list->currentRow();
  const CPointArray* polygon = Selected();
  const uint32_t flags = polygon ? polygon->m_nFlags : 0;
  int* const values[] = {&m_nCtrl, &m_nDoubleClick, &m_nLeft, &m_nMiddle, &m_nRight, &m_nShift};
  for (size_t i = 0; i < std::size(kFlagBoxes); ++i) *values[i] = (flags & kFlagBoxes[i].flag) ? 1 : 0;
  UpdateData(0);
}

// Rebuilds the flags from the six boxes, starting at 0, so a bit outside kFlagBoxes does not
// survive a click. UpdateData must run first, or the members would still hold the state before the
// click.
void CHotspotDlg::OnCheckBox() {
  UpdateData(1);
  CPointArray* polygon = Selected();
  if (!polygon) return;
  const int values[] = {m_nCtrl, m_nDoubleClick, m_nLeft, m_nMiddle, m_nRight, m_nShift};
  uint32_t flags = 0;
  for (size_t i = 0; i < std::size(kFlagBoxes); ++i)
    if (values[i]) flags += kFlagBoxes[i].flag;
  polygon->m_nFlags = flags;
}

// Leaves the two add buttons, OK and Cancel alone, so that a first hotspot can still be added to
// an empty list.
void CHotspotDlg::EnableSelectionGroup(bool enable) {
  const int ids[] = {res::IDC_HOTSPOT_SELECTED_GROUP, res::IDC_HOTSPOT_REGIONS, res::IDC_HOTSPOT_FUNCTION,
                     res::IDC_HOTSPOT_DELETE};
  for (int id : ids)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
  for (const FlagBox& box : kFlagBoxes)
    if (QWidget* w = GetDlgItem(box.id)) w->setEnabled(enable);
}

// Covers OK and Cancel too, so that neither button can close the dialog while a hotspot is being
// drawn.
void CHotspotDlg::EnableControls(bool enable) {
  const int ids[] = {res::IDC_HOTSPOT_ADD_REGION, res::IDC_HOTSPOT_ADD_RECTANGLE, res::IDC_HOTSPOT_REGIONS,
                     res::IDC_HOTSPOT_FUNCTION,   res::IDC_HOTSPOT_DELETE,        res::IDOK,
                     res::IDCANCEL,               res::IDC_HOTSPOT_HELP};
  for (int id : ids)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
  for (const FlagBox& box : kFlagBoxes)
    if (QWidget* w = GetDlgItem(box.id)) w->setEnabled(enable);
}

void CHotspotDlg::BeginDefine(int32_t kind) {
  // The message number is the base plus the kind, so each kind of hotspot has its own.
  AppMessageBoxF(kMsgHotspotDlg + static_cast<uint32_t>(kind), platform::kMbIconInformation, "%s",
                 kind == CHotspotDefinition::kPolygon
                     ? "Click on each point within the hotspot polygon.\nClick the right mouse button to end."
                     : "Mouse click on first corner of\nrectangle, release mouse on second corner.");
  EnableControls(false);
  // BeginDefineHotspot is given only the closing command, so the kind has to be set beforehand.
  m_pPreview->m_nDefineKind = kind;
  m_pPreview->BeginDefineHotspot(res::IDC_HOTSPOT_END_DEFINE);
}

// Removes the same index from the list and the array, then picks a neighbour: deleting row 2
// selects row 1, deleting row 0 selects the new row 0, and deleting the only row selects -1.
void CHotspotDlg::OnDelete() {
  auto* list = Item<QListWidget>(res::IDC_HOTSPOT_REGIONS);
  const int row = list ? list->currentRow() : -1;
  if (row < 0 || row >= m_pPreview->m_hotspots.GetSize()) return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete list->takeItem(row);
  m_pPreview->m_hotspots.RemoveAt(row);
  m_pPreview->m_nSelectedHotspot = -1;
  // The entry before the deleted one; after the first, the new first.
  list->setCurrentRow(list->count() == 0 ? -1 : std::max(row - 1, 0));
  ApplySelection();
  m_pPreviewWindow->update();
  if (list->count() == 0) EnableSelectionGroup(false);
}

void CHotspotDlg::OnFunction() {
  CPointArray* polygon = Selected();
  if (!polygon) return;
  polygon->m_action.m_pView = m_pView;
  polygon->m_action.m_pCourseFile = m_pCourseFile;
  // The player has no action editor: it cancels at once and changes nothing.
  polygon->m_action.Edit(0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1);
}

void CHotspotDlg::OnCommand(int id, int code) {
  switch (id) {
    case res::IDC_HOTSPOT_ADD_REGION: return BeginDefine(CHotspotDefinition::kPolygon);
    case res::IDC_HOTSPOT_ADD_RECTANGLE: return BeginDefine(CHotspotDefinition::kRectangle);
    case res::IDC_HOTSPOT_END_DEFINE:
      // The order matters: this enables the whole set, and FillList then turns the selection group
      // off again if there are still no hotspots.
      EnableControls(true);
      return FillList();
    case res::IDC_HOTSPOT_DELETE: return OnDelete();
    case res::IDC_HOTSPOT_FUNCTION: return OnFunction();
    case res::IDC_HOTSPOT_HELP: WinHelp({HelpCommand::Finder, 0}); return;
    case res::IDC_HOTSPOT_REGIONS:
      // Other notifications from the list end here and do not reach the base class.
      if (code == kLbnSelChange) ApplySelection();
      return;
    default: break;
  }
  for (const FlagBox& box : kFlagBoxes)
    if (id == box.id) return OnCheckBox();
  CAppDialog::OnCommand(id, code);
}

int EditImageHotspots(CImage& image, QWidget* parent) {
  CHotspotDlg dlg(parent);
  dlg.m_strFileName = image.m_strFileName;
  // Only borrowed: the image must outlive the dialog, which the modal call below ensures.
  dlg.m_pHotspots = &image.m_hotspots;
  dlg.m_pCourseFile = image.GetCourseFile();
  dlg.m_pView = image.GetView();
  const int result = dlg.DoModal();
  // Any result but OK leaves the image's array as it was.
  if (result == IDOK && dlg.Preview()) image.m_hotspots.Copy(dlg.Preview()->m_hotspots);
  image.InvalidateWindow(true);
  return result;
}

}  // namespace images
