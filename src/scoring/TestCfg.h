#pragma once
// A test configuration: which books of a course a test draws its questions from, how many each
// gives and in which order, and how the test behaves at its start and end. It is kept in the
// course as a small text sub-file (".TST"), one value a line. Loading takes the three formats
// that were ever written; saving always writes the newest.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "storage/Guid.h"

class CPmtFile;

// Question orders of a book row.
enum : int32_t { kTestOrderForward = 0, kTestOrderRandom = 1, kTestOrderUserDriven = 2 };

// The longest book file name and book name a row holds.
inline constexpr size_t kTestCfgNameMax = 256;

inline constexpr char kTestCfgTagV0[] = "{459FD4D1-B21E-11d2-8AED-204C4F4F5020}";
inline constexpr char kTestCfgTagV1[] = "{459FD4D2-B21F-11d3-8AEE-204C4F4F5021}";
inline constexpr char kTestCfgTagV2[] = "{459FD4D3-B21F-11d4-8AEE-204C4F4F5022}";

class CTestCfgElement {
 public:
  virtual ~CTestCfgElement() = default;

  int32_t GetInclude() const { return m_nInclude; }
  int32_t GetQuestionTotal() const { return m_nQuestionTotal; }
  int32_t GetToBeAsked() const { return m_nToBeAsked; }
  int32_t GetOrder() const { return m_nOrder; }
  const std::string& GetBookFile() const { return m_strBookFile; }
  const std::string& GetBookName() const { return m_strBookName; }
  void SetInclude(int32_t include) { m_nInclude = include; }
  void SetQuestionTotal(int32_t total) { m_nQuestionTotal = total; }
  void SetToBeAsked(int32_t count) { m_nToBeAsked = count; }
  void SetOrder(int32_t order) { m_nOrder = order; }
  // Longer texts are cut to kTestCfgNameMax characters.
  void SetBookFile(const std::string& name);
  void SetBookName(const std::string& name);

 private:
  int32_t m_nInclude = 0;
  std::string m_strBookFile;
  std::string m_strBookName;
  int32_t m_nQuestionTotal = 0;
  int32_t m_nToBeAsked = 0;
  int32_t m_nOrder = kTestOrderForward;
};

class CTestCfg {
 public:
  CTestCfg();
  virtual ~CTestCfg() = default;
  CTestCfg(const CTestCfg&) = default;
  CTestCfg& operator=(const CTestCfg&) = default;

  void SetCourseFile(CPmtFile* pmt) { m_pPmtFile = pmt; }
  CPmtFile* GetCourseFile() const { return m_pPmtFile; }

  // Replaces the configuration by the sub-file's; false when it cannot be opened, its first line
  // is no known format, or reading fails (the rows read so far stay).
  BOOL Load(const std::string& subfileName);
  // Writes the newest format; an empty name means the one last loaded or saved.
  BOOL Save(const std::string& subfileName = std::string());
  // The text Save writes.
  std::string Format() const;

  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(const std::string& title) { m_strTitle = title; }
  const std::string& GetSubfileName() const { return m_strSubfileName; }
  CTestCfgElement GetElement(int32_t i) const { return m_elements.at(static_cast<size_t>(i)); }
  // The first row whose book file name is exactly this text; -1 when none.
  int32_t FindElement(const std::string& bookFile) const;

  int32_t Add(const CTestCfgElement& element);
  void SetAt(int32_t i, const CTestCfgElement& element) { m_elements.at(static_cast<size_t>(i)) = element; }
  void RemoveAt(int32_t i) { m_elements.erase(m_elements.begin() + i); }
  void RemoveAll() { m_elements.clear(); }
  int32_t GetSize() const { return static_cast<int32_t>(m_elements.size()); }
  bool IsEmpty() const { return m_elements.empty(); }

  int32_t m_nRestrictToUsers = 0;
  int32_t m_nShowScoreDialog = 0;
  int32_t m_nAllowReview = 0;
  int32_t m_nShowCertificate = 0;
  double m_dMinimumPercent = 0.0;
  int32_t m_nCertificateBookId = -1;
  CGuid m_certificateGuid;
  std::string m_strCertificatePageName;

 private:
  std::vector<CTestCfgElement> m_elements;
  CPmtFile* m_pPmtFile = nullptr;
  std::string m_strSubfileName;
  std::string m_strTitle;
};
