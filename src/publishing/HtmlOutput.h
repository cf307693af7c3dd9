#pragma once
// The text pieces of the course's HTML export: placement DIVs, image tags, the button applet,
// framed layer boxes and buttons, script brackets, forms, the browser-detection script, and the
// table of short script names that shrinks generated scripts. None of them keeps state; the ones
// that write go through a fresh CHtmlLine per call, so every line ends in "\r\n".
//
// The file-name helper MakeHtmlName lives with the other text helpers (foundation/TextUtil.h).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/HtmlLine.h"
#include "foundation/TextUtil.h"
#include "storage/File.h"
#include "storage/Guid.h"

namespace publishing {

// The applet that the published course ships for HtmlButtonApplet.
inline constexpr const char* kButtonAppletClass = "hwbutton24.class";
inline constexpr const char* kTransparentImage = "transparent.gif";

// The key a question is known by in the course's run-time script library: the GUID text in
// braces with "_" for "-", then the book's index among the course's books (2 hex digits) and the
// page's index in its book (4 hex digits); a negative index (not found) counts as 0.
std::string QuestionHtmlKey(const CGuid& guid, int32_t bookIndex, int32_t pageIndex);

// Strings (each ends in "\r\n"). Indentation counts above 255 count as 255.
std::string HtmlDivOpen(int indent, int32_t left, int32_t top, int32_t width, int32_t height, int32_t zIndex,
                        const std::string& id, int hidden, const std::string& extraStyle);
std::string HtmlDivOpenPercent(int indent, double width, double height, int32_t zIndex, const std::string& id,
                               int hidden, const std::string& extraStyle);
std::string HtmlImage(int indent, const std::string& source, uint32_t width, uint32_t height,
                      const std::string& mapName, const std::string& imageName, const std::string& altText);
std::string HtmlImageBorder(int indent, const std::string& source, uint32_t width, uint32_t height,
                            const std::string& mapName, const std::string& imageName, const std::string& altText);

// Every occurrence of c becomes the replacement, over the whole text.
void ReplaceCharWithString(std::string& text, char c, const std::string& replacement);
// A backslash before every double quote, then before every single quote.
void EscapeQuotes(std::string& text);
// Escapes a text for a JavaScript string literal in either quote kind inside an HTML SCRIPT
// block: backslash, both quotes, line ends and every "<" (as \x3C: "</script" would close the
// block, "<!--<script" would keep it open past its end tag).
std::string EscapeJsString(const std::string& text);
// A text for a quoted HTML attribute value or element content: "&", "<", ">", the double and
// the single quote become character references.
std::string EscapeHtmlAttribute(const std::string& text);
// A FONT tag's "style='font-size:Npt'" attribute becomes "CLASS=F<size>" with the size brought
// to the classes the published style sheet defines.
void HtmlFontSizeToClass(std::string& tag);
void SortStringArray(CStringArray& strings, int descending);
// |n| * 72 / 96, rounded half away from zero.
int32_t PixelsToPoints(int32_t n);
// Whether a text conversion still runs: 1 while a top-level window titled "Text Conversion"
// exists.
int IsTextConversionRunning();
// The long-to-short script name table, loaded into the line writer when the setting
// Debug\StripJSWhiteSpace is 1.
struct JsShortName {
  const char* longName;
  const char* shortName;
};
const std::vector<JsShortName>& JsShortNames();
void AddJsShortNames(CHtmlLine& line);

// Writers. The script brackets live with the line writer (foundation/HtmlLine.h).
using ::HtmlScriptClose;
using ::HtmlScriptOpen;
void HtmlNoCacheMeta(CFile* file);
void HtmlLayerOpen(CFile* file, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
void HtmlTextForm(CFile* file, const std::string& formName, const std::string& inputName, uint32_t width,
                  uint32_t height);
void HtmlFormButtonCall(CFile* file, const std::string& text, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                        int32_t e, const std::string& function);
void HtmlButtonApplet(CFile* file, const std::string& text, uint32_t width, uint32_t height, const std::string& name,
                      const std::string& face, uint32_t fontSize, uint32_t textColor, uint32_t backColor);
void HtmlLayerBox(CFile* file, const std::string& text, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                  const std::string& name, const std::string& face, uint32_t fontSize, uint32_t textColor);
void HtmlTextButton(CFile* file, const std::string& text, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                    const std::string& name, const std::string& face, uint32_t fontSize, uint32_t textColor,
                    int hidden, const std::string& tooltip);
void HtmlBrowserDetectScript(CFile* file);

// One line through a fresh writer with every filter off.
void WriteHtmlLine(CFile* file, const std::string& text);

}  // namespace publishing
