/*
 * Loads pages of small courses, built on the spot, into a CPage and checks the objects made, their
 * ids and stacking, the messages shown and the services the page offers afterwards. The usual path
 * runs from page definitions through PageFixture::Open, which writes and opens a course, to Load,
 * which makes the page. The view and the window maker record what they are asked, and a
 * MessageRecorder is set up before the step whose messages are wanted. Tests of damaged data
 * switch off the builder's own page file and add altered bytes under the same name. Tests that
 * replace process-wide hooks put them back themselves.
 */
#include "storage/Page.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/ByteReader.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "storage/ModelTestSupport.h"
#include "storage/NavObj.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

using coursebuilder::CourseBuilder;
using coursebuilder::PageDef;
using modeltest::ImageChunk;
using modeltest::ObjectChunk;
using modeltest::OneBook;
using modeltest::TextChunk;

constexpr int32_t kBook = 7;

// A course of one book whose pages are loaded into a view with a recording window maker.
struct PageFixture {
  // The order of the members matters: they are destroyed from the last up, so the page goes before
  // the books, the view, the window maker and the document that it was given or reaches through
  // the view.
  std::string path;
  CCorvaneDoc doc;
  CCourseSettings settings;
  modeltest::FakeWindowMaker maker;
  modeltest::TestView view;
  CNavObjArray books;
  std::unique_ptr<CPage> page;

  // With windows false the view gets no maker, and the page is then headless. The view is handed
  // pointers to the fixture's own members, so the fixture must stay in place while it is used.
  bool Open(const CourseBuilder& builder, bool windows = true) {
    std::string error;
    path = modeltest::WriteCourse(builder, &error);
    EXPECT_FALSE(path.empty()) << error;
    if (path.empty() || !doc.OnOpenDocument(path)) return false;
    view.document = &doc;
    view.settings = &settings;
    if (windows) view.maker = &maker;
    books.LoadCourseBooks(&doc.GetCourseFile());
    return true;
  }
  bool Open(std::vector<PageDef> pages, bool windows = true) {
    CourseBuilder builder;
    EXPECT_TRUE(builder.AddBook(OneBook(std::move(pages), kBook))) << builder.Error();
    return Open(builder, windows);
  }
  CPage& Load(int32_t index = 0) {
    // The old page is destroyed before the new one is constructed; the assignment alone would do
    // it afterwards, with both pages on the view for a moment. A reference returned by an earlier
    // Load is no longer valid from here on.
    page.reset();
    CNavObjBase* book = books.GetAt(0);
    page = std::make_unique<CPage>(&view, book, book->GetPageGuid(index), book->GetPageFileName(index),
                                   &doc.GetCourseFile(), book->GetPageBookId(index));
    page->Load();
    return *page;
  }
};

PageDef Page(std::vector<CDataChunk> objects) {
  PageDef p;
  p.objects = std::move(objects);
  return p;
}

// One line per object of the page: table, slot, kind, window id, rectangle, visibility and the
// name of its chunk.
std::vector<std::string> Describe(CPage& page) {
  std::vector<std::string> lines;
  auto add = [&lines](const char* table, int32_t i, CPageObject* o) {
    if (!o) return;
    const CRect& r = o->GetWindowRect();
    lines.push_back(std::string(table) + "[" + std::to_string(i) + "] " + o->GetKindName() + " #" +
                    std::to_string(o->GetDlgCtrlID()) + " " + std::to_string(r.left) + "," + std::to_string(r.top) +
                    " " + std::to_string(r.Width()) + "x" + std::to_string(r.Height()) +
                    (o->IsWindowVisible() ? " shown " : " hidden ") + o->GetDataChunk().GetName());
  };
  // Each table is asked up to its limit instead of its count. Slots that come back null are
  // skipped by add, so the lines show exactly the objects the page gives out.
  for (int32_t i = 0; i < CPage::kMaxImages; ++i) add("image", i, page.GetImage(i));
  for (int32_t i = 0; i < CPage::kMaxVideos; ++i) add("video", i, page.GetVideo(i));
  for (int32_t i = 0; i < CPage::kMaxButtons; ++i) add("button", i, page.GetButton(i));
  for (int32_t i = 0; i < CPage::kMaxQuestions; ++i) add("question", i, page.GetQuestion(i));
  for (int32_t i = 0; i < CPage::kMaxEditors; ++i) add("text", i, page.GetEditor(i));
  add("background", 0, page.GetBackgroundImage());
  add("gradient", 0, page.GetGradient());
  return lines;
}

// One object of several kinds, stored on purpose in another order than the page makes them, so
// that the ids in a description reveal the order of the passes.
std::vector<CDataChunk> MixedObjects() {
  CDataChunk video = ObjectChunk("VIDEO", 5, 6, 320, 240);
  video.SetString(25, "clip.avi");
  return {ImageChunk("title.bmp", 10, 20), ObjectChunk("GRADIENT"), video, ObjectChunk("FCNBT", 500, 400, 80, 28),
          ObjectChunk("MC", 30, 40, 300, 120), ObjectChunk("EXPLORER", 1, 2, 220, 140), ObjectChunk("SCORE", 3, 4, 100, 50),
          TextChunk("Hello", 40, 40)};
}

TEST(Page, CompressedTwinLoadsTheSameObjectsAsItsRawForm) {
  PageDef raw = Page(MixedObjects());
  raw.title = "Raw";
  raw.backgroundColour = 0x00112233;
  raw.solidBackground = 1;
  PageDef packed = raw;
  packed.compressed = true;
  PageFixture f;
  ASSERT_TRUE(f.Open({raw, packed}));
  // The description is kept as strings because the second Load destroys this page.
  std::vector<std::string> first = Describe(f.Load(0));
  EXPECT_EQ(f.page->GetBackgroundColour(), 0x00112233u);
  std::vector<std::string> second = Describe(f.Load(1));
  EXPECT_TRUE(f.page->IsLoaded());
  EXPECT_EQ(f.page->GetBackgroundColour(), 0x00112233u);
  EXPECT_TRUE(f.page->GetSolidBackground());
  EXPECT_EQ(first, second);
  // The ids give the order of creation, not of storage. The gradient takes 6001 between the image
  // and the video, and MC, stored ahead of EXPLORER and SCORE, is made after both as #6006. The
  // text box comes last with 6007.
  EXPECT_EQ(first, (std::vector<std::string>{
                       "image[0] Image #6000 10,20 50x40 shown IMAGE",
                       "video[0] Video #6002 5,6 320x240 shown VIDEO",
                       "button[0] Function Button #6003 500,400 80x28 shown FCNBT",
                       "question[0] Web Browser #6004 1,2 220x140 shown EXPLORER",
                       "question[1] Score Display #6005 3,4 100x50 shown SCORE",
                       "question[2] Multiple Choice #6006 30,40 300x120 shown MC",
                       "text[0] Text Box #6007 40,40 200x100 shown TERTEXT",
                       "gradient[0] Gradient #6001 0,0 640x480 shown GRADIENT",
                   }));
}

TEST(Page, TextBoxesAreMadeLastAndIdsFollowCreation) {
  // A text box stored before PAGEDATA still gets its box, after every other object.
  PageDef p = Page({TextChunk("first"), ObjectChunk("MC"), ImageChunk("a.gif"), ObjectChunk("FCNBT")});
  // Without PAGEDATA the text chunk is the very first one in the stream, yet its box gets the last
  // of the four ids.
  p.pageData = false;
  PageFixture f;
  ASSERT_TRUE(f.Open({p}));
  CPage& page = f.Load();
  ASSERT_EQ(page.GetEditorCount(), 1);
  EXPECT_EQ(page.GetImage(0)->GetDlgCtrlID(), 6000);
  EXPECT_EQ(page.GetButton(0)->GetDlgCtrlID(), 6001);
  EXPECT_EQ(page.GetQuestion(0)->GetDlgCtrlID(), 6002);
  EXPECT_EQ(page.GetEditor(0)->GetDlgCtrlID(), 6003);
  // Every new page counts again from 6000.
  CPage& again = f.Load();
  EXPECT_EQ(again.GetImage(0)->GetDlgCtrlID(), 6000);
  ASSERT_EQ(f.maker.stack.size(), 4u) << "the first page's windows are gone";
  EXPECT_EQ(f.maker.stack.back()->className, "Ter32Class");
  EXPECT_EQ(f.maker.stack.back()->kindName, "Text Box");
}

