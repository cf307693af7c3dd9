/*
 * Runs a matching question: it shuffles the two columns, lets the user join left and right items,
 * scores the pairing once every item has a partner, and stores the result with the book. Loading
 * goes through UpdateDataChunk, which fills the window, shuffles, and then attaches the result,
 * possibly putting back an earlier pairing. Afterwards OnLeftButton selects a row and
 * OnRightButton completes its pair. Pairings, answers and texts are indexed by item, while buttons
 * and lights are indexed by row; m_leftOrder and m_rightOrder map a row to its item. The window
 * may be absent, so calls to it are guarded.
 */
#include "questions/MatchQuestionPage.h"

#include "questions/MCQuestionPage.h"
#include "questions/QuestionResults.h"

#include "foundation/Random.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"

namespace {

// The first n entries become 0 .. n - 1 in random order: each draw is taken once it differs from
// every earlier entry.
void FillRandomPermutation(std::array<int32_t, CMatchQuestionPage::kRows>& order, int32_t n) {
  // Only the k entries already drawn are searched, so values left from Identity do not block a
  // draw. Entries from n on keep their identity values, so the whole array still holds each item
  // once. n must not exceed kRows.
  for (int32_t k = 0; k < n; ++k) {
    int32_t r;
    do {
      r = RandomInt(n);
    } while (std::find(order.begin(), order.begin() + k, r) != order.begin() + k);
    order[k] = r;
  }
}

void Identity(std::array<int32_t, CMatchQuestionPage::kRows>& order) {
  for (int32_t k = 0; k < CMatchQuestionPage::kRows; ++k) order[k] = k;
}

}  // namespace

CMatchQuestionPage::CMatchQuestionPage(CQuestionBase* host) : CQuestionChild(kQuestionMatching), m_pHost(host) {
  m_pairing.fill(-1);
  Identity(m_leftOrder);
  Identity(m_rightOrder);
  if (host) m_pView = host->GetView();
}

// Stores the result before the window goes, which also covers a page that is closed without a
// complete answer.
CMatchQuestionPage::~CMatchQuestionPage() {
  RegisterResult();
  GetMatchWindowMakers().Destroy(*this, m_pWindow);
}

void InstallMatchQuestions() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The page is made without a host; CreateChildWindow supplies the host and its view later. Other
  // kinds get nullptr.
  ChainQuestionChildMaker([](int32_t kind) -> std::unique_ptr<CQuestionChild> {
    if (kind != kQuestionMatching) return nullptr;
    return std::make_unique<CMatchQuestionPage>(nullptr);
  });
}

MatchWindowMakers& GetMatchWindowMakers() {
  static MatchWindowMakers makers;
  return makers;
}

BOOL CMatchQuestionPage::CreateChildWindow(CQuestionBase& host) {
  m_pHost = &host;
  m_pView = host.GetView();
  m_question.m_strName = m_question.GetGuidText();
  return GetMatchWindowMakers().Make(*this, host, m_pWindow) ? 1 : 0;
}

void CMatchQuestionPage::OnHostLoaded(const CRect& client) { GetMatchWindowMakers().Place(*this, m_pWindow, client); }

bool CMatchQuestionPage::InTest() const { return m_pView && m_pView->IsTestRunning(); }

BOOL CMatchQuestionPage::UpdateDataChunk(BOOL save) {
  m_question.UpdateDataChunk(save, &m_chunk);
  // The result belongs to the book whose page shows the question (in a test, the test book).
  if (!m_pBook && m_pView) m_pBook = m_pView->GetCurrentPageBook();
  // Saving ends here, so it neither reshuffles the rows nor touches the window.
  if (save) return 1;
  ApplyDefaults();
  if (m_pWindow) m_pWindow->LayoutRows(PairCount());
  FillButtons();
  if (m_pWindow && m_pHost) {
    int32_t border = 0;
    m_chunk.GetInt(DC_QUEST_BORDER, border);
    m_pWindow->SetTransparent(border);
  }
  if (m_pWindow)
    m_pWindow->ApplyFont(m_question.m_nUseFont == 1 ? &m_question.m_font : nullptr, m_question.m_nFontColor,
                         PairCount());
  ShuffleRows();
  // The shuffle moved items to other rows, so the texts have to be written to the buttons again.
  FillButtons();
  // Must follow the shuffle, because a pairing kept in the result replaces the fresh row orders.
  SetupResult();
  // SetupResult can return before its own call to DisableInTest, so a finished result is checked
  // here as well.
  if (m_result.IsDone()) DisableInTest();
  return 1;
}

// An empty question becomes one placeholder pair, so the code after loading has at least one row
// to work with.
void CMatchQuestionPage::ApplyDefaults() {
  if (m_question.m_nPairCount > 0) return;
  m_question.m_nPairCount = 1;
  m_question.m_pairState[0] = 0;
  m_question.m_left[0].SetText("Question 0");
  m_question.m_right[0].SetText("Answer 0");
}

