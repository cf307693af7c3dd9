#include "publishing/TemplateReader.h"

#include <gtest/gtest.h>

#include "publishing/TemplateTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

// A course, book and page around the body, which starts on line 4.
std::string InPage(const std::string& body) {
  return "OBJECT:COURSE {\nOBJECT:BOOK {\nOBJECT:PAGE {\n" + body + "\n};\n};\n};\n";
}

}  // namespace

TEST(TemplateReader, TableOfInputs) {
  // expected: what one chunk must hold afterwards (none when chunk is null).
  struct Case {
    const char* label;
    std::string text;
    int error;
    int line;
    const char* chunk = nullptr;  // name of the first chunk of the entry
    int32_t id = 0;
    enum Kind { kNone, kInt, kText, kBytes, kDouble } kind = kNone;
    int32_t intValue = 0;
    std::string bytes = {};
  };
  const Case cases[] = {
      {"page at the top level", "OBJECT:PAGE{\n};\n", 10, 1},
      {"first token", "\n  COURSE\n", 4, 2},
      {"colon", "OBJECT COURSE", 5, 1},
      {"book keyword", "OBJECT:COURSE{OBJECT:PAGE", 11, 1},
      {"brace", "OBJECT:COURSE;", 8, 1},
      {"equals", InPage("OBJECT:IMAGE{XPOS 3;};"), 6, 4},
      {"semicolon", InPage("OBJECT:IMAGE{XPOS=3}"), 7, 4},
      {"lower case keywords", "object:course{coursename=x;object:book{object:page{object:image{xpos=3;};};};};", 0, 2,
       "IMAGE", 0, Case::kInt, 3},
      {"true for an INT", InPage("\n\nOBJECT:IMAGE{XPOS=true;};"), 14, 6},
      {"TRUE for an INT", InPage("OBJECT:IMAGE{XPOS=TRUE;};"), 0, 0, "IMAGE", 0, Case::kInt, 1},
      {"quoted INT", InPage("OBJECT:IMAGE{XPOS=\"12\";};"), 0, 0, "IMAGE", 0, Case::kInt, 12},
      {"quoted bad INT", InPage("OBJECT:IMAGE{XPOS=\"x\";};"), 14, 4},
      {"empty INT", InPage("OBJECT:IMAGE{XPOS=\"\";};"), 14, 4},
      {"hex typed name", InPage("OBJECT:IMAGE{?INT_0x1F=7;};"), 0, 0, "IMAGE", 31, Case::kInt, 7},
      {"typed name without id", InPage("OBJECT:IMAGE{?INT_=7;};"), 19, 4},
      {"unknown type word", InPage("OBJECT:IMAGE{?WORD_5=7;};"), 19, 4},
      {"id not used up", InPage("OBJECT:IMAGE{?INT_5x=7;};"), 19, 4},
      {"subchunk value", InPage("OBJECT:IMAGE{?SUBCHUNK_5=7;};"), 20, 4},
      {"clamped INT", InPage("OBJECT:IMAGE{XPOS=4294967295;};"), 0, 0, "IMAGE", 0, Case::kInt, 2147483647},
      {"clamped hex INT", InPage("OBJECT:IMAGE{XPOS=0xFFFFFFFF;};"), 0, 0, "IMAGE", 0, Case::kInt, 2147483647},
      {"octal INT", InPage("OBJECT:IMAGE{XPOS=-010;};"), 0, 0, "IMAGE", 0, Case::kInt, -8},
      {"adjacent strings", InPage("OBJECT:TERTEXT{TERTEXT=\"0A0B\"\n  \"0C\";};"), 0, 0, "TERTEXT", 1401,
       Case::kBytes, 0, "\x0A\x0B\x0C"},
      {"lower-case hex word", InPage("OBJECT:TERTEXT{TERTEXT=0a;};"), 0, 0, "TERTEXT", 1401, Case::kBytes, 0, "\x0A"},
      {"odd digit count", InPage("OBJECT:TERTEXT{TERTEXT=ABC;};"), 0, 0, "TERTEXT", 1401, Case::kBytes, 0,
       "\xAB\x0C"},
      {"octal escape", InPage("OBJECT:TERTEXT{TERTEXT=\"\\101\";};"), 0, 0, "TERTEXT", 1401, Case::kBytes, 0, "A"},
      {"escapes", InPage("OBJECT:TERTEXT{TERTEXT=\"\\x7\\n\\0\\\\\";};"), 0, 0, "TERTEXT", 1401, Case::kBytes, 0,
       std::string("\x07\x0A\x00\x5C", 4)},
      {"empty byte array", InPage("OBJECT:TERTEXT{TERTEXT=\"\";};"), 0, 0, "TERTEXT", 1401, Case::kBytes, 0, ""},
      {"not hex", InPage("OBJECT:TERTEXT{TERTEXT=0G;};"), 17, 4},
      {"escape without digit", InPage("OBJECT:TERTEXT{TERTEXT=\"\\x\";};"), 17, 4},
      {"pair of backslashes", InPage("OBJECT:TERTEXT{TERTEXT=\"\\\\\";};"), 0, 0, "TERTEXT", 1401, Case::kBytes, 0,
       "\\"},
      {"backslash-quote kept", InPage("OBJECT:IMAGE{MEDIA=\"a\\\"b\";};"), 0, 0, "IMAGE", 25, Case::kText, 0,
       "a\\\"b"},
      {"double backslash closes", InPage("OBJECT:IMAGE{MEDIA=\"a\\\\\";};"), 0, 0, "IMAGE", 25, Case::kText, 0,
       "a\\\\"},
      // Every line reaches the tokenizer with one more line feed.
      {"line end in a string", InPage("OBJECT:IMAGE{MEDIA=\"a\nb\";};"), 0, 0, "IMAGE", 25, Case::kText, 0, "a\n\nb"},
      {"word value", InPage("OBJECT:IMAGE{MEDIA=Hello;};"), 0, 0, "IMAGE", 25, Case::kText, 0, "Hello"},
      {"double", InPage("OBJECT:IMAGE{DC_TRANSITION=2.5;};"), 0, 0, "IMAGE", 200000, Case::kDouble, 0, "2.5"},
      {"bad double", InPage("OBJECT:IMAGE{DC_TRANSITION=2.5x;};"), 16, 4},
      {"bool", InPage("OBJECT:IMAGE{?BOOL_9=TRUE;};"), 0, 0, "IMAGE", 9, Case::kInt, 1},
      {"bad bool", InPage("OBJECT:IMAGE{?BOOL_9=1;};"), 15, 4},
      {"key of another run", InPage("OBJECT:IMAGE{COLOR=1;};"), 19, 4},
      {"unknown type XPOS", InPage("OBJECT:widget{XPOS=1;};"), 19, 4},
      {"unknown type built", InPage("OBJECT:widget{NULL=4;};"), 0, 0, "WIDGET", 0, Case::kInt, 4},
      {"unknown type typed", InPage("OBJECT:widget{?pch_9=t;};"), 0, 0, "WIDGET", 9, Case::kText, 0, "t"},
      {"comments, tabs and a slash", InPage("// a comment\n\tOBJECT:IMAGE{\tX/POS // name\n = 5 ;\n};"), 0, 0,
       "IMAGE", 0, Case::kInt, 5},
      {"page-level values", InPage("PAGE_NAME=p;?INT_7=3;"), 0, 0, "PAGE", 0, Case::kNone},
      {"unknown page key", InPage("XPOS=1;"), 19, 4},
      {"ends before the last semicolon", "OBJECT:COURSE{\nOBJECT:BOOK{\n};\n}", 25, 5},
      {"object in a sub-object", InPage("OBJECT:IMAGE{\nOBJECT:ACTJMP{\nOBJECT"), 22, 6},
      {"no final line feed", "OBJECT:BOOK{OBJECT:PAGE{OBJECT:IMAGE{XPOS=1;};};};", 0, 2, "IMAGE", 0, Case::kInt, 1},
      {"two top-level objects", "OBJECT:BOOK{};\nOBJECT:COURSE{COURSENAME=\"c\";};\n", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    templatetest::ReadResult r = templatetest::ReadTemplateText(c.text);
    EXPECT_EQ(r.error, c.error);
    if (c.error || c.line) {
      EXPECT_EQ(r.line, c.line);
    }
    if (!c.chunk) continue;
    ASSERT_FALSE(r.chunks.empty());
    const CDataChunk& chunk = r.chunks.front();
    EXPECT_EQ(chunk.GetName(), c.chunk);
    switch (c.kind) {
      case Case::kNone:
        EXPECT_EQ(chunk.GetDataLength(), 0) << "page values are dropped";
        break;
      case Case::kInt: {
        int32_t v = 0;
        ASSERT_TRUE(chunk.GetInt(c.id, v));
        EXPECT_EQ(v, c.intValue);
        break;
      }
      case Case::kText:
        EXPECT_EQ(chunk.GetString(c.id), c.bytes);
        break;
      case Case::kBytes: {
        int32_t size = -1;
        const uint8_t* data = nullptr;
        ASSERT_TRUE(chunk.GetCharArray(c.id, &size, &data));
        ASSERT_EQ(size, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), c.bytes.size()), c.bytes);
        break;
      }
      case Case::kDouble: {
        double d = 0;
        ASSERT_TRUE(chunk.GetDouble(c.id, d));
        EXPECT_EQ(d, std::stod(c.bytes));
        break;
      }
    }
  }
}