TEST(Page, PageDataOrItsDefaults) {
  // The omit list names the PAGEDATA records left out of the stream. In the third case 202 and 206
  // are gone, so the colour comes from the course settings and the book id is still the book's,
  // while the stored title is read as before.
  struct Case {
    const char* label;
    bool pageData;
    std::vector<int32_t> omit;
    uint32_t colour;
    int32_t bookId;
    std::string title;
  };
  const Case cases[] = {
      {"stored", true, {}, 0x00445566, kBook, "Stored title"},
      {"no PAGEDATA", false, {}, 0x00ABCDEF, kBook, ""},
      {"no colour, no book id", true, {202, 206}, 0x00ABCDEF, kBook, "Stored title"},
  };
  for (const Case& c : cases) {
    PageDef p;
    p.title = "Stored title";
    p.pageData = c.pageData;
    p.backgroundColour = 0x00445566;
    p.omitIds = c.omit;
    PageFixture f;
    // Differs from the stored 0x00445566, so that the result shows which of the two colours was
    // used.
    f.settings.m_nBackgroundColour = 0x00ABCDEF;
    ASSERT_TRUE(f.Open({p}));
    CPage& page = f.Load();
    EXPECT_EQ(page.GetBackgroundColour(), c.colour) << c.label;
    EXPECT_EQ(page.GetBookId(), c.bookId) << c.label;
    EXPECT_EQ(page.GetTitle(), c.title) << c.label;
    EXPECT_TRUE(page.IsLoaded()) << c.label;
  }
}

// The stream with the data of chunk `index` changed, so that its CRC no longer matches.
std::string WithBadCrc(std::string stream, int index) {
  size_t at = 0;
  // The loop ends only at the wanted chunk, so index must name one that exists. Each step adds the
  // header size and the data length to reach the next chunk.
  for (int i = 0;; ++i) {
    corvane::ByteReader r(reinterpret_cast<const uint8_t*>(stream.data()) + at, stream.size() - at);
    r.seek(20);
    int32_t header = r.i32le();
    r.seek(28);
    int32_t length = r.i32le();
    if (i == index) {
      // Flips bits in the middle byte of the data and leaves both sizes alone, so the walk over
      // the chunks still works. With a 64-byte header and 40 bytes of data, the byte at 84 from
      // the chunk's start changes. XOR with a value other than zero is certain to alter it.
      stream[at + static_cast<size_t>(header) + static_cast<size_t>(length) / 2] ^= 0x55;
      return stream;
    }
    at += static_cast<size_t>(header + length);
  }
}

// A chunk whose data fails its check value is said once, in the system's words, and only that
// chunk is lost: the objects behind it, in every pass, load all the same.
TEST(Page, BadCrcIsSaidOnceAndTheChunksBehindItLoad) {
  struct Case {
    int damaged;  // PAGEDATA is chunk 0
    const char* message;
    int images, questions, buttons, editors;
  };
  // Counted from PAGEDATA as 0, the objects are chunks 1 to 5: IMAGE, TF, FCNBT, IMAGE, TERTEXT.
  // Damage to chunk 1 thus costs a.bmp but not b.bmp, which leaves one image and one of each other
  // kind.
  const Case cases[] = {
      {3, "Bad CRC on page chunk: FCNBT.", 2, 1, 0, 1},
      {1, "Bad CRC on page chunk: IMAGE.", 1, 1, 1, 1},
      {2, "Bad CRC on page chunk: TF.", 2, 0, 1, 1},
      {5, "Bad CRC on page chunk: TERTEXT.", 2, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    PageDef p = Page({ImageChunk("a.bmp"), ObjectChunk("TF"), ObjectChunk("FCNBT"), ImageChunk("b.bmp"),
                       TextChunk("behind the damage")});
    // The builder lists the page in its book but writes no file for it, which leaves the name free
    // for the altered stream added below.
    p.writeFile = false;
    coursebuilder::BookDef book = OneBook({p}, kBook);
    std::string stream;
    // The stream and the file name are both made from the page entry inside the book, so the guid
    // in the name is the one the book lists.
    ASSERT_TRUE(coursebuilder::PageFileBytes(book.pages[0], kBook, stream));
    CourseBuilder builder;
    ASSERT_TRUE(builder.AddBook(book));
    ASSERT_TRUE(builder.AddSubfile(coursebuilder::PageFileName(kBook, book.pages[0].guid), WithBadCrc(stream, c.damaged)));
    PageFixture f;
    ASSERT_TRUE(f.Open(builder));
    storagetest::MessageRecorder messages;
    CPage& page = f.Load();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(page.GetImageCount(), c.images);
    EXPECT_EQ(page.GetQuestionCount(), c.questions);
    EXPECT_EQ(page.GetButtonCount(), c.buttons);
    EXPECT_EQ(page.GetEditorCount(), c.editors);
    EXPECT_TRUE(page.IsLoaded());
  }
}

// The chunks of a stored stream as a walker of chunk headers reads them: where each starts, its
// header size (at 20) and data length (at 28), its name (at 4).
struct StoredChunk {
  size_t start, header, length;
  std::string name;
};
std::vector<StoredChunk> StoredChunksOf(const std::string& stream) {
  std::vector<StoredChunk> chunks;
  // Meant for intact streams, since the sizes are used without a check. The walk ends when fewer
  // than 64 bytes are left, the least it needs to read a header.
  for (size_t at = 0; at + 64 <= stream.size();) {
    corvane::ByteReader r(reinterpret_cast<const uint8_t*>(stream.data()) + at, 64);
    r.seek(20);
    const auto header = static_cast<size_t>(r.i32le());
    r.seek(28);
    const auto length = static_cast<size_t>(r.i32le());
    // The name is read up to its terminating zero, starting four bytes into the chunk.
    chunks.push_back({at, header, length, std::string(stream.c_str() + at + 4)});
    at += header + length;
  }
  return chunks;
}

// Writes the lowest byte first: 0x7F000000 becomes 00 00 00 7F, and -1 becomes four bytes FF. The
// cast to unsigned comes before the shift so that negative values shift in zeros.
void PutI32(std::string& bytes, size_t at, int32_t value) {
  for (size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * k)) & 0xFF);
}

// The "!" form of a page's stream: the mark, the inflated and the packed size, zlib's data.
std::string CompressedPage(const std::string& stream) {
  // compressBound gives the largest size the result can take. compress then overwrites packed with
  // the size really used, and the buffer is cut down to that.
  uLongf packed = compressBound(stream.size());
  std::string out(packed, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &packed, reinterpret_cast<const Bytef*>(stream.data()),
                     stream.size()),
            Z_OK);
  out.resize(packed);
  // Eight zero bytes hold the place of the two sizes, which are filled in at offsets 1 and 5, so
  // zlib's data starts at offset 9.
  std::string page = "!" + std::string(8, '\0') + out;
  PutI32(page, 1, static_cast<int32_t>(stream.size()));
  PutI32(page, 5, static_cast<int32_t>(packed));
  return page;
}

