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
