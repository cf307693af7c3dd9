// The page's insert operations, its object limits, the palette priority among its objects, the
// removal operations and the routing of a dropped media file to an object kind.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "foundation/AppMessageBox.h"
#include "foundation/ChildIds.h"
#include "foundation/FilePaths.h"
#include "foundation/TraceChannel.h"
#include "platform/Ascii.h"
#include "storage/AppFile.h"
#include "storage/CorvaneDoc.h"
#include "storage/ModelView.h"
#include "storage/Page.h"
#include "storage/PmtFile.h"

namespace {

// Added to an offset, 1 to 12 in this file, it gives each message box its own number: 76004 is the
// invalid media type, 76012 the notice that follows a request for expansion.
constexpr uint32_t kMsgFile = 76000;

// What a dropped file becomes, by its extension.
enum class MediaRoute { kImage, kVideo, kWave, kRichText, kText, kNone };

// The rows are searched from the top, so an extension listed in two of them would take the route
// of the first.
struct RouteRow {
  const char* extensions;
  MediaRoute route;
};
// Every list ends with ";" so that the last extension of a list is found as well as the others.
constexpr RouteRow kMediaRoutes[] = {
    {".GIF;.JPG;.PNG;.BMP;.RLE;.WMF;.EMF;.PCX;.TIF;", MediaRoute::kImage},
    {".AVI;.MPG;.MOV;.QT;", MediaRoute::kVideo},
    {".WAV;", MediaRoute::kWave},
    {".RTF;", MediaRoute::kRichText},
    {".TXT;", MediaRoute::kText},
};

// For clip.avi the key is ".AVI;", which the second row holds, so the route is kVideo. The closing
// ";" also keeps a piece of an extension from matching: ".MP;" is not found inside ".MPG;". A type
// that no row lists, such as ".JPEG;", ends in kNone, and OpenMediaFile then does nothing.
MediaRoute RouteOf(const std::string& fileName) {
  std::string key = ascii::Upper(GetPathExtension(fileName)) + ";";
  for (const RouteRow& row : kMediaRoutes)
    if (std::string(row.extensions).find(key) != std::string::npos) return row.route;
  return MediaRoute::kNone;
}

// Removes the slot at i from a table whose later objects move one slot down.
template <class T, size_t N>
void CloseGap(std::array<std::unique_ptr<T>, N>& table, int32_t& count, size_t i) {
  // With A, B, C and i = 1, C moves into slot 1 and the count drops from 3 to 2. The pointers
  // move, not the objects, so pointers to later objects stay good while their indexes change.
  for (size_t k = i; k + 1 < N; ++k) table[k] = std::move(table[k + 1]);
  // Needed for i = N - 1, where the loop has nothing to move and the slot would keep its object.
  table[N - 1].reset();
  // The count has to fall together with the shift, because the inserts write at table[count] and
  // expect that slot to be free.
  --count;
}

}  // namespace

// The caller owns the image that comes back and should put the bare pointer under an owner at
// once. A maker that gives nothing and a window that cannot be created end in the same message and
// a null result, so callers need not report the failure again.
CImage* CPage::CreateImageObject(bool background, const CRect& rect, uint32_t style) {
  std::unique_ptr<CImage> image = MakeImage(m_pView, background);
  if (image) {
    image->SetDocument(m_pView ? m_pView->GetDocument() : nullptr);
    if (m_pPmtFile) image->SetCourseFile(m_pPmtFile);
    if (!image->Create(style, rect, NextChildId())) image.reset();
  }
  if (!image) {
    AppMessageBox(kMsgFile + 1, "Can't create image window.", platform::kMbIconStop);
    return nullptr;
  }
  return image.release();
}

