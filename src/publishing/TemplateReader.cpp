/*
 * Reads template text and passes its values to builders for a course, its books, pages, objects
 * and sub-objects. ReadLines turns each line into Windows-1252 and feeds it to PutChar, which cuts
 * tokens; Parse takes one token at a time through numbered states that open and close levels and
 * have ParseValue write to a builder. All progress is kept in members, so tokens and objects may
 * run across lines, and Reset has to come before a new text. Closing a level first closes those
 * inside it, so a builder never outlives its parent.
 */
#include "publishing/TemplateReader.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <new>

#include "foundation/TextUtil.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"
#include "storage/File.h"
#include "storage/ScrambledFile.h"

namespace {

// The position in this list becomes the type number of a typed name, which ParseValue compares
// with the kVarType constants, so the order must match theirs. SUBCHUNK is recognised here, but
// ParseValue has no case for it and answers with an unknown variable type.
constexpr const char* kTypeWords[] = {"INT", "PCH", "SUBCHUNK", "DOUBLE", "BOOL", "BYTEARRAY"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Course text is Windows-1252: bytes above 127 are letters of words.
bool IsWordChar(char c) {
  // Where char is signed, bytes above 127 are negative and would fail the last comparison without
  // this cast.
  const unsigned char u = static_cast<unsigned char>(c);
  // Signs and the point belong to words so that a number such as -1.5e+3 stays one token, and '?'
  // so that a typed name such as ?PCH_5 does.
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-' ||
         u == '+' || u == '_' || u == '?' || u >= 0x80;
}

// A C integer with base prefix that must use up the whole, non-empty text; clamped to the 32-bit
// range as a 32-bit strtol clamps.
bool ParseCInteger(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix decide: "0x1F" is 31 and "010" is 8.
  long long v = std::strtoll(text.c_str(), &end, 0);
  if (end == text.c_str() || *end != '\0') return false;
  // For example 4294967295 becomes 2147483647 instead of wrapping round to -1.
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  value = static_cast<int32_t>(v);
  return true;
}

// Read as the C locale reads numbers, with a point, whatever the desktop's locale: a template
// made on one machine reads the same on every other.
bool ParseCDouble(const std::string& text, double& value) {
  // Created once and kept as long as the program runs. If it can't be created, every number is
  // refused rather than read by another locale's rules.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (text.empty() || c == locale_t{}) return false;
  char* end = nullptr;
  value = strtod_l(text.c_str(), &end, c);
  // The whole text must be used up, so "1,5" is refused and not read as 1.
  return end != text.c_str() && *end == '\0';
}


}  // namespace

CTemplateReader::CTemplateReader()
    : m_courseTable(DcVariableTable().subspan(kCourseRunFirst, kCourseRunCount)),
      m_bookTable(DcVariableTable().subspan(kBookRunFirst, kBookRunCount)),
      m_pageTable(DcVariableTable().subspan(kPageRunFirst, kPageRunCount)) {
  // Gives the tokenizer and parser members their starting values, so that Feed can be called on a
  // new reader.
  Reset();
}

// Closes from the inside out instead of relying on the order in which the members are declared.
CTemplateReader::~CTemplateReader() { CloseCourse(); }

// Makes the reader ready for a new text at state 0. The file name, page entry name, course file
// and new-page flag are left alone, because ReadFile and ReadLines set them before this is called.
void CTemplateReader::Reset() {
  CloseCourse();
  m_strToken.clear();
  m_bBetweenTokens = 1;
  m_bInString = m_bStringPending = m_bInComment = 0;
  m_cPrevious = 0;
  m_nState = 0;
  m_pObjectTable = m_pSubObjectTable = nullptr;
  m_pCurrentRow = nullptr;
}

void CTemplateReader::GetErrorText(int error, std::string& text) {
  // Indexed by error number, so the order must match the kTpl constants. The texts cover 0 to 25;
  // 26 or a negative number gets the numbered message below.
  static const char* const kTexts[] = {
      "OK",
      "Unknown error",
      "Invalid data pointer",
      "Very long word",
      "'OBJECT' expected",
      "':' expected",
      "'=' expected",
      "';' expected",
      "'{' expected",
      "'}' expected",
      "'COURSE' expected",
      "'BOOK' expected",
      "'PAGE' expected",
      "Object name expected",
      "Integer constant expected",
      "Boolean constant expected",
      "Double constant expected",
      "Byte array expected",
      "String expected",
      "Unknown variable",
      "Unknown variable type",
      "Unknown object",
      "Too many nested objects",
      "Can't output data",
      "Can't read input file",
      "Unexpected end of file",
  };
  if (error >= 0 && static_cast<size_t>(error) < std::size(kTexts))
    text = kTexts[error];
  else
    text = FormatText("Unknown error number (%d)", error);
}

// ---------------------------------------------------------------------------------------------
// Files

int CTemplateReader::ReadFile(const std::string& fileName, int& line, const std::string& pageEntryName,
                              CPmtFile* courseFile) {
  // Pages read through this call are written under this entry name; CreatePage leaves it alone
  // while m_nNewPage is 0.
  m_strPageEntryName = pageEntryName;
  m_nNewPage = 0;
  return ReadLines(fileName, line, courseFile);
}

// Needs a view, which supplies the page entries; without one CreatePage makes no page builder.
int CTemplateReader::ReadFileAsNewPage(const std::string& fileName, int& line, CPmtFile* courseFile) {
  // The page entry name is left for CreatePage to replace.
  m_nNewPage = 1;
  return ReadLines(fileName, line, courseFile);
}

// A template is read in UTF-8 when the whole of it is UTF-8 (as editors save text today), else in
// Windows-1252 (as older tools wrote it); a byte-order mark in front is passed over either way.
// The file is read twice, a line at a time, so that a template of any size is told without being
// held whole: a line feed never falls inside a UTF-8 sequence, so the lines are UTF-8 when the
// file is. The course keeps Windows-1252, so UTF-8 is turned into it as the player records
// typed text: a letter without a byte of its own as its near letter, anything else as '?'.
int CTemplateReader::ReadLines(const std::string& fileName, int& line, CPmtFile* courseFile) {
  m_pCourseFile = courseFile;
  m_strFileName = fileName;
  // Counts up only after a line was fed without error, so on failure it names the line where the
  // error came up. That can lie after the cause: a string is delivered only when the next token
  // starts, perhaps some lines down.
  line = 1;
  try {
    CScrambledFile file;
    std::string text;
    bool utf8 = true;
    if (!file.Open(fileName, CFile::modeRead, nullptr, 0, kTemplateFileSignature)) return kTplCannotRead;
    // Stops at the first line that isn't UTF-8, since that alone settles the question for the
    // whole file.
    for (bool first = true; utf8 && file.ReadLine(text); first = false) {
      std::string_view body = text;
      if (first && body.starts_with(platform::kUtf8ByteOrderMark))
        body.remove_prefix(platform::kUtf8ByteOrderMark.size());
      utf8 = platform::IsUtf8(body);
    }
    file.Close();
    // Opening the file again puts the reading back at the first line.
    if (!file.Open(fileName, CFile::modeRead, nullptr, 0, kTemplateFileSignature)) return kTplCannotRead;
    // Closes whatever an earlier reading that failed midway left open, before the first character
    // arrives.
    Reset();
    // ReadLine takes a line of any length whole, so no token is ever cut at a buffer's edge.
    for (bool first = true; file.ReadLine(text); first = false) {
      if (first && text.starts_with(platform::kUtf8ByteOrderMark)) text.erase(0, platform::kUtf8ByteOrderMark.size());
      if (utf8) {
        // The call reports both flags, but a replaced or lost letter doesn't stop the reading.
        bool replaced = false, lost = false;
        text = platform::Utf8ToCp1252Readable(text, replaced, lost);
      }
      // The extra line feed completes a word left open by a comment at the end of the line.
      text += '\n';
      // On an error the open builders stay as they are until the next Reset or the destructor.
      if (int error = Feed(text.data(), text.size(), nullptr)) return error;
      ++line;
    }
    // Text that stops inside an object is an error even when each of its lines was read without
    // one.
    return IsAtTopLevel() ? kTplOk : kTplUnexpectedEnd;
  } catch (const CFileException&) {
    return kTplCannotRead;
  } catch (...) {
    return kTplUnknown;
  }
}

int CTemplateReader::Feed(const char* chars, size_t length, size_t* position) {
  // A null pointer is accepted for an empty piece of text, where it is never read.
  if (!chars && length) return kTplBadPointer;
  for (size_t i = 0; i < length; ++i) {
    if (int error = PutChar(chars[i])) {
      // This is the character at which the error showed, often the one after the faulty token. On
      // success the position is left untouched.
      if (position) *position = i;
      return error;
    }
  }
  return kTplOk;
}

// ---------------------------------------------------------------------------------------------
// Tokenizer

int CTemplateReader::Deliver() {
  // The token is taken out and the tokenizer set back before Parse runs, so the next character
  // starts afresh even if Parse fails.
  const std::string token = std::move(m_strToken);
  // A string that was moved from may still hold text, so it is cleared explicitly.
  m_strToken.clear();
  m_bBetweenTokens = 1;
  return Parse(token);
}

int CTemplateReader::PutChar(char c) {
  // Null characters are dropped everywhere, also inside strings, so a token can be handed to C
  // functions without being cut short.
  if (c == '\0') return kTplOk;
  if (m_bInComment) {
    if (c == '\n') m_bInComment = 0;
    return kTplOk;
  }
  if (m_bInString) {
    // A quote after a backslash doesn't end the string. The backslash stays in the token;
    // DecodeByteArray resolves it for byte arrays, while text values keep it.
    if (c == '"' && m_cPrevious != '\\') {
      m_bInString = 0;
      m_bStringPending = 1;
      m_cPrevious = c;
      return kTplOk;
    }
    m_strToken += c;
    // The second backslash of a pair protects nothing.
    m_cPrevious = (c == '\\' && m_cPrevious == '\\') ? 0 : c;
    return kTplOk;
  }
  // Outside strings a slash is no token. Two in a row start a comment; with anything between them,
  // even a blank, they don't, because m_cPrevious then holds the other character.
  if (c == '/') {
    if (m_cPrevious == '/') {
      m_bInComment = 1;
      // Cleared so that a slash at the start of the next line isn't paired with the one that
      // opened this comment.
      m_cPrevious = 0;
    } else {
      m_cPrevious = c;
    }
    return kTplOk;
  }
  m_cPrevious = c;
  // A closed string waits for the next non-blank character, because another string may follow,
  // even on a later line: "ab" "cd" arrives as abcd. This flag and not the token's length triggers
  // the delivery, so an empty string is a token too.
  if (m_bStringPending) {
    if (IsBlank(c)) return kTplOk;
    m_bStringPending = 0;
    if (c == '"') {  // adjacent strings form one token
      m_bInString = 1;
      return kTplOk;
    }
    // Falls through afterwards, as the character that ended the string still has to start or form
    // a token of its own.
    if (int error = Deliver()) return error;
  }
  if (!m_bBetweenTokens) {  // in a word
    if (IsWordChar(c)) {
      m_strToken += c;
      return kTplOk;
    }
    // A character that ends a word may be a token itself. In x=5; the '=' delivers x and is then
    // parsed alone, and the ';' does the same after 5.
    if (int error = Deliver()) return error;
    if (IsBlank(c)) return kTplOk;
    return Parse(std::string(1, c));
  }
  if (IsBlank(c)) return kTplOk;
  if (c == '"') {
    m_bInString = 1;
    m_bBetweenTokens = 0;
    m_strToken.clear();
    return kTplOk;
  }
  if (IsWordChar(c)) {
    m_bBetweenTokens = 0;
    m_strToken.assign(1, c);
    return kTplOk;
  }
  return Parse(std::string(1, c));
}

// ---------------------------------------------------------------------------------------------
// Parser

int CTemplateReader::Expect(const std::string& token, const char* expected, int nextState, int error) {
  // The token arrives in upper case, so keywords match in any case. On an error the state stays
  // where it was.
  if (token != expected) return error;
  m_nState = nextState;
  return kTplOk;
}

// Typed names are tried first, so they work at every level without a table. The row found is kept
// for ParseValue, two tokens later; a typed row lives in m_typedRow and lasts until the next typed
// name.
int CTemplateReader::ResolveName(const std::string& upper, const CVariableTable* table, int nextState) {
  if (ParseTypedName(upper)) {
    m_pCurrentRow = &m_typedRow;
  } else {
    m_pCurrentRow = table ? table->FindByKey(upper) : nullptr;
    if (!m_pCurrentRow) return kTplUnknownVariable;
  }
  m_nState = nextState;
  return kTplOk;
}

// The states run in steps of eight for each level, with the bodies at 4, 12, 20, 28 and 36 for
// course, book, page, object and sub-object. A page's value ?PCH_5 = "Blank"; goes from 20 through
// 21, 22 and 23 back to 20. A new state has to fit this numbering, as the transitions are written
// out as numbers.
int CTemplateReader::Parse(const std::string& token) {
  // Names and keywords are compared in upper case, but values are passed on from the original
  // token, so text keeps its case.
  const std::string upper = ascii::Upper(token);
  // A value state always moves on, also when the value fails.
  auto value = [&](int (CTemplateReader::*set)(const std::string&), int next) {
    m_nState = next;
    return (this->*set)(token);
  };
  switch (m_nState) {
    case 0: return Expect(upper, "OBJECT", 1, kTplObjectExpected);
    case 1: return Expect(upper, ":", 2, kTplColonExpected);
    case 2:
      if (upper == "COURSE") {
        // Remembered for the book's closing brace in state 12, which has to know whether a course
        // is still open around it.
        m_bStartedWithCourse = 1;
        OpenCourse();
        m_nState = 3;
        return kTplOk;
      }
      // A template may start directly with a book. It still gets a course, since OpenBook needs
      // one as its parent.
      if (upper == "BOOK") {
        m_bStartedWithCourse = 0;
        OpenCourse();
        OpenBook();
        m_nState = 11;
        return kTplOk;
      }
      return kTplCourseExpected;
    case 3: return Expect(upper, "{", 4, kTplOpenBraceExpected);
    case 4:
      if (upper == "}") {
        m_nState = 8;
        CloseCourse();
        return kTplOk;
      }
      if (upper == "OBJECT") {
        m_nState = 9;
        return kTplOk;
      }
      return ResolveName(upper, &m_courseTable, 5);
    case 5: return Expect(upper, "=", 6, kTplEqualsExpected);
    case 6: return value(&CTemplateReader::SetCourseValue, 7);
    case 7: return Expect(upper, ";", 4, kTplSemicolonExpected);
    // Back to the start, so another course or book may follow in the same text.
    case 8: return Expect(upper, ";", 0, kTplSemicolonExpected);
    case 9: return Expect(upper, ":", 10, kTplColonExpected);
    case 10:
      if (upper != "BOOK") return kTplBookExpected;
      OpenBook();
      m_nState = 11;
      return kTplOk;
    case 11: return Expect(upper, "{", 12, kTplOpenBraceExpected);
    case 12:
      if (upper == "}") {
        if (m_bStartedWithCourse) {
          m_nState = 16;
          CloseBook();
        } else {
          // The course was opened without a brace of its own, so the book's brace ends both, and
          // the ';' that follows leads back to state 0.
          m_nState = 8;
          CloseBook();
          CloseCourse();
        }
        return kTplOk;
      }
      if (upper == "OBJECT") {
        m_nState = 17;
        return kTplOk;
      }
      return ResolveName(upper, &m_bookTable, 13);
    case 13: return Expect(upper, "=", 14, kTplEqualsExpected);
    case 14: return value(&CTemplateReader::SetBookValue, 15);
    case 15: return Expect(upper, ";", 12, kTplSemicolonExpected);
    case 16: return Expect(upper, ";", 4, kTplSemicolonExpected);
    case 17: return Expect(upper, ":", 18, kTplColonExpected);
    case 18:
      if (upper != "PAGE") return kTplPageExpected;
      OpenPage();
      m_nState = 19;
      return kTplOk;
    case 19: return Expect(upper, "{", 20, kTplOpenBraceExpected);
    case 20:
      if (upper == "}") {
        m_nState = 24;
        ClosePage();
        return kTplOk;
      }
      if (upper == "OBJECT") {
        m_nState = 25;
        return kTplOk;
      }
      return ResolveName(upper, &m_pageTable, 21);
    case 21: return Expect(upper, "=", 22, kTplEqualsExpected);
    case 22: return value(&CTemplateReader::SetPageValue, 23);
    case 23: return Expect(upper, ";", 20, kTplSemicolonExpected);
    case 24: return Expect(upper, ";", 12, kTplSemicolonExpected);
    case 25: return Expect(upper, ":", 26, kTplColonExpected);
    case 26:
      // Kept apart from the sub-object's table, because names after a closed sub-object belong to
      // the object again.
      m_pObjectTable = &m_objectTypes.Lookup(upper);
      OpenObject(upper);
      m_nState = 27;
      return kTplOk;
    case 27: return Expect(upper, "{", 28, kTplOpenBraceExpected);
    case 28:
      if (upper == "}") {
        m_nState = 32;
        CloseObject();
        return kTplOk;
      }
      if (upper == "OBJECT") {
        m_nState = 33;
        return kTplOk;
      }
      return ResolveName(upper, m_pObjectTable, 29);
    case 29: return Expect(upper, "=", 30, kTplEqualsExpected);
    case 30: return value(&CTemplateReader::SetObjectValue, 31);
    case 31: return Expect(upper, ";", 28, kTplSemicolonExpected);
    case 32: return Expect(upper, ";", 20, kTplSemicolonExpected);
    case 33: return Expect(upper, ":", 34, kTplColonExpected);
    case 34:
      m_pSubObjectTable = &m_objectTypes.Lookup(upper);
      OpenSubObject(upper);
      m_nState = 35;
      return kTplOk;
    case 35: return Expect(upper, "{", 36, kTplOpenBraceExpected);
    case 36:
      if (upper == "}") {
        m_nState = 40;
        CloseSubObject();
        return kTplOk;
      }
      // Sub-objects are the deepest level, so no further object can be opened inside one.
      if (upper == "OBJECT") return kTplTooDeep;
      return ResolveName(upper, m_pSubObjectTable, 37);
    case 37: return Expect(upper, "=", 38, kTplEqualsExpected);
    case 38: return value(&CTemplateReader::SetSubObjectValue, 39);
    case 39: return Expect(upper, ";", 36, kTplSemicolonExpected);
    case 40: return Expect(upper, ";", 28, kTplSemicolonExpected);
    default: return kTplUnknown;
  }
}

// Takes names such as ?PCH_5: the word between '?' and the first underscore gives the type, here
// index 1, and the rest gives the id, 5. When it returns 0, m_typedRow is unchanged and the caller
// looks the name up in its table.
BOOL CTemplateReader::ParseTypedName(const std::string& token) {
  if (token.size() < 2 || token[0] != '?') return 0;
  const size_t underscore = token.find('_', 1);
  if (underscore == std::string::npos) return 0;
  const std::string word = token.substr(1, underscore - 1);
  uint32_t type = UINT32_MAX;
  for (uint32_t i = 0; i < std::size(kTypeWords); ++i)
    if (word == kTypeWords[i]) type = i;
  int32_t id = 0;
  // The id is read like any C integer, so ?INT_0x10 means 16.
  if (type == UINT32_MAX || !ParseCInteger(token.substr(underscore + 1), id)) return 0;
  m_typedRow = DcVariableRow{static_cast<uint32_t>(id), "", type, ""};
  return 1;
}

// Reads hex digits, in pairs where possible, mixed with C escapes: 4A\n5 gives the bytes 4A, 0A
// and 05. Any other character, a blank included, fails, and the bytes decoded up to then stay in
// the vector.
BOOL CTemplateReader::DecodeByteArray(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Each byte takes at least one character, so the text's length is enough room.
  bytes.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    if (text[i] != '\\') {
      int high = ascii::HexValue(text[i++]);
      if (high < 0) return 0;
      int low = i < n ? ascii::HexValue(text[i]) : -1;
      if (low < 0) {  // a single digit is a byte of its own
        bytes.push_back(static_cast<uint8_t>(high));
        continue;
      }
      ++i;
      bytes.push_back(static_cast<uint8_t>(high * 16 + low));
      continue;
    }
    // A backslash at the very end has nothing to escape.
    if (++i >= n) return 0;
    const char e = text[i++];
    switch (e) {
      case '"': bytes.push_back(0x22); break;
      case '\'': bytes.push_back(0x27); break;
      case '?': bytes.push_back(0x3F); break;
      case '\\': bytes.push_back(0x5C); break;
      case 'a': bytes.push_back(0x07); break;
      case 'b': bytes.push_back(0x08); break;
      case 'f': bytes.push_back(0x0C); break;
      case 'n': bytes.push_back(0x0A); break;
      case 'r': bytes.push_back(0x0D); break;
      case 't': bytes.push_back(0x09); break;
      case 'v': bytes.push_back(0x0B); break;
      case 'x': {
        int value = 0, digits = 0;
        // Takes two digits at most, unlike C: \x414 gives 41 and then 04.
        for (; digits < 2 && i < n && ascii::HexValue(text[i]) >= 0; ++digits) value = value * 16 + ascii::HexValue(text[i++]);
        if (!digits) return 0;
        bytes.push_back(static_cast<uint8_t>(value));
        break;
      }
      default: {
        if (e < '0' || e > '7') return 0;
        int value = e - '0';
        // Up to three octal digits, as in C: \101 is 65.
        for (int digits = 1; digits < 3 && i < n && text[i] >= '0' && text[i] <= '7'; ++digits)
          value = value * 8 + (text[i++] - '0');
        // Three digits can reach 511, as \777 does; only the low eight bits are kept, giving 255.
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        break;
      }
    }
  }
  return 1;
}