// A page cut short (zeros from some place on, its length kept, as a copy that was stopped leaves
// it) or with a damaged chunk header is said once, in words that name what is wrong, and every
// chunk the damage does not reach still gives its object: the walk goes on with the next chunk
// header behind the damage. Each case in the stored and the compressed form.
TEST(Page, DamagedOrCutPageIsSaidOnceAndTheChunksBehindTheDamageLoad) {
  PageDef p = Page({ImageChunk("a.bmp"), ObjectChunk("TF"), ObjectChunk("FCNBT"), ImageChunk("b.bmp"),
                     TextChunk("behind the damage")});
  p.writeFile = false;
  coursebuilder::BookDef book = OneBook({p}, kBook);
  std::string stream;
  ASSERT_TRUE(coursebuilder::PageFileBytes(book.pages[0], kBook, stream));
  const std::string pageFile = coursebuilder::PageFileName(kBook, book.pages[0].guid);
  const std::vector<StoredChunk> chunks = StoredChunksOf(stream);
  // PAGEDATA and the five objects. The helper from() below counts on this number.
  ASSERT_EQ(chunks.size(), 6u);
  // The last chunk must end exactly where the stream does: the cases that cut inside its data
  // expect a bad check value instead of a page that ends early.
  ASSERT_EQ(chunks.back().start + chunks.back().header + chunks.back().length, stream.size());

  struct Case {
    std::string label;
    std::string bytes;
    std::string message;
    std::set<size_t> lost;  // the chunks whose objects are not made
  };
  std::vector<Case> cases;
  // Overwrites with zeros and keeps the length, so the size of the sub-file gives no hint of the
  // cut.
  const auto zeroFrom = [&stream](size_t at) {
    std::string cut = stream;
    std::fill(cut.begin() + static_cast<std::ptrdiff_t>(at), cut.end(), '\0');
    return cut;
  };
  // A cut loses the chunk it hits and all behind it: from(4) is {4, 5}.
  const auto from = [](size_t k) {
    std::set<size_t> lost;
    for (size_t i = k; i < 6; ++i) lost.insert(i);
    return lost;
  };
  const std::string endsEarly = "Page data ends early: " + pageFile + ".";
  for (size_t k = 0; k < chunks.size(); ++k) {
    const StoredChunk& c = chunks[k];
    const std::string at = " of chunk " + std::to_string(k) + " " + c.name;
    // These cuts begin with chunk 1, so at least one whole chunk always stands before them.
    if (k > 0) {
      cases.push_back({"cut at the start" + at, zeroFrom(c.start), endsEarly, from(k)});
      // One byte of the four-byte size at 20 survives this cut, and one byte of the length at 28
      // survives the next. It is the lowest byte, so a length of 300 (0x012C) would read as 44.
      cases.push_back({"cut inside the header size" + at, zeroFrom(c.start + 21), endsEarly, from(k)});
      cases.push_back({"cut inside the data length" + at, zeroFrom(c.start + 29), endsEarly, from(k)});
    }
    // Cut inside the last chunk's data, the page still ends where that chunk says: only its data
    // is wrong.
    cases.push_back({"cut inside the data" + at, zeroFrom(c.start + c.header + c.length / 2),
                     k + 1 < chunks.size() ? endsEarly : "Bad CRC on page chunk: " + c.name + ".", from(k)});
    const std::string badLength = "Bad length on page chunk: " + c.name + ".";
    for (size_t field : {size_t{20}, size_t{28}}) {
      const int32_t stored = static_cast<int32_t>(field == 20 ? c.header : c.length);
      // A little too much, a little too little, nothing, negative, and far past the end of the
      // stream. In each case only chunk k is expected to be lost, so the next header has to be
      // found without trusting this chunk's sizes.
      for (int32_t value : {stored + 8, stored - 8, 0, -1, 0x7F000000}) {
        if (field == 28 && value == 0) continue;  // an empty chunk fails its check value: below
        std::string damaged = stream;
        PutI32(damaged, c.start + field, value);
        cases.push_back({(field == 20 ? "header size " : "data length ") + std::to_string(value) + at, damaged,
                         badLength, {k}});
      }
    }
    std::string noMark = stream;
    // The name at offset 4 is untouched, so the message can still tell which chunk it was.
    noMark[c.start + 2] = 'X';
    cases.push_back({"no chunk mark" + at, noMark, "Bad header on page chunk: " + c.name + ".", {k}});
    std::string badCrc = stream;
    // Changes the stored check value and not the data; the message is the same as for damaged
    // data.
    badCrc[c.start + 40] ^= 0x5A;
    cases.push_back({"check value" + at, badCrc, "Bad CRC on page chunk: " + c.name + ".", {k}});
  }

  // Chunk 0 gives 12 cases and each of the other five gives 15, which makes 87, and every one is
  // loaded both stored and compressed. The scoped trace names the case, as the checks below carry
  // no label.
  for (const Case& c : cases) {
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(c.label + (compressed ? " (compressed)" : ""));
      CourseBuilder builder;
      ASSERT_TRUE(builder.AddBook(book));
      ASSERT_TRUE(builder.AddSubfile(pageFile, compressed ? CompressedPage(c.bytes) : c.bytes));
      PageFixture f;
      ASSERT_TRUE(f.Open(builder));
      storagetest::MessageRecorder messages;
      CPage& page = f.Load();
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
      int32_t images = 0, questions = 0, buttons = 0, editors = 0;
      // Works out the expected counts from the chunks that are not lost; each comparison adds 1 or
      // 0. With chunks 3 to 5 lost, one image and one question remain, and no button or text box.
      // PAGEDATA matches none of the names.
      for (size_t k = 0; k < chunks.size(); ++k) {
        if (c.lost.count(k)) continue;
        images += chunks[k].name == "IMAGE";
        questions += chunks[k].name == "TF";
        buttons += chunks[k].name == "FCNBT";
        editors += chunks[k].name == "TERTEXT";
      }
      EXPECT_EQ(page.GetImageCount(), images);
      EXPECT_EQ(page.GetQuestionCount(), questions);
      EXPECT_EQ(page.GetButtonCount(), buttons);
      EXPECT_EQ(page.GetEditorCount(), editors);
      EXPECT_TRUE(page.IsLoaded());
    }
  }
}