// The page owns the question through m_questions; the pointer returned is for use, not for
// deletion. On an early return the host is destroyed with its unique_ptr and m_nQuestions has not
// moved. Without interactive the window stays hidden and the chunk is not written, which leaves
// loading and showing to the caller.
CQuestionBase* CPage::InsertQuestionObject(int32_t kind, BOOL interactive) {
  if (m_nQuestions >= kMaxQuestions) {
    AppMessageBox(kMsgFile + 2, "Too Many Questions.", platform::kMbIconStop);
    return nullptr;
  }
  std::unique_ptr<CQuestionBase> host = MakeQuestionHost(m_pView);
  if (!host) return nullptr;
  // Set before Create, which picks the child object by this kind.
  host->m_nKind = kind;
  host->SetDocument(m_pView ? m_pView->GetDocument() : nullptr);
  host->SetView(m_pView);
  host->m_nTrackable = 1;
  host->m_nHostField2 = 0;
  host->m_nHostField3 = 128;
  // UpdateDataChunk(1) writes the book id and the page guid into the chunk but loading does not
  // read them back, so the host must get them here.
  host->m_nBookId = m_nBookId;
  host->m_pageGuid = m_guid;

  const QuestionKindInfo* info = GetQuestionKindInfo(kind);
  // The kind's row gives the first size, for instance 270 by 45 for kind 1. A kind outside the
  // table gets 200 by 100.
  int32_t width = info ? info->width : 200, height = info ? info->height : 100;
  CPoint at;
  if (interactive && !(m_pView && m_pView->PlaceObject(width, height, at))) return nullptr;
  if (!host->Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, width, height), NextChildId())) return nullptr;
  host->MoveWindow(CRect(at.x, at.y, at.x + width, at.y + height), false);
  host->SetWindowPos(ZOrder::Top);
  CQuestionBase* result = host.get();
  m_questions[static_cast<size_t>(m_nQuestions++)] = std::move(host);
  if (interactive) {
    // The save puts the rectangle, book id and page guid into the chunk. Loading it straight back
    // runs the host's load path, which checks the size, sets the tracker, makes the host
    // transparent and tells the child its area.
    result->UpdateDataChunk(1);
    result->UpdateDataChunk(0);
    result->ShowWindow(SW_SHOW);
  }
  return result;
}

