/*
 * Keeps two list widgets, groups and slides, in step with the flat slide series held by the
 * embedded slide window, and supplies the small dialogs that edit or exercise that series. A group
 * is a run of slides beginning at a group start, so a slide's series index is its group's start
 * plus its row. Clicks and selections arrive in OnCommand, change the series and then the lists,
 * and end in a button refresh; a slide shown by the window comes back through OnSlideShown. The
 * flag m_bSelecting marks list changes made by code so that they don't run the selection handlers.
 * Callers fill a companion dialog's public members before DoModal and read them after OK.
 */
#include "media/qt/SlideShowDlg.h"

#include <QFileDialog>
#include <QListWidget>
#include <cstdlib>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "media/SlideSeries.h"
#include "media/qt/MediaBitmapImages.h"
#include "media/qt/SlideTracker.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/ChildWindows.h"
#include "resources/MediaDialogIds.h"

namespace media {

namespace {

// Each message box raised in these dialogs has its own id, and no two boxes share one.
constexpr uint32_t kMsgSlideWindow = 124001;
constexpr uint32_t kMsgFirstGroup = 124002;
constexpr uint32_t kMsgFirstSlide = 124003;
constexpr uint32_t kMsgRemoveGroup = 124004;
constexpr uint32_t kMsgRemoveSlide = 124005;
constexpr uint32_t kMsgYetToImplement = 124006;
constexpr uint32_t kMsgChosen = 124007;
constexpr uint32_t kMsgGroupInput = 124008;
constexpr uint32_t kMsgNoSelection = 124009;
constexpr uint32_t kMsgChooseSlide = 124010;
constexpr int kRefreshTimer = 1;
// The button states are refreshed five times a second, which bounds how long they lag behind a
// series that starts or stops by itself.
constexpr int kRefreshMs = 200;

// Takes a snapshot of the rows in list order, converted to CP1252 like the other strings handed to
// the series. The group dialog gets a pointer to such a snapshot, so the vector has to live until
// its DoModal returns. A null list gives an empty vector.
std::vector<std::string> ListTexts(const QListWidget* list) {
  std::vector<std::string> out;
  if (list)
    for (int i = 0; i < list->count(); ++i) out.push_back(platform::ToCp1252(list->item(i)->text()));
  return out;
}

// An empty string stands for both a missing list and a list with no current item, so callers can't
// tell the two apart.
std::string SelectedText(const QListWidget* list) {
  return list && list->currentItem() ? platform::ToCp1252(list->currentItem()->text()) : std::string();
}

// Reads the leading decimal digits and ignores what follows: "250 ms" gives 250, while an empty
// box or plain words give 0. No error is reported.
uint32_t ParseTime(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)); }

}  // namespace

// ----- Compose Slide Show -----

CSlideShowDlg::CSlideShowDlg(QWidget* parent) : CAppDialog(res::IDD_SLIDE_SHOW, parent) {}

CSlideShowDlg::~CSlideShowDlg() = default;

// The lists are looked up by control id on each call instead of being cached, and the result can
// be null; the paths that run outside a button click test for that.
QListWidget* CSlideShowDlg::GroupList() const { return Item<QListWidget>(res::IDC_SS_GROUPS); }
QListWidget* CSlideShowDlg::SlideList() const { return Item<QListWidget>(res::IDC_SS_SLIDES); }

BOOL CSlideShowDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  // The template's frame only marks where the slide window goes. Its geometry is read first, and
  // it is hidden at once because deleteLater leaves it alive until the event loop runs.
  if (QWidget* frame = GetDlgItem(res::IDC_SS_FRAME)) {
    const QRect place = frame->geometry();
    frame->hide();
    frame->deleteLater();
    m_pSlides = new CSlideTracker(this, 0);
    m_pSlides->setGeometry(place);
    // The slide window takes over the frame's control id, so a lookup of that id is meant to reach
    // the window from here on.
    platform::SetWindowId(m_pSlides, res::IDC_SS_FRAME);
    m_pSlides->show();
    m_pSlides->ShowButtons(0);
    m_pSlides->SetMovable(0);
    // The callback holds a bare pointer to this dialog, so the slide window must not raise it
    // after the dialog is gone.
    m_pSlides->SetShownNotice([this](int index) { OnSlideShown(index); });
  } else {
    AppMessageBoxF(kMsgSlideWindow, platform::kMbIconExclamation, "Failed to create the slide window. rc = %d", 0);
  }
  SetTimer(kRefreshTimer, kRefreshMs);
  UpdateButtons();
  return 1;
}

