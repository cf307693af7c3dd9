#pragma once
// The rich-text box of a page: one stored document with its hypertext links, the effects that
// show, hide and fly it, and the highlighting of a searched word. The box works on its document
// model; a window, when the page has one, attaches itself and shows the model. A box without a
// window (the word index builds pages that way) keeps and answers everything but draws nothing.
#include <memory>
#include <string>
#include <vector>

#include "media/ObjectEffects.h"
#include "richtext/DocumentEdit.h"
#include "richtext/NativeDocument.h"
#include "storage/Action.h"
#include "storage/PageObjects.h"

namespace richtext {

// What the font dialog starts from and gives back, in its own units: the height is in pixels
// (a point is four thirds of a pixel), the weight 700 for bold and 400 for normal.
struct TerFontChoice {
  std::string typeface;
  int32_t height = 0;
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  uint32_t colour = 0;
};

// What the box asks of its window.
class ITextBoxWindow {
 public:
  virtual ~ITextBoxWindow() = default;
  // The model changed: show it again.
  virtual void ShowModel() = 0;
  virtual BOOL IsCommandEnabled(int command) const = 0;
  virtual BOOL IsCommandChecked(int command) const = 0;
  virtual BOOL SendCommand(int command) = 0;
  // Window timers by fixed id; starting a running id restarts it.
  virtual unsigned StartTimer(unsigned id, int periodMs) = 0;
  virtual void KillTimer(unsigned id) = 0;
  // The colour dialog: true and the chosen colour on OK.
  virtual bool ChooseColour(uint32_t& colour) = 0;
  // Puts the caret at a position of the document and shows it.
  virtual void ShowPosition(size_t line, size_t column) = 0;
  // The box goes before its window: the window must not reach it any more.
  virtual void Detach() = 0;
  // The format at the caret; the font dialog (true on OK); a format for the selection.
  virtual FontRecord CurrentFont() const = 0;
  virtual bool ChooseFont(TerFontChoice& choice) = 0;
  virtual void ApplyFont(const FontRecord& font) = 0;
  // Inserts text at the caret in the caret's format with these style bits on.
  virtual void InsertAtCaret(const std::string& text, uint32_t styleOn) = 0;
  // The selection in model positions, smaller first; false when nothing is selected.
  virtual bool Selection(TerPos& from, TerPos& to) const = 0;
  // The file dialog of an import: a path, or empty when cancelled.
  virtual std::string ChooseImportFile(const std::string& filter) = 0;
};

// Chunk variables of the box.
enum : int32_t {
  kTextBoxToolbar = 15001,
  kTextBoxRibbon = 15002,
  kTextBoxRuler = 15003,
  kTextBoxBackground = 15004,
  kTextBoxTransparent = 15005,
  kTextBoxLinkCount = 15006,
  kTextBoxFirstLink = 15500,
};

inline constexpr uint32_t kHyperlinkStyle = 0x4203;  // hyperlink, protected, bold, underline
inline constexpr uint32_t kHyperlinkBit = 0x4000;
inline constexpr uint32_t kLinkCodeStyle = 0x240;  // hidden, protected
inline constexpr uint32_t kLoadedLinkColour = 0x00FF00;
inline constexpr unsigned kTextBoxTimerId = 1;
inline constexpr int kTerNotifyHyperlink = 2726;
inline constexpr int kTextBoxTimerPeriod = 1000;

// The hidden code that stands in front of a link's text.
std::string LinkCode(const CAction& link);

struct TextBookmark {
  std::string name;
  size_t line = 0;
  size_t column = 0;
};

class CEditor : public ::CEditor, private IEffectsOwner {
 public:
  CEditor(CModelView* view, CPmtFile* pmt);
  ~CEditor() override;

  BOOL Create(uint32_t style, const CRect& rect, int32_t id) override;
  // noDocument: a save leaves variable 1401 as it is.
  BOOL UpdateDataChunk(BOOL save, BOOL noDocument) override;
  using ::CEditor::UpdateDataChunk;
  void ShowEditor(int command) override;
  std::string GetDocumentString() override;
  void MarkIndexWord(const std::string& word, uint32_t textColour, int32_t background) override;
  int32_t ExecuteCommand(int32_t operation) override;
  CommandState UpdateCommandUI(int32_t operation) const override;
  void OnMediaNotify() override;

