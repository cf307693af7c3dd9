/*
 * Runs the background colour dialog on its own copy of the settings, m_choice. The installed
 * function copies the caller's settings in, runs the dialog and copies them back only on OK. While
 * the dialog is open, a click on a type button goes through OnCommand to EnableForType, which
 * switches the groups and updates the solid flag at once; the radio buttons themselves are read in
 * DoDataExchange.
 */
#include "images/qt/BackgroundColorDlg.h"

#include <QApplication>
#include <QPainter>

#include "foundation/qt/AppColorDialog.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "resources/Resource.h"

namespace images {
namespace {

constexpr int kColourAndDirection[] = {res::IDC_BKG_COLOR_GROUP, res::IDC_BKG_RED,    res::IDC_BKG_GREEN,
                                       res::IDC_BKG_BLUE,        res::IDC_BKG_YELLOW, res::IDC_BKG_PURPLE,
                                       res::IDC_BKG_CYAN,        res::IDC_BKG_GRAY,   res::IDC_BKG_DIRECTION_GROUP,
                                       res::IDC_BKG_TOP_TO_BOTTOM, res::IDC_BKG_BOTTOM_TO_TOP,
                                       res::IDC_BKG_LEFT_TO_RIGHT, res::IDC_BKG_RIGHT_TO_LEFT};
constexpr int kImageControls[] = {res::IDC_BKG_IMAGE_FILE, res::IDC_BKG_BROWSE};
// The colour chooser opens with its initial colour set and without a help button.
constexpr uint32_t kChooserFlags = 0x1;

}  // namespace

// The separate flag is needed because 0 is a real colour, black, and so cannot mean that nothing
// has been painted yet.
void CColourSwatch::PaintColour(uint32_t colourRef) {
  m_colour = colourRef;
  m_bPainted = true;
  update();
}

void CColourSwatch::paintEvent(QPaintEvent*) {
  if (!m_bPainted) return;
  QPainter painter(this);
  painter.fillRect(rect().adjusted(1, 1, -1, -1), platform::ToQColor(m_colour));
}

CBackgroundColorDlg::CBackgroundColorDlg(QWidget* parent) : CAppDialog(res::IDD_BACKGROUND_COLOR, parent) {}

BOOL CBackgroundColorDlg::OnInitDialog() {
  // Without a placeholder m_pSwatch stays null, so the later uses in this class test it first.
  if (QWidget* placeholder = GetDlgItem(res::IDC_BKG_SWATCH))
    m_pSwatch = static_cast<CColourSwatch*>(ui::ReplaceControl(placeholder, new CColourSwatch(this)));
  CAppDialog::OnInitDialog();
  // Also derives m_choice.solid from the type, replacing whatever flag the settings came with.
  EnableForType(m_choice.type);
  if (m_choice.type == 1 && m_pSwatch) m_pSwatch->PaintColour(m_choice.solidColour);
  return 1;
}

// The radio values pass through locals so that a negative type, no button checked, does not
// overwrite m_choice.type on saving.
bool CBackgroundColorDlg::DoDataExchange(bool save) {
  int type = m_choice.type, colour = m_choice.colourRadio, direction = m_choice.directionRadio;
  ExchangeRadio(res::IDC_BKG_GRADIENT, type, save);
  ExchangeRadio(res::IDC_BKG_RED, colour, save);
  ExchangeRadio(res::IDC_BKG_TOP_TO_BOTTOM, direction, save);
  if (save) {
    // A type group left empty keeps the type it opened with.
    if (type >= 0) m_choice.type = type;
    m_choice.colourRadio = colour;
    m_choice.directionRadio = direction;
  }
  return true;
}

void CBackgroundColorDlg::EnableForType(int32_t type) {
  const BackgroundColorEnabling on = EnablingOfType(type);
  for (int id : kColourAndDirection)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on.colourAndDirection);
  if (QWidget* select = GetDlgItem(res::IDC_BKG_SELECT)) select->setEnabled(on.select);
  for (int id : kImageControls)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on.image);
  m_choice.solid = on.solid;
}

void CBackgroundColorDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  switch (id) {
    case res::IDC_BKG_GRADIENT: EnableForType(0); break;
    case res::IDC_BKG_SOLID: EnableForType(1); break;
    case res::IDC_BKG_IMAGE: EnableForType(2); break;
    case res::IDC_BKG_SELECT: OnSelectColour(); break;
    case res::IDC_BKG_DELETE:
      // Set before OnOK so that the settings handed back carry it. The result is the same kIdOk as
      // for the OK button, and this flag tells the two apart.
      m_choice.remove = 1;
      OnOK();
      break;
    default: break;
  }
}

void CBackgroundColorDlg::OnSelectColour() {
  CAppColorDialog chooser(0, kChooserFlags, this);
  if (chooser.DoModal() != platform::kIdOk) return;
  // GetPickedColor gets the address of this value, so GetColor's answer stands unless that call
  // writes another.
  platform::ColorRef colour = chooser.GetColor();
  chooser.GetPickedColor(&colour);
  m_choice.solidColour = colour;
  if (m_pSwatch) m_pSwatch->PaintColour(colour);
}

void InstallBackgroundColorDialog() {
  SetBackgroundColorDialog([](BackgroundColorChoice& choice) {
    CBackgroundColorDlg dialog(QApplication::activeWindow());
    // Must come before DoModal, since OnInitDialog picks the enabled groups and the swatch's
    // colour from m_choice.
    dialog.m_choice = choice;
    const int result = dialog.DoModal();
    if (result == platform::kIdOk) choice = dialog.m_choice;
    return result;
  });
}

}  // namespace images
