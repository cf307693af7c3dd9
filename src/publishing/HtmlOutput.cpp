/*
 * Builds the pieces of HTML and script from which exported pages are put together. One group of
 * functions returns text: opening tags, image tags, keys and escaped strings. The other writes
 * whole lines to a CFile, mostly through WriteHtmlLine, which passes the text through a CHtmlLine.
 * The box and button writers stack rectangles, text and a clickable area by z-index, so the
 * numbers and the order of their lines belong together. The script written by HtmlTextButton reads
 * is_ie, which the script of HtmlBrowserDetectScript defines, so the detection has to come earlier
 * in the page.
 */
#include "publishing/HtmlOutput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/Numbers.h"
#include "foundation/Settings.h"
#include "platform/TopLevelWindows.h"

namespace publishing {

namespace {

// The clamp comes before the cast: a negative indent gives no blanks instead of a huge size, and
// 255 is the most.
std::string Blanks(int indent) { return std::string(static_cast<size_t>(std::clamp(indent, 0, 255)), ' '); }

// The number is written as it stands, so red has to be in the top byte of the 24 bits: 0xFF8000
// gives "#FF8000".
std::string HexColor(uint32_t color) { return FormatText("#%06X", color); }

// Ends the style that the DIV openers begin and closes their tag. Only a hidden value of exactly 1
// hides the element; the extra style gets its semicolon here, so callers pass it without one in
// front.
std::string DivTail(int32_t zIndex, int hidden, const std::string& extraStyle) {
  return FormatText("z-index:%i%s%s\">\r\n", zIndex, hidden == 1 ? ";visibility:hidden" : "",
                    extraStyle.empty() ? "" : (";" + extraStyle).c_str());
}

// The source and the alt text are taken by value because both are changed here; the caller's
// strings stay as they were.
std::string ImageTag(int indent, std::string source, uint32_t width, uint32_t height, const std::string& mapName,
                     const std::string& imageName, std::string altText, const char* border) {
  EscapeQuotes(altText);
  MakeHtmlName(source, false, false);
  // WIDTH follows this text directly in the format, so it needs its own blank at the end. The
  // border, map and name texts follow a number and so begin with a blank. An empty value leaves
  // the attribute out altogether.
  const std::string alt = altText.empty() ? std::string() : " ALT='" + altText + "' ";
  const std::string map = mapName.empty() ? std::string() : " USEMAP='#" + mapName + "'";
  const std::string name = imageName.empty() ? std::string() : " NAME='" + imageName + "'";
  return FormatText("%s<IMG SRC=\"%s\" %sWIDTH=%u HEIGHT=%u%s%s%s>\r\n", Blanks(indent).c_str(), source.c_str(),
                    alt.c_str(), width, height, border, map.c_str(), name.c_str());
}

// The style block of a framed text and the one-line DIV with the centred text in it.
void WriteFontStyle(CFile* file, const std::string& n, uint32_t s, const std::string& k) {
  // The class name is the element name with "T5" added, the same one CentredText refers to, so
  // both must be given the same n.
  WriteHtmlLine(file, "<STYLE TYPE='text/css'>");
  WriteHtmlLine(file, FormatText("FONT.%sT5 { font-size:%upt;color:%s; };", n.c_str(), s, k.c_str()));
  WriteHtmlLine(file, "</STYLE>");
}

std::string CentredText(const std::string& divOpen, const std::string& face, const std::string& n,
                        const std::string& text) {
  // Closes the DIV that the caller passes in open. The text goes in unescaped, so it may hold
  // markup, and the face stands in single quotes and must not contain one.
  return divOpen + "<p align=center>" +
         FormatText("<FONT FACE='%s' CLASS='%sT5'>%s</FONT>", face.c_str(), n.c_str(), text.c_str()) + "</p>" +
         "</DIV>";
}

// The long names of the run-time script library and the short names its shipped copy defines.
const std::vector<JsShortName> kShortNames = {
    {"ScoreMaxTries", "arr421"},
    {"ScoreTriesUsed", "arr942"},
    {"ScoreAnswerId", "arr073"},
    {"ScoreAnswered", "arr194"},
    {"ScorePoints", "arr705"},
    {"ScoreSeen", "arr616"},
    {"ScoreIncluded", "arr422"},
    {"ScoreRetryFormula", "arr369"},
    {"ScoreUrl", "arr2810"},
    {"ScoreReportName", "arr1011"},
    {"LastQuestionInBook", "arr0212"},
    {"FirstQuestionInBook", "arr9313"},
    {"BookQuestionOrder", "arr6114"},
    {"QuestionsToAsk", "arr5415"},
    {"Randomizer", "arr2216"},
    {"LoginFieldNames", "arr3817"},
    {"LoginPassword", "arr4318"},
    {"iCurrentQuestion", "iInt1"},
    {"iBookIdx", "iInt2"},
    {"iRandomIdx", "iInt3"},
    {"iQuestionsAnswered", "iInt4"},
    {"strLogin", "strL"},
    {"strGuid", "strG"},
    {"iTriesLeft", "iInt5"},
    {"GetTriesLeft(", "F733131X("},
    {"LogAttempt(", "F733231X("},
    {"AnsweredCorrectly(", "F733331X("},
    {"RegisterScore(", "F733431X("},
    {"GetQuestionsAnswered(", "F733541X("},
    {"GetNextBookFirstPage(", "F733641X("},
    {"GetPrevBookLastPage(", "F742741X("},
    {"ScoreIt(", "F748841X("},
    {"GetFirstPage(", "F749951X("},
    {"GetNextPage(", "F741A51X("},
    {"GetPrevPage(", "F741B51X("},
};

// The detection script as written; the filters of the writer take the comments, indentation
// and blanks around operators out.
const char* const kBrowserDetect[] = {
    "  var agt = navigator.userAgent.toLowerCase();  // the browser's own name",
    "  var startTime = new Date();",
    "  var is_major = parseInt(navigator.appVersion);",
    "  var is_minor = parseFloat(navigator.appVersion);",
    "  var is_nav = ((agt.indexOf('mozilla') != -1)&&(agt.indexOf('spoofer') == -1)",
    "             &&(agt.indexOf('compatible') == -1)&&(agt.indexOf('opera') == -1)",
    "             &&(agt.indexOf('webtv') == -1));  // look-alikes are no navigator",
    "  var is_nav2 = (is_nav&&(is_major == 2));",
    "  var is_nav3 = (is_nav&&(is_major == 3));",
    "  var is_nav4 = (is_nav&&(is_major == 4));",
    "  var is_nav4up = (is_nav&&(is_major >= 4));",
    "  var is_navonly = (is_nav&&((agt.indexOf(\";nav\") != -1)||(agt.indexOf(\"; nav\") != -1)));",
    "  var is_nav5 = (is_nav&&(is_major == 5));",
    "  var is_nav5up = (is_nav&&(is_major >= 5));",
    "  var is_ie = (agt.indexOf(\"msie\") != -1);",
    "  var is_ie3 = (is_ie&&(is_major < 4));",
    "  var is_ie4 = (is_ie&&(is_major == 4)&&(agt.indexOf(\"msie 5.0\") == -1));",
    "  var is_ie4up = (is_ie&&(is_major >= 4));",
    "  var is_ie5 = (is_ie&&(is_major == 4)&&(agt.indexOf(\"msie 5.0\") != -1));",
    "  var is_ie5up = (is_ie&&!is_ie3&&!is_ie4);",
    "  var is_aol = (agt.indexOf(\"aol\") != -1);",
    "  var is_aol3 = (is_aol&&is_ie3);",
    "  var is_aol4 = (is_aol&&is_ie4);",
    "  var is_opera = (agt.indexOf(\"opera\") != -1);",
    "  var is_webtv = (agt.indexOf(\"webtv\") != -1);",
    "  var is_js;  // the script level the browser offers",
    "  if (is_nav2||is_ie3) is_js = 1.0;",
    "  else if (is_nav3||is_opera) is_js = 1.1;",
    "  else if ((is_nav4&&(is_minor <= 4.05))||is_ie4) is_js = 1.2;",
    "  else if ((is_nav4&&(is_minor > 4.05))||is_ie5) is_js = 1.3;",
    "  else if (is_nav5) is_js = 1.4;",
    "  else if (is_nav&&(is_major > 5)) is_js = 1.4;",
    "  else if (is_ie&&(is_major > 5)) is_js = 1.3;",
    "  else is_js = 0.0;",
    "  if (is_js < 1.2) {  // too old",
    "    alert(\"Need use Netscape Navigator version >= 4.05 or Microsoft Internet Explorer version >= 4\");",
    "    document.write(\"<H1>Sorry!</H1>\");",
    "  }",
    "  if (!is_nav&&!is_ie) {  // neither family",
    "    alert(\"Need use Netscape Navigator version >= 4.05 or Microsoft Internet Explorer version >= 4\" +",
    "          \"\\n\" + navigator.userAgent + \" not support this features!\");",
    "    document.write(\"<H1>Sorry!</H1>\");",
    "  }",
};

}  // namespace

// Makes a new line object for each call, so no filter or replacement carries over from one line to
// the next. A line that needs either has to be built by its writer, as in HtmlBrowserDetectScript.
void WriteHtmlLine(CFile* file, const std::string& text) {
  CHtmlLine line;
  line.Set(text);
  line.WriteLine(file);
}

// The key is the GUID text, two hex digits for the book and four for the page: book 1, page 10
// ends in "01000A". A negative index counts as 0. The widths are minimums, so the key keeps its
// length up to book 255 and page 65535.
std::string QuestionHtmlKey(const CGuid& guid, int32_t bookIndex, int32_t pageIndex) {
  return FormatText("%s%02X%04X", guid.ToString(1, 0, 1).c_str(), static_cast<unsigned>(std::max(bookIndex, 0)),
                    static_cast<unsigned>(std::max(pageIndex, 0)));
}

// Writes the opening tag only; the caller has to close the DIV. The id is not quoted, so it must
// hold no blanks.
std::string HtmlDivOpen(int indent, int32_t left, int32_t top, int32_t width, int32_t height, int32_t zIndex,
                        const std::string& id, int hidden, const std::string& extraStyle) {
  const std::string head = id.empty() ? Blanks(indent) + "<DIV STYLE=\"" : Blanks(indent) + "<DIV ID=" + id + " STYLE=\"";
  return head + FormatText("position:absolute;left:%i;top:%i;width:%i;height:%i;", left, top, width, height) +
         DivTail(zIndex, hidden, extraStyle);
}

// Like HtmlDivOpen, but always starting at the top left corner and sized in percent of the
// containing element, with six decimals.
std::string HtmlDivOpenPercent(int indent, double width, double height, int32_t zIndex, const std::string& id,
                               int hidden, const std::string& extraStyle) {
  const std::string head = id.empty() ? Blanks(indent) + "<DIV STYLE=\"" : Blanks(indent) + "<DIV ID=" + id + " STYLE=\"";
  // Read by a browser: decimal points whatever the desktop's locale.
  return head + "position:absolute;left:0;top:0;width:" + FixedPointText(width, 6) + "%;height:" +
         FixedPointText(height, 6) + "%;" + DivTail(zIndex, hidden, extraStyle);
}

std::string HtmlImage(int indent, const std::string& source, uint32_t width, uint32_t height,
                      const std::string& mapName, const std::string& imageName, const std::string& altText) {
  return ImageTag(indent, source, width, height, mapName, imageName, altText, "");
}

std::string HtmlImageBorder(int indent, const std::string& source, uint32_t width, uint32_t height,
                            const std::string& mapName, const std::string& imageName, const std::string& altText) {
  // The border text brings its leading blank because ImageTag puts it straight after the height.
  return ImageTag(indent, source, width, height, mapName, imageName, altText, " BORDER='0'");
}

// Builds a second string and swaps it in, so the replacement may contain c itself: putting a
// backslash before each quote does not meet the new quote again.
void ReplaceCharWithString(std::string& text, char c, const std::string& replacement) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch == c)
      out += replacement;
    else
      out += ch;
  }
  text.swap(out);
}

