#pragma once
// The multiple-choice family (multiple choice, true/false, ordered, multiple multiple choice)
// without its window: the answering rules, the display order, the result kept in the book's
// score record and the chosen answer's actions (CAnswerActionSequence). The window side (a grid
// of 24 answer buttons) implements CChoiceWindow; actions go through a CAnswerActionRunner and
// the two timers through CQuestionTimers, so the rules run the same with fakes in tests.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "questions/AnswerActionSequence.h"
#include "questions/QuestionData.h"
#include "questions/QuestionWindowMakers.h"
#include "storage/PageObjects.h"
#include "storage/ScoreRecord.h"

class CNavObjBase;

// What the rules ask of the window that shows the answers.
class CChoiceWindow {
 public:
  virtual ~CChoiceWindow() = default;
  virtual void SetCaption(int32_t position, const std::string& text) = 0;
  virtual void EnableButton(int32_t position, bool enable) = 0;
  virtual bool IsButtonEnabled(int32_t position) const = 0;
  // The finished question in a test: the window and every control in it.
  virtual void DisableAll() = 0;
  // The learner's own answer among greyed buttons: drawn pushed in on its face colour (chosen),
  // or like the other greyed buttons.
  virtual void ShowChosen(int32_t position, bool chosen) = 0;
  // The first count buttons fill a grid of that many columns; the others are hidden.
  virtual void Arrange(int32_t count, int32_t columns) = 0;
  // null: the buttons' default font; else this font and caption colour (0x00BBGGRR).
  virtual void ApplyFont(const CFontDescription* font, int32_t colour) = 0;
  virtual void SetTransparent(int32_t transparent, int32_t border) = 0;
  // A message box (key empty) or a confirmation box remembered under key.
  virtual void ShowMessage(const std::string& text, uint32_t type, const std::string& key) = 0;
  virtual void Beep() = 0;
};

class CMCQuestionPage;

using ChoiceWindowMakers = QuestionWindowMakers<CMCQuestionPage, CChoiceWindow>;
ChoiceWindowMakers& GetChoiceWindowMakers();

// Makes the family's children for host kinds 0, 4, 5 and 6 (once; other kinds keep their
// makers).
void InstallChoiceQuestions();

class CMCQuestionPage : public CQuestionChild {
 public:
  static constexpr int32_t kButtonCount = CMCQuestionData::kMaxAnswers;
  // Timer 1 performs the next action, timer 2 counts the running feedback's seconds.
  static constexpr int kSequenceTimer = CAnswerActionSequence::kSequenceTimer;
  static constexpr int kSequencePeriod = CAnswerActionSequence::kSequencePeriod;
  static constexpr int kTickTimer = CAnswerActionSequence::kTickTimer;
  static constexpr int kTickPeriod = CAnswerActionSequence::kTickPeriod;
  static constexpr const char* kRetryText = "Incorrect Answer, Try Again.";
  static constexpr const char* kRetryKey = "MCRetry";

  // kind: host kind 0, 4, 5 or 6; the family member follows from it.
  CMCQuestionPage(int32_t kind, CQuestionBase* host);
  ~CMCQuestionPage() override;

  // The family member of a host kind (0 MC, 1 true/false, 2 ordered, 3 multiple multiple);
  // -1 for a kind outside the family.
  static int32_t MemberOfKind(int32_t kind);

  void SetWindow(CChoiceWindow* window) { m_pWindow = window; }
  CChoiceWindow* GetWindow() const { return m_pWindow; }
  CQuestionBase* GetHost() const { return m_pHost; }
  void SetTimers(CQuestionTimers* timers) { m_sequence.SetTimers(timers); }
  void SetActionRunner(CAnswerActionRunner* runner) { m_sequence.SetActionRunner(runner); }
  void SetBook(CNavObjBase* book) { m_pBook = book; }
  void SetView(CModelView* view) {
    m_pView = view;
    m_sequence.SetContext(m_pView, m_pHost);
  }

  // CQuestionChild
  BOOL IsHidden() const override { return m_question.m_nHidden ? 1 : 0; }
  std::string GetQuestionName() const override { return m_question.GetGuidText(); }
  void SelectAnswerByText(const std::string& answer) override { SelectAnswerById(answer); }
  BOOL UpdateDataChunk(BOOL save) override;
  // Takes the host's view and names the question; the window itself is the window side's.
  BOOL CreateChildWindow(CQuestionBase& host) override;
  // The question window goes inside the host's frame.
  void OnHostLoaded(const CRect& client) override;

