#pragma once
// The learner login shown when a test starts, and the dialogs of its end: the questions left, the
// score. The view sets them up and runs them modally; what they show comes from a presenter that
// the window layer installs per dialog. Without a presenter a dialog is answered like a message
// box without a person (CORVANE_AUTO_ANSWER, else its default button) and logged.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/NavObj.h"
#include "storage/ScoreRecord.h"

class CPmtFile;

class CLoginDlg {
 public:
  static constexpr int kTemplateId = 137;

  void SetCompoundFile(CPmtFile* pmt) { m_pPmtFile = pmt; }
  void SetTitle(const std::string& title) { m_strTitle = title; }
  void SetLoginSetting(int32_t setting) { m_nLoginSetting = setting; }
  CPmtFile* GetCompoundFile() const { return m_pPmtFile; }
  const std::string& GetTitle() const { return m_strTitle; }
  int32_t GetLoginSetting() const { return m_nLoginSetting; }

  // 1 (OK) when the learner logged in; the learner's fields are then in GetLearnerFields. Any
  // other result: the login failed or was cancelled.
  int DoModal();
  const std::vector<std::string>& GetLearnerFields() const { return m_fields; }
  // For the presenter: what the learner entered.
  void SetLearnerFields(std::vector<std::string> fields) { m_fields = std::move(fields); }

  using Presenter = std::function<int(CLoginDlg&)>;
  static void SetPresenter(Presenter presenter);

 private:
  CPmtFile* m_pPmtFile = nullptr;
  std::string m_strTitle;
  int32_t m_nLoginSetting = 0;
  std::vector<std::string> m_fields;
};

// "Score": the result of a test.
class CScoreDlg {
 public:
  static constexpr int kTemplateId = 240;

  explicit CScoreDlg(const CScoreRecord* record) : m_pRecord(record) {}
  const CScoreRecord* GetScoreRecord() const { return m_pRecord; }
  int DoModal();

  using Presenter = std::function<int(CScoreDlg&)>;
  static void SetPresenter(Presenter presenter);

 private:
  const CScoreRecord* m_pRecord;
};

// "Questions Left": how many questions are still open; run modally it returns 1 when the learner
// chooses to end the test.
class CQuestionsLeftDlg {
 public:
  static constexpr int kTemplateId = 278;

  CQuestionsLeftDlg(const CScoreRecord* record, CNavObjArray* books) : m_pRecord(record), m_pBooks(books) {}
  // Results that are not done yet.
  int32_t CountUnanswered() const;
  const CScoreRecord* GetScoreRecord() const { return m_pRecord; }
  CNavObjArray* GetBooks() const { return m_pBooks; }
  int DoModal();

  using Presenter = std::function<int(CQuestionsLeftDlg&)>;
  static void SetPresenter(Presenter presenter);

 private:
  const CScoreRecord* m_pRecord;
  CNavObjArray* m_pBooks;
};
