#pragma once
// A fill-in-the-blank question without its window: the typed text is upper-cased and compared
// with the accepted answers 1 to 31 (exactly, as a wildcard pattern or as a regular expression);
// the first that matches decides points, tries, the stored value and whose actions run. A wrong
// entry costs a try. The window side (an entry and OK) implements CFibWindow; actions and timers
// go through the shared CAnswerActionSequence.
#include <cstdint>
#include <string>

#include "questions/AnswerActionSequence.h"
#include "questions/QuestionData.h"
#include "questions/QuestionWindowMakers.h"
#include "storage/PageObjects.h"
#include "storage/ScoreRecord.h"

class CNavObjBase;

// Match modes of the record (variable 9601).
enum : int32_t { kFibMatchExact = 0, kFibMatchWildcard = 1, kFibMatchRegex = 2 };

// The answer among 1 to 31 that the typed text (upper case already) matches first; -1 for none.
// Answers are upper-cased before the comparison, blanks are never trimmed, an empty answer ends
// the search and an empty typed text matches nothing. Regular-expression answers share one
// step budget (see CRegexMatcher); stepsTaken, when given, gets what they spent together.
int32_t FindMatchingFibAnswer(const CFibQuestionData& question, const std::string& typedUpper,
                              int64_t* stepsTaken = nullptr);

// What the rules ask of the window with the entry and OK.
class CFibWindow {
 public:
  virtual ~CFibWindow() = default;
  // What the learner typed (UTF-8, every letter as typed), not what a masked entry shows.
  virtual std::string GetTypedText() const = 0;
  // The entry shows text (Windows-1252), as if the learner had typed it.
  virtual void SetEntryText(const std::string& text) = 0;
  // 1: the entry shows an asterisk for every character.
  virtual void SetMasked(bool masked) = 0;
  // null: the default font; else this font and text colour (0x00BBGGRR) for entry and OK.
  virtual void ApplyFont(const CFontDescription* font, int32_t colour) = 0;
  // The finished question in a test: the window and every control in it.
  virtual void DisableAll() = 0;
  // A confirmation box remembered under key.
  virtual void ShowMessage(const std::string& text, uint32_t type, const std::string& key) = 0;
};

// Makes the children of host kinds 1 (fill in the blank) and 7 (score display), once; other
// kinds keep their makers.
void InstallBlankAndScoreQuestions();

class CFibQuestionPage;
using FibWindowMakers = QuestionWindowMakers<CFibQuestionPage, CFibWindow>;
FibWindowMakers& GetFibWindowMakers();

class CFibQuestionPage : public CQuestionChild {
 public:
  static constexpr int32_t kAnswerCount = CFibQuestionData::kMaxAnswers;
  static constexpr const char* kRetryText = "Incorrect Answer, Try Again.";
  static constexpr const char* kRetryKey = "FIBRetry";

  explicit CFibQuestionPage(CQuestionBase* host);
  ~CFibQuestionPage() override;

  void SetWindow(CFibWindow* window) { m_pWindow = window; }
  CFibWindow* GetWindow() const { return m_pWindow; }
  CQuestionBase* GetHost() const { return m_pHost; }
  void SetTimers(CQuestionTimers* timers) { m_sequence.SetTimers(timers); }
  void SetActionRunner(CAnswerActionRunner* runner) { m_sequence.SetActionRunner(runner); }
  void SetBook(CNavObjBase* book) { m_pBook = book; }
  void SetView(CModelView* view);

  // CQuestionChild
  BOOL IsHidden() const override { return m_question.m_nHidden ? 1 : 0; }
  std::string GetQuestionName() const override { return m_question.GetGuidText(); }
  BOOL UpdateDataChunk(BOOL save) override;
  BOOL CreateChildWindow(CQuestionBase& host) override;
  void OnHostLoaded(const CRect& client) override;

  // The learner confirmed the entry (OK or Enter).
  void OnOK();
  void OnTimer(int id);
  void OnMediaNotify() override { m_sequence.OnMediaNotify(); }

  CFibQuestionData& Question() { return m_question; }
  CQuestionResult& Result() { return m_result; }
  // The answer whose actions the timers run; -1 for none.
  int32_t SelectedAnswer() const { return m_sequence.Selected(); }
  bool IsDisabled() const { return m_bDisabled; }

 private:
  void SetupResult();
  void RegisterResult();
  void DisableInTest();
  // The text confirmed last, as typed, kept with the result for a later showing of the page.
  void KeepTypedText(const std::string& typed);
  void Select(int32_t answer);
  bool InTest() const;

  CQuestionBase* m_pHost;
  CFibWindow* m_pWindow = nullptr;
  CNavObjBase* m_pBook = nullptr;
  CModelView* m_pView = nullptr;
  CFibQuestionData m_question;
  CQuestionResult m_result;
  bool m_bDisabled = false;
  CAnswerActionSequence m_sequence;
};