// Goes over the input once, so the ampersands it adds are not escaped a second time. An entity
// already in the text is escaped too and then shows as it was written.
std::string EscapeHtmlAttribute(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // The numeric form is used because HTML 4 has no named entity for the apostrophe.
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Changes the string in place and touches quotes only; backslashes and line ends pass through.
// EscapeJsString handles those as well.
void EscapeQuotes(std::string& text) {
  ReplaceCharWithString(text, '"', "\\\"");
  // A backslash put before a double quote is no single quote, so the second pass leaves it.
  ReplaceCharWithString(text, '\'', "\\'");
}

// Returns the inside of a string literal, without the quotes around it. It fits both quote styles.
// "%" and "&" are left alone, so a javascript: link or an attribute needs its own encoding on top.
std::string EscapeJsString(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      // Without the doubling, a text that ends in a backslash would escape the closing quote of
      // the literal.
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      // Any "<" may start "</script" or "<!--", either of which changes where the page's
      // script block ends.
      case '<': out += "\\x3C"; break;
      default: out += c;
    }
  }
  return out;
}

// Replaces an inline font size by a class named after the size, after rounding it. A tag without
// such a style, or whose size is not given in points, is left unchanged.
void HtmlFontSizeToClass(std::string& tag) {
  static constexpr size_t kAttributeLength = 17;  // "style='font-size:"
  size_t start = tag.find("style='font-size:");
  if (start == std::string::npos) start = tag.find("style=\"font-size:");
  if (start == std::string::npos) return;
  // The single-quoted and double-quoted forms have the same length, so one constant serves both.
  const size_t sizeAt = start + kAttributeLength;
  size_t sizeEnd = tag.find("pt'", sizeAt);
  if (sizeEnd == std::string::npos) sizeEnd = tag.find("pt\"", sizeAt);
  if (sizeEnd == std::string::npos) return;
  // atoi stops at the first character that is no digit, so "12.5" counts as 12.
  int size = std::atoi(tag.substr(sizeAt, sizeEnd - sizeAt).c_str());
  // Rounds down so that few classes are needed: 21 to 49 go to even numbers and 50 to 120 to
  // multiples of five, while anything larger becomes 150. So 33 gives F32, 57 gives F55 and 121
  // gives F150; sizes up to 20 stay as they are.
  if (size > 120)
    size = 150;
  else if (size >= 50)
    size -= size % 5;
  else if (size > 20)
    size -= size % 2;
  size_t after = tag.find("pt'>", sizeAt);
  if (after == std::string::npos) after = tag.find("pt\">", sizeAt);
  const std::string rest = after == std::string::npos ? std::string() : tag.substr(after + 4);
  tag = tag.substr(0, start) + "CLASS=F" + std::to_string(size) + rest + ">";
}