// Finds the series index where the selected group begins, looking it up by name and not by row.
// The result is negative when there is no slide window or the name isn't found.
int CSlideShowDlg::GroupStart() const {
  return m_pSlides ? m_pSlides->Series().FindGroup(SelectedText(GroupList())) : -1;
}

// Adds the row to the group's start: with a group starting at index 3 and row 1 selected, the
// result is 4. This holds only while the slide list shows the selected group's slides in series
// order, which is why each edit changes both sides.
int CSlideShowDlg::SelectedSlide() const {
  const int start = GroupStart();
  const int row = SlideList() ? SlideList()->currentRow() : -1;
  return start >= 0 && row >= 0 ? start + row : -1;
}

// Gathers four facts (playing, a slide selected, groups present, slides present) and leaves the
// decision to SlideComposerEnables. It changes nothing but enabled states, so it can run at any
// time, even before a slide window exists.
void CSlideShowDlg::UpdateButtons() {
  const bool playing = m_pSlides && m_pSlides->Series().IsPlaying();
  const ComposerEnables e = SlideComposerEnables(playing, SelectedSlide() >= 0, GroupList() && GroupList()->count() > 0,
                                                 SlideList() && SlideList()->count() > 0);
  const std::pair<int, bool> buttons[] = {
      {res::IDC_SS_ADD_GROUP, e.addGroup},       {res::IDC_SS_RUN, e.run},           {res::IDC_SS_ADD_SLIDE, e.addSlide},
      {res::IDC_SS_CONFIGURE, e.configure},      {res::IDC_SS_MARKERS, e.markers},   {res::IDC_SS_HOTSPOTS, e.hotspots},
      {res::IDC_SS_REMOVE_GROUP, e.removeGroup}, {res::IDC_SS_REMOVE_SLIDE, e.removeSlide}, {res::IDC_SS_STOP, e.stop},
  };
  for (const auto& [id, enabled] : buttons)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enabled);
}

// The buttons follow the series as it plays, as they would on every pass of the modal loop.
void CSlideShowDlg::OnTimer(int id) {
  if (id == kRefreshTimer) UpdateButtons();
}

// Runs when the slide window reports a new slide, and moves both selections to match. The flag
// stops two loops: list changes made here don't come back through OnCommand as user selections,
// and a notice raised while code is moving the selection returns at once.
void CSlideShowDlg::OnSlideShown(int index) {
  if (m_bSelecting || !m_pSlides) return;
  m_bSelecting = true;
  const std::string group = m_pSlides->Series().GetGroupOfSlide(index);
  if (QListWidget* groups = GroupList()) {
    for (int i = 0; i < groups->count(); ++i)
      if (platform::ToCp1252(groups->item(i)->text()).rfind(group, 0) == 0) {
        if (groups->currentRow() != i) {
          groups->setCurrentRow(i);
          // Called directly because OnCommand ignores selection changes while the flag is set. The
          // slide list must hold the new group's slides before a row in it is selected below.
          OnGroupSelected();
        }
        break;
      }
  }
  const int start = m_pSlides->Series().FindGroup(group);
  // Turns a series index back into a row: index 4 in a group starting at 3 is row 1.
  if (start >= 0 && SlideList()) SlideList()->setCurrentRow(index - start);
  m_bSelecting = false;
  UpdateButtons();
}

// Refills the slide list from the series and shows the group's first slide. It is reached from a
// user selection, from OnSlideShown and after a removal. The list is cleared first, so it stays
// empty when no group is left or the lookup fails.
void CSlideShowDlg::OnGroupSelected() {
  QListWidget* slides = SlideList();
  if (!slides || !m_pSlides) return;
  slides->clear();
  std::vector<std::string> names;
  const int start = GroupStart();
  // The count test matters after the last group is removed: GroupStart has then searched for an
  // empty name, and its result must not be used.
  if (GroupList()->count() > 0 && m_pSlides->Series().ListGroupSlides(start, names)) {
    for (const std::string& n : names) slides->addItem(platform::ToQString(n));
    slides->setCurrentRow(0);
    m_pSlides->Series().ShowSlide(start);
  }
}

