/*
 * Runs a page's rich-text box on a document model, which can be loaded, edited and saved with or
 * without a window. State travels through the data chunk: a save writes settings, document and
 * links into it, and a load rebuilds the members from it. A link exists twice, as an action object
 * and as a hidden code in the text; a click brings back the code, which picks the action to run,
 * and the window's timer then ticks it. Menu operations go through one table that decides whether
 * a command is sent to the window or handled by the box. Methods that change the model call
 * ShowModel so that an attached window follows.
 */
#include "richtext/TextBox.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "foundation/AppMessageBox.h"
#include "platform/Ascii.h"
#include "platform/UpperCase.h"
#include "richtext/DocumentAssembler.h"
#include "richtext/NativeReader.h"
#include "richtext/NativeWriter.h"
#include "richtext/RtfReader.h"
#include "storage/ModelView.h"
#include "storage/PmtFile.h"

namespace richtext {

namespace {

// Base of this code's message numbers; the offsets 1 to 3 are taken, so a new message needs
// another one.
constexpr uint32_t kMsgFile = 120000;

// Binary mode keeps line ends and zero bytes as they are in the file. An empty file counts as read
// and gives empty bytes; false means it could not be opened or the stream failed.
bool ReadDiskFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// How a row of the command table updates and executes.
enum class Row {
  None,            // disabled, does nothing
  Plain,           // enabled and checked from the id; sends the id
  EnabledChecked,  // always enabled, checked from the id; sends the id
  EnabledFrom,     // enabled from the id, never checked; sends the id
  Always,          // always enabled, never checked; sends the id
  Disabled,        // disabled for the menu; sends the id when asked
  Special,         // the box does it itself
};

// The id asked for the state and the id sent are kept apart because some rows use different ones.
// A default row is None, so an index the table does not fill is disabled and does nothing.
struct CommandRow {
  Row kind = Row::None;
  int update = 0;
  int execute = 0;
};

// Bounds both the table and the operations accepted from outside; a row with a higher index needs
// this raised first.
constexpr size_t kCommandCount = 72;

// Built once, on the first call, and shared by the state query and the execution, so the two
// cannot disagree about a row. Indexes left out, such as 1 and 5, stay None.
const std::array<CommandRow, kCommandCount>& CommandTable() {
  static const std::array<CommandRow, kCommandCount> table = [] {
    std::array<CommandRow, kCommandCount> t{};
    auto same = [&](int index, Row kind, int id) { t[static_cast<size_t>(index)] = {kind, id, id}; };
    t[0] = {Row::Special, 0, 0};
    same(2, Row::EnabledFrom, 629);
    same(3, Row::EnabledFrom, 628);
    same(4, Row::EnabledFrom, 630);
    same(6, Row::Plain, 625);
    t[7] = {Row::Always, 0, 730};
    const std::pair<int, int> plain[] = {{8, 711},  {9, 648},  {11, 688}, {14, 647}, {15, 651}, {17, 653}, {18, 652},
                                         {19, 654}, {20, 649}, {21, 718}, {22, 632}, {27, 661}, {31, 663}, {32, 723},
                                         {34, 656}, {35, 748}, {36, 720}, {37, 658}, {38, 732}, {39, 666}, {40, 667},
                                         {41, 734}, {45, 646}, {47, 636}, {48, 633}, {50, 701}, {51, 702}, {52, 750},
                                         {53, 698}, {54, 694}, {55, 695}, {56, 697}, {57, 703}, {58, 700}, {59, 751},
                                         {60, 699}, {61, 696}, {62, 692}, {67, 753}};
    for (auto [index, id] : plain) same(index, Row::Plain, id);
    const std::pair<int, int> checked[] = {{10, 725}, {13, 650}, {16, 731}, {24, 691}, {25, 729}, {26, 657},
                                           {28, 662}, {29, 659}, {30, 660}, {63, 680}, {64, 682}, {65, 681},
                                           {70, 686}};
    for (auto [index, id] : checked) same(index, Row::EnabledChecked, id);
    // The box handles this one itself, but its enabled state still comes from the window under id
    // 655.
    t[12] = {Row::Special, 655, 0};
    t[23] = {Row::Disabled, 0, 749};
    // The state query reports it as disabled, yet executing it does send 749.
    t[42] = {Row::Plain, 635, 634};
    // Rows 42 and 44 mirror each other: 42 takes its state from 635 and sends 634, 44 takes its
    // state from 634 and sends 635.
    t[44] = {Row::Plain, 634, 635};
    t[46] = {Row::Plain, 690, 689};
    for (int special : {66, 68, 69, 71}) t[static_cast<size_t>(special)] = {Row::Special, 0, 0};
    return t;
  }();
  return table;
}

}  // namespace

// The same text is written into the document when a link is made and compared when one is clicked,
// so both uses must go through this function; another format would cut stored documents off from
// their links.
std::string LinkCode(const CAction& link) { return link.m_guid.ToString(1, 1); }

// The chunk is filled with the default settings at once, but without a document, so a box that was
// never loaded still has its variables.
CEditor::CEditor(CModelView* view, CPmtFile* pmt) : ::CEditor(view, pmt) {
  m_doc.report = {};
  UpdateDataChunk(1, 1);
}

CEditor::~CEditor() {
  // The links stop (and their players go) before the box's window does.
  m_pRunning = nullptr;
  while (!m_links.empty()) m_links.pop_back();
  if (m_pWindow) m_pWindow->Detach();
}

// The effects get their owner only after the base has made the window. The timer is started here
// for a window that is already attached; one that comes later gets it from AttachWindow.
BOOL CEditor::Create(uint32_t style, const CRect& rect, int32_t id) {
  if (!::CEditor::Create(style, rect, id)) return 0;
  m_effects.SetOwner(this);
  if (m_pWindow) m_pWindow->StartTimer(kTextBoxTimerId, kTextBoxTimerPeriod);
  return 1;
}

void CEditor::AttachWindow(ITextBoxWindow* window) {
  m_pWindow = window;
  if (m_pWindow) m_pWindow->StartTimer(kTextBoxTimerId, kTextBoxTimerPeriod);
}

// The rectangle is moved to the origin, so only the size of the view counts. A box without a view
// takes 640 by 480.
CRect CEditor::GetParentRect() const {
  const CRect client = GetView() ? GetView()->GetClientRect() : CRect(0, 0, 640, 480);
  return CRect(0, 0, client.Width(), client.Height());
}

unsigned CEditor::StartTimer(unsigned id, int periodMs) { return m_pWindow ? m_pWindow->StartTimer(id, periodMs) : 0; }

void CEditor::KillTimer(unsigned id) {
  if (m_pWindow) m_pWindow->KillTimer(id);
}

void CEditor::ShowModel() {
  if (m_pWindow) m_pWindow->ShowModel();
}

// Saving and loading share the variable ids and must stay in step. A save only fills the chunk; a
// load also moves the window, restarts the effects and replaces the links.
BOOL CEditor::UpdateDataChunk(BOOL save, BOOL noDocument) {
  CDataChunk& chunk = GetDataChunk();
  if (save) {
    m_effects.UpdateDataChunk(1, &chunk);
    SaveRect(chunk);
    const std::pair<int32_t, int32_t> ints[] = {{kTextBoxToolbar, m_bToolbar},
                                                {kTextBoxRibbon, m_bRibbon},
                                                {kTextBoxRuler, m_bRuler},
                                                {kTextBoxBackground, static_cast<int32_t>(m_background)},
                                                {kTextBoxTransparent, m_bTransparent}};
    for (auto [id, value] : ints) chunk.SetInt(id, value);
    // The document is left out on request, and also when it cannot be serialised; the variable
    // then keeps what it held.
    if (!noDocument) {
      size_t size = 0;
      auto block = SaveDocumentToBlock(m_doc, &size);
      if (block) chunk.SetCharArray(kDocumentVariable, static_cast<int32_t>(std::min(size, block->size())), block->data());
    }
    // The count is stored beside the links because a load reads no further than it. A sub-chunk
    // left from a longer list is therefore not picked up.
    chunk.SetInt(kTextBoxLinkCount, static_cast<int32_t>(m_links.size()));
    for (size_t i = 0; i < m_links.size(); ++i) {
      CDataChunk link;
      link.SetName("ACTHYPERTXT");
      m_links[i]->UpdateDataChunk(1, &link);
      // Links take consecutive ids from 15500, so the third one is stored under 15502.
      chunk.SetDataChunk(kTextBoxFirstLink + static_cast<int32_t>(i), link);
    }
    return 1;
  }

  m_effects.UpdateDataChunk(0, &chunk);
  LoadRect(chunk);
  chunk.GetInt(kTextBoxToolbar, m_bToolbar);
  chunk.GetInt(kTextBoxRibbon, m_bRibbon);
  chunk.GetInt(kTextBoxRuler, m_bRuler);
  int32_t background = 0;
  // A missing variable leaves the present colour alone; the local is needed because the chunk
  // reads signed numbers and the member is unsigned.
  if (chunk.GetInt(kTextBoxBackground, background)) m_background = static_cast<uint32_t>(background);
  chunk.GetInt(kTextBoxTransparent, m_bTransparent);
  m_linkColour = kLoadedLinkColour;
  int32_t size = 0;
  const uint8_t* data = nullptr;
  // An absent or empty document variable leaves the current document in place. The bytes are
  // copied into a shared block, so the loader does not depend on the chunk's memory.
  if (chunk.GetCharArray(kDocumentVariable, &size, &data) && data && size > 0) {
    auto block = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    LoadDocumentFromBlock(m_doc, std::move(block), std::string(), false);
  }
  if (IsWindowCreated()) {
    MoveWindow(m_rect, true);
    SetWindowPos(ZOrder::Top);
  }
  m_effects.Start();

  // The pointer refers into the list, so it has to go before the list is cleared.
  m_pRunning = nullptr;
  m_links.clear();
  int32_t count = 0;
  chunk.GetInt(kTextBoxLinkCount, count);
  // A stored count is believed only as far as the chunk holds variables for it.
  const size_t limit = std::min<size_t>(count > 0 ? static_cast<size_t>(count) : 0, chunk.GetVariableIds().size());
  for (size_t i = 0; i < limit; ++i) {
    std::unique_ptr<CDataChunk> sub = chunk.GetDataChunk(kTextBoxFirstLink + static_cast<int32_t>(i));
    // A gap in the ids is passed over, so the links close up and a link's index can be lower than
    // the one it was stored under.
    if (!sub) continue;
    auto link = std::make_unique<CAction>();
    link->UpdateDataChunk(0, sub.get());
    m_links.push_back(std::move(link));
  }
  ShowModel();
  return 1;
}

// A box whose effects keep it hidden at the start ignores the request; the effects show it later
// through ShowOwner.
void CEditor::ShowEditor(int command) {
  if (!m_effects.IsShownAtStart()) return;
  ShowWindow(command);
}

std::string CEditor::GetDocumentString() {
  auto block = SaveDocumentToBlock(m_doc);
  if (!block) return {};
  // Building the string from c_str ends it at the first zero byte, so this is the text up to there
  // and not the whole block.
  return std::string(block->c_str());
}

// Returns 1 only when the code belongs to one of the box's links; other notifications, an empty
// code and an unknown code give 0 and leave the running link alone.
int CEditor::OnHyperlinkClick(int notification, const std::string& code) {
  if (notification != kTerNotifyHyperlink) return 0;
  if (code.empty()) return 0;
  const auto found = std::find_if(m_links.begin(), m_links.end(), [&](const auto& l) { return LinkCode(*l) == code; });
  if (found == m_links.end()) return 0;
  CAction* link = found->get();
  // One link of a box runs at a time: a click on another ends the running one first.
  if (m_pRunning && m_pRunning != link) m_pRunning->Stop();
  // The link becomes the running one and gets its view, parent and course file before Execute,
  // which may already need them or cause notifications that look for the running link. After
  // Execute no member may be touched.
  m_pRunning = link;
  link->m_pView = GetView();
  link->m_pParentWnd = this;
  link->m_pCourseFile = GetCourseFile();
  link->SetHoldsOthers(0);
  // Its duration counts from the click; the ticks of an earlier run are gone.
  if (!link->IsRunning()) link->ResetTicks();
  // On the running link this is its second click, which ends it as a button's does. The box may
  // be gone when it returns (a modal viewer lets a posted jump replace the page).
  link->Execute();
  return 1;
}

// The depth counts timers that arrive while an earlier one is still being handled. Such a nested
// call does not tick the link a second time, but the effects still receive it.
void CEditor::OnTimer(unsigned id) {
  ++m_nTimerDepth;
  if (m_nTimerDepth < 2 && id == kTextBoxTimerId && m_pRunning) m_pRunning->OnTick();
  m_effects.OnTimer(id);
  --m_nTimerDepth;
}

void CEditor::OnMediaNotify() {
  if (m_pRunning) m_pRunning->CheckFinished();
}

BOOL CEditor::InsertBookmark(size_t line, size_t column, const std::string& name) {
  if (name.empty() || name.find(' ') != std::string::npos) return 0;
  // A bookmark that replaces one of its name goes to the end of the list, which also changes the
  // order in which operation 66 visits them.
  std::erase_if(m_bookmarks, [&](const TextBookmark& b) { return b.name == name; });
  m_bookmarks.push_back({name, line, column});
  return 1;
}

// Changes the model only. The colour reaches the chunk with the next save, or at once when
// operation 0 stores it itself.
void CEditor::SetBackgroundColor(uint32_t colour) {
  m_background = colour;
  ShowModel();
}

// Finds the word in every line regardless of case, recolours each occurrence and leaves a bookmark
// behind it, so operation 66 can step through the finds. The search works on upper-case copies
// whose positions are used in the original line, which needs the conversion to keep one byte per
// character.
void CEditor::MarkIndexWord(const std::string& word, uint32_t textColour, int32_t background) {
  if (word.empty()) return;
  // The index keeps its words in Windows-1252's lower case ("übung" for the page's "Übung").
  const std::string upperWord = platform::Cp1252Upper(word);
  unsigned counter = 0;
  for (size_t l = 0; l < m_doc.lines.size(); ++l) {
    TerLine& line = m_doc.lines[l];
    const std::string upperLine = platform::Cp1252Upper(line.text);
    for (size_t at = upperLine.find(upperWord); at != std::string::npos;
         at = upperLine.find(upperWord, at + upperWord.size())) {
      // A compacted line has one format for all its characters. It is spread out to one per
      // character before some of them can differ.
      if (line.compacted) {
        line.formats.assign(line.text.size(), line.format);
        line.compacted = false;
      }
      line.formats.resize(line.text.size(), line.format);
      for (size_t i = at; i < at + upperWord.size(); ++i) {
        FontRecord font = line.formats[i] < m_doc.fonts.size() ? m_doc.fonts[line.formats[i]] : DefaultFont();
        font.textColour = textColour;
        font.backColour = static_cast<uint32_t>(background);
        // Fonts are shared through the document's table, so a character gets the id of a font with
        // the new colours and the shared record stays untouched. When no id can be had, the
        // character keeps its old format.
        const int32_t id = TableId(m_doc.fonts, font, kMaxFonts);
        if (id >= 0) line.formats[i] = static_cast<uint16_t>(id);
      }
      char name[40];
      // The number runs on over all lines of one call. A second call starts at 0 again and
      // replaces the bookmarks of the same number.
      std::snprintf(name, sizeof name, "IndexBookMark:%u", counter++);
      InsertBookmark(l, at + upperWord.size(), name);
    }
  }
  ShowModel();
}

// Ids are put to the window, so a box without one reports them as disabled and unchecked.
// Operations outside the table get the default state.
CEditor::CommandState CEditor::UpdateCommandUI(int32_t operation) const {
  if (operation < 0 || static_cast<size_t>(operation) >= kCommandCount) return {};
  const CommandRow& row = CommandTable()[static_cast<size_t>(operation)];
  auto enabled = [&](int id) { return m_pWindow && m_pWindow->IsCommandEnabled(id); };
  auto checked = [&](int id) { return m_pWindow && m_pWindow->IsCommandChecked(id); };
  switch (row.kind) {
    case Row::None:
    case Row::Disabled: return {};
    case Row::Plain: return {enabled(row.update), checked(row.update)};
    case Row::EnabledChecked: return {true, checked(row.update)};
    case Row::EnabledFrom: return {enabled(row.update), false};
    case Row::Always: return {true, false};
    case Row::Special: break;
  }
  // Special rows whose state depends on the box: 66 needs a bookmark to go to, and 69 is checked
  // while the box is transparent.
  switch (operation) {
    case 12: return {enabled(row.update), false};
    case 68: return {true, false};
    case 66: return {!m_bookmarks.empty(), false};
    case 69: return {true, m_bTransparent != 0};
    default: return {true, false};
  }
}

int32_t CEditor::ExecuteCommand(int32_t operation) {
  if (operation < 0 || static_cast<size_t>(operation) >= kCommandCount) return 0;
  const CommandRow& row = CommandTable()[static_cast<size_t>(operation)];
  if (row.kind == Row::None) return 0;
  if (row.kind != Row::Special) {
    const int32_t result = m_pWindow ? m_pWindow->SendCommand(row.execute) : 0;
    // The bars' states belong to the box and are stored with it.
    if (operation == 63) m_bRuler = !m_bRuler;
    if (operation == 64) m_bRibbon = !m_bRibbon;
    if (operation == 65) m_bToolbar = !m_bToolbar;
    return result;
  }
  switch (operation) {
    case 0: {
      uint32_t colour = m_background;
      // The dialog starts from the present colour. Cancelling it or choosing the same colour
      // returns 0 and leaves model and chunk as they were.
      if (!m_pWindow || !m_pWindow->ChooseColour(colour) || colour == m_background) return 0;
      SetBackgroundColor(colour);
      GetDataChunk().SetInt(kTextBoxBackground, static_cast<int32_t>(colour));
      return 1;
    }
    case 66: {
      if (m_bookmarks.empty()) return 0;
      // Wraps round to the first: with three bookmarks, repeated calls visit 0, 1, 2 and then 0
      // again.
      if (m_nextBookmark >= m_bookmarks.size()) m_nextBookmark = 0;
      const TextBookmark& b = m_bookmarks[m_nextBookmark++];
      if (m_pWindow) m_pWindow->ShowPosition(b.line, b.column);
      return 1;
    }
    case 69:
      m_bTransparent = !m_bTransparent;
      GetDataChunk().SetInt(kTextBoxTransparent, m_bTransparent);
      ShowModel();
      return 1;
    case 12: return FontDialog() ? 1 : 0;
    case 68:
      AppMessageBox(kMsgFile + 1, "Insert Hyperlink", platform::kMbOk);
      if (m_pWindow) m_pWindow->InsertAtCaret("HIDDEN", kHyperlinkBit);
      return 1;
    default:
      // 71 (Edit Effects) does nothing.
      return 0;
  }
}

// Converts the caret's font to the dialog's units and back, and applies it only when the dialog is
// confirmed.
bool CEditor::FontDialog() {
  if (!m_pWindow) return false;
  const FontRecord current = m_pWindow->CurrentFont();
  TerFontChoice choice;
  choice.typeface = current.typeface;
  // Points to pixels: 12 points become 16, and 16 * 3 / 4 gives 12 again on the way back.
  choice.height = current.pointSize * 4 / 3;
  choice.weight = current.style & kStyleBold ? 700 : 400;
  choice.italic = current.style & kStyleItalic;
  choice.underline = current.style & kStyleUnderline;
  choice.strike = current.style & kStyleStrike;
  choice.colour = current.textColour;
  if (!m_pWindow->ChooseFont(choice)) return false;
  FontRecord chosen = current;
  // Just the four bits the dialog can set are cleared; the others, such as the hyperlink or
  // protected bit, carry over from the current font.
  chosen.style &= ~(kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrike);
  const std::pair<bool, uint32_t> bits[] = {{choice.weight >= 700, kStyleBold},
                                            {choice.italic, kStyleItalic},
                                            {choice.underline, kStyleUnderline},
                                            {choice.strike, kStyleStrike}};
  for (auto [on, bit] : bits)
    if (on) chosen.style |= bit;
  chosen.typeface = choice.typeface;
  chosen.textColour = choice.colour;
  // The dialog gives the character height, which it stores negative.
  chosen.pointSize = (choice.height < 0 ? -choice.height : choice.height) * 3 / 4;
  m_pWindow->ApplyFont(chosen);
  return true;
}

BOOL CEditor::ImportDialog(const std::string& path) {
  std::string file = path;
  if (file.empty()) {
    if (!m_pWindow) return 0;
    file = m_pWindow->ChooseImportFile("Rich Text Format (*.rtf)|*.rtf|Text Files (*.txt)|*.txt||");
    if (file.empty()) return 0;
  }
  const size_t dot = file.find_last_of('.');
  // The extension is what follows the last dot, in any case: "notes.v2.Txt" is read as text. A
  // name without a dot, or with another extension, returns 0 without a message.
  const std::string ext = dot == std::string::npos ? std::string() : ascii::Upper(file.substr(dot + 1));
  if (ext == "RTF") return ImportFile(file);
  if (ext == "TXT") return InsertTextFile(file, 1);
  return 0;
}

BOOL CEditor::ImportFile(const std::string& name) {
  std::string bytes;
  TerDocument piece;
  piece.report = nullptr;
  // The file is parsed into a document of its own, so one that is unreadable or not valid RTF
  // leaves the box's document untouched.
  if (!ReadDiskFile(name, bytes) || !IsRtf(bytes) || !RtfRead(piece, bytes)) {
    AppMessageBoxF(kMsgFile + 2, platform::kMbIconStop, "Error: Can't import %s", name.c_str());
    return 0;
  }
  // The caret moves to the position the insertion returns, so the next import continues from
  // there.
  m_caret = InsertDocument(m_doc, m_caret, piece);
  ShowModel();
  return 1;
}

BOOL CEditor::InsertTextFile(const std::string& name, BOOL flag) {
  (void)flag;
  std::string bytes;
  if (!ReadDiskFile(name, bytes)) return 0;
  // Plain text has no format of its own and takes the one at the caret.
  m_caret = InsertText(m_doc, m_caret, bytes, FontAt(m_doc, m_caret));
  ShowModel();
  return 1;
}

BOOL CEditor::SaveToCourseFile(const std::string& entry) {
  CPmtFile* pmt = GetCourseFile();
  if (!pmt) return 0;
  size_t size = 0;
  // The document is turned into bytes before the entry is created, so a failure here leaves the
  // course file alone.
  auto block = SaveDocumentToBlock(m_doc, &size);
  if (!block) return 0;
  size = std::min(size, block->size());
  CPmtSubfile sub(pmt);
  if (!sub.Create(entry)) return 0;
  const bool whole = sub.Write(block->data(), static_cast<uint32_t>(size)) == size;
  // Close stands first so that it also runs after a short write; success needs both.
  return sub.Close() && whole ? 1 : 0;
}

BOOL CEditor::LoadFromCourseFile(const std::string& entry) {
  // Remembered before anything can fail, so ReloadFromCourseFile tries this entry again even after
  // a failed load.
  m_strCourseEntry = entry;
  CPmtFile* pmt = GetCourseFile();
  if (!pmt) return 0;
  CPmtSubfile sub(pmt);
  if (!sub.Open(entry)) return 0;
  const auto length = static_cast<size_t>(std::max<int32_t>(sub.GetLength(), 0));
  // The entry is read piece by piece, so a wrong stored length allocates nothing.
  std::string bytes;
  char piece[16384];
  // An entry of 40000 bytes comes in pieces of 16384, 16384 and 7232. A read of nothing ends the
  // loop early; the length check below then refuses the entry before the document is touched.
  while (bytes.size() < length) {
    const uint32_t want = static_cast<uint32_t>(std::min(sizeof piece, length - bytes.size()));
    const uint32_t got = sub.Read(piece, want);
    if (got == 0) break;
    bytes.append(piece, got);
  }
  sub.Close();
  if (bytes.size() != length) return 0;
  LoadDocumentFromBlock(m_doc, std::make_shared<const std::string>(std::move(bytes)), entry, false);
  ShowModel();
  return 1;
}

BOOL CEditor::SaveTextToFile(const std::string& path) { return SaveDocumentToFile(m_doc, path) ? 1 : 0; }

BOOL CEditor::LoadTextFromFile(const std::string& path) {
  const int result = LoadDocumentFromFile(m_doc, path);
  ShowModel();
  return result ? 1 : 0;
}

void CEditor::CreateHyperlink() {
  TerPos from, to;
  // An empty selection is refused as well, since a link needs text that can be clicked.
  if (!m_pWindow || !m_pWindow->Selection(from, to) || from == to) {
    AppMessageBox(kMsgFile + 3, "You must first select some text to convert to a hyperlink", platform::kMbOk);
    return;
  }
  auto link = std::make_unique<CAction>();
  // Cancelling the editor drops the new action before the document or the link list has been
  // changed.
  if (link->Edit(0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1) != IDOK) return;
  MakeHyperlink(std::move(link), from, to);
}

void CEditor::MakeHyperlink(std::unique_ptr<CAction> link, TerPos from, TerPos to) {
  // The code is taken before the action moves into the list, because the pointer is empty
  // afterwards.
  const std::string code = LinkCode(*link);
  m_links.push_back(std::move(link));
  // The text is styled before the code goes in, since the insertion at `from` shifts the text and
  // `to` would no longer mark its end.
  AddStyle(m_doc, from, to, kHyperlinkStyle);
  FontRecord font = FontAt(m_doc, TerPos{from.line, from.column + 1});
  // The code keeps the typeface and size of the link's text, but its style is replaced outright by
  // hidden and protected, so it carries no hyperlink bit itself.
  font.style = kLinkCodeStyle;
  InsertText(m_doc, from, code, font);
  m_caret = from;
  ShowModel();
}

// Must run before pages ask the factory for a box, since it is this entry that makes them get the
// class defined here.
void InstallTextBox() {
  GetPageObjectFactories().editor = [](CModelView* view, CPmtFile* pmt) -> std::unique_ptr<::CEditor> {
    return std::make_unique<CEditor>(view, pmt);
  };
}

}  // namespace richtext
