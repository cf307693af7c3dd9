/*
 * Implements the developer dialogs, from the hex dump to the test bed, and a size-limited text
 * log. Each dialog takes its layout from FindCourseOpsTemplate, is given its data through members
 * before it runs, and fills its controls in OnInitDialog; the ones with buttons route them through
 * OnCommand. The hex dump and chunk list are reached through presenters that the Install functions
 * register with the storage code. The registry dialog edits the global settings, and the directory
 * dialog works on the course file it points to, so their changes reach beyond the dialog.
 */
#include "shell/DeveloperDlgs.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <utility>

#include "foundation/AppMessageBox.h"
#include "foundation/Settings.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/ChildWindows.h"
#include "shell/CourseOpsIds.h"
#include "resources/Resource.h"
#include "shell/CourseOpsTemplates.h"
#include "shell/PagePrint.h"
#include "storage/AppFile.h"
#include "storage/HexDump.h"
#include "storage/NavObj.h"
#include "storage/PmtFile.h"
#include "storage/qt/CopyProgressDlg.h"

using namespace courseops;

namespace {

// Several dialogs share this list id, so one helper serves them all. Callers test the result for
// null before they use it.
QListWidget* DevList(const CTemplateHost& host) { return host.Item<QListWidget>(res::IDC_DEV_LIST); }

// The number is kept in the item's user data, apart from the text, so that a row can be traced
// back to its source even after the list has been sorted. The list owns the item from addItem on.
void AddRow(QListWidget* list, const std::string& text, intptr_t data = 0) {
  auto* item = new QListWidgetItem(platform::ToQString(text));
  item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
  list->addItem(item);
}

// A control of a kind the templates have no word for, put in the place of its stand-in.
template <class W>
W* PutInPlace(CTemplateHost& host, int id, W* replacement, const char* windowClass) {
  // Takes over the replacement: it either goes into the dialog or is deleted here when the dialog
  // has no such control, so a caller may pass a fresh object and need only test the result.
  QWidget* old = host.GetDlgItem(id);
  if (old == nullptr) {
    delete replacement;
    return nullptr;
  }
  ui::ReplaceControl(old, replacement);
  replacement->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  ui::SetWindowClassName(replacement, windowClass);
  return replacement;
}

// The attribute lets the compiler check the arguments against the format: argument 1 is the format
// and the values start at 2.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Longer results are cut to 511 characters plus the terminator, so a very long setting or file
  // name loses its end in a listing but can't overrun the buffer.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

// Gives the rows as the list shows them, converted back to the program's 8-bit text. Without a
// list the result is empty.
std::vector<std::string> ListRows(const CTemplateHost& host) {
  std::vector<std::string> rows;
  if (QListWidget* list = DevList(host))
    for (int i = 0; i < list->count(); ++i) rows.push_back(platform::ToCp1252(list->item(i)->text()));
  return rows;
}

// ---- hex dump -------------------------------------------------------------------------------------

CHexDumpDlg::CHexDumpDlg(QWidget* parent) : CAppDialog(res::FindCourseOpsTemplate(res::IDD_HEX_DUMP), parent) {}

BOOL CHexDumpDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  QListWidget* list = DevList(*this);
  ui::SetListTabStops(list, 12);
  SetWindowText(m_strTitle);
  // There are two sources: lines already made by the presenter, or a raw pointer and count that
  // are dumped here. The separate flag matters because an empty set of ready lines is valid and
  // must not raise the NULL pointer message.
  std::vector<std::string> lines = m_lines;
  if (!m_bHaveLines) {
    if (!m_pData)
      AppMessageBox(kMsgDumpNoData, "Data pointer is NULL.", platform::kMbIconStop);
    else if (m_nCount == 0)
      AppMessageBox(kMsgDumpNoCount, "Count is ZERO.", platform::kMbIconStop);
    else
      lines = HexDumpLines(m_pData, m_nCount);
  }
  if (list)
    for (const std::string& line : lines) AddRow(list, line);
  return 1;
}

// Registers a callback that outlives this call. It keeps the bare parent pointer, so the parent
// must live as long as the presenter may be used.
void InstallHexDumpDialog(QWidget* parent, std::function<void(const CHexDumpDlg&)> shown) {
  SetHexDumpPresenter([parent, shown = std::move(shown)](const std::string& title, const std::vector<std::string>& lines) {
    CHexDumpDlg dlg(parent);
    dlg.m_strTitle = title;
    dlg.m_lines = lines;
    dlg.m_bHaveLines = true;
    platform::RunModal(dlg);
    // Runs after the dialog has closed but while the object still exists, so the callback can read
    // its rows; it must not keep the reference.
    if (shown) shown(dlg);
  });
}

