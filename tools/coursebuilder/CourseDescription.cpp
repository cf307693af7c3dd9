// Course descriptions
// ===================
// A course description is a text file (UTF-8) of lines. Texts are stored in the course as
// Windows-1252 bytes: a character that has no Windows-1252 byte is an error, and "\xHH" puts in
// one byte as it is.
//
// Words. A line holds words separated by blanks. A word that starts with "#" begins a comment
// that runs to the end of the line. A word in double quotes may hold blanks, "#" and the escapes
// \\ \" \n \r \t \xHH; a closing quote must be followed by a blank or the end of the line.
//
// Numbers. Decimal with an optional sign, or 0x followed by hexadecimal digits. A 32-bit value
// may be written signed or unsigned: 0xFFFFFFFF and 4294967295 store -1. Doubles are written as
// in C ("2.5", "-1e3").
//
// Blocks. A block opens with a keyword line and closes with the line "end".
//
// Top level (every line adds to the course; sub-files are written in the order given, and a
// sub-file name may be given once):
//   geometry SLOTS SECTORS SECTOR-SIZE   the compound file's geometry (default 4096 16384 2048;
//                                        at most 65536 4194304 16777216)
//   booklist auto|none                   auto (default): "NAV.LST" lists the books in the order
//                                        they are described, written last; none: no book list
//   subfile NAME text TEXT               a sub-file holding the bytes of TEXT (no NUL added)
//   subfile NAME hex HEX...              a sub-file of raw bytes; the hex words are joined
//   subfile NAME file PATH               a sub-file holding a file; PATH is relative to the
//                                        description's folder and must stay inside it
//   chunkfile NAME ... end               a sub-file holding a chunk stream: chunk blocks
//   settings ... end                     "CourseSettings.cfg" with one CRS_CFG chunk
//   book FILE-NAME ... end               a book file (one NAV_CHK chunk) and its pages' files
//
// Chunks (in chunkfile and page blocks):
//   chunk NAME [base N]                  a chunk of at most 11 characters, base id N (default -1)
//     int ID N
//     double ID X
//     text ID TEXT                       stored with its terminating NUL
//     chars ID TEXT                      the bytes of TEXT alone, no NUL (a plain-text document)
//     bytes ID [HEX...]                  raw bytes, may be empty
//     document ID ... end                a rich-text document from its markup (DocumentMarkup.h)
//     sub ID NAME [base N] ... end       a nested chunk (same lines inside), stored under ID
//     action ... end                     an action's variables (ActionBlock.h)
//   end
// A variable id may be used once per chunk. Every chunk is stored with its CRC brought up to
// date, nested ones included.
//
// Settings lines (unset fields keep the defaults of a new settings record):
//   width N, height N, screen-size N, background N (0x00BBGGRR), compress-pages N, stored-a N,
//   stored-b N, stored-c N, password-required N, password-check N, track N, encrypt-data N,
//   include-key N, extended-info N, send-email N, send-cgi N, send-ftp N,
//   score-folder TEXT, email-recipient TEXT, cgi-address TEXT, stored-d TEXT, stored-e TEXT,
//   stored-f TEXT, frame-text TEXT
//   password TEXT                        password-required 1 and the check value of TEXT
//   meta NAME VALUE CONTENT              one meta tag (they are stored in the order given)
//   guid D0 D1 D2 D3 | guid none         the course GUID (default all zero), or none stored
//   omit ID...                           leaves these variables out of the chunk
//
// Book lines:
//   title TEXT (default "MAIN"), id N (default: the book's place among the books, from 1),
//   chapter-numbering N, guid D0 D1 D2 D3 | guid none, count N (the stored page count; default
//   the number of pages), omit ID...
//   word-index                           the book's word index, made from its pages' words
//                                        (WordIndex.h)
//   page ... end                         one entry and its page file; at most 256 per book
//
// Page lines:
//   title TEXT                           the entry's title and the page's own (PAGEDATA 203)
//   guid D0 D1 D2 D3                     default: distinct per book and place, the same on
//                                        every build
//   book-id N                            the entry's book id (default the book's own)
//   chapter TEXT                         the entry begins a chapter of that title
//   chapter-title TEXT                   a chapter title on an entry that begins none
//   hidden, auto-title N, html TEXT      entry fields
//   background N, solid N, hard-id N     PAGEDATA fields
//   compressed                           the page file is stored zlib-compressed ("!" form)
//   no-pagedata                          no PAGEDATA chunk in the page file
//   no-file                              an entry whose page file is missing
//   omit ID...                           leaves these variables out of PAGEDATA
//   chunk ... end                        the page's objects, stored after PAGEDATA in order
//   button ... end                       a function button (ButtonBlock.h)
//   textbox ... end                      a rich-text box (TextBoxBlock.h)
//   video ... end                        a video object (VideoBlock.h)
//   question KIND ... end                a question object (QuestionBlock.h)
//   browser ... end, streaming-media ... end   web objects (WebBlocks.h)
//
// Errors are reported as "<file>:<line>: <message>". A wrong line does not stop the reading: the
// next line is read (a wrong line that opens a block is passed over with its block), so one run
// names every fault; an "end" or a neighbour line left of an indented block's opening line tells
// which block lost its "end". What the course refers to is checked once it is read
// (DescriptionChecks.h), unless the top-level line "unchecked-references" says otherwise.
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/TemplatePage.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <sstream>
#include <string_view>
#include <vector>

#include "coursebuilder/ActionBlock.h"
#include "coursebuilder/AudioSubfiles.h"
#include "coursebuilder/ButtonBlock.h"
#include "coursebuilder/DescriptionChecks.h"
#include "coursebuilder/VideoBlock.h"
#include "coursebuilder/WebBlocks.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "coursebuilder/DocumentMarkup.h"
#include "coursebuilder/ImageOverlays.h"
#include "coursebuilder/PictureChunks.h"
#include "coursebuilder/PictureContent.h"
#include "coursebuilder/QuestionBlock.h"
#include "coursebuilder/TextBoxBlock.h"
#include "coursebuilder/WordIndex.h"
#include "foundation/Numbers.h"
#include "foundation/TextUtil.h"
#include "foundation/TypedLetters.h"
#include "images/Hotspots.h"
#include "storage/Page.h"
#include "storage/Transition.h"
#include "platform/Ascii.h"
#include "scoring/LoginList.h"
#include "scoring/net/InternetSession.h"
#include "scoring/ScoreWriter.h"
#include "scoring/net/MailAddress.h"
#include "scoring/TestCfg.h"
#include "platform/Codepage.h"

namespace fs = std::filesystem;

namespace coursebuilder {

namespace {

constexpr int kMaxChunkDepth = 32;
constexpr size_t kMaxChunkName = 11;
// The largest page side: the coordinates of a page and its objects are 16-bit on the screen.
constexpr int32_t kMaxPageSide = 32767;
// The variable of a picture object's file name.
constexpr int32_t kPictureFileVariable = 25;
constexpr int32_t kPictureScaleVariable = 10004;

struct Word {
  std::string text;     // as the course stores it: Windows-1252
  std::string written;  // as the description writes it (UTF-8, escapes resolved): a name on disk
  // Why text cannot be stored ("" when it can): the word is refused unless it only names a file
  // on disk, which the course never stores.
  std::string refusal;
  bool quoted = false;
};

struct Line {
  int number = 0;
  int indent = 0;  // the column of the first word, tabs every 8
  std::vector<Word> words;
};

struct ParseError {
  int line;
  std::string message;
  // The message is UTF-8 already (it names a file on disk as written); the others hold course
  // texts as Windows-1252 and are turned into UTF-8 for the author's terminal.
  bool utf8 = false;
};

[[noreturn]] void Throw(int line, std::string message) { throw ParseError{line, std::move(message)}; }
[[noreturn]] void ThrowUtf8(int line, std::string message) { throw ParseError{line, std::move(message), true}; }

// A file on disk named in a message that also quotes the course's texts: such a message is
// Windows-1252, but the name is the description's UTF-8, which Windows-1252 may not spell
// ("Łódź.cxf"). The name stands between NUL bytes, which no text of the description holds, and
// is copied as it is when the message is turned into UTF-8.
std::string WrittenInMessage(const std::string& written) {
  return std::string(1, '\0') + written + std::string(1, '\0');
}

std::string MessageToUtf8(std::string_view message) {
  std::string out;
  bool written = false;
  for (size_t at = 0;; written = !written) {
    const size_t nul = message.find('\0', at);
    const std::string_view part = message.substr(at, nul == std::string_view::npos ? nul : nul - at);
    out += written ? std::string(part) : platform::Cp1252ToUtf8(part);
    if (nul == std::string_view::npos) return out;
    at = nul + 1;
  }
}

// Appends UTF-8 text to word: as Windows-1252 bytes to its text, as it is to its written form. A
// character without a Windows-1252 byte becomes its nearest letter in the text, and the first one
// met is the word's refusal, which says what to write instead.
void AppendCp1252(std::string_view utf8, Word& word, int line) {
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<uint8_t>(utf8[i]);
    char32_t ch = 0;
    size_t n = 0;
    if (b < 0x80) {
      ch = b, n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      ch = b & 0x1F, n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      ch = b & 0x0F, n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      ch = b & 0x07, n = 4;
    }
    if (n == 0 || i + n > utf8.size()) Throw(line, "the text is not UTF-8 (write single bytes as \\xHH)");
    for (size_t k = 1; k < n; ++k) {
      auto c = static_cast<uint8_t>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) Throw(line, "the text is not UTF-8 (write single bytes as \\xHH)");
      ch = (ch << 6) | (c & 0x3F);
    }
    word.written.append(utf8.substr(i, n));
    int byte = platform::UnicodeToCp1252(ch);
    if (byte >= 0) {
      word.text += static_cast<char>(byte);
    } else {
      const std::string_view near = platform::Cp1252Fallback(ch);
      word.text += near.empty() ? std::string_view("?") : near;
      if (word.refusal.empty()) {
        std::ostringstream m;
        m << "the character U+" << std::hex << std::uppercase << std::setw(4) << std::setfill('0')
          << static_cast<uint32_t>(ch) << " (" << utf8.substr(i, n)
          << ") has no Windows-1252 byte, and the course keeps its texts in Windows-1252: "
          << (near.empty() ? std::string("write a character of Windows-1252 in its place")
                           : "write \"" + platform::Cp1252ToUtf8(near) + "\" in its place");
        word.refusal = m.str();
      }
    }
    i += n;
  }
}

