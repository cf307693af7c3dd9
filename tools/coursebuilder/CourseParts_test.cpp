// The stored forms the builder makes: the variables and their order in NAV_CHK, PAGEDATA and
// CRS_CFG, page file names, the two page file forms and the book list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursebuilder/CourseParts.h"
#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseReadBack.h"
#include "foundation/Crc.h"

using namespace coursebuilder;

namespace {

// Comparing the whole list checks the order of the variables and that there are no extra ones,
// which looking up single ids would not.
std::vector<uint32_t> Ids(const CDataChunk& chunk) { return chunk.GetVariableIds(); }

using buildertest::IntOf;

// The second case sets only d3 and the third only d2, so either one alone must give the long form.
// The -1 values check that negative parts print as FFFFFFFF, and the last case that digits are
// upper case.
TEST(PageFileName, ThreePartsWhenTheLastTwoAreZeroElseFive) {
  struct Case {
    int32_t book;
    int32_t d[4];
    const char* name;
  } cases[] = {
      {1, {2, 3, 0, 0}, "000000010000000200000003.PG"},
      {0x7B, {-1, 0x00ABCDEF, 0, 1}, "0000007BFFFFFFFF00ABCDEF0000000000000001.PG"},
      {-1, {0, 0, 5, 0}, "FFFFFFFF000000000000000000000005" "00000000.PG"},
      {0x1234, {0x1a2b3c4d, 0, 0, 0}, "000012341A2B3C4D00000000.PG"},
  };
  for (const Case& c : cases) {
    std::string name = PageFileName(c.book, GuidFromInts(c.d[0], c.d[1], c.d[2], c.d[3]));
    EXPECT_EQ(name, c.name);
    // Five parts of 8 digits plus ".PG" make 43 characters, three parts make 27.
    EXPECT_EQ(name.size(), (c.d[2] || c.d[3]) ? 43u : 27u);
  }
}

// The length of 43 depends on the third GUID part being non-zero, since the fourth is 0 in these
// GUIDs. Two books with three pages each give six names, compared pair by pair.
TEST(DefaultPageGuid, DistinctPerBookAndPlaceAndFivePartNames) {
  std::vector<std::string> names;
  for (int32_t book : {1, 2})
    for (int i = 0; i < 3; ++i) names.push_back(PageFileName(book, DefaultPageGuid(book, i)));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i].size(), 43u);
    for (size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
  }
  // A repeated call must give the same GUID, or page file names would change from one build to the
  // next.
  EXPECT_EQ(DefaultPageGuid(4, 7), DefaultPageGuid(4, 7));
}

