// Course descriptions: what each line makes, and the file:line messages of bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseReadBack.h"
#include "foundation/Crc.h"
#include "scoring/testing/UnsendableScoreOutputs.h"
#include "testsupport/TestEnv.h"

using namespace coursebuilder;
namespace fs = std::filesystem;

namespace {

bool Parse(const std::string& text, CourseBuilder& builder, std::string& error, const std::string& baseDir = "") {
  return ParseCourseDescription(text, "t.course", baseDir, builder, error);
}

// The chunks of a chunk-stream sub-file (either page form), CRCs tested.
std::vector<CDataChunk> ChunksOf(const std::vector<Subfile>& subfiles, const std::string& name) {
  const Subfile* s = FindSubfile(subfiles, name);
  EXPECT_TRUE(s) << name;
  std::vector<CDataChunk> chunks;
  std::string stream;
  if (!s || !PageStream(s->bytes, stream)) return chunks;
  EXPECT_EQ(ReadChunkStream(stream, chunks), StreamEnd::kClean) << name;
  return chunks;
}

using buildertest::IntOf;

const char kEveryKind[] = R"(# every kind of line
geometry 32 128 256
subfile "C:\\Temp\\a b.txt" text "line one\r\nsecond\ttab \"q\" \x80\x00end"
subfile raw.bin hex 00ff 7F 10
chunkfile objects.dat
  chunk TERTEXT base 1400
    int 0 -5
    int 1 0xFFFFFFFF
    int 2 4294967295
    int 3 +7
    double 4 -2.5e-3
    text 5 "Caf\u00e9 \xE9 \u20ac"
    bytes 6 DEAD beef
    bytes 7
    chars 9 "plain\r\ntext"
    sub 8 ACTJMP base 12
      int 1 2
      sub 2 ACTHYPERTXT
        text 25 "movie.avi"
      end
    end
  end
  chunk EMPTY
  end
end
settings
  width 800
  height 600
  screen-size 1
  background 0x00102030
  frame-text "My course"
  score-folder "D:\\scores"
  ftp-address "ftp://127.0.0.1/in"
  ftp-user learner
  ftp-password "pw 1"
  password abc
  meta name keywords "a, b"
  guid 1 2 3 4
  omit 20034
end
book INTRO.NAV
  title "Introduction"
  chapter-numbering 1
  page
    title "Welcome"
    chapter "Getting started"
    html welcome.htm
    background 255
    solid 1
    hard-id 77
    chunk FCNBT
      int 0 10
    end
  end
  page
    title "Hidden"
    hidden
    auto-title 1
    compressed
    guid 0x11 0x22 0 0
  end
  page
    no-file
    book-id 5
    chapter-title "Old chapter"
  end
end
book SECOND.NAV
  id 300
  guid none
  page
    no-pagedata
    chunk TERTEXT
    end
  end
end
)";