// Compares byte by byte, not by language rules, so "Z" sorts before "a".
void SortStringArray(CStringArray& strings, int descending) {
  if (descending)
    std::sort(strings.begin(), strings.end(), std::greater<std::string>());
  else
    std::sort(strings.begin(), strings.end());
}

// Takes 96 pixels and 72 points to the inch and rounds halves up: 10 pixels are 7.5 points, and
// (720 + 48) / 96 gives 8. The sign is dropped, so -10 gives 8 too.
int32_t PixelsToPoints(int32_t n) {
  // Widened first, since in 32 bits the product would overflow from about 29.8 million pixels.
  const int64_t scaled = static_cast<int64_t>(n) * 72;
  const int64_t magnitude = scaled < 0 ? -scaled : scaled;
  return static_cast<int32_t>((magnitude + 48) / 96);
}

// The answer rests on the window title alone, so the text here has to match that title.
int IsTextConversionRunning() { return platform::TopLevelWindowTitled("Text Conversion") ? 1 : 0; }

// Hands out the table itself, not a copy. It is filled during program start, so initialisers of
// globals elsewhere must not rely on it.
const std::vector<JsShortName>& JsShortNames() { return kShortNames; }

// Works on the given line object only, so a writer has to call it for each line it makes. With any
// setting but 1 the line keeps the long names, and the page then needs a library that defines
// those.
void AddJsShortNames(CHtmlLine& line) {
  if (g_DebugStripJSWhiteSpace.GetValue() != 1) return;
  // The function entries carry the opening bracket in both names, so a replaced call keeps its
  // form: "RegisterScore(" becomes "F733431X(".
  for (const JsShortName& pair : kShortNames) line.AddReplacement(pair.longName, pair.shortName);
}

