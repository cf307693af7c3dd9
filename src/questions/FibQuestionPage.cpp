#include "questions/FibQuestionPage.h"

#include <memory>

#include "foundation/TypedLetters.h"
#include "platform/MessageBox.h"
#include "questions/QuestionResults.h"
#include "questions/RegexMatcher.h"
#include "questions/ScoreDisplay.h"
#include "platform/UpperCase.h"
#include "questions/WildcardPattern.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"

namespace {

// budget holds the regular-expression steps the question has left; each search may spend only
// what the answers before it left over.
bool AnswerMatches(int32_t mode, const std::string& answer, const std::string& typed, int64_t& budget) {
  switch (mode) {
    case kFibMatchWildcard: return questions::MatchWildcardPattern(answer, typed) != 0;
    case kFibMatchRegex: {
      // An answer that does not compile accepts nothing; a hostile one gives up within what is
      // left of the question's step budget.
      if (budget <= 0) return false;
      questions::CRegexMatcher matcher;
      matcher.SetStepBudget(budget);
      if (matcher.Compile(answer.c_str()) == nullptr) return false;
      const bool found = matcher.Find(typed.c_str()) != -1;
      budget -= matcher.GetStepsTaken();
      return found;
    }
    default: return answer == typed;
  }
}

}  // namespace

int32_t FindMatchingFibAnswer(const CFibQuestionData& question, const std::string& typedUpper, int64_t* stepsTaken) {
  // One search's budget for all of the question's answers together: thirty hostile answers
  // must not hold the OK press for thirty budgets.
  const int64_t budget = questions::CRegexMatcher::kDefaultStepBudget;
  int64_t left = budget;
  int32_t found = -1;
  if (!typedUpper.empty()) {
    for (int32_t i = 1; i < CFibQuestionData::kMaxAnswers; ++i) {
      const std::string answer = platform::Cp1252Upper(question.m_answers[static_cast<size_t>(i)].GetText());
      if (answer.empty()) break;
      if (AnswerMatches(question.m_nMatchMode, answer, typedUpper, left)) {
        found = i;
        break;
      }
    }
  }
  if (stepsTaken) *stepsTaken = budget - left;
  return found;
}

FibWindowMakers& GetFibWindowMakers() {
  static FibWindowMakers makers;
  return makers;
}

CFibQuestionPage::CFibQuestionPage(CQuestionBase* host) : CQuestionChild(kQuestionFillInBlank), m_pHost(host) {
  if (host) SetView(host->GetView());
}

CFibQuestionPage::~CFibQuestionPage() {
  // The live result outlasts the page in the book's score record.
  RegisterResult();
  m_sequence.Stop();
  GetFibWindowMakers().Destroy(*this, m_pWindow);
}

void CFibQuestionPage::SetView(CModelView* view) {
  m_pView = view;
  m_sequence.SetContext(m_pView, m_pHost);
}

BOOL CFibQuestionPage::CreateChildWindow(CQuestionBase& host) {
  m_pHost = &host;
  SetView(host.GetView());
  m_question.m_strName = m_question.GetGuidText();
  return GetFibWindowMakers().Make(*this, host, m_pWindow);
}

void CFibQuestionPage::OnHostLoaded(const CRect& client) {
  GetFibWindowMakers().Place(*this, m_pWindow, client);
}

bool CFibQuestionPage::InTest() const { return m_pView && m_pView->IsTestRunning(); }

BOOL CFibQuestionPage::UpdateDataChunk(BOOL save) {
  m_question.UpdateDataChunk(save, &m_chunk);
  if (save) return 1;
  // The result belongs to the book whose page shows the question (in a test, the test book).
  if (!m_pBook && m_pView) m_pBook = m_pView->GetCurrentPageBook();
  int32_t border = 0;
  m_chunk.GetInt(DC_QUEST_BORDER, border);
  m_question.m_nBorder = border;
  // Always transparent, whatever the stored transparency says.
  if (m_pHost) m_pHost->SetTransparent(1, border);
  if (m_pWindow) {
    m_pWindow->SetMasked(m_question.m_nMasked == 1);
    m_pWindow->ApplyFont(m_question.m_nUseFont == 1 ? &m_question.m_font : nullptr, m_question.m_nFontColor);
  }
  SetupResult();
  return 1;
}

