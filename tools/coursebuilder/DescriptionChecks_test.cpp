// What a course description refers to is checked before a course is made: a table of broken
// descriptions with every message each must give, the warnings that still build, the sample and
// demo courses without a warning, and FORMAT.md's complete test example.
#include "coursebuilder/DescriptionChecks.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseReadBack.h"
#include "media/RiffWave.h"
#include "questions/QuestionData.h"
#include "storage/Action.h"
#include "storage/PageObjects.h"
#include "testsupport/TestEnv.h"

namespace coursebuilder {

namespace {

// A book A.NAV whose one page (titled "P", GUID 1 2 3 4) holds the lines given: they start at
// line 5 of the description.
std::string CheckedPage(const std::string& lines, const std::string& before = "") {
  return before + "book A.NAV\n  page\n    title P\n    guid 1 2 3 4\n" + lines + "  end\nend\n";
}

struct CheckedResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
};

CheckedResult CheckedParse(const std::string& text, const std::string& baseDir = "") {
  CheckedResult r;
  CourseBuilder builder;
  r.ok = ParseCourseDescription(text, "c.course", baseDir, builder, r.error, &r.warnings);
  return r;
}

// What the builder says after an unknown line in an image: the fields FORMAT.md lists for it.
const std::string kImageFieldList =
    " (expected file, x, y, width, height, window-state, border, stretch-mode, scale, center, aspect, tile, "
    "auto-play, auto-resize, loop, transition, direction, random, duration: one field a line, FORMAT.md says what "
    "each does)";

TEST(DescriptionChecks, BrokenDescriptionsNameEveryFaultAtItsLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"a picture that is not in the course",
       CheckedPage("    image\n      file title.bmp\n      x 0\n    end\n"),
       "c.course:6: the picture \"title.bmp\" is neither a sub-file of the course nor a file on disk"},
      {"a video that is not in the course", CheckedPage("    video\n      place 0 0 100 100\n      file clip.avi\n    end\n"),
       "c.course:7: the video \"clip.avi\" is neither a sub-file of the course nor a file on disk"},
      {"a sound an action plays",
       CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 4\n        media tune.wav\n      end\n    end\n"),
       "c.course:9: the sound \"tune.wav\" is neither a sub-file of the course nor a file on disk"},
      {"a document an action opens",
       CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 12\n        media notes.pdf\n      end\n    end\n"),
       "c.course:9: the document \"notes.pdf\" is neither a sub-file of the course nor a file on disk"},
      {"a sound action without its file",
       CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 4\n      end\n    end\n"),
       "c.course:8: action 4 (Play audio file) needs a sound file (media NAME)"},
      {"a button face", CheckedPage("    button\n      place 0 0 90 30\n      face arrow.bmp\n    end\n"),
       "c.course:7: the button face \"arrow.bmp\" is neither a sub-file of the course nor a file on disk"},
      {"a test the course does not configure",
       CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 260\n        nav-object FINAL.TST\n      end\n"
                   "    end\n"),
       "c.course:9: the test \"FINAL.TST\" is not configured in the course (no \"test FINAL.TST\" block)"},
      {"an action id that does not exist",
       CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 9999\n      end\n    end\n"),
       "c.course:8: there is no action 9999 (FORMAT.md lists the action ids)"},
      {"an answer's action id that does not exist",
       CheckedPage("    question MC\n      answer correct 1 Yes actions 258 -2 777\n      answer incorrect 0 No\n    end\n"),
       "c.course:6: there is no action 777 (FORMAT.md lists the action ids)"},
      {"answers' actions that need what an answer cannot give",
       CheckedPage("    question MC\n      answer correct 1 Yes actions 260 -2 -2\n      answer incorrect 0 No actions 0 -2 4\n"
                   "      answer incorrect 0 Maybe actions 258 2 -2\n    end\n"),
       "c.course:6: action 260 (Jump to a test and return) needs the test it starts (nav-object NAME.TST), which an "
       "answer's actions cannot give (an action block of a button, hotspot or link can)\n"
       "c.course:7: action 0 (Jump to a page) needs the page it goes to (jump TITLE), which an answer's actions "
       "cannot give (an action block of a button, hotspot or link can)\n"
       "c.course:7: action 4 (Play audio file) needs a sound file (media NAME), which an answer's actions cannot "
       "give (an action block of a button, hotspot or link can)\n"
       "c.course:8: action 2 (Display a popup text window) needs its text (text TEXT), which an answer's actions "
       "cannot give (an action block of a button, hotspot or link can)"},
      {"a MIDI file for the audio dialog, which plays waves",
       CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 3\n        media tune.mid\n      end\n    end\n",
                   "subfile tune.mid melody 4 120\n"),
       "c.course:10: action 3 (Play audio with controls) plays wave files only, and \"tune.mid\" is a MIDI file: action "
       "4 (Play audio file) plays MIDI files named .mid"},
      {"a jump to a book that is not described",
       CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 0\n        book 7\n"
                   "        page-guid 1 2 3 4\n      end\n    end\n"),
       "c.course:10: no book has the id 7"},
      {"a jump to a page that is not described",
       CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 1\n        book 1\n"
                   "        page-guid 9 9 9 9\n      end\n    end\n"),
       "c.course:10: book 1 has no page with that GUID"},
      {"a jump without a target", CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 0\n      end\n    end\n"),
       "c.course:8: action 0 (Jump to a page) needs the page it goes to (jump TITLE)"},
      {"a true/false question shown with more answers than it has", CheckedPage("    question TF\n      count 24\n    end\n"),
       "c.course:6: count 24 shows more answers than the 2 the question has"},
      {"a test drawing on a book that is not described", "test T.TST\n  book NONE.NAV\nend\n" + CheckedPage(""),
       "c.course:2: the test draws on the book \"NONE.NAV\", which is not described"},
      {"a button missing its end",
       "settings\nend\n" +
           CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 258\n      end\n    textbox\n    end\n"),
       "c.course:7: the button begun here has no \"end\""},
      {"a bad text box line whose block holds a document's link and a link block",
       CheckedPage("    textbox 5\n      document\n        run \"Read \"\n        link 0 \"more\"\n      end\n"
                   "      link\n        id 2\n        text \"A popup note.\"\n      end\n    end\n"
                   "    image\n      size 4\n    end\n"),
       "c.course:5: expected: textbox\n"
       "c.course:16: unknown line \"size\" in an image" + kImageFieldList},
      {"a bad button line whose action holds book and question lines",
       CheckedPage("    button 3\n      place 0 0 90 30\n      action\n        id 0\n        book 1\n"
                   "        page-guid 1 2 3 4\n        question Q\n      end\n    end\n    image\n      size 4\n    end\n"),
       "c.course:5: expected: button\n"
       "c.course:15: unknown line \"size\" in an image" + kImageFieldList},
      {"every fault in one run",
       CheckedPage("    button\n      place 0 0 90 30\n      colour 3\n      action\n        id 9999\n      end\n    end\n"
                   "    image\n      file a.bmp\n      size 4\n    end\n    question ESSAY\n      answer correct 1 x\n    end\n"),
       "c.course:7: unknown line \"colour\" in a button (expected place, caption, border, show-in-reader, face, "
       "tool-tip, wide-caption, action or end)\n"
       "c.course:14: unknown line \"size\" in an image" + kImageFieldList + "\n"
       "c.course:16: unknown question kind \"ESSAY\" (expected MC, TF, ORDER, MMC, FIB, MATCH or SCORE)\n"
       "c.course:9: there is no action 9999 (FORMAT.md lists the action ids)\n"
       "c.course:13: the picture \"a.bmp\" is neither a sub-file of the course nor a file on disk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CheckedResult r = CheckedParse(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

// A transition's duration is in seconds and plays for at most 10 of them: one past that (the
// milliseconds the object effects' lines take, written here by mistake) is refused at its line,
// one within it builds, and with the checks off the course is made all the same.
TEST(DescriptionChecks, ATransitionLongerThanTenSecondsIsRefusedAtItsLine) {
  struct Case {
    const char* duration;
    bool refused;
  };
  const Case cases[] = {{"600", true}, {"700", true}, {"10.001", true}, {"1e9", true}, {"nan", true}, {"inf", true},
                        {"10", false}, {"0.7", false}, {"1.5", false}, {"0", false}};
  for (const Case& c : cases) {
    const std::string page = CheckedPage(std::string("    image\n      x 0\n      transition 6\n      duration ") +
                                         c.duration + "\n    end\n");
    const CheckedResult r = CheckedParse(page);
    EXPECT_EQ(r.ok, !c.refused) << c.duration << ": " << r.error;
    EXPECT_TRUE(r.warnings.empty()) << c.duration;
    if (c.refused) {
      EXPECT_EQ(r.error, std::string("c.course:8: a transition of ") + c.duration +
                             " seconds: the player plays one for at most 10 seconds (the duration is in seconds, not "
                             "milliseconds; 0.7 is usual)");
    }
    const CheckedResult unchecked = CheckedParse(page + "unchecked-references\n");
    EXPECT_TRUE(unchecked.ok) << c.duration << ": " << unchecked.error;
  }
}

// What each action id reads besides its id, as the table of actions says ("reads"): the lines
// that give it in an action block. Every id of the table an author picks from is a row.
struct ActionNeed {
  int32_t id;
  const char* lines;  // what the block needs, "" when the id is enough
};
const ActionNeed kActionNeeds[] = {
    {256, ""}, {257, ""}, {258, ""}, {259, ""},
    {0, "jump P"}, {1, "jump P"},
    {4, "media tune.wav"}, {3, "media tune.wav"}, {8, "media pic.bmp"}, {5, "media clip.avi"},
    {13, "media clip.avi"}, {15, ""}, {517, ""}, {20, "target \"/home/ann/other.vcc\""}, {515, ""}, {512, ""},
    {513, ""}, {518, ""}, {16, ""}, {2, "text \"A note.\""}, {10, "text \"A longer note.\""},
    {516, "question 00000009-0009-0000-0900-000009000000|answer 3B9ACA0100000001"}, {260, "nav-object FINAL.TST"}, {-2, ""},
    {6, "target \"/home/ann/report.pdf\""}, {12, "media notes.pdf"}, {21, "target \"https://example.org/\""},
    {14, ""}, {17, ""}, {18, ""}, {514, ""}, {7, ""}, {9, ""}, {11, ""}, {19, ""}, {22, ""}, {23, ""},
};

// The sub-files and the test the given needs name, in front of the book.
const std::string kNeededFiles =
    "test FINAL.TST\nend\nsubfile tune.wav tone 8000 1 8 100\nsubfile pic.bmp text x\nsubfile clip.avi text x\n"
    "subfile notes.pdf text x\n";

TEST(DescriptionChecks, EveryActionIsCheckedForWhatItNeedsWhereverItStands) {
  for (const ActionTableEntry* row = ActionTable; row->id != -1; ++row)
    EXPECT_TRUE(std::any_of(std::begin(kActionNeeds), std::end(kActionNeeds),
                            [row](const ActionNeed& n) { return n.id == row->id; }))
        << "action " << row->id << " has no row";
  // Each place an action block stands in a description, the action's lines indented by eight
  // blanks; the id is the first of them.
  struct Place {
    const char* what;
    std::string before, margin, after;
  };
  const std::string eight(8, ' '), ten(10, ' ');
  const Place places[] = {
      {"a button", "    button\n      place 0 0 90 30\n      caption Go\n      action\n", eight, "      end\n    end\n"},
      {"a hotspot",
       "    image\n      file pic.bmp\n      hotspot\n        point 0 0\n        point 40 0\n        point 40 30\n"
       "        action\n",
       ten, "        end\n      end\n    end\n"},
      {"a text box's link", "    textbox\n      link\n", eight, "      end\n    end\n"},
      {"a chunk", "    chunk FCNBT base 100\n      action\n", eight, "      end\n    end\n"},
  };
  // The question an action 516 presses, after the action on its page.
  const std::string question = "    question MC\n      guid 9 9 9 9\n      answer correct 1 Yes id 1000000001 1\n    end\n";
  for (const Place& place : places) {
    // The action's id line: the page's lines start after the needed files, at line 5 of the page.
    const int idLine = 5 + static_cast<int>(std::count(kNeededFiles.begin(), kNeededFiles.end(), '\n') +
                                            std::count(place.before.begin(), place.before.end(), '\n'));
    for (const ActionNeed& need : kActionNeeds) {
      SCOPED_TRACE(std::string(place.what) + ", action " + std::to_string(need.id));
      const std::string id = place.margin + "id " + std::to_string(need.id) + "\n";
      const CheckedResult bare = CheckedParse(CheckedPage(place.before + id + place.after + question, kNeededFiles));
      if (!*need.lines) {
        EXPECT_TRUE(bare.ok) << bare.error;
        continue;
      }
      EXPECT_FALSE(bare.ok);
      const std::string start = "c.course:" + std::to_string(idLine) + ": action " + std::to_string(need.id) + " (";
      EXPECT_EQ(bare.error.rfind(start, 0), 0u) << bare.error;
      EXPECT_NE(bare.error.find(" needs "), std::string::npos) << bare.error;
      EXPECT_EQ(std::count(bare.error.begin(), bare.error.end(), '\n'), 0) << bare.error;
      // Given what it needs, the action is taken.
      std::string lines;
      for (std::string_view rest = need.lines; !rest.empty();) {
        const size_t bar = std::min(rest.find('|'), rest.size());
        lines += place.margin + std::string(rest.substr(0, bar)) + "\n";
        rest.remove_prefix(std::min(bar + 1, rest.size()));
      }
      const CheckedResult given =
          CheckedParse(CheckedPage(place.before + id + lines + place.after + question, kNeededFiles));
      EXPECT_TRUE(given.ok) << given.error;
    }
  }
}

// A template's objects are checked as the page's own: an action of a template button or of a
// template object's action sub-object that lacks what it needs, a clip, a sound and a button face
// that are not in the course; each message names the template.
TEST(DescriptionChecks, ATemplatesActionsVideosAndFacesAreChecked) {
  const std::string folder = testenv::MakeTempDir("checked-template");
  const auto templateWith = [&folder](const std::string& name, const std::string& objects) {
    std::ofstream(folder + "/" + name, std::ios::binary)
        << "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{\n" + objects + "\n};};};\n";
  };
  const std::string button = "OBJECT:FCNBT{ XPOS=0; YPOS=0; WIDTH=90; HEIGHT=30; ";
  const std::string text = "OBJECT:TERTEXT{ XPOS=0; YPOS=0; WIDTH=90; HEIGHT=30; OBJECT:ACTHYPERTXT{ SUBCHUNK_ID=15500; ";
  for (const ActionNeed& need : kActionNeeds) {
    SCOPED_TRACE("action " + std::to_string(need.id));
    const std::string function = "FUNCTION=" + std::to_string(need.id) + "; ";
    templateWith("b.cxf", button + function + "};");
    templateWith("t.cxf", text + function + "}; };");
    for (const std::string file : {"b.cxf", "t.cxf"}) {
      const CheckedResult r = CheckedParse(CheckedPage("    template " + file + "\n", kNeededFiles), folder);
      if (!*need.lines) {
        EXPECT_TRUE(r.ok) << r.error;
        continue;
      }
      const std::string where = file == "b.cxf" ? ") of the button of the template \"b.cxf\" needs "
                                                : ") of an action of the text box of the template \"t.cxf\" needs ";
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error.rfind("c.course:11: action " + std::to_string(need.id) + " (", 0), 0u) << r.error;
      EXPECT_NE(r.error.find(where), std::string::npos) << r.error;
    }
  }
  // A picture's hotspot record, its one polygon doing action id: the bytes a description's
  // hotspot stores, written into the template as its HOTSPOTS text of hex digits.
  const auto hotspotRecord = [](int32_t id) {
    std::string error;
    const std::vector<CDataChunk> images = buildertest::PageChunksNamed(
        buildertest::OnePageWith("    image\n      hotspot\n        point 0 0\n        point 9 0\n        point 9 9\n"
                                 "        action\n          id " + std::to_string(id) + "\n        end\n      end\n    end\n") +
            "unchecked-references\n",
        "IMAGE", error);
    int32_t size = 0;
    const uint8_t* data = nullptr;
    std::string hex;
    if (images.size() == 1 && images[0].GetCharArray(10100, &size, &data))
      for (int32_t i = 0; i < size; ++i) {
        hex += "0123456789ABCDEF"[data[i] >> 4];
        hex += "0123456789ABCDEF"[data[i] & 15];
      }
    return hex;
  };
  for (const ActionNeed& need : kActionNeeds) {
    SCOPED_TRACE("a hotspot's action " + std::to_string(need.id));
    const std::string record = hotspotRecord(need.id);
    ASSERT_FALSE(record.empty());
    templateWith("h.cxf", "OBJECT:IMAGE{ XPOS=0; YPOS=0; WIDTH=90; HEIGHT=30; MEDIA=\"pic.bmp\"; HOTSPOTS=\"" + record +
                              "\"; };");
    const CheckedResult r = CheckedParse(CheckedPage("    template h.cxf\n", kNeededFiles), folder);
    EXPECT_EQ(r.ok, !*need.lines) << r.error;
    if (!*need.lines) continue;
    EXPECT_EQ(r.error.rfind("c.course:11: action " + std::to_string(need.id) + " (", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(") of hotspot 1 of the picture of the template \"h.cxf\" needs "), std::string::npos) << r.error;
  }
  templateWith("media.cxf", "OBJECT:VIDEO{ XPOS=0; YPOS=0; WIDTH=90; HEIGHT=30; MEDIA=\"lost.avi\"; };\n" + button +
                                "FUNCTION=4; MEDIA=\"lost.wav\"; };\n" + button + "IMAGE=\"lost.bmp\"; FUNCTION=258; };\n" +
                                button + "FUNCTION=260; NAV_OBJECT=\"NONE.TST\"; };");
  const CheckedResult r = CheckedParse(CheckedPage("    template media.cxf\n"), folder);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error,
            "c.course:5: the video of the template \"media.cxf\" \"lost.avi\" is neither a sub-file of the course nor "
            "a file on disk\n"
            "c.course:5: the sound of the button of the template \"media.cxf\" \"lost.wav\" is neither a sub-file of "
            "the course nor a file on disk\n"
            "c.course:5: the button face of the template \"media.cxf\" \"lost.bmp\" is neither a sub-file of the course "
            "nor a file on disk\n"
            "c.course:5: the test \"NONE.TST\" is not configured in the course (no \"test NONE.TST\" block)");
  // The same objects with their files and test in the course are taken.
  const CheckedResult there = CheckedParse(
      CheckedPage("    template media.cxf\n", "subfile lost.avi text x\nsubfile lost.wav tone 8000 1 8 100\n"
                                             "subfile lost.bmp text x\ntest NONE.TST\nend\n"),
      folder);
  EXPECT_TRUE(there.ok) << there.error;
}

