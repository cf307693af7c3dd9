// Pages taken from template files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "coursebuilder/TemplatePage.h"
#include "testsupport/TestEnv.h"

namespace coursebuilder {

TEST(TemplatePage, ObjectsComeFromTheTemplate) {
  const std::string dir = testenv::MakeTempDir("tplpage");
  {
    std::ofstream out(dir + "/page.cxf", std::ios::binary);
    out << "// a page\nOBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{ PAGE_NAME=\"ignored\";\n"
           "  OBJECT:IMAGE{ XPOS=12; MEDIA=\"title.bmp\"; };\n"
           "  OBJECT:GRADIENT{ COLOR=0xFF; };\n};};};\n";
    std::ofstream bad(dir + "/bad.cxf", std::ios::binary);
    bad << "\nPAGE\n";
  }
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription("subfile title.bmp text x\nbook MAIN.NAV\n  page\n    title \"T\"\n"
                                     "    template page.cxf\n  end\nend\n",
                                     "t.course", dir, builder, error))
      << error;
  const std::vector<Subfile> subfiles = builder.Subfiles();
  const Subfile* page = FindSubfile(subfiles, PageFileName(1, DefaultPageGuid(1, 0)));
  ASSERT_NE(page, nullptr);
  std::vector<CDataChunk> chunks;
  ASSERT_EQ(ReadChunkStream(page->bytes, chunks), StreamEnd::kClean);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].GetName(), "PAGEDATA");
  EXPECT_EQ(chunks[1].GetName(), "IMAGE");
  EXPECT_EQ(chunks[2].GetName(), "GRADIENT");
  EXPECT_EQ(chunks[3].GetName(), "PAGE");
  int32_t x = 0;
  ASSERT_TRUE(chunks[1].GetInt(0, x));
  EXPECT_EQ(x, 12);
  EXPECT_EQ(chunks[1].GetString(25), "title.bmp");

  // The template's objects are checked as the page's own are, and the messages name it.
  {
    std::ofstream out(dir + "/flat.cxf", std::ios::binary);
    out << "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{\n"
           "  OBJECT:IMAGE{ XPOS=12; YPOS=10; WIDTH=0; HEIGHT=20; MEDIA=\"missing.bmp\"; };\n};};};\n";
  }
  CourseBuilder flat;
  EXPECT_FALSE(ParseCourseDescription("book MAIN.NAV\n  page\n    template flat.cxf\n  end\nend\n", "t.course", dir,
                                      flat, error));
  EXPECT_EQ(error,
            "t.course:3: the picture of the template \"flat.cxf\" \"missing.bmp\" is neither a sub-file of the course "
            "nor a file on disk\n"
            "t.course:3: the picture of the template \"flat.cxf\" at 12,10 sized 0 x 20 has no room: its width and "
            "height must be at least 1");

  CourseBuilder other;
  EXPECT_FALSE(ParseCourseDescription("book MAIN.NAV\n  page\n    template bad.cxf\n  end\nend\n", "t.course", dir,
                                      other, error));
  EXPECT_EQ(error, "t.course:3: the template \"bad.cxf\": template error 4 on its line 2: 'OBJECT' expected");
}

}  // namespace coursebuilder

namespace coursebuilder {
namespace {

// The page file of the only page of a course built from the description, or the error.
struct TemplateBuild {
  bool ok = false;
  std::string error;
  std::vector<CDataChunk> chunks;  // of the page file
};

TemplateBuild BuildWithTemplate(const std::string& dir, const std::string& description) {
  TemplateBuild b;
  CourseBuilder builder;
  b.ok = ParseCourseDescription(description, "t.course", dir, builder, b.error);
  if (!b.ok) return b;
  const std::vector<Subfile> subfiles = builder.Subfiles();
  const Subfile* page = FindSubfile(subfiles, PageFileName(1, DefaultPageGuid(1, 0)));
  EXPECT_NE(page, nullptr);
  if (page) {
    EXPECT_EQ(ReadChunkStream(page->bytes, b.chunks), StreamEnd::kClean);
  }
  return b;
}

void WriteTemplate(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A template saved in UTF-8 (with or without a byte-order mark, as editors save it) gives the
// learner its letters, and its picture's UTF-8 name finds the picture; one in Windows-1252 reads
// as it always did. The course holds Windows-1252: the expected bytes are Python's
// "Übung größer".encode("cp1252") and "Übung.bmp".encode("cp1252").
TEST(TemplatePage, UnicodeAndWindows1252TemplatesGiveTheSameLetters) {
  const std::string dir = testenv::MakeTempDir("tplutf8");
  const std::string caption = "\xDC" "bung gr\xF6\xDF" "er", picture = "\xDC" "bung.bmp";
  const auto body = [](const std::string& text, const std::string& media) {
    return "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{\n"
           "  OBJECT:FCNBT{ XPOS=1; YPOS=1; WIDTH=90; HEIGHT=20; TEXT=\"" + text + "\"; };\n"
           "  OBJECT:IMAGE{ XPOS=1; YPOS=30; WIDTH=20; HEIGHT=20; MEDIA=\"" + media + "\"; };\n};};};\n";
  };
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"UTF-8", body("Übung größer", "Übung.bmp")},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + body("Übung größer", "Übung.bmp")},
      {"Windows-1252", body(caption, picture)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteTemplate(dir + "/t.cxf", c.bytes);
    const TemplateBuild b = BuildWithTemplate(
        dir, "subfile \"Übung.bmp\" text x\nbook MAIN.NAV\n  page\n    template t.cxf\n  end\nend\n");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.chunks.size(), 4u);
    EXPECT_EQ(b.chunks[1].GetName(), "FCNBT");
    EXPECT_EQ(b.chunks[1].GetString(116), caption);
    EXPECT_EQ(b.chunks[2].GetName(), "IMAGE");
    EXPECT_EQ(b.chunks[2].GetString(25), picture);
  }
}