TEST(CourseDescription, EveryKindOfLineReadsBackFromTheWrittenCourse) {
  // \u escapes are not part of the format; the test writes the UTF-8 the description holds.
  std::string text = kEveryKind;
  auto replace = [&](const std::string& from, const std::string& to) { text.replace(text.find(from), from.size(), to); };
  replace("\\u00e9", "\xC3\xA9");
  replace("\\u20ac", "\xE2\x82\xAC");

  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(Parse(text, builder, error)) << error;
  EXPECT_EQ(builder.GetGeometry().slots, 32);
  EXPECT_EQ(builder.GetGeometry().sectorSize, 256);

  std::string path = testenv::MakeTempDir("description") + "/c.vcc";
  ASSERT_TRUE(builder.Write(path, error)) << error;
  std::vector<Subfile> read;
  ASSERT_TRUE(ReadCourse(path, 0, read, error)) << error;

  EXPECT_EQ(FindSubfile(read, "C:\\Temp\\a b.txt")->bytes, std::string("line one\r\nsecond\ttab \"q\" \x80\0end", 30));
  EXPECT_EQ(FindSubfile(read, "raw.bin")->bytes, std::string("\0\xFF\x7F\x10", 4));

  std::vector<CDataChunk> objects = ChunksOf(read, "objects.dat");
  ASSERT_EQ(objects.size(), 2u);
  const CDataChunk& t = objects[0];
  EXPECT_EQ(t.GetName(), "TERTEXT");
  EXPECT_EQ(t.GetBaseId(), 1400);
  EXPECT_EQ(IntOf(t, 0), -5);
  EXPECT_EQ(IntOf(t, 1), -1);
  EXPECT_EQ(IntOf(t, 2), -1);
  EXPECT_EQ(IntOf(t, 3), 7);
  double d = 0;
  EXPECT_TRUE(t.GetDouble(4, d));
  EXPECT_EQ(d, -2.5e-3);
  EXPECT_EQ(t.GetString(5), "Caf\xE9 \xE9 \x80");
  int32_t size = -1;
  const uint8_t* bytes = nullptr;
  ASSERT_TRUE(t.GetCharArray(6, &size, &bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "\xDE\xAD\xBE\xEF");
  ASSERT_TRUE(t.GetCharArray(7, &size, &bytes));
  EXPECT_EQ(size, 0);
  ASSERT_TRUE(t.GetCharArray(9, &size, &bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "plain\r\ntext");
  auto action = t.GetDataChunk(8);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->GetName(), "ACTJMP");
  EXPECT_EQ(action->GetBaseId(), 12);
  EXPECT_EQ(IntOf(*action, 1), 2);
  auto inner = action->GetDataChunk(2);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->GetString(25), "movie.avi");
  // Nested chunks are stored with a CRC that matches their data (reading them back would hide a
  // stale one, so the stored image is looked at).
  std::optional<DataVar> image = t.FindVariable(8);
  ASSERT_TRUE(image);
  ASSERT_GT(image->dataSize, 64);
  uint32_t storedCrc = image->value[40] | image->value[41] << 8 | image->value[42] << 16 |
                       static_cast<uint32_t>(image->value[43]) << 24;
  EXPECT_EQ(storedCrc, Crc32(0xFFFFFFFFu, image->value + 64, image->dataSize - 64));
  EXPECT_EQ(objects[1].GetName(), "EMPTY");
  EXPECT_EQ(objects[1].GetDataLength(), 0);

  std::vector<CDataChunk> settings = ChunksOf(read, "CourseSettings.cfg");
  ASSERT_EQ(settings.size(), 1u);
  const CDataChunk& s = settings[0];
  EXPECT_EQ(IntOf(s, 20001), 800);
  EXPECT_EQ(IntOf(s, 20002), 600);
  EXPECT_EQ(IntOf(s, 20003), 1);
  EXPECT_EQ(IntOf(s, 20030), 0x00102030);
  EXPECT_EQ(s.GetString(20025), "My course");
  EXPECT_EQ(s.GetString(20018), "D:\\scores");
  EXPECT_EQ(s.GetString(20022), "ftp://127.0.0.1/in");
  EXPECT_EQ(s.GetString(20023), "learner");
  EXPECT_EQ(s.GetString(20024), "pw 1");
  EXPECT_EQ(IntOf(s, 20012), 1);
  EXPECT_EQ(static_cast<uint32_t>(IntOf(s, 20013)), 0xCADBBE3Du);
  EXPECT_EQ(IntOf(s, 20039), 1);
  EXPECT_EQ(s.GetString(21000), "name\x7Fkeywords\x7F" "a, b");
  EXPECT_EQ(IntOf(s, 20029), 4);
  EXPECT_FALSE(s.FindVariable(20034));
  EXPECT_EQ(IntOf(s, 20011), -1);  // unset fields keep the record's defaults

  std::vector<CDataChunk> intro = ChunksOf(read, "INTRO.NAV");
  ASSERT_EQ(intro.size(), 1u);
  const CDataChunk& b = intro[0];
  EXPECT_EQ(IntOf(b, 50001), 3);
  EXPECT_EQ(IntOf(b, 50003), 1);  // the first book described
  EXPECT_EQ(b.GetString(50004), "Introduction");
  EXPECT_EQ(IntOf(b, 50005), 1);
  EXPECT_EQ(IntOf(b, 100000), 1);
  EXPECT_EQ(b.GetString(130000), "Getting started");
  EXPECT_EQ(b.GetString(190000), "welcome.htm");
  EXPECT_EQ(IntOf(b, 80001), 1);
  EXPECT_EQ(IntOf(b, 140001), 1);
  EXPECT_EQ(IntOf(b, 120001), 0x11);
  EXPECT_EQ(IntOf(b, 160001), 0);
  EXPECT_EQ(IntOf(b, 60002), 5);
  EXPECT_EQ(IntOf(b, 100002), 0);
  EXPECT_EQ(b.GetString(130002), "Old chapter");

  CGuid welcomeGuid = DefaultPageGuid(1, 0);
  std::vector<CDataChunk> welcome = ChunksOf(read, PageFileName(1, welcomeGuid));
  ASSERT_EQ(welcome.size(), 2u);
  EXPECT_EQ(welcome[0].GetName(), "PAGEDATA");
  EXPECT_EQ(welcome[0].GetString(203), "Welcome");
  EXPECT_EQ(IntOf(welcome[0], 202), 255);
  EXPECT_EQ(IntOf(welcome[0], 201), 1);
  EXPECT_EQ(IntOf(welcome[0], 7), 77);
  EXPECT_EQ(IntOf(welcome[0], 206), 1);
  EXPECT_EQ(welcome[1].GetName(), "FCNBT");

  std::string hiddenName = "000000010000001100000022.PG";
  ASSERT_TRUE(FindSubfile(read, hiddenName));
  EXPECT_EQ(FindSubfile(read, hiddenName)->bytes[0], '!');
  EXPECT_EQ(ChunksOf(read, hiddenName).size(), 1u);
  EXPECT_FALSE(FindSubfile(read, PageFileName(5, DefaultPageGuid(1, 2))));

  std::vector<CDataChunk> second = ChunksOf(read, "SECOND.NAV");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(IntOf(second[0], 50003), 300);
  EXPECT_FALSE(second[0].FindVariable(50006));
  std::vector<CDataChunk> secondPage = ChunksOf(read, PageFileName(300, DefaultPageGuid(300, 0)));
  ASSERT_EQ(secondPage.size(), 1u);
  EXPECT_EQ(secondPage[0].GetName(), "TERTEXT");

  EXPECT_EQ(FindSubfile(read, "NAV.LST")->bytes, "INTRO.NAV~SECOND.NAV");
  EXPECT_EQ(read.back().name, "NAV.LST");
}