// ---- chunk list -----------------------------------------------------------------------------------

CChunkListDlg::CChunkListDlg(QWidget* parent) : CAppDialog(res::FindCourseOpsTemplate(res::IDD_CHUNK_LIST), parent) {}

BOOL CChunkListDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (QListWidget* list = DevList(*this)) {
    ui::SetListTabStops(list, 50);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lifts any minimum width, so the list can keep its place in the layout and scroll sideways
    // instead.
    list->setMinimumWidth(0);
  }
  return 1;
}

// The dialog stores the chunk in a member of its own before it runs, and the parent pointer has to
// outlive the presenter here as well.
void InstallChunkListDialog(QWidget* parent) {
  SetChunkListPresenter([parent](const CDataChunk& copy) {
    CChunkListDlg dlg(parent);
    dlg.m_chunk = copy;
    platform::RunModal(dlg);
  });
}

// ---- navigation object ------------------------------------------------------------------------------

CNavObjectDlg::CNavObjectDlg(QWidget* parent) : CAppDialog(res::FindCourseOpsTemplate(res::IDD_NAV_OBJECT), parent) {}

BOOL CNavObjectDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  QListWidget* list = DevList(*this);
  // Without a book the dialog still opens, with an empty list.
  if (list && m_pBook)
    for (int32_t i = 0; i < m_pBook->GetPageCount(); ++i) AddRow(list, m_pBook->GetPageFileName(i));
  return 1;
}

// ---- debug registry ---------------------------------------------------------------------------------

CDebugRegistryDlg::CDebugRegistryDlg(QWidget* parent)
    : CAppDialog(res::FindCourseOpsTemplate(res::IDD_DEBUG_REGISTRY), parent) {}

BOOL CDebugRegistryDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (QListWidget* list = DevList(*this)) {
    // Sorting makes the row order differ from the order of the registry. That is why rows are
    // identified by the number stored with them and not by their position.
    list->setSortingEnabled(true);
    list->setTextElideMode(Qt::ElideNone);
  }
  FillList();
  return 1;
}

// Rebuilds the list from the two chains of settings. Integer settings are numbered from 0 and
// string settings from kStringBase, so one number tells both the kind and the place in its chain.
// This works while there are fewer than kStringBase integer settings, and the counting must match
// IntSettingAt and StringSettingAt.
void CDebugRegistryDlg::FillList() {
  QListWidget* list = DevList(*this);
  if (!list) return;
  list->clear();
  intptr_t n = 0;
  for (CIntSetting* s = g_SettingsRegistry.GetFirstIntSetting(); s; s = s->GetNext(), ++n)
    AddRow(list, Format("[%s] %s = %i", s->GetSection().c_str(), s->GetKey().c_str(), s->GetValue()), n);
  n = kStringBase;
  // Uses the display value rather than the stored one, because a string setting can be secret and
  // this text is visible to whoever opens the dialog.
  for (CStringSetting* s = g_SettingsRegistry.GetFirstStringSetting(); s; s = s->GetNext(), ++n)
    AddRow(list, Format("[%s] %s = %s", s->GetSection().c_str(), s->GetKey().c_str(), s->GetDisplayValue().c_str()), n);
}

void CDebugRegistryDlg::OnCommand(int id, int code) {
  if (id == res::IDC_DEV_LIST && code == kLbnSelChange) OnSelChange();
  if (id == res::IDC_REG_MODIFY && code == kBnClicked) OnModify();
}

namespace {

// Walks n steps along the chain: 0 gives the first setting and 2 the third. Past the end the
// result is null, which the callers test.
CIntSetting* IntSettingAt(intptr_t n) {
  CIntSetting* s = g_SettingsRegistry.GetFirstIntSetting();
  for (; s && n > 0; --n) s = s->GetNext();
  return s;
}

CStringSetting* StringSettingAt(intptr_t n) {
  CStringSetting* s = g_SettingsRegistry.GetFirstStringSetting();
  for (; s && n > 0; --n) s = s->GetNext();
  return s;
}

}  // namespace

