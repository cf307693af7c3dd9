// The multiple-choice family as a published web page: answer buttons as applets placed where the
// question window shows them, and the script that scores a press through the course's run-time
// library (SetSeen, GetTriesLeft, GetTriesLeftMMC, ScoreIt, is_ie).
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/TextUtil.h"
#include "publishing/HtmlOutput.h"
#include "questions/ButtonGrid.h"
#include "questions/MCQuestionPage.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"

namespace {

constexpr uint32_t kMsgQuestionHtml = 105000;
// RGB 198, 195, 198: the grey of the applet buttons' face.
constexpr uint32_t kAppletBackColor = 13026246;
// The question window sits this far inside its host on every side.
constexpr int32_t kQuestionInset = 10;

struct ActionExport {
  CAction* action;
  const char* suffix;
};

// An answer's actions in the order they run: first feedback, second feedback, jump.
std::vector<ActionExport> ActionsOf(CQuestionAnswer& answer) {
  return {{&answer.m_feedbackAction1, "FB1"}, {&answer.m_feedbackAction2, "FB2"}, {&answer.m_jumpAction, "J1"}};
}

// An action left at kActionNothing takes no part in the page. Both loops that export actions test
// this, so no call can name a function that was skipped.
bool Exported(const CAction& action) { return action.m_nActionId != kActionNothing; }

void Line(CHtmlLine& line, CFile* file, const std::string& text) {
  line.Set(text);
  line.WriteLine(file);
}

// Function and applet share this name, "Q0" and 2 giving "Q0A2"; the DIV around the applet adds a
// "D".
std::string AnswerName(const std::string& name, int32_t i) { return FormatText("%sA%u", name.c_str(), unsigned(i)); }

// The lines that switch one applet off in either browser family.
void WriteAppletDisable(CHtmlLine& line, CFile* file, const std::string& name, int32_t i, const char* elseLine) {
  // In the else branch the applet is reached through the document of its own DIV, "Q0A2D" for
  // applet "Q0A2", so both names have to match what WriteHtmlBody wrote. elseLine comes from the
  // caller because its indentation differs between the two places that use it.
  const std::string a = AnswerName(name, i);
  Line(line, file, "  if(is_ie != 0)");
  Line(line, file, "    { document." + a + ".Disable(); }");
  Line(line, file, elseLine);
  Line(line, file, "    { iCount = document." + a + "D.document.applets.length;");
  Line(line, file, "      document." + a + "D.document." + a + ".Disable();");
  Line(line, file, "    };");
}

}  // namespace

// The grid is laid out in the space left inside the inset and then moved back by it: a 220 x 130
// host gives a 200 x 110 grid. Without a host the size is held at 0, and a position outside the
// cells gives an empty rectangle.
CRect CMCQuestionPage::GetButtonRect(int32_t position) const {
  CRect host = m_pHost ? m_pHost->GetWindowRect() : CRect();
  const int32_t width = std::max(host.Width() - 2 * kQuestionInset, 0);
  const int32_t height = std::max(host.Height() - 2 * kQuestionInset, 0);
  const std::vector<CRect> cells =
      questions::GridCells(GetAnswerCount(), m_question.m_nColumns, kButtonCount, width, height);
  if (position < 0 || position >= static_cast<int32_t>(cells.size())) return CRect();
  const CRect& r = cells[static_cast<size_t>(position)];
  return CRect(r.left + kQuestionInset, r.top + kQuestionInset, r.right + kQuestionInset, r.bottom + kQuestionInset);
}

// The key joins the question's GUID with the places of its book and page; book index 2 and page
// index 5 end it in "020005". The page is found through the live result, and without a book both
// indexes stay -1.
std::string CMCQuestionPage::GetHtmlId() const {
  int32_t bookIndex = -1, pageIndex = -1;
  if (m_pBook) {
    CNavObjArray* books = m_pView ? m_pView->GetBookList() : nullptr;
    if (books) bookIndex = books->Find(m_pBook);
    pageIndex = m_pBook->FindPageOfRecord(m_result);
  }
  return publishing::QuestionHtmlKey(m_question.m_guid, bookIndex, pageIndex);
}

