/*
 * Checks the font record through both stored forms, the derived texts, the profile store and the
 * chooser. Many checks parse a text and compare Format's answer, so a field that is swapped, lost
 * or read with the wrong width shows up as a different line. Profile values and the installed
 * chooser outlive a single font object, so the tests use key names of their own and take the
 * chooser out again.
 */
#include "foundation/FontDescription.h"

#include <gtest/gtest.h>

#include "platform/ProfileStore.h"

TEST(FontDescription, DefaultsRoundTrip) {
  CFontDescription font;
  EXPECT_EQ(font.Format(), "0;0;0;0;400;0;0;0;1;0;0;0;0;Default");
  EXPECT_TRUE(font.IsDefaultFace());
  CFontDescription parsed;
  // Starts from values unlike the defaults, so equality at the end proves that Parse wrote them.
  parsed.SetFaceName("Arial");
  parsed.lfWeight = 700;
  EXPECT_EQ(parsed.Parse(font.Format()), 14);
  EXPECT_EQ(parsed, font);
}

TEST(FontDescription, TextFormRoundTrips) {
  // The third text holds the limits of the 32-bit fields and of the byte fields, which must come
  // back unchanged.
  const char* texts[] = {
      "-16;0;0;0;700;1;0;0;0;3;2;1;34;Times New Roman",
      "12;6;900;-900;400;0;1;1;238;0;0;2;18;Courier New Baltic",
      "-2147483648;2147483647;0;0;0;255;255;255;255;255;255;255;255;Arial",
  };
  for (const char* text : texts) {
    CFontDescription font;
    EXPECT_EQ(font.Parse(text), 14) << text;
    EXPECT_EQ(font.Format(), text);
  }
  CFontDescription font;
  font.Parse(texts[0]);
  EXPECT_EQ(font.lfHeight, -16);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfCharSet, 0);
  EXPECT_EQ(font.lfPitchAndFamily, 34);
  EXPECT_STREQ(font.lfFaceName, "Times New Roman");
  EXPECT_FALSE(font.IsDefaultFace());
}

TEST(FontDescription, ParseStopsAtTheFirstBadFieldAndTrimsTheFace) {
  struct Case { const char* text; int read; const char* format; };
  // Traced for "12;5;x;7": 12 and 5 are stored, "x" has no digit, so reading stops with 2 and the
  // 7 is never reached. A byte field keeps the low 8 bits: 300 - 256 = 44, and -1 becomes 255.
  const Case cases[] = {
      {"", 0, "0;0;0;0;400;0;0;0;1;0;0;0;0;Default"},
      {"-16", 1, "-16;0;0;0;400;0;0;0;1;0;0;0;0;Default"},
      {"12;5;x;7", 2, "12;5;0;0;400;0;0;0;1;0;0;0;0;Default"},
      {"12 ;5", 1, "12;0;0;0;400;0;0;0;1;0;0;0;0;Default"},  // the separator must follow at once
      {" 1; 2;3;4;5;6;7;8;9;10;11;12;13;", 13, "1;2;3;4;5;6;7;8;9;10;11;12;13;Default"},
      {"0;0;0;0;400;300;-1;0;1;0;0;0;0;Arial", 14, "0;0;0;0;400;44;255;0;1;0;0;0;0;Arial"},  // low bytes
      {"0;0;0;0;400;0;0;0;1;0;0;0;0;  Times New Roman \r\n", 14, "0;0;0;0;400;0;0;0;1;0;0;0;0;Times New Roman"},
      {"0;0;0;0;400;0;0;0;1;0;0;0;0;A Face Name Longer Than Thirty-One Characters", 14,
       "0;0;0;0;400;0;0;0;1;0;0;0;0;A Face Name Longer Than Thirty-"},  // 31 characters
  };
  for (const Case& c : cases) {
    CFontDescription font;
    EXPECT_EQ(font.Parse(c.text), c.read) << c.text;
    EXPECT_EQ(font.Format(), c.format) << c.text;
  }
}