void HtmlNoCacheMeta(CFile* file) {
  WriteHtmlLine(file, "<META Name='pragma' Content='no-cache'>");
  // An Expires value that is no valid date counts as already past, so a stored copy is treated as
  // stale.
  WriteHtmlLine(file, "<META HTTP-EQUIV=\"Expires\" CONTENT=\"-1\">");
}

void HtmlLayerOpen(CFile* file, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  // CLIP wants the right and bottom edges, not a size: x 10 with width 50 gives 60. The layer is
  // left open for the caller to close.
  WriteHtmlLine(file, FormatText("<LAYER PAGEX=0 PAGEY=0 CLIP=%u,%u,%u,%u>", x, y, x + width, y + height));
}

void HtmlTextForm(CFile* file, const std::string& formName, const std::string& inputName, uint32_t width,
                  uint32_t height) {
  WriteHtmlLine(file, FormatText(" <FORM NAME='%s' METHOD='POST'>", formName.c_str()));
  WriteHtmlLine(file, FormatText("    <INPUT TYPE='TEXT' NAME='%s' style='width=%u;HEIGHT=%u'>", inputName.c_str(),
                                 width, height));
  WriteHtmlLine(file, "  </FORM>");
}

void HtmlFormButtonCall(CFile* file, const std::string& text, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                        int32_t e, const std::string& function) {
  HtmlScriptOpen(file);
  // The function goes over as text with "()" added, so it is not called at this point. Both
  // strings stand in double quotes and are not escaped here.
  WriteHtmlLine(file, FormatText("    OutputFormButton(\"%s\",%u,%u,%u,%u,%i,\"%s()\");", text.c_str(), a, b, c, d, e,
                                 function.c_str()));
  HtmlScriptClose(file);
}