// The stream with the stored capacity field of every chunk set to what capacity() makes of the
// chunk's data length.
template <class F>
std::string WithCapacities(std::string stream, F capacity) {
  // Steps by header size and data length, neither of which is changed, so writing a new capacity
  // does not disturb the walk.
  for (size_t at = 0; at + CDataChunk::kHeaderImageSize <= stream.size();) {
    corvane::ByteReader r(reinterpret_cast<const uint8_t*>(stream.data()) + at, stream.size() - at);
    r.seek(CDataChunk::kHeaderSize);
    const int32_t header = r.i32le();
    r.seek(CDataChunk::kDataLength);
    const int32_t length = r.i32le();
    // Without this a header size of zero with no data would keep the loop at the same place for
    // good.
    if (header <= 0) break;
    const uint32_t value = static_cast<uint32_t>(capacity(length));
    for (size_t k = 0; k < 4; ++k) stream[at + CDataChunk::kCapacity + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    at += static_cast<size_t>(header) + static_cast<size_t>(length);
  }
  return stream;
}

TEST(Page, ChunkBufferIsNeverSmallerThanItsData) {
  // The capacity a chunk was stored with is only room to grow: a page whose chunks claim less
  // room than their data (or absurdly much) loads exactly as the intact page does.
  PageDef p = Page({ImageChunk("title.bmp", 10, 20), TextChunk("Hello~`!@#$%^&{\\rtf1}", 40, 40)});
  // The page file is added by hand for each case, with the capacities rewritten.
  p.writeFile = false;
  coursebuilder::BookDef book = OneBook({p}, kBook);
  std::string stream;
  ASSERT_TRUE(coursebuilder::PageFileBytes(book.pages[0], kBook, stream));
  struct Case {
    const char* label;
    int32_t (*capacity)(int32_t length);
  };
  const Case cases[] = {
      {"as stored", [](int32_t length) { return length; }},
      {"zero", [](int32_t) { return 0; }},
      {"one byte short", [](int32_t length) { return length - 1; }},
      {"negative", [](int32_t) { return -64; }},
      {"huge", [](int32_t) { return 0x7FFFFFF0; }},
  };
  // Filled by the first case, whose capacities equal the data lengths, and compared with by the
  // others. That case therefore has to stay first in the table.
  std::vector<std::string> intact;
  for (const Case& c : cases) {
    CourseBuilder builder;
    ASSERT_TRUE(builder.AddBook(book));
    ASSERT_TRUE(builder.AddSubfile(coursebuilder::PageFileName(kBook, book.pages[0].guid),
                                   WithCapacities(stream, c.capacity)));
    PageFixture f;
    ASSERT_TRUE(f.Open(builder));
    storagetest::MessageRecorder messages;
    CPage& page = f.Load();
    EXPECT_TRUE(messages.Texts().empty()) << c.label;
    ASSERT_EQ(page.GetImageCount(), 1) << c.label;
    ASSERT_EQ(page.GetEditorCount(), 1) << c.label;
    EXPECT_EQ(page.GetImage(0)->m_strFileName, "title.bmp") << c.label;
    // The rest of the stored text, from the end marker on, belongs to the formatted document and
    // is not part of the plain text.
    EXPECT_EQ(page.GetPlainText(), "Hello") << c.label;
    const CDataChunk& text = page.GetEditor(0)->GetDataChunk();
    EXPECT_GE(text.GetCapacity(), text.GetDataLength()) << c.label;
    if (intact.empty())
      intact = Describe(page);
    else
      EXPECT_EQ(Describe(page), intact) << c.label;
  }
}

TEST(Page, TemplateTextOfThePage) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({ImageChunk("C:\\media\\title.bmp")})}));
  CNavObjBase* book = f.books.GetAt(0);
  // This page has no view and Load is not called on it, so the template text cannot depend on
  // objects having been made.
  CPage page(nullptr, book, book->GetPageGuid(0), book->GetPageFileName(0), &f.doc.GetCourseFile(), kBook);
  std::string path = testenv::MakeTempDir("template") + "/page.txt";
  CFile out;
  ASSERT_TRUE(out.Open(path, CFile::modeCreate | CFile::modeWrite));
  ASSERT_TRUE(page.WriteTemplateText(&out, 2, 0));
  // Closed before the file is read back, so that all the text has reached it.
  out.Close();
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A search from the right that may start no later than position 0 finds the text only at the
  // very beginning.
  EXPECT_EQ(text.rfind("  OBJECT:PAGE\n  {\n", 0), 0u) << text;
  size_t data = text.find("OBJECT:PAGEDATA");
  size_t image = text.find("OBJECT:IMAGE");
  EXPECT_NE(data, std::string::npos);
  EXPECT_NE(image, std::string::npos);
  EXPECT_LT(data, image);
  EXPECT_NE(text.find("\"title.bmp\""), std::string::npos) << "media names keep only their file name";
  EXPECT_EQ(text.substr(text.size() - 6), "  };\n\n");
}

TEST(Page, BackgroundAndSkippedChunks) {
  // The value in record 17001 is read back as m_values[0], which tells the two gradients of a case
  // apart.
  auto gradient = [](int32_t first) {
    CDataChunk c = ObjectChunk("GRADIENT");
    c.SetInt(17001, first);
    return c;
  };
  CDataChunk background = ObjectChunk("BKGIMG");
  background.SetString(25, "back.bmp");
  struct Case {
    const char* label;
    std::vector<CDataChunk> chunks;
    bool hasImage;
    int32_t gradientValue;  // -1: no gradient window
  };
  // A second gradient is ignored, but a background of the other kind replaces the one before it:
  // the gradient gives way to a later image, and the image to a later gradient. The last case
  // stores chunks that make no object and show no message.
  const Case cases[] = {
      {"two gradients: the second is ignored", {gradient(11), gradient(22)}, false, 11},
      {"background image after a gradient", {gradient(11), background}, true, -1},
      {"gradient after a background image", {background, gradient(33)}, false, 33},
      {"web widget and unknown chunks", {ObjectChunk("WEBWIDGET"), ObjectChunk("ODDTHING")}, false, -1},
  };
  for (const Case& c : cases) {
    PageFixture f;
    ASSERT_TRUE(f.Open({Page(c.chunks)}));
    storagetest::MessageRecorder messages;
    CPage& page = f.Load();
    EXPECT_TRUE(messages.boxes.empty()) << c.label;
    EXPECT_EQ(page.GetBackgroundImage() != nullptr, c.hasImage) << c.label;
    EXPECT_EQ(page.GetGradient() ? page.GetGradient()->m_values[0] : -1, c.gradientValue) << c.label;
    EXPECT_EQ(page.HasBackgroundWindow(), c.hasImage || c.gradientValue != -1) << c.label;
    EXPECT_EQ(page.GetQuestionCount(), 0) << c.label;
    // Only the background's window is left (at the bottom, over the client area).
    ASSERT_EQ(f.maker.stack.size(), page.HasBackgroundWindow() ? 1u : 0u) << c.label;
    if (c.hasImage) {
      EXPECT_FALSE(f.maker.stack[0]->enabled) << "a background image takes no input";
      EXPECT_EQ(f.maker.stack[0]->rect, CRect(0, 0, 640, 480));
      EXPECT_EQ(page.GetBackgroundImage()->GetDataChunk().GetName(), "BKGIMG");
      EXPECT_EQ(page.GetBackgroundImage()->m_strFileName, "back.bmp");
    }
  }
}