void CDebugRegistryDlg::OnSelChange() {
  QListWidget* list = DevList(*this);
  QListWidgetItem* item = list ? list->currentItem() : nullptr;
  if (!item) return;
  const intptr_t data = static_cast<intptr_t>(item->data(Qt::UserRole).toLongLong());
  // Decodes the number given by FillList: kStringBase + 1, for instance, is the second string
  // setting.
  if (data < kStringBase) {
    if (CIntSetting* s = IntSettingAt(data)) SetDlgItemText(res::IDC_REG_VALUE, Format("%i", s->GetValue()));
  } else if (CStringSetting* s = StringSettingAt(data - kStringBase)) {
    // A password never shows; the field stays empty for a new one.
    SetDlgItemText(res::IDC_REG_VALUE, s->IsSecret() ? std::string() : s->GetValue());
  }
}

void CDebugRegistryDlg::OnModify() {
  QListWidget* list = DevList(*this);
  QListWidgetItem* item = list ? list->currentItem() : nullptr;
  if (!item) return;
  const intptr_t data = static_cast<intptr_t>(item->data(Qt::UserRole).toLongLong());
  // Read before the list is rebuilt, together with the item's number, since FillList deletes the
  // items and leaves the item pointer dangling.
  const std::string text = GetDlgItemText(res::IDC_REG_VALUE);
  if (data < kStringBase) {
    // Parsing stops at the first character that isn't part of a number: "12abc" stores 12, and
    // "abc" or an empty field stores 0.
    if (CIntSetting* s = IntSettingAt(data)) *s = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
  } else if (CStringSetting* s = StringSettingAt(data - kStringBase)) {
    *s = text;
  }
  // Shows the new value in the list. The selection is lost with the old rows, so the edit field is
  // cleared too and the user has to pick a row again.
  FillList();
  SetDlgItemText(res::IDC_REG_VALUE, "");
}

// ---- new features -----------------------------------------------------------------------------------

const char* const CNewFeaturesDlg::kPaths[16] = {
    "Disabled Features\\Help-Manage Tool Tips Menu",
    "Disabled Features\\Help-Edit PmtDirectory Menu",
    "Disabled Features\\Help-SMPT Dialog",
    "Disabled Features\\Page-Save Menu",
    "Disabled Features\\Page-Load Menu",
    "Disabled Features\\Page-NavObject Info Menu",
    "Disabled Features\\Page-Z-Order Menu",
    "Disabled Features\\List Question Menu",
    "Disabled Features\\Flash Card Question Menu",
    "Disabled Features\\Ordered Question Menu",
    "Disabled Features\\Matching Question Menu",
    "Disabled Features\\Simulation Question Menu",
    "Disabled Features\\View-Slow Motion Menu",
    "Disabled Features\\Edit-Book Settings Menu",
    "Disabled Features\\File-Print Menus",
    "New Features\\TOC Dialog, Drag and Drop now supported",
};

CNewFeaturesDlg::CNewFeaturesDlg(QWidget* parent)
    : CAppDialog(res::FindCourseOpsTemplate(res::IDD_NEW_FEATURES), parent) {}

// Gives null until OnInitDialog has swapped the real tree in, because the template's own control
// is of another type.
CAppTreeCtrl* CNewFeaturesDlg::Tree() const { return dynamic_cast<CAppTreeCtrl*>(GetDlgItem(res::IDC_FEATURE_TREE)); }

BOOL CNewFeaturesDlg::OnInitDialog() {
  // The swap comes before the base start-up, so whatever the base does with the controls applies
  // to the tree and not to the control it replaced.
  CAppTreeCtrl* tree = PutInPlace(*this, res::IDC_FEATURE_TREE, new CAppTreeCtrl, "SYSTREEVIEW32");
  CAppDialog::OnInitDialog();
  if (!tree) return 1;
  tree->setRootIsDecorated(true);
  tree->setHeaderHidden(true);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setIconSize(QSize(16, 16));
  QStyle* style = QApplication::style();
  tree->SetImageList({style->standardIcon(QStyle::SP_DirIcon), style->standardIcon(QStyle::SP_FileIcon)});
  // Keeps the item of the last path. Its parent is the "New Features" group, so just that branch
  // is opened and the disabled features stay folded. Adding a path of another group at the end of
  // kPaths would change which branch opens.
  HTREEITEM last = nullptr;
  for (const char* path : kPaths) last = tree->InsertPath(path, 0, '\\');
  if (last && last->parent()) tree->ExpandAll(last->parent());
  return 1;
}

// ---- window style -------------------------------------------------------------------------------------