// An action 516 presses an answer of a choice question on its own page, named by the question's
// GUID and the answer's identity as the player's question record gives them: one that names a
// question elsewhere, a question without answers to press or an answer the question does not have
// is refused at its line, saying what the page holds.
TEST(DescriptionChecks, AnAnswerLinkNamesAnAnswerOfAQuestionOnItsPage) {
  // The texts the player's record makes of "guid 1 2 3 4" and "id 1000000001 1" (and of the
  // second answer's default identity: creation time 1000000000 plus its line, random number 1 plus
  // its place), by the stored layout: the GUID's words as 8-4-4-4-12 lower-case hex, bytes in
  // memory order; creation time and random number as 16 upper-case hex digits.
  const std::string guid = "00000001-0002-0000-0300-000004000000";
  const std::string paris = "3B9ACA0100000001";
  const auto link = [](const std::string& question, const std::string& answer) {
    return "    button\n      place 0 300 90 30\n      caption Press\n      action\n        id 516\n        question " +
           question + "\n        answer " + answer + "\n      end\n    end\n";
  };
  const std::string mc = "    question MC\n      guid 1 2 3 4\n      answer correct 1 Paris id 1000000001 1\n"
                         "      answer incorrect 0 Lyon\n    end\n";  // lines 5 to 9
  const std::string lyon = "3B9ACA0800000002";  // line 8, the second place
  const std::string fib = "    question FIB\n      guid 1 2 3 4\n    end\n";
  const std::string otherPage = "  end\n  page\n    title Q\n" + mc;
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // "" when taken
  };
  const Case cases[] = {
      {"the question and an answer of the page", CheckedPage(mc + link(guid, paris)), ""},
      {"its other answer", CheckedPage(mc + link(guid, lyon)), ""},
      {"a question on another page", CheckedPage(link(guid, paris) + otherPage),
       "c.course:10: action 516 (Link to an answer) names the question \"" + guid +
           "\", which is not on its page: the page has no question; put the action on the page of its question"},
      {"a question the page does not hold", CheckedPage(mc + link("Q1", paris)),
       "c.course:15: action 516 (Link to an answer) names the question \"Q1\", which is not on its page: its question "
       "line takes the GUID of a question of the page: " + guid + " (line 5)"},
      {"an answer the question does not have", CheckedPage(mc + link(guid, "A1")),
       "c.course:16: action 516 (Link to an answer): the question of line 5 has no answer \"A1\"; its answer line "
       "takes an answer's identity: " + paris + " \"Paris\", " + lyon + " \"Lyon\""},
      {"a fill-in-the-blank question", CheckedPage(fib + link(guid, paris)),
       "c.course:13: action 516 (Link to an answer) names the fill-in-the-blank question of line 5, which has no "
       "answer to press: link to a choice question (MC, TF, ORDER or MMC)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CheckedResult r = CheckedParse(c.text);
    EXPECT_EQ(r.ok, c.error.empty()) << r.error;
    EXPECT_EQ(r.error, c.error);
  }
  // What is taken reads back through the player's own records as it was written: the question's
  // GUID text and the answer's identity are the ones the action names.
  std::string error;
  const std::vector<CDataChunk> questions = buildertest::PageChunksNamed(CheckedPage(mc + link(guid, lyon)), "MC", error);
  const std::vector<CDataChunk> buttons = buildertest::PageChunksNamed(CheckedPage(mc + link(guid, lyon)), "FCNBT", error);
  ASSERT_EQ(questions.size(), 1u) << error;
  ASSERT_EQ(buttons.size(), 1u) << error;
  CMCQuestionData record;
  CDataChunk stored = questions[0];
  record.UpdateDataChunk(0, &stored);
  CAction action;
  CDataChunk actionChunk = buttons[0];
  action.UpdateDataChunk(0, &actionChunk);
  EXPECT_EQ(action.m_strLinkQuestion, record.GetGuidText());
  EXPECT_EQ(action.m_strLinkQuestion, guid);
  ASSERT_EQ(record.UsedAnswers(), 2);
  EXPECT_EQ(record.m_answers[1].GetAnswerId(), action.m_strLinkAnswer);
  EXPECT_EQ(record.m_answers[1].GetText(), "Lyon");
}