  // A press of button position p (byPosition 1) or of answer index p (0).
  void OnAnswer(int32_t p, BOOL byPosition);
  void SelectAnswerById(const std::string& id);
  BOOL IsAnswerEnabled(const std::string& id);
  std::string GetAnswerText(int32_t index, BOOL bare) const override;
  int32_t GetAnswerCount() const override { return m_question.UsedAnswers(); }
  BOOL IsCorrectAnswer(int32_t a);
  BOOL RegisterResult();
  void UpdateScoreEntry();
  void ShuffleAnswers(int32_t count);
  void OnTimer(int id);
  void OnMediaNotify() override;

  // The page export (the publishing side; nothing in the player writes pages). name is the
  // object name every element id and script identifier of the question is made from: answer i
  // is name"A"i, its DIV name"A"i"D".
  // The answer buttons, their applets and (randomized) the script that shuffles their places.
  void WriteHtmlBody(CFile* file, const std::string& name, int32_t dx, int32_t dy, int32_t zIndex);
  // The functions that enable, disable and score the answers through the course's script library.
  void WriteHtmlScript(CFile* file, const std::string& name);
  void WriteOnLoad(CFile* file, const std::string& name) const;
  void WriteActionScripts(CFile* file, const std::string& name, const std::string& text);
  // "name"A"p"()" for the button position p that shows the answer of that identity; an empty text
  // (after "Can't find associated answer.") when no answer has it.
  std::string GetAnswerScriptCall(const std::string& name, const std::string& answerId) const;
  // The question key the library's functions take: the GUID text in braces with underscores, the
  // question's book's index among the course's books (2 hex digits) and the index of the page
  // holding the result in that book (4 hex digits), each 0 when not found.
  std::string GetHtmlId() const;
  // Where button position p sits in the host's client area: the question window's grid, 10
  // pixels inside the host on every side.
  CRect GetButtonRect(int32_t position) const;
  std::string GetAnswerScriptName(const std::string& prefix, const std::string& answer) const override {
    return GetAnswerScriptCall(prefix, answer);
  }
  void ExportOnLoad(CFile* file, const std::string& name) const override { WriteOnLoad(file, name); }

  int32_t GetMember() const { return m_nMember; }
  CMCQuestionData& Question() { return m_question; }
  CQuestionResult& Result() { return m_result; }
  const std::array<int32_t, kButtonCount>& DisplayOrder() const { return m_order; }
  int32_t CurrentAnswer() const { return m_sequence.Selected(); }
  int32_t SequencePosition() const { return m_nSequencePos; }
  bool IsFinished() const { return m_bFinished; }
  // Whether answer a is one the learner chose: a press that left its button greyed.
  bool IsChosen(int32_t a) const { return a >= 0 && a < kButtonCount && m_chosen[static_cast<size_t>(a)]; }

 private:
  void Finish();
  void ClearCurrentAnswer();
  // A box of the answer handler. Its modal loop lets timers and posted commands run, and an
  // action among them may leave the page: false when this question went with it, and the handler
  // must return without touching anything of it.
  bool ShowBox(const char* text, uint32_t type, const std::string& key);
  void ShowCaptions();
  void EnableAnswers();
  void RecordChoice(int32_t a);
  // Scores a sum at the end of the ordered and multiple-multiple rules. A result without tries
  // left takes no points, unless the press at hand is the one that used the last try (its
  // points were gathered on that try).
  void ScoreSum(bool pressUsedLastTry = false);
  int32_t CountCorrectAnswers() const;
  void ReportMissingAnswer() const;
  // The answers a question needs in the browser: 1, the answer count (ordered) or the correct
  // answers (multiple multiple choice).
  int32_t NeededCount() const;
  bool InTest() const;
  void SelectAnswer(int32_t a);
  // A press of position p for answer a that left its button greyed made a one of the learner's
  // answers: it keeps the chosen look, and the result keeps it for a later showing of the page.
  void NoteChosen(int32_t p, int32_t a);
  void ClearChosen();
  void KeepShownAnswer();
  // The finished question shown again in a test: the answers in the places they were answered in,
  // the chosen ones told apart.
  void ShowAnsweredAsKept();

  int32_t m_nMember;
  CQuestionBase* m_pHost;
  CChoiceWindow* m_pWindow = nullptr;
  CNavObjBase* m_pBook = nullptr;
  CModelView* m_pView = nullptr;
  CMCQuestionData m_question;
  CQuestionResult m_result;
  std::array<int32_t, kButtonCount> m_order{};
  int32_t m_nSequencePos = 0;
  int32_t m_nPointsSum = 0;
  int32_t m_nCorrectCount = -1;
  // Ordered: a wrong press with tries left waits for the due answer's actions, then the
  // sequence starts over.
  bool m_bRestartPending = false;
  bool m_bFinished = false;
  std::array<bool, kButtonCount> m_chosen{};
  CAnswerActionSequence m_sequence;
};