// The number of right presses that completes the question. It goes to both GetTriesLeftMMC and
// ScoreIt, so the two work with the same figure.
int32_t CMCQuestionPage::NeededCount() const {
  switch (m_nMember) {
    case kChoiceOrdered: return GetAnswerCount();
    case kChoiceMultiple: return CountCorrectAnswers();
    default: return 1;
  }
}

void CMCQuestionPage::ReportMissingAnswer() const {
  static constexpr const char* kText = "Can't find associated answer.";
  if (m_pWindow)
    m_pWindow->ShowMessage(kText, platform::kMbIconStop, "");
  else
    AppMessageBox(kMsgQuestionHtml, kText, platform::kMbIconStop);
}

// m_order maps a position to an answer, so the answer's index is found first and then the position
// showing it. An id that leads to no position is reported and gives an empty string.
std::string CMCQuestionPage::GetAnswerScriptCall(const std::string& name, const std::string& answerId) const {
  const int32_t count = GetAnswerCount();
  for (int32_t a = 0; a < count; ++a) {
    if (m_question.m_answers[static_cast<size_t>(a)].GetAnswerId() != answerId) continue;
    // Every position has its button (24 of them), so the first position showing the answer is it.
    for (int32_t p = 0; p < count; ++p)
      if (m_order[static_cast<size_t>(p)] == a) return AnswerName(name, p) + "()";
    break;
  }
  ReportMissingAnswer();
  return {};
}

// The loaded page asks for the remaining tries before any press, so a question with none left
// comes up with its applets switched off.
void CMCQuestionPage::WriteOnLoad(CFile* file, const std::string& name) const {
  CHtmlLine line;
  Line(line, file, name + "Disable(0);");
}

// The names are built exactly as WriteHtmlScript builds its calls, so a change to the suffixes has
// to reach both.
void CMCQuestionPage::WriteActionScripts(CFile* file, const std::string& name, const std::string& text) {
  const int32_t count = GetAnswerCount();
  for (int32_t i = 0; i < count; ++i) {
    for (const ActionExport& e : ActionsOf(m_question.m_answers[static_cast<size_t>(i)]))
      if (Exported(*e.action)) e.action->ExportHtmlScript(file, AnswerName(name, i) + e.suffix, text);
  }
}

