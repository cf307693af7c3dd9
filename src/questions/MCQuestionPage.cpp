/*
 * Runs a multiple-choice question on screen, from loading its data to scoring presses and keeping
 * the result for the book. A load orders the answers, resets buttons and progress, and then
 * attaches the result, which may already be finished. A press comes in through OnAnswer, which
 * updates m_result, stores it in the book and starts the answer's actions in m_sequence; OnTimer
 * carries those on. m_order maps a button position to an answer index: button calls take the
 * position, answer data the index. A message box may destroy the page, so what must survive is
 * stored before it opens.
 */
#include "questions/MCQuestionPage.h"

#include <algorithm>
#include <memory>

#include "foundation/Random.h"
#include "platform/MessageBox.h"
#include "questions/QuestionResults.h"
#include "storage/CorvaneDoc.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"

namespace {

constexpr int32_t kTransparentVariable = 302;

void SetAnswerTexts(CMCQuestionData& q, const char* prefix, int32_t count) {
  for (int32_t i = 0; i < count; ++i) q.m_answers[i].SetText(prefix + std::to_string(i + 1));
}

}  // namespace

// -1 stands for the kinds this class does not handle; the maker installed below uses it to turn
// them down.
int32_t CMCQuestionPage::MemberOfKind(int32_t kind) {
  switch (kind) {
    case kQuestionMultipleChoice: return kChoiceSingle;
    case kQuestionTrueFalse: return kChoiceTrueFalse;
    case kQuestionOrdered: return kChoiceOrdered;
    case kQuestionMultipleMultiple: return kChoiceMultiple;
    default: return -1;
  }
}

// An unsupported kind is held at member 0, so m_nMember never becomes -1. The answers set here are
// defaults that stand until a load replaces them.
CMCQuestionPage::CMCQuestionPage(int32_t kind, CQuestionBase* host)
    : CQuestionChild(kind), m_nMember(std::max(MemberOfKind(kind), 0)), m_pHost(host) {
  for (int32_t k = 0; k < kButtonCount; ++k) m_order[k] = k;
  CMCQuestionData& q = m_question;
  q.m_nColumns = 1;
  q.m_nAnswerCount = 4;
  q.m_nType = m_nMember;
  if (m_nMember == kChoiceTrueFalse) {
    q.m_nAnswerCount = 2;
    q.m_answers[0].SetText("True");
    q.m_answers[1].SetText("False");
  } else if (m_nMember == kChoiceOrdered) {
    for (int32_t i = 0; i < 4; ++i) q.m_answers[i].m_nType = kAnswerCorrect;
    SetAnswerTexts(q, "Ordered Answer #", 4);
  } else if (m_nMember == kChoiceMultiple) {
    q.m_nRetryType = 1;
    SetAnswerTexts(q, "MMC Answer #", 4);
  }
  if (host) m_pView = host->GetView();
  m_sequence.SetContext(m_pView, m_pHost);
}

void InstallChoiceQuestions() {
  // A second call would chain another maker for the same kinds, so the flag makes repeats do
  // nothing.
  static bool installed = false;
  if (installed) return;
  installed = true;
  ChainQuestionChildMaker([](int32_t kind) -> std::unique_ptr<CQuestionChild> {
    if (CMCQuestionPage::MemberOfKind(kind) < 0) return nullptr;
    // The host is not known yet; CreateChildWindow supplies it, together with the view.
    return std::make_unique<CMCQuestionPage>(kind, nullptr);
  });
}

ChoiceWindowMakers& GetChoiceWindowMakers() {
  static ChoiceWindowMakers makers;
  return makers;
}

BOOL CMCQuestionPage::CreateChildWindow(CQuestionBase& host) {
  m_pHost = &host;
  m_pView = host.GetView();
  m_sequence.SetContext(m_pView, m_pHost);
  m_question.m_strName = m_question.GetGuidText();
  return GetChoiceWindowMakers().Make(*this, host, m_pWindow);
}

void CMCQuestionPage::OnHostLoaded(const CRect& client) {
  GetChoiceWindowMakers().Place(*this, m_pWindow, client);
}