// A template made anywhere has numbers with a decimal point; a desktop whose numbers have a
// decimal comma reads them the same, and takes no comma for a point.
TEST(TemplateReader, DecimalsHaveAPointWhateverTheDesktopsLocale) {
  const testenv::CommaDecimalLocale comma;
  if (!comma.Active()) CORVANE_SKIP_UNLESS_CI(comma.Why());
  const struct {
    const char* value;
    int error;  // 0: read
    double read;
  } cases[] = {{"2.5", 0, 2.5},
               {"0.125", 0, 0.125},
               {"\"0.75\"", 0, 0.75},
               {"-3", 0, -3.0},
               {"2,5", 7, 0},         // the comma ends the value: "';' expected"
               {"\"2,5\"", 16, 0}};  // "Double constant expected"
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const templatetest::ReadResult r =
        templatetest::ReadTemplateText(InPage(std::string("OBJECT:IMAGE{DC_TRANSITION=") + c.value + ";};"));
    EXPECT_EQ(r.error, c.error);
    if (c.error) continue;
    ASSERT_FALSE(r.chunks.empty());
    double d = 0;
    ASSERT_TRUE(r.chunks.front().GetDouble(200000, d));
    EXPECT_EQ(d, c.read);
  }
}

TEST(TemplateReader, ErrorTextsAndFeedState) {
  std::string text;
  CTemplateReader::GetErrorText(4, text);
  EXPECT_EQ(text, "'OBJECT' expected");
  CTemplateReader::GetErrorText(17, text);
  EXPECT_EQ(text, "Byte array expected");
  CTemplateReader::GetErrorText(25, text);
  EXPECT_EQ(text, "Unexpected end of file");
  CTemplateReader::GetErrorText(26, text);
  EXPECT_EQ(text, "Unknown error number (26)");

  // The tokenizer's state survives from one feed to the next, and the failing character's index
  // is reported.
  CTemplateReader reader;
  size_t at = 99;
  EXPECT_EQ(reader.Feed("OBJ", 3, &at), 0);
  EXPECT_EQ(reader.Feed("ECT : COURSE { }", 16, &at), 0);
  EXPECT_FALSE(reader.IsAtTopLevel());
  EXPECT_EQ(reader.Feed(" ; x", 4, &at), 0);  // the word x is still open
  EXPECT_EQ(reader.Feed(" ", 1, &at), 4);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(reader.Feed(nullptr, 3, &at), 2);

  // Byte-array texts the tokenizer cannot deliver whole.
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(CTemplateReader::DecodeByteArray("0A\\", bytes));
  EXPECT_FALSE(CTemplateReader::DecodeByteArray("\\q", bytes));
  EXPECT_TRUE(CTemplateReader::DecodeByteArray("\\x4142\\777", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x41, 0x42, 0xFF}));

  int line = 0;
  CTemplateFileReader missing;
  EXPECT_EQ(missing.ReadFile(testenv::MakeTempDir("tpl") + "/absent.cxf", line, "TEMP.PG", nullptr), 24);
  EXPECT_EQ(line, 1);
}