// A clip a background image plays: its whole extension, in any case.
bool IsClipName(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string ext = ascii::Lower(name.substr(dot));
  return ext == ".avi" || ext == ".mpg" || ext == ".mov";
}

// Why the player shows nothing for the file of an "image" or a "background-image" ("" when it
// shows it): it takes a picture's kind from the whole extension after the name's last dot, and a
// background image plays a clip too.
std::string PictureFileRefusal(const std::string& keyword, const std::string& name) {
  if (!PictureExtension(name).empty()) return {};
  if (keyword == "image")
    return "\"" + name + "\" is no picture: the player shows only pictures (" + CPage::kImageExtensions +
           ") in an image and refuses this one with \"Invalid Media Type\" (a clip plays in a video or a "
           "background-image)" + PictureNameToUse(name);
  if (keyword == "background-image" && !IsClipName(name))
    return "\"" + name + "\" is neither a picture (" + CPage::kImageExtensions +
           ") nor a clip (.avi;.mpg;.mov): the player shows nothing for it" + PictureNameToUse(name);
  return {};
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

Line SplitWords(std::string_view text, int number) {
  Line line;
  line.number = number;
  size_t i = 0, n = text.size();
  for (; i < n && IsBlank(text[i]); ++i) line.indent = text[i] == '\t' ? (line.indent / 8 + 1) * 8 : line.indent + 1;
  for (;;) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n || text[i] == '#') break;
    Word word;
    if (text[i] == '"') {
      word.quoted = true;
      ++i;
      size_t run = i;  // start of the literal run not yet converted
      for (;;) {
        if (i == n) Throw(number, "a quoted text has no closing quote");
        char c = text[i];
        if (c == '"') {
          AppendCp1252(text.substr(run, i - run), word, number);
          ++i;
          break;
        }
        if (c != '\\') {
          ++i;
          continue;
        }
        AppendCp1252(text.substr(run, i - run), word, number);
        if (i + 1 == n) Throw(number, "a quoted text ends in a lone backslash");
        char e = text[i + 1];
        i += 2;
        char byte = 0;
        switch (e) {
          case '\\': byte = '\\'; break;
          case '"': byte = '"'; break;
          case 'n': byte = '\n'; break;
          case 'r': byte = '\r'; break;
          case 't': byte = '\t'; break;
          case 'x': {
            int hi = i < n ? ascii::HexValue(text[i]) : -1;
            int lo = i + 1 < n ? ascii::HexValue(text[i + 1]) : -1;
            if (hi < 0 || lo < 0) Throw(number, "\\x needs two hexadecimal digits");
            byte = static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
          }
          default:
            Throw(number, std::string("unknown escape \\") + e);
        }
        word.text += byte;
        word.written += byte;
        run = i;
      }
      if (i < n && !IsBlank(text[i])) Throw(number, "a closing quote must be followed by a blank");
    } else {
      size_t start = i;
      while (i < n && !IsBlank(text[i])) ++i;
      std::string_view raw = text.substr(start, i - start);
      if (raw.find('"') != std::string_view::npos)
        Throw(number, "a quote inside a word: put the whole word in quotes");
      AppendCp1252(raw, word, number);
    }
    line.words.push_back(std::move(word));
  }
  return line;
}

// The player records and compares a name typed at its login in Windows-1252, a letter without a
// byte of its own as its near letter (RecordTypedText, the login's own conversion). A user line
// refused for such a letter says the line that admits the learner who types the name as the
// author wrote it, so that the author never guesses a spelling the login would not compare.
ParseError WithLoginSpelling(ParseError e, std::string_view raw) {
  if (!platform::IsUtf8(raw)) return e;
  const RecordedText near = RecordTypedText(raw);
  if (!near.replaced && !near.lost) return e;
  Line line;
  try {
    line = SplitWords(platform::Cp1252ToUtf8(near.text), e.line);
  } catch (const ParseError&) {
    return e;  // refused for something else as well
  }
  if (line.words.empty() || line.words[0].quoted || line.words[0].text != "user") return e;
  if (near.lost) {
    e.message += "; the login takes no letter that has no near one in Windows-1252, so no learner could type "
                 "this name: write it in Latin letters";
    return e;
  }
  std::string written = "user";
  for (size_t i = 1; i < line.words.size(); ++i) written += " \"" + platform::Cp1252ToUtf8(line.words[i].text) + "\"";
  e.message += "; the login records and compares such a letter as its near one, so a learner who types this "
               "name is admitted by: " + written;
  return e;
}

// The lines that hold words; a line that cannot be split is reported in errors and left out.
std::vector<Line> SplitLines(const std::string& text, std::vector<ParseError>& errors) {
  std::vector<Line> lines;
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++number;
    try {
      Line line = SplitWords(std::string_view(text).substr(start, end - start), number);
      if (!line.words.empty()) lines.push_back(std::move(line));
    } catch (const ParseError& e) {
      errors.push_back(e);
    }
    start = end + 1;
  }
  return lines;
}

bool IsEnd(const Line& l) { return !l.words[0].quoted && l.words[0].text == "end"; }

// The words that name a page object's kind in messages, by the chunk it is stored as.
const char* ObjectWord(const std::string& chunkName) {
  struct Row {
    const char* chunk;
    const char* word;
  };
  static constexpr Row kRows[] = {{"FCNBT", "button"},          {"TERTEXT", "text box"},   {"VIDEO", "video"},
                                  {"IMAGE", "picture"},         {"MC", "question"},        {"TF", "question"},
                                  {"ORDER", "question"},        {"MMC", "question"},       {"FIB", "question"},
                                  {"MATCH", "question"},        {"SCORE", "score display"}, {"EXPLORER", "browser"},
                                  {"WEBMEDIA", "streaming media object"}, {"WEBWIDGET", "widget"}};
  for (const Row& r : kRows)
    if (chunkName == r.chunk) return r.word;
  return nullptr;
}

class Parser {
 public:
  // titles: the pages of the whole description, for jump targets named by title; null on the
  // first reading, which finds them.
  Parser(std::vector<Line> lines, std::string baseDir, CourseBuilder& builder, const PageTitles* titles)
      : m_lines(std::move(lines)), m_baseDir(std::move(baseDir)), m_builder(builder), m_titles(titles) {}

  const PageTitles& FoundTitles() const { return m_foundTitles; }
  // What is wrong with the description, in the order found, and what it refers to.
  const std::vector<ParseError>& Errors() const { return m_errors; }
  const DescriptionChecks& Checks() const { return m_checks; }
  void CheckPictureContents(bool check) { m_checks.CheckPictureContents(check); }
  bool Unchecked() const { return m_unchecked; }
  int32_t Books() const { return m_books; }
  // The line of the last geometry given, 0 when none.
  int GeometryLine() const { return m_geometryLine; }
  // The files read from the description's folder, in the order read.
  const std::vector<std::string>& FilesRead() const { return m_filesRead; }

  void Run() {
    while (m_pos < m_lines.size()) {
      const Line& l = m_lines[m_pos++];
      m_builder.SetLine(l.number);
      Guarded(l, [this](const Line& line) { TopLevel(line); });
    }
    for (const auto& [line, fileName] : m_wordIndexes) {
      m_builder.SetLine(line);
      if (std::string why; !AddBookWordIndex(m_builder, fileName, why)) Record({line, why});
    }
    m_builder.SetLine(0);
  }

 private:
  // ----- words ----------------------------------------------------------------------------------

  static const std::string& Keyword(const Line& l) {
    if (l.words[0].quoted) Throw(l.number, "a line starts with a keyword, not a quoted text");
    return l.words[0].text;
  }

  // The line must hold between min and max words after its keyword.
  static void Args(const Line& l, size_t min, size_t max, const char* usage) {
    size_t n = l.words.size() - 1;
    if (n < min || n > max) Throw(l.number, std::string("expected: ") + usage);
  }