TEST(Page, ObjectTablesStopAtTheirLimits) {
  struct Case {
    std::string chunk;
    int stored;
    int32_t (CPage::*count)() const;
    int created;
    const char* message;
  };
  // One chunk more than the limit is stored, which gives one message and leaves the earlier
  // objects in place. The last case stores exactly 49 buttons, the most a page takes, and must
  // stay silent.
  const Case cases[] = {
      {"IMAGE", 26, &CPage::GetImageCount, 25, "Too Many Images."},
      {"VIDEO", 26, &CPage::GetVideoCount, 25, "Too Many Videos."},
      {"FCNBT", 50, &CPage::GetButtonCount, 49, "Can't add any more function buttons."},
      {"TERTEXT", 20, &CPage::GetEditorCount, 19, "Too Many Text Edit Windows"},
      {"MC", 26, &CPage::GetQuestionCount, 25, "Too Many Questions."},
      {"FCNBT", 49, &CPage::GetButtonCount, 49, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<CDataChunk> chunks;
    for (int i = 0; i < c.stored; ++i) {
      CDataChunk chunk = ObjectChunk(c.chunk, i, i);
      // Gives each object a media name of its own. The images need one with an accepted extension,
      // or they would be refused before the table is full.
      chunk.SetString(25, "m" + std::to_string(i) + ".bmp");
      chunks.push_back(chunk);
    }
    PageFixture f;
    ASSERT_TRUE(f.Open({Page(chunks)}));
    storagetest::MessageRecorder messages;
    CPage& page = f.Load();
    EXPECT_EQ((page.*c.count)(), c.created) << c.chunk;
    EXPECT_EQ(messages.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
        << c.chunk;
  }
}

// Upper and lower case count the same, and a dot in a folder name does not count: "dir.gif\\logo"
// has no extension. "photo.jpeg" is refused although "PHOTO.JPG" passes. A refused image gives one
// message and no object.
TEST(Page, ImageFileTypes) {
  struct Case {
    const char* file;
    bool accepted;
  };
  // Whole extensions only: a name with none, or with a piece of one, or with one that merely
  // holds a listed one, is no picture. An image naming no file is made without a picture.
  const Case cases[] = {{"photo.jpeg", false}, {"PHOTO.JPG", true},  {"C:\\media\\scan.Tif", true},
                        {"clip.avi", false},   {"plot.plt", true},   {"logo", false},
                        {"logo.g", false},     {"logo.", false},     {"logo.if", false},
                        {"logo.gif;", false},  {"logo.png;.b", false}, {"dir.gif\\logo", false},
                        {"logo.bmp", true},    {"logo.pcx", true},   {"logo.wmf", true},
                        {"logo.gif", true},    {"logo.png", true},   {"", true}};
  for (const Case& c : cases) {
    PageFixture f;
    ASSERT_TRUE(f.Open({Page({ImageChunk(c.file)})}));
    storagetest::MessageRecorder messages;
    CPage& page = f.Load();
    EXPECT_EQ(page.GetImageCount(), c.accepted ? 1 : 0) << c.file;
    EXPECT_EQ(messages.Texts(),
              c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"Invalid Media Type"})
        << c.file;
  }
}

// The "!" form with the given sizes and packed bytes.
std::string CompressedForm(uint32_t unpacked, uint32_t packed, const std::string& data) {
  // The sizes are written as given, lowest byte first, and are not compared with the data, so a
  // case can state sizes that do not fit its bytes.
  std::string out = "!";
  for (uint32_t v : {unpacked, packed})
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
  return out + data;
}

TEST(Page, DamagedCompressedPagesAreReportedAndLeftUnloaded) {
  PageDef p = Page({ImageChunk("a.bmp")});
  std::string stream;
  ASSERT_TRUE(coursebuilder::PageFileBytes(p, kBook, stream));
  // Drops the mark and the two four-byte sizes, nine bytes in all, and keeps zlib's data for the
  // cases to wrap again.
  std::string packed = coursebuilder::CompressPageStream(stream).substr(9);
  const uint32_t u = static_cast<uint32_t>(stream.size());
  const uint32_t c = static_cast<uint32_t>(packed.size());
  struct Case {
    const char* label;
    // The literal of the "sizes cut short" case ends at its zero byte, so that sub-file holds two
    // bytes, less than the nine that the mark and the sizes take.
    std::string bytes;
    bool loads;
  };
  const Case cases[] = {
      {"intact", CompressedForm(u, c, packed), true},
      {"packed size past the sub-file", CompressedForm(u, c + 100, packed), false},
      {"inflates to fewer bytes", CompressedForm(u + 10, c, packed), false},
      {"inflates to more bytes", CompressedForm(u - 10, c, packed), false},
      {"not a zlib stream", CompressedForm(u, c, std::string(packed.size(), 'x')), false},
      {"a size no stream can reach", CompressedForm(0xFFFFFFF0u, c, packed), false},
      {"sizes cut short", "!\x10\x00", false},
      // Small enough a size for no bytes, but no zlib stream is empty.
      {"no packed bytes", CompressedForm(10, 0, ""), false},
      // A real stream, but of more than any page holds: refused before its buffer is made.
      {"inflates past the ceiling",
       coursebuilder::CompressPageStream(std::string(CPage::kMaxInflatedPageBytes + 1, '\0')), false},
  };
  for (const Case& k : cases) {
    PageDef entry = p;
    entry.writeFile = false;
    coursebuilder::BookDef book = OneBook({entry}, kBook);
    CourseBuilder builder;
    ASSERT_TRUE(builder.AddBook(book));
    std::string name = coursebuilder::PageFileName(kBook, book.pages[0].guid);
    ASSERT_TRUE(builder.AddSubfile(name, k.bytes));
    PageFixture f;
    ASSERT_TRUE(f.Open(builder));
    storagetest::MessageRecorder messages;
    CPage& page = f.Load();
    EXPECT_EQ(page.IsLoaded(), k.loads) << k.label;
    EXPECT_EQ(page.GetImageCount(), k.loads ? 1 : 0) << k.label;
    // However the data is damaged, there is one message, and it names the page file. Nothing is
    // loaded in part.
    EXPECT_EQ(messages.Texts(), k.loads ? std::vector<std::string>{}
                                        : std::vector<std::string>{"Bad compressed page: " + name + "."})
        << k.label;
  }
}

// An object chunk whose first variable record has an unknown version: the page's passes, the
// object's own chunk copied from it and all their look-ups meet it, and it is shown once, with
// one dump; the object is still made, with what it could read.
TEST(Page, DamagedVariableRecordIsReportedOncePerLoad) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({coursebuilder::WithBadVersionFirst(ImageChunk("a.bmp"), 1)})}));
  // Loading twice shows that the report is held back within one load only: the second page reports
  // the same chunk again. The recorder is made anew each time so that the counts start from zero.
  for (int load = 1; load <= 2; ++load) {
    storagetest::MessageRecorder messages;
    CPage& page = f.Load();
    EXPECT_TRUE(page.IsLoaded());
    EXPECT_EQ(page.GetImageCount(), 1);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Invalid Variable Version"})) << "load " << load;
    EXPECT_EQ(messages.dumps.size(), 1u) << "load " << load;
  }
}

TEST(Page, MissingPageFile) {
  PageDef p;
  // The book lists the page, but the course holds no sub-file of that name.
  p.writeFile = false;
  PageFixture f;
  ASSERT_TRUE(f.Open({p}));
  storagetest::MessageRecorder messages;
  CPage& page = f.Load();
  EXPECT_FALSE(page.IsLoaded());
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Can't open " + page.GetPageFileName() + "."}));
}

TEST(Page, PageOfAnEntryThatIsNotThereShowsNothing) {
  // A book without pages gives its "first page" an empty file name: there is nothing to open
  // and nothing to report.
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({ImageChunk("a.bmp")})}));
  CNavObjBase* book = f.books.GetAt(0);
  // The book has one page, so index 1 is already past the end and gives the empty name.
  ASSERT_EQ(book->GetPageFileName(1), "");
  storagetest::MessageRecorder messages;
  CPage page(&f.view, book, CGuid(), book->GetPageFileName(1), &f.doc.GetCourseFile(), -1);
  page.Load();
  EXPECT_FALSE(page.IsLoaded());
  EXPECT_EQ(page.GetImageCount(), 0);
  EXPECT_TRUE(messages.Texts().empty());
}

// One object takes the foreground palette and has the flag 0; the others on the page get 1. The
// choice goes by kind, first image, then video, then background image, then gradient. In
// "background and video" the video therefore has 0 and the background 1, although the background
// is stored first.
TEST(Page, PalettePriority) {
  CDataChunk background = ObjectChunk("BKGIMG");
  CDataChunk video = ObjectChunk("VIDEO");
  struct Case {
    const char* label;
    std::vector<CDataChunk> chunks;
    std::vector<int> images;  // palette-background flag per image
    int video, background, gradient;  // -1: absent
  };
  const Case cases[] = {
      {"image and gradient", {ImageChunk("a.bmp"), ObjectChunk("GRADIENT")}, {0}, -1, -1, 1},
      {"gradient alone", {ObjectChunk("GRADIENT")}, {}, -1, -1, 0},
      {"video alone", {video}, {}, 0, -1, -1},
      {"background and video", {background, video}, {}, 0, 1, -1},
      {"two images and a video", {ImageChunk("a.bmp"), ImageChunk("b.bmp"), video}, {0, 1}, 1, -1, -1},
  };
  for (const Case& c : cases) {
    PageFixture f;
    ASSERT_TRUE(f.Open({Page(c.chunks)}));
    CPage& page = f.Load();
    std::vector<int> images;
    for (int32_t i = 0; i < page.GetImageCount(); ++i) images.push_back(page.GetImage(i)->m_bPaletteBackground);
    EXPECT_EQ(images, c.images) << c.label;
    EXPECT_EQ(page.GetVideo(0) ? page.GetVideo(0)->m_bPaletteBackground : -1, c.video) << c.label;
    EXPECT_EQ(page.GetBackgroundImage() ? page.GetBackgroundImage()->m_bPaletteBackground : -1, c.background)
        << c.label;
    EXPECT_EQ(page.GetGradient() ? page.GetGradient()->m_bPaletteBackground : -1, c.gradient) << c.label;
  }
}

