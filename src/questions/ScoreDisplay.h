#pragma once
// The score display (host kind 7) without its window: one read-only line listing, separated by
// ", ", the items of the running test's score that the author switched on. Outside a test it
// reads "No Test Nav Object". The line is made at each load and stays as it is while the page
// is shown.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/FontDescription.h"
#include "questions/QuestionWindowMakers.h"
#include "storage/PageObjects.h"

class CNavObjBase;
class CScoreRecord;

// The show flags, by their place after variable 202001.
enum ScoreItem : int32_t {
  kScoreElapsed = 0,
  kScoreAnsweredCorrectly = 1,
  kScoreLogin1 = 2,  // to kScoreLogin1 + 7
  kScoreFileName = 10,
  kScorePercent = 11,
  kScorePoints = 12,
  kScoreSeen = 13,
  kScoreStartTime = 14,
  kScoreTimeLimit = 15,
  kScoreTitle = 16,
  kScoreTotalQuestions = 17,
  kScoreItemCount = 18,
};
inline constexpr int32_t kScoreFirstFlagVar = 202001;
inline constexpr int32_t kScoreFontVar = 202019;
inline constexpr const char* kNoTestText = "No Test Nav Object";

using ScoreFlags = std::array<int32_t, kScoreItemCount>;

// "12 Minutes, 05 Seconds" under an hour, "02 Hours, 12 Minutes, 05 Seconds" under a day, and
// the whole hours from a day on ("25 Hours, 07 Minutes, 03 Seconds").
std::string FormatScoreElapsed(int64_t seconds);
// As the elapsed time below a day; from a day on "1 Days, 01 Hours, 07 Minutes, 03 Seconds".
std::string FormatScoreTimeLimit(int64_t seconds);
// The local date and time as the Score window writes it (LongTimeText), whatever the locale.
std::string FormatScoreStartTime(int64_t secondsSince1970);
// The line: "No Test Nav Object" without a score record, else the switched-on items that hold
// something.
std::string ComposeScoreText(const ScoreFlags& flags, const CScoreRecord* record);

// The book of the running test, as the view knows it; the application installs the query at
// start-up. Without one, or when it answers null, no test runs and the line says so.
using TestBookQuery = std::function<CNavObjBase*(const CModelView& view)>;
void SetTestBookQuery(TestBookQuery query);

// What the rules ask of the window with the line.
class CScoreDisplayWindow {
 public:
  virtual ~CScoreDisplayWindow() = default;
  virtual void SetText(const std::string& text) = 0;
  // The face "Default" means the default font.
  virtual void ApplyFont(const CFontDescription& font) = 0;
};

class CDBScoreDisplay;
using ScoreDisplayMakers = QuestionWindowMakers<CDBScoreDisplay, CScoreDisplayWindow>;
ScoreDisplayMakers& GetScoreDisplayMakers();

class CDBScoreDisplay : public CQuestionChild {
 public:
  explicit CDBScoreDisplay(CQuestionBase* host);
  ~CDBScoreDisplay() override;

  void SetWindow(CScoreDisplayWindow* window) { m_pWindow = window; }
  CScoreDisplayWindow* GetWindow() const { return m_pWindow; }
  void SetView(CModelView* view) { m_pView = view; }

  // CQuestionChild
  BOOL UpdateDataChunk(BOOL save) override;
  BOOL CreateChildWindow(CQuestionBase& host) override;
  void OnHostLoaded(const CRect& client) override;

  ScoreFlags& Flags() { return m_flags; }
  CFontDescription& Font() { return m_font; }
  // The line as the last load made it.
  const std::string& Text() const { return m_strText; }

 private:
  CQuestionBase* m_pHost;
  CScoreDisplayWindow* m_pWindow = nullptr;
  CModelView* m_pView = nullptr;
  ScoreFlags m_flags{};
  CFontDescription m_font;
  std::string m_strText;
};
