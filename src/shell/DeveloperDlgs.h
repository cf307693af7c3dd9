#pragma once
// Inspection tools for the people who build and support courses: a hex dump of a byte block, the
// course file's directory, a chunk's variables, a book's page files, every registered setting, a
// fixed release-notes tree, a window-style bit editor and a size-capped text log. In the player
// only the hex dump is ever shown (the chunk reader opens it over a damaged chunk); nothing opens
// the others.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/qt/AppDialog.h"
#include "storage/DataChunk.h"

class CAppListCtrl;
class CAppTreeCtrl;
class CNavObjBase;
class CPmtFile;
class QListWidget;

// The rows of a dialog's list box (857), top to bottom.
std::vector<std::string> ListRows(const CTemplateHost& host);

// "Hex Dump" (template 206): the dump lines of a byte block (storage/HexDump.h).
class CHexDumpDlg : public CAppDialog {
 public:
  explicit CHexDumpDlg(QWidget* parent = nullptr);

  const uint8_t* m_pData = nullptr;
  size_t m_nCount = 0;
  std::string m_strTitle = "Hex Dump";
  // Lines made already (the chunk reader's dump); used instead of the data when given.
  std::vector<std::string> m_lines;
  bool m_bHaveLines = false;

 protected:
  BOOL OnInitDialog() override;
};

// Makes the hex dump dialog the one the chunk reader shows. shown, when given, sees every dialog
// after it ended.
void InstallHexDumpDialog(QWidget* parent, std::function<void(const CHexDumpDlg&)> shown = {});

// "Chunk List" (template 203): a copy of a chunk; the list stays empty.
class CChunkListDlg : public CAppDialog {
 public:
  explicit CChunkListDlg(QWidget* parent = nullptr);
  CDataChunk m_chunk;

 protected:
  BOOL OnInitDialog() override;
};
void InstallChunkListDialog(QWidget* parent);

// "Navigation Object" (template 202): the page file names of a book.
class CNavObjectDlg : public CAppDialog {
 public:
  explicit CNavObjectDlg(QWidget* parent = nullptr);
  CNavObjBase* m_pBook = nullptr;

 protected:
  BOOL OnInitDialog() override;
};

// "Debug Registry Settings" (template 214): every registered setting, sorted, with a field that
// changes the selected one. Passwords show no value.
class CDebugRegistryDlg : public CAppDialog {
 public:
  static constexpr intptr_t kStringBase = 0x8000;
  explicit CDebugRegistryDlg(QWidget* parent = nullptr);
  void FillList();

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  void OnSelChange();
  void OnModify();
};

// "New Features" (template 215): the fixed tree of disabled and new features.
class CNewFeaturesDlg : public CAppDialog {
 public:
  static const char* const kPaths[16];
  explicit CNewFeaturesDlg(QWidget* parent = nullptr);
  CAppTreeCtrl* Tree() const;

 protected:
  BOOL OnInitDialog() override;
};

// The window-style bit editor. Its template is not among the resources, so nothing can show it.
class CWindowStyleDlg : public CAppDialog {
 public:
  struct Bit {
    int id;
    const char* name;
    uint32_t mask;  // 0: WS_OVERLAPPED, checked when the value is 0
  };
  static const Bit kBits[19];

  explicit CWindowStyleDlg(QWidget* parent = nullptr);

  // The value split into the 19 flags, in the order of kBits, and rebuilt from them.
  static std::vector<int> SplitStyle(uint32_t style);
  static uint32_t BuildStyle(const std::vector<int>& flags);
  static std::string StyleText(uint32_t style);  // "0x%08X"

  uint32_t m_dwStyle = 0xFFFFFFFFu;
  std::vector<int> m_flags = std::vector<int>(19, 0);
};

// A text log cut to its newest part when it grows past a maximum.
class CLog {
 public:
  CLog(const std::string& fileName, uint32_t keptSize, uint32_t maximumSize);
  // Appends "<local time> <text>\n", first cutting the log to about the kept size when it has
  // grown past the maximum. Any file error ends the call; nothing is reported.
  void Message(const std::string& text);

  std::string m_strFileName;
  uint32_t m_nMaximum;
  uint32_t m_nKept;
};

// "Edit PMT Directory" (template 235): the course file's directory with tools on its sub-files.
class CPmtDirectoryDlg : public CAppDialog {
 public:
  explicit CPmtDirectoryDlg(QWidget* parent = nullptr);

  CPmtFile* m_pPmtFile = nullptr;

  void FillListing();
  CAppListCtrl* Listing() const;
  // The statistics lines of Save Listing and Print, without line ends.
  std::vector<std::string> StatisticsLines() const;
  // The listing lines: "%4i  %9s   %s" (row number from 1, size, name).
  std::vector<std::string> ListingLines() const;
  // Writes the listing file; 1 when every byte went out.
  BOOL SaveListing(const std::string& path) const;
  void OnDelete();
  void OnCopy();
  void OnSaveFile();
  void OnReplaceFile();
  void OnSaveListing();
  void OnPrint();

  // One printed line or rule of the file list, in device units.
  struct PrintItem {
    int page;  // from 1
    int y;
    bool rule;
    std::string text;
  };
  // The file list as printed: the date and time, a rule, the statistics, a rule and the listing;
  // a line that would start below the page's last line (3,125 device units at most) goes to a
  // new page, headed "page:%i     File List     <date>", a rule and half a line of space.
  static std::vector<PrintItem> PrintLayout(int dpiY, int pageHeight, const std::string& when,
                                            const std::vector<std::string>& statistics,
                                            const std::vector<std::string>& listing);

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  std::string SelectedName() const;
};

// The capture test window: a framed child titled "TEST" that shows "barf" on a right click and
// paints its text green on a transparent background. Nothing constructs it.
class CTestWnd : public QWidget {
 public:
  explicit CTestWnd(QWidget* parent);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// "TestBed Dialog" (template 180): a capture preview window and two test buttons switched on and
// off by Flip Status. This system has no video capture driver, so a capture never starts.
// Nothing constructs it.
class CTestBedDlg : public CAppDialog {
 public:
  static constexpr int kCaptureWindowId = 8000;
  explicit CTestBedDlg(QWidget* parent = nullptr);

  int m_nStatus = 0;
  QWidget* m_pCapture = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
};