CMCQuestionPage::~CMCQuestionPage() {
  // The live result outlasts the page in the book's score record.
  UpdateScoreEntry();
  m_sequence.Stop();
  GetChoiceWindowMakers().Destroy(*this, m_pWindow);
}

bool CMCQuestionPage::InTest() const { return m_pView && m_pView->IsTestRunning(); }

BOOL CMCQuestionPage::UpdateDataChunk(BOOL save) {
  m_question.UpdateDataChunk(save, &m_chunk);
  if (save) return 1;
  // The result belongs to the book whose page shows the question: in a test that is the test
  // book, not the book the page was taken from.
  if (!m_pBook && m_pView) m_pBook = m_pView->GetCurrentPageBook();
  int32_t transparent = 0, border = 0;
  m_chunk.GetInt(kTransparentVariable, transparent);
  m_chunk.GetInt(DC_QUEST_BORDER, border);
  m_question.m_nTransparent = transparent;
  m_question.m_nBorder = border;
  const int32_t count = GetAnswerCount();
  if (m_pWindow) {
    if (m_pHost) m_pWindow->SetTransparent(transparent, border);
    m_pWindow->ApplyFont(m_question.m_nUseFont == 1 ? &m_question.m_font : nullptr, m_question.m_nFontColor);
    m_pWindow->Arrange(count, m_question.m_nColumns);
  }
  ShowCaptions();
  ShuffleAnswers(count);
  EnableAnswers();
  ClearChosen();
  m_nSequencePos = 0;
  m_nPointsSum = 0;
  ShowCaptions();
  // Registering comes last because a result that is already closed can disable the buttons and put
  // back the kept order and marks; the shuffling, enabling and clearing above would undo that.
  RegisterResult();
  return 1;
}

void CMCQuestionPage::ShowCaptions() {
  if (!m_pWindow) return;
  for (int32_t k = 0; k < kButtonCount; ++k) m_pWindow->SetCaption(k, m_question.m_answers[m_order[k]].GetText());
}

void CMCQuestionPage::EnableAnswers() {
  if (!m_pWindow) return;
  for (int32_t k = 0; k < GetAnswerCount(); ++k) m_pWindow->EnableButton(k, true);
}

// Positions below count get a random answer each, drawn again while the number is already taken;
// those from count on show the answer of their own number. With 4 answers, the draws 2, 2, 0, 3, 1
// give the order 2, 0, 3, 1.
void CMCQuestionPage::ShuffleAnswers(int32_t count) {
  for (int32_t k = 0; k < kButtonCount; ++k) m_order[k] = k;
  if (!m_question.m_nRandomized) return;
  const int32_t n = std::clamp(count, 0, kButtonCount);
  m_order.fill(-1);
  for (int32_t k = 0; k < kButtonCount; ++k) {
    if (k >= n) {
      m_order[k] = k;
      continue;
    }
    int32_t r;
    do {
      r = RandomInt(n);
    } while (std::find(m_order.begin(), m_order.begin() + n, r) != m_order.begin() + n);
    m_order[k] = r;
  }
}

BOOL CMCQuestionPage::RegisterResult() {
  SetQuestionResultIds(m_result, m_pHost, m_question.m_guid, kQuestionIdChoice);
  m_result.SetValue("");
  m_result.SetReportName("");
  if (AttachQuestionResult(m_pBook, m_result, m_question) < 0) return 0;
  // The attached result may already be done or out of tries, and then the question comes up
  // closed. Finish sets m_bFinished only in a running test outside review mode, so from a fresh
  // page the kept picture is not restored elsewhere.
  if (m_result.IsDone() || m_result.GetTriesLeft() == 0) {
    Finish();
    if (m_bFinished) ShowAnsweredAsKept();
  }
  return 1;
}

// A button that is still enabled can be pressed again, so its answer is not marked. That is why
// OnAnswer calls this last, when the press has settled the state of the buttons.
void CMCQuestionPage::NoteChosen(int32_t p, int32_t a) {
  if (!m_pWindow || m_pWindow->IsButtonEnabled(p)) return;
  m_chosen[static_cast<size_t>(a)] = true;
  m_pWindow->ShowChosen(p, true);
  KeepShownAnswer();
  UpdateScoreEntry();
}

