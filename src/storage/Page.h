#pragma once
// One loaded page. The page reads its sub-file from the course file (raw, or zlib-compressed
// behind a "!"), walks its chunk stream with a CRC-32 test of every chunk and creates the page
// objects that the chunks describe, in three passes: pass one the page's own data, images, the
// background image, the gradient window, video, function buttons, the score display, the web
// browser and streaming media; pass two the question kinds; pass three the rich-text boxes. It
// keeps the objects in fixed tables and destroys them when the view moves on. A page without a
// view is only used to count the questions of its file.
//
// The page never writes its file back: SavePage stores nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "storage/Action.h"
#include "storage/DataChunk.h"
#include "storage/Guid.h"
#include "storage/PageObjects.h"
#include "storage/Transition.h"

class CAppFile;
class CFile;
class CModelView;
class CNavObjBase;
class CPmtFile;

// PAGEDATA variable ids.
enum : int32_t {
  PAGE_HARD_ID = 7,
  DC_PG_BASE = 200,
  DC_PG_SOLID = 201,
  DC_PG_BKG_COLOR = 202,
  DC_PG_NAME = 203,
  DC_PG_BOOK_ID = 206,
  DC_PG_GUID = 207,  // 207 to 210
};

// A page file's chunk stream followed by 32 zero bytes.
class CPageBuffer {
 public:
  static constexpr size_t kPadding = 32;
  // The padding is zeroed; the stream's bytes are left for the reader to fill (a page is read
  // whenever it is shown, so its bytes are not written twice).
  explicit CPageBuffer(size_t length)
      : m_bytes(new uint8_t[length + kPadding]), m_length(length) {
    std::memset(m_bytes.get() + length, 0, kPadding);
  }
  uint8_t* Data() { return m_bytes.get(); }
  const uint8_t* Data() const { return m_bytes.get(); }
  // The stream's length, without the padding.
  size_t Length() const { return m_length; }
  // The stream with its padding, as the chunk walk reads it.
  std::span<const uint8_t> Stream() const { return {m_bytes.get(), m_length + kPadding}; }

 private:
  std::unique_ptr<uint8_t[]> m_bytes;
  size_t m_length;
};
using CPageBufferPtr = std::unique_ptr<CPageBuffer>;

// The chunks of a page in stored order. A damaged stretch of the page is left out and the walk
// goes on with the first sound chunk behind it: behind a chunk whose data fails its check value,
// or at the next plausible chunk header behind a header that does not fit the page. A page whose
// bytes are zero from some place on (a copy cut short that kept its length) ends there. bad and
// the fields after it describe the first damage.
struct PageChunkWalk {
  enum Damage {
    kNone,
    kBadCrc,     // a chunk's data fails its check value
    kBadLength,  // a chunk's header size or data length runs past the page or into the next chunk
    kBadHeader,  // bytes that are no chunk header stand where a chunk should start
    kEndsEarly,  // the page is zeros from inside a chunk or from where a chunk should start
  };
  std::vector<CDataChunk> chunks;
  bool bad = false;
  Damage damage = kNone;
  std::string badName;
  // Where the bad chunk starts in the page's stream.
  size_t badOffset = 0;
  // The field that goes wrong, offset in the page's stream and why (CChunkStreamReader::Damage).
  std::string badWhere;
};
PageChunkWalk WalkPageBuffer(const CPageBuffer& buffer);

// Reads the file names that an image's hotspot record (variable 10100) refers to; set by the
// images side. Without it hotspots contribute no names.
using HotspotMediaNameReader = std::function<std::vector<std::string>(const uint8_t* record, size_t size)>;
void SetHotspotMediaNameReader(HotspotMediaNameReader reader);