TEST(Page, FailedWindowCreationSkipsTheObject) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({ImageChunk("a.bmp"), ImageChunk("b.bmp"), TextChunk("x"), TextChunk("y")})}));
  storagetest::MessageRecorder messages;
  // The maker refuses the next window and then works again. The image a.bmp is dropped, and b.bmp
  // takes slot 0, so no gap is left in the table.
  f.maker.refuse = 1;
  CPage& page = f.Load();
  EXPECT_EQ(page.GetImageCount(), 1);
  EXPECT_EQ(page.GetImage(0)->m_strFileName, "b.bmp");
  // Set again because the first refusal used it up. The inserted box must not join the two that
  // were loaded.
  f.maker.refuse = 1;
  page.InsertEditor(0, 0, 0, 10, 10, 0);
  EXPECT_EQ(page.GetEditorCount(), 2);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Can't create image window.", "Editor Creation Failed."}));
}

TEST(Page, TextBoxCaptionsAndRemoval) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({TextChunk("a"), TextChunk("b"), TextChunk("c")})}));
  CPage& page = f.Load();
  ASSERT_EQ(page.GetEditorCount(), 3);
  // Each box is renumbered before the next one counts: the last has no caption yet.
  EXPECT_EQ(page.GetEditor(0)->m_strName, "0");
  EXPECT_EQ(page.GetEditor(1)->m_strName, "1");
  EXPECT_EQ(page.GetEditor(2)->m_strName, "");
  // A box that does not belong to the page is not found, and the page keeps all its boxes.
  CEditor outside(nullptr, nullptr);
  EXPECT_FALSE(page.RemoveEditor(&outside));
  EXPECT_EQ(page.GetEditorCount(), 3);
  // The pointer is kept to show that the boxes behind a removed one move down a slot without being
  // made anew: the third box goes from slot 2 to slot 1 and is then captioned "1".
  CEditor* third = page.GetEditor(2);
  EXPECT_TRUE(page.RemoveEditor(page.GetEditor(0)));
  EXPECT_EQ(page.GetEditorCount(), 2);
  EXPECT_EQ(page.GetEditor(1), third);
  EXPECT_EQ(third->m_strName, "1");
  EXPECT_EQ(third->GetWindowText(), "1");
  EXPECT_EQ(page.GetEditor(2), nullptr);
  // The box handed in is the one marked as selected, in addition to its number.
  page.RenumberEditors(third);
  EXPECT_EQ(third->m_strName, "1 - Selected");
}

// A text box that notes what is done to it and, once the page is known, the page's box count and
// the first box's caption at that moment.
struct NotingTextBox : CEditor {
  using CEditor::CEditor;
  // Static because the page makes the boxes through the factory and the test has no hold on them
  // while they are made. All boxes share the two, so they are reset before each use.
  static inline CPage* page = nullptr;
  static inline std::vector<std::string> noted;
  void Note(const char* what) {
    if (!page) {
      noted.push_back(what);
      return;
    }
    CEditor* first = page->GetEditor(0);
    noted.push_back(std::string(what) + " count " + std::to_string(page->GetEditorCount()) + " first [" +
                    (first ? first->m_strName : std::string("-")) + "]");
  }
  BOOL UpdateDataChunk(BOOL save, BOOL flag) override {
    // Noted before the base class runs, so an entry shows the page as it was when the call
    // arrived.
    Note(save ? "write" : "read");
    return CEditor::UpdateDataChunk(save, flag);
  }
  void ShowEditor(int command) override {
    Note("show");
    CEditor::ShowEditor(command);
  }
};

// An inserted box writes its values into its chunk (and an interactive insert reads them back and
// shows the box) before it joins the page's boxes and they are renumbered, all inside the insert's
// trace bracket; a box read from the page is made without writing anything into its chunk, which
// the stored one replaces.
TEST(Page, InsertedTextBoxIsWrittenBeforeItJoinsThePage) {
  // The maker and the noted page go back as they were however the test ends, so that a failed
  // check here does not change what later tests of the program make.
  struct Restore {
    // A copy of the maker taken before it is replaced. The struct is declared ahead of the fixture
    // and so is destroyed after it, when the page and its boxes are gone.
    std::function<std::unique_ptr<CEditor>(CModelView*, CPmtFile*)> editor = GetPageObjectFactories().editor;
    ~Restore() {
      GetPageObjectFactories().editor = editor;
      NotingTextBox::page = nullptr;
    }
  } restore;
  GetPageObjectFactories().editor = [](CModelView* view, CPmtFile* pmt) {
    return std::make_unique<NotingTextBox>(view, pmt);
  };
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({TextChunk("a")})}));
  // Null during the load, as the page is not known until Load returns; the entries then hold just
  // the name of the call.
  NotingTextBox::page = nullptr;
  NotingTextBox::noted.clear();
  CPage& page = f.Load();
  NotingTextBox::page = &page;
  // A stored box is read and shown but not written, so its chunk stays as the page file gave it.
  EXPECT_EQ(NotingTextBox::noted, (std::vector<std::string>{"read", "show"}));
  // Listened to from here on: the course's making and loading trace more than a monitor's queue
  // holds.
  const std::string path = testenv::MakeTempDir("editor-trace") + "/monitor";
  testing_support::TestMonitor monitor(path);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&path);
  // The traces of the insert bracket and of the chunk's buffer, in order.
  auto traced = [&monitor] {
    std::vector<std::string> texts;
    // Takes what is waiting until the queue is empty and keeps only the two kinds of trace that
    // matter here, so other traces do not upset the comparison.
    while (std::optional<std::string> text = monitor.ReceiveText())
      if (text->find("InsertEditor") != std::string::npos || text->find("ExpandBuffer") != std::string::npos)
        texts.push_back(*text);
    return texts;
  };
  // Throws away what has arrived so far, so that the first case sees only its own traces.
  traced();
  const std::vector<std::string> bracket{"-[ Editor::InsertEditor()", "-[ CDataChunk::ExpandBuffer",
                                         "]- CDataChunk::ExpandBuffer", "]- Editor::InsertEditor()"};
  struct Case {
    BOOL interactive;
    std::vector<std::string> noted;
  };
  // The first insert still finds the loaded box alone and without a caption. Once the new box has
  // joined, the renumbering has named the first one "0", which is why the second insert notes a
  // count of 2 and [0]. Being not interactive, it writes and neither reads back nor shows.
  const Case cases[] = {
      {1, {"write count 1 first []", "read count 1 first []", "show count 1 first []"}},
      {0, {"write count 2 first [0]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interactive);
    NotingTextBox::noted.clear();
    ASSERT_NE(page.InsertEditor(c.interactive, 5, 6, 70, 80, 0), nullptr);
    EXPECT_EQ(NotingTextBox::noted, c.noted);
    EXPECT_EQ(traced(), bracket);
  }
  EXPECT_EQ(page.GetEditorCount(), 3);
  EXPECT_EQ(page.GetEditor(1)->m_strName, "1");
}

TEST(Page, DroppedFilesGoToTheirObjectKind) {
  struct Case {
    const char* file;
    BOOL result;
    int images, videos, buttons, editors;
  };
  // The text file gives 0 although a text box is made, so the result does not tell whether the
  // page changed. The archive gives 0 as well and makes nothing. A sound becomes a button whose
  // action plays no part in the counts and is checked separately.
  const Case cases[] = {
      {"movie.qt", 1, 0, 1, 0, 0},      {"MOVIE.Qt", 1, 0, 1, 0, 0}, {"scan.tif", 1, 1, 0, 0, 0},
      {"photo.JPG", 1, 1, 0, 0, 0},     {"sound.wav", 1, 0, 0, 1, 0}, {"notes.txt", 0, 0, 0, 0, 1},
      {"archive.zip", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PageFixture f;
    ASSERT_TRUE(f.Open({Page({})}));
    CPage& page = f.Load();
    EXPECT_EQ(page.OpenMediaFile(30, 40, c.file), c.result) << c.file;
    EXPECT_EQ(page.GetImageCount(), c.images) << c.file;
    EXPECT_EQ(page.GetVideoCount(), c.videos) << c.file;
    EXPECT_EQ(page.GetButtonCount(), c.buttons) << c.file;
    EXPECT_EQ(page.GetEditorCount(), c.editors) << c.file;
    if (c.buttons) {
      EXPECT_EQ(page.GetButton(0)->m_action.m_nActionId, 4);
      EXPECT_EQ(page.GetButton(0)->m_action.m_strMedia, c.file);
      EXPECT_EQ(page.GetButton(0)->GetWindowRect().left, 30);
    }
  }
  // A file that cannot be copied into the course makes nothing.
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({})}));
  CPage& page = f.Load();
  // From here the view reports that the copy failed; the page must then not keep an object for a
  // file that the course does not hold.
  f.view.copyResult = 0;
  EXPECT_EQ(page.OpenMediaFile(0, 0, "photo.gif"), 0);
  EXPECT_EQ(page.GetImageCount(), 0);
}

