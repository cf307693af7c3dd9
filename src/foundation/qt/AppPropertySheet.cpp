/*
 * Runs a tabbed dialog over pages that the caller owns. Pages added early are only collected;
 * EnsureInitialized later moves them into the page area, adds a tab for each and calls
 * OnInitDialog, which lays out the sheet and activates the starting page. A click on a tab returns
 * through the tab control's notice to SetActivePage, which asks the current page for leave before
 * switching. Page and tab indices stay equal because both lists are only appended to.
 */
#include "foundation/qt/AppPropertySheet.h"

#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "foundation/qt/AppPropertyPage.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/StaticColors.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"

namespace {
constexpr int kMargin = 7;  // dialog units around the tabs and between the buttons
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
}  // namespace

CAppPropertySheet::CAppPropertySheet(const char* caption, QWidget* parent, uint32_t selectPage)
    : platform::WindowBase<QDialog>(parent), m_active(static_cast<int>(selectPage)) {
  setWindowTitle(platform::ToQString(caption ? caption : ""));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  m_tabs = new CAppTabCtrl(this);
  m_pageArea = new QWidget(this);
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_apply = new QPushButton(QStringLiteral("&Apply"), this);
  m_help = new QPushButton(QStringLiteral("Help"), this);
  m_ok->setDefault(true);
  m_apply->setEnabled(false);
  platform::SetWindowId(m_ok, platform::kIdOk);
  platform::SetWindowId(m_cancel, platform::kIdCancel);
  connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_help, &QPushButton::clicked, this, [this] {
    if (CAppPropertyPage* page = GetActivePage()) page->OnCommandHelp();
  });
  // The tab control carries no windows of its own: the sheet switches the pages.
  m_tabs->SetSelectionNotices(nullptr, [this](int index) { SetActivePage(index); });
}

// Qt deletes child widgets along with their parent, so pages still inside the page area are
// detached before the base destructor deletes it. The list holds raw pointers that are read here,
// so the pages must outlive the sheet.
CAppPropertySheet::~CAppPropertySheet() {
  // The pages belong to the caller.
  for (CAppPropertyPage* page : m_pages)
    if (page && page->parentWidget() == m_pageArea) page->setParent(nullptr);
}

void CAppPropertySheet::AddPage(CAppPropertyPage* page) {
  if (page == nullptr) return;
  m_pages.push_back(page);
  // After initialisation a new page needs the steps EnsureInitialized took for the earlier ones,
  // and a new layout because it may be the largest page.
  if (m_initialized) {
    page->setParent(m_pageArea);
    page->hide();
    m_tabs->AddTab(page->GetCaption().c_str());
    LayOut();
  }
}

CAppPropertyPage* CAppPropertySheet::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return m_pages[static_cast<size_t>(index)];
}

BOOL CAppPropertySheet::SetActivePage(int index) {
  CAppPropertyPage* next = GetPage(index);
  if (next == nullptr) return 0;
  if (!m_initialized) {
    m_active = index;
    return 1;
  }
  CAppPropertyPage* current = GetActivePage();
  // On the first activation OnInitDialog has already set m_active, so current equals next and no
  // page is asked to close.
  if (current && current != next && current->IsInitialized()) {
    if (!current->OnKillActive()) {
      // A click has already moved the tab control: going from page 0 to tab 2, it says 2 while
      // m_active is still 0. SetCurSel puts it back and sends no notice, so this does not recurse.
      m_tabs->SetCurSel(m_active);
      return 0;
    }
    current->hide();
  }
  m_active = index;
  next->EnsureInitialized();
  next->move(0, 0);
  next->show();
  next->OnSetActive();
  if (m_tabs->GetCurSel() != index) m_tabs->SetCurSel(index);
  return 1;
}

