#pragma once
// The temporary book of a running test. A test configuration of the course names the books whose
// questions a test asks; BuildTestBook assembles their question pages into one book that the view
// adds to the book array for the length of the test. Besides the page table of every book it
// carries what the end of the test needs: the pass mark, the certificate page, whether the score
// dialog and a review are offered, the login setting, and who took the test.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/Guid.h"
#include "storage/NavObj.h"

// Test books are told from ordinary books by this end of their title.
inline constexpr char kTestBookTitleEnd[] = "TST";

class CTestBook : public CNavObjBase {
 public:
  explicit CTestBook(CPmtFile* pmt = nullptr, int32_t bookId = -1) : CNavObjBase(pmt, bookId) {}

  double m_dPassMark = 0.0;  // percentage of correct answers that earns the certificate
  int32_t m_nCertificateBookId = -1;
  CGuid m_certificateGuid;
  std::string m_strCertificateText;
  BOOL m_bShowScoreDialog = 0;
  BOOL m_bCertificateConfigured = 0;
  BOOL m_bReviewAllowed = 0;
  int32_t m_nLoginSetting = 0;

  // Stored by the view when the test starts.
  std::vector<std::string> m_learnerNames;
  std::string m_strTestTitle;
  std::string m_strConfigName;
};

// Whether a title is a test book's ("...TST", exact case).
bool IsTestBookTitle(const std::string& title);

// The pages a course keeps for its tests, which no road shows outside them: a test's certificate
// page (shown only at the end of a test the learner passed), the pages of a test book a test
// assembled, and the question pages of the books a test takes its questions from. The other pages
// of such a book are lessons: they stay the learner's to read.
class CTestKeptPages {
 public:
  // Reads the course's test configurations.
  explicit CTestKeptPages(CPmtFile* pmt);

  // Whether page index of the book is a certificate page of one of the course's tests.
  bool IsCertificate(const CNavObjBase& book, int32_t index) const;
  // Whether page index of the book is a page a test asks its questions on: a page of a test book,
  // or a page that holds a scored question and that a book a test takes its questions from lists
  // (matched as the assembly matches its rows: included rows, by the book's exact file name). The
  // page is matched by its book id and GUID, so it is found in whichever book of books lists it.
  // Each page file is read once, quietly: a page that cannot be read holds no question.
  bool IsQuestionOfATest(const CNavObjArray& books, const CNavObjBase& book, int32_t index);

 private:
  struct PageRef {
    int32_t bookId = -1;
    CGuid guid;
  };
  struct ReadPage {
    PageRef page;
    bool holdsQuestion = false;
  };

  CPmtFile* m_pmt = nullptr;
  std::vector<PageRef> m_certificates;
  std::vector<std::string> m_questionBooks;  // file names of the books a test takes its questions from
  std::vector<ReadPage> m_read;
};

// Assembles a new test book over the books of the array (the book is not added to it) through the
// installed assembly; title receives the test's title. None when no test book can be built.
std::unique_ptr<CTestBook> BuildTestBook(CNavObjArray& books, const std::string& configName, CPmtFile* pmt,
                                         std::string& title);

// Reads the test configuration and assembles its test book: the pages of the questions each
// included book gives (Forward, Random or User Driven), the configuration's end-of-test settings
// and the configuration's name as title. None when the configuration cannot be read, or (after
// saying so) when it includes no book or its books hold no question.
std::unique_ptr<CTestBook> AssembleTestBook(CNavObjArray& books, const std::string& configName, CPmtFile* pmt,
                                            std::string& title);

// Replaces the assembly, for tests of the view; nullptr restores AssembleTestBook.
using TestBookBuilder =
    std::function<std::unique_ptr<CTestBook>(CNavObjArray& books, const std::string& configName, CPmtFile* pmt,
                                             std::string& title)>;
void SetTestBookBuilder(TestBookBuilder builder);