// The right column is shuffled on each load, the left one only if the question asks for it.
// Starting from Identity resets the rows past the pair count too.
void CMatchQuestionPage::ShuffleRows() {
  const int32_t n = PairCount();
  if (n <= 0) return;
  Identity(m_leftOrder);
  Identity(m_rightOrder);
  FillRandomPermutation(m_rightOrder, n);
  if (m_question.m_nShuffleLeft) FillRandomPermutation(m_leftOrder, n);
}

// Inverse of m_leftOrder: with the order {2, 0, 1}, item 2 is in row 0 and item 0 in row 1. Gives
// -1 for an item that no row holds.
int32_t CMatchQuestionPage::RowOfLeft(int32_t item) const {
  for (int32_t r = 0; r < kRows; ++r)
    if (m_leftOrder[r] == item) return r;
  return -1;
}

int32_t CMatchQuestionPage::RowOfRight(int32_t item) const {
  for (int32_t r = 0; r < kRows; ++r)
    if (m_rightOrder[r] == item) return r;
  return -1;
}

void CMatchQuestionPage::FillButtons() {
  if (!m_pWindow) return;
  // j is an item, not a row, so text and answered state follow the item to wherever the shuffle
  // put it. Answered items get disabled buttons.
  for (int32_t j = 0; j < PairCount(); ++j) {
    const bool enable = m_answered[j] == 0;
    m_pWindow->SetLeftButton(RowOfLeft(j), m_question.m_left[j].GetText(), enable);
    m_pWindow->SetRightButton(RowOfRight(j), m_question.m_right[j].GetText(), enable);
  }
}

void CMatchQuestionPage::SetLight(int32_t row, int32_t state) {
  m_lights[row] = state;
  if (m_pWindow) m_pWindow->SetLightState(row, state);
}

void CMatchQuestionPage::RepaintLines() {
  if (m_pWindow) m_pWindow->RepaintLines();
}

// Selects a row and drops the partner its item had, so pressing a paired row again starts that
// pair afresh. The other lights are worked out anew: a row that was selected but never paired has
// no partner and goes dark, while paired rows stay steady.
void CMatchQuestionPage::OnLeftButton(int32_t row) {
  if (row < 0 || row >= kRows) return;
  for (int32_t i = 0; i < kRows; ++i) {
    if (i == row) {
      if (m_pWindow) m_pWindow->SetLightTimes(i, kBlinkMs, kBlinkMs);
      SetLight(i, kLightBlinking);
      m_nSelectedRow = row;
      m_pairing[m_leftOrder[row]] = -1;
      RepaintLines();
      continue;
    }
    const int32_t item = m_leftOrder[i];
    SetLight(i, m_answered[item] || m_pairing[item] >= 0 ? kLightSteady : kLightOff);
  }
}

// Does nothing unless a left row is selected. Several left items may take the same right item,
// since nothing here frees an earlier choice. The press that gives the last item its partner also
// scores the question.
void CMatchQuestionPage::OnRightButton(int32_t row) {
  if (m_nSelectedRow < 0 || m_nSelectedRow >= kRows || row < 0 || row >= kRows) return;
  m_pairing[m_leftOrder[m_nSelectedRow]] = m_rightOrder[row];
  SetLight(m_nSelectedRow, kLightSteady);
  m_nSelectedRow = -1;
  RepaintLines();
  const int32_t n = PairCount();
  m_bAllPaired = std::all_of(m_pairing.begin(), m_pairing.begin() + n, [](int32_t p) { return p >= 0; });
  if (!m_bAllPaired) return;
  for (int32_t i = 0; i < n; ++i) {
    // Items with the same index belong together whatever their rows. With m_rightOrder {1, 0},
    // joining left item 0 to right row 1 stores partner 0, which is correct.
    m_question.m_pairState[i] = m_pairing[i] == i ? 1 : 0;
    m_answered[i] = 1;
  }
  // Runs after m_answered is set, which is what disables the buttons. Neutral goes off before
  // CheckAnswer repaints the lines.
  FillButtons();
  if (m_pWindow) m_pWindow->SetNeutral(0);
  CheckAnswer();
}

// Gives partial credit: each correct pair adds the points of its right item. KeepPairing has to
// come before RegisterResult, so that the stored result carries the pairing.
void CMatchQuestionPage::CheckAnswer() {
  int32_t points = 0;
  for (int32_t i = 0; i < PairCount(); ++i)
    if (m_question.m_pairState[i] == 1) points += m_question.m_right[i].m_nPoints;
  m_result.ScoreAnswer(points);
  m_result.SetValue(BuildValueString());
  KeepPairing();
  RegisterResult();
  RepaintLines();
}