const CWindowStyleDlg::Bit CWindowStyleDlg::kBits[19] = {
    {729, "WS_POPUP", 1u << 31},        {732, "WS_CHILD", 1u << 30},       {735, "WS_MINIMIZE", 1u << 29},
    {738, "WS_VISIBLE", 1u << 28},      {742, "WS_DISABLED", 1u << 27},    {746, "WS_CLIPSIBLINGS", 1u << 26},
    {751, "WS_CLIPCHILDREN", 1u << 25}, {756, "WS_MAXIMIZE", 1u << 24},    {760, "WS_BORDER", 1u << 23},
    {765, "WS_DLGFRAME", 1u << 22},     {768, "WS_VSCROLL", 1u << 21},     {772, "WS_HSCROLL", 1u << 20},
    {775, "WS_SYSMENU", 1u << 19},      {778, "WS_THICKFRAME", 1u << 18},  {781, "WS_GROUP", 1u << 17},
    {785, "WS_MINIMIZEBOX", 1u << 17},  {783, "WS_TABSTOP", 1u << 16},     {789, "WS_MAXIMIZEBOX", 1u << 16},
    {726, "WS_OVERLAPPED", 0},
};

CWindowStyleDlg::CWindowStyleDlg(QWidget* parent)
    : CAppDialog(res::FindCourseOpsTemplate(res::IDD_WINDOW_STYLE), parent) {}

// Yields one flag per entry of kBits, in that order. Some bits have two names, so 0x00030000 sets
// four flags: WS_GROUP and WS_MINIMIZEBOX for bit 17, WS_TABSTOP and WS_MAXIMIZEBOX for bit 16.
// WS_OVERLAPPED has no bit and is set just for a style of zero.
std::vector<int> CWindowStyleDlg::SplitStyle(uint32_t style) {
  std::vector<int> flags;
  for (const Bit& b : kBits) flags.push_back(b.mask ? ((style & b.mask) ? 1 : 0) : (style == 0 ? 1 : 0));
  return flags;
}

// The reverse of SplitStyle for the upper 16 bits. The table has no names for the lower ones, so
// 0x90C80005 comes back as 0x90C80000. To clear a shared bit both of its flags must be 0. Missing
// flags count as 0 and extra ones are ignored.
uint32_t CWindowStyleDlg::BuildStyle(const std::vector<int>& flags) {
  uint32_t style = 0;
  for (size_t i = 0; i < flags.size() && i < std::size(kBits); ++i)
    if (flags[i]) style |= kBits[i].mask;
  return style;
}

std::string CWindowStyleDlg::StyleText(uint32_t style) { return Format("0x%08X", style); }

// ---- text log -----------------------------------------------------------------------------------------

CLog::CLog(const std::string& fileName, uint32_t keptSize, uint32_t maximumSize)
    : m_strFileName(fileName), m_nMaximum(maximumSize), m_nKept(keptSize > maximumSize ? maximumSize / 2 : keptSize) {}

// Appends one stamped line, first shortening the file if it has grown past the maximum. Any file
// error ends the call silently, so a log that can't be written doesn't disturb the program. The
// size is tested before the append, so the file can exceed the maximum by the latest entry until
// the next call.
void CLog::Message(const std::string& text) {
  uint64_t length = 0;
  {
    // Append mode creates a missing file, so the first message finds a length of 0. The block
    // closes this stream before the file may be replaced further down.
    std::fstream probe(m_strFileName, std::ios::in | std::ios::out | std::ios::app | std::ios::binary);
    if (!probe) return;
    probe.seekg(0, std::ios::end);
    const std::streamoff end = probe.tellg();
    if (end < 0) return;
    length = static_cast<uint64_t>(end);
  }
  if (length > m_nMaximum) {
    std::ifstream in(m_strFileName, std::ios::binary);
    if (!in) return;
    // The constructor keeps m_nKept no larger than m_nMaximum, so this can't wrap below zero. With
    // a maximum of 1000 and 400 kept, a file of 1050 bytes is cut at 600, and about 450 bytes
    // remain.
    const uint64_t from = m_nMaximum - m_nKept;
    in.seekg(static_cast<std::streamoff>(from));
    // Start at the next whole line; without one the cut starts where it is.
    std::string skipped;
    std::getline(in, skipped);
    // Reaching the end means that no line break follows the cut. The end-of-file state has to be
    // cleared before the stream can seek back.
    if (in.eof()) {
      in.clear();
      in.seekg(static_cast<std::streamoff>(from));
    }
    // The kept part is written to a second file, as the old one can't be shortened from the front
    // in place. The original is removed only after that copy has been written.
    const std::string temporary = m_strFileName + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) return;
      std::vector<char> block(65536);
      // The last read is usually short and sets the failure state, but gcount() still tells how
      // many bytes arrived; they are written before the loop ends.
      while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (in.gcount() > 0) out.write(block.data(), in.gcount());
      }
      if (!out) return;
    }
    in.close();
    if (std::remove(m_strFileName.c_str()) != 0) return;
    if (std::rename(temporary.c_str(), m_strFileName.c_str()) != 0) return;
  }
  std::ofstream out(m_strFileName, std::ios::binary | std::ios::app);
  if (!out) return;
  char stamp[128];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The blank at the end of the format separates the stamp from the text.
  std::strftime(stamp, sizeof stamp, "%c ", &local);
  out << stamp << text << "\n";
}

