#pragma once
// The Background Color dialog (232) over the gradient window's settings: background type,
// starting colour, direction and the solid colour with its swatch. Delete closes it with OK and
// the delete flag set.
#include <QWidget>

#include "foundation/qt/AppDialog.h"
#include "images/BackgroundColor.h"

namespace images {

// The solid colour's swatch: the static's place inset by one pixel, filled once a colour is
// painted into it.
class CColourSwatch : public QWidget {
 public:
  explicit CColourSwatch(QWidget* parent = nullptr) : QWidget(parent) {}
  void PaintColour(uint32_t colourRef);
  bool Painted() const { return m_bPainted; }
  uint32_t Colour() const { return m_colour; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_bPainted = false;
  uint32_t m_colour = 0;
};

class CBackgroundColorDlg : public CAppDialog {
 public:
  explicit CBackgroundColorDlg(QWidget* parent = nullptr);

  BackgroundColorChoice m_choice;

  CColourSwatch* Swatch() const { return m_pSwatch; }

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;

 private:
  // Turns the groups on and off for a type and sets the solid flag.
  void EnableForType(int32_t type);
  void OnSelectColour();

  CColourSwatch* m_pSwatch = nullptr;
};

// Gives the gradient window its dialog.
void InstallBackgroundColorDialog();

}  // namespace images
