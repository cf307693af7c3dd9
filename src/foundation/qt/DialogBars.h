#pragma once
// Dialog bars: windows built from a template that sit inside a frame window.
//   CAppDialogBar remembers its rectangle in a stored record (the variables its owner keeps in a
//   data chunk) and tells every window of the main window when it moved (the layout-changed
//   notice). Nothing makes one in this system.
//   CHelpDialogBar offers a Help button that opens the help file's contents.
//   CBarHost hosts a rich-text window inside a sunken frame. Nothing makes one in this system.
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Rect.h"
#include "foundation/RectTracker.h"
#include "foundation/Size.h"
#include "foundation/qt/TemplateDialog.h"
#include "platform/Color.h"
#include "platform/qt/WindowBase.h"

class QTextEdit;

// A bar's rectangle as its owner stores it: the bar's name and the variables 0 to 3 (x, y,
// width, height), each of which may be missing. The owner copies them to and from the data chunk
// of its course, so the bar itself needs nothing of the storage.
class CBarRectRecord {
 public:
  static constexpr int kCount = 4;
  std::string GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  BOOL GetInt(int32_t id, int32_t& value) const {
    if (id < 0 || id >= kCount || !m_values[id]) return 0;
    value = *m_values[id];
    return 1;
  }
  BOOL SetInt(int32_t id, int32_t value) {
    if (id < 0 || id >= kCount) return 0;
    m_values[id] = value;
    return 1;
  }

 private:
  std::string m_name;
  std::array<std::optional<int32_t>, kCount> m_values{};
};

class CAppDialogBar : public platform::WindowBase<QWidget>, public CTemplateHost {
 public:
  static constexpr size_t kNameSize = 6;  // with the terminator

  CAppDialogBar();
  BOOL Create(QWidget* parent, uint32_t templateId, uint32_t style, uint32_t id);
  // A template named "#<id>".
  BOOL Create(QWidget* parent, const char* templateName, uint32_t style, uint32_t id);

  void SetName(const char* name);  // keeps at most 5 characters
  const char* GetName() const { return m_name.data(); }

  // save 1: the window's rectangle (in its parent) into the record as variables 0 to 3;
  // save 0: the record's variables into the rectangle (a missing one keeps its value), the bar on
  // top of its siblings and shown, then moved there.
  void ExchangeRect(int save);
  virtual void MoveWindow(int x, int y, int width, int height, BOOL repaint);
  virtual void MoveWindow(const CRect& rect, BOOL repaint);

  CBarRectRecord m_stored;
  int32_t m_x = 10, m_y = 10, m_width = 100, m_height = 100;

 protected:
  QWidget* HostWindow() const override { return const_cast<CAppDialogBar*>(this); }
  bool event(QEvent* event) override;

 private:
  std::array<char, kNameSize> m_name{};
  bool m_raising = false;
};

class CHelpDialogBar : public platform::WindowBase<QWidget> {
 public:
  using platform::WindowBase<QWidget>::WindowBase;
  // Command 936.
  void OnHelp();
};

// Layout modes of a bar's size calculation.
enum : uint32_t {
  LM_STRETCH = 0x01,
  LM_HORZ = 0x02,
  LM_MRUWIDTH = 0x04,
  LM_HORZDOCK = 0x08,
  LM_VERTDOCK = 0x10,
  LM_LENGTHY = 0x20,
  LM_COMMIT = 0x40,
};

class CBarHost : public platform::WindowBase<QWidget>, public CTemplateHost {
 public:
  static constexpr int kHostedId = 7000;
  static constexpr uint32_t kTrackerStyle = 10;

  CBarHost();
  // Remembers the frame and the bar id, builds the bar (from a template when there is one) and
  // its hosted window at (10, 10, 100, 100).
  BOOL Create(QWidget* parentFrame, uint32_t templateId, uint32_t style, uint32_t id);
  // The bar's size for a layout request (see the LM_ flags).
  CSize CalcDynamicLayout(int length, uint32_t mode);
  // Command 7000 from the hosted window: a beep.
  void OnHostedCommand();
  void RelayCommand(int id) { (void)id; }

  QTextEdit* Hosted() const { return m_hosted; }
  const CRectTracker& Tracker() const { return m_tracker; }

  int m_frame = 1;
  int m_tracking = 0;
  int m_transparent = 0;
  int m_coloredBackground = 0;
  platform::ColorRef m_color = platform::MakeColorRef(128, 0, 0);
  CSize m_dockedSize{200, 115};
  CSize m_floatingSize{200, 115};
  int m_floatChangesDocked = 0;
  uint32_t m_barId = 0;

 protected:
  QWidget* HostWindow() const override { return const_cast<CBarHost*>(this); }
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) override;

 private:
  QTextEdit* m_hosted = nullptr;
  CRectTracker m_tracker;
  QWidget* m_parentFrame = nullptr;
};