void CAppPropertySheet::LayOut() {
  const platform::DialogBaseUnits base = platform::BaseUnitsOf(font());
  const int margin = platform::DialogUnitsToPixelsX(kMargin, base);
  QSize pages(0, 0);
  for (CAppPropertyPage* page : m_pages) {
    // A page's size is read only after its initialisation, so every page is initialised here,
    // shown or not. Pages of 200x100 and 150x120 give an area of 200x120.
    page->EnsureInitialized();
    pages = pages.expandedTo(page->size());
  }
  // The tab control frames the pages; the pages lie over its display area.
  const QRect lastTab = m_tabs->GetItemRect(m_tabs->GetItemCount() - 1);
  const int rowHeight = lastTab.isNull() ? 0 : lastTab.bottom() + 1;
  const int tabsWidth = std::max(pages.width() + 4, lastTab.isNull() ? 0 : lastTab.right() + 2);
  m_tabs->setGeometry(margin, margin, tabsWidth, rowHeight + pages.height() + 4);
  m_pageArea->setGeometry(margin + 2, margin + rowHeight + 2, pages.width(), pages.height());
  const int buttonWidth = platform::DialogUnitsToPixelsX(kButtonWidth, base);
  const int buttonHeight = platform::DialogUnitsToPixelsY(kButtonHeight, base);
  // QRect::right() is the last pixel inside, hence the + 1: margin 10 and tabs 400 wide give right
  // 409 and a sheet width of 420.
  const int width = m_tabs->geometry().right() + 1 + margin;
  const int top = m_tabs->geometry().bottom() + 1 + margin;
  // Buttons are placed from the right edge leftwards, Help outermost. With width 420, margin 10
  // and buttons 80 wide, x runs 330, 245, 160, 75.
  int x = width - margin - buttonWidth;
  for (QPushButton* b : {m_help, m_apply, m_cancel, m_ok}) {
    b->setGeometry(x, top, buttonWidth, buttonHeight);
    x -= buttonWidth + margin / 2;
  }
  setFixedSize(width, top + buttonHeight + margin);
}

void CAppPropertySheet::EnsureInitialized() {
  if (m_initialized) return;
  // Set before OnInitDialog, because SetActivePage would otherwise only note the index and show
  // nothing.
  m_initialized = true;
  for (CAppPropertyPage* page : m_pages) {
    page->setParent(m_pageArea);
    page->hide();
    m_tabs->AddTab(page->GetCaption().c_str());
  }
  OnInitDialog();
}

BOOL CAppPropertySheet::OnInitDialog() {
  LayOut();
  // A starting index without a page falls back to 0, as 7 does with three pages.
  const int first = GetPage(m_active) ? m_active : 0;
  m_active = first;
  SetActivePage(first);
  AttachSkin(SkinPieces::Global(), &g_BkgMid);
  for (QWidget* child : platform::ChildWindows(this)) ApplyStaticColors(child, StaticColorRule::Dialog);
  return 1;
}

int CAppPropertySheet::AttachSkin(const SkinPieces& pieces, const CSkinBitmap* middleWithoutPalette) {
  // A refused call leaves an earlier skin in place. The middle bitmap is kept by pointer and must
  // outlive its use here.
  if (!pieces.Complete() || middleWithoutPalette == nullptr || !middleWithoutPalette->HasBitmap()) return 0;
  m_skin = pieces;
  m_middleWithoutPalette = middleWithoutPalette;
  m_skinAttached = true;
  update();
  return 1;
}

void CAppPropertySheet::setVisible(bool visible) {
  // QWidget::show() ends up here too, so a sheet shown without DoModal is also initialised.
  if (visible) EnsureInitialized();
  QDialog::setVisible(visible);
}

int CAppPropertySheet::DoModal() {
  EnsureInitialized();
  return platform::RunModal(*this);
}

void CAppPropertySheet::paintEvent(QPaintEvent* event) {
  if (!m_skinAttached) {
    QDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  PaintSkinFrame(painter, width(), height(), m_skin);
}

void CAppPropertySheet::accept() {
  CAppPropertyPage* current = GetActivePage();
  // The visible page can keep the sheet open by refusing. After that OnOK goes to all initialised
  // pages, not just the visible one.
  if (current && current->IsInitialized() && !current->OnKillActive()) return;
  for (CAppPropertyPage* page : m_pages)
    if (page->IsInitialized()) page->OnOK();
  done(platform::kIdOk);
}

// Escape and the close button of a QDialog also lead here. No page is asked for leave, so none can
// hold up cancelling.
void CAppPropertySheet::reject() {
  for (CAppPropertyPage* page : m_pages)
    if (page->IsInitialized()) page->OnCancel();
  done(platform::kIdCancel);
}