// Checks the value against the type of the row that ResolveName found and writes it to the given
// builder. A null builder, as left by a level that couldn't be opened, is an error.
int CTemplateReader::ParseValue(CTemplateBuilder* builder, const std::string& value) {
  if (!builder) return kTplUnknown;
  const DcVariableRow* row = m_pCurrentRow;
  if (!row) return kTplUnknown;
  BOOL written = 1;
  switch (row->type) {
    case kVarTypeInt: {
      int32_t v = 0;
      // Whole numbers also accept the two words, in upper case only.
      if (value == "TRUE")
        v = 1;
      else if (value == "FALSE")
        v = 0;
      else if (!ParseCInteger(value, v))
        return kTplIntExpected;
      written = builder->WriteInt(row->id, row->name, v);
      break;
    }
    case kVarTypeBool:
      // Here only the words count; 0 and 1 are refused, although the value is written as an
      // integer.
      if (value != "TRUE" && value != "FALSE") return kTplBoolExpected;
      written = builder->WriteInt(row->id, row->name, value == "TRUE" ? 1 : 0);
      break;
    case kVarTypeDouble: {
      double d = 0;
      if (!ParseCDouble(value, d)) return kTplDoubleExpected;
      written = builder->WriteDouble(row->id, row->name, d);
      break;
    }
    case kVarTypePch:
      written = builder->WriteString(row->id, row->name, value);
      break;
    case kVarTypeByteArray: {
      std::vector<uint8_t> bytes;
      if (!DecodeByteArray(value, bytes)) return kTplByteArrayExpected;
      written = builder->WriteBytes(row->id, row->name, bytes.data(), bytes.size());
      break;
    }
    default:
      return kTplUnknownVariableType;
  }
  // The value was well formed; a failure here means that the builder didn't take it.
  return written ? kTplOk : kTplCannotOutput;
}

