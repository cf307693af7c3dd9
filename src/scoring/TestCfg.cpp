#include "scoring/TestCfg.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "foundation/Numbers.h"
#include "foundation/TextUtil.h"
#include "scoring/CourseText.h"

namespace {

// The lines of a configuration as read, one value each; a line that is not there reads as empty.
class CfgLines {
 public:
  explicit CfgLines(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
  bool AtEnd() const { return m_next >= m_lines.size(); }
  std::string Text() { return AtEnd() ? std::string() : m_lines[m_next++]; }
  // A flag is off only when its line starts with the digit 0; an empty line is on.
  int32_t Flag() {
    const std::string line = Text();
    return !line.empty() && line[0] == '0' ? 0 : 1;
  }
  // The leading decimal integer (blanks and a sign may come first); 0 without one.
  int32_t Int() {
    const std::string line = Text();
    errno = 0;
    long long v = std::strtoll(line.c_str(), nullptr, 10);
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) v = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
  }
  double Double() {
    const std::string line = Text();
    // Stored with a point wherever the course was made, read the same whatever the locale.
    return ParsePointDecimal(line.c_str());
  }

 private:
  std::vector<std::string> m_lines;
  size_t m_next = 0;
};

std::string Flag(int32_t value) { return value == 1 ? "1" : "0"; }

}  // namespace

void CTestCfgElement::SetBookFile(const std::string& name) { m_strBookFile = name.substr(0, kTestCfgNameMax); }
void CTestCfgElement::SetBookName(const std::string& name) { m_strBookName = name.substr(0, kTestCfgNameMax); }

CTestCfg::CTestCfg() : m_certificateGuid(1) {}

int32_t CTestCfg::FindElement(const std::string& bookFile) const {
  for (size_t i = 0; i < m_elements.size(); ++i)
    if (m_elements[i].GetBookFile() == bookFile) return static_cast<int32_t>(i);
  return -1;
}

int32_t CTestCfg::Add(const CTestCfgElement& element) {
  m_elements.push_back(element);
  return GetSize() - 1;
}

BOOL CTestCfg::Load(const std::string& subfileName) {
  m_elements.clear();
  std::vector<std::string> read;
  if (!ReadCourseLines(m_pPmtFile, subfileName, read)) return 0;
  CfgLines lines(std::move(read));

  const std::string tag = lines.Text();
  int version;
  if (tag == kTestCfgTagV0)
    version = 0;
  else if (tag == kTestCfgTagV1)
    version = 1;
  else if (tag == kTestCfgTagV2)
    version = 2;
  else
    return 0;

  m_strTitle = lines.Text();
  m_nRestrictToUsers = lines.Flag();
  if (version == 0) {
    // The first format knew no certificate and always offered the score and a review.
    m_nShowCertificate = 0;
    m_nShowScoreDialog = 1;
    m_nAllowReview = 1;
    m_nCertificateBookId = -1;
    m_certificateGuid = CGuid();
    m_strCertificatePageName.clear();
  } else {
    m_nShowCertificate = lines.Flag();
    m_dMinimumPercent = lines.Double();
    m_nShowScoreDialog = lines.Flag();
    m_nAllowReview = lines.Flag();
    m_nCertificateBookId = lines.Int();
    int32_t w[4] = {0, 0, 0, 0};
    w[0] = lines.Int();
    w[1] = lines.Int();
    if (version == 2) {
      w[2] = lines.Int();
      w[3] = lines.Int();
    }
    m_certificateGuid.SetFromInts(w[0], w[1], w[2], w[3]);
    m_strCertificatePageName = lines.Text();
  }

  const int32_t count = lines.Int();
  // A row is only made from lines that are there: a damaged count cannot conjure up rows.
  for (int32_t i = 0; i < count && !lines.AtEnd(); ++i) {
    CTestCfgElement element;
    element.SetInclude(lines.Int());
    element.SetBookFile(lines.Text());
    element.SetBookName(lines.Text());
    element.SetQuestionTotal(lines.Int());
    element.SetToBeAsked(lines.Int());
    element.SetOrder(lines.Int());
    m_elements.push_back(element);
  }
  m_strSubfileName = subfileName;
  return 1;
}

std::string CTestCfg::Format() const {
  int32_t w[4];
  m_certificateGuid.GetAsInts(w[0], w[1], w[2], w[3]);
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  line(kTestCfgTagV2);
  line(m_strTitle);
  line(Flag(m_nRestrictToUsers));
  line(Flag(m_nShowCertificate));
  line(FixedPointText(m_dMinimumPercent, 6));
  line(Flag(m_nShowScoreDialog));
  line(Flag(m_nAllowReview));
  line(FormatText("%i", m_nCertificateBookId));
  for (int32_t word : w) line(FormatText("%i", word));
  line(m_strCertificatePageName);
  line(FormatText("%d", GetSize()));
  for (const CTestCfgElement& e : m_elements) {
    line(FormatText("%d", e.GetInclude()));
    line(e.GetBookFile());
    line(e.GetBookName());
    line(FormatText("%d", e.GetQuestionTotal()));
    line(FormatText("%d", e.GetToBeAsked()));
    line(FormatText("%d", e.GetOrder()));
  }
  return out;
}

BOOL CTestCfg::Save(const std::string& subfileName) {
  const std::string name = subfileName.empty() ? m_strSubfileName : subfileName;
  if (!WriteCourseText(m_pPmtFile, name, Format())) return 0;
  m_strSubfileName = name;
  return 1;
}
