// The learner login's rules, apart from its window: the field configuration, the layout of the
// shown rows, when OK may be pressed and the check against the course's user list.
#include "foundation/AppMessageBox.h"
#include "foundation/TypedLetters.h"
#include "platform/UpperCase.h"
#include "scoring/TestDialogs.h"

namespace {

constexpr uint32_t kMsgAccessDenied = 183201;
constexpr uint32_t kMsgNoIdentifyingField = 183202;

// Names are Windows-1252 bytes, typed and listed alike: "MÜLLER" is "Müller" whatever the
// process locale says.
bool SameTextNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && platform::Cp1252Upper(a) == platform::Cp1252Upper(b);
}

}  // namespace

CLoginList& CLoginDlg::FieldConfig() {
  static CLoginList config;
  return config;
}

std::vector<std::string> CLoginDlg::DefaultFieldConfig() {
  return {
      CLoginList::BuildLoginLine({"First Name", "Last Name", "Department", "ID Number", "Field Five", "Field Six",
                                  "Field Seven", "Field Eight"}),
      CLoginList::BuildLoginLine({"1", "1", "1", "1"}),
      CLoginList::BuildLoginLine({"1", "1", "1", "1"}),
      CLoginList::BuildLoginLine({"0", "0", "0", "0"}),
  };
}

BOOL CLoginDlg::ReadFieldConfig() {
  CLoginList& config = FieldConfig();
  if (config.ReadFromCourse(m_pPmtFile, kLoginConfigName) && config.GetSize() == 4) return 1;
  config.RemoveAll();
  for (const std::string& line : DefaultFieldConfig()) config.Add(line);
  return 0;
}

bool CLoginDlg::IsRequired(int32_t field) const { return !FieldConfig().GetField(1, field).empty(); }
bool CLoginDlg::IsShown(int32_t field) const { return !FieldConfig().GetField(2, field).empty(); }
bool CLoginDlg::IsMasked(int32_t field) const { return FieldConfig().GetField(3, field) == "1"; }

int32_t CLoginDlg::GetRow(int32_t field) const {
  if (!IsShown(field)) return -1;
  int32_t row = 0;
  for (int32_t i = 0; i < field; ++i)
    if (IsShown(i)) ++row;
  return row;
}

int32_t CLoginDlg::CountHiddenRows() const {
  int32_t hidden = 0;
  for (int32_t i = 0; i < kLoginFieldCount; ++i)
    if (!IsShown(i)) ++hidden;
  return hidden;
}

CLoginDlg::OpenResult CLoginDlg::OnInitDialog() {
  const BOOL configured = ReadFieldConfig();
  // Without its configuration a restricted test still checks its users, with the default fields.
  if (!configured && !IsRestricted()) return kOpenPassOver;
  for (int32_t i = 0; i < kLoginFieldCount; ++i) m_labels[static_cast<size_t>(i)] = FieldConfig().GetField(0, i);
  m_bOkEnabled = false;
  if (IsRestricted() && !HasIdentifyingField()) {
    // Every user line would match whatever is typed: the restriction would admit anyone.
    AppMessageBox(kMsgNoIdentifyingField, kLoginNoIdentifyingField, platform::kMbOk | platform::kMbIconStop);
    return kOpenDenied;
  }
  if (CountHiddenRows() < kLoginFieldCount) return kOpenShow;
  if (!IsRestricted()) return kOpenPassOver;
  // Nothing could be typed to match a user.
  AppMessageBox(kMsgAccessDenied, "Access Denied.", platform::kMbOk | platform::kMbIconStop);
  return kOpenDenied;
}

void CLoginDlg::SetValue(int32_t field, const std::string& value) {
  m_values.at(static_cast<size_t>(field)) = value.substr(0, kMaxValueLength);
  m_replaced.at(static_cast<size_t>(field)) = m_lost.at(static_cast<size_t>(field)) = false;
}

void CLoginDlg::SetTypedValue(int32_t field, const std::string& utf8) {
  const RecordedText recorded = RecordTypedText(utf8);
  SetValue(field, recorded.text);
  m_replaced.at(static_cast<size_t>(field)) = recorded.replaced;
  m_lost.at(static_cast<size_t>(field)) = recorded.lost;
}

// The shown, unmasked fields (those the results record) with letters of that kind, one line
// each: the field's name and its value as recorded.
std::string CLoginDlg::RecordedLines(const std::vector<bool>& which) const {
  std::string lines;
  for (int32_t i = 0; i < kLoginFieldCount; ++i)
    if (which[static_cast<size_t>(i)] && IsShown(i) && !IsMasked(i))
      lines += RecordedTextLine(GetLabel(i), GetValue(i));
  return lines;
}

void CLoginDlg::OnFieldChange() {
  m_bOkEnabled = true;
  for (int32_t i = 0; i < kLoginFieldCount; ++i)
    if (IsRequired(i) && (!IsShown(i) || GetValue(i).empty())) m_bOkEnabled = false;
}

bool CLoginDlg::HasIdentifyingField() const {
  for (int32_t i = 0; i < kLoginFieldCount; ++i)
    if (IsRequired(i)) return true;
  return false;
}

BOOL CLoginDlg::CheckUserList() {
  if (!IsRestricted()) return 1;
  if (!HasIdentifyingField()) return 0;
  // An empty value identifies nobody, whatever empty line the list may hold.
  for (int32_t i = 0; i < kLoginFieldCount; ++i)
    if (IsRequired(i) && GetValue(i).empty()) return 0;
  CLoginList users;
  users.ReadFromCourse(m_pPmtFile, kLoginUsersName);
  for (int32_t line = 0; line < users.GetSize(); ++line) {
    bool match = true;
    for (int32_t i = 0; i < kLoginFieldCount && match; ++i)
      if (IsRequired(i) && !SameTextNoCase(GetValue(i), users.GetField(line, i))) match = false;
    if (match) return 1;
  }
  return 0;
}

void CLoginDlg::CollectValues() {
  for (int32_t i = 0; i < kLoginFieldCount; ++i) m_fields.push_back(IsMasked(i) ? std::string() : GetValue(i));
}

CLoginDlg::OkResult CLoginDlg::OnOK() {
  ReadFieldConfig();
  // The results are Windows-1252: a name is never changed there without a word.
  if (!ConfirmRecordedLetters(RecordedLines(m_lost), RecordedLines(m_replaced))) return kOkRetry;
  if (CheckUserList()) {
    m_fields.clear();
    CollectValues();
    return kOkAccepted;
  }
  const int answer =
      AppMessageBox(kMsgAccessDenied, "Access Denied.", platform::kMbOkCancel | platform::kMbIconStop);
  return answer == platform::kIdCancel ? kOkRetry : kOkRefused;
}