// ---------------------------------------------------------------------------------------------
// Levels

BOOL CTemplateReader::OpenCourse() {
  CloseCourse();
  try {
    m_pCourse = CreateCourse();
  } catch (...) {
    return 0;
  }
  return m_pCourse ? 1 : 0;
}

BOOL CTemplateReader::OpenBook() {
  if (!m_pCourse) return 0;
  // Only one book is open at a time, and closing it takes its page and objects along.
  CloseBook();
  try {
    m_pBook = CreateBook(m_pCourse.get());
  } catch (...) {
    return 0;
  }
  return m_pBook ? 1 : 0;
}

BOOL CTemplateReader::OpenPage() {
  if (!m_pBook) return 0;
  ClosePage();
  try {
    m_pPage = CreatePage(m_pBook.get());
  } catch (...) {
    return 0;
  }
  return m_pPage ? 1 : 0;
}

BOOL CTemplateReader::OpenObject(const std::string& type) {
  if (!m_pPage) return 0;
  try {
    // Closes nothing first: Parse gets here again only after the closing brace of the object
    // before.
    m_pObject = CreateObject(m_pPage.get(), type);
  } catch (...) {
    return 0;
  }
  return m_pObject ? 1 : 0;
}

BOOL CTemplateReader::OpenSubObject(const std::string& type) {
  if (!m_pObject) return 0;
  try {
    m_pSubObject = CreateSubObject(m_pObject.get(), type);
  } catch (...) {
    return 0;
  }
  return m_pSubObject ? 1 : 0;
}