void HtmlButtonApplet(CFile* file, const std::string& text, uint32_t width, uint32_t height, const std::string& name,
                      const std::string& face, uint32_t fontSize, uint32_t textColor, uint32_t backColor) {
  // MAYSCRIPT is what lets an applet call script in its page. EVAL names the call as the applet's
  // name with "()", so the page needs a function of that name. The colours go out as decimal
  // numbers here, not in the "#" form.
  WriteHtmlLine(file, FormatText("<Applet Code='%s' width='%u' height='%u' NAME='%s' MAYSCRIPT>", kButtonAppletClass,
                                 width, height, name.c_str()));
  WriteHtmlLine(file, FormatText("<PARAM name='EVAL'      value='%s()'>", name.c_str()));
  WriteHtmlLine(file, FormatText("<PARAM name='TEXT'      value=\"%s\">", text.c_str()));
  WriteHtmlLine(file, FormatText("<PARAM name='WIDTH'     value='%u'>", width));
  WriteHtmlLine(file, FormatText("<PARAM name='HEIGHT'    value='%u'>", height));
  WriteHtmlLine(file, FormatText("<PARAM name='FONTSIZE'  value='%u'>", fontSize));
  WriteHtmlLine(file, FormatText("<PARAM name='FACE'      value='%s'>", face.c_str()));
  WriteHtmlLine(file, FormatText("<PARAM name='TEXTCOLOR' value='%u'>", textColor));
  WriteHtmlLine(file, FormatText("<PARAM name='BKGCOLOR'  value='%u'>", backColor));
  WriteHtmlLine(file, "</APPLET>");
}