void CMCQuestionPage::ClearChosen() { m_chosen.fill(false); }

// The order is kept for all positions, but the marks go by answer index, so they stay with their
// answers wherever those are shown.
void CMCQuestionPage::KeepShownAnswer() {
  CShownAnswer shown;
  shown.kept = true;
  shown.order.assign(m_order.begin(), m_order.end());
  for (int32_t a = 0; a < kButtonCount; ++a)
    if (m_chosen[static_cast<size_t>(a)]) shown.chosen.push_back(a);
  m_result.SetShownAnswer(std::move(shown));
}

void CMCQuestionPage::ShowAnsweredAsKept() {
  const CShownAnswer kept = m_result.GetShownAnswer();
  if (!kept.kept || kept.order.size() != m_order.size()) return;
  // The kept places hold each answer once, or the shuffle of this load stays.
  std::array<bool, kButtonCount> seen{};
  for (const int32_t a : kept.order) {
    if (a < 0 || a >= kButtonCount || seen[static_cast<size_t>(a)]) return;
    seen[static_cast<size_t>(a)] = true;
  }
  std::copy(kept.order.begin(), kept.order.end(), m_order.begin());
  ShowCaptions();
  m_chosen.fill(false);
  for (const int32_t a : kept.chosen)
    if (a >= 0 && a < kButtonCount) m_chosen[static_cast<size_t>(a)] = true;
  if (!m_pWindow) return;
  for (int32_t p = 0; p < kButtonCount; ++p) m_pWindow->ShowChosen(p, m_chosen[static_cast<size_t>(m_order[p])]);
}

void CMCQuestionPage::UpdateScoreEntry() { StoreQuestionResult(m_pBook, m_result); }

// Outside a test and in review mode the question stays open, so this does nothing there and
// callers need not check first.
void CMCQuestionPage::Finish() {
  if (!InTest() || CQuestionResult::IsReviewMode()) return;
  m_bFinished = true;
  if (m_pWindow) m_pWindow->DisableAll();
}

// For an ordered question a right answer also moves m_nSequencePos on, so ask once per press: with
// position 1 due, asking about answer 1 twice gives 1 and then 0.
BOOL CMCQuestionPage::IsCorrectAnswer(int32_t a) {
  if (a < 0 || a >= kButtonCount) return 0;
  if (m_nMember != kChoiceOrdered) return m_question.m_answers[a].m_nType == kAnswerCorrect ? 1 : 0;
  if (a != m_nSequencePos) return 0;
  ++m_nSequencePos;
  return 1;
}

int32_t CMCQuestionPage::CountCorrectAnswers() const {
  int32_t n = 0;
  for (int32_t i = 0; i < GetAnswerCount(); ++i)
    if (m_question.m_answers[i].m_nType == kAnswerCorrect) ++n;
  return n;
}

void CMCQuestionPage::RecordChoice(int32_t a) {
  m_result.SetAnswerIndex(a);
  m_result.SetValue(m_question.m_answers[a].GetText());
}

void CMCQuestionPage::ScoreSum(bool pressUsedLastTry) {
  if (!pressUsedLastTry) {
    // With no tries left this scores nothing: a result closed by an earlier press stays as it is.
    m_result.ScoreAnswer(m_nPointsSum);
    return;
  }
  // The press that finished the question used its last try, which already closed the result:
  // the points gathered belong to that last try all the same.
  int32_t earned = 0;
  // The try number is kept between 1 and the maximum: 3 used of 2 counts as 2, and 0 counts as 1.
  // If PointsForTry returns false, m_nEarned stays as it was.
  const int32_t t = std::clamp(m_result.m_nTriesUsed, 1, std::max(m_result.m_nMaxTries, 1));
  if (CQuestionResult::PointsForTry(m_nPointsSum, m_result.GetRetryType(), t, earned)) m_result.m_nEarned = earned;
  m_result.SetDone();
}