void CTemplateReader::CloseCourse() {
  // The children go first, as they were built on a pointer to their parent.
  CloseBook();
  m_pCourse.reset();
}

void CTemplateReader::CloseBook() {
  ClosePage();
  m_pBook.reset();
}

void CTemplateReader::ClosePage() {
  CloseObject();
  // Closing is asked for more than once per page, by the brace, by OpenPage and by CloseBook, so
  // this keeps the view from being told again.
  if (!m_pPage) return;
  m_pPage.reset();
  // The view hears of the page only after its builder is gone.
  if (m_nNewPage && m_pView) m_pView->PageWritten(m_strFileName);
}

void CTemplateReader::CloseObject() {
  CloseSubObject();
  m_pObject.reset();
}

void CTemplateReader::CloseSubObject() { m_pSubObject.reset(); }

std::unique_ptr<CCourseBuilder> CTemplateReader::CreateCourse() {
  return std::make_unique<CCourseBuilder>(m_pCourseFile);
}

std::unique_ptr<CBookBuilder> CTemplateReader::CreateBook(CCourseBuilder* course) {
  return std::make_unique<CBookBuilder>(course);
}

// For a new page the view appends the entry, so each page of the template gets an entry of its
// own. Without a view or an entry name there is no builder, and OpenPage returns 0.
std::unique_ptr<CPageBuilder> CTemplateReader::CreatePage(CBookBuilder* book) {
  if (m_nNewPage) {
    if (!m_pView) return nullptr;
    std::string entry = m_pView->AppendNewPage();
    if (entry.empty()) return nullptr;
    // Stored as a member too, so the name of the page appended last can still be read after the
    // builder is gone.
    m_strPageEntryName = entry;
  }
  return std::make_unique<CPageBuilder>(book, m_strPageEntryName);
}

std::unique_ptr<CObjectBuilder> CTemplateReader::CreateObject(CPageBuilder* page, const std::string& type) {
  return std::make_unique<CObjectBuilder>(page, type);
}

std::unique_ptr<CSubObjectBuilder> CTemplateReader::CreateSubObject(CObjectBuilder* object, const std::string& type) {
  return std::make_unique<CSubObjectBuilder>(object, type);
}

// The entry name that pages get when text is fed without ReadFile having set another.
CTemplateFileReader::CTemplateFileReader() { m_strPageEntryName = "TEMP.PG"; }
CTemplateFileReader::~CTemplateFileReader() = default;
