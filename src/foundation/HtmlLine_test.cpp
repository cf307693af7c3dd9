#include "foundation/HtmlLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/testing/ScopedAnswers.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

void PrintTo(const CHtmlLine& line, std::ostream* os) { *os << '"' << static_cast<const std::string&>(line) << '"'; }

namespace {

// Collects what a line writes, the way an open file would receive it.
struct StringFile {
  std::string data;
  int writes = 0;
  void Write(const void* bytes, uint32_t count) {
    data.append(static_cast<const char*>(bytes), count);
    ++writes;
  }
};

std::string WriteOnce(CHtmlLine& line) {
  StringFile f;
  line.WriteLine(&f);
  return f.data;
}

TEST(CHtmlLine, StartsEmptyWithFiltersOffAndCounterZero) {
  CHtmlLine line;
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(line.GetCharsWritten(), 0);
  line = "  a = b; // c  ";
  EXPECT_EQ(WriteOnce(line), "  a = b; // c  \r\n");  // no filter touched it
  EXPECT_EQ(line.GetCharsWritten(), 15);
}

TEST(CHtmlLine, SetAppendAndFormat) {
  CHtmlLine line;
  line.Set("abc");
  line.Append("def");
  EXPECT_EQ(line, "abcdef");
  line.Set(static_cast<const char*>(nullptr));
  EXPECT_EQ(line, "");
  line.Set(std::string("x%sy"));  // copied as it is, never taken as a format
  EXPECT_EQ(line, "x%sy");
  std::string big(3000, 'q');
  line.Format("<%s>%i", big.c_str(), 7);
  EXPECT_EQ(line, "<" + big + ">7");
  line += "!";
  EXPECT_EQ(line.back(), '!');
}

TEST(CHtmlLine, StripLineCommentRespectsQuotes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"var x = 'a // b'; // note", "var x = 'a // b'; "},
      {"s = \"a\\\"b // c\"; // note", "s = \"a\\\"b // c\"; "},
      {"x = 1; // c", "x = 1; "},
      {"//whole line", ""},
      {"a/b/c", "a/b/c"},
      {"x / / y", "x / / y"},
      {"u = \"http://x\";", "u = \"http://x\";"},
      {"u = 'http://x';", "u = 'http://x';"},
      {"a/'b'/c//d", "a/'b'/c"},
      // An escaped quote does not end its string; a backslash escaped itself does not escape.
      {"s = 'it\\'s // not a comment'; // note", "s = 'it\\'s // not a comment'; "},
      {"s = '\\\\'; // note", "s = '\\\\'; "},
      {"s = \"it's\"; // note", "s = \"it's\"; "},
      {"", ""},
  };
  for (const Case& c : cases) {
    CHtmlLine line;
    line = c.in;
    line.StripLineComment();
    EXPECT_EQ(line, c.out) << c.in;
  }
}

TEST(CHtmlLine, TrimsAndBlankTest) {
  struct Case {
    const char* in;
    const char* leading;
    const char* trailing;
    int blank;
  } cases[] = {
      {"  \tab c \r\n", "ab c \r\n", "  \tab c", 0},
      {"    ", "    ", "", 1},  // white space only: the leading trim leaves it
      {"", "", "", 1},
      {"\v\f x", "x", "\v\f x", 0},
  };
  for (const Case& c : cases) {
    CHtmlLine a, b;
    a = c.in;
    b = c.in;
    a.TrimLeadingBlanks();
    b.TrimTrailingBlanks();
    EXPECT_EQ(a, c.leading);
    EXPECT_EQ(b, c.trailing);
    CHtmlLine t;
    t = c.in;
    EXPECT_EQ(t.IsBlank(), c.blank);
  }
}

TEST(CHtmlLine, SqueezeOperatorsOutsideQuotes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a = b + c;", "a=b+c;"},
      {"if (x > 1)", "if (x>1)"},
      {"x < y", "x<y"},
      {"x<  y", "x<y"},
      {"f(a, b)", "f(a,b)"},
      {"x = \"a , b\" + 'c = d';", "x=\"a , b\"+'c = d';"},
      {" =x", " =x"},  // an operator needs two characters before it to take a blank's place
      {"a\t=\tb", "a=b"},
      {"if (!x) { y-- }", "if (!x){y--}"},
      {"a  b", "a b"},  // a blank after a blank goes
      // A page name with an apostrophe, escaped for the script, or inside double quotes: the
      // blanks of the strings after it stay.
      {"w('it\\'s.htm', 'x, y = z');", "w('it\\'s.htm','x, y = z');"},
      {"x = \"it's\" + \"a, b\";", "x=\"it's\"+\"a, b\";"},
  };
  for (const Case& c : cases) {
    CHtmlLine line;
    line = c.in;
    line.SqueezeOperators();
    EXPECT_EQ(line, c.out) << c.in;
  }
}