TEST(Page, MediaThatMustBeStoredInTheCourse) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({})}));
  CPage& page = f.Load();
  const std::string dir = testenv::MakeTempDir("media");
  const std::string small = dir + "/small.wav", large = dir + "/large.avi";
  std::ofstream(small, std::ios::binary) << std::string(1000, 'a');
  // Three megabytes are over the limit for media kept inside the course, while the thousand bytes
  // above are well under it.
  std::ofstream(large, std::ios::binary) << std::string(3 * 1024 * 1024, 'b');
  struct Case {
    const char* label;
    std::string file;
    BOOL freeSpace;
    int copyResult;
    const char* answers;
    int result;
    std::vector<std::string> messages;
    size_t copies;
  };
  const std::string tooLarge = "This Media is too large to fit into VCC.\nPress OK to mark it for expansion.";
  // A result of 1 means the file is now in the course, 2 that it is not. The copies column tells
  // how far the check got: only the two cases that reach the view's copy count one. After "ok" to
  // the first box a second one follows, so that case needs two answers.
  const Case cases[] = {
      {"missing file", dir + "/none.wav", 1, 1, "", 2, {}, 0},
      {"no room by the view's check", small, 0, 1, "", 2, {}, 0},
      {"stored through the copy", small, 1, 1, "", 1, {}, 1},
      {"copy refused", small, 1, 2, "", 2, {}, 1},
      {"too large, cancelled", large, 1, 1, "cancel", 2, {tooLarge}, 0},
      {"too large, marked for expansion",
       large,
       1,
       1,
       "ok,ok",
       2,
       {tooLarge, "The VCC has been marked for expansion.\nYou must now close and reopen this course."},
       0},
  };
  for (const Case& c : cases) {
    f.view.freeSpace = c.freeSpace;
    f.view.copyResult = c.copyResult;
    // All cases share one view, so the copies of the case before must be cleared.
    f.view.copies.clear();
    std::vector<std::string> texts;
    std::vector<std::string> answers;
    // Splits the list at its commas: "ok,ok" gives an answer from position 0 and one from position
    // 3, then ends. An empty list gives none.
    for (size_t at = 0; *c.answers && at != std::string::npos;) {
      size_t comma = std::string(c.answers).find(',', at);
      answers.push_back(std::string(c.answers).substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      at = comma == std::string::npos ? comma : comma + 1;
    }
    size_t next = 0;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    // The automatic answer is switched off for the call so that the presenter below is asked, and
    // set back to "default" afterwards for the tests that follow.
    platform::autoanswer::Reset();
    platform::SetMessageBoxPresenter([&](const platform::MessageBoxRequest& r) {
      texts.push_back(r.text);
      // Once the answers are used up, a box gets its default button, so an unexpected box shows up
      // in the texts and does not stop the test.
      return next < answers.size() ? platform::ButtonFromName(answers[next++]) : platform::DefaultButtonOf(r.type);
    });
    EXPECT_EQ(page.CheckMediaFits(c.file), c.result) << c.label;
    platform::SetMessageBoxPresenter(nullptr);
    ::setenv("CORVANE_AUTO_ANSWER", "default", 1);
    platform::autoanswer::Reset();
    EXPECT_EQ(texts, c.messages) << c.label;
    EXPECT_EQ(f.view.copies.size(), c.copies) << c.label;
  }
}

TEST(Page, QueryNewPaletteGoesToTheFirstObjectOnly) {
  struct Recording : CFunctionButton {
    using CFunctionButton::CFunctionButton;
    // Only notes the message and does not pass it to the base class.
    void OnPaletteMessage(uint32_t message, uintptr_t) override { messages.push_back(message); }
    std::vector<uint32_t> messages;
  };
  GetPageObjectFactories().functionButton = [](CModelView* view, int32_t id, const std::string& media) {
    return std::make_unique<Recording>(view, id, media);
  };
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({ObjectChunk("FCNBT"), ObjectChunk("FCNBT"), ObjectChunk("FCNBT")})}));
  CPage& page = f.Load();
  // The page has no images, videos or background, so the first button is the first object there is
  // and gets the query.
  page.OnQueryNewPalette();
  GetPageObjectFactories().functionButton = nullptr;
  std::vector<std::vector<uint32_t>> got;
  // The cast holds because the factory above made every button of this page.
  for (int32_t i = 0; i < page.GetButtonCount(); ++i) got.push_back(static_cast<Recording*>(page.GetButton(i))->messages);
  EXPECT_EQ(got, (std::vector<std::vector<uint32_t>>{
                     {WM_QUERYNEWPALETTE}, {WM_PALETTECHANGED}, {WM_PALETTECHANGED}}));
}

TEST(Page, PlainTextOfTheTextBoxes) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({TextChunk("Hello ~`!@#$%^&{\\rtf}"), TextChunk("no marker"), TextChunk("World~`!@#$%^&")})}));
  CPage& page = f.Load();
  // The second box has no end marker and adds nothing. The space between the words is part of the
  // first box's text, as no separator is put in.
  EXPECT_EQ(page.GetPlainText(), "Hello World");
  EXPECT_FALSE(page.SpellCheckEditors()) << "the text box's spell check never passes";
}

TEST(Page, AnswerSelectionWithoutQuestionsDoesNothing) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({TextChunk("x")})}));
  CPage& page = f.Load();
  storagetest::MessageRecorder messages;
  // With no questions the loops are not entered, so not even the message about an answer that
  // cannot be found appears.
  page.SelectAnswerByText("Q", "A");
  EXPECT_EQ(page.GetAnswerScriptName("Q", "A"), "");
  EXPECT_TRUE(messages.boxes.empty());
}

TEST(Page, LayoutChangeRestacksTheObjects) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({TextChunk("over", 10, 10), ImageChunk("a.bmp", 0, 0), ObjectChunk("FCNBT"),
                            ObjectChunk("MC")})}));
  CPage& page = f.Load();
  // Something raised the image over the text box that overlaps it.
  page.GetImage(0)->SetWindowPos(ZOrder::Top);
  // The back of the recorded stack is the topmost window, so the expected order further down reads
  // from bottom to top.
  ASSERT_EQ(f.maker.stack.back()->kindName, "Image");
  page.BringObjectsToTop();
  std::vector<std::string> order;
  for (auto* w : f.maker.stack) order.push_back(w->kindName);
  EXPECT_EQ(order, (std::vector<std::string>{"Image", "Function Button", "Multiple Choice", "Text Box"}));
}