TEST(BookChunk, StoresTheFieldsInTheAuthoringOrder) {
  BookDef book;
  book.fileName = "INTRO.NAV";
  book.title = "Intro";
  book.bookId = 42;
  book.chapterNumbering = 1;
  book.guid = GuidFromInts(11, 12, 13, 14);
  // This reference is used up before the second AddPage, which may reallocate the vector and
  // invalidate it.
  PageDef& first = book.AddPage("One");
  first.chapterStart = 1;
  first.chapterTitle = "Start";
  first.htmlName = "one.htm";
  PageDef& second = book.AddPage("Two");
  second.hidden = 1;
  second.autoTitle = 1;
  // Overrides the id for this entry alone: 60001 must hold 7 while the book's own id in 50003
  // stays 42.
  second.bookId = 7;
  second.guid = GuidFromInts(21, 22, 23, 24);

  CDataChunk chunk = MakeBookChunk(book);
  EXPECT_EQ(chunk.GetName(), "NAV_CHK");
  EXPECT_EQ(chunk.GetBaseId(), 50000);
  std::vector<uint32_t> expected = {50001, 50003, 50004, 50005};
  // All eleven fields of page 0 come before those of page 1; the table is stored entry by entry,
  // not field by field.
  for (uint32_t r : {0u, 1u})
    for (uint32_t base : {60000u, 80000u, 100000u, 140000u, 90000u, 130000u, 190000u, 120000u, 110000u, 160000u,
                          170000u})
      expected.push_back(base + r);
  // The book's GUID follows the page table, although its ids are lower than those of the entries.
  for (uint32_t id : {50006u, 50007u, 50008u, 50009u}) expected.push_back(id);
  EXPECT_EQ(Ids(chunk), expected);

  EXPECT_EQ(IntOf(chunk, 50001), 2);
  EXPECT_EQ(IntOf(chunk, 50003), 42);
  EXPECT_EQ(chunk.GetString(50004), "Intro");
  EXPECT_EQ(IntOf(chunk, 50005), 1);
  EXPECT_EQ(IntOf(chunk, 60000), 42);
  EXPECT_EQ(IntOf(chunk, 60001), 7);
  EXPECT_EQ(IntOf(chunk, 80001), 1);
  EXPECT_EQ(IntOf(chunk, 100000), 1);
  EXPECT_EQ(IntOf(chunk, 140001), 1);
  EXPECT_EQ(chunk.GetString(90001), "Two");
  EXPECT_EQ(chunk.GetString(130000), "Start");
  EXPECT_EQ(chunk.GetString(190000), "one.htm");
  // The first GUID part is in the 120000 range and the second in the 110000 range, so the ids do
  // not rise with the parts. Four different values would show a swap.
  EXPECT_EQ(IntOf(chunk, 120001), 21);
  EXPECT_EQ(IntOf(chunk, 110001), 22);
  EXPECT_EQ(IntOf(chunk, 160001), 23);
  EXPECT_EQ(IntOf(chunk, 170001), 24);
  EXPECT_EQ(IntOf(chunk, 50006), 11);
  EXPECT_EQ(IntOf(chunk, 50009), 14);
}

// The third page has a valid book id and must still be left out, because the -1 in the second
// stops the loop instead of skipping one entry.
TEST(BookChunk, AnEmptyEntryEndsTheTableAndOptionsChangeWhatIsStored) {
  BookDef book;
  book.bookId = 3;
  book.AddPage("kept");
  book.AddPage("empty").bookId = -1;
  book.AddPage("after the empty one");
  book.storeGuid = false;
  // More than the three pages added, to show that an explicit count is stored as given.
  book.pageCount = 300;
  book.omitIds = {50005};

  CDataChunk chunk = MakeBookChunk(book);
  EXPECT_EQ(IntOf(chunk, 50001), 300);
  EXPECT_TRUE(chunk.FindVariable(60000));
  EXPECT_FALSE(chunk.FindVariable(60001));
  EXPECT_FALSE(chunk.FindVariable(90002));
  EXPECT_FALSE(chunk.FindVariable(50005));
  EXPECT_FALSE(chunk.FindVariable(50006));
}

// Index 255 is the last one stored, while the count still says 258 because it comes from the size
// of the page list.
TEST(BookChunk, NeverStoresMoreThan256Entries) {
  BookDef book;
  book.bookId = 1;
  for (int i = 0; i < 258; ++i) book.AddPage("p");
  CDataChunk chunk = MakeBookChunk(book);
  EXPECT_EQ(IntOf(chunk, 50001), 258);
  EXPECT_TRUE(chunk.FindVariable(60000 + 255));
  EXPECT_FALSE(chunk.FindVariable(60000 + 256));
}

TEST(PageDataChunk, StoresTheFieldsInTheAuthoringOrder) {
  PageDef page;
  page.title = "Welcome";
  page.guid = GuidFromInts(1, 2, 3, 4);
  page.solidBackground = 1;
  page.backgroundColour = 0x00112233;
  page.hardId = 99;
  CDataChunk chunk = MakePageDataChunk(page, 17);
  EXPECT_EQ(chunk.GetName(), "PAGEDATA");
  EXPECT_EQ(chunk.GetBaseId(), 200);
  // The ids are not in rising order: the colour (202) comes before the solid flag (201), and the
  // hard id, 7, comes last.
  EXPECT_EQ(Ids(chunk), (std::vector<uint32_t>{202, 201, 203, 206, 207, 208, 209, 210, 7}));
  EXPECT_EQ(IntOf(chunk, 202), 0x00112233);
  EXPECT_EQ(IntOf(chunk, 201), 1);
  EXPECT_EQ(chunk.GetString(203), "Welcome");
  EXPECT_EQ(IntOf(chunk, 206), 17);
  EXPECT_EQ(IntOf(chunk, 210), 4);
  EXPECT_EQ(IntOf(chunk, 7), 99);
}