// The sound an action plays, by what the file holds: action 3 (the Audio Playback dialog) reads a
// wave file whatever its name; action 4 hands a file named .mid to the MIDI player and any other
// to the wave player. Each file the player could not play is refused at the media line.
TEST(DescriptionChecks, ASoundActionIsGivenAFileItsPlayerReads) {
  const std::string files = "subfile tone.wav tone 8000 1 8 100\nsubfile tone.mid tone 8000 1 8 100\n"
                            "subfile tune.mid melody 4 120\nsubfile tune.wav melody 4 120\nsubfile tune.midi melody 4 120\n"
                            "subfile notes.wav text \"not a sound\"\n";  // lines 1 to 6
  const auto button = [](int id, const std::string& media) {
    return "    button\n      place 0 0 90 30\n      caption Play\n      action\n        id " + std::to_string(id) +
           "\n        media " + media + "\n      end\n    end\n";
  };
  struct Case {
    int id;
    const char* media;
    std::string error;  // after "c.course:16: ", "" when taken
  };
  const Case cases[] = {
      {3, "tone.wav", ""},
      {3, "tone.mid", ""},
      {4, "tone.wav", ""},
      {4, "tune.mid", ""},
      {3, "tune.wav", "action 3 (Play audio with controls) plays wave files only, and \"tune.wav\" is a MIDI file: action "
                      "4 (Play audio file) plays MIDI files named .mid"},
      {3, "notes.wav", "\"notes.wav\" is not a wave file (RIFF WAVE), the only sound action 3 (Play audio with controls) "
                       "plays"},
      {4, "tune.wav", "action 4 (Play audio file) plays \"tune.wav\" as a wave file, its name not ending in .mid, and it "
                      "is a MIDI file: name it .mid"},
      {4, "tune.midi", "action 4 (Play audio file) plays \"tune.midi\" as a wave file, its name not ending in .mid, and "
                       "it is a MIDI file: name it .mid"},
      {4, "tone.mid", "action 4 (Play audio file) plays \"tone.mid\" as a MIDI file by its name (.mid), and it is a wave "
                      "file: name it .wav"},
      {4, "notes.wav", "\"notes.wav\" is neither a wave file (RIFF WAVE) nor a MIDI file named .mid, what action 4 (Play "
                       "audio file) plays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("action " + std::to_string(c.id) + " " + c.media);
    const CheckedResult r = CheckedParse(CheckedPage(button(c.id, c.media), files));
    EXPECT_EQ(r.ok, c.error.empty()) << r.error;
    EXPECT_EQ(r.error, c.error.empty() ? "" : "c.course:16: " + c.error);
  }
}

// A wave file whose format record no sound device plays, or whose fields disagree, is refused at
// the media line of the action that plays it, whether action 3 or 4; the header is written here
// field by field from the RIFF layout, with 200 samples of 16 bits.
TEST(DescriptionChecks, AWaveFormatThePlayerCannotPlayIsRefusedAtTheLineThatPlaysIt) {
  struct Fields {
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 8000, byteRate = 16000;
    uint16_t blockAlign = 2, bits = 16;
  };
  // `tags`: the bytes of a LIST chunk between the format and the samples (an editor's tags, cover
  // art), none when 0.
  const auto wave = [](const Fields& f, uint32_t tags = 0) {
    std::string bytes;
    const auto le = [&bytes](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    bytes += "RIFF";
    le(4 + 24 + (tags ? 8 + tags : 0) + 8 + 400, 4);
    bytes += "WAVEfmt ";
    le(16, 4);
    le(f.tag, 2);
    le(f.channels, 2);
    le(f.rate, 4);
    le(f.byteRate, 4);
    le(f.blockAlign, 2);
    le(f.bits, 2);
    if (tags) {
      bytes += "LIST";
      le(tags, 4);
      bytes += "INFO" + std::string(tags - 4, 'T');
    }
    bytes += "data";
    le(400, 4);
    bytes += std::string(400, '\x10');
    return bytes;
  };
  const auto hex = [&wave](const Fields& f) {
    std::string text;
    static const char kDigits[] = "0123456789ABCDEF";
    for (unsigned char c : wave(f)) text += std::string{kDigits[c >> 4], kDigits[c & 15]};
    return text;
  };
  const auto with = [](auto change) {
    Fields f;
    change(f);
    return f;
  };
  struct Case {
    const char* what;
    Fields fields;
    std::string why;  // "" when taken
  };
  const Case cases[] = {
      {"16-bit mono at 8000", Fields{}, ""},
      {"rate 1000", with([](Fields& f) { f.rate = 1000, f.byteRate = 2000; }), ""},
      {"rate 1", with([](Fields& f) { f.rate = 1, f.byteRate = 2; }),
       "a rate of 1 samples a second (the sound devices play 1000 to 192000)"},
      {"rate 2", with([](Fields& f) { f.rate = 2, f.byteRate = 4; }),
       "a rate of 2 samples a second (the sound devices play 1000 to 192000)"},
      {"rate 0", with([](Fields& f) { f.rate = 0; }), "a rate of 0 samples a second (the sound devices play 1000 to 192000)"},
      {"rate 400000", with([](Fields& f) { f.rate = 400000, f.byteRate = 800000; }),
       "a rate of 400000 samples a second (the sound devices play 1000 to 192000)"},
      {"channels 0", with([](Fields& f) { f.channels = 0; }), "Error reading format chunk."},
      {"channels 300", with([](Fields& f) { f.channels = 300, f.blockAlign = 600; }),
       "300 channels (the sound devices play 1 to 8)"},
      {"bits 0", with([](Fields& f) { f.bits = 0; }), "0-bit PCM samples (wave files hold 8, 16, 24 or 32)"},
      {"bits 7", with([](Fields& f) { f.bits = 7; }), "7-bit PCM samples (wave files hold 8, 16, 24 or 32)"},
      {"bits 64", with([](Fields& f) { f.bits = 64; }), "64-bit PCM samples (wave files hold 8, 16, 24 or 32)"},
      {"block align 0", with([](Fields& f) { f.blockAlign = 0; }), "Error reading format chunk."},
      {"block align 4", with([](Fields& f) { f.blockAlign = 4; }),
       "a block alignment of 4 for the 2 bytes of 1 channels of 16 bits"},
      {"byte rate 0", with([](Fields& f) { f.byteRate = 0; }), "a byte rate of 0"},
  };
  for (const Case& c : cases) {
    for (int id : {3, 4}) {
      SCOPED_TRACE(std::string(c.what) + ", action " + std::to_string(id));
      const CheckedResult r = CheckedParse(CheckedPage("    button\n      place 0 0 90 30\n      caption Play\n      action\n        id " +
                                                           std::to_string(id) + "\n        media bad.wav\n      end\n    end\n",
                                                       "subfile bad.wav hex " + hex(c.fields) + "\n"));
      EXPECT_EQ(r.ok, c.why.empty()) << r.error;
      EXPECT_EQ(r.error, c.why.empty() ? ""
                                       : "c.course:11: \"bad.wav\" is a wave file the player cannot play (action " +
                                             std::string(id == 3 ? "3 (Play audio with controls)" : "4 (Play audio file)") +
                                             "): " + c.why);
    }
  }
  // A file on disk, named by its full path, is read as the player reads it too: whole, so that a
  // header past the first 64 KiB (behind an editor's tags) is found as the player finds it.
  const std::string folder = testenv::MakeTempDir("checked-wave");
  const Fields rate2 = with([](Fields& f) { f.rate = 2, f.byteRate = 4; });
  struct DiskCase {
    const char* name;
    std::string bytes;
    std::string why;
  };
  const DiskCase disks[] = {
      {"rate2.wav", wave(rate2), "a rate of 2 samples a second (the sound devices play 1000 to 192000)"},
      {"tagged.wav", wave(Fields{}, 70'000), ""},
      {"tagged-rate2.wav", wave(rate2, 70'000), "a rate of 2 samples a second (the sound devices play 1000 to 192000)"},
      {"tags-to-64k.wav", wave(Fields{}, 65'536 - 44), ""},
  };
  for (const DiskCase& d : disks) {
    SCOPED_TRACE(d.name);
    const std::string disk = folder + "/" + d.name;
    ASSERT_TRUE(testenv::WriteFileBytes(disk, d.bytes));
    // The player's own reader takes the file as the builder judges it.
    media::WaveFileInfo info;
    ASSERT_EQ(media::ReadWaveBytes(d.bytes, info).result, 0);
    EXPECT_EQ(info.dataSize, 400u);
    const CheckedResult r = CheckedParse(
        CheckedPage("    button\n      place 0 0 90 30\n      caption Play\n      action\n        id 4\n        media " + disk +
                    "\n      end\n    end\n"));
    EXPECT_EQ(r.ok, d.why.empty()) << r.error;
    EXPECT_EQ(r.error, d.why.empty() ? ""
                                     : "c.course:10: \"" + disk +
                                           "\" is a wave file the player cannot play (action 4 (Play audio file)): " + d.why);
  }
}

// A wave file whose samples no sound device takes as they are reaches it through the player's
// decoder: samples the decoder cannot read (64-bit integers, MPEG, G.726, AC-3, which ffmpeg puts in
// wave files and the player answers with "Attempted to open unsupported wav-audio format.") are
// refused at the line of the action that plays them, as a sub-file and as a file on disk; what sox
// writes in the compressed kinds the player decodes is taken.
TEST(DescriptionChecks, AWaveFileThePlayerCannotDecodeIsRefusedAtTheLineThatPlaysIt) {
  struct Record {
    uint16_t tag, channels;
    uint32_t rate, byteRate;
    uint16_t blockAlign, bits;
    std::string extra;  // the bytes after the basic fields, their size first
  };
  const auto le = [](uint32_t v, int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    return bytes;
  };
  const auto wave = [&le](const Record& r) {
    std::string fmt = le(r.tag, 2) + le(r.channels, 2) + le(r.rate, 4) + le(r.byteRate, 4) + le(r.blockAlign, 2) +
                      le(r.bits, 2) + r.extra;
    const std::string samples(800, '\x11');
    std::string body = "WAVEfmt " + le(static_cast<uint32_t>(fmt.size()), 4) + fmt + "data" + le(800, 4) + samples;
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
  };
  // WAVE_FORMAT_EXTENSIBLE's 22 bytes: valid bits, channel mask and the PCM sub-format's GUID.
  const std::string pcmGuid("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  const struct {
    const char* name;
    Record record;
    const char* kind;
  } undecodable[] = {
      {"int64.wav", {0xFFFE, 1, 8000, 64000, 8, 64, le(22, 2) + le(64, 2) + le(4, 4) + pcmGuid}, "0xFFFE (Extensible)"},
      {"mpeg.wav", {0x0050, 1, 8000, 1000, 1, 0, le(0, 2)}, "0x0050"},
      {"g726.wav", {0x0045, 1, 8000, 4000, 1, 4, le(0, 2)}, "0x0045"},
      {"ac3.wav", {0x2000, 1, 44100, 12000, 3840, 16, le(0, 2)}, "0x2000"},
  };
  const std::string folder = testenv::MakeTempDir("undecodable-wave");
  for (const auto& u : undecodable) {
    const std::string bytes = wave(u.record);
    // The player's reader takes the headers: only the decoder refuses the samples.
    media::WaveFileInfo info;
    ASSERT_EQ(media::ReadWaveBytes(bytes, info).result, 0) << u.name;
    ASSERT_EQ(media::UnplayableWaveFormat(info.format), "") << u.name;
    const std::string disk = folder + "/" + u.name;
    ASSERT_TRUE(testenv::WriteFileBytes(disk, bytes));
    std::string hex;
    for (unsigned char c : bytes) hex += std::string{"0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15]};
    const std::string why = std::string("samples of format ") + u.kind + ", which the player cannot decode";
    for (int id : {3, 4}) {
      const std::string action = id == 3 ? "3 (Play audio with controls)" : "4 (Play audio file)";
      SCOPED_TRACE(std::string(u.name) + ", action " + std::to_string(id));
      const auto button = [id](const std::string& media) {
        return "    button\n      place 0 0 90 30\n      caption Play\n      action\n        id " + std::to_string(id) +
               "\n        media " + media + "\n      end\n    end\n";
      };
      const CheckedResult sub =
          CheckedParse(CheckedPage(button(u.name), std::string("subfile ") + u.name + " hex " + hex + "\n"));
      EXPECT_FALSE(sub.ok);
      EXPECT_EQ(sub.error, std::string("c.course:11: \"") + u.name +
                               "\" is a wave file the player cannot play (action " + action + "): " + why);
      const CheckedResult onDisk = CheckedParse(CheckedPage(button(disk)));
      EXPECT_FALSE(onDisk.ok);
      EXPECT_EQ(onDisk.error, "c.course:10: \"" + disk + "\" is a wave file the player cannot play (action " + action +
                                  "): " + why);
    }
  }
  // The compressed kinds the player decodes, as sox writes them, are taken.
  const std::string tone = folder + "/tone.wav", log = folder + "/sox.log";
  ASSERT_EQ(testenv::RunProgram("/usr/bin/sox",
                                {"-n", "-r", "8000", "-c", "1", "-b", "16", tone, "synth", "0.2", "sine", "440"}, log),
            0)
      << testenv::ReadFileBytes(log);
  for (const char* encoding : {"ima-adpcm", "ms-adpcm", "gsm-full-rate", "a-law", "u-law", "floating-point"}) {
    SCOPED_TRACE(encoding);
    const std::string made = folder + "/" + encoding + ".wav";
    ASSERT_EQ(testenv::RunProgram("/usr/bin/sox", {tone, "-e", encoding, made}, log), 0) << testenv::ReadFileBytes(log);
    const CheckedResult r = CheckedParse(CheckedPage("    button\n      place 0 0 90 30\n      action\n        id 4\n        media " +
                                                     made + "\n      end\n    end\n"));
    EXPECT_TRUE(r.ok) << r.error;
  }
}

// A template's gradient names its picture as a gradient block does (a typed variable 25, the one
// way a template gives it): checked the same way, and the message names the template. The player
// draws the gradient from its values, which read back as written.
TEST(DescriptionChecks, ATemplatesGradientPictureIsChecked) {
  const std::string folder = testenv::MakeTempDir("checked-gradient");
  std::ofstream(folder + "/g.cxf", std::ios::binary)
      << "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{ OBJECT:GRADIENT{ COLOR=4; ?PCH_25=\"lost.bmp\"; };};};};\n";
  const CheckedResult lost = CheckedParse(CheckedPage("    template g.cxf\n"), folder);
  EXPECT_FALSE(lost.ok);
  EXPECT_EQ(lost.error, "c.course:5: the gradient picture of the template \"g.cxf\" \"lost.bmp\" is neither a sub-file "
                        "of the course nor a file on disk");
  // The same as a gradient block of the page.
  const CheckedResult block = CheckedParse(CheckedPage("    gradient\n      colour 4\n      file lost.bmp\n    end\n"));
  EXPECT_EQ(block.error, "c.course:7: the gradient picture \"lost.bmp\" is neither a sub-file of the course nor a file "
                         "on disk");
  const std::string there = CheckedPage("    template g.cxf\n", "subfile lost.bmp text x\n");
  const CheckedResult found = CheckedParse(there, folder);
  EXPECT_TRUE(found.ok) << found.error;
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(there, "c.course", folder, builder, error)) << error;
  const std::vector<Subfile> subfiles = builder.Subfiles();
  const Subfile* page = FindSubfile(subfiles, PageFileName(1, GuidFromInts(1, 2, 3, 4)));
  ASSERT_NE(page, nullptr);
  std::string stream;
  std::vector<CDataChunk> chunks;
  ASSERT_TRUE(PageStream(page->bytes, stream));
  ASSERT_EQ(ReadChunkStream(stream, chunks), StreamEnd::kClean);
  const auto gradient = std::find_if(chunks.begin(), chunks.end(), [](const CDataChunk& c) { return c.GetName() == "GRADIENT"; });
  ASSERT_NE(gradient, chunks.end());
  CGradientWnd read(nullptr);
  read.GetDataChunk() = *gradient;
  read.UpdateDataChunk(0);
  EXPECT_EQ(read.m_values[0], 4);
  EXPECT_EQ(gradient->GetString(25), "lost.bmp");
}

// A width or height of 0 or less is refused whenever it is given, with or without the rest of
// the rectangle, by a block, a chunk or a template.
TEST(DescriptionChecks, EveryGivenSizeLeavesRoom) {
  const std::string folder = testenv::MakeTempDir("checked-sizes");
  std::ofstream(folder + "/w.cxf", std::ios::binary)
      << "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{ OBJECT:IMAGE{ WIDTH=0; MEDIA=\"pic.bmp\"; };};};};\n";
  struct Case {
    const char* what;
    std::string lines;
    std::string error;  // "" when the object is taken
  };
  const Case cases[] = {
      {"a picture's width alone", "    image\n      file pic.bmp\n      width 0\n    end\n",
       "c.course:6: the picture has a width of 0, no room: its width and height must be at least 1"},
      {"a picture's height alone", "    image\n      file pic.bmp\n      height -3\n    end\n",
       "c.course:6: the picture has a height of -3, no room: its width and height must be at least 1"},
      {"a picture's width and height without a place", "    image\n      file pic.bmp\n      width 5\n      height 0\n    end\n",
       "c.course:6: the picture has a height of 0, no room: its width and height must be at least 1"},
      {"a template's width alone", "    template w.cxf\n",
       "c.course:6: the picture of the template \"w.cxf\" has a width of 0, no room: its width and height must be at "
       "least 1"},
      {"a whole rectangle", "    image\n      file pic.bmp\n      x 1\n      y 2\n      width 0\n      height 4\n    end\n",
       "c.course:6: the picture at 1,2 sized 0 x 4 has no room: its width and height must be at least 1"},
      {"a width alone that leaves room", "    image\n      file pic.bmp\n      width 1\n    end\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CheckedResult r = CheckedParse(CheckedPage(c.lines, "subfile pic.bmp text x\n"), folder);
    EXPECT_EQ(r.ok, c.error.empty());
    EXPECT_EQ(r.error, c.error);
  }
}

// The player keeps a text up to its first NUL byte: every text of a description refuses one,
// and only the raw bytes of chunks and sub-files take it.
TEST(DescriptionChecks, NoTextHoldsANulByte) {
  const std::string nul = "\"a\\x00b\"";
  struct Case {
    const char* what;
    std::string text;
    int line;  // the line refused, 0 when the description is taken
  };
  const Case cases[] = {
      {"a page title", "book A.NAV\n  page\n    title " + nul + "\n  end\nend\n", 3},
      {"a book title", "book A.NAV\n  title " + nul + "\nend\n", 2},
      {"a chapter", "book A.NAV\n  page\n    chapter " + nul + "\n  end\nend\n", 3},
      {"a page's HTML name", "book A.NAV\n  page\n    html " + nul + "\n  end\nend\n", 3},
      {"an answer", CheckedPage("    question MC\n      answer correct 1 " + nul + "\n      answer incorrect 0 No\n    end\n"), 6},
      {"a question's name", CheckedPage("    question TF\n      name " + nul + "\n    end\n"), 6},
      {"a text run", CheckedPage("    textbox\n      document\n        run " + nul + "\n      end\n    end\n"), 7},
      {"a caption", CheckedPage("    button\n      caption " + nul + "\n    end\n"), 6},
      {"a tool tip", CheckedPage("    button\n      tool-tip " + nul + "\n    end\n"), 6},
      {"an action's target", CheckedPage("    button\n      action\n        id 21\n        target " + nul + "\n      end\n    end\n"), 8},
      {"an action's text", CheckedPage("    button\n      action\n        id 2\n        text " + nul + "\n      end\n    end\n"), 8},
      {"a marker's text",
       CheckedPage("    image\n      file pic.bmp\n      marker\n        rect 1 1 9 9\n        text " + nul +
                   "\n      end\n    end\n", "subfile pic.bmp text x\n"), 10},
      {"a test's title", "test T.TST\n  title " + nul + "\nend\n" + CheckedPage(""), 2},
      {"a login name", "login-config\n  names " + nul + "\nend\n" + CheckedPage(""), 2},
      {"a user", "login-users\n  user " + nul + "\nend\n" + CheckedPage(""), 2},
      {"the settings' frame text", "settings\n  frame-text " + nul + "\nend\n" + CheckedPage(""), 2},
      {"a widget's body", CheckedPage("    widget\n      body " + nul + "\n    end\n"), 6},
      {"a sub-file's raw bytes", "subfile raw.bin text " + nul + "\n" + CheckedPage(""), 0},
      {"a chunk's raw text", CheckedPage("    chunk RAW\n      text 5 " + nul + "\n      chars 6 " + nul + "\n    end\n"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CheckedResult r = CheckedParse(c.text);
    if (!c.line) {
      EXPECT_TRUE(r.ok) << r.error;
      continue;
    }
    EXPECT_FALSE(r.ok);
    // The first fault is the text (an action that loses its text lacks it as well).
    EXPECT_EQ(r.error.rfind("c.course:" + std::to_string(c.line) +
                                ": a text cannot hold a NUL byte (\\x00): the player's copy ends there",
                            0),
              0u)
        << r.error;
  }
}

TEST(DescriptionChecks, ReferencesThatAreThereAreTaken) {
  const std::string tests = "test FINAL.TST\n  book A.NAV\nend\nsubfile tune.wav tone 8000 1 8 100\n";
  const std::string buttons =
      "    button\n      place 0 0 90 30\n      action\n        id 260\n        nav-object FINAL.TST\n      end\n    end\n"
      "    button\n      place 100 0 90 30\n      action\n        id 4\n        media tune.wav\n      end\n    end\n"
      "    button\n      place 200 0 90 30\n      action\n        id 1\n        book 1\n        page-guid 1 2 3 4\n"
      "      end\n    end\n"
      "    question TF\n    end\n";
  const CheckedResult r = CheckedParse(CheckedPage(buttons, tests));
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.warnings, std::vector<std::string>{});
  // A file given by its full path on the disk is found there.
  const std::string folder = testenv::MakeTempDir("checked-disk");
  std::ofstream(folder + "/clip.avi") << "RIFF";
  const CheckedResult disk = CheckedParse(CheckedPage("    video\n      place 0 0 90 30\n      file " + folder + "/clip.avi\n    end\n"));
  EXPECT_TRUE(disk.ok) << disk.error;
}

TEST(DescriptionChecks, LikelyMistakesAreWarnedOfAndStillBuild) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"a button past the right edge", CheckedPage("    button\n      place 600 10 100 30\n      caption Go\n    end\n"),
       {"c.course:5: warning: the button at 600,10 sized 100 x 30 reaches outside the 640 x 480 page"}},
      {"a text box above the page", CheckedPage("    textbox\n      place 10 -5 100 30\n    end\n"),
       {"c.course:5: warning: the text box at 10,-5 sized 100 x 30 reaches outside the 640 x 480 page"}},
      {"a score display on a smaller page",
       "settings\n  width 320\n  height 240\nend\n" + CheckedPage("    question SCORE\n      place 20 200 300 50\n    end\n"),
       {"c.course:9: warning: the score display at 20,200 sized 300 x 50 reaches outside the 320 x 240 page"}},
      {"a caption wider than its button",
       CheckedPage("    button\n      place 10 10 60 30\n      caption \"Start the test now\"\n    end\n"),
       {"c.course:7: warning: the caption \"Start the test now\" needs about 116 pixels, wider than its 60-pixel button"}},
      {"a caption by the action id", CheckedPage("    button\n      place 10 10 30 30\n      action\n        id 258\n      end\n    end\n"),
       {"c.course:5: warning: the caption \"&Next\" needs about 32 pixels, wider than its 30-pixel button"}},
      {"a wide caption that is meant", CheckedPage("    button\n      place 10 10 60 30\n      caption \"A long caption\"\n"
                                                   "      wide-caption\n    end\n"),
       {}},
      {"a hidden button's caption", CheckedPage("    button\n      place 10 10 20 30\n      caption \"Hidden\"\n"
                                                "      show-in-reader 0\n    end\n"),
       {}},
      {"retries without a retry type",
       CheckedPage("    question MC\n      retries 1\n    end\n"),
       {"c.course:6: warning: retries 1 with retry-type 0 (the default, no credit): a retry can never earn a point, so a "
        "learner who answers right after the first try is recorded Incorrect with 0 points; give retry-type 1 (full "
        "credit) or 2 to 6 (less for each retry)"}},
      {"retries past their retry type",
       CheckedPage("    question TF\n      retry-type 2\n      retries 3\n    end\n"),
       {"c.course:7: warning: retries 3 with retry-type 2: the tries from the 3rd on can never earn a point; give "
        "retry-type 4 or 1 (full credit)"}},
      {"retries with full credit", CheckedPage("    question MC\n      retries 2\n      retry-type 1\n    end\n"), {}},
      {"retries with partial credit for each", CheckedPage("    question MC\n      retries 2\n      retry-type 3\n    end\n"), {}},
      {"retries of a question whose kind gives full credit", CheckedPage("    question MMC\n      retries 2\n    end\n"), {}},
      {"no retries", CheckedPage("    question MC\n      retries 0\n    end\n"), {}},
      {"the most retries a number holds",
       CheckedPage("    question TF\n      retry-type 6\n      retries 2147483647\n    end\n"),
       {"c.course:7: warning: retries 2147483647 with retry-type 6: the tries from the 7th on can never earn a point; give "
        "retry-type 6 and at most 5 retries or 1 (full credit)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CheckedResult r = CheckedParse(c.text);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.warnings, c.warnings);
  }
}

// Where the player reads a picture of any kind it knows (the Image Viewer of action 8, a button's
// picture face, a gradient), it takes the kind from the first four characters of the name's
// extension: ".jpeg" begins as no kind and shows nothing, ".tiff" is read as ".tif" there but
// refused by a page's image. Each is refused at its line with the name to give it; a name that
// ends in a kind's own extension, in any case, is taken, and so is a clip as a video face.
TEST(DescriptionChecks, PicturesOutsideAnImageEndInAnExtensionOfThePlayersList) {
  const std::string kinds = ".gif, .jpg, .tif, .bmp, .pcx, .png, .plt, .wmf, .emf, .avi, .mpg, .mov";
  const auto noPicture = [&](int line, const std::string& what, const std::string& name, const std::string& use) {
    return "c.course:" + std::to_string(line) + ": the " + what + " \"" + name +
           "\" is no picture: the player takes a picture's kind from its extension (" + kinds +
           ", in any case) and shows nothing for this one" + (use.empty() ? "" : "; name it \"" + use + "\"");
  };
  const auto notListed = [](int line, const std::string& what, const std::string& name, const std::string& as,
                            const std::string& use) {
    return "c.course:" + std::to_string(line) + ": the " + what + " \"" + name +
           "\" ends in no extension of the player's list: it reads the name as " + as +
           " here, but refuses it in an image with \"Invalid Media Type\"; name it \"" + use + "\"";
  };
  struct Place {
    const char* what;
    std::string (*lines)(const std::string& name);
    int line;  // of the name, after the sub-file's line
  };
  const Place places[] = {
      {"picture", [](const std::string& n) { return "    button\n      place 0 0 90 30\n      action\n        id 8\n        media " + n + "\n      end\n    end\n"; }, 10},
      {"button face", [](const std::string& n) { return "    button\n      place 0 0 90 30\n      face " + n + "\n    end\n"; }, 8},
      {"gradient picture", [](const std::string& n) { return "    gradient\n      colour 4\n      file " + n + "\n    end\n"; }, 8},
  };
  struct Case {
    const char* name;
    int refusal;  // 0 taken, 1 no picture, 2 not in the list
    const char* use;
    const char* as;
  };
  const Case cases[] = {
      {"photo.jpeg", 1, "photo.jpg", ""}, {"photo.JPEG", 1, "photo.jpg", ""}, {"photo.jpe", 1, "photo.jpg", ""},
      {"photo.jfif", 1, "photo.jpg", ""}, {"logo", 1, "", ""},                {"photo.webp", 1, "", ""},
      {"scan.tiff", 2, "scan.tif", ".tif"}, {"scan.TIFF", 2, "scan.tif", ".tif"}, {"anim.gifs", 2, "anim.gif", ".gif"},
      {"photo.jpg", 0, "", ""},           {"photo.JPG", 0, "", ""},           {"scan.tif", 0, "", ""},
      {"pic.emf", 0, "", ""},             {"pic.wmf", 0, "", ""},             {"plot.plt", 0, "", ""},
  };
  for (const Place& place : places)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(place.what) + " " + c.name);
      const CheckedResult r = CheckedParse(CheckedPage(place.lines(c.name), "subfile " + std::string(c.name) + " text x\n"));
      if (c.refusal == 0) {
        EXPECT_TRUE(r.ok) << r.error;
        continue;
      }
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, c.refusal == 1 ? noPicture(place.line, place.what, c.name, c.use)
                                        : notListed(place.line, place.what, c.name, c.as, c.use));
    }
  // A face named as a clip is a video face, played as one.
  const CheckedResult clip = CheckedParse(CheckedPage(places[1].lines("turn.avi"), "subfile turn.avi text x\n"));
  EXPECT_TRUE(clip.ok) << clip.error;
  // A page's image says the name to give too.
  const CheckedResult image = CheckedParse(CheckedPage("    image\n      file photo.jpeg\n    end\n", "subfile photo.jpeg text x\n"));
  EXPECT_FALSE(image.ok);
  EXPECT_NE(image.error.find("c.course:7: \"photo.jpeg\" is no picture: "), std::string::npos) << image.error;
  EXPECT_NE(image.error.find("with \"Invalid Media Type\" (a clip plays in a video or a background-image); name it \"photo.jpg\""),
            std::string::npos)
      << image.error;
}

// Puts a 16-bit big-endian value into a file's bytes.
void PutBigEndian16(std::string& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<char>(value >> 8 & 0xFF);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

// A picture larger than the player shows where it stands is refused at its line, asked of the
// player's own decoder from the picture's header: a 9600 x 6400 JPEG (a 61-megapixel camera's)
// shows in an image that scales it into its window, read reduced, but not at its own size (an
// image with scale 0, a background, the Image Viewer of action 8, a button face); a PNG of that
// size shows nowhere, nor does a 16320 x 12240 progressive JPEG, whose scans are gathered whole.
// The files are small ones made by ImageMagick whose headers then claim those sizes (the player
// stops at the header, as its own tests of them show).
TEST(DescriptionChecks, APictureLargerThanThePlayerShowsThereIsRefusedAtItsLine) {
  const std::string folder = testenv::MakeTempDir("checked-large");
  const auto magick = [&folder](const std::vector<std::string>& args) {
    return testenv::RunProgram("/usr/bin/convert", args, folder + "/magick.log") == 0;
  };
  if (::access("/usr/bin/convert", X_OK) != 0) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  ASSERT_TRUE(magick({"-size", "64x48", "xc:#3060a0", folder + "/small.jpg"}));
  ASSERT_TRUE(magick({"-size", "64x48", "xc:#3060a0", "-interlace", "JPEG", folder + "/scans.jpg"}));
  ASSERT_TRUE(magick({"-size", "64x48", "xc:#3060a0", folder + "/small.png"}));
  const auto claimed = [&](const std::string& from, const std::string& to, const std::string& marker, uint32_t w, uint32_t h) {
    std::string bytes = testenv::ReadFileBytes(folder + "/" + from);
    const size_t at = bytes.find(marker);
    if (at == std::string::npos) return false;
    if (marker == "IHDR") {
      // Width and height as 32-bit values after the chunk's type, its CRC after its 13 bytes.
      PutBigEndian16(bytes, at + 6, w);
      PutBigEndian16(bytes, at + 10, h);
      const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at), 17));
      for (int i = 0; i < 4; ++i) bytes[at + 17 + static_cast<size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    } else {
      PutBigEndian16(bytes, at + 5, h);
      PutBigEndian16(bytes, at + 7, w);
    }
    return testenv::WriteFileBytes(folder + "/" + to, bytes);
  };
  ASSERT_TRUE(claimed("small.jpg", "camera.jpg", "\xFF\xC0", 9600, 6400));
  ASSERT_TRUE(claimed("scans.jpg", "phone.jpg", "\xFF\xC2", 16320, 12240));
  ASSERT_TRUE(claimed("small.png", "camera.png", "IHDR", 9600, 6400));
  const std::string files = "subfile camera.jpg file camera.jpg\nsubfile phone.jpg file phone.jpg\n"
                            "subfile camera.png file camera.png\nsubfile small.jpg file small.jpg\n";
  const auto tooLarge = [](int line, const std::string& what, const std::string& name, const std::string& size, bool window,
                           bool reducible) {
    return "c.course:" + std::to_string(line) + ": the " + what + " \"" + name + "\" (" + size +
           " pixels) is too large for the player to show " + (window ? "in its window" : "here, at its own size") +
           ": it says \"[" + name + "] cannot be shown: the bitmap is too large.\" each time it is shown (FORMAT.md, Large "
           "pictures, gives the limits); store it smaller" +
           (reducible ? ", or show it in an image with scale 1, which reads a JPEG reduced to its window" : "");
  };
  struct Case {
    const char* what;
    std::string lines;  // from line 9
    std::string error;  // empty: built
  };
  const std::string scaled = "      width 600\n      height 400\n      scale 1\n    end\n";
  const Case cases[] = {
      {"a camera's JPEG scaled into its window", "    image\n      file camera.jpg\n" + scaled, ""},
      {"a small JPEG at its own size", "    image\n      file small.jpg\n    end\n", ""},
      {"a camera's JPEG at its own size", "    image\n      file camera.jpg\n      scale 0\n    end\n",
       tooLarge(10, "picture", "camera.jpg", "9600 x 6400", false, true)},
      {"a camera's JPEG behind the page", "    background-image\n      file camera.jpg\n    end\n",
       tooLarge(10, "picture", "camera.jpg", "9600 x 6400", false, true)},
      {"a camera's JPEG in the Image Viewer",
       "    button\n      place 0 0 90 30\n      action\n        id 8\n        media camera.jpg\n      end\n    end\n",
       tooLarge(13, "picture", "camera.jpg", "9600 x 6400", false, true)},
      {"a camera's JPEG as a button face", "    button\n      place 0 0 90 30\n      face camera.jpg\n    end\n",
       tooLarge(11, "button face", "camera.jpg", "9600 x 6400", false, true)},
      {"a PNG of that size scaled into its window", "    image\n      file camera.png\n" + scaled,
       tooLarge(10, "picture", "camera.png", "9600 x 6400", true, false)},
      {"a phone's progressive JPEG scaled into its window", "    image\n      file phone.jpg\n" + scaled,
       tooLarge(10, "picture", "phone.jpg", "16320 x 12240", true, false)},
  };
  // Where the temporary folder is missing, or one nobody may write in, the check is made all the
  // same: the builder keeps nothing there.
  const char* const given = std::getenv("TMPDIR");
  const std::string kept = given ? given : "";
  for (const char* tmpdir : {given, "/nonexistent-corvane-tmp", "/proc"}) {
    SCOPED_TRACE(std::string("TMPDIR ") + (tmpdir ? tmpdir : "(unset)"));
    if (tmpdir) ::setenv("TMPDIR", tmpdir, 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const CheckedResult r = CheckedParse(CheckedPage(c.lines, files), folder);
      EXPECT_EQ(r.ok, c.error.empty()) << r.error;
      EXPECT_EQ(r.error, c.error);
    }
    if (given) ::setenv("TMPDIR", kept.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
}

// A page holds at most 49 buttons, 19 text boxes, 25 pictures, 25 videos and 25 questions (with
// the score displays, browsers and streaming media objects); the player leaves each object past
// them off its page with a box each time the page shows. The most are built; one more is refused
// at its line.
TEST(DescriptionChecks, APageHoldsNoMoreObjectsOfAKindThanThePlayersPage) {
  struct Case {
    const char* kind;
    int most;
    std::string block;  // one object, its lines after the first
    const char* opens;
    const char* says;
  };
  const Case cases[] = {
      {"buttons", 49, "      place 0 0 20 20\n      caption B\n    end\n", "button", "Can't add any more function buttons."},
      {"text boxes", 19, "      place 0 0 20 20\n    end\n", "textbox", "Too Many Text Edit Windows"},
      {"pictures", 25, "      file p.bmp\n    end\n", "image", "Too Many Images."},
      {"videos", 25, "      place 0 0 20 20\n      file c.avi\n    end\n", "video", "Too Many Videos."},
      {"questions, score displays, browsers and streaming media objects together", 25, "    end\n", "question TF",
       "Too Many Questions."},
      {"questions, score displays, browsers and streaming media objects together", 25, "    end\n", "question SCORE",
       "Too Many Questions."},
  };
  const std::string files = "subfile p.bmp text x\nsubfile c.avi text x\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opens);
    std::string objects;
    const int lines = 1 + static_cast<int>(std::count(c.block.begin(), c.block.end(), '\n'));
    for (int i = 0; i < c.most; ++i) objects += "    " + std::string(c.opens) + "\n" + c.block;
    const CheckedResult most = CheckedParse(CheckedPage(objects, files));
    EXPECT_TRUE(most.ok) << most.error;
    // The page's lines start after the two of the files; the object after the most opens there.
    const int line = 7 + c.most * lines;
    const CheckedResult more = CheckedParse(CheckedPage(objects + "    " + c.opens + "\n" + c.block, files));
    EXPECT_FALSE(more.ok);
    EXPECT_EQ(more.error, "c.course:" + std::to_string(line) + ": a page holds at most " + std::to_string(c.most) + " " +
                              c.kind + ": the player leaves this " + std::to_string(c.most + 1) + "th" +
                              " off and says \"" + c.says + "\" each time the page shows");
  }
  // Questions of every kind count together; web widgets are not loaded in the player.
  std::string mixed;
  for (int i = 0; i < 25; ++i) mixed += i % 2 ? "    question MC\n    end\n" : "    question SCORE\n    end\n";
  mixed += "    widget\n    end\n";
  EXPECT_TRUE(CheckedParse(CheckedPage(mixed)).ok);
  const CheckedResult more = CheckedParse(CheckedPage(mixed + "    question FIB\n    end\n"));
  EXPECT_EQ(more.error.rfind("c.course:57: a page holds at most 25 questions", 0), 0u) << more.error;
}

TEST(DescriptionChecks, CaptionWidthsAreReckonedByCharacters) {
  // Six pixels a character and eight for the frame; "&" marks the shortcut and "&&" shows one.
  EXPECT_EQ(EstimatedCaptionWidth(""), 8);
  EXPECT_EQ(EstimatedCaptionWidth("Next"), 32);
  EXPECT_EQ(EstimatedCaptionWidth("&Next"), 32);
  EXPECT_EQ(EstimatedCaptionWidth("A && B"), 38);
}

// Every description of the sample folder, each built from a copy in a folder of its own beside
// stand-ins for the files the build makes for it.
TEST(DescriptionChecks, TheSampleAndEveryDemoBuildWithoutAWarning) {
  const std::filesystem::path sample = testenv::SourceDir() + "/sample";
  int built = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sample)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".course") == std::string::npos) continue;
    SCOPED_TRACE(name);
    const std::string folder = testenv::MakeTempDir("checked-sample");
    for (const auto& file : std::filesystem::directory_iterator(sample))
      std::filesystem::copy(file.path(), folder + "/" + file.path().filename().string(),
                            std::filesystem::copy_options::recursive);
    // The video demo's clip is made at build time; any bytes stand for it here.
    std::ofstream(folder + "/pattern.avi") << "RIFF";
    // The score demo's upload folder is its server's, which scripts/demo-score.sh starts and writes
    // in: an address of the same form stands for it (the builder refuses one the player cannot send).
    if (name == "score-demo.course.in") {
      const std::string mark = "@FTP_FOLDER@";
      std::string text = testenv::ReadFileBytes(folder + "/" + name);
      ASSERT_NE(text.find(mark), std::string::npos);
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), "ftp://127.0.0.1:2121/inbox");
      ASSERT_TRUE(testenv::WriteFileBytes(folder + "/" + name, text));
    }
    CourseBuilder builder;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(LoadCourseDescription(folder + "/" + name, builder, error, &warnings)) << error;
    EXPECT_EQ(warnings, std::vector<std::string>{});
    ++built;
  }
  EXPECT_GE(built, 12);
}

TEST(DescriptionChecks, FormatsCompleteTestExampleBuildsClean) {
  const std::string example = buildertest::FormatExample("## A complete test a learner can finish");
  ASSERT_FALSE(example.empty());
  CourseBuilder builder;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ParseCourseDescription(example, "example.course", "", builder, error, &warnings)) << error;
  EXPECT_EQ(warnings, std::vector<std::string>{});
  const std::vector<Subfile> subfiles = builder.Subfiles();
  for (const char* name : {"GEO.TST", "login_config.txt", "MAIN.NAV", "QUESTIONS.NAV", "CourseSettings.cfg"})
    EXPECT_NE(FindSubfile(subfiles, name), nullptr) << name;
}

}  // namespace

}  // namespace coursebuilder
