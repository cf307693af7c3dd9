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
#include "scoring/LoginList.h"

class CPmtFile;

// "Login": up to eight fields whose names, visibility, required state and masking come from the
// course's field configuration ("login_config.txt"). A restricted test admits only learners whose
// required fields match a line of the course's user list ("login.txt"); the required fields are
// what identifies a user, so a restricted test whose configuration requires none does not start. The window calls
// OnInitDialog when it opens, OnFieldChange after every edit and OnOK for its OK button.
// What a restricted test says when its login could not tell one user from another.
inline constexpr char kLoginNoIdentifyingField[] =
    "This test is open to listed users only, but its login marks no field as required, so no user "
    "can be identified. The test cannot start.";

class CLoginDlg {
 public:
  static constexpr int kTemplateId = 137;
  static constexpr int kDocumentNameId = 1150;
  static constexpr int kEditIds[kLoginFieldCount] = {945, 639, 645, 650, 656, 661, 665, 669};
  static constexpr int kLabelIds[kLoginFieldCount] = {557, 568, 579, 590, 597, 609, 622, 629};
  static constexpr size_t kMaxValueLength = 80;

  void SetCompoundFile(CPmtFile* pmt) { m_pPmtFile = pmt; }
  void SetTitle(const std::string& title) { m_strTitle = title; }
  void SetLoginSetting(int32_t setting) { m_nLoginSetting = setting; }
  CPmtFile* GetCompoundFile() const { return m_pPmtFile; }
  const std::string& GetTitle() const { return m_strTitle; }
  int32_t GetLoginSetting() const { return m_nLoginSetting; }
  bool IsRestricted() const { return m_nLoginSetting != 0; }

  // 1 (OK) when the learner logged in; the learner's fields are then in GetLearnerFields. Any
  // other result: the login failed or was cancelled.
  int DoModal();
  const std::vector<std::string>& GetLearnerFields() const { return m_fields; }
  // For the presenter: what the learner entered.
  void SetLearnerFields(std::vector<std::string> fields) { m_fields = std::move(fields); }

  using Presenter = std::function<int(CLoginDlg&)>;
  static void SetPresenter(Presenter presenter);

  // The field configuration the program shares: four lines of names, Required, Show and
  // Password flags.
  static CLoginList& FieldConfig();
  static std::vector<std::string> DefaultFieldConfig();
  // Reads the course's configuration into FieldConfig; when it cannot be read or does not hold
  // exactly four lines, FieldConfig becomes the default and the answer is false. Nothing is
  // written back: the player never writes into the course.
  BOOL ReadFieldConfig();

  // What the opening decided.
  enum OpenResult { kOpenShow, kOpenPassOver, kOpenDenied };
  // Reads the configuration and takes the labels from it. Pass over (end with OK, no values) for
  // an unrestricted test without a readable configuration or without a shown field; a restricted
  // test shows the default fields in the first case and is refused ("Access Denied.") in the
  // second. OK starts disabled.
  OpenResult OnInitDialog();
  const std::string& GetLabel(int32_t field) const { return m_labels.at(static_cast<size_t>(field)); }
  bool IsRequired(int32_t field) const;
  // At least one field is required: only then can a line of the user list name one learner.
  bool HasIdentifyingField() const;
  bool IsShown(int32_t field) const;
  bool IsMasked(int32_t field) const;
  // The row a shown field takes once the hidden ones above it moved up; -1 for a hidden field.
  int32_t GetRow(int32_t field) const;
  int32_t CountHiddenRows() const;

  const std::string& GetValue(int32_t field) const { return m_values.at(static_cast<size_t>(field)); }
  // Keeps at most kMaxValueLength characters.
  void SetValue(int32_t field, const std::string& value);
  // What the learner typed (UTF-8), kept as the results can hold it: a letter Windows-1252 lacks
  // as its nearest letter (RecordTypedText), else '?'. OnOK tells of either.
  void SetTypedValue(int32_t field, const std::string& utf8);
  // OK is enabled exactly when every required field is shown and holds a value.
  void OnFieldChange();
  bool IsOkEnabled() const { return m_bOkEnabled; }

  // Whether the typed values admit the learner (always for an unrestricted test).
  BOOL CheckUserList();
  // Appends the eight values to the learner's fields, field 1 first; masked fields stay empty,
  // so a password never reaches the score record.
  void CollectValues();
  enum OkResult { kOkAccepted, kOkRefused, kOkRetry };
  // First the letters a shown, unmasked field cannot record: a letter without a near one sends
  // the learner back to the fields; letters recorded as near ones are shown as they will read,
  // and Cancel goes back to change them. Then accepted: the values are collected and the dialog
  // ends with OK. Otherwise "Access Denied." asks: OK ends the dialog with Cancel (refused),
  // Cancel returns to it with the values kept.
  OkResult OnOK();

 private:
  std::string RecordedLines(const std::vector<bool>& which) const;

  CPmtFile* m_pPmtFile = nullptr;
  std::string m_strTitle;
  int32_t m_nLoginSetting = 0;
  std::vector<std::string> m_fields;
  std::vector<std::string> m_values = std::vector<std::string>(kLoginFieldCount);
  // Per field: a letter was recorded as a near one; a letter could not be recorded at all.
  std::vector<bool> m_replaced = std::vector<bool>(kLoginFieldCount);
  std::vector<bool> m_lost = std::vector<bool>(kLoginFieldCount);
  std::vector<std::string> m_labels = {"First Name", "Last Name",  "Department",  "ID Number",
                                       "Field Five", "Field Six", "Field Seven", "Field Eight"};
  bool m_bOkEnabled = false;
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