void CMCQuestionPage::ClearCurrentAnswer() { m_sequence.ResetSelected(); }

void CMCQuestionPage::SelectAnswer(int32_t a) { m_sequence.Select(a, &m_question.m_answers[a]); }

// p is a button position, or an answer index when byPosition is 0. A number outside the array ends
// the press before the action sequence is started or a try is used.
void CMCQuestionPage::OnAnswer(int32_t p, BOOL byPosition) {
  if (p < 0 || p >= kButtonCount) return;
  const int32_t a = byPosition ? m_order[p] : p;
  if (a < 0 || a >= kButtonCount) return;
  m_sequence.Start();
  CQuestionAnswer& answer = m_question.m_answers[a];
  switch (m_nMember) {
    case kChoiceSingle:
    case kChoiceTrueFalse:
      switch (answer.m_nType) {
        case kAnswerIncorrect:
          // 0 means this try was the last, so the question closes and the answer's actions play.
          // Otherwise the retry box is shown and no actions start.
          if (m_result.UseTry() == 0) {
            RecordChoice(a);
            UpdateScoreEntry();
            Finish();
            SelectAnswer(a);
          } else {
            RecordChoice(a);
            UpdateScoreEntry();
            if (!ShowBox(kRetryText, platform::kMbOk, kRetryKey)) return;
          }
          break;
        case kAnswerCorrect:
          m_result.ScoreAnswer(answer.m_nPoints);
          RecordChoice(a);
          UpdateScoreEntry();
          Finish();
          SelectAnswer(a);
          break;
        case kAnswerSurvey:
          m_result.UseTry();
          RecordChoice(a);
          UpdateScoreEntry();
          Finish();
          SelectAnswer(a);
          break;
        // This type uses a try and plays its actions, but it neither records the answer nor
        // finishes the question.
        case 3:
          m_result.UseTry();
          UpdateScoreEntry();
          ClearCurrentAnswer();
          SelectAnswer(a);
          break;
        default: break;
      }
      break;
    case kChoiceOrdered:
      if (IsCorrectAnswer(a)) {
        if (m_pWindow) m_pWindow->EnableButton(p, false);
        // Points are gathered press by press and scored together once the last answer in the
        // sequence is reached.
        m_nPointsSum += answer.m_nPoints;
        if (m_nSequencePos >= GetAnswerCount()) {
          ScoreSum();
          UpdateScoreEntry();
          ClearCurrentAnswer();
          SelectAnswer(a);
        }
      } else if (m_result.GetTriesLeft() <= 1) {
        // This press has not used a try yet, so a last one that is still open can take the points
        // gathered so far.
        ScoreSum();
        UpdateScoreEntry();
        Finish();
      } else if (m_result.UseTry() > 0) {
        // The due answer's feedback plays while the buttons wait; the sequencing timer starts
        // the sequence over once nothing runs any more. The timers keep running while the
        // retry box is up and may end the sequence before it closes, so the restart is asked
        // for before the box.
        ClearCurrentAnswer();
        // This is the answer that was due, not the one pressed; the clamp keeps the index inside
        // the answers.
        SelectAnswer(std::clamp(m_nSequencePos, 0, kButtonCount - 1));
        m_bRestartPending = true;
        // The due answer's actions run behind the box and may leave the page: the book has the
        // used try before the box opens.
        UpdateScoreEntry();
        if (m_pWindow)
          for (int32_t k = 0; k < kButtonCount; ++k) m_pWindow->EnableButton(k, false);
        if (!ShowBox(kRetryText, platform::kMbIconExclamation, "")) return;
      } else {
        UpdateScoreEntry();
        Finish();
      }
      break;
    case kChoiceMultiple: {
      if (m_pWindow) m_pWindow->EnableButton(p, false);
      if (m_nCorrectCount < 0) m_nCorrectCount = CountCorrectAnswers();
      // At most five boxes hold up the press while earlier actions run; after that the new answer
      // takes over anyway.
      for (int i = 0; i < 5 && m_sequence.Runner().ActiveCount() > 0; ++i)
        if (!ShowBox("Please wait", platform::kMbIconExclamation, "")) return;
      ClearCurrentAnswer();
      SelectAnswer(a);
      bool complete = false;
      bool usedLastTry = false;
      if (answer.m_nType == kAnswerCorrect) {
        ++m_nSequencePos;
        m_nPointsSum += answer.m_nPoints;
        complete = m_nSequencePos == m_nCorrectCount;
      } else if (m_result.UseTry() == 0) {
        m_nPointsSum += answer.m_nPoints;
        ++m_nSequencePos;
        complete = m_nSequencePos == m_nCorrectCount;
        // Only a press whose own try was the last keeps what was gathered; once an earlier
        // press closed the result, a later finish scores nothing.
        usedLastTry = m_result.m_nTriesUsed == m_result.m_nMaxTries;
      }
      if (complete) {
        Finish();
        ScoreSum(usedLastTry);
      }
      UpdateScoreEntry();
      break;
    }
    default: break;
  }
  NoteChosen(p, a);
}