// Draws a raised box with a clickable area: four plain rectangles on top of one another, then the
// text, then a link over the whole. The rectangles are written both as LAYER and as DIV, for
// browsers that know only one of them.
void HtmlLayerBox(CFile* file, const std::string& text, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                  const std::string& name, const std::string& face, uint32_t fontSize, uint32_t textColor) {
  const char* n = name.c_str();
  const uint32_t w = width;
  const uint32_t h = height + 1;  // the frame works with one pixel more than it is given
  const uint32_t s = fontSize;
  // Centres the text vertically: height 20 and size 12 give h 21 and c 4, so the text block starts
  // at y + 2. The arithmetic is unsigned, so the font size must not exceed h, and width and h must
  // be at least 4.
  const uint32_t c = (h - s) / 2;
  const std::string k = HexColor(textColor);
  struct Frame {
    int number;
    const char* color;
    uint32_t x0, y0, x1, y1, divH, divW;
  };
  // Each rectangle leaves an edge of the one below showing. For 100 by 20 at 0,0, white runs to
  // 100,21, black starts at 1,1, grey ends at 99,20 and silver at 98,19. That leaves white at the
  // top and left, black and grey at the right and bottom. The corners serve CLIP, the last two
  // numbers the DIV.
  const Frame frames[] = {
      {1, "#ffffff", x, y, x + w, y + h, h, w},
      {2, "#000000", x + 1, y + 1, x + w, y + h, h - 1, w - 1},
      {3, "#808080", x + 1, y + 1, x + w - 1, y + h - 1, h - 2, w - 2},
      {4, "#c0c0c0", x + 1, y + 1, x + w - 2, y + h - 2, h - 3, w - 3},
  };
  for (const Frame& f : frames) {
    // Gives 101, 202, 303 and 404, so the rectangles stack in order and stay below the 505 of text
    // and link.
    const int z = f.number * 101;
    WriteHtmlLine(file, FormatText("<LAYER ID='%sL%d' PAGEX=0 PAGEY=0 CLIP=%u,%u,%u,%u bgcolor='%s' zIndex=%d>", n,
                                   f.number, f.x0, f.y0, f.x1, f.y1, f.color, z));
    WriteHtmlLine(file, FormatText("<DIV ID='%sD%d' style='position:absolute;left:%u;top:%u;height:%u;width:%u;"
                                   "background:%s;z-index:%d'></DIV>",
                                   n, f.number, f.x0, f.y0, f.divH, f.divW, f.color, z));
    WriteHtmlLine(file, "</LAYER>");
  }
  WriteHtmlLine(file, FormatText("<LAYER ID='%sL5' PAGEX=0 PAGEY=0 CLIP=%u,%u,%u,%u zIndex=505>", n, x, y, x + w - 2,
                                 y + h - 3));
  WriteFontStyle(file, name, s, k);
  WriteHtmlLine(file, CentredText(FormatText("<DIV ID='%sD5' style='position:absolute;left:%u;top:%u;height:%u;"
                                             "width:%u;z-index:505;overflow:clip'>",
                                             n, x, y + c - 2, s + 5, w - 3),
                                  face, name, text));
  WriteHtmlLine(file, "</LAYER>");
  // Has the same z-index as the text. Elements of equal index are painted in document order, so
  // this part must stay after the text to lie over it and receive the clicks.
  WriteHtmlLine(file, FormatText("<LAYER ID='%sL6' PAGEX=0 PAGEY=0 CLIP=%u,%u,%u,%u zIndex=505>", n, x + 2, y + 2,
                                 x + w - 4, y + h - 4));
  WriteHtmlLine(file, FormatText("<DIV ID='%sD6' style='position:absolute;left:%u;top:%u;height:%u;width:%u;"
                                 "z-index:505'>",
                                 n, x + 2, y + 2, h - 4, w - 4));
  // The link calls the function named like the box, so the name must be a valid script identifier
  // that the page defines. The transparent image gives the link its area.
  WriteHtmlLine(file, FormatText("<A ID='%sT6' href='JavaScript:%s();'>", n, n));
  WriteHtmlLine(file, FormatText("<IMG SRC='%s' BORDER='0' WIDTH=%u HEIGHT=%u>", kTransparentImage, w, h));
  WriteHtmlLine(file, "</A>");
  WriteHtmlLine(file, "</DIV>");
  WriteHtmlLine(file, "</LAYER>");
}