// Asks for the new group and its first slide, then inserts the group after the selected one. With
// no selection it goes to the front; with the first row selected the user is asked, since "after"
// could never reach the front. Cancelling either dialog leaves the series and the lists untouched.
void CSlideShowDlg::OnAddGroup() {
  QListWidget* groups = GroupList();
  const std::vector<std::string> existing = ListTexts(groups);
  CSlideGroupDlg dlg(this);
  dlg.m_nMode = 0;
  dlg.m_pGroups = &existing;
  if (dlg.DoModal() != platform::kIdOk) return;
  const int selected = groups->currentRow();
  int index = 0, row = 0;
  bool first = selected < 0;
  if (selected == 0) {
    const int answer = AppMessageBox(kMsgFirstGroup, "Make item the first group?", platform::kMbYesNoCancel | platform::kMbIconQuestion);
    if (answer == platform::kIdCancel) return;
    first = answer == platform::kIdYes;
  }
  if (!first) {
    row = selected + 1;
    // The new slide goes in front of the next group's first slide, which places it after every
    // slide of the selected group. With groups at rows 0 to 2 and row 1 selected, row is 2 and
    // index is the start of group 2; with row 2 selected there is no next group, and -1 appends.
    index = row < groups->count() ? m_pSlides->Series().FindGroup(platform::ToCp1252(groups->item(row)->text())) : -1;
  }
  m_pSlides->Series().AddSlide(index, dlg.m_strFile, dlg.m_strSlide, dlg.m_strGroup, dlg.m_nTime, true);
  // The series is already changed, so the lists are brought level by hand. Without the flag, the
  // new current row would run OnGroupSelected in the middle of the update.
  m_bSelecting = true;
  groups->insertItem(row, platform::ToQString(dlg.m_strGroup));
  groups->setCurrentRow(row);
  SlideList()->clear();
  SlideList()->addItem(platform::ToQString(dlg.m_strSlide));
  SlideList()->setCurrentRow(0);
  m_bSelecting = false;
}

// Adds a slide after the selected one in the current group, asking first when the selected slide
// is the group's first. The group name is shown but can't be edited in this mode.
void CSlideShowDlg::OnAddSlide() {
  const int start = GroupStart();
  if (start < 0) return;
  const std::vector<std::string> existing = ListTexts(SlideList());
  CSlideGroupDlg dlg(this);
  dlg.m_nMode = 1;
  dlg.m_strGroup = SelectedText(GroupList());
  dlg.m_pSlides = &existing;
  if (dlg.DoModal() != platform::kIdOk) return;
  CSlideSeries& series = m_pSlides->Series();
  // With row 1 selected in a group starting at 3, row becomes 2 and the slide goes in at series
  // index 5.
  int row = SlideList()->currentRow() + 1;
  // From here each way out has to clear the flag again, the cancel branch included; left set, it
  // would make the lists ignore the user's selections.
  m_bSelecting = true;
  if (SlideList()->currentRow() == 0) {
    const int answer =
        AppMessageBox(kMsgFirstSlide, "Make item the first slide in group?", platform::kMbYesNoCancel | platform::kMbIconQuestion);
    if (answer == platform::kIdCancel) {
      m_bSelecting = false;
      return;
    }
    if (answer == platform::kIdYes) {
      // The old first slide gives up its group start before the insertion, while it is still at
      // this index. The new slide is then added with the group name and becomes the start, so the
      // group keeps exactly one.
      series.ClearGroupStart(start);
      series.AddSlide(start, dlg.m_strFile, dlg.m_strSlide, dlg.m_strGroup, dlg.m_nTime, true);
      row = 0;
    } else {
      // An empty group name makes the slide a member of the group before it instead of the start
      // of a new one.
      series.AddSlide(start + row, dlg.m_strFile, dlg.m_strSlide, "", dlg.m_nTime, true);
    }
  } else {
    series.AddSlide(start + row, dlg.m_strFile, dlg.m_strSlide, "", dlg.m_nTime, true);
  }
  SlideList()->insertItem(row, platform::ToQString(dlg.m_strSlide));
  SlideList()->setCurrentRow(row);
  m_bSelecting = false;
}

