#pragma once
// The matching question without its window: the learner pairs each left item with a right item;
// when every left item has a partner the pairing is judged at once, scored and stored as a value
// such as "C=C;A=B;B=A;". The window side (two columns of buttons, a light beside each left item
// and the line panel between the columns) implements CMatchWindow; the row arithmetic it needs is
// here as plain values (MatchLayout.h).
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "questions/MatchLayout.h"
#include "questions/QuestionData.h"
#include "questions/QuestionWindowMakers.h"
#include "storage/PageObjects.h"
#include "storage/ScoreRecord.h"

class CNavObjBase;

// What the pairing asks of the window that shows the two columns. Rows are the window's rows
// 0 to 23; items are the record's pairs.
class CMatchWindow {
 public:
  virtual ~CMatchWindow() = default;
  virtual void SetLeftButton(int32_t row, const std::string& text, bool enable) = 0;
  virtual void SetRightButton(int32_t row, const std::string& text, bool enable) = 0;
  // The light of a row: its blink times, then its state (0 off, 1 steady, 2 blinking).
  virtual void SetLightTimes(int32_t row, int32_t onMs, int32_t offMs) = 0;
  virtual void SetLightState(int32_t row, int32_t state) = 0;
  // The line panel: drawn again, or leaving (0) its one-colour drawing of the lines.
  virtual void RepaintLines() = 0;
  virtual void SetNeutral(int32_t neutral) = 0;
  // The answered question in a test: the window and every control in it.
  virtual void DisableAll() = 0;
  // The rows 0 .. pairs - 1 in two columns with their lights and the panel; the rest hidden.
  virtual void LayoutRows(int32_t pairs) = 0;
  // null: the default font; else this font and caption colour (0x00BBGGRR), on the buttons of
  // the first `pairs` rows.
  virtual void ApplyFont(const CFontDescription* font, int32_t colour, int32_t pairs) = 0;
  virtual void SetTransparent(int32_t border) = 0;
};

class CMatchQuestionPage;

using MatchWindowMakers = QuestionWindowMakers<CMatchQuestionPage, CMatchWindow>;
MatchWindowMakers& GetMatchWindowMakers();

// Makes the matching child for host kind 8 (once; other kinds keep their makers).
void InstallMatchQuestions();

class CMatchQuestionPage : public CQuestionChild {
 public:
  static constexpr int32_t kRows = CMatchQuestionData::kMaxPairs;
  static constexpr int32_t kBlinkMs = 200;
  enum : int32_t { kLightOff = 0, kLightSteady = 1, kLightBlinking = 2 };

  explicit CMatchQuestionPage(CQuestionBase* host);
  ~CMatchQuestionPage() override;

  void SetWindow(CMatchWindow* window) { m_pWindow = window; }
  CMatchWindow* GetWindow() const { return m_pWindow; }
  CQuestionBase* GetHost() const { return m_pHost; }
  void SetBook(CNavObjBase* book) { m_pBook = book; }
  void SetView(CModelView* view) { m_pView = view; }

  // CQuestionChild
  BOOL IsHidden() const override { return m_question.m_nHidden ? 1 : 0; }
  std::string GetQuestionName() const override { return m_question.GetGuidText(); }
  BOOL UpdateDataChunk(BOOL save) override;
  BOOL CreateChildWindow(CQuestionBase& host) override;
  void OnHostLoaded(const CRect& client) override;

  // The record's pair count, at least 1 once the defaults are applied.
  int32_t PairCount() const { return std::clamp(m_question.m_nPairCount, 0, kRows); }
  void ApplyDefaults();
  void ShuffleRows();
  void FillButtons();
  void OnLeftButton(int32_t row);
  void OnRightButton(int32_t row);
  void CheckAnswer();
  std::string BuildValueString() const;
  questions::MatchRowInfo GetRowInfo(int32_t row) const;
  void SetupResult();
  void RegisterResult();
  void DisableInTest();

  CMatchQuestionData& Question() { return m_question; }
  CQuestionResult& Result() { return m_result; }
  const std::array<int32_t, kRows>& LeftOrder() const { return m_leftOrder; }
  const std::array<int32_t, kRows>& RightOrder() const { return m_rightOrder; }
  const std::array<int32_t, kRows>& Pairing() const { return m_pairing; }
  int32_t SelectedRow() const { return m_nSelectedRow; }
  bool AllPaired() const { return m_bAllPaired; }
  bool IsDisabled() const { return m_bDisabled; }

 private:
  // The pairing kept with the result, with the rows it was made in, for a later showing of the
  // page; and shown again, judged, when the answered question comes back in a test.
  void KeepPairing();
  void ShowPairingAsKept();
  int32_t RowOfLeft(int32_t item) const;
  int32_t RowOfRight(int32_t item) const;
  void SetLight(int32_t row, int32_t state);
  void RepaintLines();
  bool InTest() const;

  CQuestionBase* m_pHost;
  CMatchWindow* m_pWindow = nullptr;
  CNavObjBase* m_pBook = nullptr;
  CModelView* m_pView = nullptr;
  CMatchQuestionData m_question;
  CQuestionResult m_result;
  std::array<int32_t, kRows> m_pairing{};
  std::array<int32_t, kRows> m_answered{};
  std::array<int32_t, kRows> m_leftOrder{};
  std::array<int32_t, kRows> m_rightOrder{};
  std::array<int32_t, kRows> m_lights{};
  int32_t m_nSelectedRow = -1;
  bool m_bAllPaired = false;
  bool m_bDisabled = false;
};
