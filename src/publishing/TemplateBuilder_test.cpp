/*
 * Runs short template texts through the reader and checks what the builders make of them: trace
 * lines, the chunks in the page entry, and values inside the chunks. Most cases use a helper that
 * returns the error number and the finished chunks; one writes into a real course file and reads
 * the entry back. Chunks appear in the order their builders close, so objects come before their
 * page.
 */
#include "publishing/TemplateBuilder.h"

#include <gtest/gtest.h>

#include "publishing/TemplateTestSupport.h"
#include "storage/PmtFile.h"

TEST(TemplateBuilder, TraceOfAOnePageTemplate) {
  templatetest::TraceRecorder trace;
  templatetest::ReadResult r = templatetest::ReadTemplateText(
      "OBJECT:COURSE{\n OBJECT:BOOK{\n  OBJECT:PAGE{ PAGE_NAME=\"p\";\n"
      "   OBJECT:Hotspot_Overlay{ NULL=1; ?PCH_3=\"t\"; ?DOUBLE_4=0.5; ?BYTEARRAY_5=\"0AFF80\";\n"
      "     OBJECT:ACTJMP{ SUBCHUNK_ID=12400; FUNCTION=2; MEDIA=m; TERTEXT=01; ?DOUBLE_6=1;};\n"
      "   };\n  };\n };\n};\n");
  ASSERT_EQ(r.error, 0);
  // Values written as NULL= or MEDIA= show their symbolic name, while typed ones such as ?PCH_3
  // show just the number. SUBCHUNK_ID, FUNCTION and TERTEXT of the sub-object leave no trace line,
  // although the checks below find all three stored.
  const std::vector<std::string> expected = {
      "Create Course",
      "\tCreate Book",
      "\t\tCreate Page",
      "\t\t\tCreate Object(HOTSPOT_OVERLAY);",
      "\t\t\t   WriteData(0, NULL, 1)",
      "\t\t\t   WriteData(3, , \"t\")",
      "\t\t\t   WriteData(4, , 5.000000e-01)",
      "\t\t\t   WriteData(5, , 0A FF 80 )",
      "\t\t\tCreate Sub Object(ACTJMP);",
      "\t\t\t   WriteData(25, DC_APP_MEDIA, \"m\")",
      "\t\t\t   WriteData(6, , 1.000000e+00)",
      "\t\t\tClose SubObject",
      "\t\t\tClose Object",
      "\t\tClose Page",
      "\tClose Book",
      "Close Course",
  };
  EXPECT_EQ(trace.lines, expected);

  // The object chunk is named by the first 11 characters of its type, then the page's chunk.
  ASSERT_EQ(r.chunks.size(), 2u);
  const CDataChunk& object = r.chunks[0];
  EXPECT_EQ(object.GetName(), "HOTSPOT_OVE");
  EXPECT_EQ(r.chunks[1].GetName(), "PAGE");
  EXPECT_EQ(r.chunks[1].GetDataLength(), 0);
  EXPECT_EQ(object.GetString(3), "t");
  int32_t size = 0;
  const uint8_t* data = nullptr;
  // The text "0AFF80" is read as pairs of hex digits, so six characters give three bytes.
  ASSERT_TRUE(object.GetCharArray(5, &size, &data));
  ASSERT_EQ(size, 3);
  EXPECT_EQ(data[1], 0xFF);

  // The sub-object sits in its parent under its SUBCHUNK_ID and keeps variable 50 itself.
  std::unique_ptr<CDataChunk> sub = object.GetDataChunk(12400);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetName(), "ACTJMP");
  int32_t v = 0;
  ASSERT_TRUE(sub->GetInt(50, v));
  EXPECT_EQ(v, 12400);
  ASSERT_TRUE(sub->GetInt(14000, v));
  EXPECT_EQ(v, 2);
  ASSERT_TRUE(sub->GetCharArray(1401, &size, &data));
  EXPECT_EQ(size, 1);
}

