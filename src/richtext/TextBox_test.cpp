#include "richtext/TextBox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "richtext/DocumentAssembler.h"
#include "platform/MessageBox.h"
#include "storage/ActionTestSupport.h"
#include "storage/PmtFile.h"
#include "testsupport/TestEnv.h"

namespace richtext {
using actiontest::Log;

namespace {

using CEditor = richtext::CEditor;

std::unique_ptr<CAction> Link(int32_t actionId, const char* guidText) {
  auto a = std::make_unique<CAction>();
  a->m_nActionId = actionId;
  a->m_guid.FromString(guidText);
  return a;
}

const char kGuidA[] = "0a1b2c3d-1111-2222-3333-444455556666";
const char kGuidB[] = "99999999-8888-7777-6666-555544443333";

// A box holding "See " + hidden code of A + "here" (link text) + " and more".
void FillWithLink(CEditor& box, const CAction& link) {
  DocumentAssembler a(box.Document());
  a.Text("See ", FontRecord{});
  FontRecord code;
  code.style = kLinkCodeStyle;
  a.Text(LinkCode(link), code);
  FontRecord text;
  text.style = kHyperlinkStyle;
  a.Text("here", text);
  a.Text(" and more", FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
}

// The chunk a saved box leaves, with its links.
CDataChunk SavedBox(std::vector<std::unique_ptr<CAction>> links, const CAction& shown) {
  CEditor box(nullptr, nullptr);
  FillWithLink(box, shown);
  CDataChunk chunk = box.GetDataChunk();
  chunk.SetInt(kTextBoxLinkCount, static_cast<int32_t>(links.size()));
  for (size_t i = 0; i < links.size(); ++i) {
    CDataChunk sub;
    sub.SetName("ACTHYPERTXT");
    links[i]->UpdateDataChunk(1, &sub);
    chunk.SetDataChunk(kTextBoxFirstLink + static_cast<int32_t>(i), sub);
  }
  box.GetDataChunk() = chunk;
  box.UpdateDataChunk(0, 0);
  box.UpdateDataChunk(1, 0);
  return box.GetDataChunk();
}

TEST(TextBox, ChunkRoundTripKeepsLinksAndHiddenCodes) {
  std::vector<std::unique_ptr<CAction>> links;
  links.push_back(Link(kActionPopupText, kGuidA));
  links.push_back(Link(kActionJump, kGuidB));
  const CAction& shown = *links[0];
  const std::string code = LinkCode(shown);
  EXPECT_EQ(code, std::string(" {") + kGuidA + "} ");
  CDataChunk chunk = SavedBox(std::move(links), shown);

  CEditor back(nullptr, nullptr);
  back.GetDataChunk() = chunk;
  back.UpdateDataChunk(0, 0);
  ASSERT_EQ(back.Links().size(), 2u);
  EXPECT_EQ(back.Links()[0]->m_guid.ToString(), kGuidA);
  EXPECT_EQ(back.Links()[0]->m_nActionId, kActionPopupText);
  EXPECT_EQ(back.Links()[1]->m_guid.ToString(), kGuidB);
  EXPECT_EQ(back.LinkColour(), 0x00FF00u);
  // The hidden code is still in the model, styled hidden, right in front of the link text.
  const TerLine& line = back.Document().lines.at(0);
  const size_t at = line.text.find(code);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(line.text.substr(at + code.size(), 4), "here");
  EXPECT_TRUE(back.Document().fonts.at(line.FormatAt(at)).style & kStyleHidden);
  EXPECT_EQ(back.Document().fonts.at(line.FormatAt(at + code.size())).style, kHyperlinkStyle);
  // The page's word-index text (up to the signature) has the visible and the hidden text.
  const std::string text = back.GetDocumentString();
  EXPECT_NE(text.find("See " + code + "here and more"), std::string::npos);
  EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(TextBox, AStoredLinkCountBeyondTheChunkIsNotBelieved) {
  CEditor box(nullptr, nullptr);
  CDataChunk sub;
  sub.SetName("ACTHYPERTXT");
  Link(kActionJump, kGuidA)->UpdateDataChunk(1, &sub);
  box.GetDataChunk().SetDataChunk(kTextBoxFirstLink + 1, sub);
  box.GetDataChunk().SetInt(kTextBoxLinkCount, 0x7FFFFFFF);
  box.UpdateDataChunk(0, 0);
  // Link 0 is missing and skipped; link 1 is read.
  ASSERT_EQ(box.Links().size(), 1u);
  EXPECT_EQ(box.Links()[0]->m_guid.ToString(), kGuidA);
}

// A box loaded from a chunk with these links and a recording view.
struct LinkedBox {
  actiontest::RecordingView view;
  CEditor box{&view, nullptr};
  explicit LinkedBox(std::vector<std::unique_ptr<CAction>> links) {
    box.GetDataChunk() = SavedBox(std::move(links), *Link(kActionJump, kGuidA));
    box.UpdateDataChunk(0, 0);
  }
  int Click(size_t link) { return box.OnHyperlinkClick(kTerNotifyHyperlink, LinkCode(*box.Links().at(link))); }
};

TEST(TextBox, OfTwoLinksWithOneGuidTheFirstRunsAndASecondClickStopsIt) {
  Log log;
  actiontest::ScopedPlayers players(log);
  std::vector<std::unique_ptr<CAction>> links;
  links.push_back(Link(kActionPopupText, kGuidA));
  links.push_back(Link(kActionJump, kGuidA));
  const std::string code = LinkCode(*links[0]);
  LinkedBox linked(std::move(links));
  CEditor& box = linked.box;

  EXPECT_EQ(box.OnHyperlinkClick(kTerNotifyHyperlink, code), 1);
  ASSERT_EQ(box.RunningLink(), box.Links()[0].get());
  EXPECT_TRUE(box.RunningLink()->IsRunning());
  EXPECT_EQ(box.RunningLink()->m_pParentWnd, &box);
  EXPECT_EQ(log, (Log{"popup 155,130,405,280 0 bytes"}));
  // The second click on the running link takes its popup away, as a button's second click does.
  EXPECT_EQ(box.OnHyperlinkClick(kTerNotifyHyperlink, code), 1);
  EXPECT_EQ(log, (Log{"popup 155,130,405,280 0 bytes", "popup gone"}));
  EXPECT_FALSE(box.Links()[0]->IsRunning());
  EXPECT_TRUE(linked.view.log.empty());  // the jump with the same GUID never ran
  // A third shows it again.
  EXPECT_EQ(box.OnHyperlinkClick(kTerNotifyHyperlink, code), 1);
  EXPECT_TRUE(box.Links()[0]->IsRunning());
  EXPECT_EQ(log.size(), 3u);
  EXPECT_TRUE(linked.view.log.empty());

  // Other notifications, empty codes and unknown codes do nothing.
  box.RunningLink()->Stop();
  log.clear();
  EXPECT_EQ(box.OnHyperlinkClick(1234, code), 0);
  EXPECT_EQ(box.OnHyperlinkClick(kTerNotifyHyperlink, ""), 0);
  EXPECT_EQ(box.OnHyperlinkClick(kTerNotifyHyperlink, LinkCode(*Link(0, kGuidB))), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(box.Links()[0]->IsRunning());
}

// A click on another link of the box while one runs: the running one stops and the clicked one
// runs, whatever it does.
TEST(TextBox, AClickOnAnotherLinkStopsTheRunningOneAndRunsThat) {
  Log log;
  actiontest::ScopedPlayers players(log);
  std::vector<std::unique_ptr<CAction>> links;
  links.push_back(Link(kActionPopupText, kGuidA));
  links.push_back(Link(kActionPopupText, kGuidB));
  links.push_back(Link(kActionNextPage, "11111111-2222-3333-4444-555555555555"));
  LinkedBox linked(std::move(links));
  CEditor& box = linked.box;
  const CAction* first = box.Links()[0].get();
  const CAction* second = box.Links()[1].get();

  EXPECT_EQ(linked.Click(0), 1);
  EXPECT_EQ(linked.Click(1), 1);
  EXPECT_EQ(log, (Log{"popup 155,130,405,280 0 bytes", "popup gone", "popup 155,130,405,280 0 bytes"}));
  EXPECT_FALSE(first->IsRunning());
  EXPECT_TRUE(second->IsRunning());
  EXPECT_EQ(box.RunningLink(), second);

  EXPECT_EQ(linked.Click(2), 1);
  EXPECT_EQ(log.back(), "popup gone");
  EXPECT_FALSE(second->IsRunning());
  EXPECT_EQ(linked.view.log, (Log{"view 32907"}));
  EXPECT_EQ(CAction::GetActiveCount(), 0);
}

// A running link is the learner's to end: meanwhile the page's timed actions count on and act,
// and the link's own duration counts from its click, every time it is clicked.
TEST(TextBox, ARunningLinkLeavesThePageTimedActionsGoingAndCountsItsDurationFromItsClick) {
  Log log;
  actiontest::ScopedPlayers players(log);
  std::vector<std::unique_ptr<CAction>> links;
  links.push_back(Link(kActionPopupText, kGuidA));
  links.push_back(Link(kActionPopupText, kGuidB));
  links[1]->m_nDuration = 3;
  LinkedBox linked(std::move(links));
  CEditor& box = linked.box;
  // A hidden "next page" of the page that acts at its count 4.
  CAction timed;
  timed.m_nActionId = kActionNextPage;
  timed.m_nStartTick = 4;
  timed.m_pView = &linked.view;
  timed.m_pParentWnd = &box;

  EXPECT_EQ(linked.Click(0), 1);
  ASSERT_TRUE(box.Links()[0]->IsRunning());
  for (int t = 1; t <= 5; ++t) {
    timed.OnTick();
    box.OnTimer(kTextBoxTimerId);
    EXPECT_EQ(linked.view.log.size(), t == 5 ? 1u : 0u) << "tick " << t;
  }
  EXPECT_EQ(linked.view.log, (Log{"view 32907"}));
  EXPECT_TRUE(box.Links()[0]->IsRunning()) << "a link without a duration runs until it is stopped";

  // The timed link goes after its three ticks, then again three ticks after a later click, and
  // three ticks after a click that follows a second click's stop.
  auto ticksToGo = [&] {
    const size_t before = log.size();
    for (int t = 1; t <= 10; ++t) {
      box.OnTimer(kTextBoxTimerId);
      if (log.size() > before) return log.back() == "popup gone" ? t : -t;
    }
    return 0;
  };
  EXPECT_EQ(linked.Click(1), 1);
  EXPECT_FALSE(box.Links()[0]->IsRunning());
  EXPECT_EQ(ticksToGo(), 4);
  for (int t = 0; t < 7; ++t) box.OnTimer(kTextBoxTimerId);
  EXPECT_EQ(linked.Click(1), 1);
  EXPECT_EQ(ticksToGo(), 4);
  EXPECT_EQ(linked.Click(1), 1);
  box.OnTimer(kTextBoxTimerId);
  box.OnTimer(kTextBoxTimerId);
  EXPECT_EQ(linked.Click(1), 1);
  EXPECT_EQ(log.back(), "popup gone") << "the second click stopped it";
  box.OnTimer(kTextBoxTimerId);
  EXPECT_EQ(linked.Click(1), 1);
  EXPECT_EQ(ticksToGo(), 4);
}

TEST(TextBox, MarkIndexWordIsCaseInsensitiveLeftToRightAndNumbersFromZeroEachCall) {
  CEditor box(nullptr, nullptr);
  DocumentAssembler a(box.Document());
  a.Text("Word words WORDWORD", FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Text("no match here; word", FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  box.MarkIndexWord("wOrD", 0xFFFFFF, 128);
  std::vector<std::string> names;
  for (const TextBookmark& b : box.Bookmarks()) names.push_back(b.name + "@" + std::to_string(b.line) + ":" + std::to_string(b.column));
  const std::vector<std::string> want = {"IndexBookMark:0@0:4", "IndexBookMark:1@0:9", "IndexBookMark:2@0:15",
                                         "IndexBookMark:3@0:19", "IndexBookMark:4@1:19"};
  EXPECT_EQ(names, want);
  const TerDocument& doc = box.Document();
  const FontRecord& marked = doc.fonts.at(doc.lines[0].FormatAt(0));
  EXPECT_EQ(marked.textColour, 0xFFFFFFu);
  EXPECT_EQ(marked.backColour, 128u);
  EXPECT_EQ(doc.fonts.at(doc.lines[0].FormatAt(4)).backColour, kNoColour);  // the blank between

  // "aa" in "aaa" is found once: occurrences do not overlap.
  CEditor second(nullptr, nullptr);
  DocumentAssembler b(second.Document());
  b.Text("aaa", FontRecord{});
  b.End(kParaEnd, ParaRecord{}, 0);
  b.Finish();
  second.MarkIndexWord("AA", 0, 255);
  ASSERT_EQ(second.Bookmarks().size(), 1u);
  second.MarkIndexWord("a", 0, 255);
  // A second call numbers from 0 again, so its names replace those of the first.
  EXPECT_EQ(second.Bookmarks().size(), 3u);
  EXPECT_EQ(second.Bookmarks().front().name, "IndexBookMark:0");
}

// The word index keeps words in Windows-1252's lower case: the Index dialog's "übung" marks the
// page's "Übung" and "ÜBUNG" (Python's "Die Übung, ÜBUNG".encode("cp1252")), and "œuvre" its "Œuvre".
TEST(TextBox, MarkIndexWordFoldsTheCoursesAccentedLetters) {
  const auto marks = [](const char* word) {
    CEditor box(nullptr, nullptr);
    DocumentAssembler a(box.Document());
    a.Text("Die \xDC" "bung, \xDC" "BUNG \x8C" "uvre", FontRecord{});
    a.End(kParaEnd, ParaRecord{}, 0);
    a.Finish();
    box.MarkIndexWord(word, 0xFFFFFF, 128);
    std::vector<std::string> at;
    for (const TextBookmark& b : box.Bookmarks()) at.push_back(std::to_string(b.line) + ":" + std::to_string(b.column));
    return at;
  };
  EXPECT_EQ(marks("\xFC" "bung"), (std::vector<std::string>{"0:9", "0:16"}));
  EXPECT_EQ(marks("\x9C" "uvre"), (std::vector<std::string>{"0:22"}));
}

// A window that answers command states from a table and records what it is sent.
class FakeWindow : public ITextBoxWindow {
 public:
  void ShowModel() override { ++shown; }
  BOOL IsCommandEnabled(int command) const override { return enabled.count(command) ? 1 : 0; }
  BOOL IsCommandChecked(int command) const override { return checked.count(command) ? 1 : 0; }
  BOOL SendCommand(int command) override {
    sent.push_back(command);
    return 1;
  }
  unsigned StartTimer(unsigned id, int) override { return id; }
  void KillTimer(unsigned) override {}
  bool ChooseColour(uint32_t& colour) override {
    colour = chosen;
    return true;
  }
  void ShowPosition(size_t line, size_t column) override { positions.emplace_back(line, column); }
  void Detach() override {}
  FontRecord CurrentFont() const override { return current; }
  bool ChooseFont(TerFontChoice& choice) override {
    offered.push_back(choice);
    if (!answer) return false;
    choice = *answer;
    return true;
  }
  void ApplyFont(const FontRecord& font) override { applied.push_back(font); }
  void InsertAtCaret(const std::string& text, uint32_t styleOn) override { inserted.emplace_back(text, styleOn); }
  bool Selection(TerPos& from, TerPos& to) const override {
    from = selection.first;
    to = selection.second;
    return !(from == to);
  }
  std::string ChooseImportFile(const std::string& filter) override {
    filters.push_back(filter);
    return importFile;
  }

  std::set<int> enabled, checked;
  std::vector<int> sent;
  std::vector<std::pair<size_t, size_t>> positions;
  int shown = 0;
  uint32_t chosen = 0x123456;
  FontRecord current;
  std::optional<TerFontChoice> answer;
  std::vector<TerFontChoice> offered;
  std::vector<FontRecord> applied;
  std::vector<std::pair<std::string, uint32_t>> inserted;
  std::pair<TerPos, TerPos> selection;
  std::vector<std::string> filters;
  std::string importFile;
};

TEST(TextBox, CommandTable) {
  struct Case {
    int index;
    int updateId;      // the state asked for (0: none)
    bool alwaysOn;     // enabled whatever the window says
    bool checkable;    // checked from the state
    int executeId;     // sent on execute (0: none)
  } cases[] = {
      {2, 629, false, false, 629}, {3, 628, false, false, 628}, {4, 630, false, false, 630},
      {6, 625, false, true, 625},  {7, 0, true, false, 730},    {9, 648, false, true, 648},
      {10, 725, true, true, 725},  {13, 650, true, true, 650},  {23, 0, false, false, 749},
      {26, 657, true, true, 657},  {34, 656, false, true, 656}, {41, 734, false, true, 734},
      {42, 635, false, true, 634}, {44, 634, false, true, 635}, {46, 690, false, true, 689},
      {50, 701, false, true, 701}, {62, 692, false, true, 692}, {63, 680, true, true, 680},
      {64, 682, true, true, 682},  {65, 681, true, true, 681},  {67, 753, false, true, 753},
      {70, 686, true, true, 686},  {71, 0, true, false, 0},     {1, 0, false, false, 0},
      {43, 0, false, false, 0},    {72, 0, false, false, 0},    {-1, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    FakeWindow w;
    CEditor box(nullptr, nullptr);
    box.AttachWindow(&w);
    EXPECT_EQ(box.UpdateCommandUI(c.index).enabled, c.alwaysOn) << c.index;
    w.enabled.insert(c.updateId);
    w.checked.insert(c.updateId);
    const auto state = box.UpdateCommandUI(c.index);
    EXPECT_EQ(state.enabled, c.alwaysOn || (c.updateId != 0)) << c.index;
    EXPECT_EQ(state.checked, c.checkable) << c.index;
    box.ExecuteCommand(c.index);
    EXPECT_EQ(w.sent, c.executeId ? std::vector<int>{c.executeId} : std::vector<int>{}) << c.index;
  }
}

TEST(TextBox, CommandsTheBoxDoesItself) {
  FakeWindow w;
  CEditor box(nullptr, nullptr);
  box.AttachWindow(&w);
  // 0: the chosen background becomes the box's and is stored.
  EXPECT_TRUE(box.UpdateCommandUI(0).enabled);
  EXPECT_EQ(box.ExecuteCommand(0), 1);
  EXPECT_EQ(box.BackgroundColour(), 0x123456u);
  int32_t stored = 0;
  EXPECT_TRUE(box.GetDataChunk().GetInt(kTextBoxBackground, stored));
  EXPECT_EQ(stored, 0x123456);
  // 69: transparency toggles and is checked from the flag.
  EXPECT_FALSE(box.UpdateCommandUI(69).checked);
  box.ExecuteCommand(69);
  EXPECT_TRUE(box.UpdateCommandUI(69).checked);
  EXPECT_EQ(box.m_bTransparent, 1);
  // 63: the ruler's state is kept by the box.
  box.ExecuteCommand(63);
  EXPECT_EQ(box.m_bRuler, 1);
  // 66: bookmarks in turn, wrapping past the last; disabled without any.
  EXPECT_FALSE(box.UpdateCommandUI(66).enabled);
  box.InsertBookmark(0, 1, "one");
  box.InsertBookmark(2, 3, "two");
  EXPECT_EQ(box.InsertBookmark(0, 0, "has blank"), 0);
  EXPECT_TRUE(box.UpdateCommandUI(66).enabled);
  for (int i = 0; i < 3; ++i) box.ExecuteCommand(66);
  const std::vector<std::pair<size_t, size_t>> want = {{0, 1}, {2, 3}, {0, 1}};
  EXPECT_EQ(w.positions, want);
  EXPECT_EQ(w.sent, std::vector<int>{680});
  // Without a window the kit commands are disabled and send nothing.
  CEditor headless(nullptr, nullptr);
  EXPECT_FALSE(headless.UpdateCommandUI(9).enabled);
  EXPECT_EQ(headless.ExecuteCommand(9), 0);
}

TEST(TextBox, ADelayedBoxStaysHiddenThroughShowEditor) {
  CEditor box(nullptr, nullptr);
  ASSERT_TRUE(box.Create(0, CRect(10, 10, 110, 60), 5));
  box.GetDataChunk().SetInt(kEffectsVarDelay, 2000);
  box.UpdateDataChunk(0, 0);
  box.ShowEditor(SW_SHOW);
  EXPECT_FALSE(box.IsWindowVisible());

  CEditor plain(nullptr, nullptr);
  ASSERT_TRUE(plain.Create(0, CRect(10, 10, 110, 60), 6));
  plain.UpdateDataChunk(0, 0);
  plain.ShowEditor(SW_SHOW);
  EXPECT_TRUE(plain.IsWindowVisible());
}

// The texts of the message boxes shown while it lives (answered headless, logged to stderr).
class ShownMessages {
 public:
  ShownMessages() { testing::internal::CaptureStderr(); }
  ~ShownMessages() {
    if (!taken_) testing::internal::GetCapturedStderr();
  }
  std::vector<std::string> Take() {
    taken_ = true;
    std::vector<std::string> texts;
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string tag = "message: ";
    for (size_t at = err.find(tag); at != std::string::npos; at = err.find(tag, at + 1)) {
      const size_t from = err.find(" | ", at) + 3;
      texts.push_back(err.substr(from, err.find(" | ", from) - from));
    }
    return texts;
  }

 private:
  bool taken_ = false;
};

TEST(TextBox, TheFontDialogStartsFromTheCaretsFormatAndItsAnswerGoesToTheSelection) {
  FakeWindow w;
  CEditor box(nullptr, nullptr);
  box.AttachWindow(&w);
  w.current.typeface = "Arial";
  w.current.pointSize = 12;
  w.current.style = kStyleBold | kStyleUnderline | kStyleHidden;
  w.current.textColour = 0x0000FF;
  // Disabled while the window's fonts command is; cancelled: nothing applied.
  EXPECT_FALSE(box.UpdateCommandUI(12).enabled);
  w.enabled.insert(655);
  EXPECT_TRUE(box.UpdateCommandUI(12).enabled);
  EXPECT_EQ(box.ExecuteCommand(12), 0);
  ASSERT_EQ(w.offered.size(), 1u);
  const TerFontChoice& offered = w.offered[0];
  EXPECT_EQ(offered.typeface, "Arial");
  EXPECT_EQ(offered.height, 16);
  EXPECT_EQ(offered.weight, 700);
  EXPECT_TRUE(offered.underline);
  EXPECT_FALSE(offered.italic);
  EXPECT_FALSE(offered.strike);
  EXPECT_EQ(offered.colour, 0x0000FFu);
  EXPECT_TRUE(w.applied.empty());

  TerFontChoice answer;
  answer.typeface = "Times New Roman";
  answer.height = -24;
  answer.weight = 400;
  answer.italic = true;
  answer.strike = true;
  answer.colour = 0x00FF00;
  w.answer = answer;
  EXPECT_EQ(box.ExecuteCommand(12), 1);
  ASSERT_EQ(w.applied.size(), 1u);
  const FontRecord& applied = w.applied[0];
  EXPECT_EQ(applied.typeface, "Times New Roman");
  EXPECT_EQ(applied.pointSize, 18);
  // Bold and underline are off now; styles the dialog does not show stay.
  EXPECT_EQ(applied.style, kStyleItalic | kStyleStrike | kStyleHidden);
  EXPECT_EQ(applied.textColour, 0x00FF00u);
}

TEST(TextBox, InsertHypertextSaysSoAndInsertsLinkText) {
  ShownMessages messages;
  FakeWindow w;
  CEditor box(nullptr, nullptr);
  box.AttachWindow(&w);
  EXPECT_TRUE(box.UpdateCommandUI(68).enabled);
  EXPECT_FALSE(box.UpdateCommandUI(68).checked);
  EXPECT_EQ(box.ExecuteCommand(68), 1);
  EXPECT_EQ(messages.Take(), std::vector<std::string>{"Insert Hyperlink"});
  ASSERT_EQ(w.inserted.size(), 1u);
  EXPECT_EQ(w.inserted[0].first, "HIDDEN");
  EXPECT_EQ(w.inserted[0].second, kHyperlinkBit);
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = testenv::MakeTempDir("textbox") + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string AllText(const TerDocument& doc) {
  std::string text;
  for (const TerLine& line : doc.lines) text += line.text;
  return text;
}

// A box holding "ab" and "cd" as two paragraphs, its caret after "a".
void TwoParagraphs(CEditor& box) {
  DocumentAssembler a(box.Document());
  FontRecord f;
  f.pointSize = 14;
  a.Text("ab", f);
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Text("cd", f);
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  box.SetCaret({0, 1});
}

TEST(TextBox, ImportGoesInAtTheCaretByTheFilesKind) {
  struct Case {
    const char* name;
    std::string bytes;
    BOOL result;
    std::string text;  // the document's text afterwards
    std::vector<std::string> messages;
  };
  const std::string noFile = testenv::MakeTempDir("textbox") + "/missing.rtf";
  const Case cases[] = {
      {"in.TXT", "one\r\ntwo", 1, "aone\x15two" "b\x15" "cd\x15", {}},
      {"in.rtf", "{\\rtf1\\ansi {\\b bold} text\\par}", 1, "abold text\x15" "b\x15" "cd\x15", {}},
      {"bad.rtf", "not rich text", 0, "ab\x15" "cd\x15", {"Error: Can't import "}},
      {"other.doc", "anything", 0, "ab\x15" "cd\x15", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownMessages messages;
    CEditor box(nullptr, nullptr);
    TwoParagraphs(box);
    const std::string path = WriteFile(c.name, c.bytes);
    EXPECT_EQ(box.ImportDialog(path), c.result);
    EXPECT_EQ(AllText(box.Document()), c.text);
    const std::vector<std::string> texts = messages.Take();
    ASSERT_EQ(texts.size(), c.messages.size());
    if (!c.messages.empty()) {
      EXPECT_EQ(texts[0], c.messages[0] + path);
    }
  }
  // Text takes the format at the caret; the caret moves after what went in. The window outlives
  // the box it is attached to.
  FakeWindow w;
  CEditor box(nullptr, nullptr);
  TwoParagraphs(box);
  EXPECT_EQ(box.InsertTextFile(WriteFile("x.txt", "xy"), 1), 1);
  EXPECT_EQ(box.Caret(), (TerPos{0, 3}));
  const TerDocument& doc = box.Document();
  EXPECT_EQ(doc.fonts.at(doc.lines[0].FormatAt(2)).pointSize, 14);
  EXPECT_EQ(box.InsertTextFile(noFile, 1), 0);
  // An empty path asks the window for a file with the import filter.
  box.AttachWindow(&w);
  EXPECT_EQ(box.ImportDialog(""), 0);
  EXPECT_EQ(w.filters, std::vector<std::string>{"Rich Text Format (*.rtf)|*.rtf|Text Files (*.txt)|*.txt||"});
  w.importFile = WriteFile("y.txt", "z");
  EXPECT_EQ(box.ImportDialog(""), 1);
  EXPECT_EQ(AllText(box.Document()), "axyzb\x15" "cd\x15");
}

TEST(TextBox, TheDocumentGoesIntoACourseEntryAndBack) {
  const std::string path = testenv::MakeTempDir("textbox") + "/entries.vcc";
  CPmtFile pmt;
  ASSERT_TRUE(pmt.Create(path, 64, 256, 512));
  ASSERT_TRUE(pmt.OpenFile(path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  CEditor box(nullptr, &pmt);
  TwoParagraphs(box);
  EXPECT_EQ(box.SaveToCourseFile("note.doc"), 1);

  CEditor back(nullptr, &pmt);
  EXPECT_EQ(back.LoadFromCourseFile("note.doc"), 1);
  EXPECT_EQ(AllText(back.Document()), "ab\x15" "cd\x15");
  // Reloading reads the entry last used again.
  box.SetCaret({1, 0});
  box.InsertTextFile(WriteFile("more.txt", "new "), 1);
  EXPECT_EQ(box.SaveToCourseFile("note.doc"), 1);
  EXPECT_EQ(back.ReloadFromCourseFile(), 1);
  EXPECT_EQ(AllText(back.Document()), "ab\x15" "new cd\x15");
  EXPECT_EQ(back.LoadFromCourseFile("absent.doc"), 0);
  EXPECT_EQ(AllText(back.Document()), "ab\x15" "new cd\x15");
  // Without a course file there is nothing to do.
  CEditor loose(nullptr, nullptr);
  EXPECT_EQ(loose.SaveToCourseFile("note.doc"), 0);
  EXPECT_EQ(loose.LoadFromCourseFile("note.doc"), 0);
}

TEST(TextBox, CreateHyperlinkNeedsASelectionAndTheEditorsOk) {
  ShownMessages messages;
  FakeWindow w;
  CEditor box(nullptr, nullptr);
  TwoParagraphs(box);
  box.AttachWindow(&w);
  box.CreateHyperlink();
  EXPECT_EQ(messages.Take(), std::vector<std::string>{"You must first select some text to convert to a hyperlink"});
  // The player's action editor always cancels: nothing changes.
  w.selection = {{1, 0}, {1, 2}};
  box.CreateHyperlink();
  EXPECT_TRUE(box.Links().empty());
  EXPECT_EQ(AllText(box.Document()), "ab\x15" "cd\x15");

  // Confirmed, the link is appended, its text styled and its code put in front.
  auto link = Link(kActionJump, kGuidB);
  const std::string code = LinkCode(*link);
  box.MakeHyperlink(std::move(link), {1, 0}, {1, 2});
  ASSERT_EQ(box.Links().size(), 1u);
  EXPECT_EQ(AllText(box.Document()), "ab\x15" + code + "cd\x15");
  const TerDocument& doc = box.Document();
  const TerLine& line = doc.lines.at(1);
  EXPECT_EQ(doc.fonts.at(line.FormatAt(0)).style, kLinkCodeStyle);
  EXPECT_EQ(doc.fonts.at(line.FormatAt(code.size())).style, kHyperlinkStyle);
  EXPECT_EQ(doc.fonts.at(line.FormatAt(code.size() + 2)).style, 0u);
  EXPECT_EQ(box.Caret(), (TerPos{1, 0}));
  // Saved and loaded, the code still finds its link.
  box.UpdateDataChunk(1, 0);
  CEditor back(nullptr, nullptr);
  back.GetDataChunk() = box.GetDataChunk();
  back.UpdateDataChunk(0, 0);
  ASSERT_EQ(back.Links().size(), 1u);
  EXPECT_EQ(LinkCode(*back.Links()[0]), code);
}

TEST(TextBox, TheMakerMakesThisBox) {
  auto saved = GetPageObjectFactories().editor;
  InstallTextBox();
  std::unique_ptr<::CEditor> made = MakeEditor(nullptr, nullptr);
  EXPECT_NE(dynamic_cast<CEditor*>(made.get()), nullptr);
  GetPageObjectFactories().editor = saved;
}

}  // namespace

}  // namespace richtext