// Edits the selected slide in place: the dialog starts from the slide's present values, and only
// OK writes them back. Index and row stay the same, so just the row's text needs updating.
void CSlideShowDlg::OnConfigureSlide() {
  const int index = SelectedSlide();
  const Slide* slide = m_pSlides->Series().GetSlide(index);
  // This also covers a missing selection, where the index is -1 and the series is expected to
  // return null.
  if (!slide) return;
  CSlideGroupDlg dlg(this);
  dlg.m_nMode = 2;
  const std::vector<std::string> existing = ListTexts(SlideList());
  dlg.m_pSlides = &existing;
  std::string group, name;
  m_pSlides->Series().GetSlideNames(index, group, name);
  dlg.m_strGroup = SelectedText(GroupList());
  dlg.m_strSlide = name;
  dlg.m_strFile = slide->file;
  dlg.m_nTime = slide->ms;
  if (dlg.DoModal() != platform::kIdOk) return;
  m_pSlides->Series().ConfigureSlide(index, dlg.m_strFile, dlg.m_strSlide, dlg.m_strGroup, &dlg.m_nTime);
  const int row = SlideList()->currentRow();
  SlideList()->item(row)->setText(platform::ToQString(dlg.m_strSlide));
  SlideList()->setCurrentRow(row);
}

void CSlideShowDlg::OnRemoveGroup() {
  if (AppMessageBox(kMsgRemoveGroup, "Are you sure you want to delete this group?",
                    platform::kMbYesNoCancel | platform::kMbIconQuestion) != platform::kIdYes)
    return;
  QListWidget* groups = GroupList();
  const int row = groups->currentRow();
  if (row < 0) return;
  // The start has to be read before the row is taken out, because GroupStart goes by the current
  // list item and that changes with the removal.
  const int start = GroupStart();
  m_bSelecting = true;
  // takeItem hands ownership of the item to the caller, so it has to be deleted here.
  delete groups->takeItem(row);
  m_pSlides->Series().RemoveGroup(start);
  // Selects the group above the removed one: after row 2 goes, row 1 is current. Removing row 0
  // selects the new row 0, and an empty list gets -1.
  groups->setCurrentRow(groups->count() > 0 ? std::max(0, row - 1) : -1);
  m_bSelecting = false;
  // Called once the flag is clear, to refill the slide list for the group now current, or to empty
  // it when none is left.
  OnGroupSelected();
}

// Removes the selected slide, and with it the group's row when the slide was the only one in its
// group, so the group list never keeps an entry with no slides after this.
void CSlideShowDlg::OnRemoveSlide() {
  if (AppMessageBox(kMsgRemoveSlide, "Are you sure you want to delete the slide?",
                    platform::kMbYesNoCancel | platform::kMbIconQuestion) != platform::kIdYes)
    return;
  const int index = SelectedSlide();
  if (index < 0) return;
  CSlideSeries& series = m_pSlides->Series();
  const Slide* slide = series.GetSlide(index);
  // A slide that both starts and ends its group is the only one in it. This must be settled before
  // RemoveSlide, after which the pointer and the index no longer stand for this slide.
  const bool onlySlide = slide->groupStart && series.IsGroupEnd(index);
  const int row = SlideList()->currentRow();
  m_bSelecting = true;
  series.RemoveSlide(index);
  delete SlideList()->takeItem(row);
  if (onlySlide) {
    QListWidget* groups = GroupList();
    const int groupRow = groups->currentRow();
    delete groups->takeItem(groupRow);
    groups->setCurrentRow(groups->count() > 0 ? std::max(0, groupRow - 1) : -1);
    m_bSelecting = false;
    return OnGroupSelected();
  }
  SlideList()->setCurrentRow(std::max(0, row - 1));
  m_bSelecting = false;
}

void CSlideShowDlg::OnTestChoose() {
  CChooseSlideDlg choose(this, m_pSlides);
  if (choose.DoModal() == platform::kIdOk)
    AppMessageBoxStr(kMsgChosen, choose.m_strGroup + "\n" + choose.m_strSlide, platform::kMbOk);
}