TEST(TemplateBuilder, PagesAndSubObjectsWithoutIds) {
  // No trace list: building runs the same.
  templatetest::ReadResult empty = templatetest::ReadTemplateText("OBJECT:BOOK{OBJECT:PAGE{};};\n");
  ASSERT_EQ(empty.error, 0);
  ASSERT_EQ(empty.chunks.size(), 1u);
  EXPECT_EQ(empty.chunks[0].GetName(), "PAGE");

  // MARKER does not count as a chunk of the entry: the two chunks are IMAGE, which contains it,
  // and PAGE.
  templatetest::ReadResult noId =
      templatetest::ReadTemplateText("OBJECT:BOOK{OBJECT:PAGE{OBJECT:IMAGE{OBJECT:MARKER{};};};};\n");
  ASSERT_EQ(noId.error, 0);
  ASSERT_EQ(noId.chunks.size(), 2u);
  // Without a SUBCHUNK_ID the sub-object is stored under -1, the starting value of m_nSubChunkId.
  EXPECT_NE(noId.chunks[0].GetDataChunk(-1), nullptr);

  // What was built before an error still reaches the entry, closed by the reader going away.
  templatetest::ReadResult broken =
      templatetest::ReadTemplateText("OBJECT:BOOK{OBJECT:PAGE{OBJECT:IMAGE{XPOS=1;};OBJECT:VIDEO{LOOP=x;");
  EXPECT_EQ(broken.error, 14);
  ASSERT_EQ(broken.chunks.size(), 3u);
  EXPECT_EQ(broken.chunks[0].GetName(), "IMAGE");
  // VIDEO was still open when LOOP=x failed, and its chunk still precedes that of the page.
  EXPECT_EQ(broken.chunks[1].GetName(), "VIDEO");
  EXPECT_EQ(broken.chunks[2].GetName(), "PAGE");
}

TEST(TemplateBuilder, WritesIntoThePageEntryOfACourse) {
  const std::string dir = testenv::MakeTempDir("tplcourse");
  templatetest::WriteSmallCourse(dir + "/c.vcc");
  templatetest::WriteTextFile(dir + "/t.cxf", "OBJECT:BOOK{OBJECT:PAGE{OBJECT:GRADIENT{COLOR=255;};};};");

  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(dir + "/c.vcc", 1));
  ASSERT_TRUE(pmt.LoadTables());
  int line = 0;
  {
    // The block ends the reader before the entry is opened for reading, because builders finish
    // their chunks in their destructors.
    CTemplateFileReader reader;
    ASSERT_EQ(reader.ReadFile(dir + "/t.cxf", line, "TEMP.PG", &pmt), 0);
  }
  CPmtSubfile entry(&pmt);
  ASSERT_TRUE(entry.Open("TEMP.PG"));
  std::string bytes(static_cast<size_t>(entry.GetLength()), '\0');
  ASSERT_EQ(entry.Read(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  entry.Close();
  std::vector<CDataChunk> chunks = templatetest::EntryChunks(bytes);
  ASSERT_EQ(chunks.size(), 2u);
  int32_t color = 0;
  // COLOR=255 in the template text arrives as variable 17001 of the GRADIENT chunk.
  ASSERT_TRUE(chunks[0].GetInt(17001, color));
  EXPECT_EQ(color, 255);
  EXPECT_EQ(chunks[1].GetName(), "PAGE");
  pmt.Close();
}

// The blank after the last byte is part of the form, and no bytes give an empty text.
TEST(TemplateBuilder, ByteTraceShowsTwoDigitsABlankEach) {
  const uint8_t bytes[] = {0x0A, 0xFF, 0x80, 0x00};
  EXPECT_EQ(TemplateBytesTrace(bytes, 2), "0A FF ");
  EXPECT_EQ(TemplateBytesTrace(bytes, 4), "0A FF 80 00 ");
  EXPECT_EQ(TemplateBytesTrace(bytes, 0), "");
}
