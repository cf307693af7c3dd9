#pragma once
// The editors of a web widget's chunk: the "Web Widget Editor" dialog (template 340), which the
// player opens on a right click on a widget, and the five property pages that split the same
// values over the tabs of a sheet (no sheet of the player builds them). Widget files are chosen
// in the WidgetDirectory folder, named by its absolute path: the process's current folder never
// changes.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/qt/AppPropertyPage.h"
#include "foundation/qt/TemplateDialog.h"
#include "publishing/WebWidget.h"

namespace publishing {

// Asks for a widget file to save (save true) or to open, starting in folder; "" when cancelled.
using WidgetFileChooser = std::function<std::string(QWidget* parent, bool save, const std::string& folder)>;
// Replaces the file dialog (tests); null puts the file dialog back.
void SetWidgetFileChooser(WidgetFileChooser chooser);

// Save As: asks for a file and writes the chunk into it (a file that does not open is skipped
// without a message).
void SaveWidgetToChosenFile(QWidget* parent, const CDataChunk& chunk);
// Load: asks for a file and takes it into the chunk. True when the caller is to show the chunk's
// values again: the file held a chunk, whether or not it was a widget's (a file that could not be
// read, or held no chunk, leaves what the user typed).
bool LoadWidgetFromChosenFile(QWidget* parent, CDataChunk& chunk);

class CWebWidgetEditorDlg : public CTemplateDialog {
 public:
  explicit CWebWidgetEditorDlg(QWidget* parent);

  // The fields to (save) or from the chunk.
  void UpdateDataChunk(BOOL save);
  void OnSaveWidgetAs();
  void OnLoadWidget();
  // Ends the dialog with OK, the texts stored, and the widget marked for deletion.
  void OnDeleteWidget();

  WebWidgetFields m_fields;
  CDataChunk m_chunk;
  int32_t m_nDelete = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;
  bool DoDataExchange(bool save) override;
};

// The property pages. The sheet's owner sets the chunk before the pages are shown.
class CWebWidgetPage : public CAppPropertyPage {
 public:
  CWebWidgetPage(uint32_t templateId, const char* caption) : CAppPropertyPage(templateId, caption) {}
  // The page's own fields to (save) or from the chunk.
  virtual void UpdateDataChunk(BOOL save) = 0;
  void OnOK() override;

  CDataChunk* m_pChunk = nullptr;

 protected:
  BOOL OnInitDialog() override;
  // The page's own slice of the widget's values; the others stay unused.
  WebWidgetFields m_fields;
  // Moves the fields of this page through the whole-widget exchange: only ids listed change.
  void ExchangeOwnFields(BOOL save, std::initializer_list<int32_t> ids);
};

class CPageWebWidgetSettings : public CWebWidgetPage {
 public:
  CPageWebWidgetSettings();
  void UpdateDataChunk(BOOL save) override;
  void OnSaveWidget();
  void OnLoadWidget();
  // Marks the widget for deletion and closes the sheet as its OK does.
  void OnDeleteWidget();
  int32_t m_nDelete = 0;

 protected:
  void OnCommand(int id, int code) override;
  bool DoDataExchange(bool save) override;
};

class CPageWebWidgetTop : public CWebWidgetPage {
 public:
  CPageWebWidgetTop();
  void UpdateDataChunk(BOOL save) override;

 protected:
  bool DoDataExchange(bool save) override;
};

class CPageWebWidgetHead : public CWebWidgetPage {
 public:
  CPageWebWidgetHead();
  void UpdateDataChunk(BOOL save) override;

 protected:
  bool DoDataExchange(bool save) override;
};

class CPageWebWidgetLoad : public CWebWidgetPage {
 public:
  CPageWebWidgetLoad();
  void UpdateDataChunk(BOOL save) override;

 protected:
  bool DoDataExchange(bool save) override;
};

class CPageWebWidgetBody : public CWebWidgetPage {
 public:
  CPageWebWidgetBody();
  void UpdateDataChunk(BOOL save) override;

 protected:
  bool DoDataExchange(bool save) override;
};

// Runs the editor for the widget objects of the player.
void InstallWebWidgetEditor();

}  // namespace publishing