class CPage {
 public:
  static constexpr int kMaxQuestions = 25;
  static constexpr int kMaxImages = 25;
  static constexpr int kMaxVideos = 25;
  static constexpr int kMaxButtons = 50;  // 49 usable
  static constexpr int kMaxEditors = 20;  // 19 usable
  static constexpr char kImageExtensions[] = ".jpg;.gif;.png;.bmp;.pcx;.wmf;.plt;.tif";
  // Whether a page's image takes the file by its name (a picture's extension); a clip or a sound
  // is refused with "Invalid Media Type".
  static bool IsImageMediaType(const std::string& fileName);
  // The most a compressed page file may claim to inflate to. Pages hold their objects' records;
  // pictures and media are sub-files of their own, so a larger claim is damage, refused before
  // anything is allocated for it.
  static constexpr uint32_t kMaxInflatedPageBytes = 64u << 20;

  // The display's palette size, set at start-up; 256 makes a page paint its background before
  // it loads.
  static void SetScreenPaletteSize(int32_t entries);
  static int32_t GetScreenPaletteSize();

  CPage(CModelView* view, CNavObjBase* book, const CGuid& guid, const std::string& fileName, CPmtFile* pmt,
        int32_t bookId);
  virtual ~CPage();
  CPage(const CPage&) = delete;
  CPage& operator=(const CPage&) = delete;

  // ----- Loading --------------------------------------------------------------------------------
  // Reads the page file and creates its objects. A page file that cannot be read leaves the
  // page without objects and not loaded.
  void Load();
  // The page file as a chunk stream, or null (reported) when it cannot be read.
  CPageBufferPtr LoadPageFileToBuffer();
  // The third pass alone; with null it reads the page file itself.
  void LoadEditorsOnly(const CPageBuffer* buffer);
  BOOL UpdateDataChunk(BOOL save);
  void DeleteAllObjects();
  // Hands one question record per question chunk of the page file to the book.
  void CountQuestions();
  // The same for a page file named by its course and name, without making a page.
  static void CountPageQuestions(CPmtFile* pmt, const std::string& fileName, CNavObjBase* book, int32_t bookId,
                                 const CGuid& guid);
  // Whether the page file holds a scored question. Read quietly: a page that cannot be read holds
  // none here, and says so when it is shown.
  static bool HoldsQuestion(CPmtFile* pmt, const std::string& fileName);
  // The file names the page's chunks refer to (a name may come more than once).
  std::unique_ptr<std::vector<std::string>> GetMediaFileNames();
  CEditor* GetFirstEditor() const { return m_editors[0].get(); }
  void SetTitle(const std::string& title) { m_strTitle = title; }
  const std::string& GetTitle() const { return m_strTitle; }
  void SavePage() {}
  // The page in the text template format (never reached in the player).
  BOOL WriteTemplateText(CFile* out, int indent, uint32_t flags);