// Writes pairs in row order but with item letters. With m_leftOrder {1, 0} and both items joined
// to right item 0, the value is "B=A;A=A;".
std::string CMatchQuestionPage::BuildValueString() const {
  std::string value;
  for (int32_t row = 0; row < PairCount(); ++row) {
    const int32_t item = m_leftOrder[row];
    const int32_t partner = m_pairing[item];
    value += static_cast<char>('A' + item);
    value += '=';
    // Only a complete pairing is stored; an item without a partner would read as '-'.
    value += partner >= 0 ? static_cast<char>('A' + partner) : '-';
    value += ';';
  }
  return value;
}

// Translates item indices into rows for the line panel. The correct partner is the right item with
// the same index, so correctRow is where the shuffle put it. A row out of range gets the defaults,
// with -1 as partner.
questions::MatchRowInfo CMatchQuestionPage::GetRowInfo(int32_t row) const {
  questions::MatchRowInfo info;
  if (row < 0 || row >= kRows) return info;
  const int32_t item = m_leftOrder[row];
  info.correctRow = RowOfRight(item);
  info.partnerRow = m_pairing[item] >= 0 ? RowOfRight(m_pairing[item]) : -1;
  info.answered = m_answered[item];
  info.correct = m_question.m_pairState[item];
  return info;
}

void CMatchQuestionPage::SetupResult() {
  SetQuestionResultIds(m_result, m_pHost, m_question.m_guid, kQuestionIdMatching);
  m_result.SetValue("");
  m_result.SetReportName("");
  if (AttachQuestionResult(m_pBook, m_result, m_question) < 0) return;
  if (m_result.IsDone() || m_result.GetTriesLeft() == 0) {
    DisableInTest();
    // Outside a test, or in review mode, DisableInTest does not set m_bDisabled, so a page that is
    // not locked keeps its fresh shuffle.
    if (m_bDisabled) ShowPairingAsKept();
  }
}

void CMatchQuestionPage::RegisterResult() { StoreQuestionResult(m_pBook, m_result); }

void CMatchQuestionPage::DisableInTest() {
  if (!InTest() || CQuestionResult::IsReviewMode()) return;
  m_bDisabled = true;
  if (m_pWindow) m_pWindow->DisableAll();
}

// Saves the left order, then the right order, in one list of 2 * kRows entries, and the partners
// by item. ShowPairingAsKept relies on exactly this layout and these sizes.
void CMatchQuestionPage::KeepPairing() {
  CShownAnswer shown;
  shown.kept = true;
  shown.order.assign(m_leftOrder.begin(), m_leftOrder.end());
  shown.order.insert(shown.order.end(), m_rightOrder.begin(), m_rightOrder.end());
  shown.chosen.assign(m_pairing.begin(), m_pairing.end());
  m_result.SetShownAnswer(std::move(shown));
}

void CMatchQuestionPage::ShowPairingAsKept() {
  const CShownAnswer& kept = m_result.GetShownAnswer();
  const size_t rows = static_cast<size_t>(kRows);
  // All checks come before the first copy, so a rejected record leaves orders and pairing
  // untouched.
  if (!kept.kept || kept.order.size() != 2 * rows || kept.chosen.size() != rows) return;
  const int32_t n = PairCount();
  // Each column's rows hold each item once, and every item has a partner among the items, or
  // the fresh pairing of this load stays.
  for (size_t column = 0; column < 2; ++column) {
    std::array<bool, kRows> seen{};
    for (size_t r = 0; r < rows; ++r) {
      const int32_t item = kept.order[column * rows + r];
      if (item < 0 || item >= kRows || seen[static_cast<size_t>(item)]) return;
      seen[static_cast<size_t>(item)] = true;
    }
  }
  // Partners need only be in range; two items may share one, as they can when the user pairs them.
  for (int32_t i = 0; i < n; ++i)
    if (kept.chosen[static_cast<size_t>(i)] < 0 || kept.chosen[static_cast<size_t>(i)] >= n) return;
  std::copy(kept.order.begin(), kept.order.begin() + kRows, m_leftOrder.begin());
  std::copy(kept.order.begin() + kRows, kept.order.end(), m_rightOrder.begin());
  std::copy(kept.chosen.begin(), kept.chosen.end(), m_pairing.begin());
  // Correctness is worked out again from the partners, by the same rule as in OnRightButton. This
  // must precede FillButtons, which reads m_answered.
  for (int32_t i = 0; i < n; ++i) {
    m_question.m_pairState[i] = m_pairing[i] == i ? 1 : 0;
    m_answered[i] = 1;
  }
  m_nSelectedRow = -1;
  m_bAllPaired = true;
  FillButtons();
  for (int32_t r = 0; r < n; ++r) SetLight(r, kLightSteady);
  if (m_pWindow) m_pWindow->SetNeutral(0);
  RepaintLines();
}