// Routes list selections and button clicks. Clicks are handled only when a slide window exists, so
// the handlers called here use m_pSlides without testing it. Handled commands fall through to the
// button refresh at the end; the rest go to the base class and return.
void CSlideShowDlg::OnCommand(int id, int code) {
  if (id == res::IDC_SS_GROUPS && code == kLbnSelChange) {
    if (!m_bSelecting) OnGroupSelected();
  } else if (id == res::IDC_SS_SLIDES && code == kLbnSelChange) {
    // Skipped while code is moving the selection, so only a choice made by the user shows a slide
    // from here.
    if (!m_bSelecting && m_pSlides) m_pSlides->Series().ShowSlide(SelectedSlide());
  } else if (code == kBnClicked && m_pSlides) {
    switch (id) {
      case res::IDC_SS_ADD_GROUP: OnAddGroup(); break;
      case res::IDC_SS_ADD_SLIDE: OnAddSlide(); break;
      case res::IDC_SS_CONFIGURE: OnConfigureSlide(); break;
      case res::IDC_SS_REMOVE_GROUP: OnRemoveGroup(); break;
      case res::IDC_SS_REMOVE_SLIDE: OnRemoveSlide(); break;
      case res::IDC_SS_RUN: m_pSlides->OnSlideCommand(kSlideStart); break;
      case res::IDC_SS_STOP: m_pSlides->OnSlideCommand(kSlideStop); break;
      case res::IDC_SS_MARKERS:
      case res::IDC_SS_HOTSPOTS: AppMessageBox(kMsgYetToImplement, "Yet to Implement", platform::kMbIconStop); break;
      case res::IDC_SS_TEST_CHOOSE: OnTestChoose(); break;
      case res::IDC_SS_ACTION: m_pSlides->OnSlideCommand(kSlideTest); break;
      default: return CAppDialog::OnCommand(id, code);
    }
  } else {
    return CAppDialog::OnCommand(id, code);
  }
  UpdateButtons();
}

// ----- Group Properties -----

CSlideGroupDlg::CSlideGroupDlg(QWidget* parent) : CAppDialog(res::IDD_SLIDE_GROUP, parent) {}

// The mode has to be set before this runs, since caption and group box are settled here once. Mode
// 0 keeps the template's caption and is the only one where the group name can be edited.
BOOL CSlideGroupDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (m_nMode == 1) SetWindowText("New Slide Properties");
  if (m_nMode == 2) SetWindowText("Change Slide Configuration");
  if (QWidget* group = GetDlgItem(res::IDC_SG_GROUP)) group->setEnabled(m_nMode == 0);
  UpdateOk();
  return 1;
}

// Moves text between the boxes and the members in the direction given by save. It accepts any
// text; the checks are made in OnOK.
bool CSlideGroupDlg::DoDataExchange(bool save) {
  if (save) {
    m_strGroup = GetDlgItemText(res::IDC_SG_GROUP);
    m_strSlide = GetDlgItemText(res::IDC_SG_SLIDE);
    m_strFile = GetDlgItemText(res::IDC_SG_FILE);
    m_nTime = ParseTime(GetDlgItemText(res::IDC_SG_TIME));
  } else {
    SetDlgItemText(res::IDC_SG_GROUP, m_strGroup);
    SetDlgItemText(res::IDC_SG_SLIDE, m_strSlide);
    SetDlgItemText(res::IDC_SG_FILE, m_strFile);
    SetDlgItemText(res::IDC_SG_TIME, std::to_string(m_nTime));
  }
  return true;
}

// OK needs a group, a slide name and a file. The time may stay empty, as it then reads as 0.
void CSlideGroupDlg::UpdateOk() {
  const bool ready = !GetDlgItemText(res::IDC_SG_GROUP).empty() && !GetDlgItemText(res::IDC_SG_SLIDE).empty() &&
                     !GetDlgItemText(res::IDC_SG_FILE).empty();
  if (QWidget* ok = GetDlgItem(platform::kIdOk)) ok->setEnabled(ready);
}

