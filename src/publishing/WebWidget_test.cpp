/*
 * Checks the widget from its stored values out to the HTML, the file image, the editor and the
 * course builder. The export tests write into a memory file and compare exact text, while the file
 * tests build good and damaged images and require that a refused one leaves the target chunk
 * alone. The edit tests replace the process-wide editor runner with a script and answer the
 * confirmation box through an environment variable. Both helpers undo their change when their
 * scope ends, because later tests share the same process.
 */
#include "publishing/WebWidget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseReadBack.h"
#include "foundation/ConfirmBox.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "platform/MessageBox.h"
#include "platform/PrivateTemp.h"
#include "platform/ProfileStore.h"
#include "storage/ModelView.h"
#include "storage/StorageTestFiles.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

namespace publishing {
namespace {


// The four placement numbers all differ, so a mixed-up left, top, width or height shows in the
// expected text.
std::string BodyOf(const CWebWidgetObject& widget) {
  storagetest::MemoryFile file;
  widget.WriteBodyHtml(&file, 10, 20, 30, 40);
  return file.text;
}

std::string WidgetTempPath(const char* name) { return platform::PrivateTempPath(name); }

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncating matters because the malformed-header test writes every case to the same path; a
// shorter case must not keep the tail of a longer one.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes in place without a range check, so `at` must lie at least four bytes
// before the end. The bytes go in host order, which matches the reader's u32le on a little-endian
// machine.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

TEST(WebWidget, BodyWritesTheDivOnlyWithTheFlag) {
  CWebWidgetObject none;
  none.GetChunk().SetString(DC_WIDGET_BODY, "<b>hi</b>");
  // The name and top text are stored just to show that neither reaches the output.
  none.GetChunk().SetString(DC_WIDGET_NAME, "the name");
  none.GetChunk().SetString(DC_WIDGET_TOP, "the top");
  EXPECT_EQ(BodyOf(none), "<b>hi</b>\r\n");

  CWebWidgetObject flagOnly;
  // No body is stored here, so everything in the expected text comes from the flag alone.
  flagOnly.GetChunk().SetInt(DC_WIDGET_DIV, 1);
  EXPECT_EQ(BodyOf(flagOnly),
            "    <DIV STYLE=\"position:absolute;left:10;top:20;width:30;height:40;z-index:1\">\r\n\r\n</DIV>\r\n");
}

TEST(WebWidget, MissingTextsWriteNothing) {
  CWebWidgetObject widget;
  // One text out of three is set: the other two lookups fail, and their files must stay empty
  // without even a line end.
  widget.GetChunk().SetString(DC_WIDGET_ONLOAD, "start()");
  storagetest::MemoryFile head, load, unload;
  widget.WriteHeadHtml(&head);
  widget.WriteOnLoad(&load);
  widget.WriteOnUnload(&unload);
  EXPECT_EQ(head.text, "");
  EXPECT_EQ(load.text, "start()\r\n");
  EXPECT_EQ(unload.text, "");
}

TEST(WebWidget, HostExportReachesTheWidgetWriters) {
  CWebWidgetObject widget;
  widget.GetChunk().SetString(DC_WIDGET_HEAD, "<style></style>");
  widget.GetChunk().SetString(DC_WIDGET_ONLOAD, "start()");
  widget.GetChunk().SetString(DC_WIDGET_ONUNLOAD, "stop()");
  // Calling through the base class reference proves that the overrides are reached. The "Q1"
  // argument is ignored by the widget, so it must not show up in the text.
  const CQuestionChild& child = widget;
  storagetest::MemoryFile out;
  child.ExportHeadHtml(&out);
  child.ExportOnLoad(&out, "Q1");
  child.ExportOnUnload(&out, "Q1");
  EXPECT_EQ(out.text, "<style></style>\r\nstart()\r\nstop()\r\n");
}

TEST(WebWidget, FieldsStoreInTheirOrderAndMissingOnesStay) {
  // The initialiser follows the struct's member order (head first, top sixth), which differs from
  // the storage order. The expected ids below therefore start with 207007, the top text, and end
  // with 207006, the DIV flag.
  WebWidgetFields fields{"<meta>", "<p>b</p>", "w1", "a()", "z()", "top", 1};
  CDataChunk chunk = WidgetChunkOf(fields);
  const std::vector<uint32_t> ids = chunk.GetVariableIds();
  EXPECT_EQ(ids, (std::vector<uint32_t>{207007, 207001, 207002, 207003, 207004, 207005, 207006}));
  WebWidgetFields back;
  ExchangeWidgetFields(chunk, back, false);
  EXPECT_EQ(back, fields);
  CDataChunk empty;
  empty.SetName(kWebWidgetChunkName);
  // Starting from filled fields shows that loading from a chunk without records clears nothing.
  WebWidgetFields kept = fields;
  ExchangeWidgetFields(empty, kept, false);
  EXPECT_EQ(kept, fields);
}

TEST(WebWidgetFile, SavedFileIsHeaderAndDataAndReloadsTheSame) {
  const WebWidgetFields fields{"<meta>", "<p>b</p>", "w1", "a()", "z()", "top", 1};
  const CDataChunk chunk = WidgetChunkOf(fields);
  const std::string path = WidgetTempPath("saved.wid");
  ASSERT_TRUE(WriteWidgetFile(path, chunk));
  // The file is exactly the 64-byte header plus the data; the 32 spare zeros exist only in the
  // block read into memory.
  EXPECT_EQ(FileBytes(path).size(), 64u + static_cast<size_t>(chunk.GetDataLength()));
  CDataChunk loaded;
  loaded.SetName(kWebWidgetChunkName);
  ASSERT_EQ(TakeWidgetFile(path, loaded), WidgetFileResult::Taken);
  // A freshly loaded widget must not look edited, so the modified mark has to be 0 after the take.
  EXPECT_EQ(loaded.GetModified(), 0);
  EXPECT_EQ(loaded.GetDataLength(), chunk.GetDataLength());
  EXPECT_EQ(0, std::memcmp(loaded.GetData(), chunk.GetData(), static_cast<size_t>(chunk.GetDataLength())));
  WebWidgetFields back;
  ExchangeWidgetFields(loaded, back, false);
  EXPECT_EQ(back, fields);
}

TEST(WebWidgetFile, FilesThatAreNoWidgetLeaveTheChunk) {
  // The head text "h" and the data length serve as the fingerprint of an untouched target in the
  // loop below.
  const CDataChunk original = WidgetChunkOf({"h", "b", "n", "", "", "", 0});
  CDataChunk image;
  image.SetName("IMAGE");
  image.SetString(10001, "x");
  const std::string imagePath = WidgetTempPath("image.wid");
  ASSERT_TRUE(WriteWidgetFile(imagePath, image));
  const std::string emptyPath = WidgetTempPath("empty.wid");
  WriteBytes(emptyPath, {});
  const std::string textPath = WidgetTempPath("text.wid");
  // 100 bytes are enough for a whole header, so this file gets past the size test and is refused
  // for its missing "CHK" mark.
  WriteBytes(textPath, std::vector<uint8_t>(100, 'A'));
  struct Case {
    const char* what;
    std::string path;
    WidgetFileResult expected;
  } cases[] = {
      {"empty", emptyPath, WidgetFileResult::NotAChunk},
      {"no CHK", textPath, WidgetFileResult::NotAChunk},
      {"IMAGE chunk", imagePath, WidgetFileResult::OtherChunk},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh copy, so damage done by one cannot hide in or spill over to the next.
    CDataChunk target = original;
    EXPECT_EQ(TakeWidgetFile(c.path, target), c.expected) << c.what;
    EXPECT_EQ(target.GetString(DC_WIDGET_HEAD), "h") << c.what;
    EXPECT_EQ(target.GetDataLength(), original.GetDataLength()) << c.what;
  }
}

TEST(WebWidgetFile, MalformedHeadersAreIgnored) {
  const CDataChunk chunk = WidgetChunkOf({"h", "b", "n", "", "", "", 0});
  const std::string path = WidgetTempPath("good.wid");
  ASSERT_TRUE(WriteWidgetFile(path, chunk));
  // Every case starts from these valid bytes and spoils one thing, so a refusal can be put down to
  // that change.
  const std::vector<uint8_t> good = FileBytes(path);
  const uint32_t length = static_cast<uint32_t>(chunk.GetDataLength());
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    size_t cut;  // bytes taken off the end
  } cases[] = {
      {"header size 0", CDataChunk::kHeaderSize, 0, 0},
      {"header size 32", CDataChunk::kHeaderSize, 32, 0},
      {"header size 200", CDataChunk::kHeaderSize, 200, 0},
      {"length above capacity", CDataChunk::kCapacity, length - 1, 0},
      {"length past the file", CDataChunk::kDataLength, length + 16, 0},
      {"huge length", CDataChunk::kDataLength, 0xFFFFFFF0u, 0},
      {"file cut short", CDataChunk::kHeaderSize, 64, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    PutU32(bytes, c.at, c.value);
    // Raising the capacity along with the length gets the case past the capacity test, so the file
    // bounds decide. With length + 16 the file, 64 + length bytes long, has 48 bytes left for the
    // header instead of 64.
    if (c.at == CDataChunk::kDataLength && c.value > length) PutU32(bytes, CDataChunk::kCapacity, c.value);
    // For the cut case the value written above is the 64 already there, so the missing last byte
    // is the real damage: 63 bytes remain beside the data.
    bytes.resize(bytes.size() - c.cut);
    const std::string bad = WidgetTempPath("bad.wid");
    WriteBytes(bad, bytes);
    CDataChunk target;
    target.SetName(kWebWidgetChunkName);
    target.SetString(DC_WIDGET_BODY, "kept");
    EXPECT_EQ(TakeWidgetFile(bad, target), WidgetFileResult::NotAChunk) << c.what;
    EXPECT_EQ(target.GetString(DC_WIDGET_BODY), "kept") << c.what;
  }
}

// Widget files written field by field here (the chunk's 64-byte header, then 40 bytes of data),
// each damaged at a known offset: the file is refused and the trace names that offset.
TEST(WebWidgetFile, ARefusedFileIsTracedWithWhereItGoesWrong) {
  // Listening before anything traces: a channel that found no listener stays silent.
  const std::string monitorPath = testenv::MakeTempDir("widget-trace") + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  const std::string data(40, 'd');
  // The header numbers are written as given, while `dataBytes` sets how much data really follows.
  // The two can disagree, which is how a header claiming 40 bytes ends up with 30 behind it.
  auto file = [&](const char* name, int32_t headerSize, int32_t length, int32_t capacity, size_t dataBytes,
                  const char* magic = "CHK") {
    return storagetest::StoredChunkHeader(name, headerSize, length, capacity, 0, magic) + data.substr(0, dataBytes);
  };
  struct Case {
    const char* what;
    std::string bytes;
    WidgetFileResult result;
    std::string where;  // how the trace's place starts; "" for no trace
  };
  // Offsets 20 and 32 are the header size and capacity fields. In the 30-byte case the file has 94
  // bytes, 94 - 40 leaves 54, less than the 64-byte header, and the trace places the shortage at
  // offset 64, where the data begins. Where the text stops at "(", the reason's wording is left
  // open.
  const Case cases[] = {
      {"empty", "", WidgetFileResult::NotAChunk, "offset 0 (needs 64 bytes at offset 0, 0 remain)"},
      {"header cut after 40 bytes", file("WEBWIDGET", 64, 40, 40, 40).substr(0, 40), WidgetFileResult::NotAChunk,
       "offset 0 (needs 64 bytes at offset 0, 40 remain)"},
      {"no chunk mark", file("WEBWIDGET", 64, 40, 40, 40, "XHK"), WidgetFileResult::NotAChunk, "offset 0 ("},
      {"header size 0", file("WEBWIDGET", 0, 40, 40, 40), WidgetFileResult::NotAChunk, "offset 20 ("},
      {"header size 80", file("WEBWIDGET", 80, 40, 40, 40), WidgetFileResult::NotAChunk, "offset 20 ("},
      {"capacity below the length", file("WEBWIDGET", 64, 40, 39, 40), WidgetFileResult::NotAChunk, "offset 32 ("},
      {"data cut after 30 bytes", file("WEBWIDGET", 64, 40, 40, 30), WidgetFileResult::NotAChunk,
       "offset 64 (needs 40 bytes at offset 64, 30 remain)"},
      {"length past the file", file("WEBWIDGET", 64, 1000, 1000, 40), WidgetFileResult::NotAChunk,
       "offset 64 (needs 1000 bytes at offset 64, 40 remain)"},
      {"a widget", file("WEBWIDGET", 64, 40, 40, 40), WidgetFileResult::Taken, ""},
      {"another chunk", file("IMAGE", 64, 40, 40, 40), WidgetFileResult::OtherChunk, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WidgetTempPath("traced.wid");
    ASSERT_TRUE(testenv::WriteFileBytes(path, c.bytes));
    // The target has no name or data of its own, which is enough because the take checks the
    // file's name and not the target's.
    CDataChunk target;
    EXPECT_EQ(TakeWidgetFile(path, target), c.result);
    // A widget that was taken and a chunk of another name must both stay silent; just the
    // NotAChunk result is traced.
    monitor.ExpectNextFrom("CWebWidget: ", c.where.empty() ? "" : "CWebWidget: " + path + " damaged at " + c.where);
  }
}

// An editor that types a new body and ends with the given result and delete flag.
class EditorScript {
 public:
  // The result and flag are captured by value, so the installed runner does not depend on the
  // constructor's arguments staying alive. It edits the chunk even when it will report Cancel,
  // which lets tests check that the edit is dropped.
  EditorScript(int result, int32_t deleteFlag) {
    SetWebWidgetEditorRunner([=](CDataChunk& chunk, int32_t& flag) {
      chunk.SetString(DC_WIDGET_BODY, "typed");
      flag = deleteFlag;
      return result;
    });
  }
  // An empty runner makes Edit behave as cancelled again. The runner is a single global, so nested
  // scripts would not bring back the outer one.
  ~EditorScript() { SetWebWidgetEditorRunner(nullptr); }
};

// Answers the next boxes from CORVANE_AUTO_ANSWER for one scope.
class ConfirmAnswer {
 public:
  explicit ConfirmAnswer(const char* answer) {
    ::setenv("CORVANE_AUTO_ANSWER", answer, 1);
    // Reset follows the change of the variable, here and in the destructor, so that an answer from
    // one scope is not carried into the next.
    platform::autoanswer::Reset();
  }
  ~ConfirmAnswer() {
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
  }
};

TEST(WebWidgetEdit, CancelKeepsTheChunk) {
  // The script also asks for deletion, but Edit looks at the result first, so Cancel discards both
  // the typed body and the delete flag.
  EditorScript editor(platform::kIdCancel, 1);
  CWebWidgetObject widget;
  widget.GetChunk().SetString(DC_WIDGET_BODY, "old");
  EXPECT_EQ(widget.EditProperties(nullptr), 0);
  EXPECT_EQ(widget.GetChunk().GetString(DC_WIDGET_BODY), "old");
  EXPECT_EQ(widget.GetDeleteFlag(), 0);
}

TEST(WebWidgetEdit, DeleteAsksAndCancelKeepsTheEditedObject) {
  // One script serves all three parts; what changes between them is how the confirmation is
  // answered.
  EditorScript editor(platform::kIdOk, 1);
  {
    ConfirmAnswer answer("cancel");
    CWebWidgetObject widget;
    EXPECT_EQ(widget.EditProperties(nullptr), 0);
    EXPECT_EQ(widget.GetChunk().GetString(DC_WIDGET_BODY), "typed") << "the edits came back";
    EXPECT_EQ(widget.GetDeleteFlag(), 0);
  }
  {
    ConfirmAnswer answer("ok");
    CWebWidgetObject widget;
    EXPECT_EQ(widget.EditProperties(nullptr), 1);
    EXPECT_EQ(widget.GetDeleteFlag(), 1);
  }
  // A stored answer silences the box and counts as OK.
  ASSERT_TRUE(platform::WriteProfileInt(confirm::kSection, kDeleteWebWidgetKey, platform::kIdOk));
  // The automatic answer is Cancel on purpose: the object is still deleted, so the stored OK must
  // have won.
  ConfirmAnswer answer("cancel");
  CWebWidgetObject widget;
  EXPECT_EQ(widget.EditProperties(nullptr), 1);
  // Putting 0 back keeps the stored OK from deciding later tests, such as the right-click case
  // that expects Cancel to keep the object.
  ASSERT_TRUE(platform::WriteProfileInt(confirm::kSection, kDeleteWebWidgetKey, 0));
}

TEST(WebWidgetEdit, OkWithoutDeleteKeepsTheObject) {
  EditorScript editor(platform::kIdOk, 0);
  CWebWidgetObject widget;
  EXPECT_EQ(widget.EditProperties(nullptr), 0);
  EXPECT_EQ(widget.GetChunk().GetString(DC_WIDGET_BODY), "typed");
  // Edit replaces the whole chunk with the edited copy, so the name has to survive that round trip
  // as well.
  EXPECT_EQ(widget.GetChunk().GetName(), "WEBWIDGET");
}

// Records the commands posted to the view.
class PostRecordingView : public CModelView {
 public:
  // Keeping the command in a list instead of acting on it leaves the host and widget in place for
  // the checks after the click.
  void PostViewCommand(int32_t id) override { posted.push_back(id); }
  std::vector<int32_t> posted;
};

TEST(WebWidgetEdit, HostRightClickEditsAndDeletesThroughTheView) {
  struct Case {
    const char* confirm;
    bool deleted;
  };
  for (const Case& c : {Case{"ok", true}, Case{"cancel", false}}) {
    SCOPED_TRACE(c.confirm);
    EditorScript editor(platform::kIdOk, 1);
    ConfirmAnswer answer(c.confirm);
    // Installing the widget maker changes the process-wide factory, so this guard has to stand
    // before the install.
    storagetest::ScopedQuestionChildMaker keepMaker;
    InstallWebWidgetObjects();
    PostRecordingView view;
    CQuestionBase host(&view);
    // The kind must be set before Create, since the factory picks the child's class by it.
    host.m_nKind = kQuestionWebWidget;
    ASSERT_EQ(host.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 7001), 1);
    // The cast fails if the factory fell back to a plain CQuestionChild, so it also tests the
    // installed maker.
    auto* widget = dynamic_cast<CWebWidgetObject*>(host.GetChild());
    ASSERT_NE(widget, nullptr);
    host.OnRButtonDown();
    EXPECT_EQ(widget->GetChunk().GetString(DC_WIDGET_BODY), "typed") << "the editor ran on the widget";
    EXPECT_EQ(host.m_bDeleteRequested, c.deleted ? 1 : 0);
    // A confirmed deletion reaches the view as exactly one posted command; a refused one posts
    // nothing.
    EXPECT_EQ(view.posted, c.deleted ? std::vector<int32_t>{CQuestionBase::kDeleteObjectCommand} : std::vector<int32_t>{});
  }
}

TEST(WebWidgetBuilder, WidgetBlockStoresTheChunkOnItsPage) {
  // The description goes through the parser, the written course file and the read-back, so the
  // fields compared at the end come from disk and not from the builder's memory.
  const char* description = R"desc(book MAIN.NAV
  page
    title "Widget page"
    widget
      place 30 40 300 120
      name "clock"
      top "<!-- top -->"
      head "<script src='clock.js'></script>"
      onload "startClock()"
      onunload "stopClock()"
      div 1
      body "<div id='clock'></div>"
    end
  end
end
)desc";
  coursebuilder::CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(coursebuilder::ParseCourseDescription(description, "w.course", "", builder, error)) << error;
  const std::string path = testenv::MakeTempDir("widget") + "/w.vcc";
  ASSERT_TRUE(builder.Write(path, error)) << error;
  std::vector<coursebuilder::Subfile> files;
  ASSERT_TRUE(coursebuilder::ReadCourse(path, 0, files, error)) << error;
  std::vector<CDataChunk> widgets;
  for (const coursebuilder::Subfile& file : files) {
    std::string stream;
    std::vector<CDataChunk> chunks;
    // Subfiles that yield no page stream are passed over; the count below then shows that exactly
    // one widget was stored in the whole course.
    if (!coursebuilder::PageStream(file.bytes, stream)) continue;
    coursebuilder::ReadChunkStream(stream, chunks);
    for (const CDataChunk& chunk : chunks)
      if (chunk.GetName() == kWebWidgetChunkName) widgets.push_back(chunk);
  }
  ASSERT_EQ(widgets.size(), 1u);
  WebWidgetFields fields;
  ExchangeWidgetFields(widgets[0], fields, false);
  // Expected values stand in the struct's member order, not in the order of the description's
  // lines.
  EXPECT_EQ(fields, (WebWidgetFields{"<script src='clock.js'></script>", "<div id='clock'></div>", "clock", "startClock()",
                                     "stopClock()", "<!-- top -->", 1}));
  int32_t width = 0;
  // Variable 2 gives the width, the third number after `place`, so the placement shares the chunk
  // with the widget's own values.
  EXPECT_TRUE(widgets[0].GetInt(2, width));
  EXPECT_EQ(width, 300);

  coursebuilder::CourseBuilder bad;
  // An unknown word inside the block must fail the parse, and the message has to name the kind of
  // block it was found in.
  EXPECT_FALSE(coursebuilder::ParseCourseDescription("book A.NAV\n page\n  widget\n   colour 1\n  end\n end\nend\n",
                                                     "b.course", "", bad, error));
  EXPECT_NE(error.find("in a widget"), std::string::npos) << error;
}

TEST(WebWidgetFile, MissingFileIsReported) {
  CDataChunk target;
  // The failed open ends the take before any header check, so this result stays distinct from a
  // damaged file.
  EXPECT_EQ(TakeWidgetFile(WidgetTempPath("absent.wid"), target), WidgetFileResult::ReadFailed);
}

}  // namespace
}  // namespace publishing