TEST(CourseDescription, NumbersAreSignedOrUnsigned32BitValues) {
  struct Case {
    const char* word;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},
      {"4294967295", true, -1},
      {"0xFFFFFFFF", true, -1},
      {"0X7b", true, 123},
      {"+12", true, 12},
      {"4294967296", false, 0},
      {"-2147483649", false, 0},
      {"0x100000000", false, 0},
      {"0x", false, 0},
      {"0x-5", false, 0},
      {"+-5", false, 0},
      {"-", false, 0},
      {"1.5", false, 0},
      {"12abc", false, 0},
      {"\"12\"", true, 12},
  };
  for (const Case& c : cases) {
    CourseBuilder builder;
    std::string error;
    std::string text = std::string("chunkfile f\n chunk C\n  int 1 ") + c.word + "\n end\nend\n";
    ASSERT_EQ(Parse(text, builder, error), c.ok) << c.word << " " << error;
    if (!c.ok) {
      EXPECT_EQ(error.rfind("t.course:3: \"", 0), 0u) << error;
      continue;
    }
    std::vector<CDataChunk> chunks;
    ASSERT_EQ(ReadChunkStream(builder.Subfiles()[0].bytes, chunks), StreamEnd::kClean);
    EXPECT_EQ(IntOf(chunks[0], 1), c.value) << c.word;
  }
}

TEST(CourseDescription, BadInputIsReportedWithItsLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"\n\nfrobnicate\n", "t.course:3: unknown line \"frobnicate\""},
      {"book A.NAV\n  page\n    title x\n", "t.course:2: the page begun here has no \"end\""},
      {"book A.NAV\n  page\n  end\n", "t.course:1: the book begun here has no \"end\""},
      {"end\n", "t.course:1: \"end\" without a block"},
      {"subfile a text \"open\n", "t.course:1: a quoted text has no closing quote"},
      {"subfile a text \"x\\q\"\n", "t.course:1: unknown escape \\q"},
      {"subfile a text \"x\\x4\"\n", "t.course:1: \\x needs two hexadecimal digits"},
      {"subfile a text \"x\"y\n", "t.course:1: a closing quote must be followed by a blank"},
      {"subfile a\"b text x\n", "t.course:1: a quote inside a word"},
      {"subfile a text \"\xE4\xB8\xAD\"\n", "t.course:1: the character U+4E2D (\xE4\xB8\xAD) has no Windows-1252 byte"},
      {"subfile a text \"\xE9t\xE9\"\n", "t.course:1: the text is not UTF-8"},
      {"subfile a hex 0g\n", "t.course:1: \"0g\" is not a hexadecimal byte"},
      {"subfile a hex 012\n", "t.course:1: hex bytes need an even number of digits"},
      {"subfile a text x\nsubfile a text y\n", "t.course:2: the sub-file \"a\" is given twice"},
      {"subfile a bits x\n", "t.course:1: expected: subfile NAME text|hex|file"},
      {"subfile a file x\n", "t.course:1: files cannot be included"},
      {"geometry 1 10 10\n", "t.course:1: the geometry needs at least 2 slots"},
      {"geometry 16 -1 10\n", "t.course:1: \"-1\" must be a number from 0"},
      {"geometry 16 10\n", "t.course:1: expected: geometry SLOTS SECTORS SECTOR-SIZE"},
      {"booklist maybe\n", "t.course:1: expected: booklist auto|none"},
      {"chunkfile f\n  int 1 2\nend\n", "t.course:2: a chunkfile holds chunk blocks only"},
      {"chunkfile f\n chunk TWELVECHARSX\n end\nend\n", "t.course:2: a chunk name has 1 to 11 characters"},
      {"chunkfile f\n chunk UNDEF\n end\nend\n", "t.course:2: \"UNDEF\" is the name of a chunk that has none"},
      {"chunkfile f\n chunk C\n  int 1 2\n  text 1 x\n end\nend\n", "t.course:4: variable 1 is given twice"},
      {"chunkfile f\n chunk C\n  float 1 2\n end\nend\n", "t.course:3: unknown line \"float\" in a chunk"},
      {"chunkfile f\n chunk C\n  double 1 x\n end\nend\n", "t.course:3: \"x\" is not a number"},
      {"chunkfile f\n chunk C\n  int 1\n end\nend\n", "t.course:3: expected: int ID VALUE"},
      {"chunkfile f\n chunk C base\n end\nend\n", "t.course:2: expected: chunk NAME [base N]"},
      {"chunkfile f\n chunk C\n  sub 1\n  end\n end\nend\n", "t.course:3: expected: sub ID NAME [base N]"},
      {"settings\n  width\nend\n", "t.course:2: expected: width N"},
      {"settings\n  colour 3\nend\n", "t.course:2: unknown line \"colour\" in the settings"},
      {"settings\n  guid 1 2 3\nend\n", "t.course:2: expected: guid D0 D1 D2 D3, or guid none"},
      {"settings\nend\nsettings\nend\n", "t.course:3: the sub-file \"CourseSettings.cfg\" is given twice"},
      {"book A.NAV\n  page\n    colour 1\n  end\nend\n", "t.course:3: unknown line \"colour\" in a page"},
      {"book A.NAV\n  page\n    hidden 1\n  end\nend\n", "t.course:3: expected: hidden"},
      {"book A.NAV\n  page\n    guid 1 2 0 0\n  end\n  page\n    guid 1 2 0 0\n  end\nend\n",
       "t.course:1: the sub-file \"000000010000000100000002.PG\" is given twice"},
      {"book A.NAV\n  pages\nend\n", "t.course:2: unknown line \"pages\" in a book"},
      {"\"book\" A.NAV\n", "t.course:1: a line starts with a keyword, not a quoted text"},
      {"settings\n  width 0\nend\nbook A.NAV\nend\n", "t.course:2: the page width must be from 1 to 32767 pixels"},
      {"settings\n  height -5\nend\nbook A.NAV\nend\n", "t.course:2: the page height must be from 1 to 32767 pixels"},
      {"book A.NAV\n  page\n    question MC\n      answer right 1 x\n    end\n  end\nend\n",
       "t.course:4: unknown answer type \"right\" (expected correct, incorrect, survey or a number)"},
      // The score report's recipient: one mailbox, and the message repeats nothing of the text.
      {"settings\n  track 1\n  email-recipient Coach\nend\nbook A.NAV\nend\n",
       "t.course:3: email-recipient must hold one mail address: coach@example.org or Coach <coach@example.org>"},
      {"settings\n  email-recipient \"a@example.org, b@example.org\"\nend\nbook A.NAV\nend\n",
       "t.course:2: email-recipient must hold one mail address: coach@example.org or Coach <coach@example.org>"},
      {"settings\n  email-recipient \"learner:S3cret@mail.example.org <coach@example.org>\"\nend\nbook A.NAV\nend\n",
       "t.course:2: email-recipient must hold one mail address: coach@example.org or Coach <coach@example.org>"},
      // The score upload sends plain FTP only, and says so.
      {"settings\n  send-ftp 1\n  ftp-address \"ftps://127.0.0.1/in\"\nend\nbook A.NAV\nend\n",
       "t.course:3: ftp-address: Only ftp:// addresses are sent; ftps:// is not."},
      {"settings\n  ftp-address \"SFTP://learner@files.example/in\"\nend\nbook A.NAV\nend\n",
       "t.course:2: ftp-address: Only ftp:// addresses are sent; sftp:// is not."},
  };
  for (const Case& c : cases) {
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(Parse(c.text, builder, error)) << c.text;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error << "\nwanted: " << c.message;
  }
}