  static int32_t Int(const Line& l, size_t i) {
    const std::string& t = l.words[i].text;
    const char* first = t.data();
    const char* last = first + t.size();
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
      first += 2, base = 16;
    else if (!t.empty() && t[0] == '+')
      first += 1;
    int64_t v = 0;
    auto r = std::from_chars(first, last, v, base);
    // The one sign allowed is a leading "-" of a decimal number.
    bool whole = r.ptr == last && first != last && !(first != t.data() && *first == '-');
    if (whole && (r.ec == std::errc::result_out_of_range || v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX)))
      Throw(l.number, "\"" + t + "\" does not fit 32 bits");
    if (!whole || r.ec != std::errc()) Throw(l.number, "\"" + t + "\" is not a number");
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }

  static int32_t NonNegative(const Line& l, size_t i) {
    int32_t v = Int(l, i);
    if (v < 0 || l.words[i].text[0] == '-')
      Throw(l.number, "\"" + l.words[i].text + "\" must be a number from 0 to 2147483647");
    return v;
  }

  static double Double(const Line& l, size_t i) {
    const std::string& t = l.words[i].text;
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) Throw(l.number, "\"" + t + "\" is not a number");
    return v;
  }

  static std::string Hex(const Line& l, size_t from) {
    std::string digits;
    for (size_t i = from; i < l.words.size(); ++i) digits += l.words[i].text;
    if (digits.size() % 2) Throw(l.number, "hex bytes need an even number of digits");
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
      int hi = ascii::HexValue(digits[i]), lo = ascii::HexValue(digits[i + 1]);
      if (hi < 0 || lo < 0) Throw(l.number, "\"" + digits.substr(i, 2) + "\" is not a hexadecimal byte");
      bytes += static_cast<char>(hi * 16 + lo);
    }
    return bytes;
  }

  static CGuid Guid(const Line& l) {
    return GuidFromInts(Int(l, 1), Int(l, 2), Int(l, 3), Int(l, 4));
  }

  // "guid D0 D1 D2 D3" or "guid none" (when allowed); false for none.
  static bool GuidOrNone(const Line& l, CGuid& guid) {
    if (l.words.size() == 2 && !l.words[1].quoted && l.words[1].text == "none") return false;
    Args(l, 4, 4, "guid D0 D1 D2 D3, or guid none");
    guid = Guid(l);
    return true;
  }

  static void OmitIds(const Line& l, std::vector<int32_t>& ids) {
    Args(l, 1, SIZE_MAX, "omit ID...");
    for (size_t i = 1; i < l.words.size(); ++i) ids.push_back(Int(l, i));
  }

  void Check(bool ok, const Line& l) {
    if (!ok) Throw(l.number, m_builder.Error());
  }

  // Runs body over the lines of the block opened by open, up to its "end". A line that is wrong
  // is reported and the reading goes on with the next one, so that one run finds every fault.
  template <class Body>
  void Block(const Line& open, const std::string& what, Body&& body) {
    bool first = true, indented = false;
    for (;;) {
      if (m_pos >= m_lines.size()) {
        // Only the innermost block open at the end is named: it took the "end" lines of those
        // around it.
        if (!m_atEnd) Record({open.number, "the " + what + " begun here has no \"end\""});
        m_atEnd = true;
        return;
      }
      const Line& l = m_lines[m_pos++];
      if (first) indented = l.indent > open.indent, first = false;
      if (IsEnd(l)) {
        if (indented && l.indent < open.indent) {
          // An "end" left of the line that opened an indented block closes a block around it:
          // this one has lost its own.
          --m_pos;
          Record({open.number, "the " + what + " begun here has no \"end\""});
          return;
        }
        Guarded(l, [](const Line& end) { Args(end, 0, 0, "end"); }, what);
        return;
      }
      if (indented && l.indent == open.indent) {
        // A line as far left as the opening one of an indented block is its neighbour, not
        // one of its lines.
        --m_pos;
        Record({open.number, "the " + what + " begun here has no \"end\""});
        return;
      }
      Guarded(l, body, what);
    }
  }

  // Runs fn on the line; what it finds wrong is recorded. A wrong line that opens a block is
  // passed over with the lines indented below it and their "end", when it has not read them.
  // parent: what the enclosing block is ("test", "page", ...), empty at the top level.
  template <class Fn>
  void Guarded(const Line& l, Fn&& fn, const std::string& parent = {}) {
    const size_t next = m_pos;
    try {
      RefuseNul(l, parent);
      RefuseUnstorable(l, parent);
      fn(l);
    } catch (const ParseError& e) {
      Record(e);
      if (m_pos != next) return;
      if (OpensBlock(l, parent)) return SkipBlock(l);
      // A line that does not look like an opening one (a misspelt keyword, say) but has lines
      // indented below it is passed over with them.
      size_t i = m_pos;
      while (i < m_lines.size() && m_lines[i].indent > l.indent) ++i;
      if (i == m_pos) return;
      m_pos = i;
      if (m_pos < m_lines.size() && m_lines[m_pos].indent == l.indent && IsEnd(m_lines[m_pos])) ++m_pos;
    }
  }

  // The player keeps a text up to its first NUL byte, and the rest would be lost: only the raw
  // lines of a chunk and a sub-file's bytes may hold one.
  static void RefuseNul(const Line& l, const std::string& parent) {
    if (parent.starts_with("chunk ") || (parent.empty() && !l.words[0].quoted && l.words[0].text == "subfile")) return;
    for (const Word& w : l.words)
      if (w.text.find('\0') != std::string::npos)
        Throw(l.number, "a text cannot hold a NUL byte (\\x00): the player's copy ends there");
  }

  // A word the course stores must have Windows-1252 bytes; one that only names a file on disk to
  // read (a sub-file's file, a template, a document's picture) is looked for as written.
  static void RefuseUnstorable(const Line& l, const std::string& parent) {
    for (size_t i = 0; i < l.words.size(); ++i) {
      if (l.words[i].refusal.empty() || NamesFileToRead(l, i, parent)) continue;
      if (!l.words[0].quoted && l.words[0].text == "user") {
        // A learner's name: the refusal also gives the line the login admits that learner by.
        std::string written = "user";
        for (size_t k = 1; k < l.words.size(); ++k) written += " \"" + l.words[k].written + "\"";
        throw WithLoginSpelling(ParseError{l.number, l.words[i].refusal, true}, written);
      }
      ThrowUtf8(l.number, l.words[i].refusal);
    }
  }

  static bool NamesFileToRead(const Line& l, size_t i, const std::string& parent) {
    const auto is = [&l](size_t k, const char* word) {
      return k < l.words.size() && !l.words[k].quoted && l.words[k].text == word;
    };
    if (parent.empty()) return i == 3 && is(0, "subfile") && is(2, "file");
    if (parent == "page") return i == 1 && is(0, "template");
    if (parent == "document") return i == 1 && is(0, "picture");
    return false;
  }

  // Whether the line opens a block inside parent, as the readers take it: the lines of an action
  // (its "book N", "question TEXT") and of a document (its "link N TEXT" runs) never open one; a
  // "book" opens one only at the top level (a test's book rows are lines of their own), and a
  // "link" only bare, as a text box's action block.
  static bool OpensBlock(const Line& l, const std::string& parent) {
    static const std::set<std::string> kOpening = {
        "action",  "background-image", "book",    "button",       "chunk",       "chunkfile",
        "document", "gradient",        "hotspot", "image",        "link",        "login-config",
        "login-users", "marker",       "page",    "question",     "settings",    "streaming-media",
        "sub",     "test",             "textbox", "video",        "widget",      "browser"};
    if (parent == "action" || parent == "link" || parent == "document") return false;
    if (l.words[0].quoted || !kOpening.count(l.words[0].text)) return false;
    const std::string& k = l.words[0].text;
    if (k == "book") return parent.empty();
    if (k == "link") return l.words.size() == 1;
    return true;
  }

  // Passes over the lines of the block that l opens, up to its "end", nested blocks included.
  void SkipBlock(const Line& l) {
    std::vector<std::string> open{l.words[0].text};
    while (m_pos < m_lines.size()) {
      const Line& line = m_lines[m_pos++];
      if (IsEnd(line)) {
        open.pop_back();
        if (open.empty()) return;
      } else if (OpensBlock(line, open.back())) {
        open.push_back(line.words[0].text);
      }
    }
    // The block's own fault is reported; its missing "end" is not reported again.
    m_atEnd = true;
  }

  void Record(ParseError e) { m_errors.push_back(std::move(e)); }

  // The checks run on the second reading only, when every page is known.
  bool Checking() const { return m_titles != nullptr; }

  // ----- chunks ---------------------------------------------------------------------------------

  // "image", "background-image" or "gradient": one field by name a line.
  CDataChunk PictureBlock(const Line& open, const std::string& keyword, const std::string& name, int32_t base) {
    Args(open, 0, 0, keyword.c_str());
    CDataChunk chunk = MakeChunk(name, base);
    ImageOverlays overlays;
    int fileLine = 0;
    Block(open, keyword, [&](const Line& l) {
      if (Keyword(l) == "file") fileLine = l.number;
      if (keyword != "gradient" && OverlayBlock(l, overlays)) return;
      if (!IsPictureField(keyword, Keyword(l))) Throw(l.number, UnknownPictureField(keyword, Keyword(l)));
      Args(l, 1, 1, (Keyword(l) + " VALUE").c_str());
      std::string error;
      if (!SetPictureField(keyword, Keyword(l), l.words[1].text, chunk, error)) Throw(l.number, error);
      if (Keyword(l) == "file")
        if (const std::string why = PictureFileRefusal(keyword, l.words[1].text); !why.empty()) Throw(l.number, why);
      if (Checking() && Keyword(l) == "file") {
        m_checks.File(l.number, keyword == "gradient" ? "gradient picture" : "picture", l.words[1].text);
        if (keyword == "gradient") m_checks.PictureName(l.number, "gradient picture", l.words[1].text);
      }
      if (Checking() && keyword != "gradient" && Keyword(l) == "duration") {
        CTransition transition;
        transition.UpdateDataChunk(0, &chunk);
        if (CTransition::PlayedDuration(transition.m_dDuration) != transition.m_dDuration)
          m_checks.Error(l.number, "a transition of " + l.words[1].text + " seconds: the player plays one for at most " +
                                       FixedPointText(CTransition::kMaxDuration, 0) +
                                       " seconds (the duration is in seconds, not milliseconds; 0.7 is usual)");
      }
    });
    overlays.Write(chunk);
    if (Checking() && fileLine && keyword != "gradient") {
      // Only a page's image that scales its picture reads it smaller than its own size: at the
      // size of its window (200 x 200 unless given).
      int32_t scale = 0, width = 200, height = 200;
      chunk.GetInt(kPictureScaleVariable, scale);
      chunk.GetInt(2, width);
      chunk.GetInt(3, height);
      const bool reduced = keyword == "image" && scale != 0;
      m_checks.PictureShown(fileLine, "picture", chunk.GetString(kPictureFileVariable), reduced ? std::max(width, 1) : 0,
                            reduced ? std::max(height, 1) : 0);
    }
    return chunk;
  }

  // "hotspot" and "marker" blocks and the "marker-bound" line of an image (ImageOverlays.h);
  // false for any other line.
  bool OverlayBlock(const Line& open, ImageOverlays& overlays) {
    const std::string& k = Keyword(open);
    if (k != "hotspot" && k != "marker" && k != "marker-bound") return false;
    const auto words = [](const Line& l) {
      std::vector<std::string> w;
      for (const Word& x : l.words) w.push_back(x.text);
      return w;
    };
    std::string error = overlays.Begin(words(open), [&open](size_t i) { return Int(open, i); });
    if (!error.empty()) Throw(open.number, error);
    if (k == "marker-bound") return true;
    Block(open, k, [&](const Line& l) {
      if (k == "hotspot" && Keyword(l) == "action") {
        CDataChunk action = MakeChunk("ACTION");
        Action(l, action);
        return overlays.SetAction(action);
      }
      error = overlays.Line(words(l), [&l](size_t i) { return Int(l, i); });
      if (!error.empty()) Throw(l.number, error);
    });
    error = overlays.End();
    if (!error.empty()) Throw(open.number, error);
    return true;
  }

  // "chunk NAME [base N]" (or "sub ID NAME [base N]" with nameAt 2) and its variables.
  CDataChunk ChunkBlock(const Line& open, size_t nameAt, int depth) {
    if (depth > kMaxChunkDepth) Throw(open.number, "chunks are nested too deep");
    size_t n = open.words.size();
    if (n != nameAt + 1 && !(n == nameAt + 3 && open.words[nameAt + 1].text == "base"))
      Throw(open.number, nameAt == 1 ? "expected: chunk NAME [base N]" : "expected: sub ID NAME [base N]");
    const std::string& name = open.words[nameAt].text;
    if (name.empty() || name.size() > kMaxChunkName || name.find('\0') != std::string::npos)
      Throw(open.number, "a chunk name has 1 to 11 characters");
    if (name == "UNDEF") Throw(open.number, "\"UNDEF\" is the name of a chunk that has none");
    CDataChunk chunk = MakeChunk(name, n == nameAt + 3 ? Int(open, nameAt + 2) : -1);
    std::set<int32_t> ids;
    Block(open, "chunk " + name, [&](const Line& l) {
      const std::string& k = Keyword(l);
      if (k == "action") return Action(l, chunk);
      if (k == "sub") {
        Args(l, 2, 4, "sub ID NAME [base N]");
      } else if (k == "bytes") {
        Args(l, 1, SIZE_MAX, "bytes ID [HEX...]");
      } else if (k == "int" || k == "double" || k == "text" || k == "chars") {
        Args(l, 2, 2, (k + " ID VALUE").c_str());
      } else if (k == "document") {
        Args(l, 1, 1, "document ID");
      } else {
        Throw(l.number, "unknown line \"" + k + "\" in a chunk (expected int, double, text, chars, bytes, document, sub or end)");
      }
      int32_t id = Int(l, 1);
      if (!ids.insert(id).second) Throw(l.number, "variable " + std::to_string(id) + " is given twice");
      BOOL ok = 1;
      if (k == "int") {
        ok = chunk.SetInt(id, Int(l, 2));
      } else if (k == "double") {
        ok = chunk.SetDouble(id, Double(l, 2));
      } else if (k == "text") {
        ok = chunk.SetString(id, l.words[2].text);
      } else if (k == "bytes" || k == "chars" || k == "document") {
        std::string bytes = k == "bytes" ? Hex(l, 2) : k == "chars" ? l.words[2].text : DocumentBytes(l);
        ok = chunk.SetCharArray(id, static_cast<int32_t>(bytes.size()), bytes.data());
      } else {
        CDataChunk nested = ChunkBlock(l, 2, depth + 1);
        nested.UpdateCRC(1);
        ok = chunk.SetDataChunk(id, nested);
      }
      if (!ok) Throw(l.number, "variable " + std::to_string(id) + " cannot be stored");
    });
    return chunk;
  }

  // "document ID" and its markup lines (DocumentMarkup.h): a stored rich-text document.
  std::string DocumentBytes(const Line& open) {
    std::vector<MarkupLine> lines;
    Block(open, "document", [&](const Line& l) {
      MarkupLine m{l.number, {}};
      for (const Word& w : l.words) m.words.push_back(w.text);
      lines.push_back(std::move(m));
    });
    try {
      return DocumentBytesFromMarkup(lines, [&](int number, const std::string& path) {
        return ReadIncluded(number, path);
      });
    } catch (const MarkupError& e) {
      Throw(e.line, e.message);
    }
  }

  // "action" and its lines (ActionBlock.h).
  void Action(const Line& open, CDataChunk& chunk) {
    Args(open, 0, 0, "action");
    ActionBlock action(open.number);
    int idLine = 0, mediaLine = 0, navObjectLine = 0, targetLine = 0, questionLine = 0, answerLine = 0;
    bool jumpByTitle = false;
    Block(open, "action", [&](const Line& l) {
      const std::string& k = Keyword(l);
      std::vector<std::string> words;
      for (const Word& w : l.words) words.push_back(w.text);
      std::string error = action.Line(words, [&l](size_t i) { return Int(l, i); });
      if (!error.empty()) Throw(l.number, error);
      if (k == "id") idLine = l.number;
      if (k == "media") mediaLine = l.number;
      if (k == "nav-object") navObjectLine = l.number;
      if (k == "question") questionLine = l.number;
      if (k == "answer") answerLine = l.number;
      if (k == "jump") jumpByTitle = true;
      if (k == "jump" || k == "book" || k == "page-guid") targetLine = l.number;
    });
    std::string error = action.Write(chunk, m_titles);
    if (!error.empty()) Throw(open.number, error);
    if (!Checking()) return;
    // What the action names, as stored.
    ActionReferences refs = ActionReferencesOf(chunk);
    refs.line = open.number;
    refs.idLine = idLine, refs.mediaLine = mediaLine, refs.navObjectLine = navObjectLine, refs.targetLine = targetLine;
    refs.questionLine = questionLine, refs.answerLine = answerLine;
    refs.jumpByTitle = jumpByTitle;
    m_checks.Action(refs);
  }

  // "button": a function button's fields (ButtonBlock.h) and its "action" block.
  CDataChunk Button(const Line& open) {
    Args(open, 0, 0, "button");
    CDataChunk chunk = MakeChunk(fcnbt::kChunkName, fcnbt::kBaseId);
    ButtonBlock button;
    int captionLine = open.number;
    bool wideCaption = false;
    Block(open, "button", [&](const Line& l) {
      if (Keyword(l) == "action") return Action(l, chunk);
      if (Keyword(l) == "wide-caption") {
        // The author means the caption to be wider than the button (the player widens it).
        Args(l, 0, 0, "wide-caption");
        wideCaption = true;
        return;
      }
      std::vector<std::string> words;
      for (const Word& w : l.words) words.push_back(w.text);
      std::string error = button.Line(words, [&l](size_t i) { return Int(l, i); });
      if (!error.empty()) Throw(l.number, error);
      if (words[0] == "caption") captionLine = l.number;
      if (words[0] == "face" && Checking()) {
        m_checks.File(l.number, "button face", words[1]);
        // A face named as a clip plays as a video; any other is read as a picture.
        if (!IsVideoFileExt(words[1])) {
          m_checks.PictureName(l.number, "button face", words[1]);
          // A face decodes its picture whole and stretches it over the button.
          m_checks.PictureShown(l.number, "button face", words[1], 0, 0);
        }
      }
    });
    button.Write(chunk);
    // A hidden button shows no caption.
    int32_t width = 0, shown = 1;
    chunk.GetInt(fcnbt::DC_FB_SHOW_IN_READER, shown);
    if (Checking() && shown && !wideCaption && chunk.GetInt(fcnbt::DC_APP_WIDTH, width))
      m_checks.Caption(captionLine, chunk.GetString(fcnbt::DC_FB_FACE_TEXT), width);
    return chunk;
  }

  // "textbox": a rich-text box's fields (TextBoxBlock.h), its "document" and its "link" blocks.
  CDataChunk TextBox(const Line& open) {
    Args(open, 0, 0, "textbox");
    TextBoxBlock box;
    Block(open, "textbox", [&](const Line& l) {
      const std::string& k = Keyword(l);
      if (k == "link") {
        CDataChunk link = MakeChunk("ACTHYPERTXT");
        Action(l, link);
        return box.AddLink(std::move(link));
      }
      if (k == "document") {
        Args(l, 0, 0, "document");
        std::vector<MarkupLine> doc;
        Block(l, "document", [&](const Line& d) { doc.push_back(MarkupLine{d.number, Words(d)}); });
        return box.SetDocument(std::move(doc));
      }
      std::string error = box.Line(Words(l), [&l](size_t i) { return Int(l, i); });
      if (!error.empty()) Throw(l.number, error);
    });
    try {
      return box.Write([&](int number, const std::string& path) { return ReadIncluded(number, path); });
    } catch (const MarkupError& e) {
      Throw(e.line, e.message);
    }
  }

  static std::vector<std::string> Words(const Line& l) {
    std::vector<std::string> words;
    for (const Word& w : l.words) words.push_back(w.text);
    return words;
  }

  // A block of an object's fields by name, one a line: "video" (VideoBlock.h), "browser" and
  // "streaming-media" (WebBlocks.h).
  template <class Def, class LineFn, class MakeFn>
  CDataChunk FieldBlock(const Line& open, const char* keyword, LineFn line, MakeFn make) {
    Args(open, 0, 0, keyword);
    Def def;
    int fileLine = 0;
    Block(open, keyword, [&](const Line& l) {
      const std::string error = line(def, Words(l), [&l](size_t i) { return Int(l, i); });
      if (!error.empty()) Throw(l.number, error);
      if (l.words[0].text == "file") fileLine = l.number;
    });
    // A clip kept outside the course ("external") is the author's to deliver.
    if constexpr (std::is_same_v<Def, VideoDef>)
      if (Checking() && fileLine && !def.external) m_checks.File(fileLine, "video", def.file);
    return make(def);
  }

  // "question KIND": a question object's fields and answers (QuestionBlock.h).
  CDataChunk Question(const Line& open) {
    Args(open, 1, 1, "question KIND");
    QuestionBlock question(open.words[1].text, open.number);
    if (!question.Error().empty()) {
      // The block is passed over whole, so its lines are not taken for the page's.
      Block(open, "question", [](const Line&) {});
      Throw(open.number, question.Error());
    }
    int retriesLine = 0;
    Block(open, "question", [&](const Line& l) {
      Keyword(l);
      const std::vector<std::string> words = Words(l);
      const std::string error = question.Line(words, [&l](size_t i) { return Int(l, i); }, l.number);
      if (!error.empty()) Throw(l.number, error);
      if (words[0] == "retries") retriesLine = l.number;
      if (!Checking() || words[0] != "answer") return;
      // The ids of "actions JUMP FEEDBACK FEEDBACK2", after the answer's text (word 3).
      const size_t at = static_cast<size_t>(std::find(words.begin() + 4, words.end(), "actions") - words.begin());
      for (size_t i = at + 1; i < words.size() && i <= at + 3; ++i) m_checks.ActionId(l.number, Int(l, i));
    });
    int countLine = 0;
    if (std::string error = question.CheckCount(countLine); !error.empty()) Throw(countLine, error);
    if (Checking() && retriesLine)
      if (std::string why = question.RetriesWithoutCredit(); !why.empty()) m_checks.Warning(retriesLine, std::move(why));
    return question.Write();
  }

  // "widget": a web widget's chunk (WEBWIDGET) with the host's rectangle and its seven values.
  CDataChunk Widget(const Line& open) {
    Args(open, 0, 0, "widget");
    CDataChunk chunk = MakeChunk("WEBWIDGET");
    const int32_t place[4] = {20, 20, 220, 140};
    for (int32_t i = 0; i < 4; ++i) chunk.SetInt(i, place[i]);
    struct TextKey {
      const char* word;
      int32_t id;
    };
    static constexpr TextKey kTexts[] = {{"body", 207001},   {"head", 207002},     {"name", 207003},
                                         {"onload", 207004}, {"onunload", 207005}, {"top", 207007}};
    Block(open, "widget", [&](const Line& l) {
      const std::string& k = Keyword(l);
      if (k == "place") {
        Args(l, 4, 4, "place X Y WIDTH HEIGHT");
        for (size_t i = 0; i < 4; ++i) chunk.SetInt(static_cast<int32_t>(i), Int(l, i + 1));
        return;
      }
      if (k == "div") {
        Args(l, 1, 1, "div N");
        chunk.SetInt(207006, Int(l, 1));
        return;
      }
      for (const TextKey& key : kTexts) {
        if (k != key.word) continue;
        Args(l, 1, 1, (k + " TEXT").c_str());
        chunk.SetString(key.id, l.words[1].text);
        return;
      }
      Throw(l.number, "unknown line \"" + k + "\" in a widget (expected place, name, top, head, onload, onunload, div or body)");
    });
    return chunk;
  }

  // ----- top level ------------------------------------------------------------------------------

  void TopLevel(const Line& l) {
    const std::string& k = Keyword(l);
    if (k == "geometry") {
      Args(l, 3, 3, "geometry SLOTS SECTORS SECTOR-SIZE");
      Geometry g{NonNegative(l, 1), NonNegative(l, 2), NonNegative(l, 3)};
      if (g.slots < 2 || g.sectors < 1 || g.sectorSize < 1)
        Throw(l.number, "the geometry needs at least 2 slots, 1 sector and a sector size of 1");
      if (std::string why = GeometryTooLarge(g); !why.empty()) Throw(l.number, why);
      m_builder.SetGeometry(g);
      m_geometryLine = l.number;
    } else if (k == "booklist") {
      Args(l, 1, 1, "booklist auto|none");
      const std::string& v = l.words[1].text;
      if (v != "auto" && v != "none") Throw(l.number, "expected: booklist auto|none");
      m_builder.SetAutoBookList(v == "auto");
    } else if (k == "subfile") {
      Subfile(l);
    } else if (k == "chunkfile") {
      Args(l, 1, 1, "chunkfile NAME");
      std::vector<CDataChunk> chunks;
      Block(l, "chunkfile", [&](const Line& c) {
        if (Keyword(c) != "chunk") Throw(c.number, "a chunkfile holds chunk blocks only");
        chunks.push_back(ChunkBlock(c, 1, 0));
      });
      Check(m_builder.AddChunkStream(l.words[1].text, chunks), l);
    } else if (k == "settings") {
      Args(l, 0, 0, "settings");
      Settings(l);
    } else if (k == "book") {
      Args(l, 1, 1, "book FILE-NAME");
      Book(l);
    } else if (k == "test") {
      Args(l, 1, 1, "test NAME.TST");
      TestConfig(l);
    } else if (k == "login-config") {
      Args(l, 0, 0, "login-config");
      LoginConfig(l);
    } else if (k == "login-users") {
      Args(l, 0, 0, "login-users");
      LoginUsers(l);
    } else if (k == "unchecked-references") {
      // A fixture course broken on purpose: its references are not checked.
      Args(l, 0, 0, "unchecked-references");
      m_unchecked = true;
    } else if (k == "end") {
      Throw(l.number, "\"end\" without a block");
    } else {
      Throw(l.number, "unknown line \"" + k +
                          "\" (expected geometry, booklist, subfile, chunkfile, settings, book, test, login-config, "
                          "login-users or unchecked-references)");
    }
  }

  // A test configuration, in the text its own Save writes.
  void TestConfig(const Line& open) {
    CTestCfg cfg;
    int restrictLine = 0;
    CertificateLines certificate;
    Block(open, "test", [&](const Line& l) {
      const std::string& k = Keyword(l);
      if (k == "restrict") restrictLine = l.number;
      if (k == "certificate") certificate.flag = l.number;
      if (k == "certificate-book") certificate.book = l.number;
      if (k == "certificate-guid") certificate.guid = l.number;
      if (k == "certificate-page") certificate.page = l.number;
      int32_t* flag = k == "restrict"       ? &cfg.m_nRestrictToUsers
                      : k == "certificate"  ? &cfg.m_nShowCertificate
                      : k == "score-dialog" ? &cfg.m_nShowScoreDialog
                      : k == "review"       ? &cfg.m_nAllowReview
                                            : nullptr;
      if (flag) {
        Args(l, 1, 1, (k + " N").c_str());
        *flag = Int(l, 1);
      } else if (k == "title") {
        Args(l, 1, 1, "title TEXT");
        cfg.SetTitle(l.words[1].text);
      } else if (k == "minimum") {
        Args(l, 1, 1, "minimum PERCENT");
        cfg.m_dMinimumPercent = Double(l, 1);
        // A score is a percentage: a pass mark outside it passes every learner or none.
        if (!(cfg.m_dMinimumPercent >= 0 && cfg.m_dMinimumPercent <= 100))
          Throw(l.number, "the minimum \"" + l.words[1].text + "\" must be a percentage from 0 to 100");
      } else if (k == "certificate-book") {
        Args(l, 1, 1, "certificate-book N");
        cfg.m_nCertificateBookId = Int(l, 1);
      } else if (k == "certificate-guid") {
        Args(l, 4, 4, "certificate-guid D0 D1 D2 D3");
        cfg.m_certificateGuid = Guid(l);
      } else if (k == "certificate-page") {
        Args(l, 1, 1, "certificate-page TEXT");
        cfg.m_strCertificatePageName = l.words[1].text;
      } else if (k == "book") {
        const CTestCfgElement row = TestBookRow(l);
        cfg.Add(row);
        // A row left out of the test draws on nothing.
        if (row.GetInclude()) m_checks.TestBook(l.number, l.words[1].text);
      } else {
        Throw(l.number, "unknown line \"" + k + "\" in a test");
      }
    });
    if (Checking()) CertificatePage(cfg, certificate);
    if (cfg.m_nShowCertificate) {
      m_checks.Certificate(open.words[1].text, cfg.m_nCertificateBookId, cfg.m_certificateGuid);
      // The certificate is for the learner who passes: its words stay out of the word indexes.
      m_builder.LeaveOutOfWordIndexes(cfg.m_nCertificateBookId, cfg.m_certificateGuid);
    }
    Check(m_builder.AddSubfile(open.words[1].text, cfg.Format()), open);
    m_checks.Test(open.number, open.words[1].text, restrictLine, cfg.m_nRestrictToUsers);
  }

  // The lines of a test that give its certificate (0 where not given).
  struct CertificateLines {
    int flag = 0, book = 0, guid = 0, page = 0;
  };

  // The page a passing learner is shown, which the player finds by its book id and GUID alone:
  // named by its title, as a jump names its page (its book and GUID are filled in), or by its book
  // and GUID, which must name a described page (its title is filled in).
  void CertificatePage(CTestCfg& cfg, const CertificateLines& at) {
    const std::string byTitle = "name the page by its title alone (certificate-page TITLE)";
    const std::string& title = cfg.m_strCertificatePageName;
    if (at.page && !at.book && !at.guid) {
      const size_t n = m_titles->count(title);
      if (n != 1)
        return Record({at.page, n ? "the certificate page \"" + title + "\" is the title of " + std::to_string(n) +
                                        " pages: give that page a title of its own, or name it by certificate-book N "
                                        "and certificate-guid D0 D1 D2 D3"
                                  : "no page is titled \"" + title +
                                        "\": write the title of the page a passing learner is shown (certificate-page "
                                        "TITLE)"});
      const PageTarget& target = m_titles->find(title)->second;
      cfg.m_nCertificateBookId = target.bookId;
      cfg.m_certificateGuid = target.guid;
      return;
    }
    if (at.book != 0 && at.guid == 0)
      return m_checks.Error(at.book, "certificate-book needs certificate-guid to name a page: write both, or " + byTitle);
    if (at.guid != 0 && at.book == 0)
      return m_checks.Error(at.guid, "certificate-guid needs certificate-book to name a page: write both, or " + byTitle);
    if (!at.book) {
      if (at.flag && cfg.m_nShowCertificate)
        m_checks.Error(at.flag, "the test shows a certificate but names no certificate page, so a passing learner "
                                "gets none: " + byTitle + ", or by certificate-book N and certificate-guid D0 D1 D2 D3");
      return;
    }
    const int32_t book = cfg.m_nCertificateBookId;
    const auto named = std::find_if(m_titles->begin(), m_titles->end(), [&](const auto& page) {
      return page.second.bookId == book && page.second.guid == cfg.m_certificateGuid;
    });
    if (named == m_titles->end()) {
      const bool bookKnown = std::any_of(m_titles->begin(), m_titles->end(),
                                         [book](const auto& page) { return page.second.bookId == book; });
      int32_t w[4];
      cfg.m_certificateGuid.GetAsInts(w[0], w[1], w[2], w[3]);
      const std::string fix = ": write the book id and GUID of a described page, or " + byTitle;
      if (!bookKnown) return m_checks.Error(at.book, "book " + std::to_string(book) + " holds no described page" + fix);
      return m_checks.Error(at.guid, "book " + std::to_string(book) + " has no page with the GUID " +
                                         std::to_string(w[0]) + " " + std::to_string(w[1]) + " " +
                                         std::to_string(w[2]) + " " + std::to_string(w[3]) + fix);
    }
    if (!at.page) {
      cfg.m_strCertificatePageName = named->first;
    } else if (title != named->first) {
      m_checks.Error(at.page, "the page certificate-book and certificate-guid name is titled \"" + named->first +
                                  "\", not \"" + title + "\": write certificate-page \"" + named->first +
                                  "\", or leave the line out");
    }
  }

  static CTestCfgElement TestBookRow(const Line& l) {
    const char* usage = "book FILE-NAME [ask N] [order forward|random|user|N] [total N] [name TEXT] [excluded]";
    if (l.words.size() < 2) Throw(l.number, std::string("expected: ") + usage);
    CTestCfgElement row;
    row.SetInclude(1);
    row.SetBookFile(l.words[1].text);
    for (size_t i = 2; i < l.words.size(); ++i) {
      const std::string& w = l.words[i].text;
      if (w == "excluded") {
        row.SetInclude(0);
        continue;
      }
      if (i + 1 >= l.words.size()) Throw(l.number, std::string("expected: ") + usage);
      if (w == "ask") {
        row.SetToBeAsked(Int(l, ++i));
      } else if (w == "total") {
        row.SetQuestionTotal(Int(l, ++i));
      } else if (w == "name") {
        row.SetBookName(l.words[++i].text);
      } else if (w == "order") {
        const std::string& o = l.words[++i].text;
        row.SetOrder(o == "forward" ? kTestOrderForward
                     : o == "random" ? kTestOrderRandom
                     : o == "user"   ? kTestOrderUserDriven
                                     : Int(l, i));
      } else {
        Throw(l.number, std::string("expected: ") + usage);
      }
    }
    return row;
  }

  // One login list line of up to eight texts.
  static std::vector<std::string> LoginTexts(const Line& l, const char* usage) {
    Args(l, 0, kLoginFieldCount, usage);
    std::vector<std::string> texts;
    for (size_t i = 1; i < l.words.size(); ++i) {
      if (l.words[i].text.find_first_of(",\"") != std::string::npos)
        Throw(l.number, "a login text holds no comma and no double quote");
      texts.push_back(l.words[i].text);
    }
    return texts;
  }

  void LoginConfig(const Line& open) {
    const char* keys[] = {"names", "required", "shown", "password"};
    std::vector<std::string> lines[4];
    LoginConfigRef ref;
    ref.line = open.number;
    const size_t errorsBefore = m_errors.size();
    Block(open, "login-config", [&](const Line& l) {
      const std::string& k = Keyword(l);
      if (k == "required") ref.requiredLine = l.number;
      if (k == "shown") ref.shownLine = l.number;
      for (int i = 0; i < 4; ++i)
        if (k == keys[i]) {
          lines[i] = LoginTexts(l, (k + " TEXT...").c_str());
          // The player takes any flag that is not empty as set, so an author's "0" is written as
          // the empty field that means "not set"; anything but 1, 0 and "" is refused.
          if (i > 0)
            for (std::string& flag : lines[i]) {
              if (flag != "1" && flag != "0" && !flag.empty())
                Throw(l.number, "the " + k + " flags are 1 (set), 0 or \"\" (not set), not \"" + flag + "\"");
              if (flag == "0") flag.clear();
            }
          return;
        }
      Throw(l.number, "unknown line \"" + k + "\" in the login configuration");
    });
    CLoginList list;
    for (const auto& texts : lines) list.AddLine(texts);
    Check(m_builder.AddSubfile(kLoginConfigName, list.GetText()), open);
    ref.names = lines[0], ref.required = lines[1], ref.shown = lines[2];
    ref.known = m_errors.size() == errorsBefore;
    m_checks.LoginConfig(ref);
  }

  void LoginUsers(const Line& open) {
    CLoginList list;
    std::vector<LoginUserRef> users;
    const size_t errorsBefore = m_errors.size();
    Block(open, "login-users", [&](const Line& l) {
      if (Keyword(l) != "user") Throw(l.number, "a login-users block holds user lines only");
      users.push_back({l.number, LoginTexts(l, "user TEXT...")});
      list.AddLine(users.back().fields);
    });
    Check(m_builder.AddSubfile(kLoginUsersName, list.GetText()), open);
    m_checks.LoginUsers(open.number, std::move(users), m_errors.size() == errorsBefore);
  }

  void Subfile(const Line& l) {
    if (l.words.size() < 3) Throw(l.number, "expected: subfile NAME text|hex|file ...");
    const std::string& name = l.words[1].text;
    const std::string& how = l.words[2].text;
    std::string bytes;
    if (how == "text") {
      Args(l, 3, 3, "subfile NAME text TEXT");
      bytes = l.words[3].text;
    } else if (how == "hex") {
      bytes = Hex(l, 3);
    } else if (how == "file") {
      Args(l, 3, 3, "subfile NAME file PATH");
      // A large file (a clip) is read as the course is written, not held here.
      const fs::path full = IncludedPath(l.number, l.words[3].text);
      std::error_code ec;
      const uintmax_t size = fs::file_size(full, ec);
      if (!ec && size > kStreamedSubfileSize) {
        // Its length alone tells that it cannot be a sub-file: nothing of it is read.
        if (std::string why = SubfileSizeRefusal(name, size); !why.empty()) Throw(l.number, why);
        std::ifstream in(full, std::ios::binary);
        std::string head(kStreamedSubfileHead, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<size_t>(in.gcount()));
        m_filesRead.push_back(full.string());
        return Check(m_builder.AddFileSubfile(name, full.string(), size, std::move(head)), l);
      }
      bytes = ReadIncluded(l.number, l.words[3].text);
    } else if (std::string why; !AudioSubfile(l, bytes, why)) {
      Throw(l.number, why.empty() ? "expected: subfile NAME text|hex|file|tone|melody ..." : why);
    }
    Check(m_builder.AddSubfile(name, std::move(bytes)), l);
  }

  // "tone" and "melody" sub-files (AudioSubfiles.h).
  static bool AudioSubfile(const Line& l, std::string& bytes, std::string& why) {
    std::vector<std::string> words;
    for (size_t i = 3; i < l.words.size(); ++i) words.push_back(l.words[i].text);
    return AudioSubfileBytes(l.words[2].text, words, bytes, why);
  }

  // A file named by the description: relative, and inside the description's folder. It is looked
  // for by its name as written (UTF-8, as the desktop names it), then by its Windows-1252 bytes (a
  // file copied from an old archive keeps those). text is the word as the course would keep it.
  std::string ReadIncluded(int number, const std::string& text) {
    const fs::path full = IncludedPath(number, text);
    std::ifstream in(full, std::ios::binary);
    if (!in) ThrowUtf8(number, "cannot read \"" + WrittenName(number, text) + "\"");
    m_filesRead.push_back(full.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The name as the description writes it, for messages.
  std::string WrittenName(int number, const std::string& text) const {
    const Word* word = WordOf(number, text);
    return word ? word->written : platform::Cp1252ToUtf8(text);
  }

  // The file the description names, found in its folder (links resolved): a file, not a pipe or
  // a device, which would hold the build until something wrote to it.
  fs::path IncludedPath(int number, const std::string& text) {
    const Word* word = WordOf(number, text);
    std::vector<std::string> names{word ? word->written : platform::Cp1252ToUtf8(text)};
    if ((!word || word->refusal.empty()) && text != names.front()) names.push_back(text);
    const std::string& shown = names.front();
    if (m_baseDir.empty()) Throw(number, "files cannot be included from this description");
    fs::path p(shown);
    if (shown.empty() || p.is_absolute() || p.has_root_name())
      ThrowUtf8(number, "\"" + shown + "\" must be a path relative to the description's folder");
    for (const fs::path& part : p)
      if (part == "..") ThrowUtf8(number, "\"" + shown + "\" must stay inside the description's folder");
    std::error_code ec;
    fs::path base = fs::canonical(m_baseDir, ec);
    fs::path full;
    if (!ec)
      for (const std::string& name : names)
        if (full = fs::canonical(base / name, ec); !ec) break;
    if (ec) ThrowUtf8(number, "cannot read \"" + shown + "\"");
    // A link must not lead out of the folder either.
    auto rel = full.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..")
      ThrowUtf8(number, "\"" + shown + "\" must stay inside the description's folder");
    if (!fs::is_regular_file(full, ec)) ThrowUtf8(number, "cannot read \"" + shown + "\": it is not a file");
    return full;
  }

  // The word of line number whose stored text is text, null when there is none.
  const Word* WordOf(int number, const std::string& text) const {
    for (const Line& l : m_lines) {
      if (l.number != number) continue;
      for (const Word& w : l.words)
        if (w.text == text) return &w;
    }
    return nullptr;
  }

  void Settings(const Line& open) {
    CourseSettingsDef s;
    // Where the score's ways out were turned on, and the line the upload's address came from.
    int sendEmailLine = 0, sendFtpLine = 0, addressLine = 0;
    bool addressRefused = false;
    Block(open, "settings", [&](const Line& l) {
      const std::string& k = Keyword(l);
      if (k == "password") {
        Args(l, 1, 1, "password TEXT");
        s.SetPassword(l.words[1].text);
      } else if (k == "meta") {
        Args(l, 3, 3, "meta NAME VALUE CONTENT");
        s.metaTags.push_back({l.words[1].text, l.words[2].text, l.words[3].text});
      } else if (k == "guid") {
        s.storeGuid = GuidOrNone(l, s.guid);
      } else if (k == "omit") {
        OmitIds(l, s.omitIds);
      } else {
        for (const SettingsField& f : CourseSettingsFields()) {
          if (k != f.keyword) continue;
          if (f.intField) {
            Args(l, 1, 1, (k + " N").c_str());
            s.*f.intField = Int(l, 1);
            if (f.intField == &CourseSettingsDef::sendEmail) sendEmailLine = l.number;
            if (f.intField == &CourseSettingsDef::sendFtp) sendFtpLine = l.number;
            // The page's size: the player lays every page out in it.
            if ((k == "width" || k == "height") && (s.*f.intField < 1 || s.*f.intField > kMaxPageSide))
              Throw(l.number, "the page " + k + " must be from 1 to " + std::to_string(kMaxPageSide) + " pixels");
          } else {
            Args(l, 1, 1, (k + " TEXT").c_str());
            s.*f.textField = l.words[1].text;
            // The score report goes to the one mailbox the player reads in this text.
            CMailbox mailbox;
            if (k == "email-recipient" && !s.emailRecipient.empty() && !ReadMailbox(s.emailRecipient, mailbox))
              Throw(l.number, "email-recipient must hold one mail address: coach@example.org or Coach <coach@example.org>");
            if (f.textField == &CourseSettingsDef::textD) addressLine = l.number, addressRefused = false;
            // The upload's login goes as it stands; one that would break its command is never sent.
            std::string wire;
            if ((k == "ftp-user" || k == "ftp-password") && !net::FtpWireLogin(l.words[1].text, wire))
              Throw(l.number, k + " holds a control character (a line end, a tab): the player sends no such login");
            // An address the player's upload would not send fails at every learner's end with "FTP
            // File Request Failed.": the upload's own reader judges it here, whether or not
            // send-ftp is on yet.
            if (k == "ftp-address" && !s.textD.empty()) {
              const std::string problem = UploadAddressProblem(s.textD);
              addressRefused = !problem.empty();
              if (addressRefused) Throw(l.number, "ftp-address: " + problem);
            }
          }
          return;
        }
        Throw(l.number, "unknown line \"" + k + "\" in the settings");
      }
    });
    // The ways out the player takes with what the settings hold at their end, whatever the order
    // of the lines.
    if (s.sendFtp == 1 && !addressRefused) {
      const std::string problem = UploadAddressProblem(s.textD);
      if (s.textD.empty())
        Record({sendFtpLine, "send-ftp 1 needs an ftp-address to upload the score to (ftp://host/folder)"});
      else if (!problem.empty())
        Record({addressLine, "ftp-address: " + problem});
    }
    // A recipient that is there but no mailbox was refused at its own line.
    if (s.sendEmail == 1 && s.emailRecipient.empty())
      Record({sendEmailLine, "send-email 1 needs an email-recipient to mail the score to (coach@example.org)"});
    m_checks.PageSize(s.width, s.height);
    Check(m_builder.AddCourseSettings(s), open);
  }

  void Book(const Line& open) {
    BookDef book;
    book.fileName = open.words[1].text;
    book.bookId = ++m_books;
    std::vector<bool> guidGiven;
    int wordIndexLine = 0;
    const size_t firstPage = m_checks.PagesBegun();
    Block(open, "book", [&](const Line& l) {
      const std::string& k = Keyword(l);
      if (k == "title") {
        Args(l, 1, 1, "title TEXT");
        book.title = l.words[1].text;
      } else if (k == "id") {
        Args(l, 1, 1, "id N");
        book.bookId = Int(l, 1);
      } else if (k == "chapter-numbering") {
        Args(l, 1, 1, "chapter-numbering N");
        book.chapterNumbering = Int(l, 1);
      } else if (k == "guid") {
        book.storeGuid = GuidOrNone(l, book.guid);
      } else if (k == "count") {
        Args(l, 1, 1, "count N");
        book.pageCount = Int(l, 1);
      } else if (k == "omit") {
        OmitIds(l, book.omitIds);
      } else if (k == "word-index") {
        Args(l, 0, 0, "word-index");
        wordIndexLine = l.number;
      } else if (k == "page") {
        Args(l, 0, 0, "page");
        if (book.pages.size() == kMaxBookPages)
          Throw(l.number, "a book holds at most " + std::to_string(kMaxBookPages) + " pages");
        book.pages.emplace_back();
        guidGiven.push_back(Page(l, book.pages.back()));
      } else {
        Throw(l.number, "unknown line \"" + k + "\" in a book");
      }
    });
    // The default GUIDs use the book id, which may come after the pages.
    for (size_t i = 0; i < book.pages.size(); ++i)
      if (!guidGiven[i]) book.pages[i].guid = DefaultPageGuid(book.bookId, static_cast<int>(i));
    m_checks.KnownBook(book.bookId, book.fileName);
    for (size_t i = 0; i < book.pages.size(); ++i) {
      const PageDef& page = book.pages[i];
      // The player looks a jump's page up in the book of the jump's book id, among the pages of that
      // book by GUID: a page is reached by its own book's id, whatever book id its entry holds.
      m_foundTitles.insert({page.title, PageTarget{book.bookId, page.guid}});
      m_checks.KnownPage(book.bookId, page.guid);
      m_checks.PageIdentity(firstPage + i, book.bookId, page.guid, page.title);
    }
    Check(m_builder.AddBook(book), open);
    // Made once the whole description is read: a test described further down may keep one of the
    // book's pages (its certificate) out of the index.
    if (wordIndexLine) m_wordIndexes.push_back({wordIndexLine, book.fileName});
  }

  // Reads a page block; true when it gave its GUID.
  bool Page(const Line& open, PageDef& page) {
    bool guidGiven = false;
    using Setter = std::function<void(const Line&)>;
    struct Key {
      const char* word;
      size_t args;  // words after the keyword
      const char* usage;
      Setter apply;
    };
    const Key keys[] = {
        {"title", 1, "title TEXT", [&](const Line& l) { page.title = l.words[1].text; }},
        {"guid", 4, "guid D0 D1 D2 D3", [&](const Line& l) { page.guid = Guid(l), guidGiven = true; }},
        {"book-id", 1, "book-id N", [&](const Line& l) { page.bookId = Int(l, 1); }},
        {"chapter", 1, "chapter TEXT", [&](const Line& l) { page.chapterStart = 1, page.chapterTitle = l.words[1].text; }},
        {"chapter-title", 1, "chapter-title TEXT", [&](const Line& l) { page.chapterTitle = l.words[1].text; }},
        {"hidden", 0, "hidden", [&](const Line&) { page.hidden = 1; }},
        {"auto-title", 1, "auto-title N", [&](const Line& l) { page.autoTitle = Int(l, 1); }},
        {"html", 1, "html TEXT", [&](const Line& l) { page.htmlName = l.words[1].text; }},
        {"background", 1, "background N", [&](const Line& l) { page.backgroundColour = Int(l, 1); }},
        {"solid", 1, "solid N", [&](const Line& l) { page.solidBackground = Int(l, 1); }},
        {"hard-id", 1, "hard-id N", [&](const Line& l) { page.hardId = Int(l, 1); }},
        {"compressed", 0, "compressed", [&](const Line&) { page.compressed = true; }},
        {"no-pagedata", 0, "no-pagedata", [&](const Line&) { page.pageData = false; }},
        {"no-file", 0, "no-file", [&](const Line&) { page.writeFile = false; }},
    };
    std::string pictureChunk;
    int32_t pictureBase = -1;
    // The actions of the page and the questions they may press.
    m_checks.BeginPage(open.number);
    Block(open, "page", [&](const Line& l) {
      const size_t objects = page.objects.size();
      PageLine(l, page, keys, pictureChunk, pictureBase);
      if (!Checking()) return;
      for (size_t i = objects; i < page.objects.size(); ++i) m_checks.PageObject(l.number, page.objects[i].GetName());
      // The questions an action 516 of the page may press, whichever way they were given.
      for (size_t i = objects; i < page.objects.size(); ++i)
        if (PageQuestionRef question{l.number, {}, {}, {}}; PageQuestionOf(page.objects[i], question))
          m_checks.Question(question);
      if (Keyword(l) == "chunk") return;
      // Each page object described by its fields, or taken from a template file (named in the
      // messages): its rectangle against the page, and a template's pictures, which the page's
      // own picture blocks check as they read them.
      const bool fromTemplate = Keyword(l) == "template";
      const std::string origin =
          fromTemplate ? " of the template \"" + WrittenInMessage(l.words[1].written) + "\"" : "";
      for (size_t i = objects; i < page.objects.size(); ++i) {
        const CDataChunk& object = page.objects[i];
        const char* word = ObjectWord(object.GetName());
        std::optional<int32_t> r[4];
        for (int32_t f = 0; f < 4; ++f)
          if (int32_t v = 0; object.GetInt(f, v)) r[f] = v;
        if (word) m_checks.Object(l.number, word + origin, r[0], r[1], r[2], r[3]);
        if (fromTemplate) TemplateObject(l.number, origin, object);
      }
    });
    m_checks.EndPage();
    return guidGiven;
  }

  // What an object of a template names, checked as the page's own objects are: its pictures,
  // its clip, its button face and its actions (its own action variables and its action
  // sub-objects), all at the template's line.
  void TemplateObject(int line, const std::string& origin, const CDataChunk& object) {
    const std::string name = object.GetName();
    const char* word = ObjectWord(name);
    const std::string what = std::string(word ? word : "object") + origin;
    const std::string media = object.GetString(kPictureFileVariable);
    if ((name == "IMAGE" || name == "BKGIMG") && !media.empty()) m_checks.File(line, "picture" + origin, media);
    if (name == "VIDEO" && !media.empty()) m_checks.File(line, "video" + origin, media);
    if (name == "GRADIENT" && !media.empty()) {
      m_checks.File(line, "gradient picture" + origin, media);
      m_checks.PictureName(line, "gradient picture" + origin, media);
    }
    if (name == fcnbt::kChunkName) {
      if (const std::string face = object.GetString(fcnbt::DC_FB_FACE_IMAGE); !face.empty()) {
        m_checks.File(line, "button face" + origin, face);
        if (!IsVideoFileExt(face)) m_checks.PictureName(line, "button face" + origin, face);
      }
    }
    const auto action = [&](const CDataChunk& chunk, const std::string& where) {
      ActionReferences refs = ActionReferencesOf(chunk);
      refs.line = line;
      refs.where = " of " + where;
      m_checks.Action(refs);
    };
    int32_t id = 0;
    if (object.GetInt(kActionVarFunction, id)) action(object, "the " + what);
    // A picture's hotspots carry their actions inside the hotspot record.
    int32_t size = 0;
    const uint8_t* record = nullptr;
    if (object.GetCharArray(images::kHotspotVariable, &size, &record) && size > 0) {
      images::CHotspotArray hotspots;
      hotspots.LoadFromBlob(record, static_cast<size_t>(size));
      for (int32_t i = 0; i < hotspots.GetSize(); ++i) {
        images::CPointArray* polygon = hotspots.GetAt(i);
        if (!polygon) continue;
        CDataChunk stored = MakeChunk("ACTION");
        polygon->m_action.UpdateDataChunk(1, &stored);
        action(stored, "hotspot " + std::to_string(i + 1) + " of the " + what);
      }
    }
    for (const uint32_t var : object.GetVariableIds()) {
      const std::unique_ptr<CDataChunk> sub = object.GetDataChunk(static_cast<int32_t>(var));
      if (sub && sub->GetInt(kActionVarFunction, id)) action(*sub, "an action of the " + what);
    }
  }

  // One line of a page block: an object, or a field of the page's entry or PAGEDATA.
  template <class Key>
  void PageLine(const Line& l, PageDef& page, const Key& keys, std::string& pictureChunk, int32_t& pictureBase) {
    const std::string& k = Keyword(l);
    if (k == "chunk") {
      page.objects.push_back(ChunkBlock(l, 1, 0));
      return;
    }
    if (k == "button") return page.objects.push_back(Button(l));
    if (k == "textbox") return page.objects.push_back(TextBox(l));
    if (k == "question") return page.objects.push_back(Question(l));
    if (k == "video") return page.objects.push_back(FieldBlock<VideoDef>(l, "video", VideoLine, MakeVideoChunk));
    if (k == "browser") return page.objects.push_back(FieldBlock<BrowserDef>(l, "browser", BrowserLine, MakeBrowserChunk));
    if (k == "streaming-media")
      return page.objects.push_back(
          FieldBlock<StreamingMediaDef>(l, "streaming-media", StreamingMediaLine, MakeStreamingMediaChunk));
    if (k == "template") {
      Args(l, 1, 1, "template FILE");
      std::vector<CDataChunk> chunks;
      std::string why;
      if (!TemplatePageChunks(ReadIncluded(l.number, l.words[1].text), chunks, why))
        ThrowUtf8(l.number, "the template \"" + l.words[1].written + "\": " + platform::Cp1252ToUtf8(why));
      // Its pictures are refused as the page's own picture blocks refuse theirs.
      for (const CDataChunk& c : chunks) {
        const std::string name = c.GetName();
        const std::string keyword = name == "IMAGE" ? "image" : name == "BKGIMG" ? "background-image" : "";
        const std::string why = keyword.empty() ? "" : PictureFileRefusal(keyword, c.GetString(kPictureFileVariable));
        if (!why.empty())
          ThrowUtf8(l.number,
                    "the picture of the template \"" + l.words[1].written + "\": " + platform::Cp1252ToUtf8(why));
      }
      for (CDataChunk& c : chunks) page.objects.push_back(std::move(c));
      return;
    }
    if (k == "widget") return page.objects.push_back(Widget(l));
    if (PictureChunkOf(k, pictureChunk, pictureBase)) return page.objects.push_back(PictureBlock(l, k, pictureChunk, pictureBase));
    if (k == "omit") {
      OmitIds(l, page.omitIds);
      return;
    }
    for (const auto& key : keys) {
      if (k != key.word) continue;
      Args(l, key.args, key.args, key.usage);
      key.apply(l);
      return;
    }
    Throw(l.number, "unknown line \"" + k + "\" in a page");
  }

  std::vector<Line> m_lines;
  size_t m_pos = 0;
  std::string m_baseDir;
  CourseBuilder& m_builder;
  int32_t m_books = 0;
  const PageTitles* m_titles;
  PageTitles m_foundTitles;
  std::vector<std::pair<int, std::string>> m_wordIndexes;  // the word-index lines and their books
  std::vector<ParseError> m_errors;
  bool m_atEnd = false;  // the description ended inside a block
  bool m_unchecked = false;
  int m_geometryLine = 0;
  std::vector<std::string> m_filesRead;
  DescriptionChecks m_checks;
};

}  // namespace