// Draws the same kind of button as HtmlLayerBox, but its rectangles exist as LAYER only, and a
// script picks the clickable part while the page loads: a real BUTTON, or a link around a
// transparent image. The text is used both as plain HTML and inside a double-quoted script string,
// so it must not hold a bare double quote.
void HtmlTextButton(CFile* file, const std::string& text, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                    const std::string& name, const std::string& face, uint32_t fontSize, uint32_t textColor,
                    int hidden, const std::string& tooltip) {
  const char* n = name.c_str();
  const uint32_t w = width;
  const uint32_t h = height + 1;
  const uint32_t s = fontSize;
  const uint32_t c = (h - s) / 2;
  const std::string k = HexColor(textColor);
  // Copied because EscapeQuotes works in place. The result lands in a double-quoted document.write
  // string, which an unescaped double quote would end early.
  std::string tip = tooltip;
  EscapeQuotes(tip);
  const std::string alt = tip.empty() ? std::string() : " ALT='" + tip + "' ";
  const std::string title = tip.empty() ? std::string() : " TITLE='" + tip + "' ";
  const char* hiddenText = hidden == 1 ? ";visibility:hidden" : "";
  struct Frame {
    int number;
    const char* color;
    uint32_t x0, y0, x1, y1;
  };
  // The lower edges take back the pixel added to h: with height 20, white and black end at y + 20,
  // grey at y + 19 and silver at y + 18.
  const Frame frames[] = {
      {1, "#ffffff", x, y, x + w, y + h - 1},
      {2, "#000000", x + 1, y + 1, x + w, y + h - 1},
      {3, "#808080", x + 1, y + 1, x + w - 1, y + h - 2},
      {4, "#c0c0c0", x + 1, y + 1, x + w - 2, y + h - 3},
  };
  for (const Frame& f : frames)
    WriteHtmlLine(file, FormatText("<LAYER ID='%sL%d' PAGEX=0 PAGEY=0 CLIP=%u,%u,%u,%u bgcolor='%s' zIndex=%d></LAYER>",
                                   n, f.number, f.x0, f.y0, f.x1, f.y1, f.color, f.number * 101));
  WriteHtmlLine(file, FormatText("<LAYER ID='%sL5' PAGEX=0 PAGEY=0 CLIP=%u,%u,%u,%u zIndex=505>", n, x, y, x + w - 2,
                                 y + h - 4));
  WriteFontStyle(file, name, s, k);
  WriteHtmlLine(file, CentredText(FormatText("<DIV ID='%sD5' style='position:absolute;left:%u;top:%u;height:%u;"
                                             "width:%u;z-index:505;overflow:clip%s'>",
                                             n, x, y + c - 2, s + 5, w - 3, hiddenText),
                                  face, name, text));
  WriteHtmlLine(file, "</LAYER>");
  // At 606 this part lies above the text at 505, so the button or link is what the mouse meets.
  WriteHtmlLine(file, FormatText("<LAYER ID='%sL6' PAGEX=0 PAGEY=0 CLIP=%u,%u,%u,%u zIndex=606>", n, x + 2, y + 2,
                                 x + w - 4, y + h - 4));
  WriteFontStyle(file, name, s, k);
  WriteHtmlLine(file, FormatText("<DIV ID='%sD6' style='position:absolute;left:%u;top:%u;height:%u;width:%u;"
                                 "z-index:606'>",
                                 n, x, y, h - 4, w - 4));
  WriteHtmlLine(file, "<SCRIPT Language='JavaScript'>");
  // is_ie comes from the detection script; if that has not run before this point, the name is
  // undefined and the script stops here.
  WriteHtmlLine(file, "if(is_ie != 0) {");
  // h - 1 is the height as it was passed in, without the extra pixel the frames use.
  WriteHtmlLine(file, FormatText("document.write(\"<BUTTON ID='%sB' %s onClick='JavaScript:%s();' "
                                 "style='width:%u;height:%u;color:%s'>\");",
                                 n, title.c_str(), n, w, h - 1, k.c_str()));
  WriteHtmlLine(file, FormatText("document.write(\"<FONT FACE='%s' CLASS='%sT5'>%s</FONT></BUTTON>\");", face.c_str(),
                                 n, text.c_str()));
  WriteHtmlLine(file, "} else { ");
  WriteHtmlLine(file, FormatText("document.write(\"<A ID='%sT6' href='JavaScript:%s();'>\");", n, n));
  WriteHtmlLine(file, FormatText("document.write(\"<IMG SRC='%s' %s BORDER='0' WIDTH=%u HEIGHT=%u></A>\");",
                                 kTransparentImage, alt.c_str(), w, h));
  WriteHtmlLine(file, "};");
  WriteHtmlLine(file, "</SCRIPT>");
  WriteHtmlLine(file, "</DIV>");
  WriteHtmlLine(file, "</LAYER>");
}

// Writes the bare statements without script tags, so the caller has to open and close the block
// around them. The variables become globals of the page that later scripts can read.
void HtmlBrowserDetectScript(CFile* file) {
  for (const char* source : kBrowserDetect) {
    CHtmlLine line;
    // The table is written for reading, with comments and indentation; with the filters on, these
    // do not reach the page.
    line.SetAllFilters(1);
    line.Set(source);
    line.WriteLine(file);
  }
}

}  // namespace publishing