TEST(PageFile, RawAndCompressedFormsHoldTheSameChunkStream) {
  PageDef page;
  page.title = "P";
  CDataChunk text = MakeChunk("TERTEXT", 1400);
  text.SetInt(0, 10);
  text.SetString(15000, std::string(3000, 'x'));  // enough for zlib to shrink it
  page.objects.push_back(text);
  // A chunk without variables must also survive the round trip.
  page.objects.push_back(MakeChunk("FCNBT"));

  std::string raw, packed, inflated;
  ASSERT_TRUE(PageFileBytes(page, 5, raw));
  // The same page is built again with only this flag changed, so the two results can differ only
  // in their packing.
  page.compressed = true;
  ASSERT_TRUE(PageFileBytes(page, 5, packed));

  // The first byte has to tell the two forms apart, so a raw stream must not begin with the mark.
  ASSERT_NE(raw[0], '!');
  std::vector<CDataChunk> chunks;
  ASSERT_EQ(ReadChunkStream(raw, chunks), StreamEnd::kClean);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].GetName(), "PAGEDATA");
  EXPECT_EQ(chunks[1].GetName(), "TERTEXT");
  EXPECT_EQ(chunks[1].GetString(15000), std::string(3000, 'x'));
  EXPECT_EQ(chunks[2].GetName(), "FCNBT");

  ASSERT_EQ(packed[0], '!');
  // Makes sure the 9-byte header is there before the lengths at offsets 1 and 5 are read.
  ASSERT_GE(packed.size(), 9u);
  // Reads a little-endian number. The bytes go through uint8_t because a signed char would extend
  // its sign, and the top byte is widened to 32 bits unsigned so that shifting it by 24 cannot
  // overflow an int.
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(packed[at])) | static_cast<uint8_t>(packed[at + 1]) << 8 |
           static_cast<uint8_t>(packed[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(packed[at + 3])) << 24;
  };
  EXPECT_EQ(u32(1), raw.size());
  // The second length counts the zlib data alone, without the 9 header bytes.
  EXPECT_EQ(u32(5), packed.size() - 9);
  EXPECT_LT(packed.size(), raw.size());
  ASSERT_TRUE(PageStream(packed, inflated));
  EXPECT_EQ(inflated, raw);
}

// With pageData off the objects are the whole stream, so a test can supply a PAGEDATA chunk of its
// own or have none.
TEST(PageFile, WithoutPageDataHoldsOnlyTheObjects) {
  PageDef page;
  page.pageData = false;
  page.objects.push_back(MakeChunk("TERTEXT"));
  std::string raw;
  ASSERT_TRUE(PageFileBytes(page, 1, raw));
  std::vector<CDataChunk> chunks;
  ASSERT_EQ(ReadChunkStream(raw, chunks), StreamEnd::kClean);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].GetName(), "TERTEXT");
}

TEST(ChunkStream, EveryChunkGetsItsCrcAndAnUnnamedChunkIsRefused) {
  CDataChunk a = MakeChunk("A");
  a.SetString(1, "abc");
  CDataChunk b = MakeChunk("B");
  std::string stream, error;
  ASSERT_TRUE(ChunkStreamBytes({a, b}, stream));
  std::vector<CDataChunk> chunks;
  EXPECT_EQ(ReadChunkStream(stream, chunks), StreamEnd::kClean);
  ASSERT_EQ(chunks.size(), 2u);
  // Recomputes the CRC over the chunk's data with the same start value, 0xFFFFFFFF, so a stale CRC
  // in the stream would show.
  EXPECT_EQ(chunks[0].GetCRC(), Crc32(0xFFFFFFFFu, chunks[0].GetData(), chunks[0].GetDataLength()));

  std::string untouched = "before";
  // The good chunk comes first, so the call fails with part of the stream already built; none of
  // it may reach the output string.
  EXPECT_FALSE(ChunkStreamBytes({a, CDataChunk()}, untouched, &error));
  EXPECT_EQ(untouched, "before");
  EXPECT_NE(error.find("no name"), std::string::npos);
}