TEST(CHtmlLine, WriteAppliesFiltersInOrderThenReplacements) {
  CHtmlLine line;
  line.SetAllFilters(1);
  line.AddReplacement("document", "d");
  line.AddReplacement("d.write", "w");
  line = "   document.write(a == b);   // show it";
  StringFile f;
  EXPECT_EQ(line.WriteLine(&f), 1);
  EXPECT_EQ(f.data, "w(a==b);\r\n");
  EXPECT_EQ(line.GetCharsWritten(), 8);
  EXPECT_EQ(line, "w(a==b);");  // the filters work on the line's own text
}

TEST(CHtmlLine, BlankLinesAndTheCounter) {
  // Four blanks, skip blank on and the trims off: only the line end, and the four still count.
  CHtmlLine line;
  line.SetSkipBlank(1);
  line.AddReplacement(" ", "X");  // a dropped line gets no replacements
  line = "    ";
  StringFile f;
  line.WriteLine(&f);
  EXPECT_EQ(f.data, "\r\n");
  EXPECT_EQ(line.GetCharsWritten(), 4);
  EXPECT_EQ(line.Write(&f), 1);
  EXPECT_EQ(f.data, "\r\n");

  // An empty line without filters: the line end, and nothing added.
  CHtmlLine empty;
  StringFile g;
  empty.WriteLine(&g);
  empty.WriteLine(&g);
  EXPECT_EQ(g.data, "\r\n\r\n");
  EXPECT_EQ(empty.GetCharsWritten(), 0);

  // The counter sums the lines as written, line ends left out.
  CHtmlLine many;
  StringFile h;
  for (const char* t : {"abc", "", "de"}) {
    many = t;
    many.WriteLine(&h);
  }
  EXPECT_EQ(h.data, "abc\r\n\r\nde\r\n");
  EXPECT_EQ(many.GetCharsWritten(), 5);
}

TEST(CHtmlLine, BlankFiltersSetSkipAndLeadingTrimOnly) {
  CHtmlLine line;
  line.SetAllFilters(1);
  line.SetBlankFilters(1);
  line = "  a = b // c  ";
  EXPECT_EQ(WriteOnce(line), "a = b // c  \r\n");
  line = "   ";
  EXPECT_EQ(WriteOnce(line), "\r\n");
}

TEST(CHtmlLine, ReplacementsReplaceEveryOccurrence) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> pairs;
    const char* in;
    const char* out;
  } cases[] = {
      {{{"longName", "n"}}, "longName = longName + longName;", "n = n + n;"},
      {{{"ab", "b"}}, "aaab", "b"},                  // each search starts at the start again
      {{{"a", "aa"}}, "banana", "baanaanaa"},        // holds its own search text: once each
      {{{"ab", "bb"}}, "aab", "bbb"},                // what a replacement forms is replaced too
      {{{"ab", "ba"}}, "aabb", "bbaa"},              // as long as its search: repeated to the end
      {{{"ab", "bbb"}}, "aab", "bbbbb"},             // growing, and still ending
      {{{"ab", "bbaa"}}, "aab", "abbaa"},            // would grow without end: once each
      {{{"ab", "xy"}}, "abab", "xyxy"},
      {{{"", "x"}}, "abc", "abc"},                   // an empty search replaces nothing
      {{{"x", "y"}, {"y", "z"}}, "xy", "zz"},        // later pairs see the earlier results
      {{{"y", "z"}, {"x", "y"}}, "xy", "yz"},
  };
  for (const Case& c : cases) {
    CHtmlLine line;
    for (const auto& [s, r] : c.pairs) line.AddReplacement(s, r);
    line = c.in;
    StringFile f;
    line.Write(&f);
    EXPECT_EQ(f.data, c.out) << c.in;
  }
}

TEST(CHtmlLine, LongLinesOfGrowingReplacementsAreReplacedWhole) {
  // Every character of the line grows fourfold: far from the bound that stops an endless pair.
  CHtmlLine line;
  line.AddReplacement("<", "&lt;");
  line = std::string(1000, '<');
  StringFile f;
  line.Write(&f);
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "&lt;";
  EXPECT_EQ(f.data, expected);
}