// What the builder says of a template names it as the description writes it, letters that
// Windows-1252 lacks included; a template of several pages is refused at its line, since a page
// takes one page's objects; and a template's picture that the player would refuse with "Invalid
// Media Type" is refused as the page's own image is.
TEST(TemplatePage, RefusalsNameTheTemplateAndComeAtItsLine) {
  const std::string dir = testenv::MakeTempDir("tplrefuse");
  const struct {
    const char* label;
    std::string file;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"a missing picture", "Łódź.cxf",
       "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{\n"
       "  OBJECT:IMAGE{ XPOS=1; YPOS=1; WIDTH=20; HEIGHT=20; MEDIA=\"missing.bmp\"; };\n};};};\n",
       "t.course:4: the picture of the template \"Łódź.cxf\" \"missing.bmp\" is neither a sub-file of the course "
       "nor a file on disk"},
      {"a rectangle without room", "Łódź.cxf",
       "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{\n"
       "  OBJECT:FCNBT{ XPOS=1; YPOS=1; WIDTH=0; HEIGHT=20; };\n};};};\n",
       "t.course:4: the button of the template \"Łódź.cxf\" at 1,1 sized 0 x 20 has no room: its width and height "
       "must be at least 1"},
      {"a reader error", "Łódź.cxf", "\xEF\xBB\xBF\nPAGE\n",
       "t.course:4: the template \"Łódź.cxf\": template error 4 on its line 2: 'OBJECT' expected"},
      {"two pages", "two.cxf",
       "OBJECT:COURSE{ OBJECT:BOOK{\n"
       "  OBJECT:PAGE{ OBJECT:FCNBT{ XPOS=1; YPOS=1; WIDTH=20; HEIGHT=20; }; };\n"
       "  OBJECT:PAGE{\n    OBJECT:FCNBT{ XPOS=1; YPOS=40; WIDTH=20; HEIGHT=20; }; };\n};};\n",
       "t.course:4: the template \"two.cxf\": the template has more than one page (its line 3 begins the second): "
       "a page takes the objects of one"},
      {"an empty second page", "two.cxf",
       "OBJECT:COURSE{ OBJECT:BOOK{\n  OBJECT:PAGE{ OBJECT:FCNBT{ XPOS=1; YPOS=1; WIDTH=20; HEIGHT=20; }; };\n"
       "};\n  OBJECT:BOOK{\n\n  OBJECT:PAGE{ };\n};};\n",
       "t.course:4: the template \"two.cxf\": the template has more than one page (its line 6 begins the second): "
       "a page takes the objects of one"},
      {"a picture without a picture's extension", "logo.cxf",
       "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{\n"
       "  OBJECT:IMAGE{ XPOS=1; YPOS=1; WIDTH=20; HEIGHT=20; MEDIA=\"logo.g\"; };\n};};};\n",
       "t.course:4: the picture of the template \"logo.cxf\": \"logo.g\" is no picture: the player shows only "
       "pictures (@) in an image and refuses this one with \"Invalid Media Type\" (a clip plays in a video or a "
       "background-image)"},
      {"a background that is neither picture nor clip", "logo.cxf",
       "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{\n"
       "  OBJECT:BKGIMG{ XPOS=0; YPOS=0; WIDTH=20; HEIGHT=20; MEDIA=\"logo.g\"; };\n};};};\n",
       "t.course:4: the picture of the template \"logo.cxf\": \"logo.g\" is neither a picture (@) nor a clip "
       "(.avi;.mpg;.mov): the player shows nothing for it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteTemplate(dir + "/" + c.file, c.bytes);
    // The logo is there, so only its extension can be at fault.
    const TemplateBuild b =
        BuildWithTemplate(dir, "subfile logo.g text x\nbook MAIN.NAV\n  page\n    template \"" + c.file + "\"\n  end\nend\n");
    EXPECT_FALSE(b.ok);
    // @ stands for the list of the picture kinds the player shows, which is not this test's.
    const size_t at = c.error.find('@');
    if (at == std::string::npos) {
      EXPECT_EQ(b.error, c.error);
    } else {
      const size_t tail = c.error.size() - at - 1;
      EXPECT_EQ(b.error.substr(0, at), c.error.substr(0, at));
      ASSERT_GE(b.error.size(), tail);
      EXPECT_EQ(b.error.substr(b.error.size() - tail), c.error.substr(at + 1));
      EXPECT_NE(b.error.substr(at, b.error.size() - tail - at).find(".gif"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace coursebuilder