// A score's way out that the player cannot send is refused at its line, judged by the player's
// own reader of the address; what the player sends builds (the player's side of the same rows is
// in FileTransferDlg_test).
TEST(CourseDescription, ScoreOutputsThePlayerCannotSendAreRefusedAtTheirLine) {
  for (const scoreoutputtest::OutputsRow& row : scoreoutputtest::OutputsRows()) {
    SCOPED_TRACE(row.what);
    const std::string text = scoreoutputtest::DescriptionOf(row, 2121);
    CourseBuilder builder;
    std::string error;
    const bool built = ParseCourseDescription(text, "t.course", "", builder, error, nullptr, true);
    if (row.line == 0) {
      EXPECT_TRUE(built) << text << error;
    } else {
      EXPECT_FALSE(built) << text;
      EXPECT_EQ(error, "t.course:" + std::to_string(row.line) + ": " + row.message) << text;
    }
  }
}

// More addresses the upload cannot read, each refused with why; a login written into one never
// shows in the message. The order of the lines does not matter, nor which name set the address.
TEST(CourseDescription, AnUnsendableFtpAddressIsRefusedWithoutItsLogin) {
  const struct {
    const char* settings;
    const char* message;
  } cases[] = {
      {"  ftp-address \"ftp://127.0.0.1:0/in\"\n", "t.course:2: ftp-address: a port is a number from 1 to 65535."},
      {"  ftp-address \"ftp://127.0.0.1:21x/in\"\n", "t.course:2: ftp-address: a port is a number from 1 to 65535."},
      {"  ftp-address \"ftp://learner:S3cret@127.0.0.1:99999/in\"\n",
       "t.course:2: ftp-address: a port is a number from 1 to 65535."},
      {"  ftp-address \"ftp://learner:S3c/ret@127.0.0.1/in\"\n",
       "t.course:2: ftp-address: an @ after the host cannot be read: a folder's @ is written %40, and a "
       "password's /, ?, # and @ as %2F, %3F, %23 and %40."},
      {"  ftp-address \"ftp://learner:S3c#ret@127.0.0.1/in\"\n",
       "t.course:2: ftp-address: an @ after the host cannot be read: a folder's @ is written %40, and a "
       "password's /, ?, # and @ as %2F, %3F, %23 and %40."},
      {"  ftp-address \"ftp://127.0.0.1/in%2\"\n",
       "t.course:2: ftp-address: a % is followed by two hex digits, and no control character stands in an address."},
      {"  ftp-address \"ftp://files.example\\\\in\"\n", "t.course:2: ftp-address: folders are separated by /, not \\."},
      {"  ftp-address \"ftp://files_example.org!/in\"\n",
       "t.course:2: ftp-address: a host is a name of letters, digits, ., - and _, or an IPv6 address in brackets."},
      {"  ftp-address \"  \"\n  send-ftp 1\n", "t.course:2: ftp-address: an address begins with ftp:// (ftp://host/folder)."},
      // The raw name of the same text is judged once send-ftp is on, at its line.
      {"  stored-d \"ftp://learner:S3cret@127.0.0.1:65536/in\"\n  send-ftp 1\n",
       "t.course:2: ftp-address: a port is a number from 1 to 65535."},
      {"  send-ftp 1\n  ftp-address \"ftp://learner:S3cret@127.0.0.1/in#1\"\n",
       "t.course:3: ftp-address: a # ends an address: a folder's # is written %23."},
      {"  send-ftp 1\n  ftp-address \"\"\n",
       "t.course:2: send-ftp 1 needs an ftp-address to upload the score to (ftp://host/folder)"},
      // A login given apart goes as it stands: a line end in it would end its command.
      {"  ftp-password \"S3cret\\r\\nDELE x\"\n",
       "t.course:2: ftp-password holds a control character (a line end, a tab): the player sends no such login"},
      {"  ftp-user \"learner\\tS3c\"\n",
       "t.course:2: ftp-user holds a control character (a line end, a tab): the player sends no such login"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(Parse(std::string("settings\n") + c.settings + "end\nbook A.NAV\nend\n", builder, error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(error.find("S3c"), std::string::npos) << error;
  }
  // Written as the player sends them, the same logins and folders build; a raw text D that nothing
  // sends is the author's own.
  for (const char* settings :
       {"  send-ftp 1\n  ftp-address \"ftp://learner:S3c%2Fret@127.0.0.1:65535/in\"\n",
        "  ftp-address \"ftp://learner:S3c%23ret@[::1]:21/C%23/in\"\n  send-ftp 1\n",
        "  ftp-address \"  ftp://127.0.0.1/\u00dcbungen/  \"\n  send-ftp 1\n", "  stored-d \"anything\"\n",
        "  ftp-user \"J\u00fcrgen\"\n  ftp-password \"Gr\u00fc\u00dfe %40#\"\n",
        "  send-email 1\n  email-recipient \"Coach <coach@example.org>\"\n  send-ftp 0\n"}) {
    CourseBuilder builder;
    std::string error;
    EXPECT_TRUE(Parse(std::string("settings\n") + settings + "end\nbook A.NAV\nend\n", builder, error))
        << settings << error;
  }
}

// A recipient in either form a mail program writes, blanks around it or not, builds as written:
// the player reads the address out of it.
TEST(CourseDescription, AScoreRecipientWithANameOrBlanksBuilds) {
  for (const char* recipient : {"coach@example.org", "Coach <coach@example.org>", "  coach@example.org ", "",
                                "\\\"Smith, John\\\" <js@example.org>"}) {
    CourseBuilder builder;
    std::string error;
    EXPECT_TRUE(Parse(std::string("settings\n  email-recipient \"") + recipient + "\"\nend\nbook A.NAV\nend\n", builder, error))
        << recipient << ": " << error;
  }
}

// The player shows only pictures in a page's image and refuses a clip or a sound there with
// "Invalid Media Type" (the page then lacks the image); the builder refuses such a file at its
// line. A clip plays in a background image (and in a video) as before.
TEST(CourseDescription, AnImageTakesOnlyPictures) {
  struct Case {
    const char* block;
    const char* file;
    bool built;
  } cases[] = {
      {"image", "clip.avi", false},        {"image", "CLIP.MPG", false},          {"image", "movie.mov", false},
      {"image", "tone.wav", false},        {"image", "photo.jpeg", false},        {"image", "scan.Tif", true},
      {"image", "C:\\\\pics\\\\title.bmp", true}, {"image", "PHOTO.JPG", true}, {"image", "plot.plt", true},
      {"background-image", "clip.avi", true}, {"background-image", "movie.mov", true},
      // The kind is the whole extension after the last dot, never a part of the name.
      {"image", "logo", false},            {"image", "logo.g", false},            {"image", "logo.gifx", false},
      {"image", "bmp", false},             {"image", "logo.bmp.txt", false},      {"image", "a.gif.bmp", true},
      {"background-image", "logo", false}, {"background-image", "logo.g", false}, {"background-image", "x.avi2", false},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("subfile \"") + c.file + "\" text x\nbook A.NAV\n  page\n    " + c.block +
                             "\n      file \"" + c.file + "\"\n    end\n  end\nend\n";
    SCOPED_TRACE(text);
    CourseBuilder builder;
    std::string error;
    EXPECT_EQ(Parse(text, builder, error), c.built) << error;
    if (!c.built) {
      EXPECT_EQ(error.rfind("t.course:5: \"", 0), 0u) << error;
      EXPECT_NE(error.find(std::string(c.block) == "image" ? "Invalid Media Type" : "nor a clip"), std::string::npos)
          << error;
    }
  }
}

// A description the tool turns into a course must give the learner a book to open; one without
// plays as an empty window.
TEST(CourseDescription, AWholeCourseNeedsABook) {
  struct Case {
    const char* text;
    const char* error;  // "" when it builds
  } cases[] = {
      {"", "t.course:1: the description is empty: a course needs at least one book (book FILE-NAME ... end)"},
      {"# only a comment\n\n", "t.course:2: the description is empty: a course needs at least one book (book FILE-NAME ... end)"},
      {"settings\nend\nsubfile a text x\n", "t.course:3: the description has no book: a course needs at least one (book FILE-NAME ... end)"},
      {"subfile a text x\nbook A.NAV\nend\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CourseBuilder whole, part;
    std::string error;
    EXPECT_EQ(ParseCourseDescription(c.text, "t.course", "", whole, error, nullptr, true), c.error[0] == 0);
    EXPECT_EQ(error, c.error);
    // A test's description of only the parts it reads still builds.
    EXPECT_TRUE(ParseCourseDescription(c.text, "t.course", "", part, error)) << error;
  }
  // The command-line tool reads whole courses.
  const std::string dir = testenv::MakeTempDir("nobook");
  testenv::WriteFileBytes(dir + "/none.course", "settings\nend\n");
  CourseBuilder loaded;
  std::string error;
  EXPECT_FALSE(LoadCourseDescription(dir + "/none.course", loaded, error));
  EXPECT_EQ(error, dir + "/none.course:2: the description has no book: a course needs at least one (book FILE-NAME ... end)");
}

// Editors that save UTF-8 may begin the file with a byte-order mark: the description reads as
// without it.
TEST(CourseDescription, AByteOrderMarkIsNoPartOfTheFirstLine) {
  const std::string text = "book A.NAV\n  page\n    title \"Start\"\n  end\nend\n";
  CourseBuilder plain, marked;
  std::string error;
  ASSERT_TRUE(Parse(text, plain, error)) << error;
  ASSERT_TRUE(Parse("\xEF\xBB\xBF" + text, marked, error)) << error;
  ASSERT_EQ(marked.Subfiles().size(), plain.Subfiles().size());
  for (size_t i = 0; i < plain.Subfiles().size(); ++i) {
    EXPECT_EQ(marked.Subfiles()[i].name, plain.Subfiles()[i].name);
    EXPECT_EQ(marked.Subfiles()[i].bytes, plain.Subfiles()[i].bytes) << plain.Subfiles()[i].name;
  }
}

TEST(CourseDescription, LimitsOfBooksAndNesting) {
  std::string book = "book A.NAV\n";
  for (int i = 0; i < 256; ++i) book += "page\nend\n";
  CourseBuilder builder;
  std::string error;
  EXPECT_TRUE(Parse(book + "end\n", builder, error)) << error;
  CourseBuilder tooMany;
  EXPECT_FALSE(Parse(book + "page\nend\nend\n", tooMany, error));
  EXPECT_EQ(error, "t.course:514: a book holds at most 256 pages");

  std::string nested = "chunkfile f\nchunk C\n";
  for (int i = 0; i < 40; ++i) nested += "sub 1 S\n";
  CourseBuilder deep;
  EXPECT_FALSE(Parse(nested, deep, error));
  EXPECT_EQ(error, "t.course:35: chunks are nested too deep");
}

TEST(CourseDescription, CommentsBlankLinesAndWindowsLineEnds) {
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(Parse("# heading\r\n\r\n  subfile a#b text \"x # y\"  # trailing\r\n\t\r\n", builder, error)) << error;
  ASSERT_EQ(builder.Subfiles().size(), 1u);
  EXPECT_EQ(builder.Subfiles()[0].name, "a#b");
  EXPECT_EQ(builder.Subfiles()[0].bytes, "x # y");
  CourseBuilder none;
  ASSERT_TRUE(Parse("booklist none\nbook A.NAV\nend\n", none, error)) << error;
  EXPECT_FALSE(FindSubfile(none.Subfiles(), "NAV.LST"));
}

TEST(CourseDescription, IncludedFilesStayInsideTheDescriptionsFolder) {
  std::string root = testenv::MakeTempDir("include");
  fs::create_directories(root + "/course/media");
  fs::create_directories(root + "/secret");
  std::ofstream(root + "/course/media/pic.bmp", std::ios::binary) << std::string("BM\0\x01", 4);
  std::ofstream(root + "/secret/key.txt") << "secret";
  fs::create_symlink(root + "/secret/key.txt", root + "/course/media/link.txt");
  std::ofstream(root + "/course/c.course") << "subfile \"C:\\\\pics\\\\pic.bmp\" file media/pic.bmp\nbook A.NAV\nend\n";

  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(LoadCourseDescription(root + "/course/c.course", builder, error)) << error;
  EXPECT_EQ(builder.Subfiles()[0].name, "C:\\pics\\pic.bmp");
  EXPECT_EQ(builder.Subfiles()[0].bytes, std::string("BM\0\x01", 4));

  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {"../secret/key.txt", "must stay inside"},
      {"media/../../secret/key.txt", "must stay inside"},
      {root + "/secret/key.txt", "must be a path relative"},
      {"media/link.txt", "must stay inside"},
      {"media/none.bmp", "cannot read"},
      {"media", "cannot read"},
  };
  for (const Case& c : cases) {
    CourseBuilder b;
    std::string e;
    EXPECT_FALSE(ParseCourseDescription("subfile x file \"" + c.path + "\"\n", "c.course", root + "/course", b, e));
    EXPECT_NE(e.find(c.message), std::string::npos) << c.path << ": " << e;
    EXPECT_EQ(e.rfind("c.course:1: ", 0), 0u) << e;
  }
  EXPECT_FALSE(LoadCourseDescription(root + "/none.course", builder, error));
  EXPECT_NE(error.find("cannot read the description"), std::string::npos);
}

// A pass mark is a percentage of the score: one outside 0 to 100 passes every learner or none.
TEST(CourseDescription, ATestsMinimumIsAPercentage) {
  struct Case {
    const char* minimum;
    bool built;
  } cases[] = {{"0", true},    {"100", true},  {"62.5", true},  {"150", false}, {"-5", false},
               {"1e9", false}, {"100.01", false}, {"-0.5", false}, {"nan", false}, {"inf", false}};
  for (const Case& c : cases) {
    const std::string text = std::string("test T.TST\n  minimum ") + c.minimum + "\nend\n";
    SCOPED_TRACE(text);
    CourseBuilder builder;
    std::string error;
    EXPECT_EQ(Parse(text, builder, error), c.built) << error;
    if (!c.built) {
      EXPECT_EQ(error, std::string("t.course:2: the minimum \"") + c.minimum + "\" must be a percentage from 0 to 100");
    }
  }
}

// The player picks a picture's decoder by its extension: a file whose bytes are of another kind
// (a text file, a PNG named .bmp) shows as an empty box with a complaint each time its page shows.
// The pictures here are made by ImageMagick, the wrong ones by hand; each is given as a sub-file
// and as a file on disk named by its full path.
TEST(CourseDescription, APicturesBytesAreOfTheKindItsNameSays) {
  const std::string dir = testenv::MakeTempDir("picturebytes");
  const std::string log = dir + "/magick.log";
  for (const char* ext : {"bmp", "gif", "jpg", "png", "tif", "pcx"}) {
    const int status = testenv::RunProgram("/usr/bin/env", {"convert", "-size", "8x6", "xc:#3080C0", dir + "/real." + ext}, log);
    if (status != 0) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert cannot write ." << ext << ": " << testenv::ReadFileBytes(log));
    ASSERT_EQ(status, 0) << testenv::ReadFileBytes(log);
  }
  ASSERT_EQ(testenv::RunProgram("/usr/bin/env", {"convert", "-size", "8x6", "xc:red", "PNG:" + dir + "/png-named.bmp"}, log), 0)
      << testenv::ReadFileBytes(log);
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/text.bmp", "not a picture\n"));
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/empty.gif", ""));
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/bmp-named.png", testenv::ReadFileBytes(dir + "/real.bmp")));
  struct Case {
    const char* file;
    const char* refusal;  // "" when it builds
  } cases[] = {
      {"real.bmp", ""}, {"real.gif", ""}, {"real.jpg", ""}, {"real.png", ""}, {"real.tif", ""}, {"real.pcx", ""},
      {"text.bmp", "does not begin as a Windows bitmap"},
      {"png-named.bmp", "does not begin as a Windows bitmap"},
      {"bmp-named.png", "does not begin as a PNG picture"},
      {"empty.gif", "is empty, not a GIF picture"},
  };
  for (const Case& c : cases) {
    for (const bool onDisk : {false, true}) {
      const std::string name = onDisk ? dir + "/" + c.file : std::string(c.file);
      const std::string text = (onDisk ? "" : "subfile " + name + " file " + c.file + "\n") +
                               "book A.NAV\n  page\n    image\n      file \"" + name + "\"\n    end\n  end\nend\n";
      SCOPED_TRACE(text);
      testenv::WriteFileBytes(dir + "/c.course", text);
      CourseBuilder builder;
      std::string error;
      EXPECT_EQ(LoadCourseDescription(dir + "/c.course", builder, error), c.refusal[0] == 0) << error;
      if (c.refusal[0] == 0) continue;
      const int line = onDisk ? 4 : 5;
      EXPECT_EQ(error.rfind(dir + "/c.course:" + std::to_string(line) + ": the picture \"" + name + "\": the " +
                                (onDisk ? "file " : "sub-file ") + c.refusal, 0),
                0u)
          << error;
    }
  }
}

// A file the description reads from its folder is only a name on the disk, never stored in the
// course: it is looked for as written, in the author's letters (UTF-8, as the desktop names it),
// whether or not Windows-1252 has them. What the course stores must have Windows-1252 bytes, and
// the refusal says what to write in its place. (The names here are made by Python, as UTF-8.)
TEST(CourseDescription, FilesAreReadByTheirNamesAsWrittenAndOnlyStoredTextsNeedWindows1252) {
  const std::string dir = testenv::MakeTempDir("asswritten");
  const std::string log = dir + "/python.log";
  // "Łódź.avi", "Ελλάδα/κλιπ.avi" and a bitmap "Łąka.bmp", their names given to Python as escapes.
  ASSERT_EQ(testenv::RunProgram("/usr/bin/env",
                                {"python3", "-c",
                                 "import os,sys\n"
                                 "d=sys.argv[1]\n"
                                 "open(os.path.join(d,'\\u0141\\u00f3d\\u017a.avi'),'wb').write(b'RIFF lodz')\n"
                                 "os.mkdir(os.path.join(d,'\\u0395\\u03bb\\u03bb\\u03ac\\u03b4\\u03b1'))\n"
                                 "open(os.path.join(d,'\\u0395\\u03bb\\u03bb\\u03ac\\u03b4\\u03b1','\\u03ba\\u03bb\\u03b9\\u03c0.avi'),'wb').write(b'RIFF greek')\n",
                                 dir},
                                log),
            0)
      << testenv::ReadFileBytes(log);
  const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA.avi";
  const std::string text = "subfile lodz.avi file " + lodz + "\n"
                           "subfile greek.avi file \"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1/"
                           "\xCE\xBA\xCE\xBB\xCE\xB9\xCF\x80.avi\"\n"
                           "book A.NAV\nend\n";
  testenv::WriteFileBytes(dir + "/c.course", text);
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(LoadCourseDescription(dir + "/c.course", builder, error)) << error;
  const std::vector<Subfile> subfiles = builder.Subfiles();
  const Subfile* read = FindSubfile(subfiles, "lodz.avi");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bytes, "RIFF lodz");
  read = FindSubfile(subfiles, "greek.avi");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bytes, "RIFF greek");

  // What the course would store is refused at its line, with the letter to write instead.
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"subfile " + lodz + " file " + lodz,
       "the character U+0141 (\xC5\x81) has no Windows-1252 byte, and the course keeps its texts in Windows-1252: "
       "write \"L\" in its place"},
      {"subfile x text \"G\xC5\x91z\"",  // "Gőz": the double acute's nearest is the diaeresis
       "the character U+0151 (\xC5\x91) has no Windows-1252 byte, and the course keeps its texts in Windows-1252: "
       "write \"\xC3\xB6\" in its place"},
      {"subfile x text \"\xE4\xB8\xAD\"",
       "the character U+4E2D (\xE4\xB8\xAD) has no Windows-1252 byte, and the course keeps its texts in "
       "Windows-1252: write a character of Windows-1252 in its place"},
      {"subfile x text " + lodz, "the character U+0141"},
      {"subfile x hex " + lodz, "the character U+0141"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testenv::WriteFileBytes(dir + "/bad.course", c.line + "\nbook A.NAV\nend\n");
    CourseBuilder b;
    EXPECT_FALSE(LoadCourseDescription(dir + "/bad.course", b, error));
    EXPECT_EQ(error.rfind(dir + "/bad.course:1: " + c.message, 0), 0u) << error;
  }
  // A page's title is stored too.
  CourseBuilder titled;
  EXPECT_FALSE(Parse("book A.NAV\n  page\n    title \"" + lodz + "\"\n  end\nend\n", titled, error));
  EXPECT_EQ(error.rfind("t.course:3: the character U+0141 (\xC5\x81) has no Windows-1252 byte", 0), 0u) << error;
}

// The messages quote the course's texts as the author wrote them, in UTF-8 (iconv's reading of
// the stored Windows-1252 bytes), so that a suggested line can be copied back into the description.
TEST(CourseDescription, MessagesQuoteTheCoursesTextsInUtf8) {
  const std::string jose = "Jos\xC3\xA9";  // "José" as the description writes it
  const std::string prufung = "Pr\xC3\xBC" "fung.TST";
  ASSERT_EQ(testenv::IconvCp1252ToUtf8("Jos\xE9"), jose);
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"subfile \"" + jose + "\" text a\nsubfile \"" + jose + "\" text b\n",
       "t.course:2: the sub-file \"" + jose + "\" is given twice"},
      {"settings\n  width \"" + jose + "\"\nend\n", "t.course:2: \"" + jose + "\" is not a number"},
      {"book A.NAV\n  page\n    button\n      place 0 0 90 30\n      action\n        id 260\n        nav-object \"" +
           prufung + "\"\n      end\n    end\n  end\nend\n",
       "the test \"" + prufung + "\" is not configured in the course (no \"test " + prufung + "\" block)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(Parse(c.text, builder, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
