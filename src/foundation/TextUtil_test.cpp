/*
 * Runs each text helper on fixed inputs and compares the exact result, mostly from a table of rows
 * that one loop works through. Helpers that edit in place get a fresh copy of the input per row,
 * so a row cannot disturb the next. Null, empty and zero-length inputs sit beside the ordinary
 * ones, because their results are part of the contract. The last test repeats the file-name rules
 * under a Turkish locale and depends on that locale being available.
 */
#include "foundation/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testsupport/TestEnv.h"

namespace {

TEST(FormatText, IsNeverCutAndNeverOverruns) {
  std::string big(5000, 'x');
  // The result is 5002 characters long, so a formatter that works in a small fixed buffer would
  // show up here.
  EXPECT_EQ(FormatText("[%s]", big.c_str()), "[" + big + "]");
  EXPECT_EQ(FormatText("%i-%s", 42, "a"), "42-a");
  EXPECT_EQ(FormatText("%s", ""), "");
  // A null format yields an empty text instead of an error.
  EXPECT_EQ(FormatText(nullptr), "");
}

TEST(TextEdits, InsertAppendRemove) {
  std::string t = "world";
  EXPECT_EQ(InsertAtFront(&t, "hello "), 1);
  EXPECT_EQ(t, "hello world");
  // The three refused calls share t with the successful one; the check after them shows that a 0
  // result leaves the text alone.
  EXPECT_EQ(InsertAtFront(&t, ""), 0);
  EXPECT_EQ(InsertAtFront(&t, nullptr), 0);
  EXPECT_EQ(InsertAtFront(nullptr, "x"), 0);
  EXPECT_EQ(t, "hello world");

  // Each row holds both results for one input. "//" shows the limits: appending adds nothing
  // because the slash is there already, and removing takes one slash, not the whole run.
  struct Case {
    std::string in;
    char c;
    std::string appended, removed;
  } cases[] = {
      {"dir", '/', "dir/", "dir"},
      {"dir/", '/', "dir/", "dir"},
      {"", '/', "", ""},  // an empty text stays empty both ways
      {"//", '/', "//", "/"},
  };
  for (const Case& c : cases) {
    std::string a = c.in, r = c.in;
    AppendCharIfMissing(a, c.c);
    RemoveTrailingChar(r, c.c);
    EXPECT_EQ(a, c.appended) << c.in;
    EXPECT_EQ(r, c.removed) << c.in;
  }
}

TEST(FindNoCase, FindsFirstOccurrenceIgnoringCase) {
  // "Program" fills positions 0 to 6, so the match begins at 7, and the blank in the pattern must
  // match too. "abcABC" gives 2, not 5, since the lower-case c comes first. The bytes C9 and E9
  // differ by 0x20 just as ASCII letter pairs do, so a fold that merely flips that bit would
  // wrongly match them.
  struct Case {
    const char* text;
    const char* pattern;
    int pos;
  } cases[] = {
      {"Program.EXE arg", ".exe ", 7}, {"abcABC", "C", 2}, {"abc", "abcd", -1},
      {"abc", "", 0},                  {nullptr, "a", -1}, {"a", nullptr, -1},
      {"caf\xc9", "\xe9", -1},  // only ASCII letters fold
  };
  for (const Case& c : cases) EXPECT_EQ(FindNoCase(c.text, c.pattern), c.pos);
}

TEST(FillPattern, RepeatsAndCutsTheLastCopyWithoutTerminator) {
  char buf[12];
  std::memset(buf, '#', sizeof buf);
  // Eight bytes take two whole copies and "ab"; the four "#" left over prove that no zero was
  // written behind them.
  FillPattern(buf, "abc", 8);
  EXPECT_EQ(std::string(buf, 12), "abcabcab####");
  std::memset(buf, '#', sizeof buf);
  // None of these three calls may touch the buffer, which is why one check after them is enough.
  FillPattern(buf, "", 8);
  FillPattern(buf, nullptr, 8);
  FillPattern(buf, "abc", 0);
  EXPECT_EQ(std::string(buf, 12), std::string(12, '#'));
}

TEST(SmallTextHelpers, CountStripAndVideoExtension) {
  EXPECT_EQ(CountChar("a\\b\\c", '\\'), 2);
  EXPECT_EQ(CountChar("", 'x'), 0);

  // A line feed inside the text stays, and so does a blank before the line end: stripping stops at
  // the first character that is neither carriage return nor line feed.
  struct Strip {
    std::string in, out;
  } strips[] = {{"line\r\n", "line"}, {"line\n\r\n\n", "line"}, {"a\nb", "a\nb"}, {"\r\n", ""}, {"x \n", "x "}};
  for (const Strip& s : strips) {
    std::string t = s.in;
    StripTrailingNewlines(t);
    EXPECT_EQ(t, s.out);
  }

  // No dot is needed, so "AVI" alone counts. "x.avi " fails because its last three characters are
  // "vi" and a blank.
  struct Video {
    const char* name;
    int yes;
  } videos[] = {{"clip.avi", 1}, {"CLIP.MOV", 1}, {"a.Mpg", 1}, {"x.flc", 1}, {"x.FLI", 1}, {"x.mp4", 0},
                {"AVI", 1},      {"VI", 0},       {"", 0},      {"x.avi ", 0}};
  for (const Video& v : videos) EXPECT_EQ(IsVideoFileExt(v.name), v.yes) << v.name;
}

TEST(FormatThousands, GroupsFromTheRight) {
  // The leftmost group takes what remains: "12345" splits into 2 and 3 digits, while "123456"
  // divides evenly and must not start with a comma.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},           {"7", "7"},         {"999", "999"},           {"1000", "1,000"},
               {"12345", "12,345"}, {"123456", "123,456"}, {"1234567", "1,234,567"}, {"1000000000", "1,000,000,000"}};
  for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.in), c.out);
}