// ---- course file directory ------------------------------------------------------------------------------

CPmtDirectoryDlg::CPmtDirectoryDlg(QWidget* parent)
    : CAppDialog(res::FindCourseOpsTemplate(res::IDD_PMT_DIRECTORY), parent) {}

// Null before OnInitDialog has put the report list in place, which is why the methods that use it
// test for that.
CAppListCtrl* CPmtDirectoryDlg::Listing() const { return dynamic_cast<CAppListCtrl*>(GetDlgItem(res::IDC_DEV_LIST)); }

BOOL CPmtDirectoryDlg::OnInitDialog() {
  CAppListCtrl* list = PutInPlace(*this, res::IDC_DEV_LIST, new CAppListCtrl, "SYSLISTVIEW32");
  CAppDialog::OnInitDialog();
  if (list) list->SetColumns("FileName\\File Size\\Last Write", '\\');
  FillListing();
  if (m_pPmtFile) {
    const PmtHeader& h = m_pPmtFile->GetHeader();
    // Negative header values count as 0, and both factors are widened before the multiplication:
    // 5,000,000 sectors of 1,024 bytes give 5,120,000,000, which doesn't fit in 32 bits.
    const uint64_t capacity = static_cast<uint64_t>(std::max(h.sectorCount, 0)) * static_cast<uint64_t>(std::max(h.sectorSize, 0));
    SetDlgItemText(res::IDC_PMT_CAPACITY, Format("%llu bytes", static_cast<unsigned long long>(capacity)));
  }
  return 1;
}