  // A notification of the window: 2726 with the hidden code of the clicked link runs that link,
  // or ends it when it runs; a running link of the box ends when another is clicked. 1 when the
  // code is a link's.
  int OnHyperlinkClick(int notification, const std::string& code);
  // Every timer of the window: 1 ticks the running link, all go to the effects.
  void OnTimer(unsigned id);
  // Adds a bookmark; a name must be non-empty and free of blanks, and replaces one of its name.
  BOOL InsertBookmark(size_t line, size_t column, const std::string& name);
  void SetBackgroundColor(uint32_t colour);

  // An RTF or text file into the box at its caret: with an empty path the learner picks one; the
  // extension decides how it is read.
  BOOL ImportDialog(const std::string& path);
  BOOL ImportFile(const std::string& name) override;
  BOOL InsertTextFile(const std::string& name, BOOL flag) override;
  // The document into an entry of the page's course file and back; 0 for a box without one.
  BOOL SaveToCourseFile(const std::string& entry);
  BOOL LoadFromCourseFile(const std::string& entry);
  BOOL ReloadFromCourseFile() { return LoadFromCourseFile(m_strCourseEntry); }
  BOOL SaveTextToFile(const std::string& path);
  BOOL LoadTextFromFile(const std::string& path);
  // The selection becomes a link once the action editor is confirmed.
  void CreateHyperlink() override;
  // Appends the link, styles the text from `from` to `to` as its text and puts its hidden code
  // in front of it.
  void MakeHyperlink(std::unique_ptr<CAction> link, TerPos from, TerPos to);
  // Where imports go in (a model position).
  void SetCaret(TerPos at) { m_caret = at; }
  TerPos Caret() const { return m_caret; }

  // The window attaches itself when it is made and leaves when it goes.
  void AttachWindow(ITextBoxWindow* window);
  ITextBoxWindow* Window() const { return m_pWindow; }
  TerDocument& Document() { return m_doc; }
  const std::vector<std::unique_ptr<CAction>>& Links() const { return m_links; }
  CAction* RunningLink() const { return m_pRunning; }
  const std::vector<TextBookmark>& Bookmarks() const { return m_bookmarks; }
  CObjectEffects& Effects() { return m_effects; }
  uint32_t LinkColour() const { return m_linkColour; }
  uint32_t BackgroundColour() const { return m_background; }

  int32_t m_bToolbar = 0;
  int32_t m_bRibbon = 0;
  int32_t m_bRuler = 0;

 private:
  // IEffectsOwner: the box's window as the effects move it.
  CRect GetRectInParent() const override { return GetWindowRect(); }
  CRect GetParentRect() const override;
  void MoveWindowTo(const CRect& rect) override { MoveWindow(rect, true); }
  void ShowOwner() override { ShowWindow(SW_SHOW); }
  void HideOwner() override { ShowWindow(SW_HIDE); }
  unsigned StartTimer(unsigned id, int periodMs) override;
  void KillTimer(unsigned id) override;

  void ShowModel();
  // Index 12: the font dialog from the caret's format, applied to the selection on OK.
  bool FontDialog();

  TerDocument m_doc;
  std::vector<std::unique_ptr<CAction>> m_links;
  CAction* m_pRunning = nullptr;
  uint32_t m_background = 0xFFFFFF;
  uint32_t m_linkColour = 0x0000FF;
  int32_t m_nTimerDepth = 0;
  size_t m_nextBookmark = 0;
  std::vector<TextBookmark> m_bookmarks;
  TerPos m_caret;
  std::string m_strCourseEntry;
  CObjectEffects m_effects;
  ITextBoxWindow* m_pWindow = nullptr;
};

// Installs the box as the page's rich-text box.
void InstallTextBox();

}  // namespace richtext