TEST(FontDescription, CaptionAndHtmlTag) {
  struct Case { int32_t weight; uint8_t italic; int32_t height; const char* caption; const char* tag; };
  // Weights 699 and 700 stand on both sides of the limit for "Bold"; INT32_MIN is the height whose
  // negation does not fit its own type.
  const Case cases[] = {
      {700, 1, -16, "Arial Bold Italic ", "<FONT face='Arial' style='font-size:16pt'>"},
      {699, 0, 12, "Arial ", "<FONT face='Arial' style='font-size:12pt'>"},
      {400, 1, 0, "Arial Italic ", "<FONT face='Arial' style='font-size:0pt'>"},
      {900, 0, INT32_MIN, "Arial Bold ", "<FONT face='Arial' style='font-size:2147483648pt'>"},
  };
  for (const Case& c : cases) {
    CFontDescription font;
    font.SetFaceName("Arial");
    font.lfWeight = c.weight;
    font.lfItalic = c.italic;
    font.lfHeight = c.height;
    EXPECT_EQ(font.GetCaption(), c.caption);
    EXPECT_EQ(font.HtmlFontTag(), c.tag);
  }
}

TEST(FontDescription, ProfileRoundTrip) {
  CFontDescription font;
  EXPECT_EQ(font.LoadFromProfile("Markers", "FontTest-missing"), 0);
  EXPECT_EQ(font, CFontDescription());

  font.Parse("-21;0;0;0;700;0;1;0;0;0;0;0;0;Times New Roman");
  EXPECT_EQ(font.SaveToProfile("Markers", "FontTest"), 1);
  EXPECT_EQ(platform::GetProfileString("Markers", "FontTest", ""), "-21;0;0;0;700;0;1;0;0;0;0;0;0;Times New Roman");
  CFontDescription loaded;
  EXPECT_EQ(loaded.LoadFromProfile("Markers", "FontTest"), 1);
  EXPECT_EQ(loaded, font);
}

TEST(FontDescription, ChooserWritesTheRecord) {
  CFontDescription font;
  EXPECT_EQ(font.ChooseFont(nullptr), 0);  // none installed
  int parent = 0;
  CFontDescription::SetChooser([&](CFontDescription& f, void* p) {
    EXPECT_EQ(p, &parent);
    f.SetFaceName("Verdana");
    return 1;
  });
  EXPECT_EQ(font.ChooseFont(&parent), 1);
  EXPECT_STREQ(font.lfFaceName, "Verdana");
  // The chooser holds a reference to the local "parent" and is shared by the whole process, so it
  // must be gone before this function ends.
  CFontDescription::SetChooser(nullptr);
}

TEST(FontDescription, WritesTheHtmlTagAsOneLine) {
  // The tag writer is a template, so a plain struct with a matching Write will do; appending joins
  // the tag and its line end however many calls deliver them.
  struct Sink {
    std::string text;
    void Write(const void* bytes, uint32_t count) { text.append(static_cast<const char*>(bytes), count); }
  } sink;
  CFontDescription font;
  font.Parse("-16;0;0;0;400;0;0;0;0;0;0;0;0;Times New Roman");
  EXPECT_EQ(font.WriteHtmlFontTag(&sink), 1);
  EXPECT_EQ(sink.text, "<FONT face='Times New Roman' style='font-size:16pt'>\r\n");
}

TEST(FontDescription, StoredBinaryForm) {
  CFontDescription font;
  font.Parse("-13;2;3;4;700;1;1;0;0;3;2;1;34;Arial");
  const std::string bytes = font.ToBytes();
  ASSERT_EQ(bytes.size(), 60u);
  // Height -13 little-endian, weight 700 at byte 16, the italic byte at 20, the face at 28.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xF3\xFF\xFF\xFF", 4));
  // 700 is 0x02BC, so BC comes first. The explicit length is needed because the literal contains
  // zeros.
  EXPECT_EQ(bytes.substr(16, 4), std::string("\xBC\x02\x00\x00", 4));
  EXPECT_EQ(bytes[20], '\x01');
  // Byte 28 follows five 4-byte numbers and eight single bytes; the sixth character compared is
  // the terminating zero.
  EXPECT_EQ(bytes.substr(28, 6), std::string("Arial\0", 6));

  CFontDescription back;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_TRUE(back.FromBytes(data, bytes.size()));
  EXPECT_EQ(back, font);

  CFontDescription untouched;
  // One byte short of 60 must be refused before a field is touched.
  EXPECT_FALSE(untouched.FromBytes(data, 59));
  EXPECT_EQ(untouched, CFontDescription());
  // A face without its terminating zero is cut to 31 characters.
  std::string open = bytes.substr(0, 28) + std::string(32, 'F');
  EXPECT_TRUE(back.FromBytes(reinterpret_cast<const uint8_t*>(open.data()), open.size()));
  EXPECT_EQ(std::string(back.lfFaceName), std::string(31, 'F'));
}