// Fetches the boxes first so that the check sees what is on screen. A refusal text keeps the
// dialog open by returning before the base class closes it. The composer sets only the name list
// that its mode needs, so the other pointer stays null in the input.
void CSlideGroupDlg::OnOK() {
  UpdateData(1);
  SlideGroupInput input;
  input.mode = m_nMode;
  input.group = m_strGroup;
  input.slide = m_strSlide;
  input.file = m_strFile;
  input.groups = m_pGroups;
  input.slides = m_pSlides;
  const std::string refusal = CheckSlideGroupInput(input);
  if (!refusal.empty()) {
    AppMessageBoxStr(kMsgGroupInput, refusal, platform::kMbOk);
    return;
  }
  CAppDialog::OnOK();
}

void CSlideGroupDlg::OnCommand(int id, int code) {
  // Every edit box change leads here whatever its id, so OK follows the typing.
  if (code == kEnChange) return UpdateOk();
  if (id == res::IDC_SG_BROWSE && code == kBnClicked) {
    QFileDialog chooser(this);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    // A cancelled or empty choice leaves the file box as it was.
    if (platform::RunModal(chooser) == platform::kIdOk && !chooser.selectedFiles().isEmpty())
      SetDlgItemText(res::IDC_SG_FILE, platform::ToFileName(chooser.selectedFiles().front()));
    return UpdateOk();
  }
  CAppDialog::OnCommand(id, code);
}

// ----- Configue Slide -----

CConfigureSlideDlg::CConfigureSlideDlg(QWidget* parent) : CAppDialog(res::IDD_CONFIGURE_SLIDE, parent) {}

bool CConfigureSlideDlg::DoDataExchange(bool save) {
  if (save)
    m_nTime = ParseTime(GetDlgItemText(res::IDC_CS_TIME));
  else
    SetDlgItemText(res::IDC_CS_TIME, std::to_string(m_nTime));
  return true;
}

// ----- Removing slides -----

CSlideRemoveDlg::CSlideRemoveDlg(QWidget* parent, CSlideTracker* slides)
    : CAppDialog(res::IDD_SLIDE_REMOVE, parent), m_pSlides(slides) {}

QListWidget* CSlideRemoveDlg::List() const { return Item<QListWidget>(res::IDC_SR_LIST); }

// Lists one file per slide in series order, so a row number is also a series index. OnRemove
// relies on that.
BOOL CSlideRemoveDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (QListWidget* list = List()) {
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    if (m_pSlides)
      for (int i = 0; i < m_pSlides->Series().Count(); ++i)
        list->addItem(platform::FromFileName(m_pSlides->Series().GetSlide(i)->file));
  }
  return 1;
}

void CSlideRemoveDlg::OnRemove() {
  QListWidget* list = List();
  if (!list || !m_pSlides) return;
  std::vector<int> rows;
  // Walks from the bottom up, so taking a row out doesn't shift those still to be visited. With
  // rows 0 and 2 of three selected, rows becomes {2, 0}: indices as they were before any removal,
  // highest first.
  for (int i = list->count() - 1; i >= 0; --i)
    if (list->item(i)->isSelected()) {
      rows.push_back(i);
      delete list->takeItem(i);
    }
  // The removal is immediate; OK and Cancel only close.
  m_pSlides->Series().RemoveSlides(rows);
}

void CSlideRemoveDlg::OnCommand(int id, int code) {
  if (code == kBnClicked && List()) {
    if (id == res::IDC_SR_REMOVE) return OnRemove();
    if (id == res::IDC_SR_SELECT_ALL) return List()->selectAll();
    if (id == res::IDC_SR_UNSELECT_ALL) return List()->clearSelection();
  }
  CAppDialog::OnCommand(id, code);
}

// ----- Test Dialog -----

CSlideTestDlg::CSlideTestDlg(QWidget* parent, CSlideTracker* slides)
    : CAppDialog(res::IDD_SLIDE_TEST, parent), m_pSlides(slides) {}

QListWidget* CSlideTestDlg::List() const { return Item<QListWidget>(res::IDC_ST_LIST); }

// Without a slide window there is nothing to test, so the dialog ends as cancelled before touching
// the list.
BOOL CSlideTestDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (!m_pSlides) {
    EndDialog(platform::kIdCancel);
    return 1;
  }
  for (int i = 0; i < m_pSlides->Series().Count(); ++i)
    List()->addItem(platform::ToQString(m_pSlides->Series().GetSlide(i)->name));
  return 1;
}

