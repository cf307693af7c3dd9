/*
 * Checks the picture blocks from description text to stored chunk and back. One test parses a
 * course with all three blocks, writes it to a temporary directory, reads the page's chunks again
 * and compares each given field by its numeric id. The other feeds short faulty descriptions to
 * the parser and compares the start of the error, line number included.
 */
#include "coursebuilder/PictureChunks.h"

#include <gtest/gtest.h>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "testsupport/TestEnv.h"

using namespace coursebuilder;

namespace {

// A raw string, so the doubled backslashes reach the parser as written; the quoted form turns each
// pair into one, which the check of string 25 in the first test relies on.
const char kPictures[] = R"(subfile "C:\\pics\\back.bmp" text ""
subfile tile.bmp text ""
book A.NAV
  page
    background-image
      file "C:\\pics\\back.bmp"
      scale 0
      tile 1
      auto-resize 0
    end
    image
      file tile.bmp
      x 10
      y 20
      width 300
      height 200
      window-state 3
      border 5
      stretch-mode 2
      scale 1
      center 1
      aspect 0
      tile 0
      auto-play 1
      auto-resize 1
      loop 1
      transition 6
      direction 7
      random 1
      duration 1.5
    end
    gradient
      colour 3
      direction 2
      bands 110
      solid 1
      solid-colour 0x00102030
      type 1
    end
  end
end
)";

using buildertest::IntOf;

// The steps build on each other, so they use ASSERT: a failed parse or write would leave nothing
// to read back.
TEST(PictureChunks, EveryFieldByNameReadsBack) {
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(kPictures, "p.course", "", builder, error)) << error;
  const std::string path = testenv::MakeTempDir("pictures") + "/p.vcc";
  ASSERT_TRUE(builder.Write(path, error)) << error;
  std::vector<Subfile> read;
  ASSERT_TRUE(ReadCourse(path, 0, read, error)) << error;
  const Subfile* page = FindSubfile(read, PageFileName(1, DefaultPageGuid(1, 0)));
  ASSERT_TRUE(page);
  std::string stream;
  ASSERT_TRUE(PageStream(page->bytes, stream));
  std::vector<CDataChunk> chunks;
  ASSERT_EQ(ReadChunkStream(stream, chunks), StreamEnd::kClean);
  // One chunk comes before the three pictures, which follow in the order of their blocks; the
  // indexes 1 to 3 below depend on this.
  ASSERT_EQ(chunks.size(), 4u);

  const CDataChunk& back = chunks[1];
  EXPECT_EQ(back.GetName(), "BKGIMG");
  EXPECT_EQ(back.GetString(25), "C:\\pics\\back.bmp");
  EXPECT_EQ(IntOf(back, 10004), 0);
  EXPECT_EQ(IntOf(back, 10007), 1);
  EXPECT_EQ(IntOf(back, 10009), 0);

  const CDataChunk& image = chunks[2];
  EXPECT_EQ(image.GetName(), "IMAGE");
  EXPECT_EQ(image.GetString(25), "tile.bmp");
  // Pairs of variable id and expected value; the ids are spelled out here, so a changed id in the
  // field table fails the test.
  const std::pair<int32_t, int32_t> ints[] = {{0, 10},      {1, 20},      {2, 300},     {3, 200},     {4, 3},
                                              {10002, 5},   {10003, 2},   {10004, 1},   {10005, 1},   {10006, 0},
                                              {10007, 0},   {10008, 1},   {10009, 1},   {10010, 1},   {200001, 6},
                                              {200002, 7},  {200004, 1}};
  for (const auto& [id, value] : ints) EXPECT_EQ(IntOf(image, id), value) << id;
  double duration = 0;
  ASSERT_TRUE(image.GetDouble(200003, duration));
  EXPECT_DOUBLE_EQ(duration, 1.5);

  const CDataChunk& gradient = chunks[3];
  EXPECT_EQ(gradient.GetName(), "GRADIENT");
  // 17005 was written as 0x00102030, so this row also covers the hexadecimal spelling.
  const std::pair<int32_t, int32_t> gradientInts[] = {{17001, 3}, {17002, 2}, {17003, 110}, {17004, 1}, {17005, 0x102030}, {17006, 1}};
  for (const auto& [id, value] : gradientInts) EXPECT_EQ(IntOf(gradient, id), value) << id;
}

TEST(PictureChunks, BadFieldsNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"book A.NAV\n page\n  image\n   zoom 2\n  end\n end\nend\n", "t.course:4: unknown line \"zoom\" in an image"},
      {"book A.NAV\n page\n  gradient\n   bands many\n  end\n end\nend\n", "t.course:4: \"many\" is not a number"},
      {"book A.NAV\n page\n  gradient\n   tile 1\n  end\n end\nend\n", "t.course:4: unknown line \"tile\" in a gradient"},
      {"book A.NAV\n page\n  image\n   scale\n  end\n end\nend\n", "t.course:4: expected: scale VALUE"},
      // A line of other objects names the image's own fields, not a value it would take.
      {"book A.NAV\n page\n  image\n   place 0 0 10 10\n  end\n end\nend\n",
       "t.course:4: unknown line \"place\" in an image (expected file, x, y, width, height,"},
      {"book A.NAV\n page\n  image 3\n  end\n end\nend\n", "t.course:3: expected: image"},
      {"book A.NAV\n page\n  image\n   duration 1\n   duration x\n  end\n end\nend\n", "t.course:5: \"x\" is not a number"},
  };
  for (const Case& c : cases) {
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(ParseCourseDescription(c.text, "t.course", "", builder, error)) << c.text;
    // rfind from position 0 succeeds only at the very start, so this is a prefix test and a
    // message may stop before the list of expected fields.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error << "\nwanted: " << c.message;
  }
}

}  // namespace