TEST(FormatCount, PluralFromTwo) {
  EXPECT_EQ(FormatCount("Found", 0, "page", "here"), "Found 0 page here");
  EXPECT_EQ(FormatCount("Found", 1, "page", "here"), "Found 1 page here");
  EXPECT_EQ(FormatCount("Found", 2, "page", "here"), "Found 2 pages here");
  // A negative count stays singular, as the plural depends on 2 or more and not on differing from
  // 1.
  EXPECT_EQ(FormatCount("Found", -3, "page", "."), "Found -3 page .");
}

TEST(QuoteText, EscapesWhatIsNotPlainAndWraps) {
  // The zero is added as a character of its own because a literal would end there; the "!" behind
  // it shows that the given length decides where the input stops. Hex escapes are lower-case and
  // unpadded, so a tab becomes \x9.
  const std::string in = std::string("Hi, \"you\" (a<b>)? {x}.\\~\t\x01\x7f\xff") + '\0' + "!";
  EXPECT_EQ(QuoteText(in.data(), in.size(), 0),
            "\"Hi, \\\"you\\\" (a<b>)? {x}.\\x5c\\x7e\\x9\\x1\\x7f\\xff\\x0!\"");
  EXPECT_EQ(QuoteText("", 0, 1), "\"\"");

  // The first run holds 41 characters, the later ones 40.
  const std::string letters(100, 'a');
  // 100 letters split into 41, 40 and 19.
  const std::string expected = "\"" + std::string(41, 'a') + "\"\n\"" + std::string(40, 'a') + "\"\n\"" +
                               std::string(19, 'a') + "\"";
  EXPECT_EQ(QuoteText(letters.data(), letters.size(), 1), expected);
  // Escapes count as one input character each.
  const std::string quotes(42, '"');
  // One opening quote and 41 escaped quotes of two characters each put the break at position 83.
  std::string q = QuoteText(quotes.data(), quotes.size(), 1);
  EXPECT_EQ(q.find("\"\n\""), 1 + 41 * 2u);
}

TEST(EscapeBytesHex, PlainPrefixedAndQuotedForms) {
  const unsigned char bytes[] = {0x00, 0x1f, 0xa0, 0xff};
  EXPECT_EQ(EscapeBytesHex(bytes, 4, 0, 0), "001FA0FF");
  EXPECT_EQ(EscapeBytesHex(bytes, 4, 0, 1), "\\x00\\x1F\\xA0\\xFF");
  EXPECT_EQ(EscapeBytesHex(bytes, 4, 1, 1), "\"\\x00\\x1F\\xA0\\xFF\"");
  // An empty array is an empty text: no lone closing quote.
  EXPECT_EQ(EscapeBytesHex(bytes, 0, 1, 1), "");
  EXPECT_EQ(EscapeBytesHex(nullptr, 4, 1, 0), "");

  // Broken after every 41 bytes.
  std::string data(90, '\x11');
  // 90 bytes split into 41, 41 and 8, at two digits each. Later runs are as long as the first
  // here, unlike in QuoteText.
  const std::string expected = "\"" + std::string(82, '1') + "\"\r\n\"" + std::string(82, '1') + "\"\r\n\"" +
                               std::string(16, '1') + "\"";
  EXPECT_EQ(EscapeBytesHex(data.data(), data.size(), 1, 0), expected);
}