// Rebuilds the rows from the course file's directory, and is called again after a deletion or
// replacement. The rows are emptied before the file pointer is tested, so without a file the list
// is blank. The walk starts from -1 and a negative record number ends it.
void CPmtDirectoryDlg::FillListing() {
  CAppListCtrl* list = Listing();
  if (!list) return;
  list->setRowCount(0);
  if (!m_pPmtFile) return;
  for (int32_t n = m_pPmtFile->NextLiveRecord(-1); n >= 0; n = m_pPmtFile->NextLiveRecord(n)) {
    const CPmtFile::DirEntry* e = m_pPmtFile->GetDirEntry(n);
    if (!e) continue;
    char when[32] = "";
    // Going through an unsigned 32-bit value keeps stored times with the top bit set positive: -1
    // becomes 4294967295 and not a moment before 1970.
    const std::time_t t = static_cast<std::time_t>(static_cast<uint32_t>(e->time));
    std::tm local{};
    if (localtime_r(&t, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    // A backspace separates the columns, because sub-file names can contain backslashes and would
    // be split by the separator used for the headings. The record number goes along with the row.
    list->AddRow(n, Format("%s\b%u\b%s", e->name.c_str(), static_cast<uint32_t>(e->length), when), '\b');
  }
  list->AutoSizeColumns();
}

// The field widths are chosen so that each line is 28 characters long, as in "version " with 8 +
// 20 and "sector count " with 13 + 15; a changed label needs a changed width. Note that "sector
// count" shows highestSector, while "max sector count" shows sectorCount.
std::vector<std::string> CPmtDirectoryDlg::StatisticsLines() const {
  if (!m_pPmtFile) return {};
  CPmtFile& f = *m_pPmtFile;
  const PmtHeader& h = f.GetHeader();
  return {
      Format("version %20u", static_cast<unsigned>(f.GetStoredVersion())),
      Format("sector count %15d", h.highestSector),
      Format("max page count %13d", h.slotCount),
      Format("max sector count %11d", h.sectorCount),
      Format("sector size %16d", h.sectorSize),
      Format("Unused Sectors %13d", f.GetFreeSectorCount()),
      Format("Wasted Sectors %13d", f.GetWastedSectors()),
      Format("Unused Dir Entries %9d", f.GetFreeSlotCount()),
  };
}

// Reads the rows back from the list on screen, so the saved and printed listings have its order,
// and numbers them from 1. FillListing must have run before.
std::vector<std::string> CPmtDirectoryDlg::ListingLines() const {
  std::vector<std::string> lines;
  CAppListCtrl* list = Listing();
  if (!list) return lines;
  for (int row = 0; row < list->rowCount(); ++row)
    lines.push_back(Format("%4i  %9s   %s", row + 1, list->GetItemText(row, 1).c_str(), list->GetItemText(row, 0).c_str()));
  return lines;
}

BOOL CPmtDirectoryDlg::SaveListing(const std::string& path) const {
  // Binary mode with "\r\n" written out gives the same line ends on any platform.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return 0;
  for (const std::string& line : StatisticsLines()) out << line << "\r\n";
  out << std::string(54, '-') << "\r\n";
  for (const std::string& line : ListingLines()) out << line << "\r\n";
  // Forces the buffered text out, so that a full disk shows up in the stream's state before the
  // result is taken from it.
  out.flush();
  return out ? 1 : 0;
}

// The name in the first column identifies the sub-file for delete, save and replace. An empty
// result means that nothing is selected, and those commands then do nothing.
std::string CPmtDirectoryDlg::SelectedName() const {
  CAppListCtrl* list = Listing();
  if (!list || list->currentRow() < 0) return {};
  return list->GetItemText(list->currentRow(), 0);
}

void CPmtDirectoryDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  switch (id) {
    case res::IDC_PMT_DELETE: OnDelete(); break;
    case res::IDC_PMT_COPY: OnCopy(); break;
    case res::IDC_PMT_SAVE_FILE: OnSaveFile(); break;
    case res::IDC_PMT_REPLACE: OnReplaceFile(); break;
    case res::IDC_PMT_SAVE_LISTING: OnSaveListing(); break;
    case res::IDC_PMT_PRINT: OnPrint(); break;
    default: break;
  }
}

void CPmtDirectoryDlg::OnDelete() {
  const std::string name = SelectedName();
  if (name.empty() || !m_pPmtFile) return;
  if (AppMessageBoxF(kMsgConfirmDeletion, platform::kMbOkCancel, "Confirm Deletion of %s", name.c_str()) !=
      platform::kIdOk)
    return;
  CPmtSubfile sub(m_pPmtFile);
  sub.DeleteByName(name);
  // The list holds a copy of the directory, so it has to be filled again to lose the deleted row.
  FillListing();
}

void CPmtDirectoryDlg::OnCopy() {
  if (!m_pPmtFile) return;
  // The optimised copy goes beside the course file, never into whatever folder is current.
  const std::string& path = m_pPmtFile->GetPath();
  // The + 1 keeps the slash: "/a/b/x.vcc" gives "/a/b/" and so "/a/b/COPY.VCC".
  m_pPmtFile->Optimize(path.substr(0, path.find_last_of('/') + 1) + "COPY.VCC", 0);
}

namespace {

// A file name chosen in a save or open dialog, as the file system's bytes; "" when it was
// cancelled. The proposed name is a sub-file's name, that is course text.
std::string ChooseFile(QWidget* parent, QFileDialog::AcceptMode mode, const std::string& proposed) {
  QFileDialog chooser(parent, QString(), QString(), "All Files (*)");
  // Qt's own dialog is used, so it is a widget of this program and runs through RunModal like the
  // others.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setAcceptMode(mode);
  // Saving may name a file that doesn't exist yet; opening must choose one that does.
  chooser.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!proposed.empty()) chooser.selectFile(platform::ToQString(proposed));
  if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return {};
  return platform::ToFileName(chooser.selectedFiles().front());
}

}  // namespace

void CPmtDirectoryDlg::OnSaveFile() {
  const std::string name = SelectedName();
  if (name.empty() || !m_pPmtFile) return;
  // The entry's last name part when it has an extension, else any file.
  std::string proposed = "*.*";
  // For "PICS\TITLE.BMP" the proposal is "TITLE.BMP". Without a backslash, npos + 1 wraps to 0 and
  // the whole name is taken.
  if (name.find('.') != std::string::npos) proposed = name.substr(name.find_last_of('\\') + 1);
  const std::string target = ChooseFile(this, QFileDialog::AcceptSave, proposed);
  if (target.empty()) return;
  CPmtSubfile sub(m_pPmtFile);
  sub.ExportToDisk(name, target);
}

