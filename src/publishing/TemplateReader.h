#pragma once
// The reader of the text template language (CXF files): nested "OBJECT" blocks of assignments
// key "=" value ";" for a course, its books, their pages, page objects and sub-objects. A
// character tokenizer feeds a 41-state parser; names resolve against the variable vocabulary,
// values are decoded by the row's type and handed to the builder of the level being read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "publishing/TemplateBuilder.h"
#include "storage/TemplateVocabulary.h"

class CPmtFile;

// What new-page mode needs of the view it imports into (the view sits above this library and
// attaches itself through this).
class CTemplatePageHost {
 public:
  virtual ~CTemplatePageHost() = default;
  // Appends a page to the current book; the new page's entry name, empty when none was made.
  virtual std::string AppendNewPage() = 0;
  // After a page was written: reload the shown page, keep its hard id in the book and copy the
  // media the page names from the template file's folder.
  virtual void PageWritten(const std::string& templateFileName) = 0;
};

// Error numbers of the reader (0 = success).
enum TemplateError : int {
  kTplOk = 0,
  kTplUnknown = 1,
  kTplBadPointer = 2,
  kTplLongWord = 3,
  kTplObjectExpected = 4,
  kTplColonExpected = 5,
  kTplEqualsExpected = 6,
  kTplSemicolonExpected = 7,
  kTplOpenBraceExpected = 8,
  kTplCloseBraceExpected = 9,
  kTplCourseExpected = 10,
  kTplBookExpected = 11,
  kTplPageExpected = 12,
  kTplObjectNameExpected = 13,
  kTplIntExpected = 14,
  kTplBoolExpected = 15,
  kTplDoubleExpected = 16,
  kTplByteArrayExpected = 17,
  kTplStringExpected = 18,
  kTplUnknownVariable = 19,
  kTplUnknownVariableType = 20,
  kTplUnknownObject = 21,
  kTplTooDeep = 22,
  kTplCannotOutput = 23,
  kTplCannotRead = 24,
  kTplUnexpectedEnd = 25,
};

// The signature a scrambled template file begins with.
inline constexpr const char* kTemplateFileSignature = "Gieefws Faymzrx Ujogwcjz Zjka";

class CTemplateReader {
 public:
  CTemplateReader();
  virtual ~CTemplateReader();
  CTemplateReader(const CTemplateReader&) = delete;
  CTemplateReader& operator=(const CTemplateReader&) = delete;

  // Reads a whole template file, in UTF-8 when all of it is UTF-8, else in Windows-1252 (a
  // byte-order mark in front passed over); line is the line of the offending character on an
  // error (1 when the file cannot be opened).
  int ReadFile(const std::string& fileName, int& line, const std::string& pageEntryName, CPmtFile* courseFile);
  // Every page becomes a new page of the view's current book.
  int ReadFileAsNewPage(const std::string& fileName, int& line, CPmtFile* courseFile);

  // Feeds characters; at the first error its character's index goes to position (when given).
  int Feed(const char* chars, size_t length, size_t* position);
  int PutChar(char c);
  int Parse(const std::string& token);
  BOOL IsAtTopLevel() const { return m_nState == 0; }
  void Reset();
  int GetState() const { return m_nState; }

  // The new-page mode's view (nothing in the reader sets it on its own).
  void SetView(CTemplatePageHost* view) { m_pView = view; }

  // The text of an error number; "Unknown error number (%d)" for any other.
  static void GetErrorText(int error, std::string& text);

  BOOL OpenCourse();
  BOOL OpenBook();
  BOOL OpenPage();
  BOOL OpenObject(const std::string& type);
  BOOL OpenSubObject(const std::string& type);
  void CloseCourse();
  void CloseBook();
  void ClosePage();
  void CloseObject();
  void CloseSubObject();

  int SetCourseValue(const std::string& value) { return ParseValue(m_pCourse.get(), value); }
  int SetBookValue(const std::string& value) { return ParseValue(m_pBook.get(), value); }
  int SetPageValue(const std::string& value) { return ParseValue(m_pPage.get(), value); }
  int SetObjectValue(const std::string& value) { return ParseValue(m_pObject.get(), value); }
  int SetSubObjectValue(const std::string& value) { return ParseValue(m_pSubObject.get(), value); }

  int ParseValue(CTemplateBuilder* builder, const std::string& value);
  // A "?TYPE_id" name; on success the typed row holds its id and type.
  BOOL ParseTypedName(const std::string& token);
  static BOOL DecodeByteArray(const std::string& text, std::vector<uint8_t>& bytes);
  int Expect(const std::string& token, const char* expected, int nextState, int error);

 protected:
  virtual std::unique_ptr<CCourseBuilder> CreateCourse();
  virtual std::unique_ptr<CBookBuilder> CreateBook(CCourseBuilder* course);
  virtual std::unique_ptr<CPageBuilder> CreatePage(CBookBuilder* book);
  virtual std::unique_ptr<CObjectBuilder> CreateObject(CPageBuilder* page, const std::string& type);
  virtual std::unique_ptr<CSubObjectBuilder> CreateSubObject(CObjectBuilder* object, const std::string& type);

  CTemplatePageHost* m_pView = nullptr;
  CPmtFile* m_pCourseFile = nullptr;
  std::string m_strPageEntryName;
  std::string m_strFileName;
  int m_nNewPage = 0;

 private:
  int ReadLines(const std::string& fileName, int& line, CPmtFile* courseFile);
  int Deliver();
  // A name in a body state: a typed name or a key of the table.
  int ResolveName(const std::string& upper, const CVariableTable* table, int nextState);

  std::string m_strToken;
  int m_bBetweenTokens = 1;
  int m_bInString = 0;
  int m_bStringPending = 0;
  int m_bInComment = 0;
  char m_cPrevious = 0;
  int m_nState = 0;
  int m_bStartedWithCourse = 0;
  CVariableTable m_courseTable, m_bookTable, m_pageTable;
  CObjectTypeDirectory m_objectTypes;
  std::unique_ptr<CCourseBuilder> m_pCourse;
  std::unique_ptr<CBookBuilder> m_pBook;
  std::unique_ptr<CPageBuilder> m_pPage;
  std::unique_ptr<CObjectBuilder> m_pObject;
  std::unique_ptr<CSubObjectBuilder> m_pSubObject;
  const CVariableTable* m_pObjectTable = nullptr;
  const CVariableTable* m_pSubObjectTable = nullptr;
  const DcVariableRow* m_pCurrentRow = nullptr;
  DcVariableRow m_typedRow{0, "", kVarTypeInt, ""};
};

// Reads into a page entry of a course file, "TEMP.PG" unless told otherwise.
class CTemplateFileReader : public CTemplateReader {
 public:
  CTemplateFileReader();
  ~CTemplateFileReader() override;
};