void CMCQuestionPage::WriteHtmlBody(CFile* file, const std::string& name, int32_t dx, int32_t dy, int32_t zIndex) {
  if (m_question.m_nHidden == 1) return;
  const CMCQuestionData& q = m_question;
  const int32_t count = GetAnswerCount();
  std::string face = "MS Sans Serif";
  uint32_t size = 8, colour = 0;
  if (q.m_nUseFont == 1) {
    face = q.m_font.lfFaceName;
    // The font height may be negative, as a Windows character height can be; -16 comes out as 12
    // points.
    size = static_cast<uint32_t>(publishing::PixelsToPoints(q.m_font.lfHeight));
    colour = static_cast<uint32_t>(q.m_nFontColor);
  }
  face = publishing::EscapeHtmlAttribute(face);
  CHtmlLine line;
  Line(line, file, "<font SIZE=1>");
  std::vector<CPoint> points;
  std::vector<std::string> divs;
  // Each answer's place and DIV name are kept for the script below, which moves the DIVs once they
  // exist. A randomized question's DIVs start out hidden, and each branch of that script shows
  // them again.
  for (int32_t i = 0; i < count; ++i) {
    CRect r = GetButtonRect(i);
    const int32_t left = r.left + dx, top = r.top + dy;
    points.push_back(CPoint{left, top});
    divs.push_back(AnswerName(name, i) + "D");
    line.Set(publishing::HtmlDivOpen(0, left, top, r.Width(), r.Height(), zIndex, divs.back(),
                                     q.m_nRandomized ? 1 : 0, ""));
    line.Write(file);
    // An answer text is the author's: a quote in it must not end the applet's parameter.
    publishing::HtmlButtonApplet(file, publishing::EscapeHtmlAttribute(q.m_answers[static_cast<size_t>(i)].GetText()),
                                 static_cast<uint32_t>(r.Width()), static_cast<uint32_t>(r.Height()),
                                 AnswerName(name, i), face, size, colour, kAppletBackColor);
    Line(line, file, "</DIV>\r\n");
  }
  Line(line, file, "</font>");
  if (q.m_nRandomized != 1) return;
  publishing::HtmlScriptOpen(file);
  // The page owns its position lists: nothing else on it declares them, and a browser refuses
  // to fill an array that does not exist.
  Line(line, file, "  var RANDX = new Array(), RANDY = new Array();");
  for (int32_t i = 0; i < count; ++i) {
    const CPoint& p = points[static_cast<size_t>(i)];
    line.Format("  RANDX[%u]=%u; RANDY[%u]=%u;", unsigned(i), unsigned(p.x), unsigned(i), unsigned(p.y));
    line.WriteLine(file);
    line.clear();
  }
  line.Format("  N=%u;", unsigned(count));
  line.WriteLine(file);
  // Src is a place from 0 to Dest: with Dest 3 and iRandom 502, 502 % 4 = 2, so places 2 and 3
  // change over. Using the same Src for both lists keeps each left with its top. The answers keep
  // their names and scoring; their places move.
  for (const char* text : {"  for(Dest = N-1 ; Dest > 0 ; Dest--)", "    { iRandom = Math.round(Math.random()*1000);",
                           " \t   Src=iRandom % (Dest+1);",
                           "      strTemp=RANDY[Src]; RANDY[Src]=RANDY[Dest]; RANDY[Dest]=strTemp;",
                           "      strTemp=RANDX[Src]; RANDX[Src]=RANDX[Dest]; RANDX[Dest]=strTemp;", "    };"})
    Line(line, file, text);
  // Current browsers are neither of the two families below: they place the DIVs through the
  // standard document interface (lengths need their unit there).
  Line(line, file, "  if(document.getElementById)\r\n  {");
  for (int32_t i = 0; i < count; ++i) {
    const char* d = divs[static_cast<size_t>(i)].c_str();
    Line(line, file,
         FormatText("    var oStyle=document.getElementById('%s').style; oStyle.left=RANDX[%u]+'px'; "
                    "oStyle.top=RANDY[%u]+'px'; oStyle.visibility='';",
                    d, unsigned(i), unsigned(i)));
  }
  Line(line, file, "  } else if(is_ie != 0)\r\n  {");
  for (int32_t i = 0; i < count; ++i) {
    const char* d = divs[static_cast<size_t>(i)].c_str();
    Line(line, file, FormatText("    %s.style.left=RANDX[%u]; %s.style.top=RANDY[%u]; %s.style.visibility='';", d,
                                unsigned(i), d, unsigned(i), d));
  }
  Line(line, file, "  } else {");
  for (int32_t i = 0; i < count; ++i) {
    const char* d = divs[static_cast<size_t>(i)].c_str();
    Line(line, file,
         FormatText("    document.%s.left=RANDX[%u]; document.%s.top=RANDY[%u]; document.%s.visibility='show';", d,
                    unsigned(i), d, unsigned(i), d));
  }
  Line(line, file, "  };");
  publishing::HtmlScriptClose(file);
}