  // ----- Objects ---------------------------------------------------------------------------------
  CQuestionBase* InsertQuestionObject(int32_t kind, BOOL interactive);
  CQuestionBase* InsertMultipleChoice(BOOL interactive) { return InsertQuestionObject(0, interactive); }
  CQuestionBase* InsertFillInBlank(BOOL interactive) { return InsertQuestionObject(1, interactive); }
  CQuestionBase* InsertWebBrowser(BOOL interactive) { return InsertQuestionObject(2, interactive); }
  CQuestionBase* InsertListQuestion(BOOL interactive) { return InsertQuestionObject(3, interactive); }
  CQuestionBase* InsertOrdered(BOOL interactive) { return InsertQuestionObject(4, interactive); }
  CQuestionBase* InsertTrueFalse(BOOL interactive) { return InsertQuestionObject(5, interactive); }
  CQuestionBase* InsertMultipleMultipleChoice(BOOL interactive) { return InsertQuestionObject(6, interactive); }
  CQuestionBase* InsertScoreDisplay(BOOL interactive) { return InsertQuestionObject(7, interactive); }
  CQuestionBase* InsertMatching(BOOL interactive) { return InsertQuestionObject(8, interactive); }
  CQuestionBase* InsertStreamingMedia(BOOL interactive) { return InsertQuestionObject(9, interactive); }
  CQuestionBase* InsertWebWidget(BOOL interactive) { return InsertQuestionObject(10, interactive); }
  CImage* InsertImage(BOOL interactive, const std::string& fileName, BOOL add, int32_t chooserKind);
  CImage* InsertBackgroundImage(BOOL interactive, const std::string& fileName, const CDataChunk* chunk);
  CGradientWnd* InsertGradient(BOOL interactive);
  CVideoWnd* InsertVideo(BOOL interactive, const std::string& fileName, BOOL add, int32_t chooserKind);
  CFunctionButton* InsertFunctionButton(BOOL interactive, int32_t actionId, BOOL show);
  CEditor* InsertEditor(BOOL interactive, int32_t x, int32_t y, int32_t width, int32_t height, BOOL transparent);
  void RenumberEditors(CEditor* selected);
  BOOL RemoveEditor(CEditor* box);
  BOOL DeleteSelectedObject();
  BOOL OpenMediaFile(int32_t x, int32_t y, const std::string& fileName);
  // 1 ready, 2 refused.
  int CheckMediaFits(const std::string& fileName);
  void SetPalettePriority();

  // ----- Services for the view --------------------------------------------------------------------
  // Fills the view's client rectangle with the background colour when the page has a solid
  // background.
  using FillRect = std::function<void(const CRect& rect, uint32_t colour)>;
  void DrawBackground(const FillRect& fill) const;
  BOOL HasBackgroundWindow() const { return m_pBackgroundImage || m_pGradient ? 1 : 0; }
  void Invalidate();
  void OnSize();
  BOOL ShowObjects(int command);
  BOOL PaintBackgroundBeforeLoad();
  BOOL PaintBackground();
  void RealizeObjectPalettes();
  void OnQueryNewPalette();
  void OnPaletteChanged(uintptr_t changedWindow);
  void BringObjectsToTop();
  std::string GetPlainText();
  void ApplyToAllEditors(const std::string& word);
  BOOL SpellCheckEditors();
  void SelectAnswerByText(const std::string& questionName, const std::string& answer);
  std::string GetAnswerScriptName(const std::string& questionName, const std::string& answer);
  void RunSlideShowDialog();
  void OnContextMenu() {}

  // ----- State -----------------------------------------------------------------------------------
  BOOL IsLoaded() const { return m_bLoaded; }
  const std::string& GetPageFileName() const { return m_strPageFileName; }
  int32_t GetBookId() const { return m_nBookId; }
  int32_t GetHardId() const { return m_nHardId; }
  const CGuid& GetGuid() const { return m_guid; }
  BOOL GetSolidBackground() const { return m_bSolidBackground; }
  uint32_t GetBackgroundColour() const { return m_nBackgroundColour; }
  CNavObjBase* GetBook() const { return m_pBook; }
  CModelView* GetView() const { return m_pView; }
  CDataChunk& GetPageDataChunk() { return m_pageData; }
  CTransition& GetTransition() { return m_transition; }
  const CAction& GetPageAction() const { return m_pageAction; }

  int32_t GetImageCount() const { return m_nImages; }
  int32_t GetVideoCount() const { return m_nVideos; }
  int32_t GetButtonCount() const { return m_nButtons; }
  int32_t GetEditorCount() const { return m_nEditors; }
  int32_t GetQuestionCount() const { return m_nQuestions; }
  CImage* GetImage(int32_t i) const { return Slot(m_images, i); }
  CVideoWnd* GetVideo(int32_t i) const { return Slot(m_videos, i); }
  CFunctionButton* GetButton(int32_t i) const { return Slot(m_buttons, i); }
  CEditor* GetEditor(int32_t i) const { return Slot(m_editors, i); }
  CQuestionBase* GetQuestion(int32_t i) const { return Slot(m_questions, i); }
  CImage* GetBackgroundImage() const { return m_pBackgroundImage.get(); }
  CGradientWnd* GetGradient() const { return m_pGradient.get(); }