// The player's import and the builder read a template alike: in UTF-8 when the whole file is
// UTF-8 (a byte-order mark in front passed over), else in Windows-1252, and the course gets
// Windows-1252 either way. The expected bytes are Python's "...".encode("cp1252"); a letter
// Windows-1252 lacks is its near letter ("Łódź" as "Lódz"), as the player records typed text.
TEST(TemplateReader, TemplatesInUnicodeAndInWindows1252) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* label;
    std::string text;  // the file's bytes
    std::string media;  // the picture's name as the entry must hold it
  } cases[] = {
      {"UTF-8", InPage("OBJECT:IMAGE{MEDIA=\"Übung größer.bmp\";};"), "\xDC" "bung gr\xF6\xDF" "er.bmp"},
      {"UTF-8 with a byte-order mark", bom + InPage("OBJECT:IMAGE{MEDIA=\"Übung größer.bmp\";};"),
       "\xDC" "bung gr\xF6\xDF" "er.bmp"},
      {"UTF-8 word", bom + InPage("OBJECT:IMAGE{MEDIA=Œuvre€;};"), "\x8C" "uvre\x80"},
      {"UTF-8 letters without a byte", InPage("OBJECT:IMAGE{MEDIA=\"Łódź\";};"), "L\xF3" "dz"},
      {"Windows-1252", InPage("OBJECT:IMAGE{MEDIA=\"\xDC" "bung gr\xF6\xDF" "er.bmp\";};"),
       "\xDC" "bung gr\xF6\xDF" "er.bmp"},
      // One byte that is no UTF-8 makes the whole file Windows-1252, the UTF-8 look-alike too.
      {"Windows-1252 with a look-alike", InPage("// \xFC\nOBJECT:IMAGE{MEDIA=\"\xC3\x9C\";};"), "\xC3\x9C"},
      {"Windows-1252 with a byte-order mark", bom + InPage("OBJECT:IMAGE{MEDIA=\"\xDC\";};"), "\xDC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const templatetest::ReadResult r = templatetest::ReadTemplateText(c.text);
    EXPECT_EQ(r.error, 0);
    ASSERT_FALSE(r.chunks.empty());
    EXPECT_EQ(r.chunks.front().GetString(25), c.media);
  }
  // A mark and then no OBJECT is an error of the first line's text, not of the mark.
  const templatetest::ReadResult bad = templatetest::ReadTemplateText(bom + "\nPAGE\n");
  EXPECT_EQ(bad.error, 4);
  EXPECT_EQ(bad.line, 2);
}