void CPmtDirectoryDlg::OnReplaceFile() {
  const std::string name = SelectedName();
  if (name.empty() || !m_pPmtFile) return;
  const std::string source = ChooseFile(this, QFileDialog::AcceptOpen, {});
  if (source.empty()) return;
  CCopyProgressDlg copy(this);
  copy.SetCaption("Replacing File");
  // Both sides name the same course file; the modes make the difference, with the source read from
  // disk and the target written as a sub-file under the selected name.
  copy.SetStores(m_pPmtFile, m_pPmtFile);
  copy.SetModes(CAppFile::kDisk, CAppFile::kSubfile);
  copy.AddPair(source, name);
  copy.DoModal();
  // Done whatever the copy returned, so the list shows the directory as it now is, with the new
  // size and time if the file was replaced.
  FillListing();
}

void CPmtDirectoryDlg::OnSaveListing() {
  const std::string target = ChooseFile(this, QFileDialog::AcceptSave, {});
  if (!target.empty()) SaveListing(target);
}

// Works out where everything goes without touching a printer. For 72 dots per inch and a height of
// 792, a line is 12 high and the limit is 780. With the date, two rules and eight statistics lines
// the listing starts at 128, so 55 rows fit on page 1, the last at 776; the next would start at
// 788 and moves to page 2.
std::vector<CPmtDirectoryDlg::PrintItem> CPmtDirectoryDlg::PrintLayout(int dpiY, int pageHeight, const std::string& when,
                                                                      const std::vector<std::string>& statistics,
                                                                      const std::vector<std::string>& listing) {
  const int lineHeight = std::max(1, dpiY / 6);
  // The list breaks at 3,125 device units; on a coarse printer that is below the paper's end, so
  // the break also comes before the printable height runs out.
  const int last = std::min(3125, pageHeight - lineHeight);
  std::vector<PrintItem> items;
  int page = 1;
  int y = dpiY / 4;
  auto line = [&](const std::string& text) {
    // The test for items keeps the very first line on page 1 even when the page is lower than one
    // line, so no continuation heading comes before the report has begun.
    if (y > last && !items.empty()) {
      ++page;
      y = dpiY / 4;
      items.push_back({page, y, false, Format("page:%i     %s     %s", page, "File List", when.c_str())});
      y += lineHeight;
      items.push_back({page, y, true, {}});
      // Leaves the rule's own height plus half a line below the heading; at 12 per line that puts
      // the first row at 18 + 12 + 1 + 6 = 37.
      y += lineHeight / 8 + lineHeight / 2;
    }
    items.push_back({page, y, false, text});
    y += lineHeight;
  };
  // Takes an eighth of a line and doesn't test for a page break itself; the next text line does
  // that.
  auto rule = [&] {
    items.push_back({page, y, true, {}});
    y += lineHeight / 8;
  };
  line(when);
  rule();
  for (const std::string& s : statistics) line(s);
  rule();
  for (const std::string& s : listing) line(s);
  return items;
}