// The script marks the question as seen, then defines the Enable functions, the shared Disable
// function and one function per answer. An action's code is exported ahead of the answer function
// that calls it.
void CMCQuestionPage::WriteHtmlScript(CFile* file, const std::string& name) {
  const CMCQuestionData& q = m_question;
  const int32_t count = GetAnswerCount();
  const int32_t needed = NeededCount();
  const std::string key = GetHtmlId();
  const char* k = key.c_str();
  const char* n = name.c_str();
  CHtmlLine line;
  publishing::AddJsShortNames(line);
  auto out = [&](const std::string& text) { Line(line, file, text); };

  out(FormatText("SetSeen('%s');", k));
  if (m_nMember == kChoiceOrdered) out(FormatText("var %sSequence = 0;", n));
  for (int32_t i = 0; i < count; ++i) {
    const std::string a = AnswerName(name, i);
    out("var " + a + "Enabled=1;");
    out("function " + a + "Enable(iEnable)");
    out("{");
    // A hidden question's function keeps its name but has an empty body, so a call to it still
    // resolves although there is no button to change.
    if (!IsHidden()) {
      for (const char* text : {"  if(iEnable == 0)", "   { %sEnabled = 0;", "     if(is_ie != 0)",
                               "       { %sB.disabled = 'true'; }", "      else { document.%sL4.bgColor = '#808080'; };",
                               "   }", "  else", "   { %sEnabled = 1;", "     if(is_ie != 0)",
                               "       { %sB.disabled = 'false'; }",
                               "     else { document.%sL4.bgColor = '#C0C0C0'; };", "   };"}) {
        std::string named = text;
        const size_t at = named.find("%s");
        if (at != std::string::npos) named.replace(at, 2, a);
        out(named);
      }
    }
    out("};");
  }

  // Disable switches off all applets and returns 0 when no tries are left, and otherwise returns
  // 1. Mode 0 asks for the question's tries, mode 1 asks with the number of answers needed, and
  // mode 2 takes 0 without asking.
  out(FormatText("function %sDisable(bAll)", n));
  out("{ var iRetries;");
  out("  switch(bAll)");
  // Retries are counted after the first try, so 1 retry is passed as 2 tries. With no answers
  // there is no first type to read, and 0 is passed.
  out(FormatText("    { case 0: iRetries = GetTriesLeft('%s', %i, %i, %i, %i, %i, location.href); break;", k,
                 q.m_nRetries + 1, 0, 0, count > 0 ? q.m_answers[0].m_nType : 0, q.m_nRetryType));
  out(FormatText("      case 1: iRetries = GetTriesLeftMMC(%i, '%s'); break;", needed, k));
  out("      case 2: iRetries = 0; break;");
  out("    };");
  out(" if(iRetries == 0)");
  out("  {");
  for (int32_t i = 0; i < count; ++i) WriteAppletDisable(line, file, name, i, "  else");
  out("    return(0);");
  out("  };");
  out(" return(1);");
  out("};");

  for (int32_t i = 0; i < count; ++i) {
    CQuestionAnswer& answer = m_question.m_answers[static_cast<size_t>(i)];
    const std::string a = AnswerName(name, i);
    std::vector<std::string> calls;
    for (const ActionExport& e : ActionsOf(answer)) {
      if (!Exported(*e.action)) continue;
      calls.push_back(a + e.suffix);
      e.action->ExportHtml(file, calls.back(), "", 0);
    }
    out("function " + a + "()\r\n{ ");
    out(" var iResult;");
    out(" var iAnswerType;");
    // Answer i is right when i presses came before it. Pressing 0 and then 2 finds the sequence at
    // 1, so the second press gets type 2 and all applets go off. The counter moves on after a
    // wrong press too.
    if (m_nMember == kChoiceOrdered) {
      out(FormatText("  if(%sSequence == %u)", n, unsigned(i)));
      out("   { iAnswerType = 3; }");
      out("  else");
      out("   { iAnswerType = 2;");
      out(FormatText("     %sDisable(2);         // Disable since wrong.", n));
      out("   };");
      out(FormatText("  %sSequence++;", n));
    } else {
      // A multiple question shifts the types, 0 to 2 and 1 to 3, giving the same two values the
      // ordered branch uses for wrong and right.
      const int32_t type = answer.m_nType + (m_nMember == kChoiceMultiple ? 2 : 0);
      out(FormatText("  iAnswerType = %u;", unsigned(type)));
    }
    out(FormatText("  iResult = ScoreIt('%s', %i, %i, %i, iAnswerType, %i, location.href, %u);", k, q.m_nRetries + 1,
                   i, answer.m_nPoints, q.m_nRetryType, unsigned(needed)));
    // Tries are asked for after ScoreIt has been given the press. The ordered and multiple kinds
    // ask with the needed count, and there an answer not marked incorrect also switches off its
    // own applet, so it cannot be pressed twice.
    if (m_nMember == kChoiceSingle || m_nMember == kChoiceTrueFalse) {
      out(FormatText("  %sDisable(0)", n));
    } else {
      out(FormatText("  %sDisable(1)", n));
      if (answer.m_nType != kAnswerIncorrect) WriteAppletDisable(line, file, name, i, "   else");
    }
    out("  if(iResult == 0) { return; };");
    // The calls keep the order of ActionsOf, and a result of 0 has returned before any of them
    // runs.
    for (const std::string& call : calls) out("  " + call + "();");
    line.Set("};\r\n\r\n");
    line.Write(file);
  }
}