void CFibQuestionPage::SetupResult() {
  SetQuestionResultIds(m_result, m_pHost, m_question.m_guid, kQuestionIdBlank);
  if (AttachQuestionResult(m_pBook, m_result, m_question) < 0) return;
  if (m_result.IsDone() || m_result.GetTriesLeft() == 0) {
    DisableInTest();
    // The answered question in a test shows the text the learner typed.
    const CShownAnswer& kept = m_result.GetShownAnswer();
    if (m_bDisabled && kept.kept && m_pWindow) m_pWindow->SetEntryText(kept.text);
  }
}

void CFibQuestionPage::KeepTypedText(const std::string& typed) {
  CShownAnswer shown;
  shown.kept = true;
  shown.text = typed;
  m_result.SetShownAnswer(std::move(shown));
}

void CFibQuestionPage::RegisterResult() { StoreQuestionResult(m_pBook, m_result); }

void CFibQuestionPage::DisableInTest() {
  if (!InTest() || CQuestionResult::IsReviewMode()) return;
  m_bDisabled = true;
  if (m_pWindow) m_pWindow->DisableAll();
}

void CFibQuestionPage::Select(int32_t answer) { m_sequence.Select(answer, &m_question.m_answers[static_cast<size_t>(answer)]); }

void CFibQuestionPage::OnOK() {
  // The results are Windows-1252: the answer is kept and compared as they will hold it, and the
  // learner is told first when that is not what was typed. The box's modal loop lets timers and
  // posted commands run, and an action among them may leave the page.
  const RecordedText recorded = RecordTypedText(m_pWindow ? m_pWindow->GetTypedText() : std::string());
  if (recorded.replaced || recorded.lost) {
    const std::string shown = m_question.m_nMasked == 1 ? std::string(recorded.text.size(), '*') : recorded.text;
    const std::string line = RecordedTextLine("Answer", shown);
    const std::shared_ptr<const bool> alive = Alive();
    const bool goOn = ConfirmRecordedLetters(recorded.lost ? line : std::string(), recorded.lost ? std::string() : line);
    if (!*alive || !goOn) return;
  }
  const std::string& entry = recorded.text;
  KeepTypedText(entry);
  const std::string typed = platform::Cp1252Upper(entry);
  const int32_t i = FindMatchingFibAnswer(m_question, typed);
  if (i > 0) {
    CQuestionAnswer& answer = m_question.m_answers[static_cast<size_t>(i)];
    switch (answer.m_nType) {
      case kAnswerCorrect:
        m_result.ScoreAnswer(answer.m_nPoints);
        m_result.SetValue(typed);
        RegisterResult();
        DisableInTest();
        Select(i);
        break;
      case kAnswerSurvey:
        m_result.UseTry();
        RegisterResult();
        // The answer's actions may run again on the next entry.
        m_sequence.Select(i, &answer);
        m_sequence.ResetSelected();
        Select(i);
        break;
      case 3:
        m_result.UseTry();
        m_result.SetValue(typed);
        RegisterResult();
        DisableInTest();
        Select(i);
        break;
      default:
        // An Incorrect answer among the accepted ones is left unsettled: nothing is scored or
        // selected, only the timers start.
        break;
    }
    m_sequence.Start();
    return;
  }
  const int32_t triesLeft = m_result.UseTry();
  m_result.SetValue(typed);
  if (triesLeft > 0) {
    // The box's modal loop lets timers and posted commands run, and an action among them may
    // leave the page: the book has the used try before the box opens, and a question gone with
    // the page is not touched again.
    RegisterResult();
    if (!m_pWindow) return;
    const std::shared_ptr<const bool> alive = Alive();
    m_pWindow->ShowMessage(kRetryText, platform::kMbOk, kRetryKey);
    if (!*alive) return;
  } else {
    DisableInTest();
    m_result.SetDone();
    Select(0);
    m_sequence.Start();
  }
  RegisterResult();
}

void CFibQuestionPage::OnTimer(int id) {
  const bool keepRunCounts = InTest() && !CQuestionResult::IsReviewMode();
  m_sequence.OnTimer(id, keepRunCounts);
}

void InstallBlankAndScoreQuestions() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  ChainQuestionChildMaker([](int32_t kind) -> std::unique_ptr<CQuestionChild> {
    if (kind == kQuestionFillInBlank) return std::make_unique<CFibQuestionPage>(nullptr);
    if (kind == kQuestionScoreDisplay) return std::make_unique<CDBScoreDisplay>(nullptr);
    return nullptr;
  });
}