void CPmtDirectoryDlg::OnPrint() {
  std::unique_ptr<QPrinter> printer = MakePrinter();
  {
    QPrintDialog dialog(printer.get(), window());
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    // The number of pages isn't known until the layout is made, so the range offered is fixed at
    // one page. The printing loop doesn't consult it.
    dialog.setMinMax(1, 1);
    dialog.setFromTo(1, 1);
    if (platform::RunModal(dialog) != platform::kIdOk) return;
  }
  // The user may have confirmed the dialog without a usable printer; this is tested before a
  // document is started.
  if (!printer->isValid()) {
    AppMessageBox(kMsgNoPrinterDc, "GetPrinterDC Failed!", platform::kMbIconStop);
    return;
  }
  printer->setDocName("File list");
  QPainter painter;
  if (!painter.begin(printer.get())) {
    AppMessageBox(kMsgStartDocEscape, "STARTDOC escape problem!", platform::kMbIconStop);
    return;
  }
  const int dpiX = printer->logicalDpiX();
  const int dpiY = printer->logicalDpiY();
  // Must stay the same formula as in PrintLayout, which spaces the items by it; otherwise text
  // would overlap or be clipped in its rectangle.
  const int lineHeight = std::max(1, dpiY / 6);
  char when[64] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%m/%d/%Y, %H:%M:%S", &local);
  QFont font = painter.font();
  // Three quarters of the line height leaves room between the lines. The lower bound of 1 matters
  // because Qt rejects a pixel size of 0.
  font.setPixelSize(std::max(1, lineHeight * 3 / 4));
  painter.setFont(font);
  int page = 1;
  for (const PrintItem& item : PrintLayout(dpiY, printer->height(), when, StatisticsLines(), ListingLines())) {
    // The painter already stands on page 1 after begin(), and the items come in page order, so a
    // new page is begun exactly when the number changes.
    if (item.page != page) {
      printer->newPage();
      page = item.page;
    }
    if (item.rule) {
      // A band of one-pixel lines, an eighth of a line high.
      for (int i = 0; i < std::max(1, lineHeight / 8); ++i)
        painter.drawLine(dpiX / 2, item.y + i, 8 * dpiX - dpiX / 4, item.y + i);
    } else {
      painter.drawText(QRect(dpiX / 2, item.y, 8 * dpiX, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                       platform::ToQString(item.text));
    }
  }
  // Ends the print job while the printer still exists.
  painter.end();
}

// ---- test window and test bed -----------------------------------------------------------------------------

CTestWnd::CTestWnd(QWidget* parent) : QWidget(parent) {
  setWindowTitle("TEST");
  setAttribute(Qt::WA_TranslucentBackground);
  // The window shows itself from its constructor, so creating one is enough to see it.
  show();
}

void CTestWnd::contextMenuEvent(QContextMenuEvent* event) {
  (void)event;
  AppMessageBox(kMsgTestWndBarf, "barf", platform::kMbOk);
}

void CTestWnd::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  painter.setPen(QColor(0, 128, 0));
  // The background is translucent, so the title in green is all that this window paints itself.
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, windowTitle());
}

CTestBedDlg::CTestBedDlg(QWidget* parent) : CAppDialog(res::FindCourseOpsTemplate(res::IDD_TEST_BED), parent) {}

BOOL CTestBedDlg::OnInitDialog() {
  // The radio button takes over the caption of the template's check box. This is done before the
  // base start-up, and the button is connected explicitly because it is not the control that the
  // template created.
  if (QWidget* stand = GetDlgItem(res::IDC_TEST_RADIO)) {
    auto* radio = new QRadioButton(platform::ToQString(ui::GetWindowText(stand)));
    ui::ReplaceControl(stand, radio);
    ConnectControl(radio);
  }
  CAppDialog::OnInitDialog();
  m_pCapture = new QWidget(this);
  m_pCapture->setWindowTitle("Capture");
  // 10, 10 of the template's area, which the skin moves as it moves every control.
  const int shift = HasSkin() ? 10 : 0;
  m_pCapture->setGeometry(10 + shift, 10 + shift, 320, 240);
  // The preview area stays dark: no capture driver feeds it.
  m_pCapture->setAutoFillBackground(true);
  QPalette dark = m_pCapture->palette();
  dark.setColor(QPalette::Window, Qt::black);
  m_pCapture->setPalette(dark);
  platform::SetWindowId(m_pCapture, kCaptureWindowId);
  m_pCapture->show();
  // Matches the two picture buttons, which start enabled; the first flip therefore disables them.
  m_nStatus = 1;
  QStyle* style = QApplication::style();
  if (auto* icon = Item<QPushButton>(res::IDC_TEST_ICON_BUTTON)) icon->setIcon(style->standardIcon(QStyle::SP_ComputerIcon));
  if (auto* help = Item<QPushButton>(res::IDC_TEST_BITMAP_BUTTON))
    help->setIcon(style->standardIcon(QStyle::SP_MessageBoxQuestion));
  return 1;
}

void CTestBedDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  if (id == res::IDC_TEST_ICON_BUTTON && m_pCapture) {
    // No capture driver exists here: the sequence cannot start.
    AppMessageBox(kMsgCaptureFailed, "Capture Failed.", platform::kMbOk);
  } else if (id == res::IDC_TEST_FLIP) {
    // Switches between 1 and 0, and both picture buttons follow. While they are disabled the
    // capture message can't be called up by a click.
    m_nStatus = m_nStatus ? 0 : 1;
    for (int button : {res::IDC_TEST_ICON_BUTTON, res::IDC_TEST_BITMAP_BUTTON})
      if (QWidget* w = GetDlgItem(button)) w->setEnabled(m_nStatus == 1);
  }
}