bool CPage::IsImageMediaType(const std::string& fileName) {
  // An image that names no file yet (its record could not be read) is made without a picture.
  if (fileName.empty()) return true;
  // The extension with its dot, lower-cased, must be one of the list as a whole: a name with no
  // extension, or with a piece of a listed one (".g"), is no picture.
  const std::string ext = ascii::Lower(GetPathExtension(fileName));
  // Refuses a missing extension and a lone dot before the search, where an empty entry in the list
  // could otherwise equal the missing one.
  if (ext.size() < 2) return false;
  std::string_view list(kImageExtensions);
  while (!list.empty()) {
    const size_t end = list.find(';');
    // On the last entry end may be npos; substr then takes all that is left, so the list works
    // with or without a closing ";".
    if (list.substr(0, end) == ext) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

// With add the page's table owns the image; without it m_nImages stays as it was. An interactive
// call asks for a file, brings it into the course through CheckMediaFits, then loads, places and
// shows it. Otherwise the image comes back closed and hidden with no file loaded, and the caller
// goes on from there, as OpenMediaFile does.
CImage* CPage::InsertImage(BOOL interactive, const std::string& fileName, BOOL add, int32_t chooserKind) {
  // The count is compared first, so the slot is read only with an index inside the table. A slot
  // that is still taken refuses the insert as well, since storing there would destroy its object.
  if (add && (m_nImages >= kMaxImages || m_images[static_cast<size_t>(m_nImages)])) {
    AppMessageBox(kMsgFile + 3, "Too Many Images.", platform::kMbIconStop);
    return nullptr;
  }
  std::string name = fileName;
  if (!name.empty()) Trace("Insert: %s", name.c_str());
  if (interactive) {
    if (!m_pView || !m_pView->ChooseMediaFile(chooserKind, name)) return nullptr;
    // Answer 1 means that the course now holds the file or already held the same copy. Anything
    // else ends the insert before a window is made.
    if (CheckMediaFits(name) != 1) return nullptr;
  }
  // Tested after the chooser, which may have put another name in place of the one passed in.
  if (!IsImageMediaType(name)) {
    AppMessageBox(kMsgFile + 4, "Invalid Media Type", platform::kMbIconStop);
    return nullptr;
  }
  CImage* image = CreateImageObject(false, CRect(100, 100, 300, 300), WS_CHILD | WS_CLIPSIBLINGS);
  if (!image) return nullptr;
  std::unique_ptr<CImage> owned(image);
  if (add) {
    // A new image starts in the palette background; SetPalettePriority takes the flag off the one
    // in slot 0.
    image->m_bPaletteBackground = 1;
    m_images[static_cast<size_t>(m_nImages++)] = std::move(owned);
  }
  image->CloseImage();
  if (interactive) {
    image->LoadImage(name);
    SetPalettePriority();
    RealizeObjectPalettes();
    image->SetWindowPos(ZOrder::Top);
    CRect size = image->GetImageRect();
    // The point starts at the window's present corner, in case PlaceObject leaves it alone. The
    // edges are the corner plus the image's size: 50, 60 with 320 by 200 gives 50, 60, 370, 260.
    CPoint at{image->GetWindowRect().left, image->GetWindowRect().top};
    if (m_pView) m_pView->PlaceObject(size.Width(), size.Height(), at);
    image->MoveWindow(CRect(at.x, at.y, at.x + size.Width(), at.y + size.Height()), true);
    image->ShowWindow(SW_SHOW);
  }
  // An image that is not added to the table belongs to the caller.
  return add ? image : owned.release();
}

// The new image takes the place of an earlier background image or gradient. An interactive call
// without name or chunk, on a page that has a background image, edits that image and returns null,
// so null does not by itself mean failure. The chunk is tested for presence alone; its contents
// are not read here.
CImage* CPage::InsertBackgroundImage(BOOL interactive, const std::string& fileName, const CDataChunk* chunk) {
  std::string name = fileName;
  if (interactive && name.empty() && !chunk && m_pBackgroundImage) {
    m_pBackgroundImage->OnSelect();
    // An image left without a file name after OnSelect counts as removed.
    if (m_pBackgroundImage->m_strFileName.empty()) DestroyBackgroundImage();
    return nullptr;
  }
  if (interactive) {
    if (!m_pView || !m_pView->ChooseMediaFile(2, name)) return nullptr;
    if (m_pView->CopyIntoCourse(name, name) != 1) return nullptr;
  }
  CRect client = ClientRect();
  CImage* image =
      CreateImageObject(true, CRect(0, 0, client.Width(), client.Height()), WS_CHILD | WS_CLIPSIBLINGS);
  // The old backdrop is still in place up to here, so a cancelled choice or a failed window leaves
  // the page as it was.
  if (!image) return nullptr;
  image->SetWindowPos(ZOrder::Bottom);
  // Replaces the name "IMAGE" from the CImage constructor, so that this chunk can be told from an
  // ordinary image's.
  image->GetDataChunk().SetName("BKGIMG");
  image->m_bPaletteBackground = 1;
  image->m_strFileName = name;
  DestroyBackgroundImage();
  DestroyGradient();
  m_pBackgroundImage.reset(image);
  SetPalettePriority();
  if (interactive) {
    image->LoadImage(name);
    image->ShowWindow(SW_SHOW);
  }
  // It never takes mouse or keyboard input.
  image->EnableWindow(false);
  return image;
}

// Returns a gradient only if this call made it. When the page already has one, an interactive call
// opens its properties and a plain call does nothing; both give null. A gradient made without
// interactive is stored hidden, and neither its palette nor its rank is set up here.
CGradientWnd* CPage::InsertGradient(BOOL interactive) {
  if (m_pGradient) {
    if (!interactive) return nullptr;
    if (m_pGradient->EditProperties() == IDOK) {
      if (m_pGradient->m_bRemove) {
        DestroyGradient();
        SetPalettePriority();
      } else {
        SetPalettePriority();
        m_pGradient->InvalidateWindow(true);
      }
    }
    return nullptr;
  }
  DestroyBackgroundImage();
  std::unique_ptr<CGradientWnd> gradient = MakeGradient(m_pView);
  if (!gradient) return nullptr;
  gradient->GetDataChunk().SetName("GRADIENT");
  PageWindowParams params;
  params.className = "STATIC";
  params.windowName = "Gradient Palette Window";
  params.style = WS_CHILD | WS_CLIPSIBLINGS;
  CRect client = ClientRect();
  params.rect = CRect(0, 0, client.Width(), client.Height());
  params.id = NextChildId();
  if (!gradient->CreateObjectWindow(params)) return nullptr;
  gradient->SetWindowPos(ZOrder::Bottom);
  if (interactive) {
    if (gradient->EditProperties() != IDOK || gradient->m_bRemove) {
      // The background image went at the start of the insert, so after a cancel the page has
      // neither backdrop. The priority is worked out again and the page repainted to match.
      gradient.reset();
      SetPalettePriority();
      Invalidate();
      return nullptr;
    }
    DestroyBackgroundImage();
    m_pGradient = std::move(gradient);
    SetPalettePriority();
    // The gradient is stored and ranked before this call, so its m_bPaletteBackground is up to
    // date when the palette is made.
    m_pGradient->CreateGradientPalette(1);
    m_pGradient->MoveWindow(params.rect, true);
    m_pGradient->ShowWindow(SW_SHOW);
    m_pGradient->InvalidateWindow(true);
    return m_pGradient.get();
  }
  m_pGradient = std::move(gradient);
  return m_pGradient.get();
}

// Takes the same path as InsertImage with two differences: the course must already have a path
// name, and only answer 2 from CheckMediaFits ends the insert. The chunk is written in both modes,
// as the last step, so that it holds the rectangle the window has by then.
CVideoWnd* CPage::InsertVideo(BOOL interactive, const std::string& fileName, BOOL add, int32_t chooserKind) {
  CCorvaneDoc* document = m_pView ? m_pView->GetDocument() : nullptr;
  if (document && document->GetPathName().empty()) {
    AppMessageBox(kMsgFile + 5, "Please save this course before adding video.", platform::kMbIconExclamation);
    return nullptr;
  }
  if (add && (m_nVideos >= kMaxVideos || m_videos[static_cast<size_t>(m_nVideos)])) {
    AppMessageBox(kMsgFile + 6, "Too Many Videos.", platform::kMbIconStop);
    return nullptr;
  }
  std::string name = fileName;
  if (interactive) {
    if (!m_pView || !m_pView->ChooseMediaFile(chooserKind, name)) return nullptr;
    if (CheckMediaFits(name) == 2) return nullptr;
  }
  std::unique_ptr<CVideoWnd> video = MakeVideo(m_pView);
  if (video) {
    video->SetDocument(document);
    if (m_pPmtFile) video->SetCourseFile(m_pPmtFile);
    video->m_bRepeat = 0;
    video->m_bAutoPlay = 0;
    video->m_bExternal = 0;
    if (!video->Create(WS_CHILD | WS_CLIPSIBLINGS, CRect(20, 20, 300, 300), NextChildId())) video.reset();
  }
  if (!video) {
    AppMessageBox(kMsgFile + 7, "Can't create Video window.", platform::kMbIconStop);
    return nullptr;
  }
  // Kept because storing the video in the table empties the unique_ptr, while the steps below need
  // the object in both cases.
  CVideoWnd* result = video.get();
  if (add) {
    video->m_bPaletteBackground = 1;
    m_videos[static_cast<size_t>(m_nVideos++)] = std::move(video);
    SetPalettePriority();
  }
  if (interactive) {
    result->OpenFile(name);
    CRect source = result->GetSourceRect();
    // A clip of 320 by 240 gets a window of 320 by 265. Without a usable source size the window is
    // 125 by 50.
    int32_t w = source.Width(), h = source.Height() + 25;
    if (source.Width() <= 0 || source.Height() <= 0) w = 125, h = 50;
    CPoint at{result->GetWindowRect().left, result->GetWindowRect().top};
    if (m_pView) m_pView->PlaceObject(w, h, at);
    result->MoveWindow(CRect(at.x, at.y, at.x + w, at.y + h), true);
    result->ShowWindow(SW_SHOW);
  }
  result->SetWindowPos(ZOrder::Top);
  result->UpdateDataChunk(1);
  // A video that is not added to the table belongs to the caller.
  return add ? result : video.release();
}

// The action id passed in has no effect: the button is made with action -1, and the caller fills
// in m_action afterwards, as the wave route of OpenMediaFile does. AddFunctionButton is the same
// insert without the chunk being written.
CFunctionButton* CPage::InsertFunctionButton(BOOL interactive, int32_t actionId, BOOL show) {
  (void)actionId;
  CFunctionButton* button = AddFunctionButton(interactive, show);
  if (button) button->UpdateDataChunk(1);
  return button;
}

CFunctionButton* CPage::AddFunctionButton(BOOL interactive, BOOL show) {
  // The count stops one short of the table's limit: if that were 10, nine buttons would fit.
  // AddEditor counts its boxes in the same way.
  if (m_nButtons + 1 >= kMaxButtons) {
    AppMessageBox(kMsgFile + 8, "Can't add any more function buttons.", platform::kMbIconStop);
    return nullptr;
  }
  if (m_buttons[static_cast<size_t>(m_nButtons)]) return nullptr;
  std::unique_ptr<CFunctionButton> button = MakeFunctionButton(m_pView, -1, "");
  if (!button) return nullptr;
  button->SetView(m_pView);
  button->SetCourseFile(m_pPmtFile);
  CRect rect(0, 0, 20, 20);
  if (interactive) {
    // The action editor always cancels in the player, so no button is added this way.
    if (button->EditAction() != IDOK) return nullptr;
    CPoint at;
    if (!m_pView || !m_pView->PlaceObject(rect.Width(), rect.Height(), at)) return nullptr;
    rect = CRect(at.x, at.y, at.x + rect.Width(), at.y + rect.Height());
  }
  PageWindowParams params;
  params.className = "Button";
  params.windowName = "?";
  params.style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  params.rect = rect;
  params.id = NextChildId();
  if (!button->CreateObjectWindow(params)) return nullptr;
  button->OnCreated();
  if (interactive) button->ApplyFaceStyle();
  button->SetWindowText(button->m_strCaption);
  button->SetNavigationCaption();
  button->SetChecked(0);
  CFunctionButton* result = button.get();
  m_buttons[static_cast<size_t>(m_nButtons++)] = std::move(button);
  if (interactive) {
    SetPalettePriority();
    RealizeObjectPalettes();
  }
  result->MoveWindow(rect, false);
  result->SetWindowPos(ZOrder::Top);
  // SetShowState instead of ShowWindow, so that the button's own record of its state agrees with
  // the window.
  if (show == 1) result->SetShowState(SW_SHOW);
  return result;
}

CEditor* CPage::InsertEditor(BOOL interactive, int32_t x, int32_t y, int32_t width, int32_t height,
                             BOOL transparent) {
  return AddEditor(interactive, x, y, width, height, transparent, 1);
}

// interactive matters only together with writeChunk. With writeChunk 0 the box is stored hidden
// and its values are not yet in the chunk, which suits a caller that fills the chunk itself.
CEditor* CPage::AddEditor(BOOL interactive, int32_t x, int32_t y, int32_t width, int32_t height, BOOL transparent,
                          BOOL writeChunk) {
  CTraceBracket trace("Editor::InsertEditor()");
  if (m_nEditors + 1 >= kMaxEditors) {
    AppMessageBox(kMsgFile + 9, "Too Many Text Edit Windows", platform::kMbIconStop);
    return nullptr;
  }
  if (m_editors[static_cast<size_t>(m_nEditors)]) return nullptr;
  std::unique_ptr<CEditor> editor = MakeEditor(m_pView, m_pPmtFile);
  if (!editor) return nullptr;
  editor->m_bTransparent = transparent;
  editor->SetDocument(m_pView ? m_pView->GetDocument() : nullptr);
  editor->SetView(m_pView);
  editor->SetCourseFile(m_pPmtFile);
  editor->GetDataChunk().SetName("TERTEXT");
  if (!editor->Create(0, CRect(x, y, x + width, y + height), NextChildId())) {
    editor.reset();
    AppMessageBox(kMsgFile + 10, "Editor Creation Failed.", platform::kMbIconStop);
    return nullptr;
  }
  // Written (and shown) before the box joins the page's boxes, inside the insert's bracket.
  if (writeChunk) {
    // Saved before it is loaded, so that the load finds the rectangle and transparency of this
    // call in the chunk.
    editor->UpdateDataChunk(1, 1);
    if (interactive) {
      editor->UpdateDataChunk(0, 0);
      editor->ShowEditor(SW_SHOW);
    }
  }
  CEditor* result = editor.get();
  m_editors[static_cast<size_t>(m_nEditors)] = std::move(editor);
  // Renumbered before the count goes up: the new box gets its caption at the next renumbering.
  RenumberEditors(m_nEditors == 0 ? result : nullptr);
  ++m_nEditors;
  return result;
}

// The name is the slot number counted from 0, so it changes when boxes move. A null selected marks
// no box. The loop covers the slots below m_nEditors, so its reach depends on whether the caller
// changes the count before or after the call.
void CPage::RenumberEditors(CEditor* selected) {
  for (int32_t i = 0; i < m_nEditors; ++i) {
    CEditor* editor = m_editors[static_cast<size_t>(i)].get();
    // RemoveEditor calls with the old count, when the last counted slot has already been emptied.
    if (!editor) continue;
    // Every box is renamed at every insert: the number is made without a format.
    editor->m_strName = std::to_string(i);
    if (editor == selected) editor->m_strName += " - Selected";
    editor->SetWindowText(editor->m_strName);
  }
}

// Finds the box by its address and destroys it, so the caller's pointer is dead once this returns
// 1. Removing box 1 of four moves boxes 2 and 3 down to slots 1 and 2, and the renumbering renames
// them to match.
BOOL CPage::RemoveEditor(CEditor* box) {
  for (int32_t i = 0; i < m_nEditors; ++i) {
    if (m_editors[static_cast<size_t>(i)].get() != box) continue;
    m_editors[static_cast<size_t>(i)].reset();
    // Stops at the first empty slot, which relies on the boxes standing in the table without gaps.
    for (size_t k = static_cast<size_t>(i); k + 1 < m_editors.size() && m_editors[k + 1]; ++k)
      m_editors[k] = std::move(m_editors[k + 1]);
    RenumberEditors(nullptr);
    --m_nEditors;
    return 1;
  }
  return 0;
}

// Removes at most one object per call, the first one found among images, videos, buttons,
// questions, gradient and background image, in that order; several selected objects need several
// calls. Text boxes are not searched, as RemoveEditor takes those. The gradient goes by its
// m_bRemove flag and not by selection.
BOOL CPage::DeleteSelectedObject() {
  // Generic because the tables hold different types. The count comes in by reference so that
  // CloseGap lowers the page's own counter.
  auto take = [](auto& table, int32_t& count) -> bool {
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      if (table[i] && table[i]->m_bSelected) {
        table[i].reset();
        CloseGap(table, count, i);
        return true;
      }
    }
    return false;
  };
  if (take(m_images, m_nImages) || take(m_videos, m_nVideos)) {
    // An object that moved into slot 0 still carries the palette flag it had further back, so the
    // ranking is done again. Buttons and questions take no part in it.
    SetPalettePriority();
    Invalidate();
    return 1;
  }
  if (take(m_buttons, m_nButtons) || take(m_questions, m_nQuestions)) return 1;
  if (m_pGradient && m_pGradient->m_bRemove) {
    DestroyGradient();
    Invalidate();
    return 1;
  }
  if (m_pBackgroundImage && m_pBackgroundImage->m_bSelected) {
    DestroyBackgroundImage();
    Invalidate();
    return 1;
  }
  return 0;
}

// x and y are the corner for the new object. Images, videos and waves must first be copied into
// the course, and only answer 1 counts as copied; a text file goes into a box of the page and is
// not copied. The media inserts run without interactive, so no chooser opens, and loading, placing
// and showing are done here.
BOOL CPage::OpenMediaFile(int32_t x, int32_t y, const std::string& fileName) {
  auto copied = [&] { return m_pView && m_pView->CopyIntoCourse(fileName, fileName) == 1; };
  switch (RouteOf(fileName)) {
    case MediaRoute::kImage: {
      if (!copied()) return 0;
      CImage* image = InsertImage(0, fileName, 1, 2);
      if (!image) return 0;
      image->LoadImage(fileName);
      // Read after LoadImage, so the size in force by then is kept and only the corner changes.
      CRect r = image->GetWindowRect();
      image->MoveWindow(CRect(x, y, x + r.Width(), y + r.Height()), true);
      image->SetWindowPos(ZOrder::Top);
      image->InvalidateWindow(true);
      image->ShowWindow(SW_SHOW);
      return 1;
    }
    case MediaRoute::kVideo: {
      if (!copied()) return 0;
      CVideoWnd* video = InsertVideo(0, fileName, 1, 4);
      if (!video) return 0;
      video->OpenFile(fileName);
      // Comes after OpenFile, which can itself move the window to the rectangle stored in the
      // video.
      video->MoveWindow(CRect(x, y, x + 320, y + 250), true);
      video->InvalidateWindow(true);
      video->ShowWindow(SW_SHOW);
      return 1;
    }
    case MediaRoute::kWave: {
      if (!copied()) return 0;
      CFunctionButton* button = InsertFunctionButton(0, -1, 1);
      if (!button) return 0;
      button->m_action.m_nActionId = 4;
      button->m_action.m_strMedia = fileName;
      button->m_action.m_nBookId = -1;
      button->m_action.m_guidTarget = CGuid();
      button->SetWindowText(button->m_strCaption);
      CRect r = button->GetWindowRect();
      button->MoveWindow(CRect(x, y, x + r.Width(), y + r.Height()), true);
      button->InvalidateWindow(true);
      button->ShowWindow(SW_SHOW);
      return 1;
    }
    case MediaRoute::kRichText:
    case MediaRoute::kText: {
      CEditor* editor = InsertEditor(1, 100, 100, 320, 240, 1);
      if (!editor) return 0;
      if (RouteOf(fileName) == MediaRoute::kRichText)
        editor->ImportFile(fileName);
      else
        editor->InsertTextFile(fileName, 0);
      editor->MoveWindow(CRect(x, y, x + 320, y + 240), true);
      editor->InvalidateWindow(true);
      editor->ShowWindow(SW_SHOW);
      return 0;
    }
    case MediaRoute::kNone: return 0;
  }
  return 0;
}

// Answers 1 when the course can use the file and 2 when the insert should stop; otherwise the
// answer of CopyIntoCourse is passed on as it is. This is more than a check: it may copy the file
// into the course, or mark the course file for expansion and have the course saved.
int CPage::CheckMediaFits(const std::string& fileName) {
  struct stat st{};
  // A folder is refused in the same way as a missing file.
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 2;
  const int64_t size = st.st_size;
  if (m_pView && !m_pView->CheckFreeSpace(size)) return 2;
  bool store = true;
  if (m_pPmtFile) {
    CAppFile stored;
    stored.SetMode(CAppFile::kSubfile);
    if (stored.OpenInCourse(m_pPmtFile, fileName, CFile::modeRead)) {
      // Equal length and equal modification time count as the same file. A difference in either
      // one has it stored anew.
      store = static_cast<int64_t>(stored.GetLength()) != size || stored.GetModificationTime() != st.st_mtime;
      stored.Close();
    }
  }
  if (!store) return 1;
  // Asks for 1024 bytes beyond the file itself: media of 5000 bytes needs 6024 free.
  if (m_pPmtFile && m_pPmtFile->GetFreeBytes() < size + 1024) {
    int answer = AppMessageBox(kMsgFile + 11,
                               "This Media is too large to fit into VCC.\nPress OK to mark it for expansion.",
                               platform::kMbOkCancel | platform::kMbIconStop);
    if (answer != platform::kIdOk) return 2;
    // Requested before the save, so that the save comes with the mark already set. The answer is
    // still 2, as the room is not there yet: the media has to be inserted again after the course
    // is reopened.
    m_pPmtFile->RequestExpansion(size);
    if (m_pView) m_pView->SaveCourse();
    AppMessageBox(kMsgFile + 12, "The VCC has been marked for expansion.\nYou must now close and reopen this course.",
                  platform::kMbOk);
    return 2;
  }
  return m_pView ? m_pView->CopyIntoCourse(fileName, fileName) : 2;
}

// A 0 marks the object whose palette leads, a 1 those that give way. Slot 0 of the images ranks
// first, then slot 0 of the videos, the background image and the gradient: a video and a
// background image without an image get 0 and 1. Other slots are not touched, so call this after a
// change to slot 0 or to a backdrop.
void CPage::SetPalettePriority() {
  const bool hasImage = m_images[0] != nullptr;
  if (hasImage) m_images[0]->m_bPaletteBackground = 0;
  const bool hasVideo = m_videos[0] != nullptr;
  if (hasVideo) m_videos[0]->m_bPaletteBackground = hasImage ? 1 : 0;
  if (m_pBackgroundImage) m_pBackgroundImage->m_bPaletteBackground = hasImage || hasVideo ? 1 : 0;
  if (m_pGradient) m_pGradient->m_bPaletteBackground = hasImage || hasVideo || m_pBackgroundImage ? 1 : 0;
}