bool CMCQuestionPage::ShowBox(const char* text, uint32_t type, const std::string& key) {
  if (!m_pWindow) return true;
  // The flag is shared, so it can still be read after the page is destroyed, which may happen
  // while the box is open. After a false return the caller must leave without touching a member.
  const std::shared_ptr<const bool> alive = Alive();
  m_pWindow->ShowMessage(text, type, key);
  return *alive;
}

void CMCQuestionPage::OnTimer(int id) {
  const bool keepRunCounts = InTest() && !CQuestionResult::IsReviewMode();
  if (m_sequence.OnTimer(id, keepRunCounts) != CAnswerActionSequence::Step::Ended) return;
  // The wrong press disabled the buttons and left the progress for this moment: once the feedback
  // has ended, the ordered question starts again from its first answer with no points.
  if (m_bRestartPending) {
    m_bRestartPending = false;
    EnableAnswers();
    ClearChosen();
    m_nSequencePos = 0;
    m_nPointsSum = 0;
  }
}

void CMCQuestionPage::OnMediaNotify() { m_sequence.OnMediaNotify(); }

void CMCQuestionPage::SelectAnswerById(const std::string& id) {
  const int32_t count = GetAnswerCount();
  for (int32_t a = 0; a < count; ++a) {
    if (m_question.m_answers[a].GetAnswerId() != id) continue;
    // The press may leave the page, and this question with it: nothing is looked at after it.
    for (int32_t p = 0; p < count; ++p) {
      if (m_order[p] != a) continue;
      // A press by id takes the same path as a press by position, and a disabled button beeps
      // instead. Without a window there is no button to be disabled, so the press goes through.
      if (!m_pWindow || m_pWindow->IsButtonEnabled(p))
        OnAnswer(p, 1);
      else
        m_pWindow->Beep();
      return;
    }
    return;
  }
  ReportMissingAnswer();
}

// Without a window an answer counts as enabled, the same rule SelectAnswerById follows. An id that
// is not found is reported and gives 0.
BOOL CMCQuestionPage::IsAnswerEnabled(const std::string& id) {
  const int32_t count = GetAnswerCount();
  for (int32_t a = 0; a < count; ++a) {
    if (m_question.m_answers[a].GetAnswerId() != id) continue;
    for (int32_t p = 0; p < count; ++p)
      if (m_order[p] == a) return !m_pWindow || m_pWindow->IsButtonEnabled(p) ? 1 : 0;
    return 0;
  }
  ReportMissingAnswer();
  return 0;
}

// bare gives the id alone; otherwise text and id are joined by a tab, text first. An index outside
// the array gives an empty string.
std::string CMCQuestionPage::GetAnswerText(int32_t index, BOOL bare) const {
  if (index < 0 || index >= kButtonCount) return {};
  const CQuestionAnswer& answer = m_question.m_answers[index];
  if (bare) return answer.GetAnswerId();
  return answer.GetText() + "\t" + answer.GetAnswerId();
}