 private:
  template <class T, size_t N>
  static T* Slot(const std::array<std::unique_ptr<T>, N>& table, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < N ? table[static_cast<size_t>(i)].get() : nullptr;
  }

  // The page file's bytes from the course; null when it cannot be read (reported, if report).
  static CPageBufferPtr ReadPageFile(CPmtFile* pmt, const std::string& fileName, bool report = true);
  static CPageBufferPtr ReadCompressed(CAppFile& file, uint64_t length, const std::string& fileName, bool report);
  // Reports the chunk a walk ended at.
  void ReportBadChunk(const PageChunkWalk& walk) const;
  static void ReportBadChunk(const std::string& fileName, const PageChunkWalk& walk);
  void SlowMotionPause() const;
  // The loaders take over the chunk they make an object of (it is left without a buffer).
  void LoadPassOneChunk(CDataChunk& chunk);
  void LoadQuestionChunk(CDataChunk& chunk);
  CImage* LoadImageChunk(CDataChunk& chunk);
  CFunctionButton* LoadFunctionButtonChunk(CDataChunk& chunk);
  // A new button made, its window created and put in the table, its chunk not yet written:
  // an insert writes the button's values into it, a load replaces it with the stored one.
  CFunctionButton* AddFunctionButton(BOOL interactive, BOOL show);
  CQuestionBase* LoadHostChunk(int32_t kind, CDataChunk& chunk);
  // A text box made, created and put in the table (the boxes renumbered). With writeChunk the
  // new box's values are first written into its chunk (and an interactive insert reads them back
  // and shows the box), as an insert does; a box read from a page writes nothing, its chunk is
  // replaced by the stored one.
  CEditor* AddEditor(BOOL interactive, int32_t x, int32_t y, int32_t width, int32_t height, BOOL transparent,
                     BOOL writeChunk);
  void LoadEditorChunks(PageChunkWalk& walk);
  void ShowEditors();
  CRect ClientRect() const;
  uint32_t DefaultBackgroundColour() const;
  void DestroyBackgroundImage();
  void DestroyGradient();
  // Makes and creates an image object (reported when it cannot be made); the caller owns it.
  CImage* CreateImageObject(bool background, const CRect& rect, uint32_t style);

  CTransition m_transition;
  CModelView* m_pView;
  CPmtFile* m_pPmtFile;
  CNavObjBase* m_pBook;
  // The page's own action stays idle and is never ticked: a page that acts by itself does so
  // through a hidden function button with a timed action.
  CAction m_pageAction;
  BOOL m_bLoaded = 0;
  std::string m_strPageFileName;
  std::string m_strTitle;
  int32_t m_nBookId = -1;
  int32_t m_nHardId = 0;
  CGuid m_guid;
  BOOL m_bSolidBackground = 0;
  uint32_t m_nBackgroundColour = 0;
  CDataChunk m_pageData;
  std::unique_ptr<CImage> m_pBackgroundImage;
  std::unique_ptr<CGradientWnd> m_pGradient;
  std::array<std::unique_ptr<CQuestionBase>, kMaxQuestions> m_questions;
  int32_t m_nQuestions = 0;
  std::array<std::unique_ptr<CImage>, kMaxImages> m_images;
  int32_t m_nImages = 0;
  std::array<std::unique_ptr<CVideoWnd>, kMaxVideos> m_videos;
  int32_t m_nVideos = 0;
  std::array<std::unique_ptr<CFunctionButton>, kMaxButtons> m_buttons;
  int32_t m_nButtons = 0;
  std::array<std::unique_ptr<CEditor>, kMaxEditors> m_editors;
  int32_t m_nEditors = 0;
};