TEST(CHtmlLine, ReplaceFirstReplacesOneOccurrence) {
  CHtmlLine line;
  line = "a-b-c";
  EXPECT_EQ(line.ReplaceFirst("-", "+"), 1);
  EXPECT_EQ(line, "a+b-c");
  EXPECT_EQ(line.ReplaceFirst("?", "+"), 0);
  EXPECT_EQ(line, "a+b-c");
}

TEST(CHtmlLine, PathParts) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* title;
    const char* ext;
  } cases[] = {
      {"/a/b/c.txt", "", "/b", "c", "txt"},
      {"dir/c.txt", "", "dir", "c", "txt"},
      {"C:/a/b/c.tar.gz", "C:", "/b", "c", "gz"},
      {"c.txt", "", "", "", "txt"},
      {"/a/b/noext", "", "/b", "noext", ""},
      {"/c.txt", "", "", "c", "txt"},
      {"C:\\Media\\intro\\title.bmp", "C:", "\\intro", "title", "bmp"},
      {"media/sub\\a.b", "", "/sub", "a", "b"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    CHtmlLine line;
    line = c.path;
    EXPECT_EQ(line.GetDrive(), c.drive) << c.path;
    EXPECT_EQ(line.GetDirectory(), c.dir) << c.path;
    EXPECT_EQ(line.GetTitle(), c.title) << c.path;
    EXPECT_EQ(line.GetExtension(), c.ext) << c.path;
  }
}

TEST(CHtmlLine, ExistsDeleteAndDirectories) {
  std::string base = testenv::MakeTempDir("line");
  std::ofstream(base + "/f.htm") << "x";
  CHtmlLine line;
  line = base + "/*.HTM";
  EXPECT_EQ(line.Exists(), 1);
  line = base + "/*.js";
  EXPECT_EQ(line.Exists(), 0);
  line = base + "/f.htm";
  EXPECT_EQ(line.Delete(), 1);
  EXPECT_EQ(line.Delete(), 0);
  EXPECT_FALSE(fs::exists(base + "/f.htm"));

  line = base + "/d";
  EXPECT_EQ(line.MakeDir(), 1);
  EXPECT_EQ(line.MakeDir(), 0);
  EXPECT_EQ(line.Delete(), 0);  // not a file
  EXPECT_EQ(line.RemoveDir(), 1);
  EXPECT_EQ(line.RemoveDir(), 0);
}

TEST(CHtmlLine, MakePathAsksAndMakesEveryLevel) {
  std::string base = testenv::MakeTempDir("line");
  CHtmlLine line;
  line = base;
  {
    testing_support::ScopedAnswers answers("no");
    EXPECT_EQ(line.MakePath(1), 1);  // there already: nothing asked
    line = base + "/x/y";
    EXPECT_EQ(line.MakePath(1), 0);
    EXPECT_FALSE(fs::exists(base + "/x"));
  }
  {
    testing_support::ScopedAnswers answers("yes");
    EXPECT_EQ(line.MakePath(1), 1);
    EXPECT_TRUE(fs::is_directory(base + "/x/y"));
  }
  // A path without its leading "/" is taken from the root, and the line's text says so.
  line = base.substr(1) + "/p/q";
  EXPECT_EQ(line.MakePath(0), 1);
  EXPECT_EQ(line, base + "/p/q");
  EXPECT_TRUE(fs::is_directory(base + "/p/q"));

  std::ofstream(base + "/file") << "x";
  line = base + "/file/sub";
  EXPECT_EQ(line.MakePath(0), 0);
}

TEST(CHtmlLine, EnumeratesMatches) {
  std::string base = testenv::MakeTempDir("enum");
  for (const char* n : {"b.js", "a.js", "c.htm"}) std::ofstream(base + "/" + n) << "x";
  CHtmlLine line;
  line = base + "/*.js";
  EXPECT_EQ(line.FindNext(), line);  // no enumeration yet: the text itself
  EXPECT_EQ(line.FindFirst(), base + "/a.js");
  EXPECT_EQ(line.FindNext(), base + "/b.js");
  EXPECT_EQ(line.FindNext(), "");
  EXPECT_EQ(line.FindNext(), "");
  line.CloseFind();
  EXPECT_EQ(line.FindNext(), line);

  line = base + "/*.none";
  EXPECT_EQ(line.FindFirst(), "");
  EXPECT_EQ(line.FindNext(), "");
  line.CloseFind();
}

TEST(CHtmlLine, ShowAsMessageUsesTheTextAndType) {
  testing_support::ScopedAnswers answers("no");
  CHtmlLine line;
  line = "Overwrite?";
  EXPECT_EQ(line.ShowAsMessage(platform::kMbYesNo, 0), platform::kIdNo);
}

}  // namespace
