/*
 * Pins the exact text that the export helpers produce, down to blanks and line ends. Small
 * adapters turn helpers that edit in place or write to a file into functions returning a string,
 * so that one golden table can compare them all. The table runs twice, first under the current
 * locale and then under one with a decimal comma, and both passes must give the same bytes.
 * Separate tests cover long inputs, the short-name table, sorting, the window query and JavaScript
 * escaping. Two pieces of global state are touched, the strip setting and the window title finder,
 * and the code that sets them also resets them.
 */
#include "publishing/HtmlOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "foundation/Settings.h"
#include "platform/TopLevelWindows.h"
#include "storage/StorageTestFiles.h"
#include "testsupport/TestEnv.h"

namespace publishing {
namespace {

// Runs a writer against a file in memory and hands back what it wrote. The file lives only for
// this call, so a writer must not keep the pointer it is given.
std::string Written(const std::function<void(CFile*)>& write) {
  storagetest::MemoryFile file;
  write(&file);
  return file.text;
}

// Takes the name by value because MakeHtmlName edits its argument; the copy lets a golden case
// pass a literal and compare the result as an expression.
std::string MadeName(std::string name, bool keepPath, bool keepBlanks) {
  MakeHtmlName(name, keepPath, keepBlanks);
  return name;
}

std::string Escaped(std::string text) {
  EscapeQuotes(text);
  return text;
}

std::string FontClass(std::string tag) {
  HtmlFontSizeToClass(tag);
  return tag;
}

// One line through a writer that carries the short-name table under the given setting.
std::string ShortNamed(int strip, const std::string& text) {
  // The setting has to be in place before AddJsShortNames runs, because that call consults it when
  // it decides whether to load the table into the line.
  g_DebugStripJSWhiteSpace = strip;
  const std::string out = Written([&](CFile* f) {
    CHtmlLine line;
    AddJsShortNames(line);
    line.Set(text);
    line.WriteLine(f);
  });
  // Back to 0 so that later cases, which expect unshortened text, do not depend on the order in
  // which they run.
  g_DebugStripJSWhiteSpace = 0;
  return out;
}

// One expected text. It holds a function instead of a finished string, so the text can be produced
// afresh under each locale; a string built once would make the second pass compare the same bytes
// again.
struct Golden {
  // Printed when a comparison fails, since the loop gives no other hint which case it was.
  const char* what;
  std::function<std::string()> make;
  std::string expected;
};

// Some expected values follow from arithmetic. For points, 16 * 72 / 96 is 12, 15 gives 11.25 and
// so 11, and 2 gives 1.5, which rounds up to 2. Font sizes without a class of their own move to
// another one: 23 becomes F22, 77 becomes F75 and 130 becomes F150. In the layer box a height of
// 20 is drawn as 21, so the outer clip ends at 20 + 21 = 41, while its right edge is 10 + 100 =
// 110.
TEST(HtmlOutput, GoldenStrings) {
  // Order and spacing inside the expected strings count too, such as the two blanks before ALT in
  // the bordered image. The pair of short-name cases uses the same input with the setting off and
  // on, which shows that the replacement also reaches into quoted literals.
  const Golden cases[] = {
      {"plain DIV", [] { return HtmlDivOpen(0, 10, 20, 30, 40, 1, "", 0, ""); },
       "<DIV STYLE=\"position:absolute;left:10;top:20;width:30;height:40;z-index:1\">\r\n"},
      {"DIV with extra style", [] { return HtmlDivOpen(0, 10, 20, 30, 40, 1, "", 0, "color:red"); },
       "<DIV STYLE=\"position:absolute;left:10;top:20;width:30;height:40;z-index:1;color:red\">\r\n"},
      {"hidden DIV with ID, indented", [] { return HtmlDivOpen(2, -1, 0, 5, 6, 3, "d1", 1, ""); },
       "  <DIV ID=d1 STYLE=\"position:absolute;left:-1;top:0;width:5;height:6;z-index:3;visibility:hidden\">\r\n"},
      {"DIV in percent", [] { return HtmlDivOpenPercent(0, 50, 25.5, 2, "", 0, ""); },
       "<DIV STYLE=\"position:absolute;left:0;top:0;width:50.000000%;height:25.500000%;z-index:2\">\r\n"},
      {"name keeping path and blanks", [] { return MadeName("C:\\Work\\A b.htm", true, true); }, "c:\\work\\a b.htm"},
      {"name with both switches off", [] { return MadeName("C:\\Work\\A b.htm", false, false); }, "c__work_a_b.htm"},
      {"quotes escaped once each", [] { return Escaped("say \"hi\" it's"); }, "say \\\"hi\\\" it\\'s"},
      {"image without alternative text", [] { return HtmlImage(0, "Pic 1.GIF", 10, 20, "", "", ""); },
       "<IMG SRC=\"pic_1.gif\" WIDTH=10 HEIGHT=20>\r\n"},
      {"image with border, map, name and alt",
       [] { return HtmlImageBorder(1, "a.gif", 3, 4, "m", "i", "it's"); },
       " <IMG SRC=\"a.gif\"  ALT='it\\'s' WIDTH=3 HEIGHT=4 BORDER='0' USEMAP='#m' NAME='i'>\r\n"},
      {"short names off", [] { return ShortNamed(0, "x = \"RegisterScore(1)\"; RegisterScore(2); Randomizer"); },
       "x = \"RegisterScore(1)\"; RegisterScore(2); Randomizer\r\n"},
      {"short names on, also in literals",
       [] { return ShortNamed(1, "x = \"RegisterScore(1)\"; RegisterScore(2); Randomizer"); },
       "x = \"F733431X(1)\"; F733431X(2); arr2216\r\n"},
      {"points of -16", [] { return std::to_string(PixelsToPoints(-16)); }, "12"},
      {"points of 15", [] { return std::to_string(PixelsToPoints(15)); }, "11"},
      {"points of 2 round up", [] { return std::to_string(PixelsToPoints(2)); }, "2"},
      {"font 13", [] { return FontClass("<FONT FACE='Arial' style='font-size:13pt'>"); }, "<FONT FACE='Arial' CLASS=F13>"},
      {"font 23", [] { return FontClass("<FONT FACE='Arial' style='font-size:23pt'>"); }, "<FONT FACE='Arial' CLASS=F22>"},
      {"font 77", [] { return FontClass("<FONT style=\"font-size:77pt\">"); }, "<FONT CLASS=F75>"},
      {"font 130", [] { return FontClass("<FONT style='font-size:130pt'>"); }, "<FONT CLASS=F150>"},
      {"font without size", [] { return FontClass("<FONT FACE='Arial'>"); }, "<FONT FACE='Arial'>"},
      {"script brackets", [] { return Written([](CFile* f) { HtmlScriptOpen(f), HtmlScriptClose(f); }); },
       "<SCRIPT Language=\"JAVASCRIPT\">\r\n<!--// Hide from old browsers\r\n//-->\r\n</SCRIPT>\r\n\r\n"},
      {"layer box of height 20",
       [] { return Written([](CFile* f) { HtmlLayerBox(f, "Go", 10, 20, 100, 20, "b", "Arial", 10, 0xFF0000); }); },
       "<LAYER ID='bL1' PAGEX=0 PAGEY=0 CLIP=10,20,110,41 bgcolor='#ffffff' zIndex=101>\r\n"
       "<DIV ID='bD1' style='position:absolute;left:10;top:20;height:21;width:100;background:#ffffff;z-index:101'>"
       "</DIV>\r\n"
       "</LAYER>\r\n"
       "<LAYER ID='bL2' PAGEX=0 PAGEY=0 CLIP=11,21,110,41 bgcolor='#000000' zIndex=202>\r\n"
       "<DIV ID='bD2' style='position:absolute;left:11;top:21;height:20;width:99;background:#000000;z-index:202'>"
       "</DIV>\r\n"
       "</LAYER>\r\n"
       "<LAYER ID='bL3' PAGEX=0 PAGEY=0 CLIP=11,21,109,40 bgcolor='#808080' zIndex=303>\r\n"
       "<DIV ID='bD3' style='position:absolute;left:11;top:21;height:19;width:98;background:#808080;z-index:303'>"
       "</DIV>\r\n"
       "</LAYER>\r\n"
       "<LAYER ID='bL4' PAGEX=0 PAGEY=0 CLIP=11,21,108,39 bgcolor='#c0c0c0' zIndex=404>\r\n"
       "<DIV ID='bD4' style='position:absolute;left:11;top:21;height:18;width:97;background:#c0c0c0;z-index:404'>"
       "</DIV>\r\n"
       "</LAYER>\r\n"
       "<LAYER ID='bL5' PAGEX=0 PAGEY=0 CLIP=10,20,108,38 zIndex=505>\r\n"
       "<STYLE TYPE='text/css'>\r\n"
       "FONT.bT5 { font-size:10pt;color:#FF0000; };\r\n"
       "</STYLE>\r\n"
       "<DIV ID='bD5' style='position:absolute;left:10;top:23;height:15;width:97;z-index:505;overflow:clip'>"
       "<p align=center><FONT FACE='Arial' CLASS='bT5'>Go</FONT></p></DIV>\r\n"
       "</LAYER>\r\n"
       "<LAYER ID='bL6' PAGEX=0 PAGEY=0 CLIP=12,22,106,37 zIndex=505>\r\n"
       "<DIV ID='bD6' style='position:absolute;left:12;top:22;height:17;width:96;z-index:505'>\r\n"
       "<A ID='bT6' href='JavaScript:b();'>\r\n"
       "<IMG SRC='transparent.gif' BORDER='0' WIDTH=100 HEIGHT=21>\r\n"
       "</A>\r\n"
       "</DIV>\r\n"
       "</LAYER>\r\n"},
      {"browser detection after the filters", [] { return Written(HtmlBrowserDetectScript); },
       "var agt=navigator.userAgent.toLowerCase();\r\n"
       "var startTime=new Date();\r\n"
       "var is_major=parseInt(navigator.appVersion);\r\n"
       "var is_minor=parseFloat(navigator.appVersion);\r\n"
       "var is_nav=((agt.indexOf('mozilla')!=-1)&&(agt.indexOf('spoofer')==-1)\r\n"
       "&&(agt.indexOf('compatible')==-1)&&(agt.indexOf('opera')==-1)\r\n"
       "&&(agt.indexOf('webtv')==-1));\r\n"
       "var is_nav2=(is_nav&&(is_major==2));\r\n"
       "var is_nav3=(is_nav&&(is_major==3));\r\n"
       "var is_nav4=(is_nav&&(is_major==4));\r\n"
       "var is_nav4up=(is_nav&&(is_major>=4));\r\n"
       "var is_navonly=(is_nav&&((agt.indexOf(\";nav\")!=-1)||(agt.indexOf(\"; nav\")!=-1)));\r\n"
       "var is_nav5=(is_nav&&(is_major==5));\r\n"
       "var is_nav5up=(is_nav&&(is_major>=5));\r\n"
       "var is_ie=(agt.indexOf(\"msie\")!=-1);\r\n"
       "var is_ie3=(is_ie&&(is_major<4));\r\n"
       "var is_ie4=(is_ie&&(is_major==4)&&(agt.indexOf(\"msie 5.0\")==-1));\r\n"
       "var is_ie4up=(is_ie&&(is_major>=4));\r\n"
       "var is_ie5=(is_ie&&(is_major==4)&&(agt.indexOf(\"msie 5.0\")!=-1));\r\n"
       "var is_ie5up=(is_ie&&!is_ie3&&!is_ie4);\r\n"
       "var is_aol=(agt.indexOf(\"aol\")!=-1);\r\n"
       "var is_aol3=(is_aol&&is_ie3);\r\n"
       "var is_aol4=(is_aol&&is_ie4);\r\n"
       "var is_opera=(agt.indexOf(\"opera\")!=-1);\r\n"
       "var is_webtv=(agt.indexOf(\"webtv\")!=-1);\r\n"
       "var is_js;\r\n"
       "if (is_nav2||is_ie3)is_js=1.0;\r\n"
       "else if (is_nav3||is_opera)is_js=1.1;\r\n"
       "else if ((is_nav4&&(is_minor<=4.05))||is_ie4)is_js=1.2;\r\n"
       "else if ((is_nav4&&(is_minor>4.05))||is_ie5)is_js=1.3;\r\n"
       "else if (is_nav5)is_js=1.4;\r\n"
       "else if (is_nav&&(is_major>5))is_js=1.4;\r\n"
       "else if (is_ie&&(is_major>5))is_js=1.3;\r\n"
       "else is_js=0.0;\r\n"
       "if (is_js<1.2){\r\n"
       "alert(\"Need use Netscape Navigator version >= 4.05 or Microsoft Internet Explorer version >= 4\");\r\n"
       "document.write(\"<H1>Sorry!</H1>\");\r\n"
       "}\r\n"
       "if (!is_nav&&!is_ie){\r\n"
       "alert(\"Need use Netscape Navigator version >= 4.05 or Microsoft Internet Explorer version >= 4\"+\r\n"
       "\"\\n\"+navigator.userAgent+\" not support this features!\");\r\n"
       "document.write(\"<H1>Sorry!</H1>\");\r\n"
       "}\r\n"},
  };
  // Failures do not stop the loop, so one run reports every case that differs.
  for (const Golden& c : cases) EXPECT_EQ(c.make(), c.expected) << c.what;
  // Browsers read the same page from a desktop whose numbers have a decimal comma.
  const testenv::CommaDecimalLocale comma;
  // Without a working comma locale the second pass would merely repeat the first and prove
  // nothing, so it does not go on silently.
  if (!comma.Active()) CORVANE_SKIP_UNLESS_CI(comma.Why());
  // The percent DIV is the case most exposed here: locale-dependent formatting would turn
  // 50.000000% into 50,000000%, which is not a valid CSS number.
  for (const Golden& c : cases) EXPECT_EQ(c.make(), c.expected) << c.what << ", under a decimal comma";
}

TEST(HtmlOutput, ReplaceCharWorksOnWholeTexts) {
  // The only dash sits at index 400, behind a long run of other characters, so a helper that
  // worked through a short fixed buffer would miss it or cut the text.
  std::string long_text(400, 'a');
  long_text += "-";
  ReplaceCharWithString(long_text, '-', "<dash>");
  EXPECT_EQ(long_text, std::string(400, 'a') + "<dash>");
  // A text without the character must come back unchanged.
  std::string none = "abc";
  ReplaceCharWithString(none, 'x', "yy");
  EXPECT_EQ(none, "abc");
}

TEST(HtmlOutput, ShortNameTableLoadsOnlyWhenStripping) {
  // The count and the last entry guard against lines lost from the table, at its end above all.
  // The short name is compared as text, because comparing two char pointers would only compare
  // addresses.
  EXPECT_EQ(JsShortNames().size(), 35u);
  EXPECT_STREQ(JsShortNames().back().shortName, "F741B51X(");
  // Every long name is gone from a line that holds them all.
  std::string all;
  // The blank after each name keeps two neighbours from running together into a different match.
  for (const JsShortName& pair : JsShortNames()) all += std::string(pair.longName) + " ";
  const std::string out = ShortNamed(1, all);
  // This also fails if a replacement brings some long name back, for instance when one name is
  // part of another and only a piece of it gets replaced.
  for (const JsShortName& pair : JsShortNames()) EXPECT_EQ(out.find(pair.longName), std::string::npos) << pair.longName;
}

TEST(HtmlOutput, SortAndTextConversion) {
  // The mixed case shows that the order goes by character code: "B" (0x42) comes before "a"
  // (0x61), so ascending gives B, a, b, c and not a, b, B, c.
  CStringArray a = {"b", "B", "a", "c"};
  SortStringArray(a, 0);
  EXPECT_EQ(a, (CStringArray{"B", "a", "b", "c"}));
  SortStringArray(a, 1);
  EXPECT_EQ(a, (CStringArray{"c", "b", "a", "B"}));
}

// A conversion runs while its window is there: the window layer is asked for that title.
TEST(HtmlOutput, TextConversionRunsWhileItsWindowExists) {
  EXPECT_EQ(IsTextConversionRunning(), 0);  // no window layer: no windows
  std::vector<std::string> titles = {"Text Conversion", "Other"};
  std::vector<std::string> asked;
  // The finder captures both vectors by reference, so changing titles later changes the simulated
  // desktop without installing a new finder.
  platform::SetTopLevelTitleFinder([&](const std::string& title) {
    asked.push_back(title);
    return std::find(titles.begin(), titles.end(), title) != titles.end();
  });
  EXPECT_EQ(IsTextConversionRunning(), 1);
  // Near misses: one differs in case, the other has a longer title. Neither counts as a running
  // conversion.
  titles = {"Text conversion", "Text Conversion 2"};
  EXPECT_EQ(IsTextConversionRunning(), 0);
  // Removed before titles and asked go out of scope; the finder would otherwise stay installed
  // with references to dead locals.
  platform::SetTopLevelTitleFinder(nullptr);
  // Two entries, because the first query ran before the finder was installed. Each later query
  // asks once, for the exact title.
  EXPECT_EQ(asked, (std::vector<std::string>{"Text Conversion", "Text Conversion"}));
}

TEST(HtmlOutput, JsStringEscapes) {
  // The backslash from the input is doubled once, while those added before the quotes are not
  // doubled again. The line end becomes a backslash and the letter n, and ">" stays as it is.
  EXPECT_EQ(EscapeJsString("a\"b'c\\d</script>\n"), "a\\\"b\\'c\\\\d\\x3C/script>\\n");
  // "<!--" followed by "<script" inside a script block keeps the block open past its own end
  // tag: no "<" reaches the page as it is.
  EXPECT_EQ(EscapeJsString("<!--<script>x</script>"), "\\x3C!--\\x3Cscript>x\\x3C/script>");
  // A "<" that starts no tag is escaped as well, even as the last character with nothing after it.
  EXPECT_EQ(EscapeJsString("a < b <"), "a \\x3C b \\x3C");
}

}  // namespace
}  // namespace publishing