TEST(StringArrays, MergeSubtractFind) {
  CStringArray target = {"a", "b"};
  // "c" occurs twice but is added once, so the search has to cover strings appended during the
  // same merge.
  const CStringArray source = {"b", "c", "a", "d", "c"};
  MergeStringArrays(&target, &source);
  EXPECT_EQ(target, (CStringArray{"a", "b", "c", "d"}));
  MergeStringArrays(&target, nullptr);
  MergeStringArrays(nullptr, &source);
  EXPECT_EQ(target.size(), 4u);
  CStringArray self = {"x", "y"};
  // Merging an array into itself finds each string present and must not grow it.
  MergeStringArrays(&self, &self);
  EXPECT_EQ(self, (CStringArray{"x", "y"}));

  // One "a" in b removes one "a" from a, so the second survives; "z" matches nothing and is
  // ignored.
  EXPECT_EQ(SubtractStringArrays({"a", "b", "a", "c"}, {"a", "c", "z"}), (CStringArray{"b", "a"}));

  EXPECT_EQ(FindStringInArray(&source, "c"), 1);
  EXPECT_EQ(FindStringInArray(&source, "C"), -1);
  EXPECT_EQ(FindStringInArray(nullptr, "c"), -1);
}

TEST(FilesByExtension, KeepAndRemoveByListIgnoringCase) {
  // "d.pg" guards against matching the tail of "jpg" in the list. The last dot of "dir.d/f" lies
  // in the directory part, which makes its extension "d/f".
  const CStringArray names = {"a.GIF", "b.jpg", "c.jpeg", "d.pg", "noext", "e.tar.Bmp", "dir.d/f"};
  struct Case {
    const char* list;
    CStringArray kept, removed;
  } cases[] = {
      {"gif;JPG", {"a.GIF", "b.jpg"}, {"c.jpeg", "d.pg", "noext", "e.tar.Bmp", "dir.d/f"}},
      {"jpg;bmp;", {"b.jpg", "e.tar.Bmp"}, {"a.GIF", "c.jpeg", "d.pg", "noext", "dir.d/f"}},
      {"", {}, {"a.GIF", "b.jpg", "c.jpeg", "d.pg", "noext", "e.tar.Bmp", "dir.d/f"}},
  };
  for (const Case& c : cases) {
    CStringArray k = names, r = names;
    KeepFilesByExtension(k, c.list);
    RemoveFilesByExtension(r, c.list);
    EXPECT_EQ(k, c.kept) << c.list;
    EXPECT_EQ(r, c.removed) << c.list;
  }
}

}  // namespace

TEST(MakeHtmlName, KeepsLettersDigitsDotsAndLowersTheRest) {
  // Characters are replaced one for one: the colon and the backslash after "C" give two
  // underscores, as do the blank and the bracket before "2".
  const struct {
    const char* in;
    bool keepPath, keepBlanks;
    const char* out;
  } cases[] = {
      {"My Page-1.htm", false, false, "my_page_1.htm"},
      {"My Page-1.htm", false, true, "my page_1.htm"},
      {"C:\\Pics\\A&B.JPG", false, false, "c__pics_a_b.jpg"},
      {"C:\\Pics\\A&B.JPG", true, false, "c:\\pics\\a_b.jpg"},
      {"\xC4rger (2).gif", false, false, "_rger__2_.gif"},  // a byte above ASCII is no letter here
      {"", false, false, ""},
  };
  for (const auto& c : cases) {
    std::string name = c.in;
    MakeHtmlName(name, c.keepPath, c.keepBlanks);
    EXPECT_EQ(name, c.out) << c.in;
  }
}

// File names are made the same whatever the user's locale: in Turkish, 'I' lowers to a dotless
// letter and the bytes above 127 are letters, neither of which may reach a web page's name.
TEST(MakeHtmlName, IsTheSameUnderATurkishLocale) {
  const testenv::TurkishLocale turkish;
  // Without the locale the loop would prove nothing beyond the test above, so the reason is
  // reported instead.
  if (!turkish.Active()) CORVANE_SKIP_UNLESS_CI(turkish.Why());
  // The dash and the three high bytes make four underscores.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"INDEX.HTM", "index.htm"},
      {"Bilgi-\xC7\xDD\xFD.GIF", "bilgi____.gif"},
  };
  for (const auto& c : cases) {
    std::string name = c.in;
    MakeHtmlName(name, false, false);
    EXPECT_EQ(name, c.out) << c.in;
  }
}