TEST(Page, QuestionHostClampsItsRectangle) {
  struct Case {
    int32_t x, y, w, h;
    CRect expected;
  };
  // A negative position becomes 10 and a negative width 200. Sizes of 0 and 24 are raised to 25,
  // while 25 and 1280 are kept. A height of 1281 is too much and becomes 400, so the last
  // rectangle ends at 8 + 400 = 408.
  const Case cases[] = {
      {-3, 5, -1, 24, CRect(10, 5, 210, 30)},
      {0, -1, 0, 25, CRect(0, 10, 25, 35)},
      {7, 8, 1280, 1281, CRect(7, 8, 1287, 408)},
  };
  for (const Case& c : cases) {
    PageFixture f;
    ASSERT_TRUE(f.Open({Page({ObjectChunk("MMC", c.x, c.y, c.w, c.h)})}));
    CPage& page = f.Load();
    ASSERT_EQ(page.GetQuestionCount(), 1);
    EXPECT_EQ(page.GetQuestion(0)->GetWindowRect(), c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(page.GetQuestion(0)->m_nKind, kQuestionMultipleMultiple);
    EXPECT_EQ(page.GetQuestion(0)->m_nBookId, kBook);
  }
}

TEST(Page, QuestionHostCursorFeedback) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({ObjectChunk("MC", 40, 30, 200, 100)})}));
  CPage& page = f.Load();
  ASSERT_EQ(page.GetQuestionCount(), 1);
  CQuestionBase& host = *page.GetQuestion(0);
  // Handles of 12 pixels inside the loaded rectangle (0, 0, 200, 100).
  struct Case {
    CPoint point;
    bool overChild;
    int32_t trackable;
    int expected;
  };
  // The corner handle at the lower right covers 188 to 200 across and 88 to 100 down, so (197, 97)
  // hits it; the one in the middle of the top edge lies around x = 100. With tracking off, every
  // point gives -1, even on a handle.
  const Case cases[] = {
      {{2, 2}, false, 1, CRectTracker::hitTopLeft},
      {{197, 97}, true, 1, CRectTracker::hitBottomRight},  // a handle wins over a child window
      {{100, 2}, false, 1, CRectTracker::hitTop},
      {{2, 50}, true, 1, CRectTracker::hitLeft},
      {{100, 50}, false, 1, CRectTracker::hitMiddle},
      {{100, 50}, true, 1, -1},  // over the question window: its own cursor
      {{250, 50}, false, 1, -1},  // outside the host
      {{2, 2}, false, 0, -1},
      {{100, 50}, false, 0, -1},
  };
  for (const Case& c : cases) {
    host.m_nTrackable = c.trackable;
    EXPECT_EQ(host.CursorCodeAt(c.point, c.overChild), c.expected)
        << c.point.x << "," << c.point.y << " child " << c.overChild << " trackable " << c.trackable;
  }
  EXPECT_EQ(host.Tracker().m_rect, CRect(0, 0, 200, 100));
}

TEST(Page, MediaFileNamesOfTheChunks) {
  CDataChunk video = ObjectChunk("VIDEO");
  video.SetString(25, "clip.avi");
  // The empty name must not appear in the result, which goes straight from record 25 to record 27.
  video.SetString(26, "");
  video.SetString(27, "narration.wav");
  CDataChunk action = coursebuilder::MakeChunk("ACTJMP");
  action.SetString(25, "click.wav");
  CDataChunk button = ObjectChunk("FCNBT");
  button.SetDataChunk(14100, action);
  CDataChunk image = ImageChunk("title.bmp");
  const char hotspots[] = "spots";
  // The size counts the terminating zero, six bytes for "spots"; the reader installed below takes
  // it off again before adding ".wav".
  image.SetCharArray(10100, sizeof hotspots, hotspots);
  PageFixture f;
  ASSERT_TRUE(f.Open({Page({image, video, button})}));
  SetHotspotMediaNameReader([](const uint8_t* data, size_t size) {
    return std::vector<std::string>{std::string(reinterpret_cast<const char*>(data), size - 1) + ".wav"};
  });
  CNavObjBase* book = f.books.GetAt(0);
  // The names are gathered without a view and without loading the page.
  CPage page(nullptr, book, book->GetPageGuid(0), book->GetPageFileName(0), &f.doc.GetCourseFile(), kBook);
  auto names = page.GetMediaFileNames();
  SetHotspotMediaNameReader(nullptr);
  // The names follow the stored order of the chunks, with the hotspot's sound directly behind its
  // image. The button's name comes from the action chunk nested inside it.
  EXPECT_EQ(*names, (std::vector<std::string>{"title.bmp", "spots.wav", "clip.avi", "narration.wav", "click.wav"}));
}

TEST(Page, HeadlessPagesKeepTheirObjects) {
  PageFixture f;
  ASSERT_TRUE(f.Open({Page(MixedObjects())}, /*windows=*/false));
  CPage& page = f.Load();
  EXPECT_EQ(Describe(page).size(), 8u);
  // The length of 6 takes in the terminating zero, which is part of the stored document.
  EXPECT_EQ(page.GetEditor(0)->GetDocumentString(), std::string("Hello", 6));
  // The same id as with windows: numbers are given out whether or not a window is made.
  EXPECT_EQ(page.GetButton(0)->GetDlgCtrlID(), 6003);
  EXPECT_EQ(page.GetButton(0)->GetWindowRect(), CRect(500, 400, 580, 428));
  EXPECT_EQ(page.GetEditor(0)->GetDataChunk().GetModified(), 0);
  ASSERT_EQ(f.view.paints.size(), 1u);
  EXPECT_EQ(f.view.paints[0].kind, BackgroundPaint::kGradient);
  page.DeleteAllObjects();
  EXPECT_TRUE(Describe(page).empty());
}

TEST(Page, BackgroundPainting) {
  struct Case {
    const char* label;
    std::vector<CDataChunk> chunks;
    int32_t solid;
    BackgroundPaint::Kind kind;
  };
  // The solid flag is on in the first two cases as well, to show that an image or a gradient is
  // chosen over the colour.
  const Case cases[] = {
      {"background image first", {ObjectChunk("BKGIMG")}, 1, BackgroundPaint::kImage},
      {"gradient", {ObjectChunk("GRADIENT")}, 1, BackgroundPaint::kGradient},
      {"solid colour", {}, 1, BackgroundPaint::kSolid},
      {"black", {}, 0, BackgroundPaint::kBlack},
  };
  for (const Case& c : cases) {
    PageDef p = Page(c.chunks);
    p.solidBackground = c.solid;
    p.backgroundColour = 0x00010203;
    PageFixture f;
    ASSERT_TRUE(f.Open({p}));
    CPage& page = f.Load();
    ASSERT_EQ(f.view.paints.size(), 1u) << c.label;
    EXPECT_EQ(f.view.paints[0].kind, c.kind) << c.label;
    if (c.kind == BackgroundPaint::kSolid) {
      EXPECT_EQ(f.view.paints[0].colour, 0x00010203u);
    }
    std::vector<uint32_t> fills;
    page.DrawBackground([&fills](const CRect& r, uint32_t colour) {
      EXPECT_EQ(r, CRect(0, 0, 640, 480));
      fills.push_back(colour);
    });
    // DrawBackground goes by the solid flag alone, so the image and gradient cases expect a fill
    // too, although the recorded paint was of another kind.
    EXPECT_EQ(fills, c.solid ? std::vector<uint32_t>{0x00010203u} : std::vector<uint32_t>{}) << c.label;
  }
}

}  // namespace