bool CSlideTestDlg::DoDataExchange(bool save) {
  if (save)
    m_nValue = std::atoi(GetDlgItemText(res::IDC_ST_VALUE).c_str());
  else
    SetDlgItemText(res::IDC_ST_VALUE, std::to_string(m_nValue));
  return true;
}

// Reads the number box before acting, since several commands take m_nValue, then passes the
// selected list text to the series as the slide's name. Ids not handled here, such as OK and
// Cancel, reach the base class through the default case.
void CSlideTestDlg::OnCommand(int id, int code) {
  if (code != kBnClicked || !m_pSlides) return CAppDialog::OnCommand(id, code);
  UpdateData(1);
  CSlideSeries& series = m_pSlides->Series();
  const std::string selected = SelectedText(List());
  // Return is in this set although it passes on only the number; the commands that move relative
  // to the current slide need no selection.
  const bool needsSelection =
      id == res::IDC_ST_JUMP || id == res::IDC_ST_CALL || id == res::IDC_ST_RETURN || id == res::IDC_ST_POP_AND_JUMP;
  if (needsSelection && selected.empty()) {
    AppMessageBox(kMsgNoSelection, "No Selection", platform::kMbOk);
    return;
  }
  switch (id) {
    case res::IDC_ST_JUMP: series.JumpToSlide(selected, true); break;
    case res::IDC_ST_CALL: series.CallSlide(selected); break;
    case res::IDC_ST_RETURN: series.ReturnFromSlide(m_nValue); break;
    case res::IDC_ST_POP_AND_JUMP: series.PopAndJump(m_nValue, selected); break;
    case res::IDC_ST_NEXT: series.JumpToNext(); break;
    case res::IDC_ST_PREV: series.JumpToPrev(); break;
    case res::IDC_ST_SKIP: series.SkipSlides(m_nValue); break;
    case res::IDC_ST_FIRST: series.FirstInGroup(); break;
    case res::IDC_ST_LAST: series.LastInGroup(); break;
    default: CAppDialog::OnCommand(id, code);
  }
}

// ----- Choose Slide -----

CChooseSlideDlg::CChooseSlideDlg(QWidget* parent, CSlideTracker* slides)
    : CAppDialog(res::IDD_CHOOSE_SLIDE, parent), m_pSlides(slides) {}

// Swaps the placeholder for a tree and fills it in series order. The group node goes in when its
// starting slide is met, and a slide's name already carries the group, as in "Main\One", so the
// same separator puts it under that node. Slides with no name are left out.
BOOL CChooseSlideDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (QWidget* holder = GetDlgItem(res::IDC_CH_TREE)) {
    m_pTree = new CAppTreeCtrl(nullptr);
    m_pTree->setHeaderHidden(true);
    ui::ReplaceControl(holder, m_pTree);
    m_pTree->SetImageList(TreeImages("#166"));
  }
  if (!m_pTree || !m_pSlides) return 1;
  const CSlideSeries& series = m_pSlides->Series();
  for (int i = 0; i < series.Count(); ++i) {
    const Slide* s = series.GetSlide(i);
    std::string group, name;
    series.GetSlideNames(i, group, name);
    if (s->groupStart) m_pTree->InsertPath(group, 0, '\\', 0, 1);
    if (!s->name.empty()) m_pTree->InsertPath(s->name, 0, '\\', 2, 0);
  }
  m_pTree->ExpandAll();
  return 1;
}

// Accepts only a path that splits into group and slide. When it doesn't, a message is shown and
// the dialog stays open for another choice.
void CChooseSlideDlg::OnOK() {
  const std::string path = m_pTree && m_pTree->currentItem() ? m_pTree->GetPath(m_pTree->currentItem()) : std::string();
  if (!SplitSlidePath(path, m_strGroup, m_strSlide)) {
    AppMessageBox(kMsgChooseSlide,
                  "You must select a slide name from one of the groups\nor hit cancel to contiue without selecting a slide name.",
                  platform::kMbOk);
    return;
  }
  EndDialog(platform::kIdOk);
}

}  // namespace media