bool ParseCourseDescription(const std::string& text, const std::string& fileName, const std::string& baseDir,
                            CourseBuilder& builder, std::string& error, std::vector<std::string>* warnings,
                            bool wholeCourse, std::vector<std::string>* filesRead) {
  // A jump may name a page described further down, so the first reading only learns the page
  // titles; the second one builds the course and finds what is wrong.
  std::vector<ParseError> found;
  // Editors that save UTF-8 may put a byte-order mark in front; it is no part of the first line.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view body =
      std::string_view(text).substr(std::string_view(text).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
  std::vector<Line> lines = SplitLines(std::string(body), found);
  const bool empty = lines.empty() && found.empty();
  CourseBuilder scratch;
  scratch.SetAutoBookList(false);
  Parser first(lines, baseDir, scratch, nullptr);
  first.Run();
  Parser parser(std::move(lines), baseDir, builder, &first.FoundTitles());
  parser.CheckPictureContents(wholeCourse);
  parser.Run();
  if (filesRead) {
    filesRead->insert(filesRead->end(), parser.FilesRead().begin(), parser.FilesRead().end());
    const std::vector<std::string> onDisk = parser.Checks().FilesOnDisk();
    filesRead->insert(filesRead->end(), onDisk.begin(), onDisk.end());
  }
  found.insert(found.end(), parser.Errors().begin(), parser.Errors().end());
  // A course without a book plays as an empty window: refused, at the description's last line.
  if (wholeCourse && parser.Books() == 0 && found.empty()) {
    const int last = static_cast<int>(std::count(body.begin(), body.end(), '\n')) + (body.ends_with('\n') ? 0 : 1);
    found.push_back({std::max(last, 1), empty ? "the description is empty: a course needs at least one book "
                                                        "(book FILE-NAME ... end)"
                                                      : "the description has no book: a course needs at least one "
                                                        "(book FILE-NAME ... end)"});
  }
  const std::vector<Subfile> subfiles = builder.Subfiles();
  // A geometry too small for the sub-files is the fault of its line.
  if (parser.GeometryLine() && builder.GeometryGiven())
    if (std::string why = GeometryShortfall(subfiles, builder.GetGeometry()); !why.empty())
      found.push_back({parser.GeometryLine(), why});
  std::vector<DescriptionFinding> faults, doubts;
  if (!parser.Unchecked())
    parser.Checks().Check(
        [&subfiles](const std::string& name) {
          const Subfile* s = FindSubfile(subfiles, name);
          return s ? &s->bytes : nullptr;
        },
        faults, doubts);
  const auto at = [&fileName](int line) { return fileName + ":" + std::to_string(line) + ": "; };
  error.clear();
  // The author reads the messages on a UTF-8 terminal and copies the texts they quote back into the
  // description: the course's Windows-1252 texts in them are turned back into UTF-8.
  for (const ParseError& e : found)
    error += (error.empty() ? "" : "\n") + at(e.line) + (e.utf8 ? e.message : MessageToUtf8(e.message));
  for (const DescriptionFinding& f : faults)
    error += (error.empty() ? "" : "\n") + at(f.line) + MessageToUtf8(f.message);
  if (warnings) {
    warnings->clear();
    for (const DescriptionFinding& w : doubts)
      warnings->push_back(at(w.line) + "warning: " + MessageToUtf8(w.message));
  }
  return error.empty();
}

bool LoadCourseDescription(const std::string& path, CourseBuilder& builder, std::string& error,
                           std::vector<std::string>* warnings, std::vector<std::string>* filesRead) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the description";
    return false;
  }
  std::string text(std::istreambuf_iterator<char>(in), {});
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (filesRead) filesRead->push_back(path);
  return ParseCourseDescription(text, path, folder.string(), builder, error, warnings, true, filesRead);
}

}  // namespace coursebuilder