// The empty list and the single name check that a tilde appears only between names.
TEST(BookList, NamesJoinedByTildeWithoutTerminator) {
  EXPECT_EQ(BookListText({}), "");
  EXPECT_EQ(BookListText({"MAIN.NAV"}), "MAIN.NAV");
  EXPECT_EQ(BookListText({"A.NAV", "B.NAV", "C.NAV"}), "A.NAV~B.NAV~C.NAV");
}

TEST(CourseSettingsChunk, DefaultsInTheWritersOrder) {
  CourseSettingsDef settings;
  settings.guid = GuidFromInts(5, 6, 7, 8);
  CDataChunk chunk = MakeCourseSettingsChunk(settings);
  EXPECT_EQ(chunk.GetName(), "CRS_CFG");
  // 24 distinct field ids, the meta tag count and four GUID parts make 29. Ids 20022 to 20024
  // appear once although the field table lists them twice.
  std::vector<uint32_t> expected = {20001, 20002, 20003, 20030, 20031, 20010, 20011, 20012, 20013, 20032,
                                    20017, 20014, 20015, 20016, 20018, 20019, 20021, 20033, 20034, 20020,
                                    20022, 20023, 20024, 20025, 20039, 20026, 20027, 20028, 20029};
  EXPECT_EQ(Ids(chunk), expected);
  EXPECT_EQ(IntOf(chunk, 20001), 640);
  EXPECT_EQ(IntOf(chunk, 20002), 480);
  EXPECT_EQ(IntOf(chunk, 20011), -1);
  EXPECT_EQ(IntOf(chunk, 20013), -1);
  EXPECT_EQ(IntOf(chunk, 20032), -1);
  EXPECT_EQ(IntOf(chunk, 20012), 0);
  EXPECT_EQ(chunk.GetString(20018), "C:\\");
  EXPECT_EQ(chunk.GetString(20025), "Halvenworks");
  EXPECT_EQ(IntOf(chunk, 20039), 0);
  // The GUID takes 20026 to 20029, so its third part, 7, is in 20028.
  EXPECT_EQ(IntOf(chunk, 20028), 7);
}

TEST(CourseSettingsChunk, PasswordMetaTagsGuidAndOmittedFields) {
  CourseSettingsDef settings;
  settings.SetPassword("abc");
  settings.metaTags = {{"name", "keywords", "a, b"}, {"http-equiv", "x", "y"}};
  // Drops all four GUID variables at once, whereas omitIds below removes single ids; the last two
  // checks cover one of each.
  settings.storeGuid = false;
  settings.omitIds = {20025};
  settings.emailRecipient = "someone@example.org";
  CDataChunk chunk = MakeCourseSettingsChunk(settings);
  EXPECT_EQ(IntOf(chunk, 20012), 1);
  // The check value is stored as a signed integer, so it is cast back to compare with the unsigned
  // constant.
  EXPECT_EQ(static_cast<uint32_t>(IntOf(chunk, 20013)), 0xCADBBE3Du);
  EXPECT_EQ(IntOf(chunk, 20039), 2);
  // The literal is split because a hex escape takes in all the hex digits that follow; unsplit,
  // the "a" would become part of the escape.
  EXPECT_EQ(chunk.GetString(21000), "name\x7fkeywords\x7f" "a, b");
  EXPECT_EQ(chunk.GetString(21001), "http-equiv\x7fx\x7fy");
  EXPECT_EQ(chunk.GetString(20021), "someone@example.org");
  EXPECT_FALSE(chunk.FindVariable(20025));
  EXPECT_FALSE(chunk.FindVariable(20026));
}

}  // namespace
